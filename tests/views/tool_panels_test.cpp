// The show and hide menu of a window's tool panels: heights, the two
// commands, items in tag order, hide strips, the stored state.
#include "views/tool_panels.h"

#include "controls/layout_store.h"
#include "controls/xml_node.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds a widget with what the panels code reads: the tag gives the menu order and the group, the
// hint gives the caption, and the object name starts the key of the stored state, as in
// FilterP_Visible. The parent owns the widget.
QWidget *panel(QWidget *parent, const char *name, int tag, const QString &hint)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    p->setProperty(views::kPanelTagProperty, tag);
    p->setToolTip(hint);
    return p;
}

// Writes a separator as "-", so one list comparison also checks where the separator stands.
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *item : menu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Returns the first item whose caption matches exactly, or null when there is none.
QAction *item(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Counts strips at any depth below the panel, so a strip left over from an earlier build would
// show up as 2.
int strips(const QWidget *p)
{
    int count = 0;
    for (const QWidget *child : p->findChildren<QWidget *>())
        if (child->property(views::kPanelTagProperty).toInt() == views::kHideStripTag)
            ++count;
    return count;
}

// A main window with a menu bar, a panels button and panels stacked in a
// column: two share tag 3, one has tag 0, one no hint.
class ToolPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *central = new QWidget(&form);
        auto *column = new QVBoxLayout(central);
        form.setCentralWidget(central);
        // The tag 3 panels are created before the tag 1 panel, so a menu in creation order would
        // differ from one in tag order.
        first = panel(central, "FilterP", 3, QStringLiteral("Фильтрация"));
        second = panel(central, "SearchP", 3, QStringLiteral("Поиск"));
        main = panel(central, "MainCommonP", 1, QStringLiteral("Основная"));
        untagged = panel(central, "UntaggedP", 0, QStringLiteral("Без тега"));
        unnamed = panel(central, "UnnamedP", 2, QString());
        for (QWidget *p : {first, second, main, untagged, unnamed}) {
            auto *row = new QHBoxLayout(p);
            auto *button = new QPushButton(QStringLiteral("Кнопка"), p);
            // Gives names such as FilterPBtn, by which the focus test finds a panel's button.
            button->setObjectName(p->objectName() + QStringLiteral("Btn"));
            row->addWidget(button);
            column->addWidget(p);
        }
        // A report parameter button carries a tag and a hint and is no panel.
        parameterButton = new QPushButton(QStringLiteral("Период"), main);
        parameterButton->setProperty(views::kPanelTagProperty, 5);
        parameterButton->setToolTip(QStringLiteral("Период отчета"));
        main->layout()->addWidget(parameterButton);
        // With one menu already on the bar, a test can tell that the panels menu is added after
        // it.
        form.menuBar()->addMenu(QStringLiteral("Файл"));
        panelsButton = new QToolButton(central);
        column->addWidget(panelsButton);
        form.resize(600, 400);
        // The window is shown and its events are processed so that the layouts give the panels
        // real heights before a build records them.
        form.show();
        QApplication::processEvents();
    }

    // Searches the bar on each call, so a test can fetch the current menu after a rebuild instead
    // of keeping an older pointer. Returns null before the first build.
    QMenu *panelsMenu() const
    {
        for (QAction *top : form.menuBar()->actions())
            if (top->text() == QStringLiteral("Панели"))
                return top->menu();
        return nullptr;
    }

    // Owns the widgets below through Qt's parent chain; the raw pointers are for access and must
    // not be deleted.
    QMainWindow form;
    QWidget *first = nullptr;
    QWidget *second = nullptr;
    QWidget *main = nullptr;
    QWidget *untagged = nullptr;
    QWidget *unnamed = nullptr;
    QPushButton *parameterButton = nullptr;
    QToolButton *panelsButton = nullptr;
};

