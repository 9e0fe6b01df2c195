// The cross-table builder over 50 000 records (1 000 row keys by 50 column
// keys, in shuffled order): the table build (three reads, the arrays and one
// computed group) against one walk summing into a hash by key pair (the
// floor); and the 1 000-row report prepared with the builder answering its
// names against the same report whose value handler reads a plain array (the
// floor). Rounds of all four, each with several builds and floors in
// alternating order; each figure the median of the pairs' ratios.
#include "bench/support/bench_support.h"
#include "platform/report/cross_print.h"
#include "platform/report/memory_source.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/report/user_data_set.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QHashFunctions>
#include <QPair>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRowKeys = 1000;
constexpr int kColKeys = 50;
constexpr int kRounds = 9;
constexpr int kBuildsPerRound = 5;

const QString kBody = QStringLiteral(R"(<module version="1">
 <userdataset name="RowDS"/>
 <userdataset name="ColDS"/>
 <report name="CrossReport" tag="2">
  <page name="P" width="297" height="210" landscape="true" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
   <band kind="masterHeader" name="H" height="7" repeatOnNewPage="true">
    <text name="DateHead" width="30" height="7" frame="all">Дата</text>
    <text name="ColHead" left="30" width="20" height="7" frame="all">[COLHEADER]</text>
   </band>
   <band kind="masterData" name="Rows" height="6" source="RowDS">
    <text name="RowHead" width="30" height="6" frame="all">[ROWHEADER]</text>
    <text name="Cell" left="30" width="20" height="6" frame="all" align="right" format="#,##0.00">[CELL]</text>
   </band>
   <band kind="cross" name="Columns" left="30" width="20" height="0" source="ColDS"/>
  </page>
 </report>
 <cross name="CrossPrint" Report="CrossReport" RowDataSet="RowDS" ColDataSet="ColDS" RowFields="DAY" RowHeaderField="DAY">
  <column Name="Summa" DataSet="Records" Header="Сч." HeaderField="CREDIT" ColFields="CREDIT" CellField="SUMMA"/>
  <column Name="SumSec" Header="Итого" CellField="Summa"/>
 </cross>
</module>)");

report::MemorySource makeRecords()
{
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(kRowKeys * kColKeys);
    for (int r = 0; r < kRowKeys; ++r)
        for (int c = 0; c < kColKeys; ++c)
            pairs.emplace_back(r, c);
    std::mt19937 random(7);
    std::shuffle(pairs.begin(), pairs.end(), random);
    report::MemorySource records({QStringLiteral("DAY"), QStringLiteral("CREDIT"), QStringLiteral("SUMMA")});
    for (const auto &[r, c] : pairs)
        records.appendRow(
            {45000 + r, QStringLiteral("%1.%2").arg(60 + c / 10).arg(c % 10, 2, 10, QLatin1Char('0')), r * 1.5 + c});
    return records;
}

