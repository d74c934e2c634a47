// libFuzzer target of the legacy .xls reader: what the reader process does
// with a file (FreeXL's parse, the sheet names, every sheet's rows), run in
// the fuzzer's own process so that the sanitizers see into it.

#include <cstddef>
#include <cstdint>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Workbook.h"

namespace WorkbookXlsFuzzFile {

const QString& scratch()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.xls"));
    return path;
}

}  // namespace WorkbookXlsFuzzFile

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace WorkbookXlsFuzzFile;
    QFile file(scratch());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    for (const QStringList& arguments : {QStringList{scratch()}, QStringList{scratch(), QStringLiteral("0"), QStringLiteral("-1")},
                                         QStringList{scratch(), QStringLiteral("1"), QStringLiteral("21")}}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        plat::RunLegacyWorkbookReader(arguments, out);
    }
    return 0;
}
