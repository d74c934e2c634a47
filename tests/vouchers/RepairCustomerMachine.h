#pragma once

// The customer 宏达工程 and a machine of hers (model PC200, serial M-100)
// written straight into a book, for the repair tests that dispatch work on
// a machine.

#include <gtest/gtest.h>

#include "core/Format.h"
#include "interfaces/DataInterfaces.h"

inline void InsertRepairCustomerMachine(ISqlDataConn* conn, const TGUID& cust, const TGUID& model, const TGUID& host)
{
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName) values (%s,%s,0,'宏达工程');"),
                                   {g(cust), g(TGUID())})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,ModelName) values (%s,'PC200');"), {g(model)})), S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                  "values (%s,%s,'M-100');"),
                                   {g(host), g(model)})),
              S_OK);
}
