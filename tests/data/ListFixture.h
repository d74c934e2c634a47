#pragma once

// Database lists for the tests of the list bases and their SQL operations:
// a table V_ListRow of numbered rows with amounts, an editable voucher list
// over it (optionally guarded by the test voucher kind's right group), a
// read-only list with a settable last-change probe, an entry element that
// saves rows as scripted, and a book whose window keeps a history.

#include <functional>

#include "app/History.h"
#include "interfaces/Program.h"
#include "data/DBCollection.h"
#include "data/VoucherFixture.h"
#include "support/RecordingCellView.h"

namespace listfix {

// The only table the test lists read.
inline const QString kTable = QStringLiteral("V_ListRow");

// One row: number and amount; its HTML fragment is its number.
class TListRow : public Implements<TInterfacedObject, IPriorityListItem, ISumAble, IInnerHtmlElement> {
public:
    TListRow(TGUID id, QString sn, double amount) : m_id(id), sn(std::move(sn)), amount(amount) {}
    ZELVO_CLASS(TListRow)
    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return 2; }
    QString GetColumnCaption(int column) override { return column == 0 ? QStringLiteral("单据号") : QStringLiteral("金额"); }
    Variant GetColumnValue(int column) override { return column == 0 ? Variant(sn) : Variant(amount); }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int) override { return 0; }
    Currency GetSum() override { return Currency::fromDouble(amount); }
    QString GetInnerHtml() override { return QStringLiteral("<%1>").arg(sn); }

    TGUID m_id;
    QString sn;
    double amount;
};

// A row without an amount.
class TPlainRow : public Implements<TInterfacedObject, IPriorityListItem> {
public:
    explicit TPlainRow(TGUID id) : m_id(id) {}
    ZELVO_CLASS(TPlainRow)
    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return 1; }
    QString GetColumnCaption(int) override { return QStringLiteral("名称"); }
    Variant GetColumnValue(int) override { return QStringLiteral("x"); }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int) override { return 0; }

    TGUID m_id;
};

// The entry element of the list's "new" command: each Save inserts one row
// under a fresh ID; `passes` scripts what the form answers, one entry per
// pass ({saved, again}).
class TListEntry : public Implements<TInterfacedObject, IADvEdit, IUniqueObject> {
public:
    explicit TListEntry(ISqlDataConn* conn) : m_conn(conn) {}
    ZELVO_CLASS(TListEntry)
    TGUID GetID() override { return m_id; }
    void Clear() override { calls << QStringLiteral("Clear"); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    int Save(bool& again, IInterface*) override
    {
        const auto [saved, more] = pass < passes.size() ? passes[pass] : std::pair{false, false};
        ++pass;
        again = more;
        if (!saved) return 1;
        if (m_id.isNull()) m_id = TGUID::create();
        m_conn->Execute(QStringLiteral("insert into V_ListRow(IID,SN,Amount) values (%1,'N%2',1);")
                            .arg(m_conn->GuidToSQL(m_id))
                            .arg(pass));
        return 0;
    }
    ComPtr<IInterface> CreateEditForm() override
    {
        calls << QStringLiteral("CreateEditForm");
        return nullptr;
    }
    void SetID(const TGUID& id) override { m_id = id; }

    QList<std::pair<bool, bool>> passes;
    int pass = 0;
    QStringList calls;

private:
    ISqlDataConn* m_conn;
    TGUID m_id;
};

inline ComPtr<IInterface> rowFrom(const QList<Variant>& row)
{
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(
        new TListRow(TGUID::fromString(row.value(0).toString()).value_or(TGUID()), row.value(1).toString(), row.value(2).toDouble())));
}

