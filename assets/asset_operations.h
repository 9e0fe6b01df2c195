#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace assets {

// The small dialog of an asset operation: a heading, one or two dates, and
// where the operation asks it a check box or the three report kinds; OK and
// Cancel. The operations below fill it, show it and read it back.
class TAssetOperationDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TAssetOperationDlg(const QString &caption, QWidget *parent = nullptr);

    void SetHeading(const QString &text);
    QDateEdit *AddDate(const char *name, const QString &label, const QDate &value);
    QCheckBox *AddCheck(const char *name, const QString &caption);
    // A labelled control of the caller's, in the dialog's order.
    void AddRow(const QString &label, QWidget *control);
    // "Бухгалтерский учет", "Налоговый учет", "Старый отчет" (RepType 1-3).
    void AddReportKinds();
    // 1-3 by the checked kind, 0 when none is.
    [[nodiscard]] int RepType() const;
    [[nodiscard]] QDate DateOf(const char *name) const;

    QLabel *Heading = nullptr;
    QRadioButton *BuhRB = nullptr;
    QRadioButton *NalRB = nullptr;
    QRadioButton *OldRB = nullptr;

private:
    QVBoxLayout *m_body = nullptr;
};

// How an operation's dialog is run: true when the user accepted it. The
// default shows it modally; a test answers it instead.
using OperationDialogRunner = std::function<bool(TAssetOperationDlg &)>;
void SetOperationDialogRunner(OperationDialogRunner runner);
// Runs the dialog through the runner set, else modally.
[[nodiscard]] bool RunOperationDialog(TAssetOperationDlg &dialog);

// The asset operations the inventory card, the group card and the register
// start. Cancelling a dialog calls nothing; each answers with the boxes its
// page gives. Firm, kind and asset -1 take all. Database errors pass to the
// caller, except CorrectTaxAmort's, which it shows itself.
void ShowAmortHistory(int cdMain);
void CalcAmortOne(int cdMain, int cdSignInv);
void DeleteAmort(int cdClientSelf, int cdSignInv, int cdMain);
void CorrectTaxAmort(int cdMain);
void ResetAssetPosts(int cdMain, int cdSignInv);
void CalcWearNU(int cdMain, int cdSignInv);

// Runs the named report of a body compiled into the library
// (":/assets/reports/<file>") through the preview window with the given
// globals; false when the dialog was cancelled. throws report::Error
bool PreviewAssetReport(const QString &file, const QString &report, const QStringList &names,
                        const QVariantList &values);

// Registers the six as calls of the entry points.
void RegisterAssetOperations();

} // namespace assets
