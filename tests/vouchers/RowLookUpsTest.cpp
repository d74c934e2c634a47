// The records a list's rows name (the provider, the store room), read for
// many rows in one statement, on both engines: the elements are those the
// look-up of one record gives (missing and deleted records, no record, a
// name with quotes, a user without the kind's rights), the statements a
// read runs do not grow with its rows, and painting the rows asks the book
// nothing.

#include <functional>

#include <gtest/gtest.h>

#include "ZelvoKinds.h"
#include "basic/provider/ProviderElement.h"
#include "core/Format.h"
#include "data/VoucherKind.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/LookAhead.h"
#include "data/BookStatements.h"
#include "data/SQLSVRADOConn.h"
#include "product/GoodsInterfaces.h"
#include "LoggedInSession.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/money/Receipt.h"
#include "vouchers/money/general/CommJournalAccount.h"
#include "vouchers/money/received/InInVoice.h"
#include "vouchers/VoucherFolders.h"

namespace RowLookUpsTestFile {

namespace {

class RowLookUps : public LoggedInSession {
protected:
    TZelvoAccountBookElement& zelvo() { return *dynamic_cast<TZelvoAccountBookElement*>(book.get()); }

    TGUID provider(const QString& name, const QString& phone, int status = 0)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,Status,ProviderName,Phone) values (%s,%d,%s,%s);"),
                                       {conn->GuidToSQL(id), status, conn->StrToSQL(name), conn->StrToSQL(phone)})),
                  S_OK);
        return id;
    }
    TGUID storeRoom(const QString& name)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,Status,StoreRoomName) values (%s,0,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(name)})),
                  S_OK);
        return id;
    }
    void inbound(const QString& sn, const TGUID& provider, const TGUID& room)
    {
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,Provider_IID,StoreRoomIID) "
                                                      "values (%s,0,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()),
                                        provider.isNull() ? QStringLiteral("NULL") : conn->GuidToSQL(provider),
                                        conn->GuidToSQL(room)})),
                  S_OK);
    }
    void loginAgain(IAccountElement* as)
    {
        book->Logout();
        ASSERT_EQ(book->Login(as, window.get()), 0);
    }

    // The statements the book's own connection runs while `work` runs.
    int statements(const std::function<void()>& work) { return testsupport::BookStatements(book.get(), work); }

    // What a look-up gives, as a row's cells and commands see it.
    struct Seen {
        bool found = false;
        QString caption, phone;
        int status = 0;
        bool editable = false, deletable = false, hideable = false;
        bool operator==(const Seen&) const = default;
    };
    static Seen seen(const ComPtr<IInterface>& element)
    {
        Seen s;
        s.found = bool(element);
        if (!element) return s;
        if (ComPtr<IElement> e = query<IElement>(element)) s.caption = e->GetCaption();
        if (ComPtr<IOrganElement> o = query<IOrganElement>(element)) s.phone = o->GetOrganPhone();
        if (ComPtr<ISqlBaseElement> r = query<ISqlBaseElement>(element)) s.status = r->GetStatus();
        s.editable = Supports<IEditable>(element.get());
        s.deletable = Supports<IDelAble>(element.get());
        s.hideable = Supports<IHideAble>(element.get());
        return s;
    }
    static std::string text(const Seen& s)
    {
        return QStringLiteral("found %1 caption [%2] phone [%3] status %4 edit %5 delete %6 hide %7")
            .arg(s.found)
            .arg(s.caption, s.phone)
            .arg(s.status)
            .arg(s.editable)
            .arg(s.deletable)
            .arg(s.hideable)
            .toStdString();
    }
};

ZELVO_ON_BOTH_ENGINES(RowLookUps);

const QStringList kLogColumns = {QStringLiteral("制单日期"), QStringLiteral("制单人"), QStringLiteral("复核人")};

}  // namespace