TEST(ToolPanelHeightTest, ShowingAPanelWithoutLayoutFitsItsChildren)
{
    // The expected height is the lowest child edge plus 4: 4 + 24 + 4 = 32 for the button, and 30
    // + 21 + 4 = 55 once the combo reaches lower. In the last case the child's edge is already at
    // the recorded 40, and the height stays 40 instead of growing to 44.
    const struct
    {
        const char *what;
        QList<QRect> children; // the last one fills the panel when `filling`
        bool filling;
        int expected;
    } cases[] = {
        {"a button at top 4, 24 high", {QRect(4, 4, 60, 24)}, false, 32},
        {"and a combo at top 30, 21 high", {QRect(4, 4, 60, 24), QRect(70, 30, 80, 21)}, false, 55},
        {"a child filling it keeps the recorded 40", {QRect(0, 0, 200, 40)}, true, 40},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.resize(300, 200);
        QWidget *p = panel(&window, "ToolP", 1, QStringLiteral("Панель"));
        // The panel has no layout and its window has none either, so this geometry stands until
        // the panel is hidden or shown.
        p->setGeometry(0, 0, 200, 40);
        for (const QRect &r : c.children) {
            auto *child = new QComboBox(p);
            child->setGeometry(r);
        }
        window.show();
        QApplication::processEvents();
        views::BuildPanelsMenu(&window, nullptr, true, nullptr); // records 40, adds a strip
        views::HidePanel(p);
        // Hiding shrinks the panel to a line one pixel high, so the next step has to work the
        // height out again.
        EXPECT_EQ(p->height(), 1) << c.what;
        views::ShowPanel(p);
        EXPECT_EQ(p->height(), c.expected) << c.what;
        // The strip itself must neither be lost nor doubled by hiding and showing.
        EXPECT_EQ(strips(p), 1) << c.what;
    }
}

TEST_F(ToolPanelsTest, MenusListTheCommandsThenThePanelsInTagOrder)
{
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    QMenu *menu = panelsMenu();
    ASSERT_NE(menu, nullptr) << "a window without \"Панели\" gets one";
    EXPECT_EQ(form.menuBar()->actions().last(), menu->menuAction());
    // MainCommonP has tag 1 and comes first; FilterP and SearchP share tag 3 and keep their
    // creation order. The panel with tag 0 and the one without a hint get no item.
    const QStringList expected{"Показать все", "Скрыть все", "-", "Основная", "Фильтрация", "Поиск"};
    EXPECT_EQ(captions(menu), expected);
    ASSERT_NE(panelsButton->menu(), nullptr);
    EXPECT_EQ(captions(panelsButton->menu()), expected);

    // A second build replaces the first one's items and strips.
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    EXPECT_EQ(captions(panelsMenu()), expected);
    EXPECT_EQ(captions(panelsButton->menu()), expected);
    // Counts the menus by caption, because a rebuild that appended a second "Панели" would still
    // pass the caption checks above.
    int panelsMenus = 0;
    for (QAction *top : form.menuBar()->actions())
        panelsMenus += top->text() == QStringLiteral("Панели") ? 1 : 0;
    EXPECT_EQ(panelsMenus, 1);
    // Called after the second build, so 1 means the first build's strip was removed or reused.
    for (QWidget *p : {first, second, main})
        EXPECT_EQ(strips(p), 1) << p->objectName().toStdString();
    EXPECT_EQ(strips(untagged), 0);
    EXPECT_EQ(strips(unnamed), 0);
    EXPECT_FALSE(views::ToolPanels(&form).contains(parameterButton));
}

TEST_F(ToolPanelsTest, HideAllKeepsLinesAndPanelsOfOneTagGoTogether)
{
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    QMenu *menu = panelsMenu();
    // Taken while the panel is shown, to compare with the height after hiding, rebuilding and
    // showing.
    const int mainHeight = main->height();
    item(menu, QStringLiteral("Скрыть все"))->trigger();
    for (QWidget *p : {first, second, main}) {
        EXPECT_TRUE(p->isVisible()) << "a hidden panel stays as a line";
        EXPECT_EQ(p->height(), 1);
        EXPECT_FALSE(views::PanelShown(p));
    }
    // The bar's menu and the button's menu hold separate items, and both must show the new state.
    for (const QString &caption : {QStringLiteral("Основная"), QStringLiteral("Фильтрация"), QStringLiteral("Поиск")}) {
        EXPECT_FALSE(item(menu, caption)->isChecked());
        EXPECT_FALSE(item(panelsButton->menu(), caption)->isChecked());
    }
    // Panels that have no menu item are left alone by "Скрыть все"; otherwise the user would have
    // no item to bring them back.
    EXPECT_TRUE(views::PanelShown(untagged));
    EXPECT_TRUE(views::PanelShown(unnamed));

    // A rebuild while hidden keeps the height the panel had when shown.
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    // Fetched again, since the rebuild may have replaced the menu held so far.
    menu = panelsMenu();
    item(menu, QStringLiteral("Показать все"))->trigger();
    // Layouts settle through posted events, so the height is read only after these are processed.
    QApplication::processEvents();
    EXPECT_TRUE(views::PanelShown(main));
    // Allows one pixel less than before. A rebuild that had recorded the hidden height of 1 would
    // fail here.
    EXPECT_GE(main->height(), mainHeight - 1);

    // Either item of tag 3 hides and shows both panels of that tag.
    item(panelsButton->menu(), QStringLiteral("Поиск"))->trigger();
    // The item of SearchP was triggered in the button's menu, yet FilterP hides as well and the
    // item in the bar's menu loses its check.
    EXPECT_FALSE(views::PanelShown(first));
    EXPECT_FALSE(views::PanelShown(second));
    EXPECT_FALSE(item(menu, QStringLiteral("Фильтрация"))->isChecked());
    EXPECT_TRUE(views::PanelShown(main));
    // Now the other way round: the bar's item of FilterP shows both panels and checks the button's
    // item of SearchP.
    item(menu, QStringLiteral("Фильтрация"))->trigger();
    EXPECT_TRUE(views::PanelShown(first));
    EXPECT_TRUE(views::PanelShown(second));
    EXPECT_TRUE(item(panelsButton->menu(), QStringLiteral("Поиск"))->isChecked());
}

