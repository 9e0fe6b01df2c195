/*
 * Exercises the column editor, the visibility and totals editor and the local search on the shared
 * grid. The dialogs get the live grid or field by reference, so a click or a committed edit takes
 * effect at once, and the tests read the result from the grid's columns, the query's aggregates or
 * its current record. Tests on the shared query call openGrid first, then often set a shorter
 * column list to suit the case.
 */
#include "grid_commands_fixture.h"

#include "controls/kiv_db_col_vis_edit_form.h"
#include "controls/kiv_db_columns_edit_form.h"
#include "controls/kiv_db_local_search_form.h"
#include "controls/ob_context.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using controls::TKivDBColumnsEditForm;
using controls::TKivDBColVisEditForm;
using controls::TKivDBLocalSearchForm;
using gridtest::column;

namespace {

class GridDialogsTest : public gridtest::GridCommandsTest
{
protected:
    // Keeps the column order, so one comparison covers both which fields are there and where they
    // stand.
    static QStringList fieldsOf(const std::vector<controls::TKivColumnDesc> &columns)
    {
        QStringList names;
        for (const controls::TKivColumnDesc &c : columns)
            names << c.FieldName;
        return names;
    }
};

} // namespace

TEST_F(GridDialogsTest, AddAllAddsEveryFieldNoColumnShowsWithItsLabelAndPixelWidth)
{
    openGrid();
    query->FieldByName(QStringLiteral("QTY"))->setDisplayLabel(QStringLiteral("Кол-во"));
    // NAME is hidden but still has a column, so it must not be added twice. Only QTY, MADE and
    // NOTE are missing, and they go to the end in query order.
    grid->SetColumns({column("ID", "Код"), column("NAME", "Наименование", false), column("PRICE", "Цена")});
    TKivDBColumnsEditForm form(QStringLiteral("Columns"), *grid, nullptr);
    form.AddAllBtn->click();
    EXPECT_EQ(fieldsOf(grid->Columns()), (QStringList{"ID", "NAME", "PRICE", "QTY", "MADE", "NOTE"}));
    const controls::TKivColumnDesc &qty = grid->Columns()[3];
    EXPECT_EQ(qty.TitleCaption, QStringLiteral("Кол-во"));
    const int charWidth = grid->fontMetrics().averageCharWidth();
    // The field's display width counts characters and is turned into pixels with the grid's font:
    // 40 characters at 7 pixels each would give 280.
    EXPECT_EQ(grid->Columns()[5].Width, query->FieldByName(QStringLiteral("NOTE"))->DisplayWidth() * charWidth);
    EXPECT_EQ(form.ColumnsLB->count(), 6);
    EXPECT_EQ(form.ColumnsLB->item(3)->text(), QStringLiteral("3 - Кол-во"));
}

// With three columns the selection goes from 2 to 1, then to 0, and to -1 when the last one is
// deleted. At -1 the controls are emptied and the first page is disabled, as there is no column to
// edit.
TEST_F(GridDialogsTest, DeletingTheLastColumnSelectsTheNewLastAndTheOnlyOneEmptiesTheControls)
{
    openGrid();
    grid->SetColumns({column("ID", "Код"), column("NAME", "Наименование"), column("QTY", "")});
    TKivDBColumnsEditForm form(QStringLiteral("Columns"), *grid, nullptr);
    EXPECT_EQ(form.ColumnsLB->item(2)->text(), QStringLiteral("2 - QTY")); // an empty title shows the field
    form.selectColumn(2);
    form.DeleteBtn->click();
    EXPECT_EQ(form.selectedIndex(), 1);
    EXPECT_EQ(form.TitleE->text(), QStringLiteral("Наименование"));
    form.DeleteBtn->click();
    form.DeleteBtn->click();
    EXPECT_TRUE(grid->Columns().empty());
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_TRUE(form.TitleE->text().isEmpty());
    EXPECT_EQ(form.KindCB->currentIndex(), -1);
    EXPECT_FALSE(form.VisibleCB->isChecked());
    EXPECT_FALSE(form.Pages->widget(0)->isEnabled());
}

TEST_F(GridDialogsTest, EditsReachTheGridAndBadInputIsRefused)
{
    openGrid();
    grid->SetColumns({column("ID", "Код"), column("NAME", "Наименование")});
    // The owner window supplies the objects that can be chosen as contexts. It is declared before
    // the form, so it outlives it, and it deletes its two child objects.
    QWidget window;
    auto *context = new controls::TobContext(&window);
    context->setObjectName(QStringLiteral("NameCtx"));
    auto *other = new QObject(&window);
    other->setObjectName(QStringLiteral("NotCtx"));
    TKivDBColumnsEditForm form(QStringLiteral("Columns"), *grid, &window);
    EXPECT_EQ(form.ContextCB->findText(QStringLiteral("NameCtx")), 0);
    form.selectColumn(1);

    form.WidthE->setText(QStringLiteral("140"));
    // Setting the text alone changes nothing in the grid; leaving the control is what commits it.
    form.leaveControl(form.WidthE);
    EXPECT_EQ(grid->Columns()[1].Width, 140);
    form.TitleE->setText(QStringLiteral("  Имя  "));
    form.leaveControl(form.TitleE);
    EXPECT_EQ(grid->Columns()[1].TitleCaption, QStringLiteral("Имя"));
    EXPECT_EQ(form.ColumnsLB->item(1)->text(), QStringLiteral("1 - Имя"));

    form.WidthE->setText(QStringLiteral("12x"));
    // Input that is not a number throws before the column is touched, so the width stays at 140.
    EXPECT_THROW(form.leaveControl(form.WidthE), std::exception);
    EXPECT_EQ(grid->Columns()[1].Width, 140);

    form.ContextCB->setEditText(QStringLiteral("NotCtx"));
    try {
        form.leaveControl(form.ContextCB);
        ADD_FAILURE() << "a plain object was taken as a context";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("NotCtx is not a TobContext"));
    }
    form.ContextCB->setEditText(QStringLiteral("NameCtx"));
    form.leaveControl(form.ContextCB);
    EXPECT_EQ(grid->Columns()[1].Context, QStringLiteral("NameCtx"));
    // A name that matches no object clears the context without an error, unlike the name of an
    // object of the wrong type, which throws.
    form.ContextCB->setEditText(QStringLiteral("Nobody"));
    form.leaveControl(form.ContextCB);
    EXPECT_TRUE(grid->Columns()[1].Context.isEmpty());
    EXPECT_FALSE(form.ReadOnlyCB->isEnabled());
}

