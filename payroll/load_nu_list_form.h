#pragma once

#include "payroll/load_layouts.h"
#include "payroll/load_log_form.h"

#include <QDate>

namespace payroll {

// The window of the accrual and deduction loads (unit LoadNUList): the list
// load with its eleven questions and the child-allowance, loan and alimony
// loads into the month's documents. Every load asks, reads its table whole,
// then writes in one transaction and shows the log.
class TLoadNUListForm : public TLoadLogForm
{
    Q_OBJECT

public:
    explicit TLoadNUListForm(QWidget *parent = nullptr);
    ~TLoadNUListForm() override;

    // The month question: true and the month set when the user confirms.
    bool AskLoadMonth();
    // The month's first day and its last day + " 23:59:59", in the
    // session's short date format.
    [[nodiscard]] QString FromDate() const;
    [[nodiscard]] QString ToDate() const;
    [[nodiscard]] QDate monthStart() const { return m_month; }
    void setMonth(const QDate &anyDay);

    // The loads; each shows the log modally once a file was chosen. False
    // when the user stopped before that.
    bool LoadNUList(int cdClientSelf);
    bool LoadAlloChild(int cdClientSelf);
    bool LoadLend(int cdClientSelf);
    bool LoadAlim(int cdClientSelf);

private:
    struct Target
    {
        int cdDocum = 0;
        int cdPeriod = 0;
        int cdSignDocum = 0;
    };
    struct Line
    {
        int cdKindOfPay = 0;
        int cdValType = 1;
        double value = 0;
        std::optional<QDate> fromDate;
        std::optional<QDate> toDate;
        QString reciever, address, documentNumber;
    };
    bool askQuestions(NUListParts &parts);
    bool checkCostCodes();
    bool checkDependants();
    bool singleDocumentLoad(int cdClientSelf, int cdSignDocum, const TextTableLayout &layout,
                            const std::function<void(const Target &, const TextTableRow &)> &each);
    void processListRow(const NUListParts &parts, const TextTableRow &row);
    [[nodiscard]] std::optional<Target> findDocument(int cdSignDocum);
    [[nodiscard]] std::optional<int> findEmployee(const TextTableRow &row);
    [[nodiscard]] std::optional<int> findActivity(int cdClient);
    [[nodiscard]] std::vector<int> staffMoves(int cdClient);
    void insertLine(const Target &target, int cdClient, const Line &line);
    void showLog();

    QDate m_month;
    int m_firm = 0;
};

// The entries of the main window's payroll menu, with the session's firm.
void LoadNUListFromFile(int cdClientSelf);
void LoadAlloChildFromFile(int cdClientSelf);
void LoadLendFromFile(int cdClientSelf);
void LoadAlimFromFile(int cdClientSelf);

} // namespace payroll
