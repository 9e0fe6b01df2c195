// The tax registers' structure: the line tree's renumbering, the window on
// the demo database with its postings and multipliers, and the period
// parameters' procedures.
#include "accounting/period_param_ref_dm.h"
#include "accounting/reg_nu.h"
#include "accounting/reg_nu_tree.h"
#include "controls/find_grid_column.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/reference_chooser.h"
#include "desk/exception_hook.h"
#include "platform/data/engine_fault.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "tests/accounting/accounting_fixture.h"
#include "tests/support/error_box_hook.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using accounting::RegNULine;
using accounting::RegNUTree;

// The name is the key in digits. Level, index and child flag are not set here, so what the tests
// later compare in them comes from the tree's own renumbering.
RegNULine regLine(int key, int parent, int order)
{
    RegNULine l;
    l.key = key;
    l.parent = parent;
    l.order = order;
    l.name = QString::number(key);
    return l;
}

// Parallel lists: entry i of all five comes from the same line, so a test can compare the tree
// column by column.
struct RegPositions
{
    QList<int> keys, orders, levels, indexes, children;
};

// Keeps the order in which the lines are given, so the key list also shows how the tree sorted
// them. The child flag becomes 1 or 0 to fit the same list type as the numbers.
RegPositions positions(const QList<RegNULine> &lines)
{
    RegPositions p;
    for (const RegNULine &l : lines) {
        p.keys << l.key;
        p.orders << l.order;
        p.levels << l.level;
        p.indexes << l.index;
        p.children << (l.hasChild ? 1 : 0);
    }
    return p;
}

// A(B, C), D as stored: A 1, B 2, C 3, D 4.
RegNUTree regABCD()
{
    // The lines are handed over as D, B, A, C with orders 3, 1, 0, 2, so a tree that kept the
    // order of its input instead of sorting by the stored order would be caught.
    return RegNUTree({regLine(4, 0, 3), regLine(2, 1, 1), regLine(1, 0, 0), regLine(3, 1, 2)});
}

