/*
 * Lets the user pick a date by year, month and day, with the calendar's selected date as the
 * single source of truth. The year field and the month list only mirror it. The year buttons, the
 * month list, the today button and SetDate all go through showDate, while a pick in the calendar
 * itself comes back through its selectionChanged signal. The chosen signal tells the owner that
 * the choice is final, and GetDate then returns the selected date after LimitedDate has been
 * applied.
 */
#include "controls/kiv_date_panel.h"

#include "controls/kiv_calendar.h"
#include "controls/kiv_edit_dt.h"
#include "controls/ob_speed_button.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace controls {

namespace {

constexpr int kCalendarWidth = 201;
constexpr int kCalendarHeight = 161;
constexpr int kTopRow = 24;

// Fixed, not the machine's locale: the users know these.
const char *const kShortMonths[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                      "июл", "авг", "сен", "окт", "ноя", "дек"};

// Keeps the day within the target month: 31 January moved to February 2023 becomes the 28th, and
// so does 29 February 2024 moved to 2023. The month must be 1 to 12.
QDate clipped(int year, int month, int day)
{
    return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
}

} // namespace

// The twelve months, one row each, drawn as "n -" and the short name.
class TKivDatePanel::MonthList : public QWidget
{
public:
    explicit MonthList(TKivDatePanel *panel)
        : QWidget(panel)
        , m_panel(panel)
    {
        setObjectName(QStringLiteral("MonthList"));
        setFocusPolicy(Qt::StrongFocus);
    }
    // Counted from 1. The list never sets it itself: its handlers call SetMonth, and the panel
    // writes the result back here.
    int selected = 1;

    // The columns take what the font needs: "12 -" and the longest name
    // whole, whatever the desktop's font size.
    [[nodiscard]] int numberWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("12 -")) + 2; }
    [[nodiscard]] int nameLeft() const { return numberWidth() + fontMetrics().horizontalAdvance(QLatin1Char(' ')); }
    [[nodiscard]] int neededWidth() const
    {
        int name = 0;
        for (const char *month : kShortMonths)
            name = std::max(name, fontMetrics().horizontalAdvance(QString::fromUtf8(month)));
        return nameLeft() + name + 4;
    }
    // At 13 pixels the twelve rows take 156 and fit the calendar's 161; a taller font makes the
    // whole panel grow.
    [[nodiscard]] int rowHeight() const { return std::max(13, fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        const int height = rowHeight();
        for (int m = 1; m <= 12; ++m) {
            const QRect row(0, (m - 1) * height, width(), height);
            const bool on = m == selected;
            p.fillRect(row, palette().color(on ? QPalette::Highlight : QPalette::Base));
            p.setPen(palette().color(on ? QPalette::HighlightedText : QPalette::ButtonText));
            const QString number = QString::number(m) + QStringLiteral(" -");
            p.drawText(QRect(row.left(), row.top(), numberWidth(), height), Qt::AlignRight | Qt::AlignVCenter, number);
            p.drawText(QRect(row.left() + nameLeft(), row.top(), row.width() - nameLeft(), height),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kShortMonths[m - 1]));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // With rows of 13 pixels, y 30 gives 30 / 13 + 1 = 3, so March. The strip below the last
        // row gives 13 and is dropped by the range check.
        const int m = event->position().toPoint().y() / rowHeight() + 1;
        if (m >= 1 && m <= 12)
            m_panel->SetMonth(m);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Qt sends the second press of a double click as this event, so the month is set here
        // before the owner is told to read the date.
        mousePressEvent(event);
        emit m_panel->chosen();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // The keys stop at January and December; they neither wrap round nor change the year.
        if (event->key() == Qt::Key_Up && selected > 1)
            m_panel->SetMonth(selected - 1);
        else if (event->key() == Qt::Key_Down && selected < 12)
            m_panel->SetMonth(selected + 1);
        else
            QWidget::keyPressEvent(event);
    }

private:
    TKivDatePanel *m_panel;
};

