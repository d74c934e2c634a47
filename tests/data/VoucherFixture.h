#pragma once

// A small voucher kind for the tests of the voucher base and its operation
// object: its own table V_TestVoucher (the shared voucher columns and an
// amount), statements of the shape the kinds write (guarded status changes,
// a stamped ModifiedTime, a red copy with the source's number), an entry
// form that answers from a script, a user with chosen rights and a book
// whose session user the test sets. The book's clock (getdate()) ticks one
// millisecond per reading from 2011-08-01 10:00, on either engine, so every
// stamp of a test differs from the one before, whichever session made it.
//
// A TEST_F of these fixtures runs on SQLite; a TEST_P, with the fixture
// instantiated by ZELVO_ON_BOTH_ENGINES, on both engines (TestBook.h).

#include "schema/BookSchema.h"
#include <atomic>
#include <functional>

#include <QSet>

#include "TestAdoBook.h"
#include "TestBook.h"
#include "app/StandInUser.h"
#include "core/Format.h"
#include "data/DBVoucher.h"
#include "data/LogItems.h"
#include "platform/MsgBox.h"

inline constexpr TGUID kTestVoucherKind = TGUID::literal("{6A1E0F3B-94C2-4D87-B5E0-2C7F93A1D864}");

class TVoucherTestUser : public Implements<TStandInUser, IUniqueObject> {
public:
    explicit TVoucherTestUser(QString name, TGUID id = TGUID::create()) : m_id(id) { userName = std::move(name); }
    ZELVO_CLASS(TVoucherTestUser)
    TGUID GetID() override { return m_id; }
    bool HasNewRight(const TGUID&) override { return newRight; }
    // Every right asked is recorded; held: all (allRights) or the listed ones.
    bool HasRight(const TGUID& group, int right) override
    {
        asked << right;
        return right >= 0 && group == kTestVoucherKind && (allRights || rights.contains(right));
    }
    bool HasAnyRight(const TGUID&) override { return allRights || !rights.isEmpty(); }

    bool allRights = true;
    bool newRight = false;
    QSet<int> rights;
    QList<int> asked;

private:
    TGUID m_id;
};

class TVoucherTestBook : public TTestAdoBook {
public:
    ZELVO_CLASS(TVoucherTestBook)
    void SetUser(IAccountElement* user) { m_loginData.CurrentUser = user; }
};

// The entry form: answers the modal runs with `answer`, writes `comments`
// into the voucher it saves to, and records its calls.
class TVoucherTestForm : public Implements<TInterfacedObject, IEditUI2> {
public:
    ZELVO_CLASS(TVoucherTestForm)
    HRESULT SetEditElement(IInterface* element) override;
    HRESULT SaveToElement(IInterface* element) override;
    int EditModal() override
    {
        calls << QStringLiteral("EditModal");
        return answer;
    }
    int NewModal() override
    {
        calls << QStringLiteral("NewModal");
        return answer;
    }
    int ImportModal() override
    {
        calls << QStringLiteral("ImportModal");
        return answer;
    }

    int answer = kEditUISaved;
    bool accept = true;
    QString comments = QStringLiteral("改过");
    QStringList calls;
};

// The test kind V_TestVoucher: the shared header and an amount, numbered by
// day, shown with its number and amount; not guarded by rights. The
// guarded kind is the same table under the kind's right group.
inline TVoucherKind MakeTestVoucherKind(bool guarded)
{
    TVoucherKind k;
    k.Table = QStringLiteral("V_TestVoucher");
    k.TypeCaption = QStringLiteral("测试单");
    k.KindIID = kTestVoucherKind;
    if (guarded) k.AuthorityIID = kTestVoucherKind;
    TVoucherColumn amount{QStringLiteral("Amount"), TBaseColumnType::Money};
    amount.NegatedOnRed = true;
    k.Columns << amount;
    k.ListColumns = {{QStringLiteral("单据号"), QStringLiteral("SN")},
                     {QStringLiteral("金额"), QStringLiteral("Amount"), 0x20000000}};
    return k;
}
inline const TVoucherKind kTestVoucher = MakeTestVoucherKind(false);
inline const TVoucherKind kGuardedTestVoucher = MakeTestVoucherKind(true);

// The test kind's voucher with the hooks of the tests: the entry form it
// hands out, a probe that can be switched off, a step between the save's
// existence test and its update.
class TTestVoucher : public TDBVoucher {
public:
    explicit TTestVoucher(const TVoucherKind* kind = &kTestVoucher) : TDBVoucher(kind) {}
    ZELVO_CLASS(TTestVoucher)

    Variant GetPageData() override { return QStringLiteral("<html></html>"); }
    ComPtr<IInterface> CreateEditForm() override { return form; }
    QString GetUpdateSQL() override
    {
        if (beforeUpdate) beforeUpdate();
        return TDBVoucher::GetUpdateSQL();
    }
    QString GetModifiedCheckSQL() override { return probe ? TDBVoucher::GetModifiedCheckSQL() : QString(); }

    ComPtr<IInterface> form;
    bool probe = true;
    // Runs when the save builds its update: after the save found the row,
    // before its transaction (what another user may do in between).
    std::function<void()> beforeUpdate;
};

class TGuardedTestVoucher : public TTestVoucher {
public:
    TGuardedTestVoucher() : TTestVoucher(&kGuardedTestVoucher) {}
    ZELVO_CLASS(TGuardedTestVoucher)
};

