#pragma once

// The contact person's edit dialog: number, name, phones, QQ, e-mail,
// address, postal code, ID card, category keys, the organisation (picked
// from the organisations and store rooms), a picture file and remarks.

#include <QLineEdit>

#include "basic/FmBaseEdit.h"
#include "basic/linkman/LinkManElement.h"

class QMenu;
class QPlainTextEdit;
class QPushButton;
class TElementEdit;
struct ISqlAccountBookElement;

// A box of ticked keys: the button's menu ticks them, the box shows them
// joined by ",".
class TCheckListEdit : public QLineEdit {
    Q_OBJECT
public:
    TCheckListEdit(const QStringList& keys, QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString GetText() const { return text(); }
    QMenu* Menu() const { return m_menu; }

private:
    void rewrite();
    QMenu* m_menu;
};

class TFmLinkMan : public TFmRecordEdit<TLinkManElement, ILinkManElement> {
    Q_OBJECT
public:
    explicit TFmLinkMan(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmLinkMan() override;

    QLineEdit *ESN, *ELinkName, *EMobile, *EPhone, *EQQ, *EEmail, *EAddress, *EZIP, *EIDCard, *EImgURL;
    TCheckListEdit* ECatalogKey;
    TElementEdit* EOrganElement;
    QPushButton *BSerialCode, *BSelectOrgan, *BSelectImgURL, *BCatalogKey;
    QPlainTextEdit* EComments;

    // The organisation the user picks among the organisations and store
    // rooms (search text: a name typed); null when none is picked.
    ComPtr<IInterface> SelectOrgan(const QString& text);

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    void selectImage();

    ComPtr<TLinkManElement> m_working;
    // Each plain text box with the contact's column it shows.
    QList<std::pair<QLineEdit*, QString>> m_texts;
};
