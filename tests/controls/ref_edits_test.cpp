/*
 * Drives two reference edits through their boxes and buttons: one that keeps its key itself, and
 * one that reads and writes a key field and a text field of a data set. Both turn keys into texts
 * by asking the default ReferenceChooser, here a fake that logs its look-up, choice and zero
 * requests, so the tests can check what was asked as well as what is shown. The data-bound fixture
 * builds on the free-standing one, which installs the fake, and adds a data set with a single
 * record.
 */
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_ref_edit.h"
#include "controls/ob_context.h"
#include "controls/reference_chooser.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using controls::TCaptionLayOut;
using controls::TKivDBRefEdit;
using controls::TKivRefEdit;

// Keys 1 to 9 by their Russian names; 0 is "Нет". Records what is asked.
class NumberReference : public controls::ReferenceChooser
{
public:
    // A key outside 1 to 9 returns with Accept untouched, so the starting value given by the edit
    // decides. Key 42 being refused shows that this value is false.
    void GetValue(const QString &name, int cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        asked << QStringLiteral("%1/text:%2").arg(name).arg(cdVal);
        if (cdVal < 1 || cdVal > 9)
            return;
        Val = names.at(cdVal);
        Accept = true;
    }
    void InputValue(const QString &name, const QString &, int &cdVal, QString &Val, bool &Accept,
                    controls::TobContext *) override
    {
        // Logged before cdVal is overwritten, so the entry shows the key the edit held when the
        // list was opened, such as choose:7.
        asked << QStringLiteral("%1/choose:%2").arg(name).arg(cdVal);
        cdVal = chosen;
        Val = names.at(chosen);
        Accept = true;
    }
    void ZeroValue(const QString &name, int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        asked << name + QStringLiteral("/zero");
        cdVal = 0;
        Val = QStringLiteral("Нет");
        Accept = true;
    }
    void ReleaseInstance(const QString &name) override { released << name; }

    // Indexed by key. Entry 0 only fills the place, as the text for key 0 comes from ZeroValue. A
    // test may replace an entry to imitate a renamed one.
    QStringList names{QString(),
                      QStringLiteral("Один"),
                      QStringLiteral("Два"),
                      QStringLiteral("Три"),
                      QStringLiteral("Четыре"),
                      QStringLiteral("Пять"),
                      QStringLiteral("Шесть"),
                      QStringLiteral("Семь"),
                      QStringLiteral("Восемь"),
                      QStringLiteral("Девять")};
    int chosen = 3;
    QStringList asked;
    QStringList released;
};

class RefEditTest : public ::testing::Test
{
protected:
    void SetUp() override { controls::ReferenceChooser::setDefaultChooser(&reference); }
    // Runs after the locals of a test are destroyed but before the fixture's members are, so the
    // edit of DBRefEditTest is destroyed with no default chooser set.
    void TearDown() override { controls::ReferenceChooser::setDefaultChooser(nullptr); }

    NumberReference reference;
};

TEST_F(RefEditTest, LayoutPlacesCaptionBoxesAndButtons)
{
    TKivRefEdit edit;
    edit.SetCaption(QStringLiteral("Клиент"));
    // A fixed label width keeps the figures below independent of the font. The label ends at 2 +
    // 37 = 39 and the key box starts one pixel on, at 40; its 50 pixels end at 90. Two buttons of
    // 21 take the last 42 of the 201 pixels, from 159 on, which leaves 159 - 90 = 69 for the text.
    edit.captionLabel()->resize(37, edit.captionLabel()->height());
    edit.SetBounds(0, 0, 201, 15);
    EXPECT_EQ(edit.height(), 21);
    EXPECT_EQ(edit.CaptionGap(), 4);
    EXPECT_EQ(edit.captionLabel()->x(), 2); // (37 + 1) mod 4 = 2
    EXPECT_EQ(edit.keyEdit()->geometry(), QRect(40, 0, 50, 21));
    EXPECT_EQ(edit.textEdit()->geometry(), QRect(90, 0, 69, 21));
    EXPECT_EQ(edit.ButtonRect(1).left(), 159);
    EXPECT_EQ(edit.ButtonRect(2).left(), 180);
    EXPECT_EQ(edit.ButtonAt(QPoint(180, 10)), 1) << "a shared edge is button 1's";
    EXPECT_EQ(edit.ButtonAt(QPoint(158, 10)), 0);

    edit.SetCaptionLayOut(TCaptionLayOut::cloTop);
    // The label's height depends on the font, so it is measured rather than written down. With the
    // caption on top the key box starts at 0 and the text box ends at 50 + 108 = 158.
    const int labelHeight = edit.captionLabel()->height();
    EXPECT_EQ(edit.captionLabel()->pos(), QPoint(0, 0));
    EXPECT_EQ(edit.keyEdit()->geometry(), QRect(0, labelHeight, 50, 21));
    EXPECT_EQ(edit.textEdit()->geometry(), QRect(50, labelHeight, 108, 21));
    EXPECT_EQ(edit.ButtonRect(1).top(), labelHeight);
}

