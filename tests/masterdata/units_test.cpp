// The units of measure, the units allowed for an item and the conversion
// coefficients on the demo database.
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "masterdata/msh_new_form.h"
#include "masterdata/recalc_msh_form.h"
#include "platform/data/field.h"
#include "tests/masterdata/units_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {

using masterdata::TMshNew;
using masterdata::TMshNewForm;
using masterdata::TRecalcMsh;
using masterdata::TRecalcMshForm;

// Drives the units window and the coefficients window through their data sets and checks the
// outcome in the database as well. The two view pointers own the open windows, so a form reference
// from openUnits or openRatios holds only until the same opener is called again or TearDown runs.
// Rows a case needs go in through asOwner before the window opens, so that the list is loaded with
// them.
class UnitsListTest : public masterdatatest::UnitsTest
{
protected:
    void TearDown() override
    {
        // Both windows go before the base TearDown, which unregisters their classes and then takes
        // down the client list fixture they were opened on.
        m_units.reset();
        m_ratios.reset();
        UnitsTest::TearDown();
    }

    // An item of 0 opens the whole directory, any other item only the units allowed for it. `key`
    // is the unit the list should stand on, and `select` opens the window for a choice, as
    // StoreSelection needs.
    TMshNewForm &openUnits(int cdMain = 0, int key = 0, bool select = false)
    {
        // Lets go of the previous window first; assignment alone would build the new view while
        // the old one was still held.
        m_units.reset();
        m_units = views::TView::make<TMshNew>(QString(), cdMain, key);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns a reference.
        EXPECT_TRUE(m_units->CreateForm(select));
        return *m_units->UnitsForm();
    }

    // Zeros for both arguments list every coefficient; an item with its base unit narrows the list
    // to that item and supplies the starting unit of new rows.
    TRecalcMshForm &openRatios(int cdMain, int cdMshFrom)
    {
        m_ratios.reset();
        m_ratios = views::TView::make<TRecalcMsh>(QString(), cdMain, cdMshFrom);
        EXPECT_TRUE(m_ratios->CreateForm(false));
        return *m_ratios->RatiosForm();
    }

    // "unit=ratio" of the allowed units the window lists.
    static QStringList allowed(TMshNewForm &form)
    {
        // The walk leaves the cursor at the end of the list, so locate a row again before reading
        // fields. QString::number keeps six significant digits, which turns a ratio of 1/1000 into
        // "0.001".
        QStringList out;
        controls::TKivQuery &q = *form.ListQ;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("MSH"))->AsString() + QLatin1Char('=')
                       + QString::number(q.FieldByName(QStringLiteral("RATIO"))->AsFloat());
        return out;
    }

    views::ViewPtr<TMshNew> m_units;
    views::ViewPtr<TRecalcMsh> m_ratios;
};

TEST_F(UnitsListTest, TheListHasNoEmptyUnitNamesEachOnceAndANewUnitIsKeyedSavedAndFoundAgain)
{
    TMshNewForm &form = openUnits();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Справочник единиц измерения"));
    EXPECT_EQ(m_units->HelpContext(), 1016);
    controls::TKivQuery &q = *form.ListQ;
    ASSERT_FALSE(q.IsEmpty());
    QStringList names;
    for (q.First(); !q.Eof(); q.Next()) {
        // Key 0 means no unit, which the MshRef reference shows as "Нет", so it must not turn up
        // as a row.
        EXPECT_GT(q.FieldByName(QStringLiteral("CDMSH"))->AsInteger(), 0);
        // Trimmed, so that two names differing only in padding count as the same one.
        const QString name = q.FieldByName(QStringLiteral("MSH"))->AsString().trimmed();
        EXPECT_FALSE(names.contains(name)) << "listed twice: " << name.toStdString();
        names << name;
    }

    q.Append();
    q.FieldByName(QStringLiteral("MSH"))->setAsString(QStringLiteral("бочка"));
    q.FieldByName(QStringLiteral("OKEI"))->setAsString(QStringLiteral("000"));
    q.Post();
    // The key is never set here: it is assigned on the way through Post, so it can be read only
    // afterwards.
    const int key = q.FieldByName(QStringLiteral("CDMSH"))->AsInteger();
    EXPECT_GT(key, 1000) << "past the national codes";
    EXPECT_FALSE(q.HasChanges()) << "saved at once";
    EXPECT_EQ(q.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("бочка")) << "back on the new row";
    EXPECT_EQ(selectOne(QStringLiteral("select Msh from MshRef where cdMsh = %1").arg(key)).toString(),
              QStringLiteral("бочка"));

    // A unit without a name stays being edited.
    q.Append();
    EXPECT_THROW(q.Post(), std::exception);
    EXPECT_EQ(q.State(), data::DataSetState::Insert);
    // The refused row is still in Insert state, and Cancel drops it.
    q.Cancel();
}

