#pragma once

#include "controls/xml_node.h"
#include "masterdata/client_list.h"
#include "reports/analytic/analytic_params.h"
#include "tests/views/logged_in_test.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace analytictest {

// A fresh demo database logged in as the administrator (each test its own).
class AnalyticTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        masterdata::RegisterClientList(); // the firm edits' names
    }

    void TearDown() override
    {
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        logOut();
    }

    // Another demo user, with the firm references again.
    void switchUser(const User &user)
    {
        TearDown();
        logIn(user);
        masterdata::RegisterClientList();
    }

    int count(const QString &sql)
    {
        return selectOne(QStringLiteral("select count(*) from (") + sql + ") T (C)").toInt();
    }

    // Runs body on the next modal window of type W once it shows, trying
    // every 10 ms at most `tries` times.
    template <class W>
    static void whenModal(std::function<void(W &)> body, int tries = 500)
    {
        QTimer::singleShot(10, [body, tries] {
            if (auto *window = qobject_cast<W *>(QApplication::activeModalWidget()))
                body(*window);
            else if (tries > 0)
                whenModal<W>(body, tries - 1);
        });
    }

    // A test procedure of the owner's, with descriptions of its parameters
    // (name=description pairs).
    void createProcedure(const QString &ddl, const std::vector<std::pair<QString, QString>> &descriptions = {})
    {
        asOwner(ddl);
        for (const auto &[parameter, description] : descriptions)
            asOwner(QStringLiteral("COMMENT ON PARAMETER ") + parameter + QStringLiteral(" IS '") + description
                    + QStringLiteral("'"));
        asOwner(QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + ddl.section(QLatin1Char(' '), 2, 2)
                + QStringLiteral(" TO PUBLIC"));
    }
};

} // namespace analytictest
