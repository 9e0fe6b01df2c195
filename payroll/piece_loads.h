#pragma once

#include "payroll/load_log_form.h"
#include "payroll/load_pay_roll_form.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace payroll {

// The firm's workshop codes as the DOS programs write them, translated
// before the look-up (PayrollLoads / WorkshopCodes, "67=467;31=195"), and
// the transport workshop of the road sheets (PayrollLoads /
// TransportWorkshop, "15").
[[nodiscard]] QString TranslateWorkshopCode(int cdClientSelf, const QString &code);
[[nodiscard]] QString TransportWorkshopCode(int cdClientSelf);
// "20/01" from "2001", "20" from "2000" or "20"; none when the part after
// the second character is not a whole number.
[[nodiscard]] std::optional<QString> PieceOrderDebit(const QString &column);

// The piece-work order load (caption "загрузка нарядов из текстового
// файла"): individual and brigade orders with their members and
// operations, all in one transaction. The test run is the same run rolled
// back at its end: the same questions, look-ups and remarks.
class TLoadBrigNarForm : public TLoadLogForm
{
    Q_OBJECT

public:
    explicit TLoadBrigNarForm(QWidget *parent = nullptr);
    ~TLoadBrigNarForm() override;

    // The month question: the month's last day is the orders' date.
    bool AskBrigNarMonth();
    void setMonth(const QDate &anyDay);
    [[nodiscard]] QDate FirstDay() const { return m_first; }
    [[nodiscard]] QDate LastDay() const { return m_last; }

    // The file into the month set; false when it was refused or failed.
    bool LoadBrigNar(int cdClientSelf, const QString &path, bool TestOnly);

private:
    struct Order
    {
        int cdDocum = 0;
        int type = 0;
        QString number;
        bool accepted = false;
        int members = 0;
    };
    void header(const TextTableRow &row);
    void member(const TextTableRow &row);
    void operation(const TextTableRow &row);
    [[nodiscard]] std::optional<int> findMemberEmployee(const QString &number, const QString &name);
    [[nodiscard]] QString orderSuffix() const;
    bool checkDebits();
    int m_firm = 0;
    QDate m_first;
    QDate m_last;
    Order m_order;
};

// The accrual loads of the month's documents: piece-work accruals into
// the three numbered documents of type 1013, premiums and other accruals
// in four modes, the road sheets of the transport workshop.
class TPieceAccrualForm : public TLoadPayRollForm
{
    Q_OBJECT

public:
    explicit TPieceAccrualForm(QWidget *parent = nullptr);
    ~TPieceAccrualForm() override;

    enum class MiscMode { Premium32, OrderPremium, Brigadier, Other };
    // The target document type of a mode.
    [[nodiscard]] static int MiscTargetType(MiscMode mode);
    // The mode of the entry's switches.
    [[nodiscard]] static MiscMode MiscModeOf(bool Narad, bool Prem32, bool PremOrder, bool BusyBrigadir);

    // Each with the month already chosen; false when it ended before its
    // rows, was refused or failed.
    bool LoadNarad(int cdClientSelf, const QString &path, const QDate &month);
    bool LoadMisc(int cdClientSelf, const QString &path, const QDate &month, MiscMode mode);
    // The transport workshop, before the file is asked for; none with the
    // message box shown.
    [[nodiscard]] std::optional<int> findTransportWorkshop(int cdClientSelf);
    bool LoadATZ(int cdClientSelf, int cdWorkshop, const QString &path, const QDate &month);

private:
    struct Line
    {
        int cdDocum = 0;
        int cdSignDocum = 0;
        int cdClient = 0;
        double value = 0;
        int cdKindOfPay = 0;
        int cdClientSelf = 0;
        QString debet;
        QString debetAnl;
    };
    bool begin(int cdClientSelf, const QDate &month);
    [[nodiscard]] std::optional<int> findDocument(int type, const QString &number);
    [[nodiscard]] std::optional<int> findKind(const QString &code);
    [[nodiscard]] std::optional<int> findActivity(int cdClient, int cdClientSelf, const QDate &from, int shop);
    // The kind of a row of a workshop's employee: his appointment in the
    // workshop, else in the firm (whose place of work is shop, unless 0),
    // then the kind of the code; none with its remark logged.
    [[nodiscard]] std::optional<int> workshopRowKind(int cdClient, int cdWorkshop, int shop, const QString &number,
                                                     const QString &name, const QString &code);
    [[nodiscard]] QString noActivity(const QString &number, const QString &name) const;
    void insertLine(const Line &line);
    bool checkCostCodes(int column);
    int m_firm = 0;
    Period m_period;
};

// The entries of the main window's menu.
void LoadBrigNarFromFile(int cdClientSelf, bool TestOnly);
void LoadPayRollNaradFromFile(int cdClientSelf);
void LoadPayRollMiscFromFile(int cdClientSelf, bool Narad, bool Prem32, bool PremOrder, bool BusyBrigadir);
void LoadPayATZFromFile(int cdClientSelf);

// The entries by name, one table feeding both.
void RegisterPieceLoads();
void UnregisterPieceLoads();

} // namespace payroll