inline HRESULT TVoucherTestForm::SetEditElement(IInterface* element)
{
    calls << QStringLiteral("SetEditElement");
    return accept ? S_OK : E_FAIL;
}

inline HRESULT TVoucherTestForm::SaveToElement(IInterface* element)
{
    calls << QStringLiteral("SaveToElement");
    ComPtr<IVoucherElement> v = query<IVoucherElement>(element);
    if (!v) return E_FAIL;
    // The form works on the voucher object the voucher handed it.
    static_cast<TTestVoucher*>(static_cast<ISQLVoucherElement*>(element))->Prem().Comments = comments;
    return S_OK;
}

// A new draft of the session's business day with the number the user sees
// in the entry form (drawn, not yet guarded by a save).
inline ComPtr<TTestVoucher> NewTestDraft(TVoucherTestBook* book)
{
    ComPtr<TTestVoucher> v(new TTestVoucher);
    v->SetAccountBook(book);
    v->Reset();
    v->SetStatus(-1);
    QString sn;
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    v->Prem().SN = sn;
    return v;
}

// A fresh book with the V_TestVoucher table, a session with an entitled
// user, the ticking clock and scripted message boxes.
class VoucherBook : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(conn->Execute(tableSQL("create table V_TestVoucher (IID ${GUID} NOT NULL PRIMARY KEY, "
                                         "Status INTEGER NOT NULL DEFAULT 0, Comments TEXT, SN ${CITEXT}, VrDate ${DATETIME}, "
                                         "EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}, "
                                         "ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW}, Amount ${MONEY});\r\n") +
                                    zelvo::schema::VoucherTableSQL(postgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                                                                   QStringLiteral("V_TestVoucher"))),
                  S_OK);
        m_tick = 0;
        // SQLite asks the program for getdate(); sessions on several threads
        // share the counter.
        plat::setNowSource([this] { return TDateTime(EncodeDateTime(2011, 8, 1, 10, 0, 0, 0).value + ++m_tick / kMSecsPerDay); });
        // The PostgreSQL server answers getdate() itself: in this test's
        // database it counts too, one sequence for every session.
        if (postgres()) {
            ASSERT_EQ(conn->Execute("CREATE SEQUENCE TestClock;\r\n"
                                    "CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp LANGUAGE sql VOLATILE AS "
                                    "$$SELECT timestamp '2011-08-01 10:00:00' + nextval('testclock') * interval '1 millisecond'$$;"),
                      S_OK);
        }
        user = new TVoucherTestUser(QStringLiteral("zhang"));
        book = newBook(conn.get(), user.get());
    }
    void TearDown() override
    {
        // Bound vouchers and their books hold each other until unbound.
        for (const ComPtr<TVoucherTestBook>& b : books) {
            ComPtr<IInterfaceList> attached = b->GetAttachedObjects();
            while (attached && attached->Count() > 0) {
                const int before = attached->Count();
                ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(attached->Get(before - 1));
                if (s) s->SetAccountBook(nullptr);
                else attached->Delete(before - 1);
                if (attached->Count() >= before) {
                    ADD_FAILURE() << "an element stays bound to the book after it was unbound";
                    break;
                }
            }
        }
        books.clear();
        plat::setNowSource(nullptr);
        TestBook::TearDown();
    }

    ComPtr<TVoucherTestBook> newBook(ISqlDataConn* c, IAccountElement* u)
    {
        ComPtr<TVoucherTestBook> b(new TVoucherTestBook);
        b->AttachDataConn(c);
        b->SetBusinessDate(EncodeDate(2011, 8, 1));
        b->SetUser(u);
        books << b;
        return b;
    }

    // A voucher row of the test table, the voucher bound to `b` (the test's
    // book by default) and read from it.
    template <class V = TTestVoucher>
    ComPtr<V> stored(int status, const QString& sn = QStringLiteral("2011-08-01-1"), TVoucherTestBook* b = nullptr)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_TestVoucher(IID,Status,SN,VrDate,Amount,ModifiedTime) "
                                                      "values (%s,%d,%s,'2011-08-01 00:00:00.000',12.5,"
                                                      "'2011-07-31 08:00:00.000');"),
                                       {conn->GuidToSQL(id), status, conn->StrToSQL(sn)})),
                  S_OK);
        return load<V>(id, b);
    }
    template <class V = TTestVoucher>
    ComPtr<V> load(const TGUID& id, TVoucherTestBook* b = nullptr)
    {
        ComPtr<V> v(new V);
        v->SetID(id);
        v->SetAccountBook(b ? b : book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    int rowStatus(const TGUID& id)
    {
        const Variant v = conn->QueryValue("select Status From V_TestVoucher where IID=" + conn->GuidToSQL(id) + ";");
        return v.isNumeric() ? v.toInt() : 99;  // 99: no row
    }
    int logRows(const char* table, const TGUID& id)
    {
        return count(Format(QStringLiteral("select Count(1) From %s where VIID=%s;"),
                            {QString::fromLatin1(table), conn->GuidToSQL(id)}));
    }

    ComPtr<TVoucherTestUser> user;
    ComPtr<TVoucherTestBook> book;
    QList<ComPtr<TVoucherTestBook>> books;

private:
    std::atomic<int> m_tick{0};
};
