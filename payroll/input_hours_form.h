#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace payroll {

// "Введите кол-во часов": day, evening and night hours of one time-sheet
// cell turned into the day sign of that text ("8", "8/2", "8/0/1"), which
// the database finds or makes.
class TInputHoursForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInputHoursForm(QWidget *parent = nullptr);

    // The hours text of three edits, empty ones counting as "0"; none when
    // all three are "0". Each must be a number of hours from 0 to 24 ("."
    // or ","), else the text "Неверное количество часов" in error.
    [[nodiscard]] static std::optional<QString> HoursText(const QString &day, const QString &evening,
                                                          const QString &night, QString *error);

    void OKBtnClick();

    QLineEdit *DayHE = nullptr;
    QLineEdit *EveningHE = nullptr;
    QLineEdit *NightHE = nullptr;
    QCheckBox *DoublePayCB = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    // The day sign chosen; 0 until OK.
    int cdDaySign = 0;
};

// Shows the dialog modally: true with its day sign after OK, false and 0
// otherwise.
bool ShowInputHours(int &cdDaySign);

// Registers the call "ShowInputHours" (answers the day sign, 0 when
// cancelled) for the windows of other parts.
void RegisterInputHours();

} // namespace payroll
