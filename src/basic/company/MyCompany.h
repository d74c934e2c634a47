#pragma once

// The own company: the dealer that keeps the book, stored as tagged
// properties in one fixed DbValue row whose text column is also the book's
// name. Prints carry its name; its slogan falls back to the program's
// company line.

#include <QStringList>

#include "app/InfoElement.h"
#include "core/Currency.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/Syntax.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kMyCompanyRowIID = TGUID::literal("{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}");
// Editing the own company renames the book: the administrators' right
// (user accounts, "修改权限(停启用)").
inline constexpr TGUID kMyCompanyRightGroup = KindID(TKind::UserAccounts);
inline constexpr int kMyCompanyRight = 2;

namespace mycompany {
enum Property { CompanyName, Spokesman_Name, Address, Phone, MailCode, Fax, Email, Employees, InitialMoney, TaxCode,
                Bankofdeposit, Acount, PropertyCount };
}

// The property text: "\r\n<__Name>value</__Name>" per property, names in
// alphabetical order; values escaped (&, <, >) so a value cannot end its tag.
QString MyCompanyPropertyText(const QStringList& values);
// Reads the properties back into values; a property without an opening tag
// keeps its value. Old plain (unescaped) values read as they are.
void ReadMyCompanyProperties(const QString& text, QStringList& values);

class TMyCompanyElement : public Implements<TInfoElement, IHrefElement, IMyCompanyElement, ISynchronizationAble,
                                            IAccountBookSyntax, IEditable, IViewElement, IDoc> {
public:
    TMyCompanyElement();
    ~TMyCompanyElement() override;
    ZELVO_CLASS(TMyCompanyElement)

    TGUID GetID() override { return TInfoElement::GetID(); }
    QString GetCaption() override { return Value(mycompany::CompanyName); }
    QString GetDescription() override { return QStringLiteral("关于本公司"); }
    QString GetTypeCaption() override { return QStringLiteral("本公司信息"); }
    QString GetHref() override { return GetID().toString(); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/MyCompanyELEMENT.BMP"); }

    QString GetCompanyName() override { return Value(mycompany::CompanyName); }
    QString GetAddress() override { return Value(mycompany::Address); }
    QString GetPhone() override { return Value(mycompany::Phone); }
    // The slogan; the program's company line when it is empty.
    QString GetSlogan() override;

    // Reads the row; a missing row or text leaves the values; 0 unless the
    // connection failed.
    int LoadData() override;
    // Empties the texts but the slogan and the opening capital.
    void Clear() override;
    ComPtr<IEditUI> CreateEditForm() override;
    // Writes the whole property text and the name; inserts the row when it
    // is missing. The connection's result.
    int Save() override;

    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return Loaded() ? 1 : 0; }
    void SetSynchronized(int value) override { SetLoaded(value == 1); }
    bool NeedsRefresh() override { return false; }

    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;

    // Edits in the dialog and saves; refused (1, with the message) without
    // the administrators' right.
    int EditCompany();
    // IEditable: the main window's "修改本公司信息" (EditCompany).
    int Edit() override { return EditCompany(); }

    // IViewElement, IDoc: the page, "MyCompany.htm" of the program's own
    // folder (not the resource library, so a dealer may word it) with name,
    // representative, address, phone, e-mail and postal code, each as text.
    int GetPageKind() override { return 0; }
    Variant GetPageData() override { return Variant(GetDocumentHtml()); }
    TGUID GetTypeID() override { return TGUID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    QString GetDocumentHtml() override;
    // The folder the page file is read from; the program's own by default.
    static QString PageFolder;

    QString Value(int property) const { return m_values.value(property); }
    void SetValue(int property, const QString& value);
    Currency InitialMoney() const;
    void SetInitialMoney(Currency value);
    QString Comments;

    void CopyTo(TMyCompanyElement* other) const;

private:
    QStringList m_values;
    ComPtr<ISqlAccountBookElement> m_book;
};
