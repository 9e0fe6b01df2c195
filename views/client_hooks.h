#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace views {

// What the windows of the view layer ask of the programs above them: the
// firm choice (start-up fills it with its plain firm list, the client list
// with its firms' window), and what the fixed-asset client gives its dialogs
// (its main window's period start, its editor of filter conditions). A hook
// nobody filled answers "none", and the window falls back on its own rule.
struct ChosenFirm
{
    int cdClient = 0;
    int cdSignClient = 0;
    QString ClientName;
    QVariant cdAccount;
    int cdClientParent = 0;
};

// The modal firm choice on the given firm; none when the user closed it
// without a choice or the choice failed.
using FirmChooser = std::function<std::optional<ChosenFirm>(int currentFirm, QWidget *parent)>;
void SetFirmChooser(FirmChooser chooser);
[[nodiscard]] bool HasFirmChooser();
[[nodiscard]] std::optional<ChosenFirm> ChooseFirm(int currentFirm, QWidget *parent);

// The fixed-asset client's main window period start (its StartDateE).
using PeriodStartSource = std::function<QDate()>;
void SetPeriodStartSource(PeriodStartSource source);
[[nodiscard]] std::optional<QDate> PeriodStart();

// The fixed-asset client's editor of the filter-condition table for one
// table name; true when the user saved.
using FilterTableEditor = std::function<bool(const QString &tableName, QWidget *parent)>;
void SetFilterTableEditor(FilterTableEditor editor);
[[nodiscard]] bool HasFilterTableEditor();
bool EditFilterTable(const QString &tableName, QWidget *parent);

} // namespace views
