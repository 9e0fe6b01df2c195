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

// "Расшифровка сальдо по клиенту": the documents behind one account and
// side of a client's balance in one firm, each with its turnover and own
// remainder; a choice of one of them for a payment.
class TDecodeSaldoClient : public views::TView
{
public:
    // DecodeAcc: 0 debit, 1 credit, 2 both sides.
    TDecodeSaldoClient(Token token, const QString &params, int cdClient, int DecodeAcc, int FChildClient, int FChild,
                       int AllDoc, const QString &BlnAcc, const QString &ClientSelf, int cdClientSelf);

    [[nodiscard]] int cdClient() const { return m_cdClient; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    [[nodiscard]] const QString &ClientSelf() const { return m_clientSelf; }
    [[nodiscard]] const QString &BlnAcc() const { return m_blnAcc; }
    [[nodiscard]] int AllDoc() const { return m_allDoc; }
    [[nodiscard]] int FChild() const { return m_fChild; }
    [[nodiscard]] int FChildClient() const { return m_fChildClient; }
    [[nodiscard]] int DecodeAcc() const { return m_decodeAcc; }

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: Расшифровка сальдо по клиенту"); }
    [[nodiscard]] int HelpContext() const override { return 1014; }
    void StoreSelection() override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdClient = 0;
    int m_cdClientSelf = 0;
    QString m_clientSelf;
    QString m_blnAcc;
    int m_allDoc = 0;
    int m_fChild = 0;
    int m_fChildClient = 0;
    int m_decodeAcc = 2;
};

// The window: DecodeG over DecodeQ (SELECT_DECODE_SALDO_POST) with the four
// sums totalled in the footer, the client's name, the document and its
// operations, the recount of the current document's remainders, printing.
class TDecodeSaldoClientForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TDecodeSaldoClientForm(QWidget *parent = nullptr);
    ~TDecodeSaldoClientForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool HasData() override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void ViewMIClick();
    void SelectMIClick();
    void RecalcMIClick();
    void EconomyMIClick();
    void PrintMIClick();
    // Reopens the rows, then walks them to the last (the latest document).
    void OpenRows();

    controls::TKivQuery *ClientQ = nullptr;
    controls::TKivQuery *DecodeQ = nullptr;
    data::DataSource *DecodeDS = nullptr;
    controls::TKivDBGrid *DecodeG = nullptr;
    QLabel *ClientL = nullptr;

    QAbstractButton *ViewBtn = nullptr;
    QAbstractButton *SelectBtn = nullptr;
    QAbstractButton *RecalcBtn = nullptr;
    QAbstractButton *EconomyBtn = nullptr;
    QAbstractButton *PrintBtn = nullptr;
    QMenu *ServiceMI = nullptr;
    QMenu *PrintMenuMI = nullptr;
    QAction *ViewMI = nullptr;
    QAction *SelectMI = nullptr;
    QAction *RecalcMI = nullptr;
    QAction *EconomyMI = nullptr;
    QAction *PrintMI = nullptr;

private:
    [[nodiscard]] TDecodeSaldoClient *DecodeView() const;
};

} // namespace accounting
