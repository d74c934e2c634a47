#pragma once

// The navigator node of a voucher kind and its lists: today's, this week's,
// this month's, last month's, this year's, last year's, all, one per
// recently closed month, the ones no closing has taken in yet, and the
// search by number. Every kind that is listed this way describes its
// folders (TVoucherFolderSet); the classes here read the description.

#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "core/DateRanges.h"
#include "data/DBVoucher.h"
#include "data/opclass/CollectionOP.h"
#include "product/ZelvoInterfaces.h"

enum class TVoucherFolderKind { Today, ThisWeek, ThisMonth, PriorMonth, ThisYear, PriorYear, All, Period, NoPeriod };

struct TVoucherFolderSet {
    const TVoucherKind* Kind = nullptr;
    // The kind's list row and search row, unbound.
    std::function<ComPtr<TDBVoucher>()> NewRow;
    std::function<ComPtr<TDBVoucher>()> NewSearchRow;
    // The fixed folder IDs (they are kept in the navigator's history); a
    // null ID: the kind has no such folder.
    TGUID Today, ThisWeek, ThisMonth, PriorMonth, ThisYear, PriorYear, All, NoPeriod;
    // The own column the lists open sorted by, descending; -1: unsorted.
    int SortColumn = -1;
    // The date the date folders filter on.
    QString DateColumn = QStringLiteral("VrDate");
    // The kind's fixed folders in this order; empty: the dated node (today,
    // closed months or the recent ones, year, last year, all).
    QList<TVoucherFolderKind> Folders;
};

// The date's day of the month moved months back (or on), the month's last
// day where the day does not exist.
TDateTime MoveMonths(TDateTime date, int months);

// The dates of a date folder (today to last year) from the business date;
// an empty range for any other folder.
TDateRange FolderDateRange(TVoucherFolderKind kind, TDateTime businessDate);

class TVoucherFolder : public Implements<TDBVoucherCollection, IDateRelateObject>, public TFieldsItemSource {
public:
    // period: the closed month of a Period folder.
    TVoucherFolder(const TVoucherFolderSet* set, TVoucherFolderKind kind, ComPtr<IPeriodElement> period = nullptr);
    ZELVO_CLASS(TVoucherFolder)

    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetHref() override;
    QString GetItemKindCaption() override { return m_set->Kind->TypeCaption; }

    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    // The same row read from the engine's fields, as a read makes it.
    ComPtr<IInterface> ItemFromFields(const TFields& fields) override { return ListRowFromFields(fields); }
    bool LastItemIsLightRow() const override { return true; }
    void ItemsRead(IInterfaceList* items, int from) override { ListRowsRead(items, from); }
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    ComPtr<IInterface> NewItem() override;
    QString GetListSQL() override;
    QString GetListCountSQL() override;

    TGUID GetAuthorityIID() { return m_set->Kind->KindIID; }
    TVoucherFolderKind FolderKind() const { return m_kind; }
    // The range of a date folder, from the book's business date now.
    TDateRange CalcDateRange();

protected:
    // The rows of the read about to run share a new source of the kind's
    // list rows (searchRows: its search rows); its select list (the IID and
    // the kind's listed columns) starts the statement.
    QString NewRowsSelectList(bool searchRows = false);
    const TVoucherFolderSet* m_set;

private:
    QString where();
    TVoucherFolderKind m_kind;
    ComPtr<IPeriodElement> m_period;
};

// The search by number: exact, or every number containing the text.
class TVoucherSearchList : public Implements<TVoucherFolder, ISrchSqlCollection> {
public:
    explicit TVoucherSearchList(const TVoucherFolderSet* set);
    ZELVO_CLASS(TVoucherSearchList)

    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetListSQL() override;
    QString GetListCountSQL() override { return {}; }
    // The list interface again, through the search: the list's own answers.
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override { return TVoucherFolder::ItemFromRow(row); }
    void SetID(const TGUID& id) override { TVoucherFolder::SetID(id); }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return TVoucherFolder::GetAccountBookSyntax(); }
    ComPtr<IInterface> FindItem(const TGUID& id) override { return TVoucherFolder::FindItem(id); }
    ComPtr<IInterface> NewItem() override { return TVoucherFolder::NewItem(); }
    QString GetItemKindCaption() override { return TVoucherFolder::GetItemKindCaption(); }

    void SetSearchText(const QString& text) override { m_text = text; }
    void SetFuzzyMatch(int value) override { m_fuzzy = value != 0; }
    QString GetSearchText() const { return m_text; }
    bool GetFuzzyMatch() const { return m_fuzzy; }

private:
    QString m_text;
    bool m_fuzzy = false;
};

// The kind's navigator node: today, then the not-yet-closed list and up to
// three closed months (or this week, this month and last month while no
// month is closed), then this year, last year and all.
class TVoucherFolderManager : public TVrManager {
public:
    explicit TVoucherFolderManager(const TVoucherFolderSet* set);
    ZELVO_CLASS(TVoucherFolderManager)

    ComPtr<ISrchSqlCollection> GetSearchCollection() override;
    int BuildCollections() override;

private:
    void add(TVoucherFolderKind kind, ComPtr<IPeriodElement> period = nullptr);
    const TVoucherFolderSet* m_set;
    ComPtr<TVoucherSearchList> m_search;
};
