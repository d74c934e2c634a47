#pragma once

// The preview's pages: a list of page pictures of which only CacheSize stay
// in memory; the others live in one temporary file and are read back when
// a page is shown, printed or drawn as a thumbnail.

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QPicture>
#include <QTemporaryFile>

// Page numbers, as the thumbnail view collects its selected pages.
using TIntegerList = QList<int>;

// The file the pages that left memory go to: a new file in the temporary
// folder named "DA" and six random characters, created exclusively and
// readable only by the user, removed when the stream is freed.
class TTemporaryFileStream : public QTemporaryFile {
public:
    TTemporaryFileStream();
};

class TMetafileList;

struct TMetafileEntry {
    std::optional<QPicture> Picture;  // none while the page lives only in the file
    bool Loaded = false;
    bool Stored = false;
    bool Modified = false;
    qint64 Offset = 0;
    qint32 Size = 0;
    int TouchCount = 0;
};

class TMetafileList {
public:
    TMetafileList();
    ~TMetafileList();
    TMetafileList(const TMetafileList&) = delete;
    TMetafileList& operator=(const TMetafileList&) = delete;

    int Count() const { return int(m_pages.size()); }
    // The page's picture, read from the file first when needed; every call
    // counts as a use of the page.
    QPicture Page(int index);
    int Add(const QPicture& picture);
    void Insert(int index, const QPicture& picture);
    void Delete(int index);
    void Move(int from, int to);
    void Clear();
    // Replaces a page's picture (drawing on it after it was added).
    void SetPicture(int index, const QPicture& picture);

    int CacheSize() const { return m_cacheSize; }
    void SetCacheSize(int size);

    // (first index, last index); last is -1 when the list was emptied.
    std::function<void(int, int)> OnChange;
    std::function<void(int)> OnItemChange;

    // What a test or a benchmark may look at.
    bool IsLoaded(int index) const { return m_pages[index]->Loaded; }
    bool IsStored(int index) const { return m_pages[index]->Stored; }
    int LoadedCount() const { return int(m_cached.size()); }
    QString TempFileName() const { return m_file ? m_file->fileName() : QString(); }
    qint64 TempFileSize() const { return m_file ? m_file->size() : 0; }

private:
    void reduceCache(int limit);
    void writeOut(TMetafileEntry* e);
    void load(TMetafileEntry* e);
    TTemporaryFileStream& file();

    QList<TMetafileEntry*> m_pages;
    QList<TMetafileEntry*> m_cached;  // in the order they entered memory
    std::unique_ptr<TTemporaryFileStream> m_file;
    int m_cacheSize = 10;
};
