/*
 * These tests cover a grid's row-colouring rules, which are Pascal-like expressions tried in list
 * order against a row and the title of the column being drawn. The tests open the fixture's grid,
 * set rules, then look at the index of the rule that matched, the font and colours it gave, the
 * painted pixels or the explanation shown. Expected values lean on the first three rows, whose QTY
 * is 5, 15 and NULL. The last two tests drive the rules through the editor and check that its
 * edits reach the same list the grid paints from.
 */
#include "grid_commands_fixture.h"

#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_draw_conditions_editor.h"
#include "platform/data/data_set_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <vector>

using controls::TKivDrawCondition;
using controls::TKivDrawConditions;
using gridtest::GridCommandsTest;

namespace {

struct RuleCase
{
    const char *name;
    // Order matters here: a rule's position is both its priority and the index that expected
    // refers to.
    std::vector<const char *> rules;
    const char *title;         // the column being drawn
    std::vector<int> expected; // the matching rule per row (QTY 5, 15, NULL), -1 none
};

class DrawConditionsTest : public GridCommandsTest
{
protected:
    TKivDrawConditions &rules() { return grid->DrawConditions(); }
    // Old rules are cleared first so that indexes restart at 0 and match positions in the given
    // list.
    void setRules(const std::vector<const char *> &texts)
    {
        rules().Clear();
        for (const char *text : texts)
            rules().Add().SetCondition(QString::fromUtf8(text));
    }
    // Runs one lookup as a fresh paint: the title is set after startPaint and before FindMatching,
    // since a rule may read it. No match is reported as -1, which no real index can equal.
    int matching(int row, const QString &title)
    {
        rules().startPaint();
        rules().setCurrentTitle(title);
        const TKivDrawCondition *rule = rules().FindMatching(row);
        return rule ? rule->Index() : -1;
    }
};

TEST_F(DrawConditionsTest, RulesMatchRowsFirstRuleWins)
{
    openGrid();
    // In the first case row 0 has QTY 5, so "> 10" fails and "> 1" gives index 1; row 1 has 15 and
    // stops at index 0; the null in row 2 reads as 0 and fails both, giving -1. Nulls differ by
    // type: a null integer compares as 0, but a null real makes its whole rule fail, so the row
    // falls through to the "True" rule instead of passing "< 5.0". Rules that do not compile are
    // skipped and leave later ones working.
    const RuleCase cases[] = {
        {"first of two true rules wins", {"Поле_Целое('QTY') > 10", "Поле_Целое('QTY') > 1"}, "Код", {1, 0, -1}},
        {"null quantity counts as 0", {"Поле_Целое('qty') = 0"}, "Код", {-1, -1, 0}},
        {"a column title names its field", {"Поле_Целое('Количество') > 10"}, "Код", {-1, 0, -1}},
        {"texts compare", {"Поле_Строковое('NAME') = 'Гайка'"}, "Код", {-1, -1, 0}},
        {"a null real fails the rule", {"Поле_Вещественное('PRICE') < 5.0", "True"}, "Код", {1, 0, 1}},
        {"the title colours one column", {"Заголовок = 'Наименование'"}, "Наименование", {0, 0, 0}},
        {"other columns stay plain", {"Заголовок = 'Наименование'"}, "Цена", {-1, -1, -1}},
        {"the field name ЗАГОЛОВОК is the title", {"Поле_Строковое('заголовок') = 'Цена'"}, "Цена", {0, 0, 0}},
        {"a syntax error stays silent, later rules work",
         {"Поле_Целое('QTY') >", "Поле_Целое('QTY') = 5"},
         "Код",
         {1, -1, -1}},
        {"a blank condition never matches", {"  ", "True"}, "Код", {1, 1, 1}},
        {"an unknown field reads empty", {"Поле_Строковое('NOSUCH') = ''"}, "Код", {0, 0, 0}},
        {"a second statement is refused",
         {"True; while true do begin end", "Поле_Целое('QTY') = 15"},
         "Код",
         {-1, 1, -1}},
        {"a pointer is refused", {"@ResultBool = nil"}, "Код", {-1, -1, -1}},
        {"one trailing semicolon is allowed", {"Поле_Целое('QTY') = 5;"}, "Код", {0, -1, -1}},
    };
    for (const RuleCase &c : cases) {
        // Every case shares the same assertion, so the trace is what names the failing one.
        SCOPED_TRACE(c.name);
        setRules(c.rules);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(matching(row, QString::fromUtf8(c.title)), c.expected[size_t(row)]) << "row " << row;
    }
    // Checked after all the cases, including those with broken rules: matching must not raise a
    // message, as it happens while cells are drawn.
    EXPECT_TRUE(answers.messages().empty());
}

TEST_F(DrawConditionsTest, ANamedFieldFollowsTheGridsColumnsAndEachGridReadsItsOwn)
{
    // A rule finds the field a name means once, and again whenever the
    // grid's columns change; a second grid's rule reads through its own.
    openGrid();
    // The first two rules name the field by column title and the third by field name, so a change
    // of titles can affect only the first two.
    setRules({"Поле_Целое('Количество') = 2", "Поле_Строковое('Количество') = '15'", "Поле_Целое('QTY') = 5"});
    const auto rows = [&] {
        std::vector<int> found;
        for (int row = 0; row < 3; ++row)
            found.push_back(matching(row, QStringLiteral("Код")));
        return found;
    };
    EXPECT_EQ(rows(), (std::vector<int>{2, 1, -1})); // "Количество" is QTY: 5, 15, null
    // The title moves from QTY to ID while the rule texts stay the same. Row 1 now has ID 2 and
    // matches rule 0 instead of rule 1; row 0 still matches rule 2, because QTY is named there
    // directly.
    grid->SetColumns({gridtest::column("ID", "Количество"), gridtest::column("QTY", "Штук")});
    EXPECT_EQ(rows(), (std::vector<int>{2, 0, -1})); // now ID: 1, 2, 3

    controls::TKivDBGrid other;
    other.SetColumns({gridtest::column("QTY", "Количество")});
    // Both grids share one query, so any difference in results comes from their columns alone.
    other.setQuery(query.get());
    other.DrawConditions().Add().SetCondition(QStringLiteral("Поле_Целое('Количество') = 15"));
    std::vector<int> otherRows;
    // matching() is tied to the fixture's grid, so the lookup is repeated here; the title is left
    // unset because this rule does not read it.
    for (int row = 0; row < 3; ++row) {
        other.DrawConditions().startPaint();
        const TKivDrawCondition *rule = other.DrawConditions().FindMatching(row);
        otherRows.push_back(rule ? rule->Index() : -1);
    }
    EXPECT_EQ(otherRows, (std::vector<int>{-1, 0, -1}));
    EXPECT_EQ(rows(), (std::vector<int>{2, 0, -1})); // the first grid's rules keep reading ID
}

TEST_F(DrawConditionsTest, ErrorsAreKeptUntilTheTextChangesAndCountFromTheConditionsStart)
{
    openGrid();
    setRules({"Поле_Целое('QTY') > @"});
    EXPECT_EQ(matching(0, {}), -1);
    // Positions count from 1 in the user's own text: "Поле_Целое('QTY') > " takes 20 characters,
    // so the "@" is at 21.
    EXPECT_EQ(rules().GetItem(0).compileError(), QStringLiteral("Ошибка не известный символ стр. 1 поз. 21"));
    rules().GetItem(0).SetCondition(QStringLiteral("Поле_Целое('QTY') > 10"));
    // The error is already gone before any row is matched against the new text.
    EXPECT_TRUE(rules().GetItem(0).compileError().isEmpty());
    EXPECT_EQ(matching(1, {}), 0);
    rules().GetItem(0).SetCondition(QStringLiteral("Поле_Целое('QTY') > 1"));
    // Row 0 has QTY 5, which fails the former "> 10" and passes "> 1", so a match shows that the
    // new text is in use.
    EXPECT_EQ(matching(0, {}), 0); // recompiled
}

TEST_F(DrawConditionsTest, ApplyToTakesTheRulesLookWithTheGridFontSize)
{
    openGrid();
    QFont gridFont = grid->font();
    // 11 differs from both the cell's 9 and the rule's 20, so the size checks below can tell which
    // font the size came from.
    gridFont.setPointSize(11);
    grid->setFont(gridFont);
    TKivDrawCondition &background = rules().Add();
    background.SetCondition(QStringLiteral("Поле_Целое('QTY') = 5"));
    background.SetDefaultBackground(false);
    background.SetBackground(Qt::yellow);
    QFont big(QStringLiteral("DejaVu Serif"), 20);
    big.setBold(true);
    TKivDrawCondition &font = rules().Add();
    font.SetCondition(QStringLiteral("Поле_Целое('QTY') = 15"));
    font.SetDefaultFont(false);
    font.SetFont(big, Qt::red);

    QFont cellFont(QStringLiteral("DejaVu Sans"), 9);
    cellFont.setItalic(true);
    QColor text = Qt::black, color = Qt::white;
    // ApplyTo changes the font and both colours in place and returns whether a rule matched. Row 0
    // matches the background rule, which keeps the default font, so only the background and the
    // point size change.
    ASSERT_TRUE(rules().ApplyTo(cellFont, text, color, 0, {}));
    EXPECT_EQ(color, QColor(Qt::yellow));
    EXPECT_EQ(text, QColor(Qt::black));
    EXPECT_TRUE(cellFont.italic()); // the cell keeps its own font, at the grid's size
    EXPECT_EQ(cellFont.pointSize(), 11);

    rules().startPaint();
    // Font and background are reset so that results from row 0 cannot pass for those of row 1.
    cellFont = QFont(QStringLiteral("DejaVu Sans"), 9);
    color = Qt::white;
    // Row 1 matches the font rule: bold and red come from it, the size 20 gives way to the grid's
    // 11, and the background stays as passed in.
    ASSERT_TRUE(rules().ApplyTo(cellFont, text, color, 1, {}));
    EXPECT_EQ(color, QColor(Qt::white));
    EXPECT_EQ(text, QColor(Qt::red));
    EXPECT_TRUE(cellFont.bold());
    EXPECT_EQ(cellFont.pointSize(), 11);

    rules().startPaint();
    // The null QTY reads as 0, which equals neither 5 nor 15.
    EXPECT_FALSE(rules().ApplyTo(cellFont, text, color, 2, {}));
}

TEST_F(DrawConditionsTest, PaintedCellsTakeTheRulesBackground)
{
    openGrid();
    TKivDrawCondition &rule = rules().Add();
    rule.SetCondition(QStringLiteral("Поле_Целое('QTY') > 10"));
    rule.SetDefaultBackground(false);
    rule.SetBackground(QColor(0, 200, 0));
    // The current cell is put in row 2 so that its highlight stays away from the two rows sampled
    // below.
    grid->setCurrentIndex(grid->dataModel()->index(2, modelColumn("ID")));
    const QImage image = grid->viewport()->grab().toImage();
    const auto pixel = [&](int row) {
        const QRect cell = grid->visualRect(grid->dataModel()->index(row, modelColumn("NOTE")));
        // Samples near the right edge but inside the border, to hit background and not text; this
        // holds while the NOTE text stops short of that point.
        return image.pixelColor(cell.right() - 3, cell.center().y());
    };
    // The rule tests QTY but does not limit the title, so the NOTE cell of the row is coloured
    // too.
    EXPECT_EQ(pixel(1), QColor(0, 200, 0));
    EXPECT_NE(pixel(0), QColor(0, 200, 0));
}

TEST_F(DrawConditionsTest, ExplainGivesItsThreeAnswers)
{
    openGrid();
    TKivDrawCondition &commented = rules().Add();
    commented.SetCondition(QStringLiteral("Заголовок = 'Цена'"));
    commented.SetComment(QStringLiteral("Цены выделены"));
    rules().Add().SetCondition(QStringLiteral("Поле_Целое('QTY') = 15"));
    // Explain takes only a title and works on the query's current record, so the cursor is placed
    // first. On QTY 5 the title "Цена" finds the commented rule and "Код" finds none; after Next,
    // QTY 15 finds the rule that has no comment.
    query->First();
    rules().Explain(QStringLiteral("Цена"));
    rules().Explain(QStringLiteral("Код"));
    query->Next();
    rules().Explain(QStringLiteral("Код"));
    EXPECT_EQ(answers.messageTexts(), QStringList({QStringLiteral("Цены выделены"), QStringLiteral("Обычная раскраска"),
                                                   QStringLiteral("Нет пояснения")}));
}

TEST_F(DrawConditionsTest, DeleteItemKeepsEverythingOfTheOthersAndLayoutsRoundTrip)
{
    openGrid();
    for (int i = 0; i < 3; ++i) {
        TKivDrawCondition &rule = rules().Add();
        rule.SetCondition(QStringLiteral("Поле_Целое('QTY') = %1").arg(i));
        rule.SetComment(QStringLiteral("правило %1").arg(i));
        // Only the last rule turns the default background off, so a flag left behind at the
        // deleted position would show up in the comparison.
        rule.SetDefaultBackground(i != 2);
        rule.SetBackground(QColor(10 * i, 20, 30));
        rule.SetDefaultFont(false);
        rule.SetFont(QFont(QStringLiteral("DejaVu Serif"), 10 + i), QColor(1, 2, 3));
    }
    // The snapshot has to be taken before the deletion, as it is the reference for the two
    // surviving rules.
    const auto before = rules().descs();
    rules().DeleteItem(1);
    const auto after = rules().descs();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);

