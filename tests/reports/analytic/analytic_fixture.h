#pragma once

#include "controls/xml_node.h"
#include "masterdata/client_list.h"
#include "reports/analytic/analytic_form.h"
#include "reports/analytic/analytic_params.h"
#include "tests/views/logged_in_test.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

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

// The analytic window's own tests: its windows registered for the test and
// taken back after it.
class AnalyticWindowTest : public AnalyticTest
{
protected:
    void SetUp() override
    {
        AnalyticTest::SetUp();
        reports::analytic::RegisterAnalytic();
    }
    void TearDown() override
    {
        AnalyticTest::TearDown();
        reports::analytic::UnregisterAnalytic();
    }

    reports::analytic::TAnalyticForm *open()
    {
        const int before = static_cast<int>(forms().size());
        EXPECT_TRUE(views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TAnalytic"), {})));
        const std::vector<reports::analytic::TAnalyticForm *> now = forms();
        EXPECT_EQ(static_cast<int>(now.size()), before + 1);
        return now.empty() ? nullptr : now.back();
    }

    static std::vector<reports::analytic::TAnalyticForm *> forms()
    {
        std::vector<reports::analytic::TAnalyticForm *> result;
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *a = qobject_cast<reports::analytic::TAnalyticForm *>(f))
                result.push_back(a);
        return result;
    }

    static int groupRow(reports::analytic::TAnalyticForm &form, const QString &name)
    {
        for (size_t i = 0; i < form.Groups().size(); ++i)
            if (form.Groups()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    static void build(reports::analytic::TAnalyticForm &form, const QString &group, bool add)
    {
        form.SelectGroupRow(groupRow(form, group));
        form.DoAddBtn->setChecked(add);
        form.BuildPreparedBtnClick();
    }
};

} // namespace analytictest
