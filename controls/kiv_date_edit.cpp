/*
 * Pairs a date edit with a calendar button that is painted rather than being a child widget, so
 * presses and releases are matched by hand against GetButtonRect. The date itself lives in m_edit,
 * and the getters and setters here pass through to it. A press on the button sets m_pressed; a
 * release there opens the date dialog and stores its result on OK. layoutEdit keeps the edit clear
 * of the button strip after a resize or a font change.
 */
#include "controls/kiv_date_edit.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_edit_dt.h"
#include "platform/ui/guarded.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace controls {

namespace {

constexpr int kMinimumWidth = 85;
constexpr int kButtonWidth = 21;

} // namespace

// While this constructor runs, layoutEdit reaches this class's own buttonsWidth, not an override,
// so a derived edit that reserves 42 pixels gets its proper edit width only at a later layout.
TKivDateEdit::TKivDateEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new TKivEditDT(this))
{
    m_edit->setObjectName(QStringLiteral("DateEditDT"));
    setMinimumWidth(kMinimumWidth);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    resize(91, 21);
    layoutEdit();
}

TKivDateEdit::~TKivDateEdit() = default;

double TKivDateEdit::GetDate() const
{
    return m_edit->Date();
}

void TKivDateEdit::SetDate(double date)
{
    m_edit->SetDateValue(false, date);
}

void TKivDateEdit::ShowStoredDate(double date)
{
    m_edit->SetStoredDateValue(date);
}

bool TKivDateEdit::EditTime() const
{
    return m_edit->EditTime();
}

void TKivDateEdit::SetEditTime(bool editTime)
{
    m_edit->SetEditTime(editTime);
}

// The button is the leftmost part of the reserved strip: at width 91 it spans x 70 to 90 with 21
// reserved, and 49 to 69 with 42, which leaves the right end to a derived edit. The minus one is
// there because QRect's corner points are inclusive.
void TKivDateEdit::GetButtonRect(QRect &rect) const
{
    rect =
        QRect(QPoint(width() - buttonsWidth(), 0), QPoint(width() - buttonsWidth() + kButtonWidth - 1, height() - 1));
}

void TKivDateEdit::ButtonClick()
{
    double date = GetDate();
    if (SelectDate(date, this))
        m_edit->SetDateValue(true, date);
}

void TKivDateEdit::Change()
{
    if (OnChange)
        OnChange();
}

QSize TKivDateEdit::sizeHint() const
{
    const QString sample = EditTime() ? QStringLiteral("00.00.0000 00:00") : QStringLiteral("00.00.0000");
    // The edit's frame and text margins on both sides, and a little room.
    const int text = m_edit->fontMetrics().horizontalAdvance(sample) + 16;
    return {std::max(kMinimumWidth, text + buttonsWidth()), std::max(21, m_edit->sizeHint().height())};
}

void TKivDateEdit::layoutEdit()
{
    // The control is as high as its edit; a font change makes both taller.
    const int h = std::max(21, m_edit->sizeHint().height());
    // setFixedHeight can lead through resizeEvent back into this method; the comparison ends that
    // loop.
    if (height() != h)
        setFixedHeight(h);
    m_edit->setGeometry(0, 0, std::max(0, width() - buttonsWidth()), h);
    update();
}

void TKivDateEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEdit();
}

void TKivDateEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        layoutEdit();
}

void TKivDateEdit::drawButtonFrame(QPainter &painter, const QRect &rect, bool pressed) const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
}

void TKivDateEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect r;
    GetButtonRect(r);
    drawButtonFrame(painter, r, m_pressed);
    // A small calendar: a white sheet with a black border, its top row and
    // a few days.
    QRect sheet = r.adjusted(4, 4, -4, -4);
    if (m_pressed)
        sheet.translate(1, 1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.fillRect(QRect(sheet.left(), sheet.top(), sheet.width(), 3), Qt::black);
    // For a 21 by 21 button at x 70 the sheet runs from (74, 4) to (86, 16), and this loop draws
    // two lines, at y 9 and y 12.
    for (int y = sheet.top() + 5; y < sheet.bottom() - 1; y += 3)
        painter.drawLine(sheet.left() + 2, y, sheet.right() - 2, y);
    const QPoint corner[] = {QPoint(sheet.right() - 3, sheet.bottom()), QPoint(sheet.right(), sheet.bottom() - 3),
                             QPoint(sheet.right(), sheet.bottom())};
    painter.setBrush(Qt::black);
    painter.drawPolygon(corner, 3);
}

void TKivDateEdit::mousePressEvent(QMouseEvent *event)
{
    QRect r;
    GetButtonRect(r);
    if (event->button() == Qt::LeftButton && r.contains(event->position().toPoint())) {
        m_pressed = true;
        update();
        return;
    }
    if (event->button() == Qt::LeftButton && pressExtra(event->position().toPoint()))
        return;
    QWidget::mousePressEvent(event);
}

void TKivDateEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // Called before m_pressed is tested, so a derived edit hears of a release even when the
    // calendar button was not pressed.
    releaseExtra(at);
    if (!m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before ButtonClick, because that call blocks in a modal dialog and the button would
    // stay drawn as pressed behind it.
    m_pressed = false;
    update();
    QRect r;
    GetButtonRect(r);
    // Letting go outside the button cancels the click.
    if (r.contains(at)) {
        if (isVisible())
            m_edit->setFocus();
        ui::guarded([this] { ButtonClick(); }, this);
    }
}

} // namespace controls
