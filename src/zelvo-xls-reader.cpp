// The reader process of legacy .xls workbooks: FreeXL parses the file here,
// apart from the program, under the limits the program sets on this process
// (CPU time, memory, no files written, no core). A file that makes the
// library crash or run away ends this process only; the program sees no
// answer and refuses the file.
//
//   zelvo-xls-reader FILE                 the sheet names
//   zelvo-xls-reader FILE SHEET MAXROWS   the sheet's rows (MAXROWS -1: all)

#include <cstdio>
#include <new>

#include <QFile>
#include <QStringList>

#include "platform/Workbook.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return 2;
    try {
        return plat::RunLegacyWorkbookReader(arguments, out);
    } catch (const std::bad_alloc&) {
        return 3;
    }
}
