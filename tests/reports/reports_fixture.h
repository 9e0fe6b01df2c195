#pragma once

#include "platform/data/connection.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/error.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/ui/dialog_service.h"
#include "reports/drill_down_targets.h"
#include "reports/report_functions.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace reportstest {

// Latin words of three letters or more: what a Russian report must not show
// (codes such as "INN" of a column or a marker "Undefined(...)" of a failed
// value).
inline QStringList latinWords(const QStringList &texts)
{
    static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{3,}\\b"));
    QStringList found;
    for (const QString &t : texts)
        for (auto it = word.globalMatch(t); it.hasNext();)
            found << it.next().captured();
    return found;
}

// A private copy of the demo database as DURVABASE, a working context at
// ООО «Ромашка», dialogs answered by script, the drill-down registry fresh.
class ReportsFixture : public support::DatabaseTest
{
protected:
    void SetUp() override
    {
        module = std::make_unique<shell::TDrugDataModule>();
        shell::DrugDataModule = module.get();
        data::ConnectionParams params;
        params.database = databasePath();
        module->MainBase().setParams(params);
        module->MainBase().Open();
        shell::StoreVars = &storeVars;
        storeVars.SetStartDate(QStringLiteral("01.12.2026"));
        storeVars.SetStopDate(QStringLiteral("15.12.2026"));
        storeVars.SetcdClientSelf(1010);
        storeVars.SetcdClientGroup(2);
        ui::DialogService::instance().setAnswerer(&answerer);
        reports::DrillDownTargets::instance().Reset();
        reports::RegisterReportFunctions();
    }
    void TearDown() override
    {
        reports::DrillDownTargets::instance().Reset();
        shell::StoreVars = nullptr;
        shell::DrugDataModule = nullptr;
        module.reset();
    }

    // A module loaded from a body, its queries on DURVABASE.
    static std::unique_ptr<report::Module> loadModule(const QString &body)
    {
        auto m = std::make_unique<report::Module>();
        m->setQueryExecutor(std::make_shared<report::DataQueryExecutor>(*data::Connection::find(shell::kMainDatabase)));
        m->load(body.toUtf8());
        return m;
    }

    static QVariant select(const QString &sql, const shell::Bindings &bindings = {})
    {
        QVariant value;
        shell::SelectValue(sql, value, bindings);
        return value;
    }

    std::unique_ptr<shell::TDrugDataModule> module;
    shell::TStoreVars storeVars;
    ui::ScriptedAnswerer answerer;
};

} // namespace reportstest
