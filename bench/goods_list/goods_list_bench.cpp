// The goods list over 100 000 items with the figures of one firm: the window
// opened offscreen to its first painted page, and a designation search for a
// text that about 1 % of the names hold, each against the first 50 rows of
// the same columns read from the tables with the same condition and order.
// The window opens as a new user's does, with the chain and the
// manufacturers on (the firm has no departments and no manufacturers'
// rows, so the figures are the firm's own); the search runs with both off.
// Each figure is the median of interleaved rounds' ratios.
// Ends with: RESULT open_vs_raw=… search_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/main_list.h"
#include "masterdata/main_list_form.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/reference_collector.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int Items = 100000;
constexpr int Rounds = 15;
constexpr int Firm = 1020;
const QString Needle = QStringLiteral("искомый");

// The list's own columns from the tables, as a plain select.
QString rawSelect(const QString &condition)
{
    return QStringLiteral(
               "select first 50 M.cdMain, M.Obozn, M.cdSign, S.Sign, M.cdSignSub, SS.SignSub, M.Comment, "
               "M.PlantCode, M.Named, M.BarCode, M.Designer, M.cdRight, R.Client, M.Articul, M.OboznCash, "
               "M.DesignerCountry, M.NDS, S.NDS, SS.NDS, M.cdMsh, MS.Msh, M.cdAkc, M.Akc, M.Collection, M.SelfSize, "
               "M.Gamma, H.HowManyRest, H.HowManyBill, H.HowManyPay, H.HowManyTransit, H.HowManyReserv, H.PriceIn, "
               "H.PriceInAverage, H.PriceInAverageRest, H.PricePlanOutLay, H.Price1, H.Price2, H.Price3, H.Price4, "
               "H.Price5, H.Price6, H.Price7, H.Ratio1, H.Ratio2, H.Ratio3, H.Ratio4, H.Ratio5, H.Ratio6, H.Ratio7, "
               "H.Options, H.cdClientFromPrice, H.PriceRetail, H.HowManyRest - H.HowManyReserv, H.HowManyOrdered, "
               "M.cdManufacturer "
               "from MainRef M join SignRef S on S.cdSign = M.cdSign join SignSubRef SS on SS.cdSignSub = "
               "M.cdSignSub join MshRef MS on MS.cdMsh = M.cdMsh left join ClientRef R on R.cdClient = M.cdRight "
               "left join MoveListHowMany H on H.cdMain = M.cdMain and H.cdClientSelf = %1 and H.cdManufacturer = 0 "
               "where M.cdMain > 0 %2 order by M.Obozn, M.cdMain")
        .arg(Firm)
        .arg(condition);
}

double rawRun(data::Connection &db, const QString &sql)
{
    return bench::nanoseconds([&] {
        data::Query q(db);
        q.setSQL(sql);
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
    // One name in a hundred holds the searched text.
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into mainref (cdmain, obozn, cdsign, cdsignsub, cdmsh, barcode) values "
                              "(200000 + :i, iif(mod(:i, 100) = 7, 'Искомый товар ', 'Товар ') || :i, 14, 1401, 796, "
                              "'47' || (1000000000 + :i)); "
                              "insert into movelisthowmany (cdmain, cdclientself, howmanyrest, pricein, price1) values "
                              "(200000 + :i, %2, mod(:i, 50), 10 + mod(:i, 7), 12 + mod(:i, 7)); "
                              "i = i + 1; end end")
                   .arg(Items)
                   .arg(Firm));

    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.12.2026"));
    context.SetStopDate(QStringLiteral("31.12.2026"));
    context.SetcdClientSelf(Firm);
    views::InstallReferenceCollector();

    const QString rawOpenSql = rawSelect(QString());
    const QString rawSearchSql =
        rawSelect(QStringLiteral("and position(upcasestr('%1') in upcasestr(M.Obozn)) > 0").arg(Needle));

    const QString listParams = QStringLiteral("cdClientSelf=%1").arg(Firm);
    int shown = 0;
    const auto open = [&] {
        return bench::nanoseconds([&] {
            auto list = views::TView::make<masterdata::TMainList>(listParams, 0);
            list->CreateForm(false);
            masterdata::TMainListForm *form = list->MainForm();
            form->show();
            form->ListGr->repaint();
            shown = form->ListQ->fetchedCount();
            list->CloseForm();
        });
    };
    const bench::Ratio openRatio = bench::interleavedRatio(Rounds, open, [&] { return rawRun(db, rawOpenSql); });

    auto list = views::TView::make<masterdata::TMainList>(listParams, 0);
    list->CreateForm(false);
    masterdata::TMainListForm *form = list->MainForm();
    form->SetUseChain(false);
    form->SetManufacturers(false);
    form->show();
    int found = 0;
    const auto search = [&] {
        return bench::nanoseconds([&] {
            form->Search(2, Needle);
            form->ListGr->repaint();
            found = form->ListQ->fetchedCount();
        });
    };
    const bench::Ratio searchRatio = bench::interleavedRatio(Rounds, search, [&] { return rawRun(db, rawSearchSql); });
    list->CloseForm();
    list.reset();
    views::FreeReferenceCollector();

    std::printf("%d items; the list opened with %d rows, the search found %d\n", Items, shown, found);
    bench::printRatio("open_vs_raw", openRatio, "list open", "raw open");
    bench::printRatio("search_vs_raw", searchRatio, "list search", "raw search");
    std::printf("RESULT open_vs_raw=%.2f search_vs_raw=%.2f\n", openRatio.median, searchRatio.median);
    shell::StoreVars = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
