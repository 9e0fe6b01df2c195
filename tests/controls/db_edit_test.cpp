#include "controls/db_edit.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"

#include <QApplication>
#include <QHBoxLayout>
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
        edit->setDisplayFormat(QStringLiteral(",0.00"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    [[nodiscard]] data::Field *sum() const { return rows.FieldByName(QStringLiteral("SUMMA")); }
    void focus(QWidget *widget)
    {
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
    }

    data::MemDataSet rows;
    data::DataSource source{&rows, nullptr};
    QWidget window;
    controls::TDBEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(DBEditTest, ShowsTheDisplayFormUnlessFocusedAndNeverTakesItForATypedValue)
{
    const QString display = QStringLiteral("1\u00a0234,50");
    EXPECT_EQ(edit->text(), display);

    focus(edit);
    EXPECT_EQ(edit->text(), sum()->AsString()) << "the plain value to work on";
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
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99,5"));
    EXPECT_TRUE(rows.isEditing()) << "the first key starts editing";
    EXPECT_EQ(edit->text(), QStringLiteral("99,5"));
    focus(other);
    EXPECT_DOUBLE_EQ(sum()->AsFloat(), 99.5);
    EXPECT_EQ(edit->text(), QStringLiteral("99,50"));
    rows.Post();
    EXPECT_DOUBLE_EQ(sum()->AsFloat(), 99.5);
}

} // namespace
