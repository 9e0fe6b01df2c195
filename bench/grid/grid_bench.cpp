// Painting a page of the data grid costs the same at the end of 100 000 rows
// as at their start, and an incremental search that has to walk every row
// costs about one plain walk of the data set (controls are disabled meanwhile).
// Word-wrapped pages are measured the same way, and so is a page coloured by
// ten rules that each read a field and none matches, against no rules.
// Each figure is the median of interleaved rounds' ratios.
// Ends with: RESULT paint_last_vs_first=… search_vs_walk=… wrapped_last_vs_first=…
//            rules_vs_none=… rules_last_vs_first=…
#include "bench/support/bench_support.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int PaintRounds = 41;
constexpr int SearchRounds = 9;

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ScratchDatabase scratch(QStringLiteral("grid.fdb"));
    data::Connection &db = scratch.connection();
    db.ExecSQL(
        QStringLiteral("create table rows_ (id integer not null primary key, name varchar(20), amount double precision,"
                       " note varchar(40))"));
    // Every row's figures and texts are as long as the others' (numbers of
    // six digits), so that the last page paints as many characters as the
    // first and the figures tell the row's position alone.
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into rows_ values (100000 + :i, iif(:i = %1 - 1, 'Z', 'N' || (100000 + :i)), "
                              "(100000 + :i) * 0.5, 'note ' || (100000 + :i) || ' in a few words'); "
                              "i = i + 1; end end")
                   .arg(Rows));

    controls::TKivQuery q(db);
    q.SetSQL(QStringLiteral("select id, name, amount, note from rows_ order by id"));
    q.Aggregates().Add(QStringLiteral("AMOUNT"));
    q.Open();
    q.FetchAll();
    controls::TKivDBGrid grid;
    grid.resize(800, 600);
    grid.setQuery(&q);
    grid.show();
    QCoreApplication::processEvents();

    QScrollBar *bar = grid.verticalScrollBar();
    // A page painted at the start or the end of the rows: the scroll is not
    // timed, the paint is.
    const auto paintAt = [&](bool end) {
        return [&, end] {
            bar->setValue(end ? bar->maximum() : 0);
            QCoreApplication::processEvents();
            return bench::nanoseconds([&] { (void)grid.grab(); });
        };
    };
    const bench::Ratio paint = bench::interleavedRatio(PaintRounds, paintAt(true), paintAt(false));

    grid.SetWordWrap(true);
    const bench::Ratio wrapped = bench::interleavedRatio(PaintRounds, paintAt(true), paintAt(false));
    grid.SetWordWrap(false);

    // ten rules reading a field, none of which matches
    const auto addRules = [&] {
        for (int i = 1; i <= 10; ++i)
            grid.DrawConditions().Add().SetCondition(QStringLiteral("Поле_Целое('ID') < -%1").arg(i));
    };
    addRules();
    const bench::Ratio rules = bench::interleavedRatio(PaintRounds, paintAt(true), paintAt(false));
    // The last page with the rules against the same page without them.
    const auto rulesSwitched = [&](bool on) {
        return [&, on] {
            grid.DrawConditions().Clear();
            if (on)
                addRules();
            return paintAt(true)();
        };
    };
    const bench::Ratio rulesVsNone = bench::interleavedRatio(PaintRounds, rulesSwitched(true), rulesSwitched(false));
    grid.DrawConditions().Clear();

    const auto walk = [&] {
        return bench::nanoseconds([&] {
            q.DisableControls();
            for (q.First(); !q.Eof(); q.Next())
                (void)q.FieldByName(QStringLiteral("NAME"))->DisplayText();
            q.EnableControls();
        });
    };
    grid.SetIncSearch(true);
    grid.setSelectedColumn(1);
    const auto search = [&] {
        q.First();
        return bench::nanoseconds([&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
            QApplication::sendEvent(&grid, &key);
            grid.IncSearchParams().StopSearch();
        });
    };
    const bench::Ratio searchRatio = bench::interleavedRatio(SearchRounds, search, walk);
    bench::printRatio("paint_last_vs_first", paint, "last page", "first page");
    bench::printRatio("wrapped_last_vs_first", wrapped, "last page", "first page");
    bench::printRatio("rules_last_vs_first", rules, "last page", "first page");
    bench::printRatio("rules_vs_none", rulesVsNone, "last page with rules", "without");
    bench::printRatio("search_vs_walk", searchRatio, "search", "walk");
    std::printf("RESULT paint_last_vs_first=%.3f search_vs_walk=%.3f wrapped_last_vs_first=%.3f rules_vs_none=%.3f "
                "rules_last_vs_first=%.3f\n",
                paint.median, searchRatio.median, wrapped.median, rulesVsNone.median, rules.median);
    return 0;
}
