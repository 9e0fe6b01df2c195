#pragma once

#include "platform/report/cross_print.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class QDateEdit;
class QLineEdit;

namespace controls {
class TKivRefEdit;
}
namespace report {
class Module;
}

namespace accounting {

// What the statement is asked for.
struct CashSummaryParams
{
    QDate fromDate;
    QDate toDate; // the whole day
    QString blnAcc;
    int cdClientSelf = 0;
    QString clientSelf;
};

// A balance as the statement's summary prints it: "К" and the absolute
// value below zero, "Д" and the value otherwise.
[[nodiscard]] QString CashSummarySaldoText(double value);
// The total of one column of the statement's table, to the kopeck; 0 outside the table.
[[nodiscard]] double CashSummaryColumnTotal(const report::TCrossArray2d &cells, int column);

// "Накопительная ведомость по счету": the dialog, presets from the working
// period, the setting General/KassaVed1BlnAccDef ("50") and the current firm.
class TSumKassaVedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TSumKassaVedDialog(QWidget *parent = nullptr);

    [[nodiscard]] CashSummaryParams params() const;

    QDateEdit *FromDE = nullptr;
    QDateEdit *ToDE = nullptr;
    QLineEdit *BlnAccE = nullptr;
    controls::TKivRefEdit *FirmE = nullptr;
};

// The statement's data module: its report body (the turnover queries, two
// cross-table builders, the debit and the credit statement), the account's
// name, opening balance and turnovers read for the parameters, and the two
// previews, the credit statement's pages numbered on from the debit's.
class TfrSumKassaVedDM
{
public:
    TfrSumKassaVedDM();
    ~TfrSumKassaVedDM();

    // Reads the figures; throws data::Error.
    void Prepare(const CashSummaryParams &params);
    // The debit statement through the program's cross-table preview, then
    // the credit statement; false when a preview was cancelled.
    bool ShowDebit();
    bool ShowCredit();

    // Replaces how the credit statement is shown (a test prepares it only).
    void SetShower(report::TCrossPrintAdv::Shower shower);

    [[nodiscard]] report::Module &module() { return *m_module; }
    [[nodiscard]] double SaldoIn() const { return m_saldoIn; }
    [[nodiscard]] double DebetTurn() const { return m_debetTurn; }
    [[nodiscard]] double CreditTurn() const { return m_creditTurn; }
    [[nodiscard]] const QString &BlnAccNamed() const { return m_blnAccNamed; }
    [[nodiscard]] int LastPage() const { return m_lastPage; }

private:
    [[nodiscard]] report::TCrossPrintAdv &cross(const char *name) const;
    void setGlobals();

    std::unique_ptr<report::Module> m_module;
    CashSummaryParams m_params;
    QStringList m_names;
    QVariantList m_values;
    double m_saldoIn = 0;
    double m_debetTurn = 0;
    double m_creditTurn = 0;
    QString m_blnAccNamed;
    int m_lastPage = 0;
};

// The operation: the dialog (Cancel: nothing read, nothing shown), then both
// statements.
void ShowCashSummary();
void RegisterCashSummary();

} // namespace accounting
