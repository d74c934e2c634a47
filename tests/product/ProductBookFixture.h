#pragma once

// A fresh account book opened as the product's book, with a session of a
// user whose rights the test chooses and who records every right asked; the
// product's program object (so the product's rights rule holds) and
// scripted message boxes. A TEST_P of ProductBook, instantiated with
// ZELVO_ON_BOTH_ENGINES, runs on SQLite and PostgreSQL.


#include "interfaces/Program.h"
#include "app/StandInUser.h"
#include "core/Format.h"
#include "data/TestBook.h"
#include "platform/MsgBox.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"

class TProductTestUser : public Implements<TStandInUser, IUniqueObject> {
public:
    // The log-in name and the display name differ, so a text that shows the
    // wrong one is seen.
    TProductTestUser()
    {
        userName = QStringLiteral("zhang");
        nickName = QStringLiteral("张会计");
    }
    ZELVO_CLASS(TProductTestUser)
    TGUID GetID() override { return id; }
    QString GetAccountName() override { return QStringLiteral("zhang.acc"); }
    // Every right asked is recorded; held: all, or the listed ones.
    bool HasRight(const TGUID& group, int right) override
    {
        asked << right;
        return right >= 0 && (allRights || rights.contains(std::make_pair(group, right)));
    }
    bool HasAnyRight(const TGUID& group) override { return !noGroups.contains(group); }

    TGUID id = TGUID::create();
    bool allRights = true;
    QList<std::pair<TGUID, int>> rights;
    // Groups the user holds no right of (HasAnyRight); every other group some.
    QList<TGUID> noGroups;
    QList<int> asked;
};

// A host as the book's look-up hands it out.
class TTestHost : public Implements<TInterfacedObject, IHostElement> {
public:
    ZELVO_CLASS(TTestHost)
    TGUID GetID() override { return id; }
    ComPtr<IElement> GetHostModel() override { return model; }
    QString GetHostSerialNo() override { return QStringLiteral("SN-77"); }
    QString GetEngineModel() override { return QStringLiteral("6BT"); }
    QString GetEngineNo() override { return QStringLiteral("E-9"); }
    QString GetHostConfiguration() override { return QStringLiteral("标准"); }
    TDateTime GetCompleteDate() override { return {}; }
    QString GetGuaranteSn() override { return {}; }
    bool HasSrvAgreement() override { return false; }
    ComPtr<IInterface> GetCurrentInCard() override { return nullptr; }

    TGUID id = TGUID::create();
    ComPtr<IElement> model;
};

class TProductTestBook : public TZelvoAccountBookElement {
public:
    ZELVO_CLASS(TProductTestBook)
    bool IsLogSuppressed() override { return true; }
    // The date the user works on, as the change of the business date sets it.
    void SetBusinessDate(TDateTime date) { m_businessDate = date; }
    ComPtr<IInterface> GetHost(const TGUID& id) override
    {
        for (const ComPtr<IHostElement>& h : hosts)
            if (h->GetID() == id) return h;
        return TZelvoAccountBookElement::GetHost(id);
    }

    QList<ComPtr<IHostElement>> hosts;
};

class TProductTestWindow : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TProductTestWindow)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
};

// Unbinds what is still bound to the book (bound elements and the book hold
// each other until unbound) and logs the book's user out.
inline void UnbindAndLogout(TZelvoAccountBookElement* book)
{
    if (!book) return;
    ComPtr<IInterfaceList> attached = book->GetAttachedObjects();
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
    book->Logout();
}

// Another user's own session on the test's book: a connection, book object
// and log-in of their own, so that races run as two real sessions.
struct TProductTestSession {
    ComPtr<ISqlAdoConn> conn;
    ComPtr<TProductTestUser> user;
    ComPtr<TProductTestBook> book;
    ComPtr<IAccountBookWindow> window;

    // Logs in on `connection` as a user of that log-in name, and of that
    // display name when one is given (the stand-in's own otherwise).
    void open(ComPtr<ISqlAdoConn> connection, const QString& userName, const QString& nickName = {})
    {
        conn = std::move(connection);
        user = new TProductTestUser;
        user->userName = userName;
        if (!nickName.isEmpty()) user->nickName = nickName;
        book = new TProductTestBook;
        book->AttachDataConn(conn.get());
        window = new TProductTestWindow;
        EXPECT_EQ(book->Login(user.get(), window.get()), 0);
    }
    void close()
    {
        UnbindAndLogout(book.get());
        book = nullptr;
    }
};

class ProductBook : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program = NewProgram<TZelvoProgam>();
        scoped = std::make_unique<TScopedProgram>(program.get());
        user = new TProductTestUser;
        book = new TProductTestBook;
        book->AttachDataConn(conn.get());
        window = new TProductTestWindow;
        ASSERT_EQ(book->Login(user.get(), window.get()), 0);
    }
    void TearDown() override
    {
        UnbindAndLogout(book.get());
        book = nullptr;
        if (program) program->EndRun();
        scoped.reset();
        TestBook::TearDown();
    }

    plat::ScriptedMessageBoxes boxes;
    ComPtr<TZelvoProgam> program;
    std::unique_ptr<TScopedProgram> scoped;
    ComPtr<TProductTestUser> user;
    ComPtr<TProductTestBook> book;
    ComPtr<IAccountBookWindow> window;
};
