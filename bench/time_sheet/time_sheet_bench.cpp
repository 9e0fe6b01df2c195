// A time sheet of 500 lines on a copy of the demo database: the card opened
// to its first painted page (the fill on opening included), and one day
// written with the lines reopened, each against the same lines' days,
// texts and kinds read by one prepared query. Each pair takes turns in the
// same rounds, and the figure is the median of the rounds' ratios.
// Ends with: RESULT open_vs_raw=… write_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "payroll/pay_tabel.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"

#include <QApplication>

#include <cstdio>

namespace {

// Fills a copy of the database with one period, 500 clients who each have an employee move, and
// one sheet, then times the card against a plain query over the same connection. The opening
// rounds create and close a new card each time, while the write rounds keep a single card open.
// readLines is the yardstick in both pairs, alone against the opening and after a direct update
// against the write. The data module and the context are published through shell globals before
// the first card is created, and both globals are cleared before main returns.
constexpr int kLines = 500;
constexpr int kRounds = 15;
constexpr int kSheet = 950000;

// Adds the column count once per row without reading the values, so 500 rows of 40 columns would
// give 20000. Close comes first because the same query object is still open from the previous
// round.
double readLines(data::Query &q)
{
    double cells = 0;
    q.Close();
    q.ParamByName(QStringLiteral("K")).setAsInteger(kSheet);
    q.Open();
    for (; !q.Eof(); q.Next())
        cells += q.FieldCount();
    return cells;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, since that is when Qt picks its platform
    // plugin. Offscreen lets the form be shown and grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    db.ExecSQL(QStringLiteral("insert into PeriodRef (cdPeriod, FromDate, ToDate, Name) values (950000, '2009-03-01', "
                              "'2009-03-31', 'Март 2009')"));
    // Runs i from 0 to 499, giving clients 950000 to 950499, each with a move under the same
    // number and i as TabNom. The doubled quotes are needed because the inner insert is itself a
    // string literal.
    db.ExecSQL(
        QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin "
            "insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) values (950000 + :i, "
            "'Сотрудник ' || :i, 1, 1010); "
            "execute statement ('insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, "
            "cdEmployeeMoveType, DateStart, cdClientWhere, Tarif, TabNom) values (?, ?, 1010, 1, ''2009-01-01'', "
            "1020, 30000, ?)') (950000 + :i, 950000 + :i, :i); i = i + 1; end end")
            .arg(kLines));
    db.ExecSQL(QStringLiteral("insert into PayTabelRef (cdPayTabel, cdClientSelf, cdPeriod, DocNumber, DocDate) values "
                              "(%1, 1020, 950000, '1', '2009-03-31')")
                   .arg(kSheet));
    db.ExecSQL(QStringLiteral("execute procedure FillTabel %1").arg(kSheet));

    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.03.2009"));
    context.SetStopDate(QStringLiteral("31.03.2009"));
    context.SetcdClientSelf(1010);

    data::Query raw(db);
    raw.setSQL(QStringLiteral("select * from GET_TABEL(:K)"));
    double cells = 0;
    const auto rawRead = [&] { return bench::nanoseconds([&] { cells = readLines(raw); }); };

    // The sheet was already filled once above, so these three runs measure a refill. The figure is
    // only printed and takes no part in the RESULT line.
    const double fill =
        bench::bestNanoseconds(3, [&] { db.ExecSQL(QStringLiteral("execute procedure FillTabel %1").arg(kSheet)); });
    double created = 0;
    int lines = 0;
    const bench::Ratio open = bench::interleavedRatio(
        kRounds,
        [&] {
            return bench::nanoseconds([&] {
                views::ViewPtr<payroll::TPayTabel> card = payroll::TPayTabel::Create(kSheet);
                // A timer inside the timer: creation is part of the opening time and is also
                // reported apart. Each round overwrites the value, so the printed one comes from
                // the last round.
                created = bench::nanoseconds([&] { card->CreateForm(false); });
                auto *form = dynamic_cast<payroll::TPayTabelForm *>(card->Form());
                // The grab paints the viewport at once, so the first page falls inside the
                // measured time although no event loop is running.
                form->show();
                (void)form->ListG->viewport()->grab();
                lines = form->LinesQ->RecordCount();
                card->CloseForm();
            });
        },
        rawRead);

    views::ViewPtr<payroll::TPayTabel> card = payroll::TPayTabel::Create(kSheet);
    card->CreateForm(false);
    auto *form = dynamic_cast<payroll::TPayTabelForm *>(card->Form());
    form->LinesQ->Locate(QStringLiteral("CDTABEL"), form->LinesQ->FieldByName(QStringLiteral("CDTABEL"))->AsInteger());
    // Both sides share and flip this value, so each write differs from the one just before it:
    // from 1 the first writes 2, the next 1.
    int sign = 1;
    const bench::Ratio write = bench::interleavedRatio(
        kRounds,
        [&] {
            sign = sign == 1 ? 2 : 1;
            return bench::nanoseconds([&] { form->WriteDay(5, sign); });
        },
        [&] {
            sign = sign == 1 ? 2 : 1;
            return bench::nanoseconds([&] {
                // The raw counterpart of WriteDay(5, sign): it sets D05 on the sheet's
                // lowest-keyed line and then reads all the lines again. The second arg fills both
                // %2 places.
                db.ExecSQL(
                    QStringLiteral("update PayTabelList set D05 = %1 where cdPayTabel = %2 and cdTabel = (select "
                                   "min(cdTabel) from PayTabelList where cdPayTabel = %2)")
                        .arg(sign)
                        .arg(kSheet));
                cells = readLines(raw);
            });
        });
    card->CloseForm();

    std::printf("%d lines, %.0f cells; fill %.1f ms, create %.1f ms\n", lines, cells, fill / 1e6, created / 1e6);
    bench::printRatio("open_vs_raw", open, "card open", "raw read");
    bench::printRatio("write_vs_raw", write, "card write", "raw write");
    std::printf("RESULT open_vs_raw=%.2f write_vs_raw=%.2f\n", open.median, write.median);
    // Both globals point at locals of main, so they are cleared before those locals are destroyed.
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    // Fails the run when the last opened card did not hold exactly 500 lines, so that a time taken
    // over a short sheet does not pass.
    return lines == kLines ? 0 : 1;
}
