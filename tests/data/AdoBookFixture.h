#pragma once

// A fresh account book per test with the database layer's book object bound
// to its data connection.

#include "TestAdoBook.h"
#include "TestBook.h"

class AdoBook : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        book = new TTestAdoBook;
        book->AttachDataConn(conn.get());
    }

    ComPtr<TTestAdoBook> book;
};
