/*
 * Drives the calendar window against the demo database and compares what it shows with the rows of
 * CalendarList. A test goes through open(), which hands the view a calendar and the current year
 * before the form is created, then works the form's edits and buttons and reads the month grids
 * back. Saved days are checked twice, by a select and by the text and colour of their cell. The
 * view is held by the fixture and must be released before the base fixture is torn down. Two tests
 * make their view without a calendar, to see what the form takes from stored state and what it
 * shows when there is none.
 */
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/xml_node.h"
#include "payroll/pay_calend.h"
#include "tests/payroll/payroll_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayrollTest;

class PayCalendTest : public PayrollTest
{
protected:
    // The window on the demo's main calendar (1) of this year.
    payroll::TPayCalendForm &open(int calendar = 1)
    {
        // Calendar and year go in before CreateForm, because the form is filled from them while it
        // is made; set afterwards, they would miss that first filling.
        m_view = views::TView::make<payroll::TPayCalend>(QString());
        m_view->cdCalendar = calendar;
        m_view->CalendarYear = QDate::currentDate().year();
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<payroll::TPayCalendForm *>(m_view->Form());
    }

    void TearDown() override
    {
        // The view goes first, so that its window is not left standing on a fixture the base class
        // has already taken down.
        m_view.reset();
        PayrollTest::TearDown();
    }

    // The grid cell of a day of this year.
    static std::pair<int, int> place(const QDate &date)
    {
        // Columns run from Monday as 0 and row 0 holds the weekday names, hence the 1 added to the
        // week. For 31 January 2025, a Friday in a month starting on Wednesday, first is 2, so the
        // column is 4 and the row 1 + (2 + 30) / 7 = 5.
        const int first = QDate(date.year(), date.month(), 1).dayOfWeek() - 1;
        return {date.dayOfWeek() - 1, 1 + (first + date.day() - 1) / 7};
    }

    // A member and not a local of open(), so the form reference handed out stays usable for the
    // rest of the test.
    views::ViewPtr<payroll::TPayCalend> m_view;
};

TEST_F(PayCalendTest, TheYearsDaysFillTheGridsWithTheirTexts)
{
    payroll::TPayCalendForm &form = open();
    const int year = QDate::currentDate().year();
    EXPECT_EQ(form.YearE->text(), QString::number(year));
    const QDate newYear(year, 1, 1);
    const auto [c, r] = place(newYear);
    const QString text = form.CellText(1, c, r);
    const int key = selectOne(QStringLiteral("select cdCalendarList from CalendarList where cdCalendar = 1 and "
                                             "CalendarDate = '01.01.%1'")
                                  .arg(year))
                        .toInt();
    // A cell's text is the CalendarList key, the day kind, the hours as hh:mm and the day of the
    // month, joined by underscores; kind 3 with no hours is the holiday.
    EXPECT_EQ(text, QStringLiteral("%1_3_00:00_1").arg(key)) << "the 1st of January is a holiday";
    EXPECT_EQ(form.MonthGrid(1)->item(0, 6)->text(), QStringLiteral("вс"));
    // QTableWidget takes the row first, while place() and CellText put the column first.
    EXPECT_EQ(form.MonthGrid(1)->item(r, c)->foreground().color(), QColor(Qt::magenta));
    // A working day of eight hours.
    QDate day(year, 3, 10);
    // Steps over a weekend by two days at most: a Saturday the 10th becomes Monday the 12th, so
    // the month never changes.
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    const auto [c2, r2] = place(day);
    EXPECT_TRUE(form.CellText(3, c2, r2).endsWith(QStringLiteral("_1_08:00_%1").arg(day.day())));
    // The totals: months, quarters, halves and the year.
    ASSERT_TRUE(form.ItogKivQ->Active());
    int rows = 0;
    for (form.ItogKivQ->First(); !form.ItogKivQ->Eof(); form.ItogKivQ->Next())
        ++rows;
    // 12 months, 4 quarters, 2 halves and 1 year make 19 rows.
    EXPECT_EQ(rows, 19);
    // The year's total is the last row, so its calendar days must be 365 or 366.
    form.ItogKivQ->Last();
    EXPECT_EQ(form.ItogKivQ->FieldByName(QStringLiteral("CALENDARDAYS"))->AsInteger(), QDate(year, 1, 1).daysInYear());
}

