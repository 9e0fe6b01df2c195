// 200 choices from one reference edit through the reference collector, over
// a list of 5 000 rows; each modal list is closed with OK by a timer:
//   first     the first choice: the view, its window and its query are made
//   resident  the mean of the later ones: the hidden window of the same name
//             and kind is shown again at its row
// Ends with: RESULT resident_vs_first=…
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

#include <cstdio>
#include <memory>

namespace {

constexpr int Choices = 200;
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

    views::InstallReferenceCollector();
    views::ReferenceCollector().RegisterReference(views::referClass<BenchRefer>());
    double first = 0;
    double later = 0;
    int accepted = 0;
    {
        controls::TKivRefEdit edit;
        edit.SetReferenceName(QStringLiteral("BenchRef"));
        for (int i = 0; i < Choices; ++i) {
            closeWithOk();
            QElapsedTimer t;
            t.start();
            edit.ButtonClick(1);
            const double ns = static_cast<double>(t.nsecsElapsed());
            (i == 0 ? first : later) += ns;
            accepted += edit.Accepted() ? 1 : 0;
        }
    }
    views::FreeReferenceCollector();
    shell::DrugDataModule = nullptr;
    module.reset();
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;

    const double resident = later / (Choices - 1);
    std::printf("choices   %d of %d accepted over %d rows\n", accepted, Choices, Rows);
    std::printf("first     %8.2f ms\n", first / 1e6);
    std::printf("resident  %8.2f ms mean of the later ones\n", resident / 1e6);
    std::printf("RESULT resident_vs_first=%.3f\n", resident / first);
    return accepted == Choices ? 0 : 1;
}
