// The text of a key through the reference catalogue against the floor of
// one select prepared once, on the demo database, in one run:
//   collector  10 000 CityRef texts through TReferenceCollector::GetValue
//   prepared   the same select prepared once and run 10 000 times
//   load       making the catalogue from its compiled-in definition
// Ends with: RESULT text_vs_prepared=… load_ms=…
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/catalogue/ref_module.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int Texts = 10000;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TStoreVars storeVars;
    shell::StoreVars = &storeVars;
    auto module = std::make_unique<shell::TDrugDataModule>();
    shell::DrugDataModule = module.get();
    data::ConnectionParams params;
    params.database = copy.path();
    module->MainBase().setParams(params);
    module->MainBase().Open();

    views::InstallReferenceCollector();
    QElapsedTimer loadTimer;
    loadTimer.start();
    auto catalogue = std::make_unique<views::TRefModule>();
    const double loadMs = static_cast<double>(loadTimer.nsecsElapsed()) / 1e6;

    data::Query probe(module->MainBase());
    probe.setSQL(QStringLiteral("select cdCity from CityRef order by cdCity"));
    probe.Open();
    if (probe.IsEmpty()) {
        std::fprintf(stderr, "no cities in the demo database\n");
        return 1;
    }
    const int code = probe.Fields(0)->AsInteger();
    probe.Close();

    int accepted = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Texts; ++i) {
        QString val;
        bool accept = false;
        views::ReferenceCollector().GetValue(QStringLiteral("CityRef"), code, val, accept, nullptr);
        accepted += accept ? 1 : 0;
    }
    const double collector = static_cast<double>(t.nsecsElapsed());

    data::Query floor(module->MainBase());
    floor.setSQL(QStringLiteral("select City from CityRef where cdCity = :code"));
    floor.Prepare();
    t.restart();
    int found = 0;
    for (int i = 0; i < Texts; ++i) {
        floor.ParamByName(QStringLiteral("code")).setValue(code);
        floor.Open();
        QString val;
        if (!floor.IsEmpty()) {
            val = floor.Fields(0)->AsString();
            floor.Next();
            found += floor.Eof() ? 1 : 0;
        }
        floor.Close();
    }
    const double prepared = static_cast<double>(t.nsecsElapsed());

    catalogue.reset();
    views::FreeReferenceCollector();
    shell::DrugDataModule = nullptr;
    module.reset();
    shell::StoreVars = nullptr;

    std::printf("texts      %d of %d accepted, floor %d\n", accepted, Texts, found);
    std::printf("collector  %8.2f us a text\n", collector / Texts / 1e3);
    std::printf("prepared   %8.2f us a text\n", prepared / Texts / 1e3);
    std::printf("load       %8.2f ms\n", loadMs);
    std::printf("RESULT text_vs_prepared=%.3f load_ms=%.2f\n", collector / prepared, loadMs);
    return accepted == Texts && found == Texts ? 0 : 1;
}