// A list kind whose rows name records (of one type, or of a type each row
// holds), capital accounts, and the made-by and recheck log rows.
struct ListKind {
    const char* what;
    const char* table;
    // %0:s the IID, %1:s the number, %2:s the date, %3:s the record, %4:s
    // its organisation type, %5:s the capital account.
    const char* insert;
    // The types the rows' records take in turn.
    QList<int> organTypes;
    std::function<ComPtr<TDBVoucherCollection>()> list;
};

const ListKind kListKinds[] = {
    {"配件入库单", "V_InStoreRoom",
     "insert into V_InStoreRoom(IID,Status,SN,VrDate,Provider_IID,StoreRoomIID) values (%0:s,0,%1:s,%2:s,%3:s,%5:s)",
     {kOrganProvider},
     [] { return ComPtr<TDBVoucherCollection>(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All)); }},
    {"一般资金凭证", "V_CommJournalAccount",
     "insert into V_CommJournalAccount(IID,Status,SN,VrDate,Organ_IID,OrganType,OrganName,CapitalAccountIID) "
     "values (%0:s,0,%1:s,%2:s,%3:s,%4:s,'存的名称',%5:s)",
     {kOrganCustomer, kOrganProvider, kOrganRefOrgan, kOrganStoreRoom, kOrganDepartment},
     [] { return ComPtr<TDBVoucherCollection>(new TVoucherFolder(CommJournalAccountFolders(), TVoucherFolderKind::All)); }},
    {"进项发票", "V_InInVoice",
     "insert into V_InInVoice(IID,Status,SN,VrDate,Organ_IID,Organ_Type) values (%0:s,0,%1:s,%2:s,%3:s,%4:s)",
     {kOrganProvider, kOrganRefOrgan, kOrganCustomer},
     [] { return ComPtr<TDBVoucherCollection>(new TVoucherFolder(InInVoiceFolders(), TVoucherFolderKind::All)); }},
    {"配件收款单", "V_WareReceiveMoney",
     "insert into V_WareReceiveMoney(IID,Status,SN,VrDate,Cust_IID,CapitalAccountIID,Amount) "
     "values (%0:s,0,%1:s,%2:s,%3:s,%5:s,1)",
     {kOrganCustomer},
     [] { return ComPtr<TDBVoucherCollection>(new TVoucherFolder(ReceiptFolders(), TVoucherFolderKind::All)); }},
};

// Every cell of a row, as text.
QStringList cellsOf(IInterface* row)
{
    QStringList cells;
    ComPtr<IPriorityListItem> item = query<IPriorityListItem>(row);
    if (!item) return cells;
    for (int c = 0; c < item->GetColumnCount(); ++c)
        cells << item->GetColumnCaption(c) + QLatin1Char('=') + VarToStr(item->GetColumnValue(c));
    return cells;
}