    controls::TKivDBGrid other;
    other.applyLayoutDesc(grid->layoutDesc());
    EXPECT_EQ(other.DrawConditions().descs(), after);
}

// ---------------------------------------------------------------------------

class DrawConditionsEditorTest : public DrawConditionsTest
{
protected:
    // Dereferences form(), so the tests call it only once the editor has been opened.
    controls::TKivDrawConditionsEditForm &panel(controls::TKivDrawConditionsEditor &editor) { return *editor.form(); }
};

TEST_F(DrawConditionsEditorTest, AddDeleteAndDragEditTheRules)
{
    openGrid();
    controls::TKivDrawConditionsEditor editor(rules());
    controls::TKivCollectionEditForm *window = editor.Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Раскраска строк"));
    EXPECT_TRUE(window->ItemArea->isHidden());

    editor.AddClick();
    ASSERT_EQ(rules().Count(), 1);
    EXPECT_TRUE(rules().GetItem(0).Condition().isEmpty());
    EXPECT_TRUE(rules().GetItem(0).DefaultFont());
    EXPECT_TRUE(rules().GetItem(0).DefaultBackground());
    EXPECT_FALSE(window->ItemArea->isHidden());

    const char *conditions[] = {"Поле_Целое('QTY') = 5", "Поле_Целое('QTY') = 15", "Поле_Целое('QTY') > 0"};
    for (int i = 0; i < 3; ++i) {
        // The first pass fills in the rule added above; only later passes add their own.
        if (i > 0)
            editor.AddClick();
        panel(editor).ConditionMemo->setPlainText(QString::fromUtf8(conditions[i]) + QStringLiteral("  "));
        panel(editor).CommentEdit->setText(QStringLiteral("c%1").arg(i));
        // The panel's edits are looked for in the rules only after this call.
        editor.PanelLeft();
    }
    ASSERT_EQ(rules().Count(), 3);
    EXPECT_EQ(rules().GetItem(0).Condition(), QString::fromUtf8(conditions[0])); // trimmed
    EXPECT_EQ(window->List->item(2)->text(), QStringLiteral("2: ") + QString::fromUtf8(conditions[2]));
    EXPECT_EQ(matching(1, {}), 1);

    // The order becomes c2, c0, c1. Row 1 with QTY 15 used to match "= 15" at index 1 and now
    // meets "> 0" first, at index 0.
    editor.DropLine(2, 0); // the third rule onto the first line
    EXPECT_EQ(rules().GetItem(0).Comment(), QStringLiteral("c2"));
    EXPECT_EQ(editor.GetSelectedIndex(), 0);
    EXPECT_EQ(matching(1, {}), 0); // the grid colours by it first

    window->List->setCurrentRow(1);
    editor.DeleteClick();
    ASSERT_EQ(rules().Count(), 2);
    EXPECT_EQ(rules().GetItem(0).Comment(), QStringLiteral("c2"));
    EXPECT_EQ(rules().GetItem(1).Comment(), QStringLiteral("c1"));
    EXPECT_EQ(rules().GetItem(1).Condition(), QString::fromUtf8(conditions[1]));
    editor.Close();
}

