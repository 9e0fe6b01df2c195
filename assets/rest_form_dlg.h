#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace controls {
class TKivDateEdit;
class TKivRefEdit;
} // namespace controls

namespace assets {

// The opening-balance dialog ("Остатки"): the date, equipment kind, firm
// and business operation of a document "Начисление остатков" that
// OS_CREATE_REST_DOCUM makes of the firm's cards of the dialog's asset kind.
class TRestFormDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TRestFormDlg(QWidget *parent = nullptr);

    [[nodiscard]] int Kind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    // The keys last chosen in the three edits (0 until a choice; the kind's
    // "Все" is -1).
    [[nodiscard]] int cdEquipKind() const { return m_cdEquipKind; }
    [[nodiscard]] int cdFirm() const { return m_cdFirm; }
    [[nodiscard]] int cdEconomy() const { return m_cdEconomy; }
    // The document the last OK made; 0 when none.
    [[nodiscard]] int CreatedDocum() const { return m_created; }

    void FormShow();
    void OkBtnClick();

    QLabel *HeadLabel = nullptr;
    controls::TKivDateEdit *DateEdit = nullptr;
    controls::TKivRefEdit *OSKindKivRE = nullptr;
    controls::TKivRefEdit *FirmKivRE = nullptr;
    controls::TKivRefEdit *EconomyKivRE = nullptr;
    QCheckBox *ShowChildCB = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QWidget *WaitPanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_kind = 0;
    int m_cdEquipKind = 0;
    int m_cdFirm = 0;
    int m_cdEconomy = 0;
    int m_created = 0;
    bool m_shown = false;
};

// Shows the dialog modally for the asset kind.
void ShowRestFormDlg(int Kind);
void RegisterRestFormDlg();

} // namespace assets
