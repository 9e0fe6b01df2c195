// A document line recalculated 2 000 times against the select it runs:
//   recalc    the quantity of a line changed through TVisibleCalculator:
//             its change handler runs Calc_Visible and writes the fields back
//   prepared  the same select of Calc_Visible, prepared once on a data::Query,
//             opened and read 2 000 times (the floor)
// Ends with: RESULT recalc_vs_prepared=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/visible_calculator.h"

#include <QApplication>
#include <QDate>

#include <cstdio>

namespace {

// Each timed run makes this many changes, and main divides by the same number to print
// microseconds per change.
constexpr int Changes = 2000;
constexpr int Rounds = 5;

// Order matters: the first fourteen names are both the float parameters and the result columns
// that preparedRun handles by index, and index 2 must stay HowManyVisible. The other seven serve
// only as fields of the in-memory line.
const char *const Amounts[] = {"Discount",         "DocHowManyVisible", "HowManyVisible", "PriceVisible",
                               "PriceBaseVisible", "PriceSCFVisible",   "NDSVisible",     "NDS_P",
                               "SummNDSVisible",   "SummaSCFVisible",   "SummaVisible",   "PriceRetailVisible",
                               "AKCVisible",       "SummaAKCVisible",   "Gradus",         "Temper",
                               "MshRate",          "Howmany_Want",      "Price_Want",     "Summa_Want",
                               "Howmany"};

double recalcRun(data::MemDataSet &lines)
{
    // Looked up once outside the timed lambda, so the figure holds the assignments and what they
    // trigger, not the search by name.
    data::Field *quantity = lines.FieldByName(QStringLiteral("HowManyVisible"));
    return bench::bestNanoseconds(Rounds, [&] {
        // The quantity cycles through 1 to 50 (i = 49 gives 50, i = 50 gives 1), so every
        // assignment differs from the one before, even across rounds, where 50 is followed by 1.
        for (int i = 0; i < Changes; ++i)
            quantity->setAsFloat(1 + i % 50);
    });
}

double preparedRun(data::Connection &db)
{
    data::Query q(db);
    q.setSQL(QStringLiteral("select * from Calc_Visible (:Options, :cdCalcType,\n"
                            "   :Discount, :DocHowManyVisible, :HowManyVisible, :PriceVisible,\n"
                            "   :PriceBaseVisible, :PriceSCFVisible, :NDSVisible, :NDS_P,\n"
                            "   :SummNDSVisible, :SummaSCFVisible,\n"
                            "   :SummaVisible, :PriceRetailVisible,\n"
                            "   :AKCVisible, :SummaAKCVisible, :cdClientSelf, :DocDate)"));
    // Preparation stays outside the timed lambda; the floor pays only for binding, opening,
    // reading and closing.
    q.Prepare();
    double sink = 0;
    const double result = bench::bestNanoseconds(Rounds, [&] {
        for (int i = 0; i < Changes; ++i) {
            q.ParamByName(QStringLiteral("Options")).setAsInteger(0);
            q.ParamByName(QStringLiteral("cdCalcType")).setAsInteger(3);
            // Only HowManyVisible (k = 2) varies, in the same 1 to 50 cycle as recalcRun; the
            // other thirteen amounts stay at 10.
            for (int k = 0; k < 14; ++k)
                q.ParamByName(QLatin1String(Amounts[k])).setAsFloat(k == 2 ? 1 + i % 50 : 10);
            q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(1004);
            q.ParamByName(QStringLiteral("DocDate")).setAsDate(rtl::toDate(QDate::currentDate()));
            q.Open();
            // Every amount is fetched by name, so the floor includes reading the results back and
            // not just opening the select.
            for (int k = 0; k < 14; ++k)
                sink += q.FieldByName(QLatin1String(Amounts[k]))->AsFloat();
            q.Close();
        }
    });
    // Gives the sum a use after the loop, so the reads feeding it count as needed.
    if (sink < 0)
        std::printf("%f\n", sink);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    data::Connection db(shell::kMainDatabase);
    data::ConnectionParams params;
    params.database = copy.path();
    db.setParams(params);
    db.Open();

    data::MemDataSet lines;
    lines.AddField(QStringLiteral("Options"), data::FieldType::Integer, data::FieldKind::Data);
    for (const char *name : {"cdMsh", "cdMshMain", "cdMain"})
        lines.AddField(QLatin1String(name), data::FieldType::Integer, data::FieldKind::Data);
    for (const char *name : Amounts)
        lines.AddField(QLatin1String(name), data::FieldType::Float, data::FieldKind::Data);
    lines.Open();
    lines.Append();
    // Set before the calculator exists, so these two starting values cannot set off a
    // recalculation.
    lines.FieldByName(QStringLiteral("PriceVisible"))->setAsFloat(10);
    lines.FieldByName(QStringLiteral("NDS_P"))->setAsFloat(20);
    // Declared after the line set it works on, so it is destroyed first; it must also stay alive
    // throughout recalcRun.
    views::TVisibleCalculator calculator(lines);

    const double prepared = preparedRun(db);
    const double recalc = recalcRun(lines);
    // Nanoseconds for the whole run become microseconds per change: 4 000 000 ns / 2000 / 1000 =
    // 2.0 us.
    std::printf("prepared  %8.1f us per change\n", prepared / Changes / 1000);
    std::printf("recalc    %8.1f us per change\n", recalc / Changes / 1000);
    std::printf("RESULT recalc_vs_prepared=%.2f\n", recalc / prepared);
    return 0;
}
