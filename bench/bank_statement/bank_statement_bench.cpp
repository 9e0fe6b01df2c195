// A bank statement of 2 000 lines: its card opened offscreen up to its first
// painted page with the totals shown, against the lines' procedure fetched to
// its end by a bare query; and 200 edited lines saved by the card, against
// the same procedure calls with the same values prepared once in one
// transaction. Each side is the best of its rounds.
// Ends with: RESULT open_vs_fetch=… save_vs_raw=…
#include "accounting/registration.h"
#include "accounting/write_card_new_form.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "masterdata/client_list.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "tests/support/scripted_answerer.h"
#include "tests/support/temporary_database.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Lines = 2000;
// Lines has to be a multiple of this number and more than it: editLines steps by their quotient,
// here 10.
constexpr int Edited = 200;
constexpr int Rounds = 5;
// The key of the statement itself. Its lines take the next keys, from 900001 to 902000, so that
// whole range must be free.
constexpr int Statement = 900000;
constexpr int Firm = 1010;
constexpr int User = 1101;

// The statement and its lines, income and expense by turns, on the firm's
// main account (2); no line has operations, so the postings check finds
// nothing to compare.
const char *const Fill =
    "execute block as\n"
    "declare i integer = 0;\n"
    "begin\n"
    "  insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdaccountclientself,\n"
    "                        cdclientuser, cdclientemployee)\n"
    "    values (%1, 23, 'Б-1', 'TODAY', %3, 2, %4, %4);\n"
    "  while (i < %2) do begin\n"
    "    insert into documref (cddocum, cdsigndocum, cddocumparent, docnumber, docdate, cdclientself, cdclient,\n"
    "                          cdaccountclientself, cdaccountclient, summadocumvisible, nds_p, ndsvisible,\n"
    "                          cdmoney, moneyrate, comment, cdclientuser, cdclientemployee)\n"
    "      values (%1 + 1 + :i, iif(mod(:i, 2) = 0, 24, 25), %1, :i, 'TODAY', %3, 4001, 2, 4001,\n"
    "              100 + mod(:i, 500), 20, (100 + mod(:i, 500)) / 6.0, 1, 1, 'Строка ' || :i, %4, %4);\n"
    "    i = i + 1;\n"
    "  end\n"
    "end";

const QString LinesSelect = QStringLiteral(
    "select cdDocum, DocDate, cdClient, cdClientSelf, SummaDocumVisible, NDSVisible, NDS_P, cdDocumParent,\n"
    "  cdSignDocum, DocNumber, cdEconomy, cdAccountClient, cdAccountClientSelf, Client, Economy, Comment, Prod_P,\n"
    "  ProdVisible, SummaDocumPrevVisible, cdClientWill, ClientWill, BIK, Account, SummaDocum, cdMoney, MoneyRate,\n"
    "  Money, MoneyRateObr, NDS, PROD, SummaDocumPrev, Debet, Credit, fl_Wrong_EP, SumDebetEP, SumVisDebetEP,\n"
    "  SumCreditEP, SumVisCreditEP, Error_Msg, SumDebet as SummaDebet, SumCredit as SummaCredit,\n"
    "  SumVisDebet as SummaVisDebet, SumVisCredit as SummaVisCredit, Document, cdDocumDog, DogovNamed\n"
    "from Select_BankWrite_List (:cdDocum)");

// The first argument, 23, is the document sign that Fill gives the statement. The fixed size keeps
// the painted area, and so the number of visible rows, the same in every round. The form is
// reached through the returned document, so the caller has to hold on to it.
views::ViewPtr<views::TDocument> openCard()
{
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(23, 0, Statement);
    document->CreateForm(false);
    document->Form()->resize(1280, 760);
    return document;
}

// The cast gives null for a form of another class, and the callers use the result at once, so sign
// 23 has to lead to this form. The pointer is of use only until the document's CloseForm.
accounting::TWriteCardNewForm *cardOf(views::TDocument &document)
{
    return qobject_cast<accounting::TWriteCardNewForm *>(document.Form());
}

