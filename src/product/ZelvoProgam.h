#pragma once

// The product's program object: the generic program object with this
// product's definition and its element pictures.

#include <memory>

#include "app/ImageListManager.h"
#include "data/AdoProgram.h"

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

class TZelvoProgam : public TAdoProgram {
public:
    TZelvoProgam();
    ~TZelvoProgam() override;
    ZELVO_CLASS(TZelvoProgam)

    // A new product account book on the information's connection, or null
    // when the information is not of this product's type, refuses the
    // log-in or the connection cannot be attached. The user is checked, and
    // the session begun, by the callers; the account of this name and
    // password is read with the book's rows as it is attached, for that
    // check (CheckUserAhead).
    ComPtr<ISqlAccountBookElement> OpenAccountBook(IAccountBookInfoElement* info, const QString& userName,
                                                   const QString& password) override;
    void LoadProgConst(TProgConst& progConst) override;
    ComPtr<IImageListManager> GetImageListManager() override;

protected:
    // The offered account's empty password (the built-in account's, as a
    // book is made) is checked, or its first hash made, while the dialog
    // shows and the user types.
    void LoginOffered(IAccountBookInfoElement* info, const QString& userName) override;

private:
    std::unique_ptr<TZelvoImageListManager> m_imageListManager;
};
