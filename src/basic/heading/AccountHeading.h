#pragma once

// Income and expense account headings: one table (EAccountHeading) whose
// Direction tells the two folder trees apart - income headings under the
// income folders (EIncomeHeardingFolder), expense headings under the expense
// folders (EChargeHeadingFolder). The two trees are one engine over two
// kind descriptions; the node "资金科目" holds both roots.

#include "basic/BasicFolder.h"
#include "basic/KindsNode.h"
#include "framework/opclass/HoldMenuOP.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/KindCatalogue.h"
#include "product/GoodsInterfaces.h"

// The headings' kind: their right group and the first part of their paths.
inline constexpr TGUID kAccountHeadingKindIID = KindID(TKind::AccountHeadings);
inline constexpr TGUID kIncomeHeadingKindIID = KindID(TKind::IncomeHeadings);
inline constexpr TGUID kChargeHeadingKindIID = KindID(TKind::ChargeHeadings);

// The description of the headings of one direction (true: income).
const TBaseElementKind* AccountHeadingKind(bool income);

class TAccountHeadingElement
    : public Implements<TBasicElement, IAccountHeadingElement, IHrefElement, IHoldMenuAble> {
public:
    explicit TAccountHeadingElement(const TBaseElementKind* kind = AccountHeadingKind(true)) : Implements(kind) {}
    ZELVO_CLASS(TAccountHeadingElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    // "收入 - " or "支出 - ", then the name.
    QString GetCaption() override;
    // Name, CR LF, number.
    QString GetDescription() override;
    QString GetFilterText() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("资金科目"); }
    // Empties the name and the number; the direction and the folder stay.
    void ChangedHook() override;
    // The picture: 0 income, 1 expense.
    int GetTypedStatus() override { return GetDirection() ? 0 : 1; }

    QString GetHeadingName() override { return FieldText(QStringLiteral("HeadingName")); }
    bool GetDirection() override { return Field(QStringLiteral("Direction")).toBool(); }
    // The next number of the heading's direction: the count of its headings
    // + 1 in five digits; false when they could not be counted.
    bool NextSerialCode(QString& code);

    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/AccountHeadingELEMENT.BMP"); }

    // IHoldMenuAble: 0 "自动编号", 1 "保持报价方式", both on by default.
    QString GetClassName() override { return QStringLiteral("TAccountHeadingElement"); }
    QString GetHoldCaption(int index) override;
    bool GetHoldDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldCount() override { return 2; }

    // "AccountHeading.htm": number, name, folder path, remarks, escaped.
    Variant GetPageData() override;
};

class TAdvAccountHeadingElement : public TAccountHeadingElement {
public:
    using TAccountHeadingElement::TAccountHeadingElement;
    ZELVO_CLASS(TAdvAccountHeadingElement)
};

// The folders of one direction: their lists hold the headings of that
// direction only; no import and no order of the user's.
template <class Self, class FolderItf, bool Income>
class THeadingFolder : public TBasicFolder<Self, FolderItf> {
public:
    explicit THeadingFolder(const TBaseElementKind* kind = AccountHeadingKind(Income))
        : TBasicFolder<Self, FolderItf>(kind)
    {
    }
    QString GetElementsSQL() override { return filtered(TSpecificDBPathFolder::GetElementsSQL()); }
    QString GetElementCountSQL() override { return filtered(TSpecificDBPathFolder::GetElementCountSQL()); }
    ComPtr<IInterface> NewElement() override
    {
        ComPtr<IInterface> made = TSpecificDBPathFolder::NewElement();
        if (auto* h = dynamic_cast<TDBBaseElement*>(query<IAccountHeadingElement>(made).get()))
            h->SetField(QStringLiteral("Direction"), Income);
        return made;
    }

protected:
    bool OffersOrderSaving() const override { return false; }

private:
    QString filtered(QString sql)
    {
        const QString where = QStringLiteral(" where PathIID =");
        const int at = sql.indexOf(where, 0, Qt::CaseInsensitive);
        if (at < 0) return sql;
        // After the folder's IID literal: " and Direction=1".
        int end = sql.indexOf(QLatin1Char(' '), at + where.size());
        if (end < 0) end = sql.indexOf(QLatin1Char(';'), at + where.size());
        if (end < 0) end = sql.size();
        return sql.insert(end, QStringLiteral("  and Direction=") + this->GetConnection()->BoolToSQL(Income));
    }
};

class TIncomeHeadingFolder : public THeadingFolder<TIncomeHeadingFolder, IIncomeHeadingFolder, true> {
public:
    using THeadingFolder::THeadingFolder;
    ZELVO_CLASS(TIncomeHeadingFolder)
};
class TChargeHeadingFolder : public THeadingFolder<TChargeHeadingFolder, IChargeHeadingFolder, false> {
public:
    using THeadingFolder::THeadingFolder;
    ZELVO_CLASS(TChargeHeadingFolder)
};

class TIncomeHeardingManager : public TBasicManager<TIncomeHeadingFolder> {
public:
    TIncomeHeardingManager() : TBasicManager(QStringLiteral("收入科目")) {}
    ZELVO_CLASS(TIncomeHeardingManager)
    quint32 GetColumnFlags(int) override { return 0; }
};
class TChargeHeadingManager : public TBasicManager<TChargeHeadingFolder> {
public:
    TChargeHeadingManager() : TBasicManager(QStringLiteral("支出科目")) {}
    ZELVO_CLASS(TChargeHeadingManager)
    quint32 GetColumnFlags(int) override { return 0; }
};

class TAccountHeadingManager : public TKindsNode {
public:
    TAccountHeadingManager();
    ZELVO_CLASS(TAccountHeadingManager)
    // A heading's path names this node: "items[{IID}]" is read by the trees.
    ComPtr<IInterface> Resolve(const QString& part) override;
};
