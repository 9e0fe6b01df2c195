#pragma once

#include "masterdata/attr_ref.h"
#include "masterdata/msh_new.h"
#include "masterdata/recalc_msh.h"
#include "masterdata/sign_ref.h"
#include "tests/masterdata/client_list_fixture.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace masterdatatest {

// The logged-in demo database with the units, coefficients, groups and
// parameters windows registered.
class UnitsTest : public ClientListTest
{
protected:
    void SetUp() override
    {
        ClientListTest::SetUp();
        masterdata::RegisterMshNew();
        masterdata::RegisterRecalcMsh();
        masterdata::RegisterSignRef();
        masterdata::RegisterAttrRef();
    }

    void TearDown() override
    {
        for (const char *name : {"TMshNew", "TRecalcMsh", "TSignRef", "TSignSubRef", "TAttrRef"})
            views::TEntryPoints::instance().Unregister(QLatin1String(name));
        ClientListTest::TearDown();
    }

    int count(const QString &sql) { return selectOne(QStringLiteral("select count(*) from (") + sql + ") T").toInt(); }

    // The window of the given class a modal choice shows and has not yet
    // answered, null when none.
    template <class Form>
    static Form *shownChoice()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<Form *>(w);
                form && form->isVisible() && form->Modal() && form->ModalResult() == 0)
                return form;
        return nullptr;
    }

    // Runs `body` on the next such window, looking for it a while.
    template <class Form>
    static void whenShown(std::function<void(Form &)> body, int tries = 300)
    {
        QTimer::singleShot(tries == 300 ? 0 : 10, [body = std::move(body), tries]() mutable {
            if (Form *form = shownChoice<Form>())
                body(*form);
            else if (tries > 0)
                whenShown<Form>(std::move(body), tries - 1);
        });
    }

    // "KEY=VALUE" of every row of a data set, in its order.
    static QStringList rows(data::DataSet &set, const char *key, const char *value)
    {
        QStringList out;
        for (set.First(); !set.Eof(); set.Next())
            out << set.FieldByName(QLatin1String(key))->AsString() + QLatin1Char('=')
                       + set.FieldByName(QLatin1String(value))->AsString();
        return out;
    }
};

} // namespace masterdatatest
