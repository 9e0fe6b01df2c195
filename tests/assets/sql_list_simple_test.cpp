/*
 * Drives the list window against the test database with callbacks standing in for the user, so no
 * test waits on a modal dialog. A test fills a TSQLListSimple with SQL, columns and rules,
 * installs a runner, then calls Show or Select; the runner gets the form, works its buttons and
 * query, and returns the dialog result. Questions the form asks are answered from a queue that
 * must be filled before the call that asks. Afterwards the test checks the list object and the
 * database, because changes made in the window have to outlive it.
 */
#include "assets/sql_list_simple.h"
#include "controls/kiv_db_grid.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/assets/assets_fixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

using assets::TmColumn;
using assets::TmColumnKind;
using assets::TSQLListSimple;
using assets::TSQLListSimpleForm;

// Lists shown through a runner of the test's own: what it does stands for
// the user, its answer for the window's result.
class SqlListSimpleTest : public assetstest::AssetsTest
{
protected:
    void TearDown() override
    {
        // The runner is static and its lambda captures locals of the test by reference, so leaving
        // it set would let a later list call into a dead stack frame.
        TSQLListSimple::SetRunner({});
        AssetsTest::TearDown();
    }

    static void run(std::function<int(TSQLListSimpleForm &)> runner) { TSQLListSimple::SetRunner(std::move(runner)); }

    // Labels go through fromUtf8 because they are Cyrillic, while field names and formats are
    // plain Latin-1. The returned reference lets the caller set further properties, such as Kind,
    // right after the column is added.
    static TmColumn &column(TSQLListSimple &list, const char *field, const char *label, const char *format = "")
    {
        TmColumn &c = list.Columns.Add();
        c.FieldName = QLatin1String(field);
        c.DisplayLabel = QString::fromUtf8(label);
        c.DisplayFormat = QLatin1String(format);
        return c;
    }

    // The classifier's groups, writable, new keys from their generator.
    static void groups(TSQLListSimple &list)
    {
        list.SQL = {QStringLiteral("select * from EQUIPGROUPREF order by CDEQUIPGROUP")};
        list.EditMode = assets::TSQLListEditMode::edRequestLive;
        list.setKeyFieldName(QStringLiteral("CDEQUIPGROUP"));
        // A generator every login may step.
        list.setKeyGeneratorName(QStringLiteral("GEN_CLIENTGROUPREF"));
        list.setCallGenerator(true);
        column(list, "CDEQUIPGROUP", "Код");
        column(list, "NAME", "Наименование");
        column(list, "CANCHANGEMETHOD", "Менять метод").Kind = TmColumnKind::ckBoolean;
    }
};

TEST_F(SqlListSimpleTest, ColumnsFindAndMove)
{
    assets::TmColumns columns;
    // From A B C D, Move(1, 0) gives B A C D, Move(3, 1) gives B D A C, and Move(2, 2) changes
    // nothing. The first index is the column's present place and the second its place after the
    // move.
    for (const char *f : {"A", "B", "C", "D"})
        columns.Add().FieldName = QLatin1String(f);
    EXPECT_EQ(columns.Find(QStringLiteral("c")), &columns[2]);
    EXPECT_EQ(columns.Find(QStringLiteral("X")), nullptr);
    columns.Move(1, 0);
    columns.Move(3, 1);
    columns.Move(2, 2);
    QStringList order;
    for (int i = 0; i < columns.Count(); ++i)
        order << columns[i].FieldName;
    EXPECT_EQ(order, (QStringList{"B", "D", "A", "C"}));
    // The limit is 30 characters: 31 are cut to 30 plus two dots, while exactly 30 stay whole
    // without dots.
    EXPECT_EQ(TSQLListSimpleForm::ShortCaptionOf(QString(31, QLatin1Char('x'))), QString(30, QLatin1Char('x')) + "..");
    EXPECT_EQ(TSQLListSimpleForm::ShortCaptionOf(QString(30, QLatin1Char('x'))), QString(30, QLatin1Char('x')));
}

