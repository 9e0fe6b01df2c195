#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace masterdata {

// The modal dialog "Редактирование" of one auto-number row: the document
// type (chosen in the document-type list when it may be), the number and
// the letter.
class TAutoNumEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAutoNumEditForm(QWidget *parent = nullptr);

    void setValues(int cdSignDocum, int Number, const QString &TypeName, bool ChooseType, const QString &Lit);
    [[nodiscard]] int cdSignDocum() const { return m_type; }
    [[nodiscard]] int Number() const { return m_number; }
    [[nodiscard]] QString Lit() const;
    void setType(int cdSignDocum, const QString &TypeName);

    // The number box's text as an integer; false (focus back on the box,
    // no message) when it is none.
    bool NumberExit();
    // OK: refused while no type is set or the number is no integer.
    bool OkClick();
    // The type box's button: the document-type list, modally.
    void TypeBtnClick();

    QLineEdit *TypeE = nullptr;
    QPushButton *TypeBtn = nullptr;
    QLineEdit *NumberE = nullptr;
    QLineEdit *LitE = nullptr;
    QPushButton *OkBtn = nullptr;

private:
    int m_type = 0;
    int m_number = 0;
};

// The dialog run modally; true when it closed with OK, the values written back.
bool EditAutoNumber(int &cdSignDocum, int &Number, const QString &TypeName, bool ChooseType, QString &Lit);

// Tests answer the dialog through this; empty: the real dialog.
using AutoNumberEditor = std::function<bool(int &, int &, const QString &, bool, QString &)>;
void setAutoNumberEditor(AutoNumberEditor editor);

} // namespace masterdata
