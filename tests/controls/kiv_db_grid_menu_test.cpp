/*
 * Drives the grid's popup menu by item tags and checks what each command does to the grid, its
 * query and the printed report. MenuPopup() brings the items up to date with the current state, so
 * tests call it after a change and before reading an item, while MenuItemClick() runs a command
 * directly. Dialogs are replaced by scripted answers and the print preview by a callback that
 * records the prepared pages. The previewer and the filter window hook are set through the class
 * and not the grid, so the tests that install them also clear them.
 */
#include "grid_commands_fixture.h"

#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_draw_conditions_editor.h"
#include "controls/kiv_print_db_grid.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/report/script_exp_list.h"
#include "platform/report/text_object.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using gridtest::GridCommandsTest;

namespace {

// The tags by which the grid finds its menu items and runs their commands. They must equal the
// grid's own numbers, and they are not contiguous, so a new entry needs its value written out.
enum {
    FilterOff = 1,
    FilterOn = 2,
    FilterConditions = 3,
    Print = 4,
    Columns = 5,
    Colouring = 6,
    Visibility = 7,
    Search = 11,
    Explain = 12,
    Landscape = 13,
    DefaultColouring = 14,
    Defaults = 15,
    Mark = 16,
    Excel = 17,
    Zeroes = 18,
    RowLines = 21
};

class GridMenuTest : public GridCommandsTest
{
protected:
    // Reports the tag when the grid has no such item, so that a failure inside a loop over tags
    // can be told apart.
    QAction &item(int tag)
    {
        QAction *action = grid->menuItem(tag);
        EXPECT_NE(action, nullptr) << tag;
        return *action;
    }
    bool enabled(int tag) { return item(tag).isEnabled(); }
};

// Walks one grid through its states in order: no query, open, editing, then marking. Each step
// relies on the state left by the one before.
TEST_F(GridMenuTest, ItemsFollowTheDataSetAndItsState)
{
    // without a query: nothing needs one
    grid->MenuPopup();
    for (int tag : {FilterOff, FilterOn, Search, Colouring, Defaults, Mark})
        EXPECT_FALSE(enabled(tag)) << tag;
    EXPECT_FALSE(item(FilterOff).isChecked());
    EXPECT_TRUE(enabled(Print));
    EXPECT_TRUE(enabled(Landscape));
    EXPECT_TRUE(enabled(Excel));
    EXPECT_TRUE(enabled(DefaultColouring));

    openGrid();
    grid->MenuPopup();
    EXPECT_TRUE(enabled(FilterOff));
    EXPECT_TRUE(item(FilterOff).isChecked());
    EXPECT_FALSE(item(FilterOn).isChecked());
    EXPECT_TRUE(enabled(Colouring));
    EXPECT_TRUE(enabled(Defaults));
    EXPECT_TRUE(enabled(Columns));
    EXPECT_TRUE(enabled(Visibility));
    // the conditions need the program's filter window
    EXPECT_FALSE(enabled(FilterConditions));
    // The hook is never run here; its presence alone enables the item on the next popup.
    controls::TKivQuery::setEditConditionsHook([](controls::TKivQuery &) { return false; });
    grid->MenuPopup();
    EXPECT_TRUE(enabled(FilterConditions));
    // The hook is static and would stay set for later tests.
    controls::TKivQuery::setEditConditionsHook(nullptr);

    // An edit in progress blocks the commands checked as disabled here. Restoring the default
    // colouring stays available, since that command cancels the edit itself.
    query->Edit();
    grid->MenuPopup();
    EXPECT_FALSE(enabled(Colouring));
    EXPECT_FALSE(enabled(Defaults));
    EXPECT_FALSE(enabled(Visibility));
    EXPECT_TRUE(enabled(DefaultColouring));
    query->Cancel();

    // marking needs the option and a key; the long caption stays until then
    EXPECT_EQ(item(Mark).text(), QStringLiteral("Выделить строку / Снять выделение"));
    // The option is added to the present ones, so the grid's other options stay as they were.
    grid->setObOptions(grid->obOptions() | controls::kdgMultySelect);
    grid->MenuPopup();
    EXPECT_EQ(item(Mark).text(), QStringLiteral("Выделить строку"));
    // The command toggles the mark of the current row, and the caption names the opposite action
    // once the menu is brought up to date.
    grid->MenuItemClick(Mark);
    grid->MenuPopup();
    EXPECT_EQ(item(Mark).text(), QStringLiteral("Снять выделение"));

    grid->MenuItemClick(Zeroes);
    grid->MenuItemClick(RowLines);
    grid->MenuPopup();
    EXPECT_FALSE(item(Zeroes).isChecked());
    EXPECT_FALSE(item(RowLines).isChecked());
}

TEST_F(GridMenuTest, SearchModeShortcutWorksWithoutTheMenu)
{
    openGrid();
    grid->setFocus();
    // The action is triggered before any MenuPopup(), as a shortcut would do it; only the tick
    // needs the later popup.
    item(Search).trigger();
    EXPECT_TRUE(grid->IncSearch());
    grid->MenuPopup();
    EXPECT_TRUE(item(Search).isChecked());
    EXPECT_EQ(item(Search).shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+F")));
}

// Three tries in order: a wrong code, a cancelled prompt and the right code. Only the last may
// open the editor.
TEST_F(GridMenuTest, ColouringEditorOpensOnlyForTheRightCode)
{
    openGrid();
    QString opened;
    const auto watchEditor = [&] {
        // The editor is modal, so the menu click does not return until it closes. The timer has to
        // be set before the click; it fires inside the editor's own event loop, notes the title
        // and closes the window.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
    };
    answers.answerInput(QStringLiteral("1111"));
    grid->MenuItemClick(Colouring);
    // No value stands for a prompt the user cancelled.
    answers.answerInput(std::nullopt);
    grid->MenuItemClick(Colouring);
    EXPECT_TRUE(opened.isEmpty());
    answers.answerInput(QStringLiteral("4827"));
    watchEditor();
    grid->MenuItemClick(Colouring);
    EXPECT_EQ(opened, QStringLiteral("Раскраска строк"));
    // Each click asks once, including those that were refused or cancelled.
    ASSERT_EQ(answers.inputs().size(), 3u);
    EXPECT_EQ(answers.inputs()[0].caption, QStringLiteral("Редактирование раскраски строк"));
    EXPECT_EQ(answers.inputs()[0].prompt, QStringLiteral("Пароль"));
    EXPECT_TRUE(answers.inputs()[0].password);
    EXPECT_TRUE(answers.messages().empty()); // a wrong code says nothing
}

TEST_F(GridMenuTest, ExplainUsesTheSelectedColumnsTitle)
{
    openGrid();
    controls::TKivDrawCondition &rule = grid->DrawConditions().Add();
    // The rule tests the column's title and not the row's data, so the answer depends on the
    // selected column: the price column gives the rule's comment, the name column the text for
    // ordinary colouring.
    rule.SetCondition(QStringLiteral("Заголовок = 'Цена'"));
    rule.SetComment(QStringLiteral("цена"));
    grid->setSelectedColumn(modelColumn("PRICE"));
    grid->MenuItemClick(Explain);
    grid->setSelectedColumn(modelColumn("NAME"));
    grid->MenuItemClick(Explain);
    EXPECT_EQ(answers.messageTexts(), QStringList({QStringLiteral("цена"), QStringLiteral("Обычная раскраска")}));
}

TEST_F(GridMenuTest, DefaultColouringComesBackAndCancelsAnEdit)
{
    openGrid();
    grid->DrawConditions().Add().SetCondition(QStringLiteral("True"));
    // Stores the layout while it holds one rule. Clearing the list afterwards changes only the
    // live grid, so the rule found at the end must come from the stored layout.
    grid->StoreLayout();
    grid->DrawConditions().Clear();
    query->Edit();
    grid->MenuItemClick(DefaultColouring);
    EXPECT_FALSE(query->isEditing());
    ASSERT_EQ(grid->DrawConditions().Count(), 1);
    EXPECT_EQ(grid->DrawConditions().GetItem(0).Condition(), QStringLiteral("True"));
}

// ---------------------------------------------------------------------------

class GridPrintTest : public GridCommandsTest
{
protected:
    // The previewer stands in for the preview window. It copies pages, fonts and texts out of the
    // report, which is only lent for the call, so tests can look at them after printing. If
    // preparing fails, the assertion leaves the callback early and the count of shown reports does
    // not grow.
    void SetUp() override
    {
        GridCommandsTest::SetUp();
        controls::TKivPrintDBGrid::setPreviewer([this](report::Report &r) {
            ASSERT_TRUE(r.prepare());
            pages = r.preparedReport().pages();
            fonts = r.preparedReport().fonts();
            texts.clear();
            for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                texts << r.preparedReport().pageTexts(p);
            ++shown;
        });
    }
    void TearDown() override
    {
        // The callback captured this fixture, so it must be gone before the fixture is.
        controls::TKivPrintDBGrid::setPreviewer(nullptr);
        GridCommandsTest::TearDown();
    }

    QList<report::PreparedPage> pages;
    QList<report::FontSpec> fonts;
    QStringList texts;
    int shown = 0;
};

TEST_F(GridPrintTest, PrintsThePrintableColumnsAndWritesEachRowOnce)
{
    // The grid's columns are read, changed and set back as a whole before the data opens. A column
    // drops out of the print either by its Printable flag or by a width of 0.
    auto columns = grid->Columns();
    columns[0].Printable = false; // ID left out
    columns[3].DisplayFormat = QStringLiteral("0.00");
    columns[5].Width = 0; // NOTE left out
    grid->SetColumns(columns);
    openGrid();
    // Moves to the second row first, so the test can tell that printing starts from the first
    // record and then returns the cursor to where it was.
    query->Next();
    grid->MenuItemClick(Landscape);
    ASSERT_EQ(shown, 1);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().landscape);
    for (const char *text : {"Наименование", "Количество", "Цена", "Дата", "Болт", "1234,50", "2,25", "05.03.2024"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains(QStringLiteral("Код")));
    EXPECT_FALSE(texts.contains(QStringLiteral("обычный")));
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 2); // the cursor comes back

    // The export list holds a title line and one line for each record. Every value is quoted and
    // followed by a semicolon, an empty value becomes \"\", and a quote inside a value is doubled,
    // as in the name that ends with an inch mark.
    EXPECT_EQ(report::ScriptExpList(),
              QStringList({QStringLiteral("\"Наименование\";\"Количество\";\"Цена\";\"Дата\";"),
                           QStringLiteral("\"Болт\";\"5\";\"1234,50\";\"05.03.2024\";"),
                           QStringLiteral("\"Труба 12\"\"\";\"15\";\"2,25\";\"\";"),
                           QStringLiteral("\"Гайка\";\"\";\"\";\"\";")}));

    grid->MenuItemClick(Print);
    EXPECT_FALSE(pages.front().landscape);
    EXPECT_EQ(report::ScriptExpList().size(), 4); // a new print starts the list again
}

TEST_F(GridPrintTest, PrintsTheVisibleColumnsWithEveryFigureWhole)
{
    // Changes the price before the grid opens, so the query reads the long figure. With the format
    // ,0.00 it prints with no-break spaces between the thousands and a decimal comma.
    exec(QStringLiteral("update items set price = 7537273.84 where id = 1"));
    auto columns = grid->Columns();
    columns[0].Visible = false; // the code column the user hid
    columns[3].DisplayFormat = QStringLiteral(",0.00");
    columns[3].Width = 20; // narrower than its figures on screen
    columns[4].Width = 15;
    columns[4].DisplayFormat = QStringLiteral("dd.mm.yyyy");
    grid->SetColumns(columns);
    openGrid();
    // Narrows the live header section too, because a width can come from the column settings or
    // from the user's dragging. The section is looked up by field, as its index need not equal the
    // column's position.
    grid->horizontalHeader()->resizeSection(grid->dataModel()->columnOf(query->FieldByName(QStringLiteral("PRICE"))),
                                            20); // the user's width: the print still shows the figure whole
    grid->MenuItemClick(Print);
    ASSERT_EQ(shown, 1);
    EXPECT_FALSE(texts.contains(QStringLiteral("Код")));
    ASSERT_FALSE(report::ScriptExpList().isEmpty());
    EXPECT_EQ(report::ScriptExpList().front(),
              QStringLiteral("\"Наименование\";\"Количество\";\"Цена\";\"Дата\";\"Примечание\";"))
        << "the hidden code column is left out";
    const struct
    {
        const char *text;
        const char *title;
    } figures[] = {{"7\u00a0537\u00a0273,84", "Цена"}, {"05.03.2024", "Дата"}};
    for (const auto &f : figures) {
        const QString text = QString::fromUtf8(f.text);
        const report::PreparedObject *cell = nullptr;
        const report::PreparedObject *title = nullptr;
        // Looks through all pages, and the last match wins. The pointers refer to the fixture's
        // copy of the pages, which stays unchanged until the next print.
        for (const report::PreparedPage &page : pages)
            for (const report::PreparedObject &o : page.objects) {
                if (o.text == text)
                    cell = &o;
                if (o.text == QString::fromUtf8(f.title))
                    title = &o;
            }
        ASSERT_NE(cell, nullptr) << f.text;
        ASSERT_NE(title, nullptr) << f.title;
        const report::FontSpec body{QStringLiteral("DejaVu Sans"), 8};
        // The small allowance absorbs rounding in the floating-point widths. The text is measured
        // in the 8 point body font, so a cell that kept its narrow screen width would fail.
        EXPECT_GE(cell->rect.width() + 1e-6, report::TextObject::textWidth(text, body))
            << f.text << ": the cell holds its figure on one line";
        // Title and figure must share one width, or the heading would not line up with its column.
        EXPECT_NEAR(title->rect.width(), cell->rect.width(), 1e-6);
    }
}

// An inventory number has no blank to wrap at: however narrow the grid
// shows it, it prints whole in the list's own font.
TEST_F(GridPrintTest, AWordWithoutBlanksPrintsWholeInAColumnNarrowerOnScreen)
{
    const QString number = QStringLiteral("ОС-0101/Ю-000123-А");
    exec(QStringLiteral("update items set name = '%1' where id = 1").arg(number));
    auto columns = grid->Columns();
    columns[1].Width = 30; // narrower on screen than the number
    grid->SetColumns(columns);
    openGrid();
    grid->MenuItemClick(Print);
    const report::PreparedObject *cell = nullptr;
    for (const report::PreparedPage &page : pages)
        for (const report::PreparedObject &o : page.objects)
            if (o.text == number)
                cell = &o;
    ASSERT_NE(cell, nullptr);
    // A printed object stores only an index into the report's font list, so the size actually used
    // is looked up there.
    const report::FontSpec font = fonts.value(cell->font);
    // The size must still be 8: the column has to grow, and shrinking the text to fit does not
    // count.
    EXPECT_DOUBLE_EQ(font.size, 8) << "the column is as wide as its longest word";
    EXPECT_LE(report::TextObject::textWidth(number, font), cell->rect.width() + 1e-6);
}

} // namespace

