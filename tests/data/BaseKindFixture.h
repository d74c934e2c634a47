#pragma once

// A small basic-data kind for the tests of the basic-data engine: the table
// ETestKind in a fresh book, a record class described by data alone, a book
// with a user whose rights the test sets, and an edit dialog that answers as
// scripted. A TEST_F of BaseKindTest runs on SQLite; a TEST_P, with the
// fixture instantiated by ZELVO_ON_BOTH_ENGINES, on both engines.

#include <functional>

#include "app/StandInAccountBook.h"
#include "app/StandInUser.h"
#include "core/Format.h"
#include "data/DBBaseElement.h"
#include "data/TestBook.h"
#include "data/opclass/BaseElementOP.h"
#include "platform/MsgBox.h"

namespace basekind {

inline constexpr TGUID kRightGroup = TGUID::literal("{0D5E2B7C-41A8-4F63-9B2E-7C18D04A5F96}");
// The kind's GUID: the root of its folder tree (top-level folders name it as
// PathIID).
inline constexpr TGUID kKindGUID = TGUID::literal("{5B0C7E21-93D4-4A6F-8E12-6C4D2F0B9A37}");

// The kind's columns by name.
inline const QString cPathIID = QStringLiteral("PathIID"), cStatus = QStringLiteral("Status"),
                     cComments = QStringLiteral("Comments"), cEstablishTime = QStringLiteral("EstablishTime"),
                     cModifiedTime = QStringLiteral("ModifiedTime"), cSN = QStringLiteral("SN"),
                     cName = QStringLiteral("KindName"), cBuiltIn = QStringLiteral("Inherited");

// The test kind (below).
inline const TBaseElementKind* TestKind();

// The kind's record with the hooks of the tests: the edit dialog it hands
// out, steps inside the save.
class TTestKindElement : public TDBBaseElement {
public:
    explicit TTestKindElement(const TBaseElementKind* kind = TestKind()) : TDBBaseElement(kind) {}
    ZELVO_CLASS(TTestKindElement)
    Variant GetPageData() override { return Variant(GetCaption()); }
    ComPtr<IInterface> CreateEditForm() override { return form; }
    // Runs between the save's existence test and its update.
    QString GetUpdateSQL() override
    {
        if (beforeUpdate) beforeUpdate();
        return TDBBaseElement::GetUpdateSQL();
    }
    // Runs after the save checked the values, before its insert.
    QString GetInsertSQL() override
    {
        if (beforeInsert) beforeInsert();
        return TDBBaseElement::GetInsertSQL();
    }

    ComPtr<IInterface> form;
    std::function<void()> beforeUpdate;
    std::function<void()> beforeInsert;
};

// ETestKind: a number and a name, both required and unique, and the
// built-in mark; filed in the department folder table, ordered by number.
inline TBaseElementKind MakeKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("ETestKind");
    k.TypeCaption = QStringLiteral("测试档案");
    k.AuthorityIID = kRightGroup;
    k.Columns = RecordColumns();
    TBaseColumn sn{QStringLiteral("SN"), TBaseColumnType::Text, QStringLiteral("编号"), 8};
    sn.Required = true;
    sn.Unique = true;
    TBaseColumn name{QStringLiteral("KindName"), TBaseColumnType::Text, QStringLiteral("档案名称"), 12};
    name.Required = true;
    name.Unique = true;
    k.Columns << sn << name << RecordColumn(TBaseColumnRole::BuiltIn, cBuiltIn);
    k.CaptionColumn = cName;
    k.FolderTable = QStringLiteral("EDepartmentFolder");
    k.ManagerIID = kKindGUID;
    k.ElementOrder = QStringLiteral("SN Asc");
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TTestKindElement(kind)); };
    return k;
}

inline const TBaseElementKind kKind = MakeKind();
inline const TBaseElementKind* TestKind() { return &kKind; }
// The same table, not guarded by rights.
inline const TBaseElementKind kOpenKind = [] {
    TBaseElementKind k = MakeKind();
    k.AuthorityIID = TGUID();
    return k;
}();