TEST_F(GridDialogsTest, ReorderingMovesTheColumnToTheTarget)
{
    openGrid();
    grid->SetColumns({column("ID", "Код"), column("NAME", "Наименование"), column("QTY", "Количество")});
    TKivDBColumnsEditForm form(QStringLiteral("Columns"), *grid, nullptr);
    // The second argument is the final position: ID, NAME, QTY becomes NAME, QTY, ID. The
    // selection follows the moved column.
    form.moveColumn(0, 2);
    EXPECT_EQ(fieldsOf(grid->Columns()), (QStringList{"NAME", "QTY", "ID"}));
    EXPECT_EQ(form.selectedIndex(), 2);
}

TEST_F(GridDialogsTest, VisibilitySwitchesShowingAndTotalsAtOnce)
{
    openGrid();
    grid->SetColumns({column("ID", "Код"), column("QTY", "Количество")});
    TKivDBColVisEditForm form(*grid);
    form.show();
    // Rows of this table run one ahead of the grid's columns, so row 1 stands for Columns()[0].
    // Cell column 1 switches showing, 2 printing and 3 the total.
    form.Grid->setCurrentCell(1, 1);
    QTest::keyClick(form.Grid, Qt::Key_Space);
    EXPECT_FALSE(grid->Columns()[0].Visible);
    EXPECT_FALSE(form.ticked(1, 1));

    EXPECT_FALSE(form.ticked(2, 3));
    form.Grid->setCurrentCell(2, 3);
    QTest::keyClick(form.Grid, Qt::Key_Space);
    EXPECT_TRUE(query->Aggregates().IndexOf(QStringLiteral("QTY")) >= 0);
    // The quantities are 5, 15 and null; the null adds nothing, so the total is 20.
    EXPECT_EQ(grid->footerText(grid->Columns()[1]).trimmed(), QStringLiteral("20"));
    // The second press removes the aggregate again, and the footer text goes with it.
    QTest::keyClick(form.Grid, Qt::Key_Space);
    EXPECT_EQ(query->Aggregates().Count(), 0);
    EXPECT_TRUE(grid->footerText(grid->Columns()[1]).isEmpty());
}

TEST_F(GridDialogsTest, VisibilityOverAPlainDataSetHasNoTotals)
{
    // A data set in memory is not a query and offers no aggregates. Toggling the total must
    // therefore do nothing, while the printing switch still works because it belongs to the
    // column.
    data::MemDataSet rows;
    rows.AddField(QStringLiteral("QTY"), data::FieldType::Integer, data::FieldKind::Data);
    rows.Open();
    rows.AppendRecord({5});
    controls::TKivDBGrid plain;
    plain.setDataSet(&rows);
    plain.SetColumns({column("QTY", "Количество")});
    TKivDBColVisEditForm form(plain);
    form.toggle(1, 3);
    EXPECT_FALSE(form.ticked(1, 3));
    form.toggle(1, 2);
    EXPECT_FALSE(plain.Columns()[0].Printable);
    plain.setDataSet(nullptr);
}

TEST_F(GridDialogsTest, LocalSearchWrapsForwardAndReportsNothingFoundBackward)
{
    openGrid();
    data::Field &name = *query->FieldByName(QStringLiteral("NAME"));
    TKivDBLocalSearchForm form(name, QString());
    EXPECT_EQ(form.ValueL->text(), name.DisplayLabel());
    // The search starts at the current record. From the last row nothing follows, so it wraps
    // round and finds "Болт" in row 1; a second search comes back to the same row, the only match,
    // without a message.
    query->Last();
    form.ValueE->setText(QStringLiteral("олт"));
    form.ForwardBtn->click();
    EXPECT_EQ(query->RecNo(), 1);
    form.ForwardBtn->click();
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_TRUE(answers.messageTexts().isEmpty());

    form.ValueE->setText(QStringLiteral("нет такого"));
    form.BackBtn->click();
    EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Не найдено!")});
    // A failed search must enable the controls again, or the grid would no longer follow the
    // query.
    EXPECT_FALSE(query->ControlsDisabled());
}

TEST_F(GridDialogsTest, ScreenshotsWhenAsked)
{
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ERP_SCREENSHOT_DIR not set";
    openGrid();
    TKivDBColumnsEditForm columns(QStringLiteral("Columns"), *grid, nullptr);
    columns.selectColumn(1);
    columns.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(columns.grab().save(folder + QStringLiteral("/columns-editor.png")));
    columns.Pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(columns.grab().save(folder + QStringLiteral("/columns-editor-reference.png")));
    columns.hide();
    // Added so that the picture shows a total that is ticked.
    query->Aggregates().Add(QStringLiteral("QTY"));
    TKivDBColVisEditForm visibility(*grid);
    visibility.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(visibility.grab().save(folder + QStringLiteral("/column-visibility.png")));
}
