#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace controls {
class TKivDateEdit;
}

namespace views {

// The report-parameter dialog for one date ("EnterDateForm" of the form
// registry): the caller writes the heading, may show Panel to ask for a
// period instead, runs Execute and reads the dates. Defaults are set only
// when the dialog is made, so a reused single instance shows its last values.
class TEnterDateForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEnterDateForm(QWidget *parent = nullptr);
    ~TEnterDateForm() override;

    void SetTexts(const QString &Heading, const QString &DateCaption);
    // Modal. On OK: Date1 and Date2 from the period edits when Panel is
    // shown, otherwise Date1 from DateE with Date2 left alone; true. Any
    // other close: false, both dates untouched.
    bool Execute(double &Date1, double &Date2);

    QLabel *Head = nullptr;
    QLabel *DateLabel1 = nullptr;
    controls::TKivDateEdit *DateE = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QWidget *Panel = nullptr;
    QLabel *DateLabel2 = nullptr;
    controls::TKivDateEdit *StartDateEdit = nullptr;
    QLabel *Label1 = nullptr;
    controls::TKivDateEdit *StopDateEdit = nullptr;
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;

protected:
    // Where descendants put their controls: between the heading and the
    // date row, inside the frame.
    [[nodiscard]] QVBoxLayout *extraLayout() const { return m_extra; }
    // The size of the dialog's client area; the dialog keeps it.
    void setClientSize(int width, int height);
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_extra = nullptr;
};

// The single instance the form registry keeps under "EnterDateForm".
extern QPointer<QWidget> EnterDateForm;

} // namespace views