namespace {

// Pictures of the coloured grid, its menu, the colouring editor and the print
// preview, written only when ERP_SCREENSHOT_DIR names a folder.
TEST_F(GridMenuTest, ScreenshotsWhenAsked)
{
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOT_DIR");
    // Skips before any grid is opened, so an ordinary run writes no files.
    if (folder.isEmpty())
        GTEST_SKIP() << "ERP_SCREENSHOT_DIR not set";
    openGrid();
    // Two rules of different kinds: one depends on the row's quantity, the other on the column's
    // title, so the picture shows both coloured rows and a coloured column.
    controls::TKivDrawCondition &big = grid->DrawConditions().Add();
    big.SetCondition(QStringLiteral("Поле_Целое('QTY') > 10"));
    big.SetDefaultBackground(false);
    big.SetBackground(QColor(255, 220, 120));
    big.SetComment(QStringLiteral("Большие партии"));
    controls::TKivDrawCondition &price = grid->DrawConditions().Add();
    price.SetCondition(QStringLiteral("Заголовок = 'Цена'"));
    price.SetDefaultBackground(false);
    price.SetBackground(QColor(190, 230, 190));
    grid->grab().save(folder + QStringLiteral("/grid-coloured.png"));
    grid->MenuPopup();
    // The menu is opened with popup(), which returns at once, where exec() would wait for a
    // choice. The events are then processed so that it is drawn before the grab.
    grid->PopupMenu()->popup(grid->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    grid->PopupMenu()->grab().save(folder + QStringLiteral("/grid-menu.png"));
    grid->PopupMenu()->hide();
    // The editor works on the grid's own list of rules, so its window shows the two added above.
    controls::TKivDrawConditionsEditor editor(grid->DrawConditions());
    controls::TKivCollectionEditForm *window = editor.Open();
    window->show();
    QCoreApplication::processEvents();
    window->grab().save(folder + QStringLiteral("/colouring-editor.png"));
    editor.Close();
    // Here the previewer builds a real preview window. The window is local to the callback, so it
    // is gone before the report it points to.
    controls::TKivPrintDBGrid::setPreviewer([&](report::Report &r) {
        ASSERT_TRUE(r.prepare());
        report::PreviewWindow preview;
        preview.setReport(&r);
        preview.resize(900, 700);
        preview.show();
        QCoreApplication::processEvents();
        preview.grab().save(folder + QStringLiteral("/print-preview.png"));
    });
    grid->PrintGrid(true);
    // The callback refers to this test's locals and must not outlive them.
    controls::TKivPrintDBGrid::setPreviewer(nullptr);
}

} // namespace