// The editable list over V_ListRow.
class TTestList : public TDBVoucherCollection {
public:
    ZELVO_CLASS(TTestList)
    QString GetCaption() override { return QStringLiteral("测试列表"); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override
    {
        if (++rowsMade == failAtRow) throw Exception(QStringLiteral("bad row"));
        if (onRow) onRow();
        if (plainRows)
            return ComPtr<IInterface>(static_cast<IPriorityListItem*>(
                new TPlainRow(TGUID::fromString(row.value(0).toString()).value_or(TGUID()))));
        return rowFrom(row);
    }
    QString GetListSQL() override { return listSQL; }
    QString GetListCountSQL() override { return countSQL; }
    QString GetItemKindCaption() override { return QStringLiteral("测试单"); }
    ComPtr<IInterface> NewItem() override
    {
        ++itemsMade;
        return entry ? ComPtr<IInterface>(static_cast<IADvEdit*>(entry.get())) : nullptr;
    }
    // Among the rows read, else read on its own.
    ComPtr<IInterface> FindItem(const TGUID& id) override
    {
        if (ComPtr<IInterface> found = TDBVoucherCollection::FindItem(id)) return found;
        ComPtr<ISqlDataConn> c = GetConnection();
        if (!c || id.isNull()) return nullptr;
        const Variant sn = c->QueryValue(QStringLiteral("select SN from V_ListRow where IID=%1;").arg(c->GuidToSQL(id)));
        if (sn.isNull()) return nullptr;
        return ComPtr<IInterface>(static_cast<IPriorityListItem*>(new TListRow(id, sn.toString(), 1)));
    }

    QString listSQL = QStringLiteral("select IID,SN,Amount from V_ListRow order by SN;");
    QString countSQL = QStringLiteral("select Count(1) from V_ListRow;");
    int rowsMade = 0;
    int failAtRow = -1;
    int itemsMade = 0;
    bool plainRows = false;  // rows without an amount
    std::function<void()> onRow;
    ComPtr<TListEntry> entry;
};

// The same list guarded by the test voucher kind's right group.
class TGuardedTestList : public Implements<TTestList, IAuthorityAble> {
public:
    ZELVO_CLASS(TGuardedTestList)
    TGUID GetAuthorityIID() override { return kTestVoucherKind; }
    int GetRightIndex(uint8_t operationCode) override { return TDBVoucherCollection::GetRightIndex(operationCode); }
};

// The read-only list over V_ListRow.
class TTestReadList : public TDBReadAbleCollection {
public:
    ZELVO_CLASS(TTestReadList)
    QString GetCaption() override { return QStringLiteral("只读列表"); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override { return rowFrom(row); }
    QString GetListSQL() override { return QStringLiteral("select IID,SN,Amount from V_ListRow order by SN;"); }
    QString GetLastChangeSQL() override { return lastChangeSQL; }

    QString lastChangeSQL;
};

// A window with a history, as the book's window.
class TListWindow : public Implements<TInterfacedObject, IViewWindow> {
public:
    ZELVO_CLASS(TListWindow)
    ComPtr<IRoute> GetHistory() override { return history; }
    ComPtr<IRoute> GetAuxHistory() override { return nullptr; }
    void RefreshCurrent() override {}
    // The window's other services, not marked override: the test stands in
    // for whichever window interface the build has.
    void UpdateView() {}
    ComPtr<IProgram> GetProgram() { return nullptr; }
    ComPtr<IProgressTaskCallback> GetProgressCallback() { return nullptr; }
    void SetStatusText(const QString&) {}
    void SetSumText(const QString&) {}
    ComPtr<THistory> history{new THistory};
};

class TListBook : public TVoucherTestBook {
public:
    ZELVO_CLASS(TListBook)
    void SetWindow(IInterface* window) { m_loginData.BookWindow = window; }
};

// An entry of the history that notes being deactivated.
class TDeactivationProbe : public Implements<TInterfacedObject, IDisActiveAble, IUniqueObject> {
public:
    ZELVO_CLASS(TDeactivationProbe)
    TGUID GetID() override { return m_id; }
    void Deactivate() override { ++count; }
    int count = 0;

private:
    TGUID m_id = TGUID::create();
};

}  // namespace listfix

// A book with V_ListRow, a window whose history holds a deactivation probe,
// and the test user (all rights unless the test says otherwise).
class ListBook : public VoucherBook {
protected:
    void SetUp() override
    {
        VoucherBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(conn->Execute(tableSQL("create table V_ListRow (IID ${GUID} NOT NULL PRIMARY KEY, SN TEXT, "
                                         "Amount REAL, ModifiedTime ${DATETIME});")),
                  S_OK);
        lbook = new listfix::TListBook;
        lbook->AttachDataConn(conn.get());
        lbook->SetUser(user.get());
        window = new listfix::TListWindow;
        lbook->SetWindow(static_cast<IViewWindow*>(window.get()));
        probe = new listfix::TDeactivationProbe;
        window->history->Add(static_cast<IDisActiveAble*>(probe.get()));
        books << ComPtr<TVoucherTestBook>(lbook.get());
    }

    void addRows(int n, int from = 1)
    {
        for (int i = from; i < from + n; ++i)
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_ListRow(IID,SN,Amount) values (%1,'R%2',%3);")
                                        .arg(idSQL(i))
                                        .arg(i, 4, 10, QLatin1Char('0'))
                                        .arg(i * 1.5)),
                      S_OK);
    }

    template <class L = listfix::TTestList>
    ComPtr<L> list()
    {
        ComPtr<L> l(new L);
        l->SetID(TGUID::create());
        l->SetAccountBook(lbook.get());
        return l;
    }

    ComPtr<listfix::TListBook> lbook;
    ComPtr<listfix::TListWindow> window;
    ComPtr<listfix::TDeactivationProbe> probe;
};
