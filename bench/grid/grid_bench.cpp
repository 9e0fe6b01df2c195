// Painting a page of the data grid costs the same at the end of 100 000 rows
// as at their start, and an incremental search that has to walk every row
// costs about one plain walk of the data set (controls are disabled meanwhile).
// Word-wrapped pages are measured the same way, and so is a page coloured by
// ten rules that each read a field and none matches, against no rules.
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
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into rows_ values (:i, iif(:i = %1 - 1, 'Z', 'N' || :i), :i * 0.5, "
                              "'note ' || :i || ' in a few words'); "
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
    auto paintPage = [&] { (void)grid.grab(); };
    bar->setValue(0);
    const double first = bench::bestNanoseconds(20, paintPage);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const double last = bench::bestNanoseconds(20, paintPage);

    grid.SetWordWrap(true);
    bar->setValue(0);
    QCoreApplication::processEvents();
    const double wrappedFirst = bench::bestNanoseconds(20, paintPage);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const double wrappedLast = bench::bestNanoseconds(20, paintPage);
    grid.SetWordWrap(false);

    // ten rules reading a field, none of which matches
    for (int i = 1; i <= 10; ++i)
        grid.DrawConditions().Add().SetCondition(QStringLiteral("Поле_Целое('ID') < -%1").arg(i));
    bar->setValue(0);
    QCoreApplication::processEvents();
    const double rulesFirst = bench::bestNanoseconds(20, paintPage);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const double rulesLast = bench::bestNanoseconds(20, paintPage);
    grid.DrawConditions().Clear();

    const double walk = bench::bestNanoseconds(5, [&] {
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next())
            (void)q.FieldByName(QStringLiteral("NAME"))->DisplayText();
        q.EnableControls();
    });
    grid.SetIncSearch(true);
    grid.setSelectedColumn(1);
    const double search = bench::bestNanoseconds(5, [&] {
        q.First();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
        QApplication::sendEvent(&grid, &key);
        grid.IncSearchParams().StopSearch();
    });
    std::printf("page paint first %.2f ms, last %.2f ms; wrapped first %.2f ms, last %.2f ms; walk %.2f ms, "
                "search %.2f ms\n",
                first / 1e6, last / 1e6, wrappedFirst / 1e6, wrappedLast / 1e6, walk / 1e6, search / 1e6);
    std::printf("rules first %.2f ms, last %.2f ms\n", rulesFirst / 1e6, rulesLast / 1e6);
    std::printf("RESULT paint_last_vs_first=%.3f search_vs_walk=%.3f wrapped_last_vs_first=%.3f rules_vs_none=%.3f "
                "rules_last_vs_first=%.3f\n",
                last / first, search / walk, wrappedLast / wrappedFirst, rulesLast / last, rulesLast / rulesFirst);
    return 0;
}
