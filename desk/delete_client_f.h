#pragma once

#include "desk/delete_client_checks.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace controls {
class TKivRefEdit;
}
namespace data {
class Connection;
}

namespace shell {

// "Удаление фирм (клиентов, подразделений)": deletes a firm, client or
// department with everything that refers to it through DELETE_CLIENT, with
// the database's delete and update triggers switched off meanwhile. It works
// on an attachment of its own in the administrators' RDB$ADMIN role, refuses
// while anybody else is attached, runs each deletion in a transaction of its
// own, and cannot close before the triggers are on again.
class TDeleteClientF : public QDialog
{
    Q_OBJECT

public:
    explicit TDeleteClientF(data::Connection &mainBase, QWidget *parent = nullptr);
    ~TDeleteClientF() override;

    // The question and the preparation when the window opens; false when the
    // window is to close at once (not an administrator, No, no attachment).
    bool FormShow();
    void SetTriggersOff(bool Off);
    [[nodiscard]] bool TriggersOff() const { return m_triggersOff; }
    void DeactivateBtnClick();
    void ActivateBtnClick();
    void ExecBtnClick();
    void FormCloseQuery(bool &CanClose);

    // The window's own attachment; null before FormShow prepared it.
    [[nodiscard]] data::Connection *workConnection() const { return m_work.get(); }
    // The listed triggers the database has, in the order they are switched.
    [[nodiscard]] const QStringList &switchedTriggers() const { return m_triggers; }

    controls::TKivRefEdit *ClientRef = nullptr;
    QPushButton *ExecBtn = nullptr;
    QPushButton *DeactivateBtn = nullptr;
    QPushButton *ActivateBtn = nullptr;
    QLineEdit *TimeFromE = nullptr;
    QLineEdit *TimeToE = nullptr;
    QPushButton *CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    void reject() override;

private:
    void openWork();
    [[nodiscard]] bool othersRefuse();
    void runTriggerScript(bool active);
    void switchTriggers(bool active);

    data::Connection &m_mainBase;
    std::unique_ptr<data::Connection> m_work;
    std::optional<qint64> m_mainAttachment;
    QStringList m_triggers;
    bool m_triggersOff = false;
    bool m_shown = false;
};

// Creates the window without owner, shows it modally and frees it. Tests
// replace the modal run so that nothing blocks.
void ShowDeleteClient();
void setDeleteClientRunner(std::function<void(TDeleteClientF &)> runner);

} // namespace shell