TEST_F(PayCalendTest, ADaySavedKeepsItsSelectionAndTakesItsColour)
{
    payroll::TPayCalendForm &form = open();
    const int year = QDate::currentDate().year();
    QDate day(year, 6, 10);
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    const auto [c, r] = place(day);
    EXPECT_FALSE(form.CalendarGSelectCell(6, 0, 0)) << "the title row is not a day";
    ASSERT_TRUE(form.CalendarGSelectCell(6, c, r));
    EXPECT_EQ(form.SelDateE->text(), day.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(form.SaveBtn->isEnabled());

    form.KindE->setText(QStringLiteral("3"));
    form.HoursE->setText(QStringLiteral("25:00"));
    // The answer is queued before the click, because the message is answered while SaveBtnClick is
    // still running.
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(form.SaveBtnClick());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Неверное количество часов"));
    const QString dayWhere = QStringLiteral(" from CalendarList where cdCalendar = 1 and CalendarDate = '%1'")
                                 .arg(day.toString("dd.MM.yyyy"));
    // The kind was changed to 3 along with the bad hours, so finding 1 here shows that the refusal
    // held back the whole day, not just its hours.
    EXPECT_EQ(selectOne(QStringLiteral("select cdDayKind") + dayWhere).toInt(), 1) << "nothing saved";

    form.HoursE->setText(QStringLiteral("07:15"));
    EXPECT_TRUE(form.SaveBtnClick());
    // Hours are stored as a decimal fraction: 07:15 is 7 + 15 / 60 = 7.25. The kind typed before
    // the refusal is still in its edit and is saved with them.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select Hours") + dayWhere).toDouble(), 7.25);
    EXPECT_EQ(selectOne(QStringLiteral("select cdDayKind") + dayWhere).toInt(), 3);
    EXPECT_EQ(form.SelDateE->text(), day.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(form.CellText(6, c, r).endsWith(QStringLiteral("_3_07:15_%1").arg(day.day())));
    EXPECT_EQ(form.MonthGrid(6)->item(r, c)->foreground().color(), QColor(Qt::magenta));

    // Enter in the hours, pressed as the user does (the window sees the key
    // first), saves as the button does, blank minutes and all.
    form.show();
    // The native window behind windowHandle() exists only once the form has been shown, and the
    // key press below is sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const auto &[typed, stored] : {std::pair{"08:30", 8.5}, std::pair{"08", 8.0}}) {
        form.HoursE->setFocus();
        form.HoursE->clear();
        form.HoursE->setText(QString::fromLatin1(typed));
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select Hours") + dayWhere).toDouble(), stored) << typed;
    }
}

TEST_F(PayCalendTest, TheCalendarAndYearComeBackForTheSameUser)
{
    {
        payroll::TPayCalendForm &form = open(2);
        // What closing the window writes into the view's state.
        controls::XmlNode &node = m_view->GetFormNode();
        form.SaveSettings(node);
        EXPECT_EQ(node.find(QStringLiteral("cdCalendar"))->text(), QStringLiteral("2"));
        // The first view is let go before the second is made, so the values found below can come
        // from the stored state alone.
        m_view.reset();
        viewstest::processEvents();
    }
    views::ViewPtr<payroll::TPayCalend> again = views::TView::make<payroll::TPayCalend>(QString());
    EXPECT_EQ(again->cdCalendar, 0) << "the state is the form's, read when it is made";
    ASSERT_TRUE(again->CreateForm(false));
    EXPECT_EQ(again->cdCalendar, 2);
    EXPECT_EQ(again->CalendarYear, QDate::currentDate().year());
    auto &form = *dynamic_cast<payroll::TPayCalendForm *>(again->Form());
    EXPECT_EQ(form.cdCalendarE->Key(), 2);
    again.reset();
}

TEST_F(PayCalendTest, ANewWindowWithoutStateIsEmpty)
{
    m_view = views::TView::make<payroll::TPayCalend>(QString());
    ASSERT_TRUE(m_view->CreateForm(false));
    auto &form = *dynamic_cast<payroll::TPayCalendForm *>(m_view->Form());
    EXPECT_TRUE(form.YearE->text().isEmpty());
    EXPECT_TRUE(form.CellText(1, 3, 1).isEmpty());
    EXPECT_FALSE(form.SaveBtn->isEnabled());
    // A key typed into the edit shows that calendar's year.
    form.cdCalendarE->SetKey(2);
    // The change handler is called directly after SetKey; it passes the key on to the view and
    // fills in the year.
    form.cdCalendarEChange();
    EXPECT_EQ(m_view->cdCalendar, 2);
    EXPECT_EQ(form.YearE->text(), QString::number(QDate::currentDate().year()));
    // 1 January falls in row 1 whatever its weekday, since its offset of 0 to 6 divided by 7 gives
    // 0.
    EXPECT_FALSE(form.CellText(1, QDate(QDate::currentDate().year(), 1, 1).dayOfWeek() - 1, 1).isEmpty());
}

} // namespace
