// A new incoming invoice of 500 posted lines saved by its card (the header
// and its delivery row through the header's script, the lines through the
// lines' update object, the stock figures refilled by the triggers, the
// commit), against the same statements with the same values through
// prepared queries in one transaction. Each round saves a document of its own;
// the figure is the median of the rounds' ratios.
// Ends with: RESULT save_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "documents/in_card_new_doc.h"
#include "documents/in_card_new_form.h"
#include "documents/registration.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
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
#include <vector>

namespace {

constexpr int Lines = 500;
constexpr int Rounds = 9;
constexpr int Firm = 1010;

struct Goods
{
    int cdMain;
    int cdMsh;
    QString name;
    int cdSign;
};

// 500 goods items of their own, so that every line is a goods item of its own.
std::vector<Goods> makeGoods(data::Connection &db)
{
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into mainref (cdmain, obozn, cdsign, cdsignsub, cdmsh, nds) values "
                              "(300000 + :i, 'Товар накладной ' || :i, 10, 1001, 796, 20); i = i + 1; end end")
                   .arg(Lines));
    std::vector<Goods> list;
    data::Query q(db);
    q.setSQL(QStringLiteral("select cdMain, cdMsh, Obozn, cdSign from MainRef where cdMain >= 300000 order by cdMain"));
    for (q.Open(); !q.Eof(); q.Next())
        list.push_back(
            {q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsString(), q.Fields(3)->AsInteger()});
    return list;
}

// A new card with the lines posted as the pickers leave them, each filled by
// the card's goods-line operation and recalculated, before a save.
views::ViewPtr<views::TDocument> filledCard(const std::vector<Goods> &items)
{
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(1, 0, -1);
    document->CreateForm(false);
    auto *card = qobject_cast<documents::TInCardNewForm *>(document->Form());
    const views::TTradeCardForm::LineInsertScope scope(*card);
    for (int i = 0; i < Lines; ++i) {
        const Goods &g = items[i % items.size()];
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(g.cdMain));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(g.cdMsh));
        values.SetValue(QStringLiteral("Obozn"), rtl::Variant(g.name));
        values.SetValue(QStringLiteral("cdSign"), rtl::Variant(g.cdSign));
        values.SetValue(QStringLiteral("NDS"), rtl::Variant(20.0));
        values.SetValue(QStringLiteral("NDS_Prev"), rtl::Variant(-1.0));
        card->AddGoodsLine(*card->ListQ, *card->CardQ, values, 12.5 + i % 40, 0, false, false, 0, 1 + i % 17, 0, 0);
        card->ListQ->FieldByName(QStringLiteral("LINEPOS"))->setAsInteger(i + 1);
        card->ListQ->Post();
    }
    return document;
}

// One statement and the values of its parameters for each row it writes,
// taken from a card's records as its update objects take them.
struct Statement
{
    QString sql;
    std::vector<std::vector<QVariant>> rows;
};

std::vector<QVariant> valuesOf(data::Query &q, const data::DataSet &record)
{
    shell::fillParamsFromRecord(q.params(), record);
    std::vector<QVariant> values;
    for (int i = 0; i < q.ParamCount(); ++i)
        values.push_back(q.params()[i].Value());
    return values;
}

// The card's inserts with its values, for a document the card then drops.
std::vector<Statement> capture(documents::TInCardNewForm &card, data::Connection &db)
{
    std::vector<Statement> statements;
    for (const shell::ScriptStatement &s :
         shell::splitScript(card.CardUpd->GetSQL(data::UpdateKind::Insert), true, QLatin1Char('^'))) {
        data::Query q(db);
        q.setSQL(s.text);
        statements.push_back({s.text, {valuesOf(q, *card.CardQ)}});
    }
    data::Query line(db);
    line.setSQL(card.ListUpd->InsertSQL());
    Statement lines{card.ListUpd->InsertSQL(), {}};
    controls::TKivQuery &list = *card.ListQ;
    for (list.First(); !list.Eof(); list.Next())
        lines.rows.push_back(valuesOf(line, list));
    statements.push_back(std::move(lines));
    return statements;
}

// Closes a card without asking: what it still holds is dropped.
void discard(views::TDocument &document)
{
    auto *card = qobject_cast<documents::TInCardNewForm *>(document.Form());
    for (controls::TKivQuery *q : {card->ListQ, card->CardQ}) {
        q->Cancel();
        q->CancelUpdates();
    }
    document.CloseForm();
    QApplication::processEvents();
}

void rawSave(data::Connection &db, const std::vector<Statement> &statements)
{
    std::vector<std::unique_ptr<data::Query>> queries;
    for (const Statement &s : statements) {
        auto q = std::make_unique<data::Query>(db);
        q->setSQL(s.sql);
        q->Prepare();
        queries.push_back(std::move(q));
    }
    data::Transaction tr(db);
    for (size_t i = 0; i < statements.size(); ++i)
        for (const std::vector<QVariant> &row : statements[i].rows) {
            for (size_t p = 0; p < row.size(); ++p)
                queries[i]->params()[static_cast<int>(p)].setValue(row[p]);
            queries[i]->ExecSQL();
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
    shell::cdClientUserGlb = 1101;
    // A new invoice's supplier, as start-up reads it from the demo settings:
    // an invoice without one is refused.
    shell::cdClientStoreGlb = 1023;
    shell::DBIni = new shell::tDBIniFile;
    shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.12.2026"));
    context.SetStopDate(QStringLiteral("31.12.2026"));
    context.SetcdClientSelf(Firm);
    QMainWindow mainWindow;
    ui::setMainWindow(&mainWindow);
    ui::ScriptedAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);

    documents::RegisterDocuments();
    const std::vector<Goods> items = makeGoods(db);
    std::vector<double> raws, cards;
    // The first round warms the caches and is not counted; the card saves
    // before its floor in odd rounds, after it in even ones.
    for (int round = 0; round <= Rounds; ++round) {
        views::ViewPtr<views::TDocument> dropped = filledCard(items);
        const std::vector<Statement> statements =
            capture(*qobject_cast<documents::TInCardNewForm *>(dropped->Form()), db);
        discard(*dropped);
        views::ViewPtr<views::TDocument> saved = filledCard(items);
        auto *form = qobject_cast<documents::TInCardNewForm *>(saved->Form());
        bool ok = false;
        double raw = 0;
        if (round % 2 == 0)
            raw = bench::nanoseconds([&] { rawSave(db, statements); });
        const double card = bench::nanoseconds([&] { ok = form->Save(); });
        if (round % 2 == 1)
            raw = bench::nanoseconds([&] { rawSave(db, statements); });
        discard(*saved);
        if (!ok) {
            std::fprintf(stderr, "the card did not save\n");
            return 1;
        }
        if (round > 0) {
            raws.push_back(raw);
            cards.push_back(card);
        }
    }
    const bench::Ratio ratio = bench::pairedRatio(cards, raws);

    data::Query check(db);
    check.setSQL(QStringLiteral("select count(*) from MoveList L join DocumRef D on D.cdDocum = L.cdDocum "
                                "where D.cdSignDocum = 1 and D.cdDocum > 4201"));
    check.Open();
    std::printf("%d lines a document, %d rounds, %d lines written\n", Lines, Rounds, check.Fields(0)->AsInteger());
    bench::printRatio("save_vs_raw", ratio, "card", "raw");
    std::printf("RESULT save_vs_raw=%.2f\n", ratio.median);
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;
    delete shell::DBIni;
    shell::DBIni = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
