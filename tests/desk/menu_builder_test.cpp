// A main window's menus and buttons as its table lays them out: items in
// the table's order, a sub menu for each run of items that name it, the
// layout rows between, the buttons of each bar by their positions.
#include "desk/menu_command_rows.h"
#include "desk/menu_commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace shell::commandrows;
using shell::ToolButton;
using shell::Visibility;

// One line a menu entry: its caption (or "-"), then what is not plain.
QStringList tree(const QList<QAction *> &items, const QString &indent = QString())
{
    // Each sub menu's lines follow its own entry, two spaces deeper, so the nested menus compare
    // as one flat list and a failure prints readably.
    QStringList lines;
    for (const QAction *a : items) {
        QString line = indent + (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The entry's own name and the sub menu's name print alike in brackets. A menu() row shows
        // its menu's name, while a sub menu made for a run of items has neither name and prints
        // its bare caption, as "Склад" does.
        if (!a->objectName().isEmpty())
            line += QStringLiteral(" [") + a->objectName() + QLatin1Char(']');
        if (a->menu() && !a->menu()->objectName().isEmpty())
            line += QStringLiteral(" [") + a->menu()->objectName() + QLatin1Char(']');
        if (!a->isVisible())
            line += QStringLiteral(" hidden");
        // toString() gives the portable form by default, so F10 reads the same on every platform.
        if (!a->shortcut().isEmpty())
            line += QStringLiteral(" key ") + a->shortcut().toString();
        // An action starts with the window-wide context, so this word marks just the keys that
        // were widened, such as F11 but not F10.
        if (a->shortcutContext() == Qt::ApplicationShortcut)
            line += QStringLiteral(" everywhere");
        // An unset property reads back as an invalid value, so a missing tag prints nothing while
        // a tag of 0 would still print.
        if (a->property("Tag").isValid())
            line += QStringLiteral(" tag ") + a->property("Tag").toString();
        lines << line;
        if (a->menu())
            lines << tree(a->menu()->actions(), indent + QStringLiteral("  "));
    }
    return lines;
}

// One static table serves both tests. The positions on "Bar" run 3, 1, 2 down the rows, so code
// that kept the rows' order would fail the button test. The last row has no item and must leave no
// trace in the menus.
const shell::MenuCommandSet &fixture()
{
    static const shell::MenuCommandSet set{
        .rows = {
            menu("Документы", "DocsMI", true),
            own(item("Все", "AllItem"), "All", {{"Third", "Bar", 3, "3"}}),
            own(sub("Склад", "Приход", "InItem"), "In", {{"First", "Bar", 1, "1"}}),
            own(sub("Склад", "Расход", "OutItem"), "Out"),
            separator(),
            // the same sub menu again, after a line: a new one
            own(sub("Склад", "Остатки", "RestItem"), "Rest"),
            submenu("Спирт", "SpiritMI", Visibility::AlcoholMode),
            own(sub("Спирт", "Цвет", "ColourItem"), "Colour"),
            shownBy(own(item("История", "HistoryItem"), "History"), Visibility::HistoryUser),
            separator("AdminLine", Visibility::Administrators),
            withKey(own(item("Выход", "ExitItem"), "Exit"), Qt::Key_F10),
            menu("Окна", "WindowsMI"),
            withKey(own(item("Главное", "MainItem"), "Main"), Qt::Key_F11, true),
            onBar(),
            own(item("Фирма", "FirmItem"), "Firm"),
            popup("ReportsPM"),
            tagged(own(item("Свод", "SumItem"), "Sum"), 17),
            // buttons alone, one the window's own
            own(noItem, "Second", {{"Second", "Bar", 2, "2", "второй"}, {"Own"}}),
        }};
    return set;
}

// The whole bar is compared at once, so a stray, missing or misplaced entry fails too. "Приход"
// and "Расход" share one "Склад"; the separator ends that run, so "Остатки" gets a second "Склад".
// Nothing here activates the window, and the entries with a visibility condition come out hidden.
// "Цвет" carries no mark of its own, as only its menu is hidden.
TEST(MenuBuilderTest, LaysTheMenusOutInTheTablesOrder)
{
    QMainWindow window;
    shell::buildMenus(window, fixture());
    EXPECT_EQ(tree(window.menuBar()->actions()), (QStringList{
                                                     "Документы [DocsMI]",
                                                     "  Все [AllItem]",
                                                     "  Склад",
                                                     "    Приход [InItem]",
                                                     "    Расход [OutItem]",
                                                     "  -",
                                                     "  Склад",
                                                     "    Остатки [RestItem]",
                                                     "  Спирт [SpiritMI] hidden",
                                                     "    Цвет [ColourItem]",
                                                     "  История [HistoryItem] hidden",
                                                     "  - [AdminLine] hidden",
                                                     "  Выход [ExitItem] key F10",
                                                     "Окна [WindowsMI]",
                                                     "  Главное [MainItem] key F11 everywhere",
                                                     "Фирма [FirmItem]",
                                                 }));
    // The pop-up belongs to the window, not to the bar.
    auto *popup = window.findChild<QMenu *>(QStringLiteral("ReportsPM"));
    // The next lines dereference the pointer, so a missing menu has to end the test here.
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), &window);
    EXPECT_EQ(tree(popup->actions()), QStringList{"Свод [SumItem] tag 17"});
}

// placeButtons is given a bar that exists already and leaves the making of each button to the
// callback. The order of the callback's calls is therefore the order on the bar, and that is what
// the test records.
TEST(MenuBuilderTest, PutsEachBarsButtonsInTheirPositions)
{
    QMainWindow window;
    auto *bar = new QToolBar(&window);
    // Has to equal the bar name in the table's button entries, which is how a button is matched to
    // its bar.
    bar->setObjectName(QStringLiteral("Bar"));
    window.addToolBar(bar);
    QStringList made;
    // The new button is parented to the bar it is handed, so the window frees it with the rest. A
    // null hint is recorded as "-", which tells a button without a hint from "Second", the one
    // that has its own.
    shell::placeButtons(window, fixture(), [&made](QToolBar *on, const ToolButton &button) {
        auto *b = new QToolButton(on);
        b->setObjectName(QLatin1String(button.name));
        b->setText(QString::fromUtf8(button.text));
        on->addWidget(b);
        made << QString::fromLatin1(button.name) + QLatin1Char(' ')
                    + QString::fromUtf8(button.hint ? button.hint : "-");
        return b;
    });
    // Not the rows' order; the window's own button is not made here.
    EXPECT_EQ(made, (QStringList{"First -", "Second второй", "Third -"}));
}

} // namespace
