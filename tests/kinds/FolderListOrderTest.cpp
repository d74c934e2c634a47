// The record list of every basic-data folder, on both engines: a folder of
// some thousand records whose keys tie in part and come in no order, its
// statement planned as the program runs it (on PostgreSQL a cursor,
// planned for its first rows) and read whole. A plan that sorts the
// folder's records gives no row before it has read them all (a quarter of
// a second on 120,000 wares); the index of each table gives them in the
// list's own order, which must be the order of the statement's keys. A
// folder kind registered later is checked here without a line of this file
// changing.

#include <algorithm>

#include <QRegularExpression>
#include <QSet>

#include "ListPlans.h"
#include "ZelvoKinds.h"
#include "core/DateTime.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/ListInterfaces.h"

namespace FolderListOrderTestFile {

namespace {

constexpr int kRecords = 4000;

// The values of record i of a folder: the user's order with ties, a
// distinct time (7919 is prime to kRecords: each second once), a text key
// with ties.
int frequencyOf(int i) { return i % 3; }
int secondOf(int i) { return int((qint64(i) * 7919) % kRecords); }
QString textKeyOf(int i) { return QStringLiteral("S%1").arg((i * 37) % 11, 2, 10, QChar(u'0')); }

struct TFolderList {
    QString caption, sql, table;
    TGUID folder;
};

struct TOrderKey {
    QString column;
    bool descending = false;
};

class FolderListOrder : public ListPlans::ListOrderSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterZelvoKinds()) << MissingZelvoClasses().join(QLatin1Char(' ')).toStdString();
        ListOrderSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        book->Logout();
        ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    }

    // The top folder of every basic-data kind that files its records in
    // folders, with the statement of its record list.
    QList<TFolderList> folderLists()
    {
        static const QRegularExpression from(QStringLiteral("\\bFrom\\s+(\\w+)\\s+where\\s+PathIID\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
        QList<TFolderList> lists;
        for (const TKindRow& row : KindRows()) {
            if (row.Family != TKindFamily::Basic || !row.Built || !row.ManagerClass) continue;
            ComPtr<IFolder> folder = query<IFolder>(book->ResolvePath(row.ID.toString()));
            ComPtr<ISqlCollection> documents = folder ? query<ISqlCollection>(folder->GetDocuments()) : nullptr;
            ComPtr<IUniqueObject> id = query<IUniqueObject>(folder);
            if (!documents || !id) continue;
            TFolderList list{folder->GetCaption(), documents->GetListSQL(), QString(), id->GetID()};
            const QRegularExpressionMatch m = from.match(list.sql);
            EXPECT_TRUE(m.hasMatch()) << list.sql.toStdString();
            list.table = m.captured(1);
            if (list.caption.isEmpty()) list.caption = QString::fromUtf8(row.Caption);
            lists << list;
        }
        return lists;
    }

    static QList<TOrderKey> orderKeys(const QString& sql)
    {
        static const QRegularExpression order(QStringLiteral("\\border\\s+by\\s+([^;]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        QList<TOrderKey> keys;
        for (const QString& part : order.match(sql).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            keys << TOrderKey{words.value(0), words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0};
        }
        return keys;
    }

    // kRecords records at the top of the list's folder, the keys of record i
    // as above; a list kept to one direction (Direction=1) holds the even
    // ones, the odd ones being of the other direction. The IDs of the
    // records the list holds, by i.
    QList<std::pair<int, TGUID>> fill(const TFolderList& list, const QList<TOrderKey>& keys)
    {
        static const QRegularExpression direction(QStringLiteral("\\bDirection\\s*=\\s*(\\d)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch kept = direction.match(list.sql);
        QStringList columns{QStringLiteral("IID"), QStringLiteral("PathIID")};
        for (const TOrderKey& k : keys) columns << k.column;
        if (kept.hasMatch()) columns << QStringLiteral("Direction");
        QList<std::pair<int, TGUID>> held;
        for (int first = 0; first < kRecords; first += 500) {
            QStringList rows;
            for (int i = first; i < first + 500; ++i) {
                const TGUID id = TGUID::create();
                QStringList values{g(id), g(list.folder)};
                for (const TOrderKey& k : keys) {
                    const int s = secondOf(i);
                    if (k.column.compare(QLatin1String("Frequency"), Qt::CaseInsensitive) == 0)
                        values << QString::number(frequencyOf(i));
                    else if (k.column.compare(QLatin1String("EstablishTime"), Qt::CaseInsensitive) == 0)
                        values << conn->DateTimeToSQL(EncodeDateTime(2024, 1, 1, s / 3600, s / 60 % 60, s % 60, 0));
                    else
                        values << conn->StrToSQL(textKeyOf(i));
                }
                const bool inList = !kept.hasMatch() || i % 2 == 0;
                if (kept.hasMatch()) values << (inList ? kept.captured(1) : QString::number(1 - kept.captured(1).toInt()));
                if (inList) held << std::make_pair(i, id);
                rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            exec(QStringLiteral("insert into %1(%2) values ").arg(list.table, columns.join(QLatin1Char(','))) +
                 rows.join(QLatin1Char(',')) + QLatin1Char(';'));
        }
        exec(QStringLiteral("ANALYZE ") + list.table + QLatin1Char(';'));
        return held;
    }

    // The IDs in the order of the statement's keys, taken from the values
    // written, not from the engine.
    static QList<TGUID> expectedOrder(QList<std::pair<int, TGUID>> held, const QList<TOrderKey>& keys)
    {
        auto compareKey = [](const TOrderKey& k, int a, int b) {
            if (k.column.compare(QLatin1String("Frequency"), Qt::CaseInsensitive) == 0)
                return frequencyOf(a) - frequencyOf(b);
            if (k.column.compare(QLatin1String("EstablishTime"), Qt::CaseInsensitive) == 0) return secondOf(a) - secondOf(b);
            return textKeyOf(a).compare(textKeyOf(b));
        };
        std::stable_sort(held.begin(), held.end(), [&](const auto& x, const auto& y) {
            for (const TOrderKey& k : keys)
                if (const int c = compareKey(k, x.first, y.first); c != 0) return k.descending ? c > 0 : c < 0;
            return false;
        });
        QList<TGUID> ids;
        for (const auto& h : held) ids << h.second;
        return ids;
    }

    QList<TGUID> listed(const TGUID& folderID)
    {
        ComPtr<IFolder> folder = query<IFolder>(book->ResolvePath(folderID.toString()));
        ComPtr<IFolderChildCollection> documents = folder ? folder->GetDocuments() : nullptr;
        ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(documents);
        QList<TGUID> ids;
        if (!sync || sync->Synchronize(0, nullptr) != 0) return ids;
        ComPtr<IInterfaceList> items = query<ICollection>(documents)->GetItems();
        for (int i = 0; items && i < items->Count(); ++i)
            if (ComPtr<IUniqueObject> u = query<IUniqueObject>(items->Get(i))) ids << u->GetID();
        return ids;
    }
};
ZELVO_ON_BOTH_ENGINES(FolderListOrder);

}  // namespace

TEST_P(FolderListOrder, EveryFolderGivesItsRecordsInTheListOrderOffAnIndex)
{
    const QList<TFolderList> lists = folderLists();
    QSet<QString> tables;
    for (const TFolderList& list : lists) {
        SCOPED_TRACE(list.caption.toStdString() + ": " + list.sql.toStdString());
        const QList<TOrderKey> keys = orderKeys(list.sql);
        ASSERT_FALSE(keys.isEmpty());
        const QList<std::pair<int, TGUID>> held = fill(list, keys);
        if (HasFatalFailure()) return;
        tables << list.table.toLower();
        const QString steps = listPlan(list.sql);
        EXPECT_FALSE(sorts(steps)) << steps.toStdString();
        EXPECT_EQ(listed(list.folder), expectedOrder(held, keys));
    }
    // Wares, customers, providers, both heading trees, departments,
    // cooperating units, contact persons, host models.
    EXPECT_GE(lists.size(), 9);
    EXPECT_GE(tables.size(), 8);
}

}  // namespace FolderListOrderTestFile
