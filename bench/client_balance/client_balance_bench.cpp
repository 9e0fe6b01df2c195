// A client with 20 000 operations over 12 accounts in two firms: the balance
// window opened offscreen to its painted rows, and the breakdown of its
// largest account: the balance against a bare query of the same sums from
// ECONOMYPOST, the breakdown against a bare select of the rows it shows;
// each the median of interleaved rounds' ratios.
// Ends with: RESULT balance_vs_raw=… decode_vs_raw=…
#include "accounting/decode_saldo_client.h"
#include "accounting/saldo_client.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int Operations = 20000;
constexpr int Documents = 4000;
constexpr int Client = 1030;
constexpr int Rounds = 15;

// The accounts 90.01 … 90.12: the debit half on account i, the credit half
// on the next one, so every account has both sides.
const char *const Fill =
    "execute block as\n"
    "declare i integer = 0;\n"
    "declare d integer;\n"
    "declare f integer;\n"
    "declare a integer;\n"
    "declare s double precision;\n"
    "begin\n"
    "  while (i < %2) do begin\n"
    "    insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdclient, summadocum,\n"
    "                          cdclientuser)\n"
    "      values (600000 + :i, 1, :i, cast('2024-01-01' as date) + mod(:i, 300), iif(mod(:i, 2) = 0, 1010, 1011),\n"
    "              %3, 100, 1101);\n"
    "    i = i + 1;\n"
    "  end\n"
    "  i = 0;\n"
    "  while (i < %1) do begin\n"
    "    d = 600000 + mod(:i, %2);\n"
    "    f = iif(mod(mod(:i, %2), 2) = 0, 1010, 1011);\n"
    "    a = mod(:i, 12) + 1;\n"
    "    s = mod(:i, 97) + 0.25;\n"
    "    insert into economydocum (cdeconomydocum, cddocum, cdeconomy, summa, cdclient, cdclientself, docdate)\n"
    "      values (700000 + :i, :d, 0, :s, %3, :f, cast('2024-01-01' as date) + mod(:i, 300));\n"
    "    insert into economypost (cdeconomypost, cdeconomypostpair, cdpostsign, cdeconomydocum, cddocum, docdate,\n"
    "                             blnacc, summa, cdclientself, cdclient)\n"
    "      values (2000000 + 2 * :i, 2000001 + 2 * :i, 1, 700000 + :i, :d, cast('2024-01-01' as date),\n"
    "              '90.' || lpad(:a, 2, '0'), :s, :f, %3);\n"
    "    insert into economypost (cdeconomypost, cdeconomypostpair, cdpostsign, cdeconomydocum, cddocum, docdate,\n"
    "                             blnacc, summa, cdclientself, cdclient)\n"
    "      values (2000001 + 2 * :i, 2000000 + 2 * :i, 0, 700000 + :i, :d, cast('2024-01-01' as date),\n"
    "              '90.' || lpad(mod(:a, 12) + 1, 2, '0'), :s * 0.4, :f, %3);\n"
    "    i = i + 1;\n"
    "  end\n"
    "end";

