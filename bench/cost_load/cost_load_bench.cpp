// The cost-posting load on the demo database: a 20 000-line file read, its
// test run and its load into one incoming invoice, against the same check
// selects and inserts through prepared queries in one transaction with the
// values ready, the document's balance recounted once at the end. Each side is the best of its rounds.
// Ends with: RESULT load_vs_raw=…
#include "accounting/cost_posting/cost_posting_file.h"
#include "accounting/load_economy_form.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

namespace {

constexpr int Lines = 20000;
constexpr int Rounds = 3;

// Builds fixed-width lines of 35 characters plus CR LF: columns of 2, 4, 5, 4, 4 and 16. A
// negative width pads on the right, a positive one on the left. For i = 1234 the line holds 34,
// 1001, five blanks, 6001, 1234 and a right-aligned 434,34.
QByteArray costFile()
{
    // Taken in turn by i % 3; the two-character 71 is padded to four, so the columns after it keep
    // their positions.
    static const char *const pairs[][2] = {{"4101", "6001"}, {"1001", "6001"}, {"1001", "71"}};
    QString text;
    for (int i = 0; i < Lines; ++i) {
        const auto &p = pairs[i % 3];
        text += QStringLiteral("%1%2%3%4%5%6\r\n")
                    .arg(QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0')))
                    .arg(QLatin1String(p[0]), -4)
                    .arg(QString(), -5)
                    .arg(QLatin1String(p[1]), -4)
                    .arg(QString::number(i % 10000), -4)
                    .arg(QStringLiteral("%1,%2").arg(100 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0')), 16);
    }
    return shell::toWin1251(text);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    // Declared after the database copy, so it is destroyed before the copy is.
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    data::Query first(db);
    first.setSQL(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 1 and cdClientSelf = 1010"));
    first.Open();
    const int docum = first.Fields(0)->AsInteger();
    first.Close();
    // Read once, so both sides check and post with the same date even if the run passes midnight.
    const QDate date = QDate::currentDate();
    const QByteArray bytes = costFile();

    int inserted = 0;
    // The file object is created inside the lambda, so every round pays for reading the bytes
    // again as well as for the test run and the load.
    const double load = bench::bestNanoseconds(Rounds, [&] {
        accounting::CostPostingFile file;
        file.setBytes(bytes);
        const accounting::CostPostingRun test = accounting::TestCostPostings(db, file.lines(), 1010, date, false);
        // A failed test run is only reported; the load still follows and the timing goes on.
        if (test.errors)
            std::fprintf(stderr, "the test run found errors\n");
        inserted = accounting::LoadCostPostingLines(db, file.lines(), docum, 1010, date).inserted;
    });

    // Parsed outside the timing: the raw side starts with its values ready, while the load side
    // pays for its own parsing.
    accounting::CostPostingFile parsed;
    parsed.setBytes(bytes);
    const double raw = bench::bestNanoseconds(Rounds, [&] {
        // One transaction spans both passes and the recount, and it is committed inside the
        // lambda, so the commit is timed too. The committed rows stay, so each later round adds to
        // the same invoice.
        data::Transaction tr(db);
        // As the load writes them: the document's balance recounted once
        // after the last insert, not by each.
        db.ExecSQL(QStringLiteral(
            "execute block as begin rdb$set_context('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', '1'); end"));
        data::Query check(db);
        // The column order matters below: field 0 goes into CDECONOMY and field 3, CDSHOP, into
        // cdClientUse.
        check.setSQL(QStringLiteral("select CDECONOMY, FLERROR, ERROR, CDSHOP, CDSHOP_TMP from "
                                    "CDECONOMY_CHECK_AND_CREATE(:D, :C, :A, :DT, 1010, 0)"));
        check.Prepare();
        // The date is the same for all lines, so it is bound once and survives the reopenings;
        // only D, C and A change per line.
        check.ParamByName(QStringLiteral("DT")).setAsDate(rtl::toDate(date));
        data::Query insert(db);
        insert.setSQL(QStringLiteral("insert into EconomyDocum (CDDOCUM,CDECONOMY,COMMENT, PACK, SUMMA, cdClientUse) "
                                     "values (:CDDOCUM,:CDECONOMY,:COMMENT, :PACK,:SUMMA, :cdClientUse)"));
        insert.Prepare();
        insert.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(docum);
        // The test run's selects, then the load's selects and inserts.
        for (int pass = 0; pass < 2; ++pass) {
            // A round makes 40 000 selects and 20 000 inserts: pass 0 only opens the check, pass 1
            // opens it again and inserts from its result.
            for (const accounting::CostPostingLine &l : parsed.lines()) {
                // Closes the previous line's result before new parameters are bound and the query
                // is reopened; the first time there is nothing open yet.
                check.Close();
                check.ParamByName(QStringLiteral("D")).setAsString(l.debet);
                check.ParamByName(QStringLiteral("C")).setAsString(l.credit);
                check.ParamByName(QStringLiteral("A")).setAsString(l.debetAnalytical);
                check.Open();
                if (pass == 0)
                    continue;
                // The check must still be open here, since the insert takes two of its values
                // straight from the current row.
                insert.ParamByName(QStringLiteral("CDECONOMY")).setAsInteger(check.Fields(0)->AsInteger());
                insert.ParamByName(QStringLiteral("COMMENT")).setAsString(l.code);
                insert.ParamByName(QStringLiteral("PACK")).setAsString(l.pack);
                // Dereferenced without a test, so each line must carry a sum; costFile writes one
                // on every line.
                insert.ParamByName(QStringLiteral("SUMMA")).setAsFloat(*l.summa);
                insert.ParamByName(QStringLiteral("cdClientUse")).setAsInteger(check.Fields(3)->AsInteger());
                insert.ExecSQL();
            }
        }
        check.Close();
        // Cleared only after the last insert, since the deferral has to cover all of them.
        db.ExecSQL(QStringLiteral(
            "execute block as begin rdb$set_context('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', null); end"));
        // Replaces the balance work put off during the inserts with one call for the document,
        // made before the commit so that rows and balance are saved together.
        data::Query recount(db);
        recount.setSQL(QStringLiteral("execute procedure ECONOMYDOCUMSALDO_RECALC_V2 (:D, 0)"));
        recount.ParamByName(QStringLiteral("D")).setAsInteger(docum);
        recount.ExecSQL();
        tr.commit();
    });

    std::printf("lines %d inserted %d load %.1f ms raw %.1f ms\n", Lines, inserted, load / 1e6, raw / 1e6);
    std::printf("RESULT load_vs_raw=%.2f\n", load / raw);
    return 0;
}
