// The material stock card of an item with 20 000 lines of one firm, half of
// them outgoing, each made from one of the incoming half: the card opened
// offscreen in the stock card's mode to its first painted page, against the
// same rows in the same order with the running rest as SUM() OVER, read
// whole through data::Query.
// Ends with: RESULT open_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/store_card_m.h"
#include "masterdata/store_card_m_form.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/reference_collector.h"

#include <QApplication>

#include <cstdio>

namespace {

// Loads pairs of an incoming and an outgoing line for one item and firm, then times two readers of
// them, each by its fastest round. The plain query runs to its last row, while the card is built,
// shown, painted and closed, so the ratio sets a first page against a whole read. The load must be
// finished before either is timed. The query has no date condition, so both cover the same lines
// only while every document date lies within the period given to the card.
constexpr int Pairs = 10000;
constexpr int Rounds = 5;
// Firm and Item also stand as the literals 1020 and 300000 in RawSelect; change them together, or
// the query reads other rows than the card.
constexpr int Firm = 1020;
constexpr int Item = 300000;

// The running rest adds lines of sign 1 and subtracts those of sign 2, in the same order as the
// final sort. Within a day sign 1 sorts first, so the rest climbs through the day's incoming lines
// and then falls through the outgoing ones. The correlated sum takes from an incoming line what
// its child lines used: 10 with one child of 4 leaves 6, and coalesce keeps the full quantity when
// there are no children.
const char *const RawSelect =
    "select L.cdMove, L.cdMoveParent, D.cdDocum, D.DocNumber, D.DocDate, D.cdClientSelf, CS.ClientShort, "
    "C.ClientShort, L.cdManufacturer, L.AddPrm, L.Price, L.PriceSCF, L.PriceRetail, "
    "iif(D.cdSignDocum = 1, L.HowMany, 0), iif(D.cdSignDocum = 2, L.HowMany, 0), MS.Msh, L.Summa, "
    "iif(D.cdSignDocum = 1, L.HowMany - coalesce((select sum(X.HowMany) from MoveList X where X.cdMoveParent = "
    "L.cdMove and X.cdMove <> L.cdMove), 0), 0), D.cdSignState, ST.SignState, D.cdSignDocum, SD.Name, "
    "L.Comment, L.Extended_Attr, "
    "sum(iif(D.cdSignDocum = 1, L.HowMany, -L.HowMany)) over (order by D.DocDate, D.cdSignDocum, L.cdMove) "
    "from DocumRef D join MoveList L on L.cdDocum = D.cdDocum "
    "left join ClientRef CS on CS.cdClient = D.cdClientSelf left join ClientRef C on C.cdClient = D.cdClient "
    "left join MshRef MS on MS.cdMsh = L.cdMsh left join SignStateRef ST on ST.cdSignState = D.cdSignState "
    "left join SignDocumRef SD on SD.cdSignDocum = D.cdSignDocum "
    "where D.cdClientSelf = 1020 and L.cdMain = 300000 and D.cdSignDocum in (1, 2) and D.cdSignState = 60 "
    "order by D.DocDate, D.cdSignDocum, L.cdMove";

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the module so that it is destroyed after it: locals go in reverse order, and
    // the module is opened on this copy's path.
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // The stock figures' triggers would refill the item after every line:
    // off for the load, which is not what is measured.
    for (const char *trigger : {"MOVELIST_STOCK", "DOCUMREF_STOCK"})
        db.ExecSQL(QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(trigger)));
    // The block below refers to this item by its key, so it goes in first. Pair i takes documents
    // 500000 + 2i and the number after it, so pair 3 has 500006 and 500007 and no two pairs
    // collide.
    db.ExecSQL(QStringLiteral("insert into MainRef (cdMain, Obozn, cdSign, cdSignSub, cdMsh) values (%1, "
                              "'Товар карточки', 14, 1401, 796)")
                   .arg(Item));
    // Day by day through a year: an incoming, then an outgoing from it.
    db.ExecSQL(QStringLiteral(
                   "execute block as declare i integer = 0; declare d integer; declare m integer; begin "
                   "while (i < %1) do begin "
                   "d = 500000 + 2 * :i; "
                   "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                   "cdClient) values (:d, 1, 60, 'П-' || :i, cast('2026-01-01' as timestamp) + :i / 30, %2, 1030); "
                   "insert into MoveList (cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible, SummaVisible) "
                   "values (:d, %3, 796, 10, 5, 50) returning cdMove into :m; "
                   "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                   "cdClient) values (:d + 1, 2, 60, 'Р-' || :i, cast('2026-01-01' as timestamp) + :i / 30, %2, 1031); "
                   "insert into MoveList (cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible, SummaVisible, "
                   "cdMoveParent) values (:d + 1, %3, 796, 4, 7, 28, :m); "
                   "i = i + 1; end end")
                   .arg(Pairs)
                   .arg(Firm)
                   .arg(Item));

    shell::TStoreVars context;
    shell::StoreVars = &context;
    // The period has to hold every loaded document. Thirty pairs share a day through the integer
    // division i / 30, so the last pair, 9999, falls 333 days after 1 January, on 30 November
    // 2026.
    context.SetStartDate(QStringLiteral("01.01.2026"));
    context.SetStopDate(QStringLiteral("31.12.2026"));
    context.SetcdClientSelf(Firm);
    views::InstallReferenceCollector();

    int rawRows = 0;
    const double raw = bench::bestNanoseconds(Rounds, [&] {
        data::Query q(db);
        q.setSQL(QLatin1String(RawSelect));
        q.Open();
        // Going to the last row makes each round pay for fetching the whole result, and lets the
        // count cover it.
        q.Last();
        rawRows = q.RecordCount();
    });

    // Firm, item, unit and period repeat the values used for the load and the context; a mismatch
    // would have the card look for other lines.
    views::TStoreCardParams params;
    params.Obozn = QStringLiteral("Товар карточки");
    params.cdMain = Item;
    params.cdClientSelf = Firm;
    params.cdMsh = 796;
    params.Msh = QStringLiteral("шт");
    params.FromDate = QStringLiteral("01.01.2026");
    params.ToDate = QStringLiteral("31.12.2026");
    params.FieldKind = QStringLiteral("MCARD");
    int shown = 0;
    // Each round makes a new card, and closing it is inside the timed part too.
    const double open = bench::bestNanoseconds(Rounds, [&] {
        auto card = views::TView::make<masterdata::TStoreCardM>(QStringLiteral("ID=-10000"), params);
        card->CreateForm(false);
        masterdata::TStoreCardMForm *form = card->CardForm();
        form->show();
        // repaint() draws at once, whereas show() alone could leave painting to an event loop that
        // never runs here.
        form->ListGr->repaint();
        // Read after the painting and before CloseForm(), so it tells how many rows the first page
        // needed.
        shown = form->ListQ->fetchedCount();
        card->CloseForm();
    });
    views::FreeReferenceCollector();

    std::printf("%d lines; raw read %.1f ms (%d rows), card open %.1f ms (%d rows fetched)\n", 2 * Pairs, raw / 1e6,
                rawRows, open / 1e6, shown);
    // A card opened in 30 ms against a raw read of 120 ms prints 0.25.
    std::printf("RESULT open_vs_raw=%.2f\n", open / raw);
    // StoreVars holds the address of context, a local of main(), so it is cleared before that
    // object goes.
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