TEST_F(UnitsListTest, AUnitInUseIsRefusedAndStaysWhereItWasAnUnusedOneGoes)
{
    // Each of the first four units is held by a different table: 9501 by an item, 9502 by a
    // document line, 9503 as the target of a coefficient, 9504 by a parameter. Nothing refers to
    // 9505. The order matters: units come before the rows naming them, and document 99201 before
    // its line.
    for (const char *sql : {
             "insert into MshRef (cdMsh, Msh) values (9501, 'ед. товара')",
             "insert into MshRef (cdMsh, Msh) values (9502, 'ед. строки')",
             "insert into MshRef (cdMsh, Msh) values (9503, 'ед. коэффициента')",
             "insert into MshRef (cdMsh, Msh) values (9504, 'ед. параметра')",
             "insert into MshRef (cdMsh, Msh) values (9505, 'ед. свободная')",
             "insert into MainRef (cdMain, Obozn, cdMsh) values (90201, 'Товар в ед. товара', 9501)",
             "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, DocDate) values "
             "(99201, 1, 10, 1010, 1030, '2026-12-01')",
             "insert into MoveList (cdDocum, cdMain, cdMsh, Howmany, Price, Summa) values (99201, 10001, 9502, 1, 1, "
             "1)",
             "insert into MshKRef (cdMshFrom, cdMshTo, cdMain, Ratio) values (796, 9503, 0, 2)",
             "insert into AttrRef (cdAttr, Attr, cdMsh) values (9001, 'Параметр в ед.', 9504)",
         })
        asOwner(QString::fromUtf8(sql));
    TMshNewForm &form = openUnits();
    controls::TKivQuery &q = *form.ListQ;
    const struct
    {
        int key;
        const char *name;
    } used[] = {
        {9501, "ед. товара"}, {9502, "ед. строки"}, {9503, "ед. коэффициента"}, {9504, "ед. параметра"}, {796, "шт"}};
    for (const auto &u : used) {
        // Unit 796 comes with the demo data and is also the source side of the coefficient added
        // above, so both ends of a coefficient are covered.
        ASSERT_TRUE(q.Locate(QStringLiteral("CDMSH"), u.key)) << u.key;
        try {
            q.Delete();
            // Reached only when Delete returns normally; the checks below the catch run in either
            // case.
            ADD_FAILURE() << u.key << " deleted";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Единица измерения «%1» используется, "
                                                                            "удалить её нельзя")
                                                                 .arg(QString::fromUtf8(u.name))))
                << e.what();
        }
        // count() wraps the query as a derived table, whose column needs a name, hence "as X".
        EXPECT_EQ(count(QStringLiteral("select 1 as X from MshRef where cdMsh = %1").arg(u.key)), 1) << u.key;
        // A refusal must not leave the deletion pending in the data set, where a later save could
        // send it again.
        EXPECT_FALSE(q.HasChanges()) << u.key;
        EXPECT_EQ(q.FieldByName(QStringLiteral("CDMSH"))->AsInteger(), u.key) << "the list back on the row";
    }
    ASSERT_TRUE(q.Locate(QStringLiteral("CDMSH"), 9505));
    q.Delete();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from MshRef where cdMsh = 9505")), 0);
    EXPECT_FALSE(q.Locate(QStringLiteral("CDMSH"), 9505));
}