// One statement for every record asked, and then the same elements the
// single look-ups give: for a user holding every right and for one holding
// none of the kinds' rights (a look-up shows nobody more than the single
// one would), with records that are there, disabled, never were, deleted,
// not named at all, or named with quotes; a missing customer or store room
// still shows as an empty element, a missing provider as none. Neither
// asks the book again for a record it found missing.
TEST_P(RowLookUps, ABatchedLookUpGivesWhatTheSingleLookUpsGive)
{
    const TGUID deleted = provider(QStringLiteral("已删除的供货商"), QStringLiteral("1"));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from EProvider where IID=%s;"), {conn->GuidToSQL(deleted)})), S_OK);
    const struct Case {
        TLookupKind kind;
        const char* what;
        TGUID id;
    } cases[] = {
        {TLookupKind::Provider, "a provider", provider(QStringLiteral("东风配件"), QStringLiteral("0371-6655"))},
        {TLookupKind::Provider, "a name with quotes",
         provider(QStringLiteral("O'Neil \"老王\" 配件' or '1'='1"), QStringLiteral("it's"))},
        {TLookupKind::Provider, "a disabled provider", provider(QStringLiteral("停用的供货商"), QString(), -1)},
        {TLookupKind::Provider, "a provider that never was", TGUID::create()},
        {TLookupKind::Provider, "a deleted provider", deleted},
        {TLookupKind::Provider, "no provider", TGUID()},
        {TLookupKind::StoreRoom, "a store room", storeRoom(QStringLiteral("二号库"))},
        {TLookupKind::StoreRoom, "a store room that never was", TGUID::create()},
    };
    const ComPtr<IAccountElement> users[] = {user(), account(QStringLiteral("clerk"), {})};
    for (const ComPtr<IAccountElement>& as : users) {
        ASSERT_TRUE(as);
        SCOPED_TRACE(as->GetUserName().toStdString());
        // Each record looked up alone, in a session of its own.
        loginAgain(as.get());
        QList<Seen> single;
        for (const Case& c : cases) single << seen(zelvo().LookupElement(c.kind, c.id));
        EXPECT_EQ(statements([&] {
                      for (const Case& c : cases) zelvo().LookupElement(c.kind, c.id);
                  }),
                  0)
            << "a record looked up before, found or missing, was asked again";

        // All of them read ahead first, in a new session.
        loginAgain(as.get());
        for (TLookupKind kind : {TLookupKind::Provider, TLookupKind::StoreRoom}) {
            QList<TGUID> ids;
            for (const Case& c : cases)
                if (c.kind == kind) ids << c.id << c.id;  // each twice: asked once
            int ran = 0;
            EXPECT_EQ(statements([&] { ran = zelvo().LookUpElements(kind, ids); }), 1);
            EXPECT_EQ(ran, 1);
        }
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].what);
            Seen batched;
            EXPECT_EQ(statements([&] { batched = seen(zelvo().LookupElement(cases[i].kind, cases[i].id)); }), 0);
            EXPECT_EQ(batched, single[i]) << text(batched) << " against " << text(single[i]);
        }
        // Read ahead again: nothing is asked twice.
        EXPECT_EQ(statements([&] {
                      zelvo().LookUpElements(TLookupKind::Provider, {cases[0].id, cases[3].id});
                  }),
                  0);
    }
    // What the cases expect of a user holding every right, beyond agreeing.
    loginAgain(users[0].get());
    zelvo().LookUpElements(TLookupKind::Provider, {cases[1].id, cases[3].id});
    EXPECT_EQ(seen(zelvo().LookupElement(TLookupKind::Provider, cases[1].id)).caption,
              QStringLiteral("O'Neil \"老王\" 配件' or '1'='1"));
    EXPECT_FALSE(zelvo().LookupElement(TLookupKind::Provider, cases[3].id));
    EXPECT_TRUE(zelvo().LookupElement(TLookupKind::StoreRoom, cases[7].id));
}

// Each kind's looked-up columns are header columns its list rows keep as
// GUIDs, naming records of a kind the book reads ahead, or of the type an
// integer column of the row holds: a misspelt column would leave every row
// of the kind's lists to ask on its own.
TEST(RowLookUpKinds, EveryLookedUpColumnIsAListedGuidOfAKindReadAhead)
{
    RegisterZelvoKinds();
    const QList<int> readAhead = {kOrganCustomer, kOrganProvider, 3, kOrganStoreRoom, 101, kLookAheadCapitalAccount};
    auto listed = [](const TVoucherKind* kind, const QString& column, TBaseColumnType type) {
        for (const TVoucherColumn& c : kind->Columns)
            if (c.Name.compare(column, Qt::CaseInsensitive) == 0) return c.Listed && c.Type == type;
        return false;
    };
    int looked = 0, typedPerRow = 0;
    for (const TVoucherKind* kind : VoucherKinds()) {
        SCOPED_TRACE(kind->TypeCaption.toStdString());
        for (const TLookedUpColumn& c : kind->LookedUpColumns) {
            ++looked;
            EXPECT_TRUE(listed(kind, c.Column, TBaseColumnType::Guid)) << c.Column.toStdString();
            if (c.TypeColumn.isEmpty()) {
                EXPECT_TRUE(readAhead.contains(c.Type)) << c.Type;
            } else {
                ++typedPerRow;
                EXPECT_TRUE(listed(kind, c.TypeColumn, TBaseColumnType::Integer)) << c.TypeColumn.toStdString();
            }
        }
    }
    // The inbound and outbound vouchers, orders, quotations, transfers,
    // receipts, payments, service receipts, issued and received invoices,
    // general money vouchers; the capital accounts of four money kinds.
    EXPECT_GE(looked, 18);
    EXPECT_EQ(typedPerRow, 2);
}

