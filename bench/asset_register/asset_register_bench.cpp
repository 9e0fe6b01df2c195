// The inventory card register over 20 000 cards: the window opened offscreen
// to its first painted page (the register counts its rows, so the floor
// reads the same columns of every card through data::Query), and a Yes-load
// of a list of 1 000 cards into a document against 1 000 inserts of the same
// lines through one prepared data::Query in one transaction. Each figure is
// the median of interleaved rounds' ratios.
// Ends with: RESULT open_vs_raw=… load_vs_raw=…
#include "assets/inv_list.h"
#include "assets/inv_list_form.h"
#include "assets/registration.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int Cards = 20000;
// These cards are part of Cards, not added to it: the fill gives the last 1 000 to the second
// client, so LoadCards has to stay below Cards.
constexpr int LoadCards = 1000;
constexpr int OpenRounds = 25; // the window's open swings most from round to round
constexpr int LoadRounds = 9;
constexpr int Firm = 1010;
constexpr int LoadFirm = 1011;

// Every question answered Yes.
class YesAnswerer : public ui::DialogAnswerer
{
public:
    // The request is not looked at, so a message nobody expected is answered Yes as well and no
    // round waits for a person.
    ui::Button message(const ui::MessageRequest &) override { return ui::Button::Yes; }
    // A request for typed input gets no value at all, which is not the same as an empty string.
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
};

// The register's columns of the firm's cards in operation, from the tables:
// all 48 the window reads, the sort name, the repeated unit and account, the
// empty unit text and the life in years among them.
const QString RawSelect = QStringLiteral(
    "select cast(trim(coalesce(M.Named, '')) as varchar(254)), E.cdMain, M.Named, M.Obozn, E.DateIntro, M.cdMsh, "
    "M.cdMsh, '', E.CostBalans, E.Cost_Virgin, E.RestSum, E.UsefullTimeInMonths / 12.0, "
    "E.UsefullTimeInMonths, C.Client, E.cdSignInv, E.DateLiquid, P.Client, E.FlagCons, E.ConsDate, E.cdEconomy, "
    "E.cdBlnAcc, E.Account, E.WearBU2002, E.WearNUStart, E.cdMainGroup, E.cdClient, E.cdClientMAF, E.MobSign, "
    "E.MobGroup, E.Place, E.cdBlnAcc, E.Corpus, E.cdEquipKind, E.cdAmor, E.ConsGroup, E.TimeFree, A.NormAm, A.Amor, "
    "E.Shop_Tmp, E.CodeOKOF, C.ClientShort, E.RepairDate, E.Model, E.SerialNum, E.Kind_Credit, E.Metal, "
    "E.cdOS_GroupRef, G.Name "
    "from select_cdclientself(%1, 1) S join EquipRef E on E.cdClient = S.cdClientSelf "
    "join MainRef M on M.cdMain = E.cdMain join ClientRef C on C.cdClient = E.cdClient "
    "left join ClientRef P on P.cdClient = E.cdClientMAF and E.cdClientMAF <> 0 "
    "left join AmorRef A on A.cdAmor = E.cdAmor left join OS_GroupRef G on G.cdOS_Group = E.cdOS_GroupRef "
    "where E.cdSignInv in (0, 100) and E.DateLiquid is null order by M.Named, E.cdMain");

