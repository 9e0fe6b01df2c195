#pragma once

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/client_list.h"
#include "masterdata/client_list_form.h"
#include "platform/data/field.h"
#include "tests/views/logged_in_test.h"
#include "views/client_hooks.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace masterdatatest {

// The logged-in demo database with the client references registered.
class ClientListTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override { logIn(kAdmin); }

    void logIn(const User &user)
    {
        LoggedInTest::logIn(user);
        masterdata::RegisterClientList();
    }

    void TearDown() override
    {
        m_view.reset();
        views::SetFirmChooser(nullptr);
        controls::TKivQuery::setEditConditionsHook(nullptr);
        logOut();
    }

    // The list window of a kind, prepared as the view prepares it, not shown.
    masterdata::TClientListForm &open(int kind, int showAll, bool selectMode = false)
    {
        m_view = views::TView::make<masterdata::TClientList>(QStringLiteral("ID=0"), kind, showAll);
        EXPECT_TRUE(m_view->CreateForm(selectMode));
        return *dynamic_cast<masterdata::TClientListForm *>(m_view->Form());
    }

    static int key(const data::DataSet &set) { return set.FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(); }

    views::ViewPtr<masterdata::TClientList> m_view;
};

// The text the grid shows for a field of the current row, as its column
// formats it; "?" when the grid has no column of that field.
inline QString shownText(const controls::TKivDBGrid &grid, const data::DataSet &set, const char *field)
{
    const int index = grid.IndexOfField(QLatin1String(field), false);
    if (index < 0)
        return QStringLiteral("?");
    const data::Field *f = set.FieldByName(QLatin1String(field));
    return grid.cellText(&grid.Columns().at(static_cast<size_t>(index)), f, f->Value());
}

// The client list window of a modal choice that is running and not yet
// answered, null when none.
inline masterdata::TClientListForm *shownClientList()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<masterdata::TClientListForm *>(w);
            form && form->isVisible() && form->Modal() && form->ModalResult() == 0)
            return form;
    return nullptr;
}

// Runs `body` on the next such window, looking for it a while.
inline void whenListShown(std::function<void(masterdata::TClientListForm &)> body, int tries = 300)
{
    QTimer::singleShot(tries == 300 ? 0 : 10, [body = std::move(body), tries]() mutable {
        if (masterdata::TClientListForm *list = shownClientList())
            body(*list);
        else if (tries > 0)
            whenListShown(std::move(body), tries - 1);
    });
}

} // namespace masterdatatest
