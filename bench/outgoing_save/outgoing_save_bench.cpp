// A new outgoing invoice of 500 lines of 7 pieces saved by its card in state
// 80, each item lying in 10 incoming lines of one piece: the header through
// its script, the lines through the lines' update object, each line split by
// the database over 7 incoming lines as fact lines, the rests, the stock
// figures and the commit; against the same header and the same 3 500 fact
// lines inserted by prepared queries in one transaction (the floor). One run
// of each. Ends with: RESULT save_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "documents/out_card_new_form.h"
#include "documents/registration.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_script.h"
#include "shell/services/store_vars.h"
#include "tests/support/scripted_answerer.h"
#include "tests/support/temporary_database.h"
#include "views/document.h"
#include "views/document_factory.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sets up the shell's globals and a stocked copy of the database, drives the real card form to a
// timed save, then replays what that save wrote as plain inserts. The floor cannot run first: its
// header values are taken from the open card and its lines from the rows the save left. Lines are
// copied by position, so one column list fixes the order in the select, in the buffered rows and
// in the insert's parameters. A wrong state, a failed save or an unexpected number of fact lines
// ends the program with 1 before any ratio is printed.
constexpr int Lines = 500;
// Has to stay within IncomingLines: 7 of an item's 10 single pieces are taken and 3 are left. The
// count of fact lines checked in main relies on each piece getting a line of its own.
constexpr int Pieces = 7;
constexpr int IncomingLines = 10; // of one piece, for every item
constexpr int Firm = 1010;
// The items take the keys 310000 to 310499; makeStock creates them and filledCard orders them by
// the same sum, so both must use this base.
constexpr int FirstItem = 310000;

// 500 goods items, each received in 10 incoming invoices of one piece.
void makeStock(data::Connection &db)
{
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into MainRef (cdMain, Obozn, cdSign, cdSignSub, cdMsh, NDS) values "
                              "(%2 + :i, 'Товар расхода ' || :i, 10, 1001, 796, 20); i = i + 1; end end")
                   .arg(Lines)
                   .arg(FirstItem));
    // Invoices 700000 to 700009, dated from 30 to 21 days ago, each holding one piece of every
    // item: 5 000 incoming lines. The items must exist already, as the lines refer to them by key.
    db.ExecSQL(QStringLiteral("execute block as declare d integer = 0; declare i integer; begin "
                              "while (d < %1) do begin "
                              "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                              "cdClientSelf, cdClient) values (%2 + :d, 1, 60, 'П-' || :d, "
                              "cast('TODAY' as date) - 30 + :d, %3, 1030); "
                              "i = 0; while (i < %4) do begin "
                              "insert into MoveList (cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible, "
                              "SummaVisible) values (%2 + :d, %5 + :i, 796, 1, 10, 10); i = i + 1; end "
                              "d = d + 1; end end")
                   .arg(IncomingLines)
                   .arg(700000)
                   .arg(Firm)
                   .arg(Lines)
                   .arg(FirstItem));
}

// A new card with its lines posted as the pickers leave them.
views::ViewPtr<views::TDocument> filledCard()
{
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(2, 0, -1);
    document->CreateForm(false);
    auto *card = qobject_cast<documents::TOutCardNewForm *>(document->Form());
    // Held until the function returns, so it covers the whole loop of added lines.
    const views::TTradeCardForm::LineInsertScope scope(*card);
    for (int i = 0; i < Lines; ++i) {
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(FirstItem + i));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(796));
        values.SetValue(QStringLiteral("Obozn"), rtl::Variant(QStringLiteral("Товар расхода %1").arg(i)));
        values.SetValue(QStringLiteral("cdSign"), rtl::Variant(10));
        values.SetValue(QStringLiteral("NDS"), rtl::Variant(20.0));
        values.SetValue(QStringLiteral("NDS_Prev"), rtl::Variant(-1.0));
        card->AddGoodsLine(*card->ListQ, *card->CardQ, values, 15, 0, false, false, 0, Pieces, 0, 0);
        // Set before Post so that the position goes in with the same row; positions run from 1 to
        // 500.
        card->ListQ->FieldByName(QStringLiteral("LINEPOS"))->setAsInteger(i + 1);
        card->ListQ->Post();
    }
    return document;
}

