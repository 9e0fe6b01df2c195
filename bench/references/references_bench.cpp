// Choices from one reference edit of its own kind through the reference
// collector, over a list of 5 000 rows, in twenty rounds of 10, each round
// with a collector of its own; each modal list is closed with OK by a timer:
//   first     a round's first choice: the view, its window and its query
//             are made
//   resident  the median of its later ones: the hidden window of the same
//             name and kind is shown again at its row
// The figure is the median of the rounds' ratios.
// Ends with: RESULT resident_vs_first=…
#include "bench/support/bench_support.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "views/reference_collector.h"
#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 20;
constexpr int ChoicesARound = 10; // 200 choices in all
constexpr int Rows = 5000;

class BenchListForm : public views::TViewListForm
{
public:
    BenchListForm()
    {
        setWindowTitle(QStringLiteral("Справочник"));
        ListQ->SetSQL(QStringLiteral("select CD, NAME from BENCHREF order by CD"));
        ListQ->setKeyField(QStringLiteral("CD"));
    }
    void Init(bool selectMode, bool &cancel) override
    {
        views::TViewListForm::Init(selectMode, cancel);
        if (!ListQ->Active())
            ListQ->Open();
        UpdateActions();
    }
};

class BenchRefer : public views::TViewList
{
public:
    BenchRefer(Token token, const QString &params)
        : TViewList(token, params)
    {
        SetKeyFieldName(QStringLiteral("CD"));
    }
    static QString ReferenceName() { return QStringLiteral("BenchRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
    {
        if (!IsZeroValue(cdVal, Val, Accept))
            QueryValue(QStringLiteral("select NAME from BENCHREF where CD = :K"), {{QStringLiteral("K"), cdVal}}, Val,
                       Accept);
    }
    QString ViewName() const override { return QStringLiteral("Справочник для замера"); }
    void StoreSelection() override
    {
        const controls::TKivQuery *q = static_cast<BenchListForm *>(Form())->ListQ;
        Values().SetValue(QStringLiteral("cdVal"), q->FieldByName(QStringLiteral("CD"))->AsInteger());
        Values().SetValue(QStringLiteral("Val"), q->FieldByName(QStringLiteral("NAME"))->AsString());
    }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<BenchListForm>(); }
};

// Presses OK in the modal list as soon as it is up.
void closeWithOk()
{
    QTimer::singleShot(0, [] {
        for (QObject *o : ui::ViewFormList::instance().forms())
            if (auto *list = qobject_cast<views::TViewListForm *>(o); list && list->isVisible()) {
                list->ListQ->Next(); // a choice somewhere else than the row it opened at
                list->SelectMIClick();
                return;
            }
        closeWithOk();
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TStoreVars storeVars;
    shell::StoreVars = &storeVars;
    QWidget mainWindow;
    ui::setMainWindow(&mainWindow);
    auto module = std::make_unique<shell::TDrugDataModule>();
    shell::DrugDataModule = module.get();
    data::ConnectionParams params;
    params.database = copy.path();
    module->MainBase().setParams(params);
    module->MainBase().Open();
    data::Connection &db = module->MainBase();
    db.ExecSQL(QStringLiteral("create table BENCHREF (CD integer not null primary key, NAME varchar(60))"));
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin"
                              " insert into BENCHREF values (:i, 'Клиент ' || :i); i = i + 1; end end")
                   .arg(Rows));

    // A round: a collector of its own, a first choice and the later ones
    // from the window it keeps; its ratio is the median later choice against
    // the first. The first round warms the caches and is not counted.
    std::vector<double> firsts, residents;
    int accepted = 0;
    for (int round = 0; round <= Rounds; ++round) {
        views::InstallReferenceCollector();
        views::ReferenceCollector().RegisterReference(views::referClass<BenchRefer>());
        std::vector<double> later;
        double first = 0;
        {
            controls::TKivRefEdit edit;
            edit.SetReferenceName(QStringLiteral("BenchRef"));
            // The kind names the window the collector keeps for this edit:
            // without one every choice makes its window anew.
            edit.SetReferenceKind(QStringLiteral("Замер"));
            for (int i = 0; i < ChoicesARound; ++i) {
                closeWithOk();
                const double ns = bench::nanoseconds([&] { edit.ButtonClick(1); });
                if (i == 0)
                    first = ns;
                else
                    later.push_back(ns);
                accepted += round > 0 && edit.Accepted() ? 1 : 0;
            }
        }
        views::FreeReferenceCollector();
        if (round == 0)
            continue;
        std::sort(later.begin(), later.end());
        firsts.push_back(first);
        residents.push_back(later[later.size() / 2]);
    }
    shell::DrugDataModule = nullptr;
    module.reset();
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;

    const bench::Ratio ratio = bench::pairedRatio(residents, firsts);
    std::printf("choices   %d of %d accepted over %d rows\n", accepted, Rounds * ChoicesARound, Rows);
    bench::printRatio("resident_vs_first", ratio, "resident (median of a round's later choices)", "first");
    std::printf("RESULT resident_vs_first=%.3f\n", ratio.median);
    return accepted == Rounds * ChoicesARound ? 0 : 1;
}
