#pragma once

// A product account book opened by the product's program object on a fresh
// book of the test's engine, with the built-in user checked; a TEST_P of a
// fixture derived from it runs on both engines (ZELVO_ON_BOTH_ENGINES).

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

    ComPtr<TZelvoProgam> program;
    std::unique_ptr<TScopedProgram> scoped;
    ComPtr<IAccountBookInfoElement> info;
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<IAccountBookWindow> window;
};
