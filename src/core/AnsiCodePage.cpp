#include "core/AnsiCodePage.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

#include "core/Errors.h"

namespace {

constexpr const char* kAnsiCharset = "GBK";

// iconv descriptors carry shift state and are not thread-safe, so each
// thread keeps its own pair (opening one per call made list filtering slow).
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == iconv_t(-1)) throw EConvertError(QStringLiteral("No converter from %1 to %2").arg(from, to));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; at an unconvertible or invalid input sequence calls
    // skip(inptr, inleft, out) which must consume input and may append a
    // replacement.
    template <class Skip>
    QByteArray run(const QByteArray& in, Skip skip)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // initial state
        QByteArray out;
        out.reserve(in.size() * 2 + 8);
        char* inptr = const_cast<char*>(in.constData());
        size_t inleft = size_t(in.size());
        char buf[1024];
        while (inleft > 0) {
            char* outptr = buf;
            size_t outleft = sizeof buf;
            const size_t rc = iconv(m_cd, &inptr, &inleft, &outptr, &outleft);
            out.append(buf, qsizetype(outptr - buf));
            if (rc == size_t(-1)) {
                if (errno == E2BIG) continue;
                skip(inptr, inleft, out);  // EILSEQ or EINVAL (truncated input)
            }
        }
        char* outptr = buf;
        size_t outleft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &outptr, &outleft);
        out.append(buf, qsizetype(outptr - buf));
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence starting with `lead` (1 for a stray byte).
size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

QByteArray ToAnsiCodePage(const QString& text)
{
    if (text.isEmpty()) return {};
    thread_local Converter cv(kAnsiCharset, "UTF-8");
    return cv.run(text.toUtf8(), [](char*& inptr, size_t& inleft, QByteArray& out) {
        const size_t n = std::min(inleft, utf8Length(static_cast<unsigned char>(*inptr)));
        inptr += n;
        inleft -= n;
        out.append('?');
    });
}

QString FromAnsiCodePage(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return {};
    thread_local Converter cv("UTF-8", kAnsiCharset);
    const QByteArray utf8 = cv.run(bytes, [](char*& inptr, size_t& inleft, QByteArray& out) {
        ++inptr;
        --inleft;
        out.append("\xEF\xBF\xBD");
    });
    return QString::fromUtf8(utf8);
}