// Calls the selectable procedure and takes the key from the first column of its only fetched row.
// Both load sides call this before their clock starts, so making the document counts in neither
// figure.
int newDocument(data::Connection &db)
{
    data::Query q(db);
    q.setSQL(QStringLiteral("select CDDOCUM from OS_CREATE_REST_DOCUM ('TODAY', 1004, 0, 0, null, 0)"));
    q.Open();
    return q.Fields(0)->AsInteger();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the module and so destroyed after it: the database file outlives the object
    // opened on it.
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // 19 000 cards of ООО «Ромашка», 1 000 of ООО «Василёк».
    db.ExecSQL(
        QStringLiteral("execute block as declare i integer = 0; declare k integer; begin while (i < %1) do begin "
                       "k = 300000 + :i; "
                       "insert into mainref (cdmain, main, obozn, named, cdsign, cdmsh) values "
                       "(:k, 'Станок ' || :i, 'Станок ' || :i, 'ИН-' || lpad(:i, 6, '0'), 245, 796); "
                       "insert into equipref (cdmain, cdsigninv, cdclient, cdamor, costbalans, cost_virgin, "
                       "usefulltimeinmonths, dateintro) values (:k, 0, iif(:i < %2, 4032, 4035), 2, "
                       "1000 + mod(:i, 900), 1000 + mod(:i, 900), 84, '2024-01-01'); "
                       "i = i + 1; end end")
            .arg(Cards)
            .arg(Cards - LoadCards));

    // A local object reached through the global pointer. Code that reads StoreVars depends on it
    // from here on, so the pointer is set before any register is made and cleared before main
    // returns.
    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.12.2026"));
    context.SetStopDate(QStringLiteral("31.12.2026"));
    context.SetcdClientSelf(Firm);
    views::InstallReferenceCollector();
    assets::RegisterAssets(assets::Program::AssetDesk);
    YesAnswerer yes;
    ui::DialogService::instance().setAnswerer(&yes);

    int rawRows = 0;
    // The query object is new in every round, so preparing the statement is timed together with
    // fetching. Last() goes to the end of the result before RecordCount is read, which makes the
    // count that of the whole select and the time that of all its rows.
    const auto rawOpen = [&] {
        return bench::nanoseconds([&] {
            data::Query q(db);
            q.setSQL(RawSelect.arg(Firm));
            q.Open();
            q.Last();
            rawRows = q.RecordCount();
        });
    };
    int shown = 0;
    // Times the whole life of the window: making the view and the form, showing it, painting the
    // grid, counting the rows and closing it again.
    const auto open = [&] {
        return bench::nanoseconds([&] {
            auto list = views::TView::make<assets::TInvList>(QStringLiteral("ID=0"), 0);
            list->CreateForm(false);
            auto *form = dynamic_cast<assets::TInvListForm *>(list->Form());
            form->show();
            // repaint() paints at once instead of queuing a paint event, so the first page is
            // drawn inside the measured time although no event loop runs here.
            form->ListGr->repaint();
            shown = form->ListQ->RecordCount();
            list->CloseForm();
        });
    };
    // The window goes first and the floor second, the same order as the labels given to printRatio
    // below; swapping them would turn the ratio upside down.
    const bench::Ratio openRatio = bench::interleavedRatio(OpenRounds, open, rawOpen);
    // Not a floor: the register's procedure fetched bare, which tells the
    // window's own share from the procedure's.
    const auto procedure = [&] {
        return bench::nanoseconds([&] {
            data::Query q(db);
            q.setSQL(QStringLiteral("select * from SELECT_INVLIST (%1, 0, 100, 2, 0, 0, 0)").arg(Firm));
            q.Open();
            q.Last();
        });
    };
    // The raw select is timed again as this pair's partner, so both ratios stand on the same floor
    // and can be compared. For example, an open ratio of 3.0 beside a procedure ratio of 2.0 would
    // put about a third of the window's time outside the procedure.
    const bench::Ratio procedureRatio = bench::interleavedRatio(OpenRounds, procedure, rawOpen);

    // The floor: the lines the load writes, inserted by one prepared statement.
    const auto rawLoad = [&] {
        // Each round writes to a document of its own, because the lines are committed and stay in
        // the database for the rounds that follow.
        const int docum = newDocument(db);
        return bench::nanoseconds([&] {
            // Reading the cards is inside the measured time, as is preparing the insert: the floor
            // covers finding the lines as well as writing them.
            data::Query cards(db);
            cards.setSQL(QStringLiteral("select E.cdMain, E.CostBalans from select_cdclientself(%1, 1) S "
                                        "join EquipRef E on E.cdClient = S.cdClientSelf where E.cdSignInv = 0 "
                                        "and E.DateLiquid is null")
                             .arg(LoadFirm));
            cards.Open();
            data::Query insert(db);
            insert.setSQL(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, "
                                         "PriceVisible, SummaVisible) values (gen_id(gen_movelist, 1), :D, :M, 796, "
                                         "1, :P, :P)"));
            insert.Prepare();
            // One transaction spans all the inserts. A commit for each line would add its own cost
            // 1 000 times and raise the floor.
            db.StartTransaction();
            for (; !cards.Eof(); cards.Next()) {
                insert.ParamByName(QStringLiteral("D")).setValue(docum);
                insert.ParamByName(QStringLiteral("M")).setValue(cards.Fields(0)->Value());
                // P stands in the statement twice, as price and as sum. With a quantity of 1 the
                // two are equal: a card of cost 1 100 gives a price of 1 100 and a sum of 1 100.
                insert.ParamByName(QStringLiteral("P")).setValue(cards.Fields(1)->Value());
                insert.ExecSQL();
            }
            db.Commit();
        });
    };

    int loaded = 0;
    const auto load = [&] {
        // The register takes its firm from the context, while rawLoad names LoadFirm in its SQL.
        // Without this switch the two sides would load different cards.
        context.SetcdClientSelf(LoadFirm);
        const int docum = newDocument(db);
        double ns = 0;
        auto list = views::TView::make<assets::TInvList>(QStringLiteral("ID=0"), 0);
        // The click is queued before Select is called and runs once an event loop turns inside
        // that call. It works by reference on locals of this lambda, so it has to run before load
        // returns.
        QTimer::singleShot(0, [&] {
            auto *form = dynamic_cast<assets::TInvListForm *>(list->Form());
            // Only the click is timed. Making the list and showing it for the choice stay out of
            // the figure, which keeps it comparable with the inserts alone.
            ns = bench::nanoseconds([&] { form->SelectMIClick(); });
        });
        list->Select(docum);
        // Counted after the clock has stopped. The number printed at the end is the last round's;
        // anything but 1 000 would mean that the two sides did not write the same lines.
        data::Query q(db);
        q.setSQL(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(docum));
        q.Open();
        loaded = q.Fields(0)->AsInteger();
        // Puts back the firm that the rest of the program has set, so a register opened after a
        // load round shows the large list again.
        context.SetcdClientSelf(Firm);
        return ns;
    };
    const bench::Ratio loadRatio = bench::interleavedRatio(LoadRounds, load, rawLoad);

    // The answerer is a local object, so the service has to let go of its address before main
    // ends.
    ui::DialogService::instance().setAnswerer(nullptr);
    assets::ReleaseAssets();
    views::FreeReferenceCollector();
    // The first number counts the cards made for both firms. The next two are for Firm alone, of
    // whose cards the fill makes 19 000, and they should agree with each other.
    std::printf("%d cards; the raw select read %d rows, the register counted %d; the load wrote %d lines\n", Cards,
                rawRows, shown, loaded);
    bench::printRatio("open_vs_raw", openRatio, "register open", "raw open");
    bench::printRatio("procedure_vs_raw (the register's procedure alone)", procedureRatio, "procedure", "raw open");
    bench::printRatio("load_vs_raw", loadRatio, "register load", "raw load");
    std::printf("RESULT open_vs_raw=%.2f load_vs_raw=%.2f\n", openRatio.median, loadRatio.median);
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
