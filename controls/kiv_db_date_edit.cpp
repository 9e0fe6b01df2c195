/*
 * Ties a date edit to a data field through a field link. Data travels two ways: the link's change
 * notice reaches dataChange, which shows the field, and Change writes the edit's date back after
 * opening the record. m_busy stands between the two, so that a write or a switch to edit state
 * does not redisplay the field over the date being entered. A date of 0 stands for no date and
 * becomes NULL in the field. The rest places, paints and tracks the optional clear button.
 */
#include "controls/kiv_db_date_edit.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_edit_dt.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"

#include <QDateTime>
#include <QPainter>
#include <QPointer>

namespace controls {

namespace {

// Raises the flag for a scope and then puts back the value it had, so that a nested guard does not
// end the protection of the outer one.
struct Busy
{
    explicit Busy(bool &flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    ~Busy() { m_flag = m_was; }
    bool &m_flag;
    bool m_was;
};

} // namespace

TKivDBDateEdit::TKivDBDateEdit(QWidget *parent)
    : TKivDateEdit(parent)
{
    resize(105, height());
    layoutEdit();
    m_link.onDataChange = [this] { dataChange(); };
    // What was typed and not yet stored goes into the record before it is posted.
    m_link.onUpdateData = [this] { edit()->TextChanged(); };
    // Typing opens the record for editing, so that a post collects the date.
    connect(edit(), &QLineEdit::textEdited, this, [this] {
        ui::guarded(
            [this] {
                if (!m_link.editing() && m_link.canModify()) {
                    // Opening the record may make the link report its data; without the flag
                    // dataChange would put the stored date over the characters just typed.
                    Busy busy(m_busy);
                    m_link.edit();
                }
            },
            this);
    });
}

TKivDBDateEdit::~TKivDBDateEdit()
{
    // Both handlers capture this, so they are taken off before the edit they reach is destroyed.
    m_link.onDataChange = nullptr;
    m_link.onUpdateData = nullptr;
}

void TKivDBDateEdit::SetDataSource(data::DataSource *source)
{
    if (source && source != m_link.dataSource()) {
        // A freed data source takes the field name with it.
        connect(source, &QObject::destroyed, this, [this] { m_link.setFieldName(QString()); });
    }
    m_link.setDataSource(source);
}

void TKivDBDateEdit::SetFieldName(const QString &name)
{
    m_link.setFieldName(name);
}

void TKivDBDateEdit::SetShowClearBtn(bool show)
{
    m_showClear = show;
    layoutEdit();
}

void TKivDBDateEdit::dataChange()
{
    if (m_busy)
        return;
    Busy busy(m_busy);
    const data::Field *field = m_link.field();
    ShowStoredDate(!field || field->IsNull() ? 0 : field->AsDateTime());
}

QString TKivDBDateEdit::DateCaption() const
{
    // A field without a label of its own would name its column.
    const data::Field *field = m_link.field();
    return field && field->DisplayLabel() != field->FieldName() ? field->DisplayLabel() : QString();
}

void TKivDBDateEdit::Change()
{
    TKivDateEdit::Change();
    if (m_busy)
        return;
    data::Field *field = m_link.field();
    if (!field || field->ReadOnly())
        return;
    if (!m_link.editing()) {
        // Edit may send a data change, which would show the old date again before GetDate below
        // has read the new one.
        Busy busy(m_busy);
        m_link.edit();
    }
    if (m_link.canModify() && m_link.editing()) {
        Busy busy(m_busy);
        const double date = GetDate();
        if (date != 0)
            field->setAsDateTime(date);
        else
            field->Clear();
    }
}

void TKivDBDateEdit::ButtonClick()
{
    // An empty edit opens the dialog on today's date, with the time cut off.
    double date = GetDate();
    if (date == 0)
        date = rtl::truncDate(rtl::toDateTime(QDateTime::currentDateTime()));
    if (SelectDate(date, this))
        edit()->SetDateValue(true, date);
}

void TKivDBDateEdit::ClearClick()
{
    edit()->SetDateValue(true, 0);
}

void TKivDBDateEdit::GetButtonRect(QRect &rect) const
{
    if (!m_showClear) {
        TKivDateEdit::GetButtonRect(rect);
        return;
    }
    // Both corner points belong to the rectangle: at a width of 105 this button covers x 63 to 83
    // and the clear button 84 to 104, together the 42 pixels that buttonsWidth reserves.
    rect = QRect(QPoint(width() - 42, 0), QPoint(width() - 22, height() - 1));
}

QRect TKivDBDateEdit::clearButtonRect() const
{
    return m_showClear ? QRect(QPoint(width() - 21, 1), QPoint(width() - 1, height() - 1)) : QRect();
}

void TKivDBDateEdit::paintEvent(QPaintEvent *event)
{
    TKivDateEdit::paintEvent(event);
    if (!m_showClear)
        return;
    QPainter painter(this);
    const QRect r = clearButtonRect();
    drawButtonFrame(painter, r, m_clearPressed);
    // The cross of a caption's close button.
    QRect cross = r.adjusted(6, 5, -6, -5);
    if (m_clearPressed)
        cross.translate(1, 1);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

bool TKivDBDateEdit::pressExtra(const QPoint &at)
{
    if (!m_showClear || !clearButtonRect().contains(at))
        return false;
    m_clearPressed = true;
    update();
    return true;
}

void TKivDBDateEdit::releaseExtra(const QPoint &at)
{
    if (!m_clearPressed)
        return;
    m_clearPressed = false;
    update();
    if (clearButtonRect().contains(at)) {
        if (isVisible())
            edit()->setFocus();
        ui::guarded([this] { ClearClick(); }, this);
    }
}

} // namespace controls