// A bare select opened and read to its end; its nanoseconds.
double rawRun(data::Connection &db, const QString &sql, int *rows = nullptr)
{
    return bench::nanoseconds([&] {
        data::Query q(db);
        q.setSQL(sql);
        q.Open();
        q.Last();
        if (rows)
            *rows = q.RecordCount();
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
    // The operations' own postings are the benchmark's: the trigger that
    // rewrites them from templates stays out of the fill.
    db.ExecSQL(QStringLiteral("alter trigger ECONOMYDOCUM_AI inactive"));
    db.ExecSQL(QString::fromLatin1(Fill).arg(Operations).arg(Documents).arg(Client));
    db.ExecSQL(QStringLiteral("alter trigger ECONOMYDOCUM_AI active"));
    db.ExecSQL(
        QStringLiteral("insert into economydocumsaldo (cddocum, blnacc, cdclient, debet, credit)\n"
                       "select cddocum, blnacc, cdclient, iif(s > 0, s, 0), iif(s < 0, -s, 0) from (\n"
                       "  select cddocum, blnacc, cdclient, round(sum(iif(cdpostsign = 1, summa, -summa)), 2) s\n"
                       "  from economypost where cddocum >= 600000 group by cddocum, blnacc, cdclient)"));

    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.01.2024"));
    context.SetStopDate(QStringLiteral("31.12.2024"));
    context.SetcdClientSelf(1010);

    const QString rawBalanceSql =
        QStringLiteral("select p.cdclientself, p.blnacc, sum(iif(p.cdpostsign = 1, p.summa, 0)),\n"
                       "  sum(iif(p.cdpostsign = 0, p.summa, 0)) from economypost p\n"
                       "where p.cdclient = %1 and p.cdeconomylink = 0 group by p.cdclientself, p.blnacc")
            .arg(Client);
    int rows = 0;
    const auto balance = [&] {
        return bench::nanoseconds([&] {
            auto view = views::TView::make<accounting::TSaldoClient>(QStringLiteral("ID=-10000"), 1004, Client);
            view->CreateForm(false);
            auto *form = qobject_cast<accounting::TSaldoClientForm *>(view->Form());
            form->resize(900, 600);
            (void)form->grab();
            rows = form->SaldoQ->RecordCount();
            view->CloseForm();
        });
    };
    const bench::Ratio balanceRatio =
        bench::interleavedRatio(Rounds, balance, [&] { return rawRun(db, rawBalanceSql); });

    // The largest account: the one with the most postings.
    data::Query largest(db);
    largest.setSQL(QStringLiteral("select first 1 blnacc from economypost where cdclient = %1 and cdclientself = 1010 "
                                  "group by blnacc order by count(*) desc")
                       .arg(Client));
    largest.Open();
    const QString account = largest.Fields(0)->AsString();
    largest.Close();
    // The breakdown's floor reads what the window shows of each document
    // (its number, date, kind, turnover, remainder, comment, bills and
    // contract) in one plain select of the same rows, in the same order.
    int rawDocuments = 0;
    const QString rawDecodeSql =
        QStringLiteral(
            "select y.doc, d.docnumber, d.docdate, s.name, d.comment, round(y.debet, 2), round(y.credit, 2),\n"
            "  (select round(coalesce(sum(r.debet - r.credit), 0), 2) from economydocumsaldo r\n"
            "    where r.cddocum = y.doc and r.blnacc = '%2' and r.cdclient = %1),\n"
            "  (select list(trim(b.docnumber), ', ') from documref b where b.cdsigndocum = 3\n"
            "    and b.cddocum <> y.doc and (b.cddocumparent = y.doc or b.cddocum = d.cddocumparent)),\n"
            "  (select '№ ' || trim(g.docnumber) from documref g where g.cddocum = d.cddocumdog)\n"
            "from (select iif(p.cddocumself <> 0, p.cddocumself, p.cddocum) doc,\n"
            "        sum(iif(p.cdpostsign = 1, p.summa, 0)) debet, sum(iif(p.cdpostsign = 0, p.summa, 0)) credit\n"
            "      from economypost p\n"
            "      where p.cdclient = %1 and p.cdclientself = 1010 and p.blnacc = '%2' and p.cdeconomylink = 0\n"
            "      group by 1) y\n"
            "  left join documref d on d.cddocum = y.doc\n"
            "  left join signdocumref s on s.cdsigndocum = d.cdsigndocum\n"
            "order by d.docdate, y.doc")
            .arg(Client)
            .arg(account);
    // Not a floor: the breakdown's procedure fetched bare, which tells the
    // window's own share from the procedure's.
    const QString procedureSql =
        QStringLiteral("select * from Select_Decode_Saldo_Post (%1, 1010, '%2', 1, 0, 2, 0, 0, 1)")
            .arg(Client)
            .arg(account);
    int documents = 0;
    const auto decode = [&] {
        return bench::nanoseconds([&] {
            auto view = views::TView::make<accounting::TDecodeSaldoClient>(
                QStringLiteral("ID=-10000"), Client, 2, 0, 0, 1, account, QStringLiteral("ООО «Ромашка»"), 1010);
            view->CreateForm(false);
            auto *form = qobject_cast<accounting::TDecodeSaldoClientForm *>(view->Form());
            form->resize(900, 600);
            (void)form->grab();
            documents = form->DecodeQ->RecordCount();
            view->CloseForm();
        });
    };
    const bench::Ratio decodeRatio =
        bench::interleavedRatio(Rounds, decode, [&] { return rawRun(db, rawDecodeSql, &rawDocuments); });
    const bench::Ratio procedureRatio = bench::interleavedRatio(
        Rounds, [&] { return rawRun(db, procedureSql); }, [&] { return rawRun(db, rawDecodeSql); });

    if (documents != rawDocuments) {
        std::fprintf(stderr, "the breakdown shows %d documents, its floor reads %d\n", documents, rawDocuments);
        return 1;
    }
    std::printf("balance: %d rows; breakdown of %s: %d documents\n", rows, qPrintable(account), documents);
    bench::printRatio("balance_vs_raw", balanceRatio, "window", "raw");
    bench::printRatio("decode_vs_raw", decodeRatio, "window", "raw");
    bench::printRatio("procedure_vs_raw (the breakdown's procedure alone)", procedureRatio, "procedure", "raw");
    std::printf("RESULT balance_vs_raw=%.2f decode_vs_raw=%.2f\n", balanceRatio.median, decodeRatio.median);
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
