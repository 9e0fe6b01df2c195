#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace accounting {

// "Сальдо по клиенту": one client's turnover and remainder per firm and
// account. Shown modeless from the client list, the journal and report
// cells; run as a choice (Execute) by the operations window, which then
// reads the chosen account, side and document from Values.
class TSaldoClient : public views::TView
{
public:
    // cdClientSelf 0: the session's parent firm when it has one, else the
    // session's firm.
    TSaldoClient(Token token, const QString &params, int cdClientSelf, int cdClient);

    [[nodiscard]] int cdClient() const { return m_cdClient; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: Сальдо по клиенту"); }
    [[nodiscard]] int HelpContext() const override { return 1012; }
    void StoreSelection() override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdClientSelf = 0;
    int m_cdClient = 0;
};

// The window: balance rows SaldoG over SaldoQ (SALDOCLIENT_POST), the four
// switches in "Сервис" with their toggle buttons, the breakdown of a cell,
// the choice of an account and side (and, with Shift, a typed document),
// and the paid and offset panel of the firm the settings name.
class TSaldoClientForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TSaldoClientForm(QWidget *parent = nullptr);
    ~TSaldoClientForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool HasData() override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void ViewMIClick();
    void SelectMIClick();
    // Reopens the rows with the switches as they are now.
    void ReopenRows();
    void FillPayPanel();

    // The firm the rows are asked for: 1004 with "Все фирмы".
    [[nodiscard]] int RowsFirm() const;
    // The paid and offset panel is this firm's and the user has its right.
    [[nodiscard]] bool PayPanelShown() const { return m_payPanel; }

    // The choice.
    QString DebetSel;
    QString CreditSel;
    int cdDocumSel = 0;
    int cdDocumDog = 0;

    controls::TKivQuery *ClientQ = nullptr;
    controls::TKivQuery *SaldoQ = nullptr;
    data::DataSource *SaldoDS = nullptr;
    controls::TKivDBGrid *SaldoG = nullptr;
    QLabel *ClientL = nullptr;

    QAbstractButton *ViewBtn = nullptr;
    QAbstractButton *SelectBtn = nullptr;
    QAbstractButton *FChildBtn = nullptr;
    QAbstractButton *AllFirmsBtn = nullptr;
    QAbstractButton *AllOperBtn = nullptr;
    QAbstractButton *FChildClientBtn = nullptr;
    QMenu *ServiceMI = nullptr;
    QAction *ViewMI = nullptr;
    QAction *SelectMI = nullptr;
    QAction *FChildMI = nullptr;
    QAction *AllFirmsMI = nullptr;
    QAction *AllOperMI = nullptr;
    QAction *FChildClientMI = nullptr;

    QWidget *PayPanel = nullptr;
    QLabel *PaidL = nullptr;
    QLabel *OffsetL = nullptr;
    QLabel *FromL = nullptr;
    QLabel *ToL = nullptr;
    QLabel *RestPayL = nullptr;
    QLabel *RestOffsetL = nullptr;

private:
    [[nodiscard]] TSaldoClient *SaldoView() const;
    [[nodiscard]] QString currentFieldName() const;
    void toggle(QAction *item);
    // True when the typed document has postings of the client on the account.
    [[nodiscard]] bool documentOfClient(int cdDocum, const QString &account) const;
    int m_firm = 0;
    bool m_payPanel = false;
};

// Registers "TSaldoClient.Create" (cdClientSelf, cdClient) with the entry
// points and the breakdown's view.
void RegisterSaldoClient();

} // namespace accounting
