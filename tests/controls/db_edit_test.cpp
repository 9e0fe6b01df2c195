/*
 * Checks the edits that are bound to a data field: the one-line edit, the memo and the look-up
 * combo, each joined through a data source to a one-record set in memory. Text goes both ways:
 * what is typed or picked opens the record for editing and reaches the field, and a value set on
 * the field shows in the control. The one-line edit also depends on the focus, showing the plain
 * value while it has it and the formatted one otherwise, and it writes its text when the focus
 * leaves. The tests therefore move the focus on purpose, and end an edit with Post or Cancel
 * before they rely on the record being at rest.
 */
#include "controls/db_edit.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A sum, its edit showing it as money and a second edit to
// take the focus away, in a shown and active window.
class DBEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rows.AddField(QStringLiteral("SUMMA"), data::FieldType::Float, data::FieldKind::Data);
        rows.Open();
        rows.AppendRecord({1234.5});
        auto *layout = new QHBoxLayout(&window);
        edit = new controls::TDBEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("SUMMA"));
        // Asks for grouped thousands and two decimals, so the stored 1234.5 has a display text
        // that differs from its plain one.
        edit->setDisplayFormat(QStringLiteral(",0.00"));
        window.show();
        window.activateWindow();
        // Focus changes take effect in an active window, so the set-up waits for that. The focus
        // then goes to the second edit, so each test starts with the bound edit showing its
        // display form.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    [[nodiscard]] data::Field *sum() const { return rows.FieldByName(QStringLiteral("SUMMA")); }
    void focus(QWidget *widget)
    {
        widget->setFocus();
        QApplication::processEvents();
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next line.
        ASSERT_TRUE(widget->hasFocus());
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // window with its edits goes before the source, and the source before the rows it points to.
    data::MemDataSet rows;
    data::DataSource source{&rows, nullptr};
    QWidget window;
    controls::TDBEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(DBEditTest, ShowsTheDisplayFormUnlessFocusedAndNeverTakesItForATypedValue)
{
    // The thousands are separated by a no-break space, not a plain one; a comparison with an
    // ordinary space would fail.
    const QString display = QStringLiteral("1\u00a0234,50");
    EXPECT_EQ(edit->text(), display);

    focus(edit);
    EXPECT_EQ(edit->text(), sum()->AsString()) << "the plain value to work on";
    // The record is already open when the focus leaves, the case in which an edit could write its
    // text back. Nothing was typed, so the field must keep 1234.5 and not receive the formatted
    // text.
    rows.Edit();
    focus(other);
    EXPECT_EQ(edit->text(), display);
    EXPECT_DOUBLE_EQ(sum()->AsFloat(), 1234.5);
    rows.Post();
    EXPECT_DOUBLE_EQ(sum()->AsFloat(), 1234.5) << "posting wrote nothing back";

    rows.Edit(); // a value set elsewhere shows formatted too
    sum()->setAsFloat(7);
    EXPECT_EQ(edit->text(), QStringLiteral("7,00"));
    rows.Post();

    edit->setDisplayFormat({});
    EXPECT_EQ(edit->text(), sum()->DisplayText()) << "without a format: the field's own text";
}

TEST_F(DBEditTest, ATypedValueIsTakenAndThenShownFormatted)
{
    focus(edit);
    // With everything selected, the first key replaces the old value instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99,5"));
    EXPECT_TRUE(rows.isEditing()) << "the first key starts editing";
    EXPECT_EQ(edit->text(), QStringLiteral("99,5"));
    // Leaving the edit writes the text to the field, 99,5 as the number 99.5, and then shows it in
    // the display form as 99,50.
    focus(other);
    EXPECT_DOUBLE_EQ(sum()->AsFloat(), 99.5);
    EXPECT_EQ(edit->text(), QStringLiteral("99,50"));
    rows.Post();
    EXPECT_DOUBLE_EQ(sum()->AsFloat(), 99.5);
}

// Keys that leave the text as it is (Esc closing the card, Enter, Tab)
// start no editing of the record, so an untouched card closes without
// asking to save; keys that change the text do.
TEST_F(DBEditTest, OnlyKeysThatChangeTheTextStartEditing)
{
    const struct
    {
        const char *key;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
        bool edits;
    } cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
        {"Enter", Qt::Key_Return, Qt::NoModifier, false},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"a digit", Qt::Key_5, Qt::NoModifier, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // The focus is fetched again for each row, because Tab has moved it to the other edit by
        // then.
        focus(edit);
        QTest::keyClick(edit, c.code, c.modifiers);
        EXPECT_EQ(rows.isEditing(), c.edits);
        // An edit opened by one key has to be dropped before the next, or isEditing() would still
        // answer for the earlier one.
        if (rows.isEditing())
            rows.Cancel();
    }
}