// Edits every tenth line: its comment and its sum in the column of its type.
void editLines(accounting::TWriteCardNewForm &card, int round)
{
    controls::TKivQuery &list = *card.ListQ;
    // The line's operations below the grid need not follow every row here.
    list.DisableControls();
    int edited = 0;
    for (list.First(); !list.Eof() && edited < Edited; list.Next()) {
        // With 2 000 lines and 200 edits the step is 10, so the rows numbered 1, 11, 21 and so on
        // up to 1991 are taken. Each round picks by the same rule, which capture relies on.
        if (list.RecNo() % (Lines / Edited) != 1)
            continue;
        list.Edit();
        // Sign 24 is income and stands in the debit column; the other lines, sign 25, stand in the
        // credit column. Only the column that belongs to the line's type is changed.
        const bool income = list.FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger() == 24;
        data::Field *sum =
            list.FieldByName(income ? QStringLiteral("SUMMAVISDEBET") : QStringLiteral("SUMMAVISCREDIT"));
        // Adding to the present value, not setting a fixed one, makes the sum differ from the
        // stored one in every round.
        sum->setAsFloat(sum->AsFloat() + 1);
        // The round number makes the text new each time, and the check at the end of main finds
        // the last round's lines by it.
        list.FieldByName(QStringLiteral("COMMENT"))->setAsString(QStringLiteral("Изменена в круге %1").arg(round));
        list.Post();
        ++edited;
    }
    // Pairs with DisableControls above; without it the card would stay cut off from its list when
    // it is saved.
    list.EnableControls();
}

// The values the card's update object gives its modify statement, for each
// edited line, changed once more: replayed as they are, they would equal
// what the card has just saved, and the database's triggers skip a row
// whose sums did not change (no recount, no log entry), so the raw side
// would do less work than the card for the same lines.
std::vector<std::vector<QVariant>> capture(accounting::TWriteCardNewForm &card, data::Connection &db)
{
    // This query is never executed. It is given the modify statement so that its parameter list
    // can be filled and read, in the order rawSave will use.
    data::Query q(db);
    q.setSQL(card.ListUpd->ModifySQL());
    // -1 means that the statement has no such parameter, and the change further down is then left
    // out.
    int sumParam = -1;
    int commentParam = -1;
    for (int i = 0; i < q.ParamCount(); ++i) {
        if (q.params()[i].Name().compare(QStringLiteral("SUMMADOCUMVISIBLE"), Qt::CaseInsensitive) == 0)
            sumParam = i;
        else if (q.params()[i].Name().compare(QStringLiteral("COMMENT"), Qt::CaseInsensitive) == 0)
            commentParam = i;
    }
    std::vector<std::vector<QVariant>> rows;
    controls::TKivQuery &list = *card.ListQ;
    list.DisableControls();
    for (list.First(); !list.Eof(); list.Next()) {
        // Edited lines are known by their comment. Marks from earlier rounds are still in the
        // database, so the number stays at 200 only because every round edits the same rows; main
        // stops if it differs.
        if (!list.FieldByName(QStringLiteral("COMMENT"))->AsString().startsWith(QStringLiteral("Изменена")))
            continue;
        // The parameters are filled from the current row and copied out at once, as the next row
        // overwrites them.
        shell::fillParamsFromRecord(q.params(), list);
        std::vector<QVariant> values;
        for (int i = 0; i < q.ParamCount(); ++i)
            values.push_back(q.params()[i].Value());
        // If the card is about to write 101, the raw side writes 102, so its update finds a
        // changed sum after the card has saved.
        if (sumParam >= 0)
            values[static_cast<size_t>(sumParam)] = values[static_cast<size_t>(sumParam)].toDouble() + 1;
        if (commentParam >= 0)
            values[static_cast<size_t>(commentParam)] =
                values[static_cast<size_t>(commentParam)].toString() + QStringLiteral(" (прямо)");
        rows.push_back(std::move(values));
    }
    list.EnableControls();
    return rows;
}

