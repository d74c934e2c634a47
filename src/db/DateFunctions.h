#pragma once

// SQL Server's DATEDIFF and DATEADD, for the engines that lack them. The
// date part is given as text: "d"/"day"/"dd", "mi"/"minute"/"n", and the
// others SQL Server knows (year, month, hour, second, millisecond).

#include <QString>

#include "core/DateTime.h"

namespace plat::db {

// The number of part boundaries crossed from a to b (negative when b is
// earlier), as DATEDIFF counts: DATEDIFF(d, '23:59', next day '00:01') is 1.
// Raises DbError for an unknown part.
qint64 DateDiff(const QString& part, TDateTime a, TDateTime b);
// dt moved by n parts; months keep the day where the month has it.
TDateTime DateAdd(const QString& part, qint64 n, TDateTime dt);

// The current local time as the stamp every engine stores.
QString NowStamp();
// The same as UTF-8, formatted once per clock value: a statement that
// stamps many rows, or many statements within one millisecond, reuse it.
QByteArray NowStampUtf8();
// A time as the stamp text ('yyyy-mm-dd hh:nn:ss.zzz'), without going
// through the general date format.
QString StampText(TDateTime dt);

}  // namespace plat::db
