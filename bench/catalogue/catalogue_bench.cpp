// The text of a key through the reference catalogue against the floor of
// one select prepared once, on the demo database, taking turns in rounds
// (the figure is the median of the rounds' ratios):
//   collector  1 000 CityRef texts a round through TReferenceCollector::GetValue
//   prepared   the same select prepared once and run 1 000 times a round
//   load       making the catalogue from its compiled-in definition, once
//              (the program makes it once: a second one would register
//              its reference classes twice)
// Ends with: RESULT text_vs_prepared=… load_ms=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/catalogue/ref_module.h"
#include "views/reference_collector.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr int Texts = 1000; // a round's
constexpr int Rounds = 21;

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
    std::unique_ptr<views::TRefModule> catalogue;
    const double loadMs = bench::nanoseconds([&] { catalogue = std::make_unique<views::TRefModule>(); }) / 1e6;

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
    const auto collector = [&] {
        accepted = 0;
        return bench::nanoseconds([&] {
            for (int i = 0; i < Texts; ++i) {
                QString val;
                bool accept = false;
                views::ReferenceCollector().GetValue(QStringLiteral("CityRef"), code, val, accept, nullptr);
                accepted += accept ? 1 : 0;
            }
        });
    };

    data::Query floor(module->MainBase());
    floor.setSQL(QStringLiteral("select City from CityRef where cdCity = :code"));
    floor.Prepare();
    int found = 0;
    const auto prepared = [&] {
        found = 0;
        return bench::nanoseconds([&] {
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
        });
    };
    const bench::Ratio text = bench::interleavedRatio(Rounds, collector, prepared);

    catalogue.reset();
    views::FreeReferenceCollector();
    shell::DrugDataModule = nullptr;
    module.reset();
    shell::StoreVars = nullptr;

    std::printf("texts      %d of %d accepted a round, floor %d\n", accepted, Texts, found);
    std::printf("load       %8.2f ms\n", loadMs);
    bench::printRatio("text_vs_prepared", text, "collector", "prepared");
    std::printf("RESULT text_vs_prepared=%.3f load_ms=%.2f\n", text.median, loadMs);
    return accepted == Texts && found == Texts ? 0 : 1;
}