TEST_F(SqlListSimpleTest, FooterSumsTheTotalledColumnsOnlyForNumbers)
{
    TSQLListSimple list;
    list.SQL = {QStringLiteral("select 1 as K, cast(10.5 as double precision) as COST, 'a' as T from rdb$database "
                               "union all select 2, cast(20.25 as double precision), 'b' from rdb$database")};
    column(list, "K", "Ключ");
    column(list, "COST", "Баланс. стоимость", ",0.00");
    column(list, "T", "Текст");
    // The spaces around COST check that names are trimmed before they are matched with a column.
    // The total is 10.5 + 20.25 = 30.75, shown with the column's own label and format.
    list.AgregateFields = {QStringLiteral(" COST ")};
    bool barShown = true;
    QString footer;
    run([&](TSQLListSimpleForm &form) {
        barShown = !form.StatusBar->isHidden();
        footer = form.StatusBar->currentMessage();
        return 0;
    });
    list.Show();
    EXPECT_TRUE(barShown);
    EXPECT_EQ(footer, QStringLiteral("Всего:  Баланс. стоимость=30.75"));
    EXPECT_EQ(list.FooterText(), footer);

    // T holds text and so adds nothing to the footer, even though it is listed first; K gives 1 +
    // 2 = 3. Reopen alone has to recompute the footer, with no window shown.
    list.AgregateFields = {QStringLiteral("T"), QStringLiteral("K")};
    list.Reopen();
    EXPECT_EQ(list.FooterText(), QStringLiteral("Всего:  Ключ=3"));

    // With only a text column listed there is nothing to sum, so the bar must be hidden. The
    // runner set above is still in place and overwrites barShown, which was true after the first
    // Show.
    list.AgregateFields = {QStringLiteral("T")};
    list.ReopenOnShow = true;
    list.Show();
    EXPECT_FALSE(barShown);
    EXPECT_TRUE(list.FooterText().isEmpty());
}

TEST_F(SqlListSimpleTest, NewRowsTakeTheGeneratorKeyThenTheDefaults)
{
    TSQLListSimple list;
    // The object name is needed because the error message about unequal defaults quotes it.
    list.setObjectName(QStringLiteral("GroupsList"));
    groups(list);
    // Names and values pair up by position. MINMONTHQTY has no display column, so this also shows
    // that a default reaches a field that is only in the query.
    list.FieldsDef = {QStringLiteral(" NAME "), QStringLiteral("MINMONTHQTY")};
    list.FieldsValuesDef = {QStringLiteral("Новая группа"), QStringLiteral("12")};
    data::Query &q = list.Query();
    q.Open();
    q.Append();
    const int key = q.FieldByName(QStringLiteral("CDEQUIPGROUP"))->AsInteger();
    // gen_id with a step of 0 reads the generator without moving it, so equality means that the
    // new row took the latest value and nothing stepped the generator since.
    EXPECT_EQ(key, value(QStringLiteral("select gen_id(GEN_CLIENTGROUPREF, 0) from rdb$database")).toInt());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Новая группа"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MINMONTHQTY"))->AsInteger(), 12);
    q.Post();
    // Post leaves the row among the pending updates; ApplyUpdates sends it to the database and
    // CommitUpdates then clears the pending state, so the count that follows reads a stored row.
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(count(QStringLiteral("select NAME from EQUIPGROUPREF where CDEQUIPGROUP = :K"), {{"K", key}}), 1);

    // Leaves two names against one value, which Append must refuse instead of filling part of the
    // row.
    list.FieldsValuesDef.removeLast();
    try {
        q.Append();
        FAIL() << "unequal defaults accepted";
    } catch (const data::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("В компоненте GroupsList кол-во строк у FieldsDef не "
                                                              "совпадает с кол-м строк у FieldsValuesDef."));
    }
    // The refused Append may have left the query in insert state, so that row is dropped before
    // the generator checks.
    if (q.isEditing())
        q.Cancel();
    // A generator name has to be a plain name; one that carries further SQL text throws.
    EXPECT_THROW(list.setKeyGeneratorName(QStringLiteral("GEN_X; drop table T")), data::Error);
    // An empty name switches CallGenerator off as well, even though groups() had turned it on, and
    // NextKey then has no value to give.
    list.setKeyGeneratorName(QString());
    EXPECT_FALSE(list.CallGenerator());
    EXPECT_FALSE(list.NextKey().has_value());
}

