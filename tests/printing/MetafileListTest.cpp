#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "printing/MetafileList.h"

namespace MetafileListTestFile {

namespace {

// A page whose content tells it apart: a line at y = n.
QPicture page(int n)
{
    QPicture pic;
    pic.setBoundingRect(QRect(0, 0, 2100, 2970));
    QPainter p(&pic);
    p.drawLine(0, n, 100 + n, n);
    return pic;
}

QList<int> loadedPages(const TMetafileList& list)
{
    QList<int> pages;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsLoaded(i)) pages << i + 1;
    return pages;
}

struct Changes {
    QStringList seen;
    void watch(TMetafileList& list)
    {
        list.OnChange = [this](int first, int last) { seen << QStringLiteral("%1..%2").arg(first).arg(last); };
        list.OnItemChange = [this](int index) { seen << QStringLiteral("item %1").arg(index); };
    }
};

}  // namespace

TEST(MetafileList, LongDocumentKeepsItsBeginningInMemoryAndTheRestInTheFile)
{
    TMetafileList list;
    for (int i = 1; i <= 25; ++i) list.Add(page(i));
    QList<int> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 25};
    EXPECT_EQ(loadedPages(list), expected);
    for (int i = 10; i <= 24; ++i) EXPECT_TRUE(list.IsStored(i - 1)) << i;
    EXPECT_EQ(list.LoadedCount(), 10);

    // Reading page 12 sends the least used, latest page (25) to the file.
    const QPicture p12 = list.Page(11);
    EXPECT_EQ(p12.boundingRect(), QRect(0, 0, 2100, 2970));
    expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
    EXPECT_EQ(loadedPages(list), expected);
    EXPECT_TRUE(list.IsStored(24));

    // Every page comes back with its own content, through the file or not.
    for (int i = 0; i < 25; ++i) {
        const QPicture p = list.Page(i);
        QByteArray a(p.data(), p.size());
        const QPicture original = page(i + 1);
        EXPECT_EQ(a, QByteArray(original.data(), original.size())) << i + 1;
    }
    EXPECT_LE(list.LoadedCount(), 10);
}

TEST(MetafileList, APageReadOftenStaysInMemory)
{
    TMetafileList list;
    list.SetCacheSize(3);
    for (int i = 1; i <= 6; ++i) {
        list.Add(page(i));
        list.Page(0);  // page 1 is read after every addition
    }
    EXPECT_TRUE(list.IsLoaded(0));
    EXPECT_EQ(list.LoadedCount(), 3);
}

TEST(MetafileList, CacheSizeIsAtLeastOneAndShrinkingWritesOut)
{
    TMetafileList list;
    for (int i = 1; i <= 5; ++i) list.Add(page(i));
    EXPECT_TRUE(list.TempFileName().isEmpty());  // no file until a page leaves memory
    list.SetCacheSize(0);
    EXPECT_EQ(list.CacheSize(), 1);
    EXPECT_EQ(list.LoadedCount(), 1);
    EXPECT_FALSE(list.TempFileName().isEmpty());
}

TEST(MetafileList, TheTemporaryFileIsPrivateAndGoesWithTheList)
{
    QString name;
    {
        TMetafileList list;
        list.SetCacheSize(1);
        list.Add(page(1));
        list.Add(page(2));
        name = list.TempFileName();
        ASSERT_FALSE(name.isEmpty());
        const QFileInfo info(name);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("DA")));
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_TRUE(QFile::exists(name));
    }
    EXPECT_FALSE(QFile::exists(name));
}

TEST(MetafileList, DeletingMovingAndClearingReportTheChangedRange)
{
    TMetafileList list;
    Changes changes;
    changes.watch(list);
    list.Clear();  // nothing to clear, nothing fired
    EXPECT_TRUE(changes.seen.isEmpty());

    list.SetCacheSize(2);
    for (int i = 1; i <= 4; ++i) list.Add(page(i));
    EXPECT_EQ(changes.seen, QStringList({"0..0", "1..1", "2..2", "3..3"}));
    changes.seen.clear();

    // Page 3 was the last written: deleting it cuts the file.
    ASSERT_TRUE(list.IsStored(2) && !list.IsLoaded(2));
    const qint64 before = list.TempFileSize();
    list.Delete(2);
    EXPECT_LT(list.TempFileSize(), before);
    list.Move(0, 2);
    list.Move(1, 1);
    EXPECT_EQ(changes.seen, QStringList({"2..2", "0..2"}));
    list.SetPicture(1, page(9));
    EXPECT_EQ(changes.seen.last(), "item 1");

    while (list.Count() > 1) list.Delete(0);
    const QString file = list.TempFileName();
    changes.seen.clear();
    list.Delete(0);  // the only page: the list empties and the file goes
    EXPECT_EQ(changes.seen, QStringList({"0..-1"}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(MetafileList, RewritingTheLastStoredPageReusesItsPlace)
{
    TMetafileList list;
    list.SetCacheSize(1);
    list.Add(page(1));
    list.Add(page(2));  // page 1 goes to the file, alone
    const qint64 size = list.TempFileSize();
    list.SetPicture(0, page(3));  // page 2 goes out, page 1 comes back changed
    list.Page(1);                 // page 1 goes out again
    // Page 1 was not the last copy any more, so it went to the end; page 2's
    // own place is kept.
    EXPECT_GT(list.TempFileSize(), size);
    const qint64 grown = list.TempFileSize();
    list.SetPicture(0, page(4));
    list.Page(1);  // page 1, now the last copy, is rewritten where it lies
    EXPECT_EQ(list.TempFileSize(), grown);
    const QPicture p = list.Page(0);
    const QPicture expected = page(4);
    EXPECT_EQ(QByteArray(p.data(), p.size()), QByteArray(expected.data(), expected.size()));
}

}  // namespace MetafileListTestFile
