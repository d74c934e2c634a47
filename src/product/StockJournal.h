#pragma once

// The insert statement of one stock-journal row: the only place that turns
// a goods line's record into a row of RWareIn or RWareOut. Pure text over
// the connection's literal makers; nothing is run and nothing kept.

#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"

// The journal tables.
inline constexpr const char* kWareInTable = "RWareIn";
inline constexpr const char* kWareOutTable = "RWareOut";

// "insert into <table>(IID,WareIID,...,VSummyXML) values (...);" with a
// fresh IID. Empty without a connection.
QString WareIORowSQL(ISqlDataConn* conn, const QString& table, const TWareIORec& row);
// The rows of one table in as few statements as kLinesAStatement allows,
// in their order, each with a fresh IID: "insert into <table>(...) values
// (...),(...);". Empty without a connection or rows.
inline constexpr int kLinesAStatement = 16;
QString WareIORowsSQL(ISqlDataConn* conn, const QString& table, const QList<TWareIORec>& rows);
// The same row with a quantity the database computes as the statement
// runs: "insert into <table>(...) select ... where <condition>;", the
// quantity the expression amount (over the columns of from, which may be
// empty), the row written only where condition holds.
QString WareIORowSQL(ISqlDataConn* conn, const QString& table, const TWareIORec& row, const QString& amount,
                     const QString& from, const QString& condition);
