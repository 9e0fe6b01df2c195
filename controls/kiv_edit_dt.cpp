/*
 * Turns what the user types into a masked date edit into a day number and back. Leaving the edit
 * or pressing Enter calls TextChanged, which fills the blank places from a template, parses the
 * result and hands it to SetDateValue. From there setValue applies the date limit, rewrites the
 * text and tells the parent edit. The free functions hold the conversions and touch no widget.
 * m_guard is set while the edit writes its own text, and both setValue and TextChanged return at
 * once while it is set.
 */
#include "controls/kiv_edit_dt.h"

#include "controls/kiv_date_edit.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace controls {

namespace {

// Places of "dd.mm.yyyy hh:nn".
constexpr int kDay = 0, kMonth = 3, kYear = 6, kHour = 11, kMinute = 14;

QChar separator()
{
    return rtl::formatSettings().dateSeparator;
}

bool isBlankPlace(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char(' ');
}

// RAII: set while the edit writes its own text, cleared even when that throws.
struct GuardFlag
{
    explicit GuardFlag(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~GuardFlag() { m_flag = false; }
    bool &m_flag;
};

// A part that is missing or still holds a blank gives -1, which makes the QDate or QTime built
// from it invalid, so callers need no check of their own.
int number(const QString &text, int from, int length)
{
    bool ok = false;
    const int value = text.mid(from, length).toInt(&ok);
    return ok ? value : -1;
}

} // namespace

// Works place by place, not part by part: "05.__.____" over "17.03.2024" gives "05.03.2024", and
// "1_" over "17" gives "17". The result has the template's length, so any text beyond it is
// dropped.
QString CompleteDateText(const QString &text, const QString &templ)
{
    QString result = templ;
    for (int i = 0; i < templ.size(); ++i) {
        if (i < text.size() && !isBlankPlace(text.at(i)))
            result[i] = text.at(i);
    }
    return result;
}

double DateTextToValue(const QString &text, bool editTime)
{
    bool anyDigit = false;
    for (QChar c : text)
        anyDigit = anyDigit || c.isDigit();
    if (!anyDigit)
        return 0;
    const QDate date(number(text, kYear, 4), number(text, kMonth, 2), number(text, kDay, 2));
    if (!date.isValid())
        throw rtl::ConvertError(QStringLiteral("'%1' не является правильной датой").arg(text.left(10).trimmed()));
    double value = rtl::toDate(date);
    if (editTime) {
        const QTime time(number(text, kHour, 2), number(text, kMinute, 2));
        if (!time.isValid())
            throw rtl::ConvertError(QStringLiteral("'%1' не является правильным временем").arg(text.mid(kHour, 5)));
        // The time is added as a fraction of a day: "01.01.1900 12:00" is day 2 plus a half, 2.5.
        value += rtl::toTime(time);
    }
    return value;
}

QString DateValueText(double value, bool editTime)
{
    const QDate date = rtl::dateOf(value);
    // The zero day stands for no date, so a value such as 0.5 also gives an empty text, time
    // included.
    if (!date.isValid() || date == rtl::baseDate())
        return {};
    const QChar sep = separator();
    QString text = QStringLiteral("%1%2%3%4%5")
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(sep)
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(sep)
                       .arg(date.year(), 4, 10, QLatin1Char('0'));
    if (editTime) {
        const QTime time = rtl::timeOf(value);
        text += QStringLiteral(" %1:%2")
                    .arg(time.hour(), 2, 10, QLatin1Char('0'))
                    .arg(time.minute(), 2, 10, QLatin1Char('0'));
    }
    return text;
}

double LimitedDate(double date)
{
    // 0 is no date at all, not a day before the limit.
    if (date != 0 && shell::DateLimitHook)
        shell::DateLimitHook(date);
    return date;
}

TKivEditDT::TKivEditDT(QWidget *parent)
    : QLineEdit(parent)
{
    SetEditTime(false);
}

void TKivEditDT::SetEditTime(bool editTime)
{
    m_editTime = editTime;
    const QString sep(separator());
    QString mask = QStringLiteral("99") + sep + QStringLiteral("99") + sep + QStringLiteral("0000");
    if (editTime)
        mask += QStringLiteral(" 99:99");
    // The blank character "_" must be one that isBlankPlace knows, or unfilled places would count
    // as typed.
    setInputMask(mask + QStringLiteral(";_"));
    GuardFlag guard(m_guard);
    // Written again from the stored date, since the old text does not fit the new mask. Typing not
    // yet confirmed is lost here.
    setText(DateValueText(m_date, m_editTime));
}

void TKivEditDT::SetDateValue(bool /*flag*/, double date)
{
    setValue(date, true);
}

void TKivEditDT::SetStoredDateValue(double date)
{
    setValue(date, false);
}

void TKivEditDT::setValue(double date, bool limited)
{
    if (m_guard)
        return;
    const double before = m_date;
    const QString shown = displayText();
    // The limit sees only a date that differs from the stored one; setting the same date again
    // leaves it as it is.
    if (date != m_date)
        m_date = limited ? LimitedDate(date) : date;
    {
        GuardFlag guard(m_guard);
        setText(DateValueText(m_date, m_editTime));
        setModified(false);
    }
    // The guard is already released here, so the parent may set another date while it handles the
    // change. A text that changed while the date stayed, such as a completed or emptied one, is
    // reported too.
    if (m_date != before || displayText() != shown)
        notifyParent();
}

void TKivEditDT::TextChanged()
{
    // Nothing typed: passing through the edit must not rewrite the date
    // (a time of day it does not show would be lost).
    if (m_guard || !isModified())
        return;
    // displayText keeps the mask's blanks, so each part stays at its fixed place; text() would
    // strip them and shift the parts.
    const QString text = displayText();
    // With no stored date the current day and time fill the gaps.
    const QString templ =
        DateValueText(m_date != 0 ? m_date : rtl::toDateTime(QDateTime::currentDateTime()), m_editTime);
    bool anyDigit = false;
    for (QChar c : text)
        anyDigit = anyDigit || c.isDigit();
    // Every place emptied: the user took the date away.
    double value = 0;
    try {
        value = anyDigit ? DateTextToValue(CompleteDateText(text, templ), m_editTime) : 0;
    } catch (const rtl::ConvertError &e) {
        // Refused where it was typed, under the field's name.
        const auto *edit = qobject_cast<const TKivDateEdit *>(parentWidget());
        const QString caption = edit ? edit->DateCaption().trimmed() : QString();
        // Without a caption the original exception goes on unchanged. Either way setValue is not
        // reached: the typed text stays, still marked as modified, and is tried again at the next
        // Enter or loss of focus.
        if (caption.isEmpty())
            throw;
        throw rtl::ConvertError(QString::fromUtf8(e.what()) + QStringLiteral(" (%1)").arg(caption));
    }
    SetDateValue(false, value);
}

void TKivEditDT::notifyParent()
{
    // A field that refuses the value must not stop the edit: the exception
    // window tells the user.
    if (auto *edit = qobject_cast<TKivDateEdit *>(parentWidget()))
        ui::guarded([edit] { edit->Change(); }, edit);
}

void TKivEditDT::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // After the mouse press that brought the focus has placed the caret.
    QTimer::singleShot(0, this, [this] {
        // The focus may have moved on before the timer fires.
        if (hasFocus())
            selectAll();
    });
}

void TKivEditDT::focusOutEvent(QFocusEvent *event)
{
    // Stored before the base class handles the loss of focus, and guarded so that a refused date
    // does not keep the base class from handling it.
    ui::guarded([this] { TextChanged(); }, this);
    QLineEdit::focusOutEvent(event);
}

void TKivEditDT::keyPressEvent(QKeyEvent *event)
{
    // Enter still goes on to the base class after the date is stored, unlike Ctrl+A, which ends
    // here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ui::guarded([this] { TextChanged(); }, this);
    else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace controls
