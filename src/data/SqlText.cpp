#include "data/SqlText.h"

#include "platform/db/Literals.h"

namespace {
const plat::db::SqlLiterals& common() { return plat::db::sqliteLiterals(); }
}  // namespace

QString FloatToSQL(double value) { return common().number(value); }
QString CurrToSQL(Currency value) { return common().currency(value); }
QString IntToSQL(qint64 value) { return common().integer(value); }
QString LikeEscape(const QString& text) { return plat::db::SqlLiterals::likeEscape(text); }
QString LikeToSQL(const QString& pattern) { return common().like(pattern); }
