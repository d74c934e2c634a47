#pragma once

// The closing log: the navigator node "期末结帐日志" with one folder per year
// that has closed months (newest first) and one with every closing; each
// lists its periods, newest closing first.

#include "core/DateRanges.h"
#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "framework/opclass/ListColumns.h"
#include "product/Periods.h"

// A period as a row of the closing log's lists.
class TAdvPeriodElement : public Implements<TPeriodElement, IPriorityListItem> {
public:
    ZELVO_CLASS(TAdvPeriodElement)

    TGUID GetID() override { return TPeriodElement::GetID(); }

    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TAdvPeriodElement>& ListColumns();

private:
    const TListColumnTable<TAdvPeriodElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return GetAccountBook().get(); }
};

// The periods of one calendar year, or (year 0) every period.
class TPeriodCollection : public Implements<TDBReadAbleCollection, IDateRelateObject> {
public:
    explicit TPeriodCollection(int year = 0);
    ZELVO_CLASS(TPeriodCollection)

    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER_Report.BMP"); }
    QString GetItemKindCaption() override { return QStringLiteral("期末期末结帐日志"); }

    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    QString GetListSQL() override;
    QString GetListCountSQL() override;

    int Year() const { return m_year; }
    TDateRange CalcDateRange();

private:
    QString where();
    int m_year;
};

class TPeriodManager : public TDBSimpleFolder {
public:
    TPeriodManager();
    ZELVO_CLASS(TPeriodManager)

    QString GetCaption() override { return QStringLiteral("期末结帐日志"); }
    QString GetDescription() override { return {}; }
    // The year folders newest first, then every closing; a failed read
    // leaves the years read so far.
    int LoadData() override;
};
