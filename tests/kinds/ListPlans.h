#pragma once

// The plans of the lists' statements as the program runs them, on both
// engines: a product session whose checks tell a plan that reads a whole
// table and sorts it (no row before the last is read) from one whose rows
// come off an index in the list's order.

#include <QRegularExpression>

#include "core/Format.h"
#include "db/StatementTranslator.h"
#include "product/ProductSession.h"

namespace ListPlans {

class ListOrderSession : public ProductSession {
protected:
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }
    void exec(const QString& sql) { ASSERT_EQ(fill(sql), S_OK) << sql.toStdString(); }

    // The plan of the statement as the program runs it: the list's own
    // statement on SQLite; a cursor on PostgreSQL, which the server plans
    // for its first rows.
    QString listPlan(const QString& sql)
    {
        if (!postgres()) return plan(sql);
        const QByteArray select = plat::db::StatementTranslator::translatePostgres(sql).commands.last().sql;
        return plan(QStringLiteral("DECLARE zelvo_apart NO SCROLL CURSOR FOR ") + QString::fromUtf8(select));
    }

    // A plan that sorts rows before it gives the first one.
    static bool sorts(const QString& steps) { return steps.contains(sqliteSort()) || steps.contains(pgSort()); }

    // A plan that sorts rows it read without an index's condition: the
    // whole table (or what a filter left of it) before the first row.
    static bool sortsTheWholeTable(const QString& steps)
    {
        static const QRegularExpression sqliteScan(QStringLiteral("^\\s*SCAN (?!CONSTANT)"),
                                                   QRegularExpression::MultilineOption);
        if (steps.contains(sqliteSort())) return steps.contains(sqliteScan);
        if (!steps.contains(pgSort())) return false;
        // Under a sort, a scan that took every row of its table.
        for (const QString& line : steps.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("Seq Scan on "))) return true;
        return false;
    }

private:
    static const QRegularExpression& sqliteSort()
    {
        static const QRegularExpression step(QStringLiteral("USE TEMP B-TREE FOR (RIGHT PART OF )?ORDER BY"));
        return step;
    }
    static const QRegularExpression& pgSort()
    {
        static const QRegularExpression step(QStringLiteral("^\\s*(->\\s*)?(Incremental )?Sort\\b"),
                                             QRegularExpression::MultilineOption);
        return step;
    }
};

}  // namespace ListPlans
