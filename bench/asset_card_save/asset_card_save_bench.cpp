// A write-off given 500 cards by "Добавить список", every line edited and
// saved with CALC_WEAR "1", against the same statements and context values
// through prepared data::Querys in one transaction (the floor), each on a
// document of its own. The two take turns in rounds, each round on new
// documents (the card's deleted after its round, so its cards are offered
// again), and the figure is the median of the rounds' ratios.
// Ends with: RESULT save_vs_raw=…
#include "assets/inv_list_form.h"
#include "assets/os_card_form.h"
#include "assets/registration.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/document_factory.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr int Cards = 500;
constexpr int Firm = 1011;
constexpr int Rounds = 41;

// Every question answered Yes: the register loads its whole list.
class YesAnswerer : public ui::DialogAnswerer
{
public:
    ui::Button message(const ui::MessageRequest &) override { return ui::Button::Yes; }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
};

assets::TOsCardFormNew *openedCard()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *card = qobject_cast<assets::TOsCardFormNew *>(w); card && card->isVisible())
            return card;
    return nullptr;
}

// The register shown for the list, answered by loading everything.
void loadAllWhenShown()
{
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<assets::TInvListForm *>(w); form && form->isVisible())
                form->SelectMIClick();
    });
}

// Deleted rows are garbage until a reader collects them, and the engine's
// collector would do it in the middle of a later round: every table read
// once, untimed, collects them now.
void collectGarbage(data::Connection &db)
{
    data::Query tables(db);
    tables.setSQL(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and "
                                 "rdb$view_blr is null and rdb$relation_type = 0"));
    tables.Open();
    QStringList names;
    for (; !tables.Eof(); tables.Next())
        names << tables.Fields(0)->AsString();
    tables.Close();
    for (const QString &name : names) {
        data::Query count(db);
        count.setSQL(QStringLiteral("select count(*) from %1").arg(name));
        count.Open();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // 1 000 cards of ООО «Василёк»: 500 for the card, 500 for the floor.
    db.ExecSQL(
        QStringLiteral("execute block as declare i integer = 0; declare k integer; begin while (i < %1) do begin "
                       "k = 400000 + :i; "
                       "insert into mainref (cdmain, main, obozn, named, cdsign, cdmsh) values "
                       "(:k, 'Станок ' || :i, 'Станок ' || :i, 'СП-' || lpad(:i, 6, '0'), 245, 796); "
                       "insert into equipref (cdmain, cdsigninv, cdclient, cdamor, costbalans, cost_virgin, "
                       "usefulltimeinmonths, dateintro) values (:k, 0, iif(:i < %2, 1022, 1023), 2, "
                       "1000 + mod(:i, 900), 1000 + mod(:i, 900), 84, '2024-01-01'); "
                       "i = i + 1; end end")
            .arg(2 * Cards)
            .arg(Cards));

    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.12.2026"));
    context.SetStopDate(QStringLiteral("31.12.2026"));
    context.SetcdClientSelf(Firm);
    views::InstallReferenceCollector();
    assets::RegisterAssets(assets::Program::AssetDesk);
    YesAnswerer yes;
    ui::DialogService::instance().setAnswerer(&yes);

    // The card: a new write-off of the department 1022, its list loaded,
    // every line edited, then the save timed.
    int lines = 0;
    QString modify;
    const auto save = [&]() -> double {
        views::TView::Show(views::DocumentFactory().CreateDocument(111, 3, -1));
        QApplication::processEvents();
        assets::TOsCardFormNew *card = openedCard();
        if (!card) {
            std::fprintf(stderr, "no card\n");
            std::exit(1);
        }
        card->CardQ->Edit();
        card->CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(1022);
        loadAllWhenShown();
        card->NewListSBtnClick();
        lines = card->ListQ->RecordCount();
        for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next()) {
            card->ListQ->Edit();
            card->ListQ->FieldByName(QStringLiteral("SUMMABOOK"))->setAsFloat(10);
            card->ListQ->Post();
        }
        const double ns = bench::nanoseconds([&] { card->SaveBtnClick(); });
        modify = card->CardUpd->ModifySQL();
        const int saved = card->CardQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
        delete card;
        // A card is written off by one document: deleting this one offers
        // the same cards to the next round's.
        db.ExecSQL(QStringLiteral("execute procedure DocumDelete %1").arg(saved));
        collectGarbage(db);
        return ns;
    };

    // The floor: the same document's statements for 500 other cards, on a
    // document of its own each round.
    int docum = 990000;
    int rawLines = 0;
    const auto raw = [&] {
        ++docum;
        db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate) "
                                  "values (%1, 111, 1023, 3000, '2026-12-31')")
                       .arg(docum));
        db.ExecSQL(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible) "
                                  "select gen_id(gen_movelist, 1), %1, E.cdMain, 796, 1, E.CostBalans from EquipRef E "
                                  "where E.cdClient = 1023 and E.cdMain >= 400000")
                       .arg(docum));
        // The rows the floor writes, read before the clock runs.
        data::Query rows(db);
        rows.setSQL(QStringLiteral("select * from MoveList where cdDocum = %1 order by cdMove").arg(docum));
        rows.Open();
        rows.Last();
        rawLines = rows.RecordCount();
        return bench::nanoseconds([&] {
            data::Query setContext(db);
            setContext.setSQL(QStringLiteral("select rdb$set_context('USER_SESSION', cast(:N as varchar(80)), "
                                             "cast(:V as varchar(255))) from rdb$database"));
            const auto tell = [&](const char *wearDoc, const char *wear) {
                for (const auto &[name, value] : {std::pair{"CALC_WEAR_DOC", wearDoc}, std::pair{"CALC_WEAR", wear}}) {
                    setContext.ParamByName(QStringLiteral("N")).setValue(QLatin1String(name));
                    setContext.ParamByName(QStringLiteral("V")).setValue(QLatin1String(value));
                    setContext.Open();
                    setContext.Close();
                }
            };
            data::Query update(db);
            update.setSQL(modify);
            update.Prepare();
            tell("0", "1");
            db.StartTransaction();
            for (rows.First(); !rows.Eof(); rows.Next()) {
                shell::fillParamsFromRecord(update.params(), rows);
                update.ParamByName(QStringLiteral("SUMMABOOK")).setValue(10.0);
                update.ExecSQL();
            }
            db.Commit();
            tell("0", "0");
        });
    };
    // The floor's statements are the card's: one card saved first, untimed.
    save();
    const bench::Ratio ratio = bench::interleavedRatio(Rounds, save, raw);

    ui::DialogService::instance().setAnswerer(nullptr);
    assets::ReleaseAssets();
    views::FreeReferenceCollector();
    std::printf("%d lines, %d floor lines\n", lines, rawLines);
    bench::printRatio("save_vs_raw", ratio, "card save", "raw statements");
    std::printf("RESULT save_vs_raw=%.2f\n", ratio.median);
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
