#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;
class QRadioButton;

namespace accounting {

// The question a new business operation asks first, "Вставка": which date
// it is posted on. The choice checked at first is the setting
// "PostDateSignDocum" under the document's type code.
class TEconDocDateCaseForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEconDocDateCaseForm(QWidget *parent = nullptr);

    // 1 "Дата документа", 2 "Дата передачи", 3 "Текущая дата", 4 "Ввод
    // даты"; any other value checks none.
    void SetChoice(int choice);
    [[nodiscard]] int Choice() const;

    QRadioButton *DocDateRB = nullptr;
    QRadioButton *RealDateRB = nullptr;
    QRadioButton *CurDateRB = nullptr;
    QRadioButton *InputDateRB = nullptr;
    QDateEdit *DateE = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

// What the answer asks of the new operation's date.
enum PostingDateAnswer : int {
    kPostingDateCancelled = 0,
    kPostingDateGiven = 1,    // the date is in Date
    kPostingDateDocument = 2, // the document's date
    kPostingDateTransfer = 3, // the document's transfer date (RealDate)
};

// Asks modally for the document's operation; the answer, and for 1 the
// date (today for "Текущая дата", the typed one for "Ввод даты").
int SelectPostingDate(int cdDocum, QDate &Date);

} // namespace accounting
