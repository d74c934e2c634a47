#include "app/Syntax.h"

#include "core/Clock.h"
#include "core/InterfaceList.h"
#include "interfaces/VoucherGuards.h"

namespace {
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

QString trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlankOrControl(s[begin])) ++begin;
    while (end > begin && isBlankOrControl(s[end - 1])) --end;
    return s.mid(begin, end - begin);
}
}  // namespace

QStringList SplitObjectPath(const QString& path)
{
    QString text;
    text.reserve(path.size() + 8);
    QChar quote;  // the quote that is open, if any
    for (const QChar c : path) {
        if (quote.isNull() && (c == '\'' || c == '"')) quote = c;
        else if (!quote.isNull() && c == quote) quote = QChar();
        if (c == '.') {
            if (quote.isNull()) text += '\n';
            continue;
        }
        text += c;
    }
    // Lines as a string list reads them: CR, LF or CR LF end a line, and a
    // break at the very end does not start another one.
    QStringList parts;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r' || c == '\n') {
            parts << trimBlanks(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty()) parts << trimBlanks(line);
    return parts;
}

// --- TTopSynaxObject --------------------------------------------------------

ComPtr<IInterface> TTopSynaxObject::Resolve(const QString& part)
{
    m_lastUseTick = GetTickCount();
    const std::optional<TGUID> id = TGUID::fromString(part);
    if (!id) return nullptr;
    return FindByIID(*id);
}

ComPtr<IInterface> TTopSynaxObject::FindByIID(const TGUID& id)
{
    ComPtr<IInterfaceList> items = GetItems();
    const int i = IndexOfID(id, items.get());
    return i < 0 ? nullptr : items->Get(i);
}

void TTopSynaxObject::AddObject(IInterface* obj)
{
    ComPtr<IUniqueObject> unique = query<IUniqueObject>(obj);
    if (!unique) return;
    if (IndexOfID(unique->GetID(), GetItems().get()) >= 0) return;
    GetItems()->Add(obj);
}

// --- TSynaxManage -----------------------------------------------------------

TSynaxManage::TSynaxManage()
    : m_top(static_cast<ITopSyntax*>(new TTopSynaxObject)), m_resolved(NewInterfaceList())
{
}

ComPtr<IInterface> TSynaxManage::ResolvePathFrom(IInterface* start, const QString& path)
{
    ComPtr<IInterface> current(start);
    for (const QString& part : SplitObjectPath(path)) {
        // Past a part that named nothing the rest is skipped: the result is
        // nil either way, but it is not a stop.
        if (!current) continue;
        ComPtr<ISyntax> step = query<ISyntax>(current);
        if (!step) return nullptr;
        current = step->Resolve(part);
        // A voucher outside the user's store rooms is not found, whoever
        // asks: a link, the search, a drill-down or a path typed.
        if (ComPtr<IStoreRoomRangeGuard> guard = query<IStoreRoomRangeGuard>(current);
            guard && !guard->InUserStoreRoomRange())
            return nullptr;
    }
    if (current) m_resolved->Add(current.get());
    return current;
}

ComPtr<IInterface> TSynaxManage::ResolvePath(const QString& path)
{
    return ResolvePathFrom(m_top.get(), path);
}

void TSynaxManage::publish(IInterface* obj)
{
    if (ComPtr<IAccountBookSyntax> binding = query<IAccountBookSyntax>(obj)) binding->SetAccountBook(m_book.get());
    m_top->AddObject(obj);
}

int TSynaxManage::AddObject(IInterface* obj, bool publishIt)
{
    if (!obj) return 0;
    GetItems()->Add(obj);
    if (publishIt) publish(obj);
    return 0;
}

int TSynaxManage::PublishObject(const TGUID& id, bool publishIt)
{
    if (publishIt) {
        ComPtr<IInterfaceList> managed = GetItems();
        const int i = IndexOfID(id, managed.get());
        if (i < 0) return 1;
        publish(managed->Get(i).get());
        return 0;
    }
    ComPtr<IInterfaceList> top = m_top->GetObjects();
    const int i = IndexOfID(id, top.get());
    if (i < 0) return 1;
    top->Delete(i);
    return 0;
}

void TSynaxManage::Clear()
{
    TCommCollection::Clear();
    m_top->Clear();
    m_resolved->Clear();
}

// --- TAccountBookSyntax -----------------------------------------------------

void TAccountBookSyntax::SetAccountBook(ISqlAccountBookElement* book)
{
    // The element that holds this object is what the book keeps.
    MoveToBook(m_book, book, Controller());
}