std::vector<QVariant> valuesOf(data::Query &q, const data::DataSet &record)
{
    // The query's SQL must be set before the call, since that is what gives it parameters. The
    // values come back in parameter order and the floor puts them in by index, so the same
    // statement text has to be used on both sides.
    shell::fillParamsFromRecord(q.params(), record);
    std::vector<QVariant> values;
    for (int i = 0; i < q.ParamCount(); ++i)
        values.push_back(q.params()[i].Value());
    return values;
}

// The 22 names are split at the commas to count the fields read back and to name the insert's
// parameters. A column added here is carried through both, but an expression containing a comma
// would break the split.
const QString kFactColumns = QStringLiteral(
    "CDMAIN, CDMSH, CDMSHMAIN, MSHRATE, CDMOVEPARENT, CDMOVEPARENTNEED, DOCHOWMANYVISIBLE, HOWMANYVISIBLE, "
    "PRICEBASEVISIBLE, DISCOUNT, PRICEVISIBLE, PRICESCFVISIBLE, NDS_P, NDSVISIBLE, SUMMAVISIBLE, SUMMASCFVISIBLE, "
    "SUMMNDSVISIBLE, CDMONEY, MONEYRATE, LINEPOS, CDMANUFACTURER, OPTIONS");

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    shell::cdClientUserGlb = 1101;
    shell::cdClientRoznicaGlb = 1031;
    shell::DBIni = new shell::tDBIniFile;
    shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
    shell::TStoreVars context;
    // Points at a local of main, and is therefore reset before main returns.
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.12.2026"));
    context.SetStopDate(QStringLiteral("31.12.2026"));
    context.SetcdClientSelf(Firm);
    QMainWindow mainWindow;
    ui::setMainWindow(&mainWindow);
    ui::ScriptedAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);
    documents::RegisterDocuments();
    makeStock(db);

    // The card: its save in state 80 splits every line over 7 incoming lines.
    views::ViewPtr<views::TDocument> saved = filledCard();
    auto *form = qobject_cast<documents::TOutCardNewForm *>(saved->Form());
    // The comparison holds only for a save in this state, so another default state stops the run
    // instead of giving a ratio for different work.
    if (form->CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->AsInteger() != 80) {
        std::fprintf(stderr, "a new invoice is not in state 80\n");
        return 1;
    }
    // The header's statements with the card's values, for the floor's own document.
    std::vector<std::pair<QString, std::vector<QVariant>>> header;
    // Captured while the card is still open, because the form is closed before the floor runs. The
    // query here only supplies the parameter list and is never executed.
    for (const shell::ScriptStatement &s :
         shell::splitScript(form->CardUpd->GetSQL(data::UpdateKind::Insert), true, QLatin1Char('^'))) {
        data::Query q(db);
        q.setSQL(s.text);
        header.emplace_back(s.text, valuesOf(q, *form->CardQ));
    }
    bool ok = false;
    const double card = bench::bestNanoseconds(1, [&] { ok = form->Save(); });
    const int document = saved->ID();
    saved->CloseForm();
    QApplication::processEvents();
    if (!ok || document <= 0) {
        std::fprintf(stderr, "the card did not save\n");
        return 1;
    }

    // The same fact lines as the save left them, each with its parent.
    std::vector<std::vector<QVariant>> facts;
    std::vector<int> heads; // the operation's index among the facts
    {
        data::Query q(db);
        // Sorting by CDMOVEPOST first keeps the rows of one operation together, which the grouping
        // in the loop needs; CDMOVE then decides which of them comes first.
        q.setSQL(QStringLiteral("select ") + kFactColumns
                 + QStringLiteral(", CDMOVE, CDMOVEPOST from MoveList where cdDocum = :D order by CDMOVEPOST, CDMOVE"));
        q.ParamByName(QStringLiteral("D")).setAsInteger(document);
        data::Transaction tr(db);
        const int n = static_cast<int>(kFactColumns.split(QLatin1Char(',')).size());
        int headAt = 0;
        int lastPost = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            std::vector<QVariant> row;
            for (int i = 0; i < n; ++i)
                row.push_back(q.Fields(i)->Value());
            const int post = q.Fields(n + 1)->AsInteger();
            // A new CDMOVEPOST starts a group, and its first row's index stands for the whole
            // group. If rows 0 to 6 share one value and row 7 brings another, heads holds 0 seven
            // times and then 7.
            if (post != lastPost) {
                lastPost = post;
                headAt = static_cast<int>(facts.size());
            }
            heads.push_back(headAt);
            facts.push_back(std::move(row));
        }
        q.Close();
        tr.commit();
    }
    if (facts.size() != static_cast<size_t>(Lines * Pieces)) {
        std::fprintf(stderr, "the save left %d fact lines, not %d\n", static_cast<int>(facts.size()), Lines * Pieces);
        return 1;
    }

    // The floor: the header and the fact lines by prepared inserts, parents set.
    const int rawDocument = 790001;
    // Prepared outside the timed part, so the floor's figure holds execution and commit but no
    // statement preparation.
    std::vector<std::unique_ptr<data::Query>> queries;
    for (const auto &[sql, values] : header) {
        auto q = std::make_unique<data::Query>(db);
        q->setSQL(sql);
        q->Prepare();
        queries.push_back(std::move(q));
    }
    data::Query insert(db);
    QStringList params;
    for (const QString &c : kFactColumns.split(QLatin1Char(',')))
        params << QLatin1Char(':') + c.trimmed();
    // K, D and P come first, which is why the copied columns start at parameter 3.
    insert.setSQL(QStringLiteral("insert into MoveList (CDMOVE, CDDOCUM, CDMOVEPOST, ") + kFactColumns
                  + QStringLiteral(") values (:K, :D, :P, ") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    insert.Prepare();
    const int firstKey = 9000000;
    const double raw = bench::bestNanoseconds(1, [&] {
        data::Transaction tr(db);
        for (size_t i = 0; i < header.size(); ++i) {
            const std::vector<QVariant> &values = header[i].second;
            for (size_t p = 0; p < values.size(); ++p)
                queries[i]->params()[static_cast<int>(p)].setValue(values[p]);
            // The captured values belong to the card's document; statements that have this
            // parameter are pointed at the floor's own key, others run unchanged.
            if (data::Param *key = queries[i]->params().FindParam(QStringLiteral("cdDocum")))
                key->setAsInteger(rawDocument);
            queries[i]->ExecSQL();
        }
        for (size_t i = 0; i < facts.size(); ++i) {
            const std::vector<QVariant> &row = facts[i];
            insert.ParamByName(QStringLiteral("K")).setAsInteger(firstKey + static_cast<int>(i));
            insert.ParamByName(QStringLiteral("D")).setAsInteger(rawDocument);
            // The old parent key is replaced by the new key of the group's first row: with
            // heads[i] of 7, rows 7 to 13 would get 9000007, the CDMOVE given to row 7.
            insert.ParamByName(QStringLiteral("P")).setAsInteger(firstKey + heads[i]);
            for (size_t p = 0; p < row.size(); ++p)
                insert.params()[static_cast<int>(p) + 3].setValue(row[p]);
            insert.ExecSQL();
        }
        tr.commit();
    });

    std::printf("%d lines of %d pieces, %d fact lines; card %.1f ms, raw %.1f ms\n", Lines, Pieces,
                static_cast<int>(facts.size()), card / 1e6, raw / 1e6);
    std::printf("RESULT save_vs_raw=%.2f\n", card / raw);
    // The main window and the store variables are locals that globals still point to, so the
    // pointers are cleared before the locals are destroyed.
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;
    delete shell::DBIni;
    shell::DBIni = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