// A rate, a count and a short note, each edit named by its label.
TEST(DBEditStartTest, ALongTextIsShownFromItsStart)
{
    data::MemDataSet rows;
    rows.AddField(QStringLiteral("BANK"), data::FieldType::String, data::FieldKind::Data);
    rows.Open();
    rows.AppendRecord({QStringLiteral("ПАО «Первый банк» (Москва, отделение 12)")});
    data::DataSource source{&rows, nullptr};
    QWidget window;
    auto *edit = new controls::TDBEdit(&window);
    // Sixty pixels are too few for the name, so the cursor decides which part is visible: a line
    // edit scrolls to keep its cursor in view, and position 0 shows the beginning.
    edit->setFixedWidth(60);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("BANK"));
    window.show();
    EXPECT_EQ(edit->cursorPosition(), 0) << "the start of the name shows, not its end";
    rows.Edit();
    // A new value from the data side must put the cursor at the start again, not leave it behind
    // the last letter.
    rows.FieldByName(QStringLiteral("BANK"))->setValue(QStringLiteral("АО «Тверской банк» (Тверь, главный офис)"));
    EXPECT_EQ(edit->text(), QStringLiteral("АО «Тверской банк» (Тверь, главный офис)"));
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST(DBEditInputTest, EditsTakeWhatTheirFieldHoldsAndNameItByTheirLabel)
{
    data::MemDataSet rows;
    rows.AddField(QStringLiteral("RATE"), data::FieldType::Float, data::FieldKind::Data);
    rows.AddField(QStringLiteral("CNT"), data::FieldType::Integer, data::FieldKind::Data);
    rows.AddField(QStringLiteral("NOTE"), data::FieldType::String, data::FieldKind::Data, 10);
    rows.Open();
    rows.AppendRecord({1.5, 2, QStringLiteral("абв")});
    data::DataSource source{&rows, nullptr};
    QWidget window;
    auto *layout = new QFormLayout(&window);
    // Builds an edit bound to one field and adds it to the form under a caption. The layout makes
    // the label and ties it to the edit as its buddy, the link from label to edit.
    const auto edit = [&](const char *field, const char *caption) {
        auto *e = new controls::TDBEdit(&window);
        e->setDataSource(&source);
        e->setDataField(QLatin1String(field));
        layout->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    controls::TDBEdit *rate = edit("RATE", "Курс:");
    controls::TDBEdit *count = edit("CNT", "Количество");
    controls::TDBEdit *note = edit("NOTE", "Комментарий");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Characters the field cannot hold are dropped one by one while the rest stay: "4,5" in the
    // integer field leaves 45, and "-12,5x" loses the x. The number field lets the e of an
    // exponent through, and the note stops at its tenth character.
    const struct
    {
        controls::TDBEdit *edit;
        const char *typed;
        const char *kept;
    } cases[] = {
        {rate, "-12,5x", "-12,5"}, {rate, "1e-3", "1e-3"}, {rate, "abc", ""},
        {count, "4,5", "45"},      {count, "-7q", "-7"},   {note, "0123456789ЯЯЯ", "0123456789"},
        {note, "Где?", "Где?"},
    };
    for (const auto &c : cases) {
        c.edit->setFocus();
        c.edit->selectAll();
        // Empties the edit first, so the text compared below comes from this row's keys alone.
        QTest::keyClick(c.edit, Qt::Key_Delete);
        // Keys as the user types them, Cyrillic letters included.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // The event has no key code, just its text, so a Cyrillic letter takes the same way
            // into the edit as a digit.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(c.edit, &press);
        }
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
    EXPECT_EQ(note->maxLength(), 10);
    // The rows above opened the record; it must be at rest again, or the check that letters open
    // nothing would say nothing.
    rows.Cancel();

    // Letters alone start no editing of the record.
    rate->setFocus();
    QTest::keyClicks(rate, QStringLiteral("abc"));
    EXPECT_FALSE(rows.isEditing());

    // The field takes the label's text as its caption when first written,
    // so that a value it refuses names what the user sees.
    rate->selectAll();
    QTest::keyClicks(rate, QStringLiteral("1e"));
    count->setFocus(); // leaving writes "1e", which is no number
    QApplication::processEvents();
    // The trailing colon of "Курс:" is left out of the caption, which would otherwise turn up
    // inside the brackets of the message below.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("RATE"))->DisplayLabel(), QStringLiteral("Курс"));
    try {
        // The field is written directly here, past the edit's own filter, which would have dropped
        // these letters. The refusal comes from the field itself and carries the caption it took
        // from the label.
        rows.FieldByName(QStringLiteral("RATE"))->setAsString(QStringLiteral("abc"));
        ADD_FAILURE() << "a text taken as a number";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("\"abc\" не является числом (Курс)"));
    }
    rows.Cancel();
}

