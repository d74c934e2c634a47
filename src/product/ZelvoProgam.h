#pragma once

// The product's program object: the generic program object with this
// product's definition and its element pictures.

#include <memory>

#include "app/BrightloomProgam.h"
#include "app/ImageListManager.h"

// The product definition as shipped; the program object copies it whole.
const TProgConst& ZelvoProgConst();

// The product's pictures: the icon strip "ZELVOICOS" of the resource library
// and the icon of each element kind and status.
class TZelvoImageListManager : public TImageListManager {
public:
    using TImageListManager::TImageListManager;
    ZELVO_CLASS(TZelvoImageListManager)

    // -1 for an element without a kind or a kind without a picture.
    int GetImageIndex(IInterface* element) override;

protected:
    QList<QImage> CreateImageList() override;
};

// Derives from the database layer's program class once that exists; until
// then it connects to nothing and opens no account book.
class TZelvoProgam : public TBrightloomProgam {
public:
    TZelvoProgam();
    ~TZelvoProgam() override;
    ZELVO_CLASS(TZelvoProgam)

    ComPtr<IAccountBookInfoElement> ConnectAccountBookInfo(const QString& address, const QString& server,
                                                           const QString& port, const QString& database,
                                                           IProgressTaskCallback* progress) override;
    ComPtr<ISqlAccountBookElement> OpenAccountBook(IAccountBookInfoElement* info, const QString& userName,
                                                   const QString& password) override;
    void LoadProgConst(TProgConst& progConst) override;
    ComPtr<IImageListManager> GetImageListManager() override;

private:
    std::unique_ptr<TZelvoImageListManager> m_imageListManager;
};