// The rows of a list show what each voucher read alone shows, in every
// cell, though a read step reads the records the rows name (each row's own
// type where the rows name records of several types; capital accounts) in
// a statement a kind, and the first row whose made-by or recheck column is
// asked reads the log rows of the rows about it in a statement a log table:
// with records missing, vouchers made by one user and rechecked by another
// (log-in and display names apart), vouchers without log rows, for a user
// holding every right and for one holding none. The statements neither of
// them runs grow with the rows.
TEST_P(RowLookUps, ListRowsShowWhatEachVoucherReadAloneShowsWithStatementsThatDoNotGrowWithTheRows)
{
    // Who makes and rechecks the vouchers: log-in names apart from the names shown.
    QList<ComPtr<IAccountElement>> clerks;
    for (const auto& [login, shown] : {std::pair{"clerk_a", "张三"}, std::pair{"clerk_b", "李四"}}) {
        account(QString::fromLatin1(login), {});
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update Audit set NikeName=%s where UserName=%s"),
                                       {conn->StrToSQL(QString::fromUtf8(shown)), conn->StrToSQL(QString::fromLatin1(login))})),
                  S_OK);
        clerks << user(QString::fromLatin1(login), QStringLiteral("pw"));
        ASSERT_TRUE(clerks.last());
        ASSERT_EQ(clerks.last()->GetDisplayName(), QString::fromUtf8(shown));
    }
    // A record of each organisation type, and capital accounts.
    const struct {
        int type;
        TKind kind;
        const char* insert;  // %s the IID, %s the kind's folder
    } records[] = {
        {kOrganCustomer, TKind::Customers, "insert into ECust(IID,PathIID,CustName) values (%s,%s,'甲公司')"},
        {kOrganProvider, TKind::Providers, "insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,'乙配件厂')"},
        {kOrganRefOrgan, TKind::RefOrgans, "insert into ERefOrgan(IID,PathIID,RefOrganName) values (%s,%s,'丙协作厂')"},
        {kOrganStoreRoom, TKind::StoreRooms,
         "insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode) values (%s,%s,'丁库','0009')"},
        {kOrganDepartment, TKind::Departments, "insert into EDepartment(IID,PathIID,DepartmentName) values (%s,%s,'戊部')"},
    };
    QHash<int, TGUID> recordOf;
    for (const auto& r : records) {
        recordOf[r.type] = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QString::fromUtf8(r.insert), {conn->GuidToSQL(recordOf[r.type]), conn->GuidToSQL(KindID(r.kind))})),
                  S_OK);
    }
    QList<TGUID> accounts;
    for (const char* name : {"现金", "工行 O'Brien"}) {
        accounts << TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECapitalAccount(IID,Status,CapitalAccountName) values (%s,0,%s)"),
                                       {conn->GuidToSQL(accounts.last()), conn->StrToSQL(QString::fromUtf8(name))})),
                  S_OK);
    }
    accounts << TGUID::create();  // an account the book does not have

    const ComPtr<IAccountElement> viewers[] = {user(), account(QStringLiteral("clerk"), {})};
    for (const ListKind& kind : kListKinds) {
        SCOPED_TRACE(kind.what);
        int firstRead = -1;
        for (int rows : {5, 60}) {
            SCOPED_TRACE(rows);
            for (const QString& table : {QString::fromLatin1(kind.table), QStringLiteral("LNewLog"), QStringLiteral("LRecheckLog")})
                ASSERT_EQ(conn->Execute(QStringLiteral("delete from ") + table), S_OK);
            // The rows, made and rechecked by the clerks in turn.
            QList<TGUID> ids;
            for (int i = 0; i < rows; ++i) {
                ids << TGUID::create();
                const int type = kind.organTypes[i % kind.organTypes.size()];
                // Every seventh names a record that is not there.
                const TGUID record = i % 7 == 6 ? TGUID::create() : recordOf[type];
                ASSERT_EQ(conn->Execute(Format(QString::fromUtf8(kind.insert),
                                               {conn->GuidToSQL(ids.last()), conn->StrToSQL(QStringLiteral("N-%1").arg(i, 3, 10, QLatin1Char('0'))),
                                                conn->DateTimeToSQL(Now()), conn->GuidToSQL(record), QString::number(type),
                                                conn->GuidToSQL(accounts[i % accounts.size()])})),
                          S_OK);
            }
            // Made by the first clerk, by the second, by the first and
            // rechecked by the second, or with no log row at all.
            loginAgain(clerks[0].get());
            for (int i = 0; i < rows; ++i) {
                if (i % 4 == 0 || i % 4 == 3) {
                    ASSERT_EQ(conn->Execute(book->WriteNewLog(ids[i])), S_OK);
                }
            }
            loginAgain(clerks[1].get());
            for (int i = 0; i < rows; ++i) {
                if (i % 4 == 2) {
                    ASSERT_EQ(conn->Execute(book->WriteNewLog(ids[i])), S_OK);
                }
                if (i % 4 == 0) {
                    ASSERT_EQ(conn->Execute(book->WriteRecheckLog(ids[i])), S_OK);
                }
            }
            for (const ComPtr<IAccountElement>& viewer : viewers) {
                SCOPED_TRACE(viewer->GetUserName().toStdString());
                // Each voucher read alone, in a session of its own.
                loginAgain(viewer.get());
                QHash<QString, QStringList> alone;
                {
                    ComPtr<TDBVoucherCollection> unread = kind.list();
                    unread->SetAccountBook(book.get());
                    for (const TGUID& id : ids) {
                        ComPtr<IInterface> v = unread->FindItem(id);
                        ASSERT_TRUE(v);
                        alone[query<IVoucherElement>(v)->GetSN()] = cellsOf(v.get());
                        if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(v)) bound->SetAccountBook(nullptr);
                    }
                    unread->SetAccountBook(nullptr);
                }
                // The list, read and painted in a new session.
                loginAgain(viewer.get());
                ComPtr<TDBVoucherCollection> list = kind.list();
                list->SetAccountBook(book.get());
                ComPtr<ISynchronizationAble> sync = list->GetSynchronization();
                ASSERT_TRUE(sync);
                const int read = statements([&] { ASSERT_EQ(sync->Synchronize(0, nullptr), 0); });
                if (firstRead < 0) firstRead = read;
                EXPECT_EQ(read, firstRead) << "the read's statements grew with the rows";
                ComPtr<IInterfaceList> items = list->GetItems();
                ASSERT_EQ(items->Count(), rows);
                QHash<QString, QStringList> listed;
                const int painting = statements([&] {
                    for (int i = 0; i < items->Count(); ++i)
                        listed[query<IVoucherElement>(items->Get(i))->GetSN()] = cellsOf(items->Get(i).get());
                });
                // The rows' records asked nothing; the log rows of all of
                // them (fewer than the rows read about one) a statement each.
                EXPECT_EQ(painting, 2);
                EXPECT_EQ(listed.size(), rows);
                for (auto it = listed.cbegin(); it != listed.cend(); ++it)
                    EXPECT_EQ(it.value(), alone.value(it.key())) << it.key().toStdString();
                // What the log columns show, beyond agreeing.
                const struct {
                    const char* sn;
                    const char* madeBy;
                    const char* recheckedBy;
                } logs[] = {{"N-000", "张三", "李四"}, {"N-001", "", ""}, {"N-002", "李四", ""}, {"N-003", "张三", ""}};
                for (const auto& l : logs) {
                    EXPECT_TRUE(listed[QString::fromLatin1(l.sn)].contains(QStringLiteral("制单人=") + QString::fromUtf8(l.madeBy))) << l.sn;
                    EXPECT_TRUE(listed[QString::fromLatin1(l.sn)].contains(QStringLiteral("复核人=") + QString::fromUtf8(l.recheckedBy)))
                        << l.sn;
                }
                list->SetAccountBook(nullptr);
            }
        }
    }
}

