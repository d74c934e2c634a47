#pragma once

// A product account book opened by the product's program object on a fresh
// book of the test's engine, with the built-in user checked; a TEST_P of a
// fixture derived from it runs on both engines (ZELVO_ON_BOTH_ENGINES).

#include "core/Format.h"
#include "core/MD5.h"
#include "data/TestBook.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"

// The window the book is logged in to.
class TWindow : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TWindow)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
};

class ProductSession : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program = NewProgram<TZelvoProgam>();
        useTestServerLogin(program->GetRegistryRoot());
        if (HasFatalFailure()) return;
        scoped = std::make_unique<TScopedProgram>(program.get());
        info = program->OpenAccountBookInfo(address, nullptr);
        ASSERT_TRUE(info);
        book = program->OpenAccountBook(info.get(), QStringLiteral("Administrator"), QString());
        ASSERT_TRUE(book);
        window = new TWindow;
    }
    void TearDown() override
    {
        if (book) book->Logout();
        book = nullptr;
        info = nullptr;
        if (program) program->EndRun();
        scoped.reset();
    }

    ComPtr<IAccountElement> user(const QString& name = QStringLiteral("Administrator"), const QString& pw = QString())
    {
        ComPtr<IAccountElement> u;
        book->CheckUser(name, pw, u);
        return u;
    }
    // An account stored in the book and read back by its name (password
    // "pw"): the given masks by right group and, when restricted, the given
    // store rooms as its range.
    ComPtr<IAccountElement> account(const QString& name, const QList<std::pair<TGUID, int>>& masks,
                                    const QList<TGUID>& rooms = {}, bool restricted = false)
    {
        QString rights = QStringLiteral("<__AuthorityElements>");
        for (const auto& [kind, mask] : masks)
            rights += QStringLiteral("<%1>%2</%1>").arg(kind.toString()).arg(mask);
        rights += QStringLiteral("</__AuthorityElements>");
        QString range = QStringLiteral("<ARangeXML><StoreRoomList>");
        for (const TGUID& r : rooms) range += QStringLiteral("<Row IID=\"%1\"/>").arg(r.toString());
        range += QStringLiteral("</StoreRoomList></ARangeXML> ");
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,MD5PassWrd,AuthorityXML,ARangeSet,"
                                                      "ARangeXML,Status) values (%s,%s,%s,%s,%d,%s,0);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(name),
                                        conn->StrToSQL(MD5Hex(QStringLiteral("pw"))), conn->StrToSQL(rights),
                                        restricted ? 4 : 0, conn->StrToSQL(range)})),
                  S_OK);
        ComPtr<IAccountElement> u = user(name, QStringLiteral("pw"));
        EXPECT_TRUE(u) << name.toStdString();
        return u;
    }

    ComPtr<TZelvoProgam> program;
    std::unique_ptr<TScopedProgram> scoped;
    ComPtr<IAccountBookInfoElement> info;
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<IAccountBookWindow> window;
};
