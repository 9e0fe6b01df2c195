#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace views {

// The small dialog that asks for one or several values: labelled edits
// added at run time (or a group of radio buttons), "Ok" and "Отмена". The
// keypad's decimal key always types "." in its edits, whatever the
// separator in force, so that numbers typed on the keypad read alike.
class TInputNValForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInputNValForm(QWidget *parent = nullptr);
    ~TInputNValForm() override;

    // Adds a label and an edit below those there; the edit's tag is its index.
    QLineEdit *addEdit(const QString &caption, const QString &text);
    // The radio group of the given items, the first selected.
    void setChoices(const QStringList &items);
    // Places the buttons below the controls and sizes the dialog to them,
    // wide enough for its title (a goods name) to show whole.
    void finishLayout();

    [[nodiscard]] const QList<QLineEdit *> &edits() const { return m_edits; }
    [[nodiscard]] int checkedChoice() const;

    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    bool DecimalPressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Widens the dialog to Needed, the buttons kept in the middle and the
    // edits across.
    void widenTo(int Needed);

    QList<QLineEdit *> m_edits;
    QGroupBox *m_group = nullptr;
    QButtonGroup *m_buttons = nullptr;
    int m_y = 5;
};

// Count labelled edits (Captions[i], starting with Values[i]); on OK the
// texts go back into Values. False without showing anything for Count < 1.
bool InputNValues(const QStringList &Captions, QStringList &Values, int Count, const QString &Caption,
                  int ActiveIndex = 0);
// Value changes only on OK.
bool InputString(const QString &Prompt, QString &Value, const QString &Caption);
// Asks again, with the text as typed, until the text is an integer or the
// user cancels; Value changes only on OK.
bool InputInteger(const QString &Prompt, int &Value, const QString &Caption);
// A radio button for each item whose trimmed text is not empty; the index
// of the chosen one among those shown, -1 on cancel.
int InputChoice(const QStringList &Items, const QString &Caption);

// A variable the typed dialog fills: a text, an integer or a number.
using TypedValueRef = std::variant<QString *, int *, double *>;
inline constexpr int kMaxTypedValues = 11;

// Labelled edits for at most 11 variables; on OK every integer and number
// must convert (the first that does not shows "Некорректный ввод!" and the
// dialog opens again on it), then each variable takes its value. Cancel
// leaves them all. throws rtl::Error for more than 11 variables, or fewer
// captions than variables
bool InputTypedValues(const QStringList &Captions, int ActiveIndex, const QString &Caption,
                      const std::vector<TypedValueRef> &Values);

} // namespace views