TEST_F(UnitsListTest, AnItemsAllowedUnitsAreItsOwnAndThoseItsCoefficientsLinkInEitherDirection)
{
    // Ratio is the number of cdMshFrom units in one cdMshTo unit. With 839 to 778 at 5, a pack
    // holds 5 sets, so for an item kept in sets the pack gets 5. With 112 to 113 at 1000, the item
    // is kept in the target unit, so the litre gets 1/1000 = 0.001. Items 90101 and 90103 get no
    // coefficient of their own.
    for (const char *sql : {
             "insert into MainRef (cdMain, Obozn, cdMsh) values (90101, 'Перчатки', 715)",
             "insert into MainRef (cdMain, Obozn, cdMsh) values (90102, 'Набор', 839)",
             "insert into MshKRef (cdMshFrom, cdMshTo, cdMain, Ratio) values (839, 778, 90102, 5)",
             "insert into MainRef (cdMain, Obozn, cdMsh) values (90103, 'Крупа', 166)",
             "insert into MainRef (cdMain, Obozn, cdMsh) values (90104, 'Банка', 796)",
             "insert into MshKRef (cdMshFrom, cdMshTo, cdMain, Ratio) values (796, 778, 90104, 12)",
             "insert into MainRef (cdMain, Obozn, cdMsh) values (90105, 'Бетон', 113)",
             "insert into MshKRef (cdMshFrom, cdMshTo, cdMain, Ratio) values (112, 113, 90105, 1000)",
         })
        asOwner(QString::fromUtf8(sql));
    const struct
    {
        const char *what;
        int item;
        QStringList units;
    } cases[] = {
        {"own unit only", 90101, {QStringLiteral("пар=1")}},
        {"an item coefficient", 90102, {QStringLiteral("упак=5"), QStringLiteral("компл=1")}},
        {"a general one", 90103, {QStringLiteral("кг=1"), QStringLiteral("т=1000")}},
        {"the item's before the general", 90104, {QStringLiteral("упак=12"), QStringLiteral("шт=1")}},
        {"the inverse direction", 90105, {QStringLiteral("л=0.001"), QStringLiteral("м3=1")}},
        {"an unknown item", 99999, {}},
    };
    for (const auto &c : cases) {
        TMshNewForm &form = openUnits(c.item);
        // The comparison includes the order, which follows the unit codes and not the item's own
        // unit: 778 (упак) comes before 839 (компл) although 839 is the item's unit.
        EXPECT_EQ(allowed(form), c.units) << c.what;
        EXPECT_FALSE(form.ListDBN->isEnabled()) << c.what;
        EXPECT_FALSE(form.ListQ->CanModify()) << c.what;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Допустимые единицы измерения"));
        EXPECT_EQ(m_units->HelpContext(), 1017);
    }
    // The procedure itself gives the item's unit first.
    EXPECT_EQ(selectOne(QStringLiteral("select first 1 cdMsh from MshMayRef(90104)")).toInt(), 796);
    // The procedure yields nothing for item 0, so the full directory shown for that item has to
    // come from another query.
    EXPECT_EQ(count(QStringLiteral("select * from MshMayRef(0)")), 0);
}

