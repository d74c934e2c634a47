// Goods-line sets: the totals and the check of a 1,000-line set against a
// plain loop over the same values, and the XML text of 10,000 lines written
// and read back against Qt's stream writer and reader doing the same
// elements with the same attribute texts ready-made. Each benchmark reports
// its ratio to the plain form, measured in the same run.

#include <chrono>
#include <vector>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include "product/WareSet.h"

namespace {

// Builds one set of lines and times the set's own operations and a plain form of the same work one
// after the other in each iteration. What the plain side needs is pulled out of the set before the
// timing starts, so its loops never go through the line objects. Only the set's time is handed to
// the framework as the iteration time. The plain side's time is summed by hand and appears only in
// the counters, which are worked out after the last iteration.
double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

ComPtr<TWareSet> makeSet(int lines)
{
    ComPtr<TWareSet> set(new TWareRowset(*FindWareLineKind(QStringLiteral("TOutAdvWareRow"))));
    for (int i = 0; i < lines; ++i) {
        ComPtr<TWareRow> line = set->NewLine();
        line->SetWareIID(TGUID::create());
        line->SetQuantity(Currency::fromRaw(10000 + i * 37));
        line->SetPrice(Currency::fromRaw(123456 + i * 101));
        line->SetUnit(QStringLiteral("个"));
        // The quotes, ampersand and angle brackets make the XML side escape on writing and
        // unescape on reading.
        line->SetModel(QStringLiteral("CAT320 \"B\" & <C>"));
        line->SetRemarks(i % 3 ? QString() : QStringLiteral("备注%1").arg(i));
        set->GetItems()->Add(static_cast<IRow*>(line.get()));
    }
    return set;
}

// What the plain loop needs of a line; `used` holds the answer of HasContent, asked once before
// the timing.
struct PlainLine {
    bool used;
    Currency quantity;
    Currency price;
};

void BM_WareSetTotalsAndValidate(benchmark::State& state)
{
    constexpr int kLines = 1000, kRounds = 200;
    ComPtr<TWareSet> set = makeSet(kLines);
    std::vector<PlainLine> plain;
    for (int i = 0; i < kLines; ++i) {
        auto* l = dynamic_cast<TWareRow*>(set->GetItems()->Get(i).get());
        plain.push_back({l->HasContent(), l->GetQuantity(), l->GetPrice()});
    }
    double setTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) {
            int column, row;
            QString message;
            // The results go to DoNotOptimize so that the compiler cannot drop calls whose values
            // nobody uses.
            benchmark::DoNotOptimize(set->GetTotal());
            benchmark::DoNotOptimize(set->GetTotalQuantity());
            benchmark::DoNotOptimize(set->GetUsedRowCount());
            benchmark::DoNotOptimize(set->Validate(column, row, message));
        }
        // Ends the set's share and starts the plain one. The set makes four calls a round, while
        // the plain loop gathers all four results in one pass.
        const auto t1 = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) {
            Currency total, quantity;
            int used = 0;
            bool valid = true;
            for (const PlainLine& l : plain) {
                if (!l.used) continue;
                // Each product is rounded before it is added; rounding only the sum could give
                // another total.
                total += MulRoundEven(l.quantity, l.price);
                quantity += l.quantity;
                ++used;
                valid = valid && !l.quantity.isZero();
            }
            benchmark::DoNotOptimize(total);
            benchmark::DoNotOptimize(quantity);
            benchmark::DoNotOptimize(used);
            benchmark::DoNotOptimize(valid);
        }
        const auto t2 = std::chrono::steady_clock::now();
        setTotal += seconds(t1 - t0);
        plainTotal += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    // Milliseconds per iteration, comparable with the reported time: 0.5 s summed over 20
    // iterations gives 25.
    state.counters["plain_ms"] = benchmark::Counter(plainTotal * 1000 / double(state.iterations()));
    state.counters["ratio_to_plain"] = benchmark::Counter(setTotal / plainTotal);
}
BENCHMARK(BM_WareSetTotalsAndValidate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WareSetXmlWriteRead(benchmark::State& state)
{
    constexpr int kLines = 10000;
    ComPtr<TWareSet> set = makeSet(kLines);
    // The attribute texts the lines write, ready for the plain writer.
    std::vector<std::vector<std::pair<QString, QString>>> attrs;
    for (int i = 0; i < kLines; ++i) {
        auto* l = dynamic_cast<TWareRow*>(set->GetItems()->Get(i).get());
        std::vector<std::pair<QString, QString>> a;
        for (int k = 0; k < l->GetAttrCount(); ++k) a.emplace_back(l->GetAttrName(k), VarToStr(l->GetAttrValue(k)));
        attrs.push_back(std::move(a));
    }
    double ownTotal = 0, qtTotal = 0, ownWrite = 0, qtWrite = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QString text = set->GetXmlText();
        const auto t1 = std::chrono::steady_clock::now();
        // The empty set takes its line kind from the one written. Making it counts towards the
        // reading time.
        ComPtr<TWareSet> back(new TWareCellset(set->LineKind()));
        back->ReadXmlText(text);
        const auto t2 = std::chrono::steady_clock::now();
        // A reader that dropped lines would look fast, so the count is checked.
        if (back->GetItems()->Count() != kLines) state.SkipWithError("lines lost");

        QString plainText;
        QXmlStreamWriter writer(&plainText);
        writer.writeStartElement(QStringLiteral("Wareset"));
        for (const auto& a : attrs) {
            writer.writeStartElement(QStringLiteral("WareRow"));
            for (const auto& [name, value] : a) writer.writeAttribute(name, value);
            writer.writeEndElement();
        }
        writer.writeEndElement();
        const auto t3 = std::chrono::steady_clock::now();
        QXmlStreamReader reader(plainText);
        std::vector<QString> values;
        // Room for 70,000 texts, so up to seven attributes a line cost no regrowth while timed.
        values.reserve(size_t(kLines) * 7);
        // Enters the root; each call in the loop then enters the next WareRow and gives false at
        // the root's end.
        reader.readNextStartElement();
        while (reader.readNextStartElement()) {
            for (const QXmlStreamAttribute& a : reader.attributes()) values.push_back(a.value().toString());
            // Moves past the line's end tag. Without it the next call would meet that tag, return
            // false and end the loop after one line.
            reader.skipCurrentElement();
        }
        const auto t4 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(values.data());

        ownTotal += seconds(t2 - t0);
        qtTotal += seconds(t4 - t2);
        ownWrite += seconds(t1 - t0);
        qtWrite += seconds(t3 - t2);
        state.SetIterationTime(seconds(t2 - t0));
    }
    state.counters["qt_ms"] = benchmark::Counter(qtTotal * 1000 / double(state.iterations()));
    state.counters["ratio_to_qt"] = benchmark::Counter(ownTotal / qtTotal);
    // Writing alone; set beside the ratio above, it shows whether writing or reading makes the
    // difference.
    state.counters["write_ratio_to_qt"] = benchmark::Counter(ownWrite / qtWrite);
}
BENCHMARK(BM_WareSetXmlWriteRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
