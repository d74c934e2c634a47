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

// The test kind; guarded by rights only in TGuardedTestVoucher.
class TTestVoucher : public TDBVoucher {
public:
    ZELVO_CLASS(TTestVoucher)

    QString GetTypeCaption() override { return QStringLiteral("测试单"); }
    Variant GetPageData() override { return QStringLiteral("<html></html>"); }
    TGUID GetVoucherKindIID() override { return kTestVoucherKind; }
    ComPtr<IInterface> CreateEditForm() override { return form; }

    void SetFieldValue(int column, const Variant& value) override
    {
        if (value.isNull()) return;
        switch (column) {
        case 1: m_prem.Status = value.toInt(); break;
        case 2: m_prem.Comments = value.toString(); break;
        case 3: m_prem.SN = value.toString(); break;
        case 4: m_prem.VrDate = value.toDateTime(); break;
        case 5: m_prem.EstablishTime = value.toDateTime(); break;
        case 6: m_prem.ModifiedTime = value.toDateTime(); break;
        case 7: amount = value.toDouble(); break;
        }
    }
    QString GetReadSQL() override
    {
        return Format(QStringLiteral("select IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,Amount "
                                     "From V_TestVoucher where IID=%s;"),
                      {GuidToSQL(GetID())});
    }
    QString GetInsertSQL() override
    {
        ComPtr<ISqlDataConn> c = GetConnection();
        return Format(QStringLiteral("insert into V_TestVoucher(IID,Status,Comments,SN,VrDate,Amount) values "
                                     "(%s,%d,%s,%s,%s,%s);"),
                      {GuidToSQL(GetID()), m_prem.Status, c->StrToSQL(m_prem.Comments), c->StrToSQL(m_prem.SN),
                       DateTimeToSQL(m_prem.VrDate), QString::number(amount)});
    }
    QString GetUpdateSQL() override
    {
        if (beforeUpdate) beforeUpdate();
        ComPtr<ISqlDataConn> c = GetConnection();
        return Format(QStringLiteral("update V_TestVoucher set Status=%d,Comments=%s,SN=%s,Amount=%s,"
                                     "ModifiedTime=getdate() where IID=%s;"),
                      {m_prem.Status, c->StrToSQL(m_prem.Comments), c->StrToSQL(m_prem.SN), QString::number(amount),
                       GuidToSQL(GetID())});
    }
    QString GetRecheckSQL() override
    {
        if (m_prem.Status != 0) return {};
        return Format(QStringLiteral("update V_TestVoucher set Status=1,ModifiedTime=getdate() where IID=%s and Status=0;"),
                      {GuidToSQL(GetID())});
    }
    QString GetUnCheckSQL() override
    {
        return Format(QStringLiteral("update V_TestVoucher set Status=0,ModifiedTime=getdate() where IID=%s and Status=1;"),
                      {GuidToSQL(GetID())});
    }
    QString GetInvalidateSQL() override
    {
        const int to = m_prem.Status == -1 ? -2 : m_prem.Status == 0 ? -5 : -6;
        return Format(QStringLiteral("update V_TestVoucher set Status=%d,ModifiedTime=getdate() where IID=%s;"),
                      {to, GuidToSQL(GetID())});
    }
    // The source turns -3; a copy with the source's number and the negated
    // amount carries -4.
    QString GetRedSQL() override
    {
        ComPtr<ISqlDataConn> c = GetConnection();
        return Format(QStringLiteral("update V_TestVoucher set Status=-3,ModifiedTime=getdate() where IID=%s;\r\n"
                                     "insert into V_TestVoucher(IID,Status,SN,VrDate,Amount) values (%s,-4,%s,%s,%s);"),
                      {GuidToSQL(GetID()), GuidToSQL(TGUID::create()), c->StrToSQL(m_prem.SN),
                       DateTimeToSQL(m_prem.VrDate), QString::number(-amount)});
    }
    QString GetDeleteSQL() override
    {
        return Format(QStringLiteral("delete From V_TestVoucher where IID=%s and Status in (-1,-2);"), {GuidToSQL(GetID())});
    }
    QString GetModifiedCheckSQL() override
    {
        if (!probe) return {};
        return Format(QStringLiteral("select Count(1) From V_TestVoucher where IID=%0:s  and  ModifiedTime=%1:s;"),
                      {GuidToSQL(GetID()), DateTimeToSQL(m_prem.ModifiedTime)});
    }
    QString GetExistsSQL() override
    {
        return Format(QStringLiteral("select Count(1) from V_TestVoucher where IID=%s "), {GuidToSQL(GetID())});
    }

    int GetOwnColumnCount() override { return 2; }
    QString GetOwnColumnCaption(int column) override
    {
        return column == 0 ? QStringLiteral("单据号") : QStringLiteral("金额");
    }
    Variant GetOwnColumnValue(int column) override { return column == 0 ? Variant(m_prem.SN) : Variant(amount); }
    int GetOwnColumnOption(int) override { return 0; }
    quint32 GetOwnColumnFlags(int column) override { return column == 1 ? 0x20000000 : 0x10000000; }

    ComPtr<IInterface> form;
    double amount = 0;
    bool probe = true;
    // Runs when the save builds its update: after the save found the row,
    // before its transaction (what another user may do in between).
    std::function<void()> beforeUpdate;
};

class TGuardedTestVoucher : public Implements<TTestVoucher, IAuthorityAble> {
public:
    ZELVO_CLASS(TGuardedTestVoucher)
    TGUID GetAuthorityIID() override { return kTestVoucherKind; }
    int GetRightIndex(uint8_t operationCode) override { return TTestVoucher::GetRightIndex(operationCode); }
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
                                         "ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW}, Amount ${MONEY});\r\n"
                                         "create index IX_V_TestVoucher_SN on V_TestVoucher (SN, Status);")),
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
                ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(attached->Get(attached->Count() - 1));
                if (s) s->SetAccountBook(nullptr);
                else attached->Delete(attached->Count() - 1);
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
