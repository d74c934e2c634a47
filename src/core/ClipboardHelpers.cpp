/*
 * Keeps one process-wide list of clipboard format names and derives each identifier from a name's
 * place in it, so numbers and names convert both ways without a second table. Identifiers follow
 * the order of registration, so RegisterClipboardFormats gives its names fixed numbers only when
 * it runs before other registrations. The enumerator walks its own records by the index of the
 * last one handed out, and two helpers build zero-terminated text blocks.
 */
#include "core/ClipboardHelpers.h"

#include <QtEndian>

namespace {

QStringList& registeredNames()
{
    static QStringList names;
    return names;
}

constexpr quint16 kFirstRegistered = 0xC000;

}  // namespace

quint16 RegisterClipboardFormat(const QString& name)
{
    if (name.isEmpty()) return 0;
    QStringList& names = registeredNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return quint16(kFirstRegistered + i);
    // 0x4000 names fill 0xC000 to 0xFFFF; one more would wrap the 16-bit result to 0.
    if (names.size() >= 0x4000) return 0;  // the identifier range is used up
    names.append(name);
    return quint16(kFirstRegistered + names.size() - 1);
}

QString GetClipboardFormatName(quint16 format)
{
    const QStringList& names = registeredNames();
    if (format < kFirstRegistered || format - kFirstRegistered >= names.size()) return QString();
    return names[format - kFirstRegistered];
}

const QStringList& ProgramClipboardFormatNames()
{
    static const QStringList names{
        QString::fromLatin1(kHtmlFormat), "Screen Picture EMF", "Rich Text Format", "Rich Text Format Without Objects",
        "RichEdit Text and Objects", QString::fromLatin1(kCsvFormat), "UniformResourceLocator", "Netscape Bookmark",
        "FileName", "PrinterFriendlyName", "FileNameMap", "Object Descriptor", "Embedded Object",
        "Link Source Descriptor", "Link Source", "Shell scrap object", "Preferred DropEffect", "Shell IDList Array",
        "Shell Object Offsets", "FileGroupDescriptorW", "FileContents"};
    return names;
}

void RegisterClipboardFormats()
{
    for (const QString& name : ProgramClipboardFormatNames()) RegisterClipboardFormat(name);
}

TEnumFormatEtc::TEnumFormatEtc(const QList<TFormatEtc>& records, int position)
    : m_records(records), m_position(position)
{
}

HRESULT TEnumFormatEtc::Next(quint32 count, QList<TFormatEtc>& records, quint32* fetched)
{
    records.clear();
    while (quint32(records.size()) < count && m_position + 1 < m_records.size()) records.append(m_records[++m_position]);
    if (fetched) *fetched = quint32(records.size());
    return quint32(records.size()) == count ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(quint32 count)
{
    // From -1 with three records, Skip(3) lands on index 2 and succeeds, while Skip(4) stops there
    // too but returns S_FALSE. The sum is 64-bit, so a large count cannot overflow it.
    if (qint64(m_position) + count < m_records.size()) {
        m_position += int(count);
        return S_OK;
    }
    m_position = int(m_records.size()) - 1;
    return S_FALSE;
}

HRESULT TEnumFormatEtc::Reset()
{
    m_position = -1;
    return S_OK;
}

HRESULT TEnumFormatEtc::Clone(ComPtr<IEnumFORMATETC>& out)
{
    out = new TEnumFormatEtc(m_records, m_position);
    return S_OK;
}

QByteArray TextToGlobalMemory(const QString& text)
{
    // The zero fill supplies the terminator, as only the text's own units are copied over it: "ab"
    // gives 6 bytes.
    QByteArray block(qsizetype(text.size() + 1) * 2, '\0');
    qToLittleEndian<char16_t>(text.utf16(), text.size(), block.data());
    return block;
}

QByteArray AnsiToGlobalMemory(const QByteArray& bytes)
{
    QByteArray block = bytes;
    block.append('\0');
    return block;
}
