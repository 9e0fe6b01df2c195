// The bank-client exchange files on the demo database. Import: a statement
// file of 5 000 payment orders parsed and handed to IMPORT_BANK_DOCUMENT in
// one transaction, against the same calls with the same values through one
// prepared procedure. Export: 5 000 payment orders of one account and date
// written in layout "2", against the description's query fetched to its end.
// Each pair takes turns in the same rounds and the figure is the median of
// the rounds' ratios; each import round runs on a fresh copy of the
// database, so each makes the same documents on the same rows.
// Ends with: RESULT import_vs_calls=… export_vs_fetch=…
#include "accounting/bank_exchange/bank_statement_parser.h"
#include "accounting/bank_import_form.h"
#include "accounting/plat_export.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Used on both halves of the bench: the number of orders in the statement file and the number of
// rows filled in for the export.
constexpr int Orders = 5000;
constexpr int ImportRounds = 5; // each import takes seconds
constexpr int ExportRounds = 21;
// The filled orders take the keys from 950000 to 954999, which must be free in the demo database.
constexpr int FirstOrder = 950000;
// The fill dates its orders with this day and the export asks for the same day. The orders in the
// statement file are dated one day earlier, 02.11.2026.
const QDate ExportDate(2026, 11, 3);

// Income from and expense to the demo client 4001, by turns, on the firm's
// account 2.
QByteArray statementFile()
{
    QString text = QStringLiteral("1CClientBankExchange\r\nВерсияФормата=1.02\r\nКодировка=Windows\r\n");
    for (int i = 0; i < Orders; ++i) {
        // Even numbers are income and odd ones expense, so the file holds 2 500 of each.
        const bool income = i % 2 == 0;
        const QString firm = QStringLiteral("Счет=40702810400000000002\r\n%1ИНН=7701000026\r\n%1БИК=044525225\r\n");
        const QString other = QStringLiteral("Счет=40702811000000004001\r\n%11=ООО «Торговый дом Волга»\r\n"
                                             "%1ИНН=5260001012\r\n%1КПП=526001001\r\n%1БИК=044525225\r\n");
        const QString payer = QStringLiteral("Плательщик");
        const QString receiver = QStringLiteral("Получатель");
        // The sum repeats after 700 orders, and the name of the third field depends on the
        // direction. Order 701, for example, is an expense with Сумма=101.50 and the date under
        // ДатаСписано.
        text += QStringLiteral("СекцияДокумент=Платежное поручение\r\nНомер=Б%1\r\nДата=02.11.2026\r\n"
                               "Сумма=%2.50\r\n%3=02.11.2026\r\n")
                    .arg(i)
                    .arg(100 + i % 700)
                    .arg(income ? QStringLiteral("ДатаПоступило") : QStringLiteral("ДатаСписано"));
        // On income the client's block stands under the payer and the firm's under the receiver;
        // on expense they change places.
        text += payer + (income ? other : firm).arg(payer);
        text += receiver + (income ? firm : other).arg(receiver);
        text += QStringLiteral("НазначениеПлатежа=Оплата по счету %1\r\nКонецДокумента\r\n").arg(i);
    }
    // The text is converted once, when it is complete, into the single-byte encoding its own
    // header declares, so the parser starts from bytes as it would with a file from a bank.
    return shell::toWin1251(text + QStringLiteral("КонецФайла\r\n"));
}

