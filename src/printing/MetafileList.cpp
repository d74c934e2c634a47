/*
 * Keeps page pictures in memory up to a limit and moves the rest to one temporary file. m_pages
 * owns the entries in page order, while m_cached points to those whose picture is loaded. Page and
 * SetPicture make room, then load a page that is out; reduceCache picks what leaves and writes it
 * out first when the file has no current copy.
 */
#include "printing/MetafileList.h"

#include <QDir>

#include "core/Errors.h"

TTemporaryFileStream::TTemporaryFileStream() : QTemporaryFile(QDir::tempPath() + QStringLiteral("/DAXXXXXX"))
{
    // QTemporaryFile creates the file with O_EXCL and owner-only rights, so
    // no other user can read a page or plant the file beforehand.
    setAutoRemove(true);
    if (!open()) throw Exception(QStringLiteral("无法创建临时文件: %1").arg(errorString()));
}

TMetafileList::TMetafileList() = default;

TMetafileList::~TMetafileList()
{
    qDeleteAll(m_pages);
}

TTemporaryFileStream& TMetafileList::file()
{
    // Created at the first write, so a list that fits the cache makes no file.
    if (!m_file) m_file = std::make_unique<TTemporaryFileStream>();
    return *m_file;
}

void TMetafileList::writeOut(TMetafileEntry* e)
{
    TTemporaryFileStream& f = file();
    const QPicture& pic = *e->Picture;
    const QByteArray data(pic.data(), pic.size());
    const qint64 length = f.size();
    // The page whose copy ends the file is rewritten in place.
    const bool last = e->Stored && e->Offset + e->Size == length;
    // With a file of 600 bytes, a copy at 500 of size 100 is rewritten at 500; one at 200 is
    // appended at 600 instead, and its old bytes stay unreferenced.
    const qint64 at = last ? e->Offset : length;
    if (!f.seek(at) || f.write(data) != data.size() || (last && !f.resize(at + data.size())) || !f.flush())
        throw Exception(QStringLiteral("无法写入临时文件: %1").arg(f.errorString()));
    // The entry is marked stored only after the write and flush succeeded, so a failure leaves it
    // Modified.
    e->Offset = at;
    e->Size = qint32(data.size());
    e->Stored = true;
    e->Modified = false;
}

void TMetafileList::load(TMetafileEntry* e)
{
    TTemporaryFileStream& f = file();
    QByteArray data;
    if (f.seek(e->Offset)) data = f.read(e->Size);
    if (data.size() != e->Size) throw Exception(QStringLiteral("无法读取临时文件: %1").arg(f.errorString()));
    QPicture pic;
    pic.setData(data.constData(), uint(data.size()));
    e->Picture = pic;
    // Modified stays false here: the file's copy is current, and the page can leave memory again
    // without a write.
    e->Loaded = true;
    e->TouchCount = 0;
    m_cached.append(e);
}

void TMetafileList::reduceCache(int limit)
{
    while (m_cached.size() > limit) {
        // The least used page; among equals the one that came in last, so a
        // long document keeps its beginning in memory.
        int victim = int(m_cached.size()) - 1;
        for (int i = victim - 1; i >= 0; --i)
            if (m_cached[i]->TouchCount < m_cached[victim]->TouchCount) victim = i;
        TMetafileEntry* e = m_cached[victim];
        if (e->Modified) writeOut(e);  // throws with the entry still loaded
        e->Picture.reset();
        e->Loaded = false;
        m_cached.removeAt(victim);
    }
}

QPicture TMetafileList::Page(int index)
{
    TMetafileEntry* e = m_pages[index];
    if (!e->Loaded) {
        // Room is made before loading: a page just loaded has no touches and stands last, so it
        // would be the first to go.
        if (m_cached.size() >= m_cacheSize) reduceCache(m_cacheSize - 1);
        load(e);
    }
    ++e->TouchCount;
    return *e->Picture;
}

int TMetafileList::Add(const QPicture& picture)
{
    Insert(Count(), picture);
    return Count() - 1;
}

void TMetafileList::Insert(int index, const QPicture& picture)
{
    index = std::clamp(index, 0, Count());
    reduceCache(m_cacheSize - 1);
    auto* e = new TMetafileEntry;
    e->Picture = picture;
    e->Loaded = true;
    // No copy is in the file yet; the flag makes reduceCache write one before it drops the
    // picture.
    e->Modified = true;
    m_pages.insert(index, e);
    m_cached.append(e);
    if (OnChange) OnChange(index, Count() - 1);
}

void TMetafileList::Delete(int index)
{
    if (Count() == 1 && index == 0) {
        Clear();
        return;
    }
    TMetafileEntry* e = m_pages[index];
    if (e->Loaded) m_cached.removeOne(e);
    // Only a copy at the file's end gives its space back.
    if (e->Stored && m_file && e->Offset + e->Size == m_file->size()) m_file->resize(e->Offset);
    m_pages.removeAt(index);
    delete e;
    // After the last of three pages is deleted this reports (2, 1), a range with no page in it.
    if (OnChange) OnChange(index, Count() - 1);
}

void TMetafileList::Move(int from, int to)
{
    if (from == to) return;
    m_pages.move(from, to);
    if (OnChange) OnChange(std::min(from, to), std::max(from, to));
}

void TMetafileList::Clear()
{
    if (m_pages.isEmpty()) return;
    // m_cached points to the same entries, so it is emptied before they are freed.
    m_cached.clear();
    qDeleteAll(m_pages);
    m_pages.clear();
    m_file.reset();
    if (OnChange) OnChange(0, -1);
}

void TMetafileList::SetPicture(int index, const QPicture& picture)
{
    TMetafileEntry* e = m_pages[index];
    if (!e->Loaded) {
        if (m_cached.size() >= m_cacheSize) reduceCache(m_cacheSize - 1);
        load(e);
    }
    e->Picture = picture;
    e->Modified = true;
    if (OnItemChange) OnItemChange(index);
}

void TMetafileList::SetCacheSize(int size)
{
    // At least one page must fit: Page and SetPicture ask reduceCache for one less than the size,
    // and a limit of -1 would run its loop on past an empty list.
    size = std::max(size, 1);
    if (size == m_cacheSize) return;
    m_cacheSize = size;
    if (m_cached.size() > size) reduceCache(size);
}
