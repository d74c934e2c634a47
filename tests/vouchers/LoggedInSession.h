#pragma once

// A product book with the product's kinds registered and the built-in
// Administrator logged in: the start of the tests that read the product's
// voucher lists. A TEST_P of a fixture derived from it runs on both engines.

#include <gtest/gtest.h>

#include "ZelvoKinds.h"
#include "product/ProductSession.h"

class LoggedInSession : public ProductSession {
protected:
    void SetUp() override
    {
        // The book finds its lists and providers through the registered classes.
        RegisterZelvoKinds();
        ProductSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    }
};