// Values are bound by position, so sql must be the same statement capture read them from.
// Preparing and committing are both inside the measured time, as the caller times the whole call.
void rawSave(data::Connection &db, const QString &sql, const std::vector<std::vector<QVariant>> &rows)
{
    data::Query q(db);
    q.setSQL(sql);
    q.Prepare();
    data::Transaction tr(db);
    for (const std::vector<QVariant> &row : rows) {
        for (size_t p = 0; p < row.size(); ++p)
            q.params()[static_cast<int>(p)].setValue(row[p]);
        q.ExecSQL();
    }
    tr.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    db.ExecSQL(QString::fromUtf8(Fill).arg(Statement).arg(Lines).arg(Firm).arg(User));
    shell::cdClientUserGlb = User;
    shell::cdMoneyDefaultGlb = 1;
    // Created with new and held only by the global pointer, so the end of main has to delete it.
    shell::DBIni = new shell::tDBIniFile;
    shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetcdClientSelf(Firm);
    QMainWindow mainWindow;
    ui::setMainWindow(&mainWindow);
    ui::ScriptedAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);
    // The registrations come before the first openCard, which asks the document factory for a card
    // by its sign.
    views::InstallReferenceCollector();
    masterdata::RegisterClientList();
    accounting::RegisterAccounting();

    const double fetch = bench::bestNanoseconds(Rounds, [&] {
        data::Query q(db);
        q.setSQL(LinesSelect);
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(Statement);
        q.Open();
        q.Last();
    });
    int shown = 0;
    QString turnover;
    // The time runs from creating the document to closing it. Grabbing the card renders it into a
    // pixmap, which forces the painting without waiting for an event loop.
    const double open = bench::bestNanoseconds(Rounds, [&] {
        views::ViewPtr<views::TDocument> document = openCard();
        accounting::TWriteCardNewForm *card = cardOf(*document);
        (void)card->grab();
        shown = card->ListQ->RecordCount();
        // Read after the painting, so the printed income shows whether the totals had been filled
        // in by then.
        turnover = card->SummaDebetE->text();
        document->CloseForm();
        // Events left over from closing are handled within the round that caused them and do not
        // slow the next one.
        QApplication::processEvents();
    });

    // Larger than any real time, so the first round's figure always replaces it.
    double save = 1e300;
    double raw = 1e300;
    QString modifySql;
    // A round edits the lines, notes their values, saves through the card and then writes the
    // noted values with one step more. The order matters: the raw side must come second to find
    // the card's values stored, and what it commits is what the next round opens.
    for (int round = 0; round < Rounds; ++round) {
        views::ViewPtr<views::TDocument> document = openCard();
        accounting::TWriteCardNewForm *card = cardOf(*document);
        editLines(*card, round);
        // Copied out while the card is open, because rawSave runs after the card has been closed.
        modifySql = card->ListUpd->ModifySQL();
        const std::vector<std::vector<QVariant>> rows = capture(*card, db);
        if (static_cast<int>(rows.size()) != Edited) {
            std::fprintf(stderr, "%d lines edited, not %d\n", static_cast<int>(rows.size()), Edited);
            return 1;
        }
        bool ok = false;
        // Timed as a single run, since the edits can be saved only once: a repeat would have
        // nothing left to write. The best is taken over the outer rounds instead.
        save = std::min(save, bench::bestNanoseconds(1, [&] { ok = card->Save(); }));
        // The card is closed before the raw side writes to the same lines, so it takes no part in
        // that time.
        document->CloseForm();
        QApplication::processEvents();
        if (!ok) {
            std::fprintf(stderr, "the card did not save\n");
            return 1;
        }
        raw = std::min(raw, bench::bestNanoseconds(1, [&] { rawSave(db, modifySql, rows); }));
    }

    data::Query check(db);
    // Rounds count from 0, so the last one is 4. Matching the beginning of the comment is needed
    // because rawSave has by then put its own ending after the round number; 200 lines are
    // expected.
    check.setSQL(QStringLiteral("select count(*) from DocumRef where cdDocumParent = %1 and Comment starting with "
                                "'Изменена в круге %2'")
                     .arg(Statement)
                     .arg(Rounds - 1));
    check.Open();
    std::printf("%d lines shown, income %s; open %.1f ms, fetch %.1f ms; %d lines saved by the card %.1f ms, "
                "raw %.1f ms\n",
                shown, qPrintable(turnover), open / 1e6, fetch / 1e6, check.Fields(0)->AsInteger(), save / 1e6,
                raw / 1e6);
    // Each figure divides the best time of one side by the best of the other, not a median of
    // paired rounds. An open of 60 ms against a fetch of 40 ms would give 1.50.
    std::printf("RESULT open_vs_fetch=%.2f save_vs_raw=%.2f\n", open / fetch, save / raw);
    views::FreeReferenceCollector();
    // The window, like the context below, is a local object, so the global pointers to them are
    // cleared before main returns.
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;
    delete shell::DBIni;
    shell::DBIni = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
