#pragma once

#include "assets/reference_module.h"
#include "assets/registration.h"
#include "masterdata/client_list.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/views/documents_fixture.h"
#include "views/client_hooks.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QDate>
#include <QVariant>

#include <utility>
#include <vector>

namespace assetstest {

// A fresh demo database as DURVABASE, logged in as the demo administrator,
// the firm references and the asset windows and references registered, and
// a working context in ООО «Ромашка» (1010).
class AssetsTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::InstallReferenceCollector();
        masterdata::RegisterClientList();
        assets::RegisterAssets(assets::Program::AssetDesk);
    }

    void TearDown() override
    {
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        assets::ReleaseAssets();
        for (const char *entry : {"TInvList", "TCarsRunM", "ShowRestFormDlg", "TInvGrCardOS.Create", "TInvCard.Create",
                                  "TInvCard.CreateByMain", "ShowAmortHistory", "CalcAmortOne", "DeleteAmort",
                                  "CorrectTaxAmort", "ResetAssetPosts", "CalcWearNU"})
            views::TEntryPoints::instance().Unregister(QLatin1String(entry));
        views::FreeReferenceCollector();
        views::SetFirmChooser(nullptr);
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        DocumentsTest::TearDown();
    }

    using Bindings = std::vector<std::pair<QString, QVariant>>;

    static assets::TdmReferenceModule &references() { return *assets::dmReferenceModule; }

    // The first field of the first row, invalid when there is none.
    QVariant value(const QString &sql, const Bindings &bindings = {})
    {
        data::Query q(db());
        q.setSQL(sql);
        for (const auto &[name, v] : bindings)
            q.ParamByName(name).setValue(v);
        q.Open();
        const QVariant result = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
        q.Close();
        return result;
    }

    int count(const QString &sql, const Bindings &bindings = {})
    {
        // One column, named here: a constant of the select has no name of its own.
        return value(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") T (C)"), bindings).toInt();
    }

    // One statement, committed; throws data::Error.
    void exec(const QString &sql, const Bindings &bindings = {})
    {
        data::Query q(db());
        q.setSQL(sql);
        for (const auto &[name, v] : bindings)
            q.ParamByName(name).setValue(v);
        q.ExecSQL();
    }

    // The keys of the first column, in order.
    std::vector<int> keys(const QString &sql, const Bindings &bindings = {})
    {
        data::Query q(db());
        q.setSQL(sql);
        for (const auto &[name, v] : bindings)
            q.ParamByName(name).setValue(v);
        q.Open();
        std::vector<int> result;
        for (; !q.Eof(); q.Next())
            result.push_back(q.Fields(0)->AsInteger());
        q.Close();
        return result;
    }
};

} // namespace assetstest