TEST_F(UnitsListTest, TheReferencesGiveTextsAndChoicesWithTheirRatio)
{
    views::TReferenceCollector &refs = views::ReferenceCollector();
    struct Text
    {
        const char *ref;
        int key;
        bool accept;
        const char *text;
    };
    for (const Text &t : {Text{"MshRef", 0, true, "Нет"}, Text{"MshRef", 166, true, "кг"},
                          Text{"MshMayRef", 796, true, "шт"}, Text{"MshRef", 123456, false, "?"}}) {
        // The starting values differ from what a successful lookup gives, so "кг" and true must
        // come from the call, while the unknown key has to end with "?" and false.
        QString text = QStringLiteral("?");
        bool accept = false;
        refs.GetValue(QLatin1String(t.ref), t.key, text, accept, nullptr);
        EXPECT_EQ(accept, t.accept) << t.ref << t.key;
        EXPECT_EQ(text, QString::fromUtf8(t.text)) << t.ref << t.key;
    }

    // "MshRef" opens all units on the key; the choice is the row.
    whenShown<TMshNewForm>([](TMshNewForm &form) {
        EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMSH"))->AsInteger(), 168);
        form.ListQ->Locate(QStringLiteral("CDMSH"), 166);
        form.SelectSBtn->click();
    });
    int key = 168;
    QString text;
    bool accept = false;
    // The choice is modal, so this call returns only once the window is answered. That is why
    // whenShown is queued beforehand: its timer fires inside the window's event loop. The key goes
    // in as 168 and comes back as the chosen 166.
    refs.InputValue(QStringLiteral("MshRef"), QString(), key, text, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(key, 166);
    EXPECT_EQ(text, QStringLiteral("кг"));

    // "MshMayRef" takes the item from the context: a wholesale pack of 12.
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdMain"), 10148);
    whenShown<TMshNewForm>([](TMshNewForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Допустимые единицы измерения"));
        form.ListQ->Locate(QStringLiteral("CDMSH"), 778);
        form.SelectSBtn->click();
    });
    key = 796;
    refs.InputValue(QStringLiteral("MshMayRef"), QString(), key, text, accept, &context);
    EXPECT_TRUE(accept);
    EXPECT_EQ(key, 778);
    EXPECT_EQ(text, QStringLiteral("упак"));

    TMshNewForm &form = openUnits(10148, 778, true);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMSH"))->AsInteger(), 778) << "on the key";
    // Copies the current row into the view's values without a click, which is why the cursor
    // position is checked first.
    m_units->StoreSelection();
    EXPECT_EQ(m_units->Values().GetValue(QStringLiteral("cdMsh")).toString(), QStringLiteral("778"));
    EXPECT_EQ(m_units->Values().GetValue(QStringLiteral("Msh")).toString(), QStringLiteral("упак"));
    // Compared as a number, so the way the ratio is written as text does not matter.
    EXPECT_EQ(m_units->Values().GetValue(QStringLiteral("Ratio")).toString().toDouble(), 12);
}

TEST_F(UnitsListTest, FromTheMenuEveryCoefficientAndANewOneIsGeneral)
{
    TRecalcMshForm &form = openRatios(0, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Коэффициенты пересчета единиц измерения"));
    EXPECT_EQ(m_ratios->HelpContext(), 1028);
    controls::TKivQuery &q = *form.ListQ;
    EXPECT_EQ(q.RecordCount(), count(QStringLiteral("select * from MshKRef")));
    // Guards the equality above, which two empty results would also satisfy.
    EXPECT_GT(q.RecordCount(), 30);

    q.Append();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("CDMSHFROM"))->IsNull()) << "no base unit to start with";
    q.FieldByName(QStringLiteral("CDMSHFROM"))->setValue(715);
    q.FieldByName(QStringLiteral("MSH"))->setValue(QStringLiteral("пар"));
    // The failed Post leaves the same row being edited, and the assignments below complete it.
    EXPECT_THROW(q.Post(), std::exception) << "the target unit is missing";
    q.FieldByName(QStringLiteral("CDMSHTO"))->setValue(839);
    q.FieldByName(QStringLiteral("MSHTO"))->setValue(QStringLiteral("компл"));
    q.FieldByName(QStringLiteral("RATIO"))->setValue(3);
    q.Post();
    EXPECT_FALSE(q.HasChanges());
    // cdMain = 0 marks a coefficient as general, not tied to an item.
    EXPECT_EQ(selectOne(QStringLiteral("select Ratio from MshKRef where cdMshFrom = 715 and cdMshTo = 839 and "
                                       "cdMain = 0"))
                  .toDouble(),
              3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDMSHTO"))->AsInteger(), 839) << "back on the new row";
}

TEST_F(UnitsListTest, ForAnItemTheNewCoefficientStartsOnItsBaseUnitAndNeedsARatio)
{
    TRecalcMshForm &form = openRatios(10148, 796);
    controls::TKivQuery &q = *form.ListQ;
    // Pairing the item with the target unit shows that general coefficients, stored under item 0,
    // are left out.
    EXPECT_EQ(rows(q, "CDMAIN", "MSHTO"), QStringList{QStringLiteral("10148=упак")}) << "the item's own rows";

    q.Append();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDMSHFROM"))->AsInteger(), 796);
    // Only the code 796 was passed in, so the name has to be looked up for the new row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("шт"));
    q.FieldByName(QStringLiteral("CDMSHTO"))->setValue(839);
    q.FieldByName(QStringLiteral("MSHTO"))->setValue(QStringLiteral("компл"));
    // Zero is the boundary case: the ratio has to be strictly greater.
    q.FieldByName(QStringLiteral("RATIO"))->setValue(0);
    try {
        q.Post();
        ADD_FAILURE() << "a ratio of 0 posted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Кол-во осн. ед. должно быть больше нуля")));
    }
    EXPECT_EQ(q.State(), data::DataSetState::Insert);
    // The row is still in Insert state, so correcting the ratio is enough to post it again.
    q.FieldByName(QStringLiteral("RATIO"))->setValue(4);
    q.Post();
    EXPECT_EQ(
        count(QStringLiteral("select 1 as X from MshKRef where cdMshFrom = 796 and cdMshTo = 839 and cdMain = 10148 "
                             "and Ratio = 4")),
        1);

    // Moves off the row just added. Both pairs start from 796, so the refresh can find its way
    // back only by the target unit too: 796 to 778, not 796 to 839.
    ASSERT_TRUE(q.Locate(QStringLiteral("CDMSHFROM;CDMSHTO"), QVariantList{796, 778}));
    form.RefreshData();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDMSHTO"))->AsInteger(), 778) << "refresh returns to the pair";
    const auto columns = form.ListGr->Columns();
    // The source unit is fixed by the item and is a plain column, while the target is picked
    // through the same MshRef reference that opens the units window.
    EXPECT_EQ(columns.at(0).Kind, controls::ColumnKind::Simple) << "the item gives its base unit";
    EXPECT_EQ(columns.at(1).Reference, QStringLiteral("MshRef"));
}

} // namespace