TEST_F(RefEditTest, KeyEditWidthAndIgnoreKeyField)
{
    TKivRefEdit edit;
    edit.SetKeyEditWidth(10);
    EXPECT_EQ(edit.KeyEditWidth(), 50) << "below 20 is refused";
    edit.SetIgnoreKeyField(true);
    EXPECT_EQ(edit.KeyEditWidth(), 0);
    EXPECT_FALSE(edit.keyEdit()->isVisibleTo(&edit));
    // The lower limit of 20 applies only while the key box is shown, so 10 is taken here. It does
    // not outlast this mode: the earlier 50 comes back together with the key box.
    edit.SetKeyEditWidth(10);
    EXPECT_EQ(edit.KeyEditWidth(), 10);
    edit.SetIgnoreKeyField(false);
    EXPECT_EQ(edit.KeyEditWidth(), 50);
}

TEST_F(RefEditTest, TypedKeysAreCheckedAndBadOnesRestored)
{
    TKivRefEdit edit;
    int changes = 0;
    edit.OnChange = [&](controls::TKivCustomRefEdit &) { ++changes; };
    edit.SetReferenceName(QStringLiteral("Numbers"));
    edit.SetKey(7);
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Семь"));
    EXPECT_EQ(changes, 1);
    reference.asked.clear();

    // "7a" is not a number, so the box goes back to the current key without asking the chooser or
    // raising OnChange.
    edit.keyEdit()->setText(QStringLiteral("7a"));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Return);
    EXPECT_EQ(edit.keyEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Семь"));
    EXPECT_EQ(changes, 1) << "a restored display is no change";

    // The blanks are dropped before the comparison, so this counts as the key already shown.
    edit.keyEdit()->setText(QStringLiteral(" 7 "));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Enter);
    EXPECT_TRUE(reference.asked.isEmpty()) << "the key shown needs no look-up";

    edit.keyEdit()->setText(QStringLiteral("42"));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Return);
    EXPECT_EQ(reference.asked, QStringList{QStringLiteral("Numbers/text:42")});
    EXPECT_EQ(edit.Key(), 7) << "an unknown key is not kept";
    EXPECT_EQ(edit.keyEdit()->text(), QStringLiteral("7"));

    edit.keyEdit()->setText(QStringLiteral("9"));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Escape);
    EXPECT_EQ(edit.keyEdit()->text(), QStringLiteral("7")) << "Escape discards the typing";
    edit.keyEdit()->setText(QStringLiteral("9"));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Return);
    EXPECT_EQ(edit.Key(), 9);
    EXPECT_EQ(edit.Text(), QStringLiteral("Девять"));
    EXPECT_EQ(changes, 2);
}

TEST_F(RefEditTest, FreeStandingEditWithoutANameKeepsWhatItIsGiven)
{
    TKivRefEdit edit;
    int changes = 0;
    edit.OnChange = [&](controls::TKivCustomRefEdit &) { ++changes; };
    EXPECT_TRUE(edit.keyEdit()->text().isEmpty());
    EXPECT_TRUE(edit.textEdit()->text().isEmpty());
    // Without a reference name the key is taken unchecked and stays without a look-up until the
    // name is set further down.
    edit.SetKey(5);
    EXPECT_EQ(edit.Key(), 5);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(reference.asked.isEmpty());
    edit.ButtonClick(1);
    EXPECT_TRUE(reference.asked.isEmpty()) << "no name, no list";

    edit.SetReferenceName(QStringLiteral("Numbers"));
    EXPECT_EQ(edit.Text(), QStringLiteral("Пять")) << "a name looks the kept key up";
    EXPECT_EQ(edit.keyEdit()->text(), QStringLiteral("5"));
}