class TTestUser : public TStandInUser {
public:
    ZELVO_CLASS(TTestUser)
    // The rights asked are recorded; only the listed ones are held.
    bool HasRight(const TGUID& group, int right) override
    {
        asked << qMakePair(group, right);
        return right >= 0 && held.contains(qMakePair(group, right));
    }

    QList<QPair<TGUID, int>> held;
    QList<QPair<TGUID, int>> asked;
};

class TTestBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TTestBook)
    ComPtr<ISqlDataConn> GetDataConn() override { return conn; }
    ComPtr<IAccountElement> GetCurrentUser() override { return user; }

    ComPtr<ISqlDataConn> conn;
    ComPtr<IAccountElement> user;
};

// The edit dialog: answers the modal runs with `answer` and writes `fill`
// into the element it saves to; records what it was asked.
class TTestForm : public Implements<TInterfacedObject, IEditUI> {
public:
    ZELVO_CLASS(TTestForm)
    HRESULT SetEditElement(IInterface* element) override
    {
        calls << QStringLiteral("SetEditElement");
        bound = element;
        return accept ? S_OK : E_FAIL;
    }
    HRESULT SaveToElement(IInterface* element) override
    {
        calls << QStringLiteral("SaveToElement");
        if (fill) fill(static_cast<TDBBaseElement*>(static_cast<IViewElement*>(element)));
        return S_OK;
    }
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

    bool accept = true;
    int answer = kEditUISaved;
    std::function<void(TDBBaseElement*)> fill;
    IInterface* bound = nullptr;
    QStringList calls;
};

// A fresh book with the kind's table, a bound session whose user holds the
// kind's right number 1 (operation code 2), and scripted message boxes.
class BaseKindTest : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(conn->Execute(tableSQL(QStringLiteral(
                      "create table ETestKind (IID ${GUID} NOT NULL PRIMARY KEY, PathIID ${GUID}, "
                      "Status INTEGER NOT NULL DEFAULT 0, Comments TEXT, "
                      "EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}, "
                      "ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW}, "
                      "SN TEXT, KindName TEXT, Inherited INTEGER NOT NULL DEFAULT 0);"))),
                  S_OK);
        user = ComPtr<TTestUser>(new TTestUser);
        user->held << qMakePair(kRightGroup, 1);
        book = ComPtr<TTestBook>(new TTestBook);
        book->conn = conn;
        book->user = user;
    }

    // A stored row: its IID.
    TGUID insertRow(const QString& sn, const QString& name, int status = 0, bool builtIn = false)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into ETestKind(IID,PathIID,Status,Comments,SN,KindName,"
                                                      "Inherited,ModifiedTime) values (%s,%s,%d,%s,%s,%s,%d,%s);"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(kRightGroup), status,
                                        conn->StrToSQL(QStringLiteral("备注")), conn->StrToSQL(sn),
                                        conn->StrToSQL(name), builtIn ? 1 : 0,
                                        conn->StrToSQL(QStringLiteral("2011-08-01 09:00:00.000"))})),
                  S_OK);
        return id;
    }

    // A record of the kind bound to the book, read from its row when it has one.
    ComPtr<TTestKindElement> element(const TGUID& id = TGUID(), const TBaseElementKind* kind = &kKind)
    {
        ComPtr<TTestKindElement> e(new TTestKindElement(kind));
        e->SetAccountBook(book.get());
        if (!id.isNull()) {
            e->SetID(id);
            EXPECT_EQ(e->GetSynchronization()->Synchronize(0, nullptr), 0);
        }
        return e;
    }

    // The record unbound at the end, so that book and record let go of each other.
    void TearDown() override
    {
        if (book) book->GetAttachedObjects()->Clear();
        TestBook::TearDown();
    }

    int rows() { return count(QStringLiteral("select Count(1) From ETestKind;")); }
    QString column(const TGUID& id, const QString& name)
    {
        return VarToStr(conn->QueryValue(
            Format(QStringLiteral("select %s From ETestKind where IID=%s;"), {name, conn->GuidToSQL(id)})));
    }

    ComPtr<TTestUser> user;
    ComPtr<TTestBook> book;
};

}  // namespace basekind
