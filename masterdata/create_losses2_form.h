#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace masterdata {

// The version of the loss norms a load uses: 3 for a special order, else
// by the receiving client (3018 → 1, 3017 → 2, 3022 → 4, any other 0).
[[nodiscard]] int LossTechVer(int cdClient, bool SpecialOrder);

// "Загрузка потерь": the receiving client (its name in "Клиент", chosen
// again from the general client list by the button; 0 clears it) and
// "Особый заказ". OK creates the losses of the client's shipments of the
// working period through CREATE_LUMAK_LOSSES2, the whole stop day included,
// and tells how many documents it made.
class TCreateLosses2Form : public QDialog
{
    Q_OBJECT

public:
    // The client chosen from the list; none when the choice was cancelled.
    using ClientChooser = std::function<std::optional<int>()>;

    explicit TCreateLosses2Form(int cdClient, QWidget *parent = nullptr);

    QLineEdit *ClientE = nullptr;
    QPushButton *ClientBtn = nullptr;
    QCheckBox *SpecOrdCB = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    [[nodiscard]] int cdClient() const { return m_cdClient; }
    void SetClient(int cdClient);
    void ClientBtnClick();
    // Runs the load; false when nothing was run (no client). Throws
    // data::Error, and then nothing is made.
    bool OkBtnClick();

    // The general client list (kind 0, all clients) modally unless replaced.
    ClientChooser ChooseClient;

private:
    int m_cdClient = 0;
};

// The menu's "ExecuteCreateLosses2": nothing when General/RepLoss2CdClient
// is 0, else the dialog on that client.
void ExecuteCreateLosses2();

} // namespace masterdata