// --- the memo and the look-up combo ------------------------------------------

class DBMemoComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size of 10 is the limit the memo has to keep to in the tests below.
        rows.AddField(QStringLiteral("REASON"), data::FieldType::String, data::FieldKind::Data, 10);
        rows.AddField(QStringLiteral("CDMONEY"), data::FieldType::Integer, data::FieldKind::Data);
        rows.Open();
        rows.AppendRecord({QStringLiteral("Оплата"), 1});
        memo = new controls::TDBMemo(&window);
        memo->setDataSource(&source);
        memo->setDataField(QStringLiteral("REASON"));
        combo = new controls::TDBLookupCombo(&window);
        combo->setDataSource(&source);
        combo->setDataField(QStringLiteral("CDMONEY"));
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(memo);
        layout->addWidget(combo);
    }

    data::MemDataSet rows;
    data::DataSource source{&rows, nullptr};
    QWidget window;
    controls::TDBMemo *memo = nullptr;
    controls::TDBLookupCombo *combo = nullptr;
};

TEST_F(DBMemoComboTest, TheMemoShowsItsFieldAndWritesBackNoMoreThanTheColumnHolds)
{
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Оплата"));
    // Setting the text from code counts as a change by the user: the record opens without a key
    // press. The first ten characters stay, the tenth being the space after "по".
    memo->setPlainText(QStringLiteral("Оплата по счёту 15"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Оплата по ")) << "ten characters, as the column";
    EXPECT_TRUE(rows.isEditing());
    rows.Post();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("REASON"))->AsString(), QStringLiteral("Оплата по "));
    rows.Edit();
    rows.FieldByName(QStringLiteral("REASON"))->setAsString(QStringLiteral("Долг"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Долг")) << "the field's change shows";
    rows.Post();
    // Typed key by key, every character reaches the field.
    memo->clear();
    // Nine characters, within the column's ten. Each key changes the text and updates the field,
    // which must not disturb the memo in the middle of the typing. The field is compared without a
    // Post, so the text has to arrive as it is typed.
    for (const QChar ch : QStringLiteral("Оплата ёж")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(memo, &press);
    }
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Оплата ёж"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("REASON"))->AsString(), QStringLiteral("Оплата ёж"));
}

TEST_F(DBMemoComboTest, TheComboShowsTheKeysTextAndWritesThePickedKey)
{
    // The list a card reads from its query: keys and names.
    data::MemDataSet list;
    list.AddField(QStringLiteral("CDMONEY"), data::FieldType::Integer, data::FieldKind::Data);
    list.AddField(QStringLiteral("MONEY"), data::FieldType::String, data::FieldKind::Data, 30);
    list.Open();
    list.AppendRecord({1, QStringLiteral("Российский рубль")});
    list.AppendRecord({2, QStringLiteral("Доллар США")});
    // The list is a data set of its own, apart from the record being edited. Once it is given, the
    // combo looks up the record's key 1 and shows the name beside it.
    combo->setList(list, QStringLiteral("CDMONEY"), QStringLiteral("MONEY"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Российский рубль"));
    combo->setCurrentIndex(1);
    // Qt sends activated when the user picks an entry, not when the index is set from code, so the
    // test sends it by hand. Row 1 of the list holds key 2, and it is the key that goes to the
    // field, not the row number.
    emit combo->activated(1);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("CDMONEY"))->AsInteger(), 2);
    rows.Edit();
    // No row has key 7. The combo must drop its selection, since keeping the previous one would
    // show a currency the record does not have.
    rows.FieldByName(QStringLiteral("CDMONEY"))->setAsInteger(7);
    EXPECT_EQ(combo->currentIndex(), -1) << "a key without a row shows nothing";
}

} // namespace