TEST_F(RefEditTest, RefreshTextIsSilentForTheSameKey)
{
    TKivRefEdit edit;
    edit.SetReferenceName(QStringLiteral("Numbers"));
    edit.SetKey(4);
    int changes = 0;
    edit.OnChange = [&](controls::TKivCustomRefEdit &) { ++changes; };
    // The name changes behind the edit while the key stays 4, so RefreshText has to ask again even
    // though the key is the same.
    reference.names[4] = QStringLiteral("Четыре (новое)");
    edit.RefreshText();
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Четыре (новое)"));
    EXPECT_EQ(changes, 0);
}

TEST_F(RefEditTest, ButtonsChooseAndClearAndTheKeptWindowGoesWithTheEdit)
{
    {
        // The inner scope destroys this edit before the next check of released, which is how the
        // release made on destruction becomes visible.
        TKivRefEdit edit;
        edit.SetReferenceName(QStringLiteral("Numbers"));
        edit.ButtonClick(1);
        EXPECT_EQ(edit.Key(), 3);
        EXPECT_TRUE(edit.Accepted());
        edit.ButtonClick(2);
        EXPECT_EQ(edit.Key(), 0);
        EXPECT_EQ(edit.Text(), QStringLiteral("Нет"));
        // Changing the name gives up the window held for the old one. It is released under the
        // reference name with an underscore added.
        edit.SetReferenceName(QStringLiteral("Other"));
        EXPECT_EQ(reference.released, QStringList{QStringLiteral("Numbers_")});
        edit.ButtonClick(1);
    }
    EXPECT_EQ(reference.released, (QStringList{QStringLiteral("Numbers_"), QStringLiteral("Other_")}));

    TKivRefEdit shared;
    shared.SetReferenceName(QStringLiteral("Numbers"));
    shared.SetReferenceKind(QStringLiteral("Common"));
    shared.ButtonClick(1);
    shared.SetReferenceName(QStringLiteral("Other"));
    EXPECT_EQ(reference.released.size(), 2) << "a window of a kind is shared and stays";
}

// A document line: client key and name, and a type the context fills.
class DBRefEditTest : public RefEditTest
{
protected:
    // The base SetUp installs the fake first. The edit is a member and was constructed before
    // that, so the default chooser has to be looked up when it is needed, not kept from
    // construction.
    void SetUp() override
    {
        RefEditTest::SetUp();
        lines.AddField(QStringLiteral("CDCLIENT"), data::FieldType::Integer, data::FieldKind::Data);
        lines.AddField(QStringLiteral("CLIENT"), data::FieldType::String, data::FieldKind::Data, 40);
        lines.AddField(QStringLiteral("CLIENTTYPE"), data::FieldType::Integer, data::FieldKind::Data);
        lines.Open();
        lines.AppendRecord({7, QStringLiteral("Семь"), 0});
        edit.SetReferenceName(QStringLiteral("Numbers"));
        edit.SetDataSource(&source);
        edit.SetKeyField(QStringLiteral("CDCLIENT"));
        edit.SetValueField(QStringLiteral("CLIENT"));
    }
    [[nodiscard]] QString client() const { return lines.FieldByName(QStringLiteral("CLIENT"))->AsString(); }
    void setKey(int key) { lines.FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(key); }

    // The order of these members matters: they are destroyed in reverse, the edit first, then its
    // source, then the data set behind both.
    data::MemDataSet lines;
    data::DataSource source{&lines, nullptr};
    TKivDBRefEdit edit;
};

