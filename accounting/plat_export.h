#pragma once

#include "accounting/bank_exchange/plat_export_description.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace controls {
class TKivDateEdit;
}
namespace data {
class Connection;
}

namespace accounting {

// What one export came to: the file written, or why not.
struct PlatExportOutcome
{
    enum class Kind { Written, NoRows, Declined, Refused };
    Kind kind = Kind::Refused;
    QString message; // the refusal
    QString path;    // the file written
    int rows = 0;
};

// Reads a description file (at most 1 MB); none with the refusal.
[[nodiscard]] std::optional<PlatExportDescription> LoadPlatExportDescription(const QString &path, QString &error);

// The payment orders of an account and date, written in a layout: the
// description's query (one plain select, with exactly the parameters
// :cdAccountClientSelf, :DateStart and :DateStop, and each typed number bound
// as a value) runs in a read-only transaction; the layout and its fields are
// checked, confirm(rows) asked, and the file replaced only when all of it
// was written. folder: where a relative output path goes.
[[nodiscard]] PlatExportOutcome RunPlatExport(data::Connection &db, const PlatExportDescription &description,
                                              const QString &descriptionName, const QString &layout, int account,
                                              const QDate &date, const QString &numbers, const QString &folder,
                                              const std::function<bool(int rows)> &confirm);

// "Экспорт платежек в Банк-Клиент": the window of the payment-order export.
class TPlatExport : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Экспорт платежек в Банк-Клиент"); }
    [[nodiscard]] int HelpContext() const override { return 1058; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The firm's account, the date and the optional numbers, and the export.
class TPlatExportForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TPlatExportForm(QWidget *parent = nullptr);
    ~TPlatExportForm() override;

    void Init(bool SelectMode, bool &Cancel) override;

    // "Выгрузить" (F2).
    void ExportMIClick();
    // "Счёт" (F6): the firm's accounts of the client list.
    void ClientMIClick();

    [[nodiscard]] int accountKey() const { return m_account; }
    // The chosen account; texts shown as given.
    void setAccount(int key, const QString &firm, const QString &bank, const QString &number);
    [[nodiscard]] const PlatExportOutcome &lastOutcome() const { return m_last; }

    QLineEdit *BankE = nullptr;
    QLineEdit *ClientE = nullptr;
    QLineEdit *AccountE = nullptr;
    controls::TKivDateEdit *FromDE = nullptr;
    QLineEdit *PlatNumberE = nullptr;
    QPushButton *ExportBtn = nullptr;
    QPushButton *ClientBtn = nullptr;

protected:
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

private:
    int m_account = 0;
    PlatExportOutcome m_last;
};

void RegisterPlatExport();

} // namespace accounting
