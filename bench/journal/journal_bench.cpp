// The all-types journal over 20 000 documents of one firm and month: opened
// (totals, row count, the stored document located) and reopened after a new
// document's code 4, against the bare fetch of the same select.
// Ends with: RESULT open_vs_fetch=… reopen_vs_fetch=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/document_list.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int Documents = 20000;
constexpr int Rounds = 5;
// The dates and firm 1011 repeat the ones given to the inserted rows and to the store context in
// main; change them together, or the fetch and the journal read different sets.
const QString Select = QStringLiteral(
    "select * from SELECT_DOCUMLIST('2020-03-01', '2020-03-31', 1011, 1, 0, 0, 0, 0, 0, 0, 0) order by cdDocum");

// Each run makes its own query, so no run starts from rows already fetched; Last() moves to the
// end of the result, since Open() alone need not bring in every row.
double fetchRun(data::Connection &db)
{
    return bench::bestNanoseconds(Rounds, [&] {
        data::Query q(db);
        q.setSQL(Select);
        q.Open();
        q.Last();
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // Keys run from 500000 to 519999, types cycle through 1 to 3, and mod 31 keeps each date
    // inside March: i = 31 is back on 1 March, with type 2.
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, "
                              "cdclient, summadocum, cdclientuser) values (500000 + :i, 1 + mod(:i, 3), :i, "
                              "cast('2020-03-01' as date) + mod(:i, 31), 1011, 1030, :i * 0.5, 1101); "
                              "i = i + 1; end end")
                   .arg(Documents));

    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.03.2020"));
    context.SetStopDate(QStringLiteral("31.03.2020"));
    context.SetcdClientSelf(1011);

    const double fetch = fetchRun(db);
    // 510000, a key from the middle of the inserted range, so that locating it is not a hit on the
    // first row.
    const int stored = 500000 + Documents / 2;
    double rows = 0;
    // Creating and closing the form are part of the timed work; the total is read only for its
    // cost and its value dropped.
    const double open = bench::bestNanoseconds(Rounds, [&] {
        auto journal = views::TView::make<views::TDocumentList>(QString(), 0, QString(), 0);
        journal->CreateForm(false);
        views::TDocumentListForm *form = journal->journalForm();
        form->ListQ->Locate(QStringLiteral("cdDocum"), stored);
        rows = form->ListQ->RecordCount();
        (void)form->ListQ->GetAggregateValue(0);
        journal->CloseForm();
    });

    // This journal is opened outside the timing and kept open, so that the runs below measure the
    // reopening alone.
    auto journal = views::TView::make<views::TDocumentList>(QString(), 0, QString(), 0);
    journal->CreateForm(false);
    views::TDocumentListForm *form = journal->journalForm();
    views::TViewForm card;
    // Inserted after the fetch and open figures are taken, so neither includes it; its date and
    // firm fit the journal's period.
    db.ExecSQL(QStringLiteral("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) "
                              "values (900000, 1, 'new', '2020-03-15', 1011)"));
    // The key and type are those of the row just inserted.
    card.Identity() = {900000, 1, true};
    int landed = 0;
    const double reopen = bench::bestNanoseconds(Rounds, [&] {
        form->ViewChanged(&card);
        landed = form->CurrentDocum();
    });
    journal->CloseForm();

    std::printf("%d rows; fetch %.1f ms, open %.1f ms, reopen %.1f ms (on %d)\n", static_cast<int>(rows), fetch / 1e6,
                open / 1e6, reopen / 1e6, landed);
    std::printf("RESULT open_vs_fetch=%.2f reopen_vs_fetch=%.2f\n", open / fetch, reopen / fetch);
    // StoreVars points at a local of main, so it is cleared before that local is destroyed.
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