TEST(RegNUTreeTest, ALevelUnderALeafRenumbersTheWholeTree)
{
    RegNUTree tree = regABCD();
    tree.appendChild(5, 4, QStringLiteral("..."));
    const RegPositions p = positions(tree.lines());
    EXPECT_EQ(p.keys, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(p.orders, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(p.levels, (QList<int>{0, 1, 1, 0, 1}));
    EXPECT_EQ(p.indexes, (QList<int>{0, 0, 1, 1, 0}));
    EXPECT_EQ(p.children, (QList<int>{1, 0, 0, 1, 0}));
}

// Covers where a line lands for each command and what a removal takes with it; after the removal
// the remaining orders and indexes close up without gaps.
TEST(RegNUTreeTest, InsertAddAndDeletePlaceAndRenumber)
{
    RegNUTree tree = regABCD();
    tree.insertBefore(6, 3, QString());
    tree.appendSibling(7, 2, QString());
    EXPECT_EQ(tree.childrenOf(1), (QList<int>{2, 6, 3, 7}));
    // Key 0 stands for no line, so the new line is added at the end of the top level.
    tree.appendSibling(8, 0, QString());
    EXPECT_EQ(tree.childrenOf(0), (QList<int>{1, 4, 8}));
    // The answer lists the removed line first and then its descendants in tree order, which gives
    // a caller the keys of all the rows that have to go.
    EXPECT_EQ(tree.remove(1), (QList<int>{1, 2, 6, 3, 7}));
    const RegPositions p = positions(tree.lines());
    EXPECT_EQ(p.keys, (QList<int>{4, 8}));
    EXPECT_EQ(p.orders, (QList<int>{0, 1}));
    EXPECT_EQ(p.indexes, (QList<int>{0, 1}));
}

TEST(RegNUTreeTest, SelfParentedCyclicAndOrphanLinesStandAtTheTop)
{
    const RegNUTree tree({regLine(1, 1, 0), regLine(2, 3, 1), regLine(3, 2, 2), regLine(4, 99, 3)});
    const RegPositions p = positions(tree.lines());
    EXPECT_EQ(p.keys, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(p.levels, (QList<int>{0, 0, 0, 0}));
}

// --- the window ---------------------------------------------------------------

class RegNUTest : public accountingtest::AccountingTest
{
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        m_hook = std::make_unique<ui::ErrorBoxHook>();
    }

    // The reverse of SetUp: the forms close first, while the hook and the base fixture they may
    // still need exist, and the base fixture goes last.
    void TearDown() override
    {
        closeForms();
        m_hook.reset();
        AccountingTest::TearDown();
    }

    // Goes through the registered entry point by its name, not the form's constructor, so the
    // registration is tested too. The callers check the result for null before using it.
    accounting::TRegNUForm *open()
    {
        views::TEntryPoints::instance().Invoke(QStringLiteral("ShowRegNU"), {});
        viewstest::processEvents();
        return openForm<accounting::TRegNUForm>();
    }

    // A new register of the window's firm, the window on it.
    int newRegister(accounting::TRegNUForm &f, const QString &name)
    {
        // The click leaves RegQ on a new row open for typing, which is why a field can be set next
        // without an Append.
        f.NewMIClick();
        f.RegQ->FieldByName(QStringLiteral("NAME"))->setValue(name);
        f.RegQ->Post();
        return f.RegQ->FieldByName(QStringLiteral("CDREGISTER"))->AsInteger();
    }

    // Reads one column of the register's lines in StrOrder order through a query of its own, so
    // the tests see what is stored and not what the window holds. The column name is put into the
    // text because a name cannot be a parameter; the register is bound as one.
    QList<int> column(int reg, const char *field)
    {
        data::Query q(db());
        q.setSQL(QStringLiteral("select %1 from NURegStrRef where cdRegister = :R order by StrOrder")
                     .arg(QLatin1String(field)));
        q.ParamByName(QStringLiteral("R")).setValue(reg);
        q.Open();
        QList<int> out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0)->AsInteger();
        return out;
    }

    // Held by pointer so that SetUp and TearDown decide when it comes and goes, not the life of
    // the fixture object.
    std::unique_ptr<ui::ErrorBoxHook> m_hook;
};

// The window opens on firm 1010. Choosing another must change three things together: the caption,
// the registers shown and the firm written into a new register.
TEST_F(RegNUTest, CaptionNamesTheFirmAndAnotherFirmShowsItsOwnRegisters)
{
    accounting::TRegNUForm *f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Регистры налогового учета (структура) (ООО «Ромашка»)"));
    EXPECT_EQ(f->RegQ->RecordCount(),
              count(QStringLiteral("select 1 as X from NURegisterRef where cdClientSelf = 1010")));
    // Without this, the comparison above would also pass with nothing shown and nothing stored.
    EXPECT_GE(f->RegQ->RecordCount(), 2);
    f->SetFirm(1011, QStringLiteral("Другая"));
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("(Другая)")));
    // Counted after the firm changes, so the difference of one below is the new register alone.
    const int before = f->RegQ->RecordCount();
    const int reg = newRegister(*f, QStringLiteral("Регистр второй фирмы"));
    EXPECT_EQ(selectOne(QStringLiteral("select cdClientSelf from NURegisterRef where cdRegister = %1").arg(reg)), 1011);
    EXPECT_EQ(f->RegQ->RecordCount(), before + 1);
}

