#pragma once

#include "accounting/registration.h"
#include "controls/kiv_query.h"
#include "masterdata/client_list.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/views/documents_fixture.h"
#include "views/client_hooks.h"
#include "views/document_factory.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace accountingtest {

// A fresh demo database as DURVABASE, logged in as the demo administrator,
// the settings object, the client references and the accounting windows
// registered, and a working context in ООО «Ромашка» (1010).
class AccountingTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::InstallReferenceCollector();
        masterdata::RegisterClientList();
        accounting::RegisterAccounting();
    }

    void TearDown() override
    {
        views::FreeReferenceCollector();
        views::SetFirmChooser(nullptr);
        // Every card the accounting registers with the document factory, so
        // that the next case of the same program registers them again.
        for (const int type : {5, 21, 22, 23, 24, 25, 28, 29, 30, 31, 32, 45, 49, 50, 60, 61, 63, 65})
            views::DocumentFactory().Unregister(type);
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        DocumentsTest::TearDown();
    }

    using Bindings = std::vector<std::pair<QString, QVariant>>;

    // The first field of the first row, invalid when there is none.
    QVariant selectOne(const QString &sql, const Bindings &bindings = {})
    {
        data::Query q(db());
        q.setSQL(sql);
        for (const auto &[name, value] : bindings)
            q.ParamByName(name).setValue(value);
        q.Open();
        const QVariant value = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
        q.Close();
        return value;
    }

    int count(const QString &sql, const Bindings &bindings = {})
    {
        return selectOne(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") T"), bindings).toInt();
    }

    // One statement in a transaction of its own; throws data::Error.
    void exec(const QString &sql, const Bindings &bindings = {})
    {
        data::Query q(db());
        q.setSQL(sql);
        for (const auto &[name, value] : bindings)
            q.ParamByName(name).setValue(value);
        const bool own = !db().InTransaction();
        if (own)
            db().StartTransaction();
        try {
            q.ExecSQL();
        } catch (...) {
            if (own)
                db().Rollback();
            throw;
        }
        if (own)
            db().Commit();
    }

    void setOption(int firm, const QString &section, const QString &key, const QString &value)
    {
        shell::DBIni->SetOptString(firm, 0, QString(), QString(), QString(), 0, QString(), 0, section, key, value);
    }

    static QVariant date(int y, int m, int d) { return QDate(y, m, d); }

    // The open view window of type F, null when none.
    template <class F>
    static F *openForm()
    {
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *c = qobject_cast<F *>(f))
                return c;
        return nullptr;
    }

    // The card of a document as the factory makes it under a type, shown.
    template <class F>
    F *showDocument(int type, int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return openForm<F>();
    }

    void closeForms()
    {
        for (views::TViewForm *f : viewstest::openForms())
            delete f;
        viewstest::processEvents();
    }
};

// The top-level window of type F shown modally and not yet answered, null
// when none.
template <class F>
F *shownModal()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<F *>(w); form && form->isVisible() && form->Modal() && form->ModalResult() == 0)
            return form;
    return nullptr;
}

// The visible top-level window of type F, null when none.
template <class F>
F *shownForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<F *>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// Runs `body` on the next such window, looking for it a while.
template <class F>
void whenShown(std::function<void(F &)> body, int tries = 300)
{
    QTimer::singleShot(tries == 300 ? 0 : 10, [body = std::move(body), tries]() mutable {
        if (F *form = shownModal<F>())
            body(*form);
        else if (tries > 0)
            whenShown<F>(std::move(body), tries - 1);
    });
}

} // namespace accountingtest