TEST_F(SqlListSimpleTest, EditingAsksItsQuestionsAndKeepsRequiredFields)
{
    TSQLListSimple list;
    groups(list);
    list.Title = QStringLiteral("Группы классификатора основных средств");
    list.RequeredFields = {QStringLiteral("NAME")};
    // The runner adds one row and deletes one row, so the count at the end must equal this one.
    const int before = count(QStringLiteral("select CDEQUIPGROUP from EQUIPGROUPREF"));
    run([&](TSQLListSimpleForm &form) {
        data::Query &q = list.Query();
        EXPECT_FALSE(form.SaveBtn->isHidden());
        // An empty required field keeps the row and takes the focus.
        q.Append();
        // Post is stopped by data::Abort before anything is stored, and the query stays in Insert,
        // so the user can fill in NAME and post the same row again.
        EXPECT_THROW(q.Post(), data::Abort);
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_EQ(form.Grid->selectedField()->FieldName(), QStringLiteral("NAME"));
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Проверочная"));
        q.Post();
        // Leaving with the row unsaved: No keeps the window, Yes drops it.
        answerer.answer(ui::Button::No);
        form.reject();
        EXPECT_TRUE(q.UpdatesPending());
        answerer.answer(ui::Button::No);
        // No to the save question must leave the update pending, or the Yes that follows would
        // have nothing to save.
        form.SaveBtnClick();
        EXPECT_TRUE(q.UpdatesPending());
        answerer.answer(ui::Button::Yes);
        form.SaveBtnClick();
        EXPECT_FALSE(q.UpdatesPending());
        // The delete asks first.
        q.Last();
        answerer.answer(ui::Button::No);
        // Declining surfaces as data::Abort, so the caller's code stops as well; the next Delete
        // succeeds because Yes is queued first.
        EXPECT_THROW(q.Delete(), data::Abort);
        answerer.answer(ui::Button::Yes);
        q.Delete();
        answerer.answer(ui::Button::Yes);
        form.SaveBtnClick();
        return 0;
    });
    list.Show();
    QStringList captions;
    for (const ui::MessageRequest &m : answerer.messages())
        captions << m.caption;
    // One text for each question in the order asked: a refused exit, a refused and an accepted
    // save, a refused and an accepted delete, then the save of that delete.
    EXPECT_EQ(answerer.messageTexts(),
              (QStringList{"Выйти без сохрания изменений?", "Сохранить изменения?", "Сохранить изменения?", "Удалить?",
                           "Удалить?", "Сохранить изменения?"}));
    // The title is longer than 30 characters, so the caption is its first 30 plus two dots. The
    // delete question at index 3 has a caption of its own.
    EXPECT_EQ(captions.value(0), QStringLiteral("Группы классификатора основных.."));
    EXPECT_EQ(captions.value(3), QStringLiteral("Удаление"));
    EXPECT_EQ(count(QStringLiteral("select CDEQUIPGROUP from EQUIPGROUPREF")), before);
}

TEST_F(SqlListSimpleTest, SelectSearchBoxesAndColumnOrderSurviveTheWindow)
{
    TSQLListSimple list;
    groups(list);
    list.SQL = {QStringLiteral("select * from EQUIPGROUPREF where CDEQUIPGROUP > :MINKEY order by CDEQUIPGROUP")};
    list.ReopenOnShow = true;
    // No key is expected above 1000000, so the window opens on an empty set and Select has no row
    // to return; closedOk starts true so that the runner has to prove the refusal.
    list.ParamByName(QStringLiteral("MINKEY")).setValue(1000000);
    bool closedOk = true;
    run([&](TSQLListSimpleForm &form) {
        EXPECT_FALSE(form.SelectBtn->isHidden());
        form.SelectBtnClick();
        closedOk = form.result() == QDialog::Accepted;
        return 0;
    });
    EXPECT_FALSE(list.Select());
    EXPECT_FALSE(closedOk);

    list.ParamByName(QStringLiteral("MINKEY")).setValue(-1);
    run([&](TSQLListSimpleForm &form) {
        data::Query &q = list.Query();
        // F12: the first name starting with the text, any case.
        form.Grid->setSelectedColumn(q.FieldByName(QStringLiteral("NAME"))->Index());
        const QString name = value(QStringLiteral("select first 1 NAME from EQUIPGROUPREF where CDEQUIPGROUP > 1 "
                                                  "order by CDEQUIPGROUP desc"))
                                 .toString();
        // Only the first four letters are typed, in lower case. An earlier row may begin with the
        // same letters, so the check compares the prefix and not the whole name.
        answerer.answerInput(name.left(4).toLower());
        form.SearchInColumn();
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString().left(4), name.left(4));
        // A box column toggles on a double click.
        form.Grid->setSelectedColumn(q.FieldByName(QStringLiteral("CANCHANGEMETHOD"))->Index());
        const int was = q.FieldByName(QStringLiteral("CANCHANGEMETHOD"))->AsInteger();
        form.ToggleCell();
        EXPECT_EQ(q.FieldByName(QStringLiteral("CANCHANGEMETHOD"))->AsInteger(), was == 0 ? 1 : 0);
        // Drops the toggled value, so the selection below does not leave an edit open.
        q.Cancel();
        form.Grid->horizontalHeader()->moveSection(1, 0);
        // moveSection takes visual positions but resizeSection takes a logical index, so the
        // column now shown first has to be looked up.
        form.Grid->horizontalHeader()->resizeSection(form.Grid->horizontalHeader()->logicalIndex(0), 177);
        form.SelectBtnClick();
        return form.result();
    });
    EXPECT_TRUE(list.Select());
    EXPECT_EQ(answerer.inputs().size(), 1u);
    // Order and width are written back to the list's own columns when the window closes, which is
    // what lets the next Show start from them.
    EXPECT_EQ(list.Columns[0].FieldName, QStringLiteral("NAME"));
    EXPECT_EQ(list.Columns[1].FieldName, QStringLiteral("CDEQUIPGROUP"));
    EXPECT_EQ(list.Columns[0].DisplayWidth, 177);
    run([&](TSQLListSimpleForm &form) {
        EXPECT_EQ(form.Grid->Columns().at(0).FieldName, QStringLiteral("NAME"));
        EXPECT_EQ(form.Grid->Columns().at(0).Width, 177);
        return 0;
    });
    list.Show();
}

} // namespace
