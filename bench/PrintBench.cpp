// A document of 1,000 pages composed in the print preview: the page cache
// keeps at most CacheSize pages in memory and the rest in its temporary
// file, so the process's peak memory stays flat however long the document.
// Reports the peak resident size and the size of the page file.

#include <sys/resource.h>

#include <QPainter>

#include <benchmark/benchmark.h>

#include "printing/Preview.h"

namespace {

void ComposeThousandPages(benchmark::State& state)
{
    for (auto _ : state) {
        TPrintPreview preview;
        preview.BeginDoc();
        ComPtr<IPagePaper> paper;
        preview.GetPagePaper(paper);
        paper->SetBaseFontSize(10);
        for (int page = 1; page <= 1000; ++page) {
            if (page > 1) preview.NewPage();
            paper->SetTextStyle(2);
            // A page of 50 lines of text, as a long list prints.
            for (int line = 0; line < 50; ++line) {
                QRectF r(QPointF(15, 15 + line * 5), QPointF(195, 20 + line * 5));
                paper->DrawText(QStringLiteral("第%1页 第%2行 一行列表的文字 1,234.56").arg(page).arg(line), r, 0);
            }
        }
        preview.EndDoc();
        state.counters["pages_in_memory"] = preview.Pages().LoadedCount();
        state.counters["page_file_MB"] = double(preview.Pages().TempFileSize()) / (1024 * 1024);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(ComposeThousandPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