// The placeholders are the first key, the number of orders and the date, in that order. The date
// goes into both rows of an order. The tax is the 20 percent already contained in the sum, hence
// the division by 6: for i = 2 the sum is 1002 and the tax 167. The firm's account is 3, the one
// the export below asks for.
const char *const FillOrders = "execute block as\n"
                               "declare i integer = 0;\n"
                               "begin\n"
                               "  while (i < %2) do begin\n"
                               "    insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself,\n"
                               "                          cdclient, cdaccountclientself, cdaccountclient,\n"
                               "                          summadocumvisible, nds_p, ndsvisible, cdmoney, moneyrate)\n"
                               "      values (%1 + :i, 5, 'П' || :i, '%3', 1011, 4001, 3, 4001,\n"
                               "              1000 + mod(:i, 900), 20, (1000 + mod(:i, 900)) / 6.0, 1, 1);\n"
                               "    insert into plat (cddocum, datepay, orderpay, reason)\n"
                               "      values (%1 + :i, '%3', 5, 'Оплата по договору № ' || :i);\n"
                               "    i = i + 1;\n"
                               "  end\n"
                               "end";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // These orders are for the export, which reads this database. The import rounds never touch
    // it: they work on copies of importBase.
    db.ExecSQL(QString::fromUtf8(FillOrders).arg(FirstOrder).arg(Orders).arg(ExportDate.toString(Qt::ISODate)));

    // Each import round runs on a fresh copy of the database with the
    // orders in it: a rolled-back import leaves its rows for whoever reads
    // next, so on one database no two rounds start alike.
    support::TemporaryDatabase importBase;
    {
        data::Connection base;
        data::ConnectionParams params;
        params.database = importBase.path();
        base.setParams(params);
        base.Open();
        base.ExecSQL(QString::fromUtf8(FillOrders).arg(FirstOrder).arg(Orders).arg(ExportDate.toString(Qt::ISODate)));
        // Closed before any round copies the file, so the copy is taken from a database at rest
        // with the committed orders in it.
        base.Close();
    }
    QTemporaryDir roundFolder;
    int roundNumber = 0;
    const auto onFreshCopy = [&](const std::function<void(data::Connection &)> &work) {
        // The number grows with every call from either side. QFile::copy does not overwrite an
        // existing file, so a name used twice could leave a round on an old database.
        const QString path = roundFolder.filePath(QStringLiteral("round-%1.fdb").arg(++roundNumber));
        QFile::copy(importBase.path(), path);
        data::Connection round;
        data::ConnectionParams params;
        params.database = path;
        round.setParams(params);
        round.Open();
        // Only the work is timed. Copying the file, opening the connection and closing it would
        // otherwise weigh on both sides alike and pull the ratio towards 1.
        const double ns = bench::nanoseconds([&] { work(round); });
        // The connection lets go of the file before the file is removed; otherwise thousands of
        // rows' worth of database would pile up in the folder with each round.
        round.Close();
        QFile::remove(path);
        return ns;
    };

    // Built once, outside the rounds: making the text is no part of an import.
    const QByteArray file = statementFile();
    accounting::BankImportCounts counts;
    const auto import = [&] {
        return onFreshCopy([&](data::Connection &db) {
            // The parser is made and run inside the measured work, so the import figure includes
            // reading the 5 000 orders from bytes. The other side starts with them already parsed.
            accounting::BankStatementParser parser;
            if (!parser.parse(file))
                std::fprintf(stderr, "%s\n", qPrintable(parser.errorString()));
            data::Transaction tr(db);
            // Overwritten by each round, so the printed documents and clients are those of the
            // last import.
            counts = accounting::ImportBankOrders(db, parser.orders(), ExportDate);
            // Undoing the work is inside the measured time, here and in the bare calls alike, so
            // it favours neither side.
            tr.rollback();
        });
    };
    // The same calls, their values ready: what the parser and the binding add.
    accounting::BankStatementParser parsed;
    (void)parsed.parse(file);
    const auto calls = [&] {
        return onFreshCopy([&](data::Connection &db) {
            data::Transaction tr(db);
            data::StoredProc proc(db);
            proc.setStoredProcName(QStringLiteral("IMPORT_BANK_DOCUMENT"));
            // Prepared once for all the orders, inside the measured time. Only parameter values
            // change from call to call.
            proc.Prepare();
            for (const accounting::BankStatementOrder &o : parsed.orders()) {
                // The payer and the receiver have the same eight parameters under different
                // prefixes. With PAYER_ the tax number, for example, goes to PAYER_INNIN.
                const auto party = [&](const QString &prefix, const accounting::BankStatementParty &p) {
                    proc.ParamByName(prefix + QStringLiteral("CLIENTIN")).setAsString(p.client);
                    proc.ParamByName(prefix + QStringLiteral("INNIN")).setAsString(p.inn);
                    proc.ParamByName(prefix + QStringLiteral("KPPIN")).setAsString(p.kpp);
                    proc.ParamByName(prefix + QStringLiteral("ACCOUNTIN")).setAsString(p.account);
                    proc.ParamByName(prefix + QStringLiteral("CORACCOUNTIN")).setAsString(p.corAccount);
                    proc.ParamByName(prefix + QStringLiteral("BIKIN")).setAsString(p.bik);
                    proc.ParamByName(prefix + QStringLiteral("BANKIN")).setAsString(p.bank);
                    proc.ParamByName(prefix + QStringLiteral("CITYIN")).setAsString(p.city);
                };
                proc.ParamByName(QStringLiteral("DOCNUMBERIN")).setAsString(o.docNumber);
                // The date must be present, since it is used without a test. That holds here
                // because statementFile writes a document date and a date of receipt or payment
                // into every order. startOfDay gives the date and time value that the parameter's
                // type asks for.
                proc.ParamByName(QStringLiteral("DOCDATEIN"))
                    .setValue(o.docDate->startOfDay(), data::FieldType::DateTime);
                proc.ParamByName(QStringLiteral("REALDATEIN"))
                    .setValue(o.realDate->startOfDay(), data::FieldType::DateTime);
                proc.ParamByName(QStringLiteral("SUMMAIN")).setAsFloat(o.summa);
                party(QStringLiteral("PAYER_"), o.payer);
                party(QStringLiteral("RECIEVER_"), o.receiver);
                proc.ParamByName(QStringLiteral("COMMENTIN")).setAsString(o.comment);
                proc.ParamByName(QStringLiteral("DEFAULT_CDSIGNDOCUM")).setAsInteger(o.defaultSignDocum);
                proc.ExecProc();
            }
            tr.rollback();
        });
    };
    // The import goes first and the bare calls second, as in the labels printed below, so a ratio
    // above 1 is what parsing and binding add.
    const bench::Ratio importRatio = bench::interleavedRatio(ImportRounds, import, calls, 0);

    QString error;
    // The path is put in as a string literal when the program is built. Without a description
    // there is neither a layout to write nor a query to compare with, so the bench stops here.
    const auto description = accounting::LoadPlatExportDescription(QStringLiteral(ERP_BANK_DESCRIPTION_FILE), error);
    if (!description) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir folder;
    accounting::PlatExportOutcome outcome;
    // Each round writes the same file name into the same folder, and outcome keeps the last
    // round's result for the check below.
    const auto exported = [&] {
        return bench::nanoseconds([&] {
            outcome =
                accounting::RunPlatExport(db, *description, QStringLiteral("platexport-2.txt"), QStringLiteral("2"), 3,
                                          ExportDate, QString(), folder.path(), [](int) { return true; });
        });
    };
    int fetched = 0;
    const auto fetch = [&] {
        return bench::nanoseconds([&] {
            data::Query q(db);
            // The statement comes from the description the export itself uses, so both sides read
            // the same rows. What is left in the ratio is the cost of forming and writing the
            // file.
            q.setSQL(description->sql);
            q.ParamByName(QStringLiteral("cdAccountClientSelf")).setAsInteger(3);
            // Both ends of the period are the same day, which limits the fetch to the filled
            // orders.
            q.ParamByName(QStringLiteral("DateStart")).setValue(ExportDate, data::FieldType::Date);
            q.ParamByName(QStringLiteral("DateStop")).setValue(ExportDate, data::FieldType::Date);
            q.Open();
            // Going to the end makes the query fetch every row, as the export has to, and makes
            // RecordCount the full number.
            q.Last();
            fetched = q.RecordCount();
        });
    };
    const bench::Ratio exportRatio = bench::interleavedRatio(ExportRounds, exported, fetch);
    // Both sides must have handled exactly the filled orders, or the ratio would compare unequal
    // work. An order already in the demo database for the same account and day would also fail
    // this test, which is why the date has to be one that only the fill uses.
    if (outcome.kind != accounting::PlatExportOutcome::Kind::Written || outcome.rows != Orders || fetched != Orders) {
        std::fprintf(stderr, "export: %d rows written (%s), %d fetched\n", outcome.rows, qPrintable(outcome.message),
                     fetched);
        return 1;
    }
    std::printf("%d orders imported (%d documents, %d clients); %d orders exported\n", Orders, counts.documents,
                counts.clients, outcome.rows);
    bench::printRatio("import_vs_calls", importRatio, "import", "bare calls");
    bench::printRatio("export_vs_fetch", exportRatio, "export", "fetch");
    std::printf("RESULT import_vs_calls=%.2f export_vs_fetch=%.2f\n", importRatio.median, exportRatio.median);
    // The global pointer is cleared while the module still exists; the module is destroyed when
    // main returns.
    shell::DrugDataModule = nullptr;
    return 0;
}