double floorBuild(report::MemorySource &records, double &check)
{
    QElapsedTimer t;
    t.start();
    QHash<QPair<int, QString>, double> sums;
    for (records.first(); !records.eof(); records.next()) {
        QVariant day, credit, summa;
        records.fieldValue(QStringLiteral("DAY"), day);
        records.fieldValue(QStringLiteral("CREDIT"), credit);
        records.fieldValue(QStringLiteral("SUMMA"), summa);
        sums[qMakePair(day.toInt(), credit.toString())] += summa.toDouble();
    }
    check = double(sums.size());
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Both the builder and its floor hash their keys: with the seed drawn
    // afresh for every run, each run would time another layout of the
    // hashes and the figure would differ by a fifth from run to run.
    QHashSeed::setDeterministicGlobalSeed();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    report::MemorySource records = makeRecords();

    std::vector<double> builds, floors, prepares, plains;
    int pages = 0, plainPages = 0;
    // The first round warms the caches and the allocator and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        // The build and its floor are short beside the report's preparation
        // and swing with the allocator: a round takes several pairs of them,
        // the last build going on to the report.
        std::unique_ptr<report::Module> module;
        report::TCrossPrintAdv *builder = nullptr;
        QElapsedTimer t;
        double build = 0;
        double floor = 0;
        for (int pair = 0; pair < kBuildsPerRound; ++pair) {
            module = std::make_unique<report::Module>();
            module->load(kBody.toUtf8());
            builder = dynamic_cast<report::TCrossPrintAdv *>(module->find(QStringLiteral("CrossPrint")));
            builder->Columns[0].DataSet = &records;
            double cells = 0;
            const bool floorFirst = (round + pair) % 2 == 1;
            if (floorFirst)
                floor = floorBuild(records, cells);
            t.start();
            builder->BuildTable();
            build = double(t.nsecsElapsed()) / 1e6;
            if (!floorFirst)
                floor = floorBuild(records, cells);
            if (int(builder->Rows().size()) != kRowKeys || builder->ColumnCount() != kColKeys + 1
                || cells != kRowKeys * kColKeys) {
                std::fprintf(stderr, "wrong table: %d rows, %d columns\n", int(builder->Rows().size()),
                             builder->ColumnCount());
                return 1;
            }
            if (round > 0) {
                builds.push_back(build * 1e6);
                floors.push_back(floor * 1e6);
            }
        }

        // The builder answering the report's names.
        double prepare = 0;
        builder->SetShower([&](report::Report &r) {
            t.restart();
            const bool ok = r.prepare();
            prepare = double(t.nsecsElapsed()) / 1e6;
            pages = r.preparedReport().pageCount();
            return ok;
        });
        if (!builder->ShowReport())
            return 1;

        // The same report and counts, its handler reading plain arrays.
        std::vector<QString> rowTexts, colTexts;
        for (const report::TInfo &row : builder->Rows())
            rowTexts.push_back(row.Text);
        for (int c = 0; c < builder->ColumnCount(); ++c)
            colTexts.push_back(c < kColKeys ? builder->Columns[0].Items()[std::size_t(c)].Text
                                            : QStringLiteral("Итого"));
        std::vector<double> values(std::size_t(kRowKeys) * std::size_t(builder->ColumnCount()));
        for (int r = 0; r < kRowKeys; ++r)
            for (int c = 0; c < builder->ColumnCount(); ++c)
                values[std::size_t(r * builder->ColumnCount() + c)] = builder->CellValues().At(r, c);
        report::Report &plain = *builder->TargetReport;
        auto *rows = builder->RowDataSet;
        auto *cols = builder->ColDataSet;
        const int columns = builder->ColumnCount();
        plain.setValueHandler([&](const QString &name, QVariant &value) {
            if (name == QLatin1String("ROWHEADER"))
                value = rowTexts[std::size_t(rows->position())];
            else if (name == QLatin1String("COLHEADER"))
                value = colTexts[std::size_t(cols->position())];
            else if (name == QLatin1String("CELL"))
                value = values[std::size_t(rows->position() * columns + cols->position())];
            else
                return false;
            return true;
        });
        t.restart();
        if (!plain.prepare())
            return 1;
        const double prepPlain = double(t.nsecsElapsed()) / 1e6;
        plainPages = plain.preparedReport().pageCount();

        if (round > 0) {
            prepares.push_back(prepare * 1e6);
            plains.push_back(prepPlain * 1e6);
        }
        std::printf("round %d: build %.1f ms, floor %.1f ms; prepare %.1f ms (%d pages), plain %.1f ms (%d pages)%s\n",
                    round, build, floor, prepare, pages, prepPlain, plainPages, round == 0 ? " (warm-up)" : "");
    }
    const bench::Ratio buildRatio = bench::pairedRatio(builds, floors);
    const bench::Ratio prepareRatio = bench::pairedRatio(prepares, plains);
    bench::printRatio("build_vs_read", buildRatio, "build", "read");
    bench::printRatio("prepare_vs_plain", prepareRatio, "prepare", "plain");
    std::printf("RESULT build_vs_read=%.2f prepare_vs_plain=%.2f build_ms=%.1f read_ms=%.1f prepare_ms=%.1f "
                "plain_ms=%.1f pages=%d\n",
                buildRatio.median, prepareRatio.median, buildRatio.measuredNs / 1e6, buildRatio.floorNs / 1e6,
                prepareRatio.measuredNs / 1e6, prepareRatio.floorNs / 1e6, pages);
    return pages == plainPages ? 0 : 1;
}
