#pragma once

// The month-end closing's database routines, registered with the engines:
//   Pro_Build_Period @PeriodIID, @YM   takes in every document dated before
//       the first day of the month after YM that no period holds yet (stamps
//       its PeriodIID), and writes the period's stock per store room and
//       ware, cost price per ware, receivables per customer, payables per
//       provider and the store rooms' stock log;
//   Pro_Cancel_Period                  undoes the newest closing exactly.
// Both run inside the caller's transaction: a failure leaves nothing.
//
// Cost price of a ware for a period (moving average over the month):
//   (carried-over quantity x prior period price + inbound money of the
//    month) / (carried-over quantity + inbound quantity of the month);
// the prior period's price when that quantity is 0, else 0. Carried-over
// stock is the prior period's period-end stock; inbound money is quantity x
// price of every inbound journal row the closing takes in.

#include <QString>
#include <QStringList>

// The tables whose rows carry the PeriodIID a closing stamps: the stock
// journal, every registered voucher kind's table that has the column (its
// description also says what its vouchers add to the period's receivables
// or payables), and what is added here for tables no kind describes.
void AddPeriodStampedTable(const QString& table);
QStringList PeriodStampedTables();

void RegisterClosingProcedures();
void UnregisterClosingProcedures();