TEST_F(DBRefEditTest, KeysChangedElsewhereBringTheirText)
{
    EXPECT_EQ(edit.keyEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Семь"));
    EXPECT_FALSE(edit.IsReadOnly());
    EXPECT_FALSE(edit.CanModify()) << "a browsed record";

    lines.Edit();
    EXPECT_TRUE(edit.CanModify());
    // The key is set on the field, not through the edit. The edit answers by writing the matching
    // text: 9 is looked up through GetValue, while 0 goes to ZeroValue instead.
    setKey(9);
    EXPECT_EQ(client(), QStringLiteral("Девять"));
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Девять"));
    setKey(0);
    EXPECT_EQ(client(), QStringLiteral("Нет"));
    // The log holds just these two requests, so showing the first record, which already had its
    // text, asked nothing.
    EXPECT_EQ(reference.asked, (QStringList{QStringLiteral("Numbers/text:9"), QStringLiteral("Numbers/zero")}));
    lines.Post();

    lines.AppendRecord({5, QStringLiteral("Пять"), 0}); // an inserted record follows its key too
    EXPECT_EQ(reference.asked.last(), QStringLiteral("Numbers/text:5"));
    reference.asked.clear();
    lines.First();
    EXPECT_TRUE(reference.asked.isEmpty()) << "moving between records asks nothing";
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Нет"));
    lines.AppendRecord({QVariant(), QVariant(), 0}); // a new record's empty key made 0 brings the zero text
    reference.asked.clear();
    lines.Edit();
    setKey(0);
    EXPECT_EQ(reference.asked, QStringList{QStringLiteral("Numbers/zero")});
    EXPECT_EQ(client(), QStringLiteral("Нет"));
    lines.Post();
}

// A saved document without a contract reads its key 0 back with no text:
// the edit shows "Нет" as it did before the save, and writes nothing.
TEST_F(DBRefEditTest, ABrowsedRecordWithoutAChoiceShowsTheZeroText)
{
    lines.AppendRecord({0, QVariant(), 0});
    lines.Edit(); // the text as the database gives it back: none
    lines.FieldByName(QStringLiteral("CLIENT"))->Clear();
    lines.Post();
    // Leaving the record and returning makes the edit show it afresh, now with key 0 and no stored
    // text.
    lines.First();
    lines.Last();
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Нет"));
    EXPECT_TRUE(lines.FieldByName(QStringLiteral("CLIENT"))->IsNull()) << "shown, not written";
    EXPECT_FALSE(lines.isEditing());
    // Another field edited (another reference chosen on the same record)
    // keeps the zero text shown.
    lines.Edit();
    lines.FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(0);
    lines.FieldByName(QStringLiteral("CLIENT"))->Clear();
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Нет"));
    EXPECT_TRUE(lines.FieldByName(QStringLiteral("CLIENT"))->IsNull()) << "shown, not written";
}

TEST_F(DBRefEditTest, AChoiceWritesKeyTextAndTheContextsFieldList)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("Kind"), 2);
    // The name clienttype matches its field in any letter case and gets the 2 of Kind; NOSUCH has
    // no field and is passed over.
    context.SetFieldList({QStringLiteral("clienttype=Kind"), QStringLiteral("NOSUCH=Kind")});
    edit.SetContext(&context);
    int changes = 0;
    edit.OnChange = [&](controls::TKivCustomRefEdit &) { ++changes; };
    reference.chosen = 8;
    edit.ButtonClick(1);
    EXPECT_EQ(lines.State(), data::DataSetState::Edit) << "choosing opens the record";
    EXPECT_EQ(lines.FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), 8);
    EXPECT_EQ(client(), QStringLiteral("Восемь"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("CLIENTTYPE"))->AsInteger(), 2);
    // The choice goes straight into the record, and Accepted is false afterwards, unlike in the
    // free-standing edit, where it is true after a choice.
    EXPECT_FALSE(edit.Accepted()) << "written";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(reference.asked, QStringList{QStringLiteral("Numbers/choose:7")}) << "the chosen text is kept";

    edit.keyEdit()->setText(QStringLiteral("4"));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Return);
    EXPECT_EQ(client(), QStringLiteral("Четыре"));
    edit.keyEdit()->setText(QStringLiteral("x"));
    QTest::keyClick(edit.keyEdit(), Qt::Key_Return);
    EXPECT_EQ(edit.keyEdit()->text(), QStringLiteral("4"));
}

TEST_F(DBRefEditTest, ReadOnlyFieldsAndAFreedSourceStopTheEdit)
{
    // A read-only text field is enough to lock the edit even though the key field is writable,
    // since a choice has to write both.
    lines.FieldByName(QStringLiteral("CLIENT"))->setReadOnly(true);
    lines.Edit();
    EXPECT_TRUE(edit.IsReadOnly());
    EXPECT_FALSE(edit.CanModify());
    edit.ButtonClick(1);
    EXPECT_TRUE(reference.asked.isEmpty());
    lines.Cancel();
    lines.FieldByName(QStringLiteral("CLIENT"))->setReadOnly(false);

    // Held by pointer so that the source can be destroyed while the edit still uses it. The edit
    // has to notice this, report a null source and empty both boxes.
    auto other = std::make_unique<data::DataSource>(&lines, nullptr);
    edit.SetDataSource(other.get());
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("Семь"));
    other.reset();
    EXPECT_EQ(edit.DataSource(), nullptr);
    EXPECT_TRUE(edit.keyEdit()->text().isEmpty());
    EXPECT_TRUE(edit.textEdit()->text().isEmpty());
}

} // namespace
