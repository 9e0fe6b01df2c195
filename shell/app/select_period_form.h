#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace shell {

// The working period's dialog: the first and the last day, OK and Cancel.
class TSelectPeriodForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectPeriodForm(QWidget *parent = nullptr);

    void setPeriod(const QDate &start, const QDate &stop);
    [[nodiscard]] QDate startDate() const;
    [[nodiscard]] QDate stopDate() const;

    // Refuses a period that ends before it starts.
    void OkBtnClick();

    QDateEdit *StartEdit = nullptr;
    QDateEdit *StopEdit = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

// Shows the dialog modally, preset to the period; true and the dates replaced
// on OK, false and nothing changed on Cancel.
bool ExecuteSelectPeriod(QWidget *parent, QDate &start, QDate &stop);

} // namespace shell