TEST_F(ToolPanelsTest, AHiddenPanelsControlsAreOutOfReach)
{
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    auto *button = first->findChild<QPushButton *>(QStringLiteral("FilterPBtn"));
    ASSERT_NE(button, nullptr);
    views::HidePanel(first);
    QApplication::processEvents();
    // What Tab may reach: the focus chain's visible, enabled Tab stops.
    const auto tabStops = [this] {
        QList<QWidget *> stops;
        // Qt's focus chain is a ring, so the walk ends when it comes back to the window.
        for (QWidget *w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                stops << w;
        return stops;
    };
    EXPECT_FALSE(tabStops().contains(button)) << "Tab reaches a hidden panel's button";
    // The button of a panel still shown must be found, which proves that the walk reaches panel
    // buttons at all.
    EXPECT_TRUE(tabStops().contains(second->findChild<QPushButton *>(QStringLiteral("SearchPBtn"))));
    // The hidden panel itself remains visible as a line, so Qt doesn't hide its children along
    // with it; they have to be hidden on their own.
    EXPECT_FALSE(button->isVisible());
    views::ShowPanel(first);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(ToolPanelsTest, TheStripsXHidesItsPanel)
{
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    auto *x = main->findChild<QLabel *>(QStringLiteral("HideStripX"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->text(), QStringLiteral("X"));
    EXPECT_EQ(x->toolTip(), QStringLiteral("Скрыть панель \"Основная\""));
    // The events go straight to the label, so the test doesn't depend on where the window lies on
    // the screen. The release reports no button held, as Qt does once the last button is up.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), x->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), x->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(x, &press);
    QApplication::sendEvent(x, &release);
    EXPECT_FALSE(views::PanelShown(main));
    // Hiding through the strip must update the menu just as a menu command does.
    EXPECT_FALSE(item(panelsMenu(), QStringLiteral("Основная"))->isChecked());
}

TEST_F(ToolPanelsTest, TheStateIsStoredAndAnyValueButOneHides)
{
    views::BuildPanelsMenu(&form, form.menuBar(), true, panelsButton);
    views::HidePanel(first);
    controls::XmlNode node(QStringLiteral("Form"));
    views::SavePanelsState(&form, node);
    // The default of -1 tells a missing value from a stored 0.
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("FilterP_Visible"), -1), 0);
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("MainCommonP_Visible"), -1), 1);
    // A panel with tag 0 isn't managed by the menu and leaves no entry in the stored state.
    EXPECT_EQ(node.find(QStringLiteral("UntaggedP_Visible")), nullptr);

    controls::XmlNode stored(QStringLiteral("Form"));
    // Both values reverse the present state: FilterP is hidden and gets 1, MainCommonP is shown
    // and gets 7, which hides it because only 1 means shown. SearchP gets no value.
    controls::WriteXmlInt(stored, QStringLiteral("FilterP_Visible"), 1);
    controls::WriteXmlInt(stored, QStringLiteral("MainCommonP_Visible"), 7);
    views::LoadPanelsState(&form, stored);
    EXPECT_TRUE(views::PanelShown(first));
    EXPECT_FALSE(views::PanelShown(main));
    EXPECT_TRUE(views::PanelShown(second)) << "a missing value keeps the panel as it is";
    // Loading must also bring the menu's check marks in line with the panels.
    EXPECT_TRUE(item(panelsMenu(), QStringLiteral("Фильтрация"))->isChecked());
    EXPECT_FALSE(item(panelsMenu(), QStringLiteral("Основная"))->isChecked());
}

} // namespace
