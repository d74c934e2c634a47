#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/ComObject.h"

// Clipboard and drag-and-drop formats. Qt carries data by format name
// (QMimeData); the numeric identifiers here keep the data-object contract
// of the lists, which names its formats by number.

// The predefined formats.
inline constexpr quint16 CF_TEXT = 1;
inline constexpr quint16 CF_OEMTEXT = 7;
inline constexpr quint16 CF_UNICODETEXT = 13;

// Names of the formats the program registers at start-up.
inline constexpr char kHtmlFormat[] = "HTML Format";
inline constexpr char kCsvFormat[] = "CSV";

// An identifier for a named format, from 0xC000 on; the same name (without
// regard to case) always gets the same identifier. 0 for an empty name.
quint16 RegisterClipboardFormat(const QString& name);
// The name of a registered format; empty for any other identifier.
QString GetClipboardFormatName(quint16 format);
// Registers the program's named formats in their fixed order.
void RegisterClipboardFormats();
const QStringList& ProgramClipboardFormatNames();

// What a data object offers: a format, the aspect, the index and the medium.
inline constexpr quint32 DVASPECT_CONTENT = 1;
inline constexpr quint32 TYMED_HGLOBAL = 1;
struct TFormatEtc {
    quint16 cfFormat = 0;
    void* ptd = nullptr;  // target device; always null here
    quint32 dwAspect = DVASPECT_CONTENT;
    qint32 lindex = -1;
    quint32 tymed = TYMED_HGLOBAL;

    friend bool operator==(const TFormatEtc&, const TFormatEtc&) = default;
};

// The format enumerator a data object hands out.
struct IEnumFORMATETC : IInterface {
    ZELVO_INTERFACE(IInterface, "{00000103-0000-0000-C000-000000000046}");
    // Up to count records after the current position into records;
    // S_OK when count were handed out, S_FALSE when fewer.
    virtual HRESULT Next(quint32 count, QList<TFormatEtc>& records, quint32* fetched) = 0;
    virtual HRESULT Skip(quint32 count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(ComPtr<IEnumFORMATETC>& out) = 0;
};

// Enumerates its own copy of the records. Position is the index of the last
// record handed out, -1 at creation and after Reset.
class TEnumFormatEtc : public Implements<TInterfacedObject, IEnumFORMATETC> {
public:
    ZELVO_CLASS(TEnumFormatEtc)
    explicit TEnumFormatEtc(const QList<TFormatEtc>& records = {}, int position = -1);

    HRESULT Next(quint32 count, QList<TFormatEtc>& records, quint32* fetched) override;
    HRESULT Skip(quint32 count) override;
    HRESULT Reset() override;
    HRESULT Clone(ComPtr<IEnumFORMATETC>& out) override;

private:
    QList<TFormatEtc> m_records;
    int m_position;
};

// Clipboard memory blocks: the UTF-16 text with its terminating zero
// ((length + 1) × 2 bytes), and 8-bit text with one terminating zero byte.
QByteArray TextToGlobalMemory(const QString& text);
QByteArray AnsiToGlobalMemory(const QByteArray& bytes);
