#pragma once

// One closed month as the account book hands it out: a P_Period row read by
// its IID. The periods' own lists and pages build on it.

#include <memory>

#include "core/UniqueElement.h"
#include "interfaces/ElementInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "interfaces/KindCatalogue.h"

class TSQLReadAbleElementOp;

// The kind of every period.
inline constexpr TGUID kPeriodKindIID = TGUID::literal("{48B807E9-F468-4248-8695-CB0E620BCA8D}");
// The right group "系统结帐": 0 view, 1 close a month, 2 reopen it.
inline constexpr TGUID kPeriodRightsIID = KindID(TKind::Periods);

// The columns a period reads, in the order of SetFieldValue.
QString PeriodColumns();

template <class Row>
class TRowFieldTable;

class TPeriodElement : public Implements<TAggregateParentUniqueElement, IPeriodElement, ISqlReadAbleElement,
                                         IAccountBookSyntax, IShortCutElement> {
public:
    TPeriodElement();
    ~TPeriodElement() override;
    ZELVO_CLASS(TPeriodElement)

    // ISynchronizationAble comes from the reading operation.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    void SetID(const TGUID& id) override { TAggregateParentUniqueElement::SetID(id); }
    ComPtr<ISynchronizationAble> GetSynchronization();

    // IAccountBookSyntax: binding moves the period between the books'
    // attached objects.
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return ComPtr<IAccountBookSyntax>(this); }

    // ISqlReadAbleElement: the row by IID; never probed (a period once
    // read is not read again).
    QString GetSelectSQL() override;
    // The value at a place of PeriodColumns(); Null changes nothing.
    void SetFieldValue(int column, const Variant& value) override;
    // The fields of a period's row by name, in the order of its select list.
    static const TRowFieldTable<TPeriodElement>& RowFields();
    QString GetModifiedCheckSQL() override { return {}; }

    // IPeriodElement
    ComPtr<IPeriodElement> GetPriorPeriod() override;
    // The closing time as the hint, the month caption as the text.
    QString GetHtmlLink() override;
    QString GetMonthCaption() override;

    // IShortCutElement: opening a period opens its business report, a new
    // one at each opening, bound to the period's book.
    QString GetCaption() override { return GetMonthCaption(); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterface> GetTarget() override;

    TDateTime GetEstablishTime() const { return m_establishTime; }
    QString GetTitle() const { return m_title; }
    TDateTime GetYM() const { return m_ym; }
    int GetCompleteStep() const { return m_completeStep; }
    QString GetUserName() const { return m_userName; }
    TGUID GetUserIID() const { return m_userIID; }

private:
    TSQLReadAbleElementOp* SqlOp();

    ComPtr<ISqlAccountBookElement> m_book;
    std::unique_ptr<TSQLReadAbleElementOp> m_sqlOp;
    TDateTime m_establishTime;
    QString m_title;
    TDateTime m_ym;
    int m_completeStep = 0;
    QString m_userName;
    TGUID m_userIID;
};