// Each command works from the current line and leaves the line it made current, so the steps
// depend on their order. Add puts a line beside the current one, Level puts one under it and
// Insert puts one before it.
TEST_F(RegNUTest, TreeCommandsBuildRenumberAndDeleteSubtrees)
{
    accounting::TRegNUForm *f = open();
    ASSERT_NE(f, nullptr);
    const int reg = newRegister(*f, QStringLiteral("Дерево"));
    ASSERT_TRUE(f->AddMIClick()); // A
    const int a = f->currentLine();
    ASSERT_TRUE(f->LevelMIClick()); // B under A
    const int b = f->currentLine();
    ASSERT_TRUE(f->AddMIClick()); // C beside B
    // C is current at this point; without going back to A, the next line would be added under A
    // beside C.
    f->selectLine(a);
    ASSERT_TRUE(f->AddMIClick()); // D beside A
    const int d = f->currentLine();
    EXPECT_EQ(column(reg, "cdStrParent"), (QList<int>{0, a, a, 0}));
    f->selectLine(d);
    ASSERT_TRUE(f->LevelMIClick());
    // The same shape as in the tree's own test, A(B, C), D with a line under D, but now read from
    // the stored rows.
    EXPECT_EQ(column(reg, "StrOrder"), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(column(reg, "StrLevel"), (QList<int>{0, 1, 1, 0, 1}));
    EXPECT_EQ(column(reg, "StrIndex"), (QList<int>{0, 0, 1, 1, 0}));
    EXPECT_EQ(column(reg, "StrHasChild"), (QList<int>{1, 0, 0, 1, 0}));
    // StrNum is StrIndex plus one: C has index 1 and number 2.
    EXPECT_EQ(column(reg, "StrNum"), (QList<int>{1, 1, 2, 2, 1}));
    f->selectLine(b);
    ASSERT_TRUE(f->InsertMIClick());
    // Position 0 is A; positions 1 to 3 are its children, the inserted line, B and C, renumbered
    // from 0.
    EXPECT_EQ(column(reg, "StrIndex").mid(1, 3), (QList<int>{0, 1, 2}));
    EXPECT_FALSE(f->PosLabel->text().isEmpty());

    f->selectLine(a);
    // The answer is set before the click because the question is asked and answered inside it.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(f->DeleteMIClick());
    // A with three children and D with one make six rows, all still there after Cancel.
    EXPECT_EQ(column(reg, "cdRegStr").size(), 6);
    f->selectLine(a);
    answerer.answer(ui::Button::Ok);
    ASSERT_TRUE(f->DeleteMIClick());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Удалить строку?"));
    // Deleting A takes its three children along. D moves to the front and its child follows, which
    // gives orders 0 and 1, and index 0 for both, since they have different parents.
    EXPECT_EQ(column(reg, "cdRegStr").first(), d);
    EXPECT_EQ(column(reg, "StrOrder"), (QList<int>{0, 1}));
    EXPECT_EQ(column(reg, "StrIndex"), (QList<int>{0, 0}));
}

TEST_F(RegNUTest, ARefusedDeleteIsShownAndTheTreeKept)
{
    accounting::TRegNUForm *f = open();
    ASSERT_NE(f, nullptr);
    const int reg = newRegister(*f, QStringLiteral("Защищённый"));
    ASSERT_TRUE(f->AddMIClick());
    // A trigger in the database refuses the delete, so the failure comes after the user has
    // already confirmed it.
    asOwner(QStringLiteral("create trigger NUREGSTRREF_NO_DELETE for NURegStrRef before delete as begin exception "
                           "E_PERIOD_PARAM 'Строку удалить нельзя'; end"));
    answerer.answer(ui::Button::Ok);
    // Triggered as the menu does it and not by calling the handler, so the database's error has to
    // end as a message and not as an exception in the test.
    f->DeleteMI->trigger();
    viewstest::processEvents();
    // All messages are joined because the confirmation question is among them too.
    EXPECT_TRUE(answerer.messageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Строку удалить нельзя")))
        << answerer.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(column(reg, "cdRegStr").size(), 1);
    EXPECT_NE(f->currentLine(), 0);
}

TEST_F(RegNUTest, ARegisterWithoutANameIsRefusedInRussianAndKeptForCorrection)
{
    accounting::TRegNUForm *f = open();
    ASSERT_NE(f, nullptr);
    const int before = count(QStringLiteral("select 1 as X from NURegisterRef"));
    f->NewMIClick();
    f->RegQ->FieldByName(QStringLiteral("REGNUMBER"))->setValue(QStringLiteral("7"));
    QString shown;
    try {
        f->RegQ->Post();
        FAIL() << "a register without a name was written";
    } catch (const data::FieldFaultError &e) {
        // The captions carried by the exception let the text name the field as the user sees it,
        // not by its column name.
        shown = shell::userErrorText(QString::fromUtf8(e.what()), e.fieldCaptions());
    }
    EXPECT_EQ(shown, QStringLiteral("Не заполнено поле «Наименование регистра»"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from NURegisterRef")), before);
    // the typed row is still there: named now, it is written
    ASSERT_EQ(f->RegQ->updateStatus(), data::UpdateStatus::Inserted);
    EXPECT_EQ(f->RegQ->FieldByName(QStringLiteral("REGNUMBER"))->AsString(), QStringLiteral("7"));
    f->RegQ->Edit();
    f->RegQ->FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Доходы"));
    f->RegQ->Post();
    // The number 7 was typed before the refused Post and not again, so finding it with the name
    // shows that the whole row was kept.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from NURegisterRef where Name = 'Доходы' and RegNumber = '7'")), 1);
}

TEST_F(RegNUTest, PostingsAreWrittenAtOnceAndMultipliersMadeOnce)
{
    accounting::TRegNUForm *f = open();
    ASSERT_NE(f, nullptr);
    newRegister(*f, QStringLiteral("Проводки"));
    ASSERT_TRUE(f->AddMIClick());
    const int line = f->currentLine();
    f->PostQ->Append();
    f->PostQ->FieldByName(QStringLiteral("DEBET"))->setValue(QStringLiteral("62.01"));
    f->PostQ->FieldByName(QStringLiteral("CREDIT"))->setValue(QStringLiteral("90.01"));
    f->PostQ->Post();
    // The test sets the two accounts and nothing else; the factor of 1 is filled in for it.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from NURegStrBlnList where cdRegStr = %1 and Koeff = 1").arg(line)),
              1);

    EXPECT_FALSE(f->DelKoeffMI->isEnabled());
    // The second pass finds the line's multiplier parameter already made. The handler for the list
    // is registered in each pass, before the click that opens it.
    for (int i = 0; i < 2; ++i) {
        accountingtest::whenShown<views::TViewForm>([](views::TViewForm &list) { list.close(); });
        f->SetKoeffMIClick();
    }
    const int param =
        selectOne(QStringLiteral("select cdParam_KoeffSumm from NURegStrRef where cdRegStr = %1").arg(line)).toInt();
    ASSERT_GT(param, 0);
    // The number in the parameter's name is the parameter's own key, not the key of the line.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ParamRef where ParamName = 'KoeffSumm_RegStr_%1'").arg(param)),
              1);
    EXPECT_TRUE(f->DelKoeffMI->isEnabled());
    answerer.answer(ui::Button::No);
    f->DelKoeffMIClick();
    // After No the line still refers to its parameter; after Yes below, the reference is 0 while
    // the parameter's own row remains.
    EXPECT_EQ(selectOne(QStringLiteral("select cdParam_KoeffSumm from NURegStrRef where cdRegStr = %1").arg(line)),
              param);
    answerer.answer(ui::Button::Yes);
    f->DelKoeffMIClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Вы действительно хотите удалить ВСЕ множители?"));
    EXPECT_EQ(selectOne(QStringLiteral("select cdParam_KoeffSumm from NURegStrRef where cdRegStr = %1").arg(line)), 0);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ParamRef where cdParam = %1").arg(param)), 1)
        << "the parameter stays";
    EXPECT_FALSE(f->DelKoeffMI->isEnabled());
}

// The posting's account choice asks for the register's firm's chart, also
// after another firm is chosen, and its analytic account fills the
// analytics field of that side.
TEST_F(RegNUTest, AccountChoiceGetsTheRegistersFirmAndFillsTheAnalytics)
{
    // Stands in for the account chart: it accepts at once with account 20.01 and records which
    // reference and which firm it was asked for.
    struct Chart : controls::ReferenceChooser
    {
        QList<int> firms;
        QStringList references;
        void GetValue(const QString &, int, QString &, bool &, controls::TobContext *) override {}
        void InputValue(const QString &RefName, const QString &, int &, QString &Val, bool &Accept,
                        controls::TobContext *Context) override
        {
            references << RefName;
            // The firm must be read before the values are cleared below, since the same context
            // carries the question in and the answer out. A missing context is recorded as -1,
            // which matches no expected firm.
            firms << (Context ? Context->GetValue(QStringLiteral("cdClientSelf")).toQVariant().toInt() : -1);
            Val = QStringLiteral("20.01");
            Accept = true;
            if (Context) {
                Context->Values().Clear();
                Context->Values().SetValue(QStringLiteral("Analytic"), QStringLiteral("20.01.001"));
            }
        }
        void ZeroValue(const QString &, int &, QString &, bool &, controls::TobContext *) override {}
        void ReleaseInstance(const QString &) override {}
    } chart;
    controls::ReferenceChooser *before = controls::ReferenceChooser::defaultChooser();
    controls::ReferenceChooser::setDefaultChooser(&chart);
    // The default chooser is global and this one lives on the stack. The guard puts the former one
    // back on every way out, a failed ASSERT included, before the local object is destroyed.
    const auto restore = qScopeGuard([before] { controls::ReferenceChooser::setDefaultChooser(before); });

    accounting::TRegNUForm *f = open();
    ASSERT_NE(f, nullptr);
    const auto choose = [&](const char *field) {
        const controls::TKivColumnDesc *column = controls::FindGridColumn(*f->PostGrid, QLatin1String(field));
        EXPECT_NE(column, nullptr) << field;
        return column && f->PostGrid->ChooseReference(*column, false);
    };
    newRegister(*f, QStringLiteral("Счета своей фирмы"));
    ASSERT_TRUE(f->AddMIClick());
    ASSERT_TRUE(choose("DEBET"));
    ASSERT_TRUE(choose("CREDIT"));
    EXPECT_EQ(f->PostQ->FieldByName(QStringLiteral("DEBET"))->AsString(), QStringLiteral("20.01"));
    EXPECT_EQ(f->PostQ->FieldByName(QStringLiteral("DEBETANL"))->AsString(), QStringLiteral("20.01.001"));
    // The same analytic value lands in DEBETANL or CREDITANL depending on the side whose account
    // was chosen.
    EXPECT_EQ(f->PostQ->FieldByName(QStringLiteral("CREDITANL"))->AsString(), QStringLiteral("20.01.001"));
    f->PostQ->Post();

    f->SetFirm(1011, QStringLiteral("Другая"));
    newRegister(*f, QStringLiteral("Счета другой фирмы"));
    ASSERT_TRUE(f->AddMIClick());
    ASSERT_TRUE(choose("DEBET"));
    // The second firm's posting is dropped unsaved; what counts is the firm recorded by the
    // chooser.
    f->PostQ->Cancel();
    EXPECT_EQ(chart.firms, (QList<int>{1010, 1010, 1011}));
    EXPECT_EQ(chart.references, QStringList(3, QStringLiteral("blnAccRef")));
}

TEST_F(RegNUTest, PeriodValuesGoToTheDatesPeriodOnceEach)
{
    const QDate today = QDate::currentDate();
    exec(QStringLiteral("execute procedure SET_PPL_VAL_DATE(:D, 1010, 0, 100, 2.5)"), {{QStringLiteral("D"), today}});
    EXPECT_EQ(count(QStringLiteral("select 1 as X from SHOWPERIODPARAMLIST(100)")), 1) << "the demo's value replaced";
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select ParamValDP from SHOWPERIODPARAMLIST(100)")).toDouble(), 2.5);
    // The value is filed under the first day of the date's month, whatever day was passed: one set
    // on the 17th is found under the 1st.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from SHOWPERIODPARAMLIST(100) where TheDate = :D"),
                    {{QStringLiteral("D"), QDate(today.year(), today.month(), 1)}}),
              1);
    // A date in 1901 is refused with an error and not stored under some other period.
    EXPECT_THROW(exec(QStringLiteral("execute procedure SET_PPL_VAL_DATE(:D, 1010, 0, 100, 1)"),
                      {{QStringLiteral("D"), QDate(1901, 1, 1)}}),
                 data::Error);
    const std::unique_ptr<views::TKivSQLList> list = accounting::PeriodParamList(100, 1010, 0);
    EXPECT_EQ(list->FormCaption(), QStringLiteral("Список параметров"));
    EXPECT_EQ(list->KeyField(), QStringLiteral("cdPeriodParam"));
    // The list's defaults carry the firm it was made for.
    EXPECT_TRUE(list->DefaultValues().contains(QStringLiteral("cdClientSelf=1010")));
}

} // namespace