// A list read asks for its rows' providers and store rooms in a statement
// a kind however many rows it has, and painting every cell of every row
// then asks the book nothing; the cells show the providers' names (none
// for a provider that is missing or not named).
TEST_P(RowLookUps, AListsReadAsksForItsRowsRecordsInAStatementAKind)
{
    const TGUID room = storeRoom(QStringLiteral("一号库"));
    int firstRead = -1;
    for (int rows : {3, 60}) {
        SCOPED_TRACE(rows);
        ASSERT_EQ(conn->Execute(QStringLiteral("delete from V_InStoreRoom;")), S_OK);
        QHash<QString, QString> providerOf;
        for (int i = 0; i < rows; ++i) {
            const QString sn = QStringLiteral("RK-%1").arg(i, 3, 10, QLatin1Char('0'));
            // Every third row names a provider that is not there, one names none.
            TGUID p;
            if (i == 1) p = TGUID();
            else if (i % 3 == 2) p = TGUID::create();
            else {
                providerOf[sn] = QStringLiteral("供货商 %1").arg(i);
                p = provider(providerOf[sn], QString());
            }
            inbound(sn, p, room);
        }
        loginAgain(user().get());
        ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
        list->SetAccountBook(book.get());
        ComPtr<ISynchronizationAble> sync = list->GetSynchronization();
        ASSERT_TRUE(sync);
        const int read = statements([&] { ASSERT_EQ(sync->Synchronize(0, nullptr), 0); });
        if (firstRead < 0) firstRead = read;
        EXPECT_EQ(read, firstRead) << "the statements grew with the rows";

        ComPtr<IInterfaceList> items = query<ICollection>(static_cast<TDBVoucherCollection*>(list.get()))->GetItems();
        ASSERT_EQ(items->Count(), rows);
        int providerColumn = -1;
        QHash<QString, QString> shown;
        const int painting = statements([&] {
            for (int i = 0; i < items->Count(); ++i) {
                ComPtr<IPriorityListItem> row = query<IPriorityListItem>(items->Get(i));
                ASSERT_TRUE(row);
                for (int c = 0; c < row->GetColumnCount(); ++c) {
                    const QString caption = row->GetColumnCaption(c);
                    if (caption == QStringLiteral("供货商")) providerColumn = c;
                    // The made-by and recheck columns read the voucher's log rows.
                    if (kLogColumns.contains(caption)) continue;
                    row->GetColumnValue(c);
                    row->GetColumnFlags(c);
                }
                shown[query<IVoucherElement>(row)->GetSN()] = VarToStr(row->GetColumnValue(providerColumn));
            }
        });
        EXPECT_EQ(painting, 0);
        ASSERT_GE(providerColumn, 0);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_EQ(it.value(), providerOf.value(it.key())) << it.key().toStdString();
        list->SetAccountBook(nullptr);
    }
}

}  // namespace RowLookUpsTestFile
