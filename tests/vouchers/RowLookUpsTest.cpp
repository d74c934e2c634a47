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
#include "data/SQLSVRADOConn.h"
#include "product/GoodsInterfaces.h"
#include "product/ProductSession.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace RowLookUpsTestFile {

namespace {

class RowLookUps : public ProductSession {
protected:
    void SetUp() override
    {
        ProductSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterZelvoKinds();
        ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    }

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
    int statements(const std::function<void()>& work)
    {
        ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(book->GetDataConn());
        if (!ado) {
            ADD_FAILURE() << "the book has no connection";
            return -1;
        }
        int run = 0;
        int owner = 0;
        ado->GetConnection()->setExecuteCompleteHandler(&owner, [&](plat::db::EventStatus) { ++run; });
        work();
        ado->GetConnection()->releaseHandlers(&owner);
        if (auto* own = dynamic_cast<TAdoConn*>(ado.get())) own->HookConnectionEvents();
        return run;
    }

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
// GUIDs, naming records of a kind the book reads ahead: a misspelt column
// would leave every row of the kind's lists to ask on its own.
TEST(RowLookUpKinds, EveryLookedUpColumnIsAListedGuidOfAKindReadAhead)
{
    RegisterZelvoKinds();
    const QList<int> readAhead = {kOrganCustomer, kOrganProvider, 3, kOrganStoreRoom, 101};
    int looked = 0;
    for (const TVoucherKind* kind : VoucherKinds()) {
        SCOPED_TRACE(kind->TypeCaption.toStdString());
        for (const auto& [column, organType] : kind->LookedUpColumns) {
            ++looked;
            EXPECT_TRUE(readAhead.contains(organType)) << organType;
            bool listed = false;
            for (const TVoucherColumn& c : kind->Columns)
                if (c.Name.compare(column, Qt::CaseInsensitive) == 0)
                    listed = c.Listed && c.Type == TBaseColumnType::Guid;
            EXPECT_TRUE(listed) << column.toStdString();
        }
    }
    // The inbound and outbound vouchers, orders, quotations, transfers,
    // receipts, payments, service receipts and issued invoices.
    EXPECT_GE(looked, 12);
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