TEST_F(DrawConditionsEditorTest, DefaultTicksDisableTheFieldsAndTheSampleShowsTheLook)
{
    openGrid();
    TKivDrawCondition &rule = rules().Add();
    // The expression is left incomplete on purpose, so the panel has an error to show as soon as
    // it opens, with no row matched.
    rule.SetCondition(QStringLiteral("Поле_Целое('QTY') >"));
    rule.SetDefaultBackground(false);
    rule.SetBackground(QColor(250, 0, 0));
    controls::TKivDrawConditionsEditor editor(rules());
    editor.Open();
    controls::TKivDrawConditionsEditForm &f = panel(editor);
    EXPECT_TRUE(f.ColorEdit->isEnabled());
    EXPECT_FALSE(f.FontEdit->isEnabled());
    EXPECT_EQ(f.SampleEdit->palette().color(QPalette::Base), QColor(250, 0, 0));
    EXPECT_EQ(f.SampleEdit->font().pointSize(), 8);
    EXPECT_TRUE(f.ErrorLabel->text().startsWith(QStringLiteral("Ошибка ")));

    // click() is used because it emits clicked as a user's press does, while setChecked would emit
    // only toggled. The rule, the colour field and the sample must all follow at once, without
    // PanelLeft.
    f.DefaultColorCheck->click();
    EXPECT_TRUE(rules().GetItem(0).DefaultBackground());
    EXPECT_FALSE(f.ColorEdit->isEnabled());
    EXPECT_EQ(f.SampleEdit->palette().color(QPalette::Base), grid->palette().color(QPalette::Base));

    f.ConditionMemo->setPlainText(QStringLiteral("Поле_Целое('QTY') > 1"));
    editor.PanelChanged();
    EXPECT_TRUE(f.ErrorLabel->text().isEmpty());
    editor.Close();
}

} // namespace
