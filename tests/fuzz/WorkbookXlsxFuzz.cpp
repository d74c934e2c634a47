// libFuzzer target of the Office Open XML reader: the input is the file; it
// is opened and every sheet read whole (at most four). A crash, a sanitizer
// report, a hang or memory beyond the fuzzer's limit is a finding.

#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Workbook.h"

namespace WorkbookXlsxFuzzFile {

const QString& scratch()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    return path;
}

}  // namespace WorkbookXlsxFuzzFile

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace WorkbookXlsxFuzzFile;
    QFile file(scratch());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    QString error;
    std::unique_ptr<plat::TWorkbook> book = plat::TWorkbook::Open(scratch(), error);
    if (!book) return 0;
    for (int i = 0; i < book->SheetNames().size() && i < 4; ++i) {
        QList<plat::TSheetRow> rows;
        book->ReadSheet(i, rows, error);
    }
    return 0;
}