TKivDatePanel::TKivDatePanel(QWidget *parent)
    : QWidget(parent)
    , m_back(new TobSpeedButton(this))
    , m_year(new QLineEdit(this))
    , m_forward(new TobSpeedButton(this))
    , m_today(new QPushButton(QStringLiteral("Сегодня"), this))
    , m_months(new MonthList(this))
    , m_calendar(new TKivCalendar(this))
{
    // Sizes are measured once, here. With a small font the panel is 48 + 201 = 249 wide and 24 +
    // 161 = 185 high; with rows of 16 pixels the list needs 192 and the height becomes 216.
    const int monthsWidth = std::max(48, m_months->neededWidth());
    const int listHeight = std::max(kCalendarHeight, 12 * m_months->rowHeight());
    const int width = monthsWidth + kCalendarWidth;
    setFixedSize(width, kTopRow + listHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_back->setObjectName(QStringLiteral("BackBtn"));
    m_back->setGeometry(0, 0, 17, 20);
    m_back->GlyphParams().SetBmpName(QStringLiteral("BACK"));
    m_back->OnClick = [this] { YearBack(); };
    m_year->setObjectName(QStringLiteral("YearEdit"));
    m_year->setGeometry(17, 0, 35, 18);
    m_year->setReadOnly(true);
    m_forward->setObjectName(QStringLiteral("ForwBtn"));
    m_forward->setGeometry(52, 0, 17, 20);
    m_forward->GlyphParams().SetBmpName(QStringLiteral("FORW"));
    m_forward->OnClick = [this] { YearForward(); };
    m_today->setObjectName(QStringLiteral("TodayBtn"));
    m_today->setGeometry(width - 59, 0, 59, 20);
    // Otherwise this button would become the dialog's default while focused and take Enter away
    // from OK.
    m_today->setAutoDefault(false);
    m_months->setGeometry(0, kTopRow, monthsWidth, listHeight);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setGeometry(monthsWidth, kTopRow, kCalendarWidth, listHeight);

    connect(m_today, &QPushButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                showDate(QDate::currentDate());
                emit chosen();
            },
            this);
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { emit chosen(); });
    // Only the mirrors are refreshed, since the calendar already holds the new date.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate d = m_calendar->selectedDate();
        m_year->setText(QString::number(d.year()));
        m_months->selected = d.month();
        m_months->update();
    });
    SetDate(0);
}

TKivDatePanel::~TKivDatePanel() = default;

// setSelectedDate does nothing when the date is already selected, so the other steps cannot be
// left to its signal. If the user has paged to another month, setCurrentPage is what brings the
// page back; on the first call the year field is still empty and must be filled.
void TKivDatePanel::showDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    m_year->setText(QString::number(date.year()));
    m_months->selected = date.month();
    m_months->update();
}

void TKivDatePanel::SetDate(double date)
{
    showDate(rtl::dateOf(rtl::truncDate(date)));
}

double TKivDatePanel::GetDate() const
{
    return LimitedDate(rtl::toDate(m_calendar->selectedDate()));
}

int TKivDatePanel::year() const
{
    return m_calendar->selectedDate().year();
}

int TKivDatePanel::month() const
{
    return m_calendar->selectedDate().month();
}

// A shortened day is not remembered: 31 March moved to April gives the 30th, and moving on to May
// stays at the 30th.
void TKivDatePanel::SetMonth(int month)
{
    const QDate d = m_calendar->selectedDate();
    showDate(clipped(d.year(), month, d.day()));
}

void TKivDatePanel::SetYear(int year)
{
    const QDate d = m_calendar->selectedDate();
    if (year == d.year())
        return;
    showDate(clipped(year, d.month(), d.day()));
}

// The test is on the year before the step, so 1900 can still go back to 1899, the year of date 0,
// and stops there.
void TKivDatePanel::YearBack()
{
    if (year() >= 1900)
        SetYear(year() - 1);
}

void TKivDatePanel::YearForward()
{
    if (year() < 3000)
        SetYear(year() + 1);
}

} // namespace controls
