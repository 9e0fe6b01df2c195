#pragma once

#include <QLineEdit>

class QDate;

namespace controls {

// A date or date-time typed into "dd.mm.yyyy[ hh:nn]" (the program's date
// separator between the parts): places left blank or "_" take the
// template's character at that place.
[[nodiscard]] QString CompleteDateText(const QString &text, const QString &templ);
// Days since 1899-12-30; 0 for a text without a digit. throws
// rtl::ConvertError for a date or time that does not exist (29.02.2021,
// 15.13.2021, 00.01.2021, 25:70): a part out of range is refused, never
// pulled into another valid date.
[[nodiscard]] double DateTextToValue(const QString &text, bool editTime);
// "dd.mm.yyyy" or "dd.mm.yyyy hh:nn" of the value; empty for the zero day.
[[nodiscard]] QString DateValueText(double value, bool editTime);
// The date passed through the data module's date-limit hook, when one is
// installed; 0 (no date) passes unchanged.
[[nodiscard]] double LimitedDate(double date);

// The masked date edit: the text is taken as a whole and stored as a date
// when the user leaves the edit or confirms it with Enter, not on each key,
// so typing a date over another never mixes the two. Since nothing is
// corrected while the user types, a date that does not exist is refused
// rather than changed into another; on focus and Ctrl+A the whole text is
// selected. The stored date is 0 for none (an empty edit).
class TKivEditDT : public QLineEdit
{
    Q_OBJECT

public:
    explicit TKivEditDT(QWidget *parent = nullptr);

    [[nodiscard]] double Date() const { return m_date; }
    [[nodiscard]] bool EditTime() const { return m_editTime; }
    void SetEditTime(bool editTime);

    // Stores the date (through the date limit when it changes) and shows it.
    virtual void SetDateValue(bool flag, double date);
    // A date read from the database is shown as it is stored: the limit
    // on the dates a user may choose holds for what is entered, not for
    // what is already there.
    void SetStoredDateValue(double date);
    // Stores what the user typed, corrected; throws rtl::ConvertError when
    // it is no date, keeping the stored one.
    virtual void TextChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void notifyParent();
    void setValue(double date, bool limited);

    double m_date = 0;
    bool m_editTime = false;
    bool m_guard = false;
};

} // namespace controls
