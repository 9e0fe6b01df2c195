#pragma once

#include "views/document.h"
#include "views/view_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QSplitter;

namespace data {
class DataSource;
}
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TDBEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
} // namespace controls

namespace payroll {

// "Расчет ЗП" (document type 124): the payroll statement of one subdivision
// and pay period, its employees' results with totals.
class TPayRoll : public views::TDocument
{
public:
    TPayRoll(Token token, const QString &params, int Mode = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("PayRollMI"); }
    [[nodiscard]] int HelpContext() const override { return -1; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TPayRollForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TPayRollForm(QWidget *parent = nullptr);
    ~TPayRollForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    [[nodiscard]] bool IsModified() override;
    // Writes the header (a new one with its key from NextKey).
    bool Save() override;
    [[nodiscard]] bool CanClose() override;

    void FilterSBtnClick();
    void FilterOnSBtnClick();
    // False when the firm's setting hides the breakdown.
    bool PayRollAllClick();
    // Tag 0 the current employee, 1 every one; the path written, empty
    // when cancelled.
    QString PayCalcListMIClick(int Tag);
    // The comparison files; the path written, empty when cancelled.
    QString OutToFileMIClick();
    QString OutToFileFullMIClick();

    // The header's key; -1 for a new document not saved yet.
    [[nodiscard]] int DocumentKey() const;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUpdSQL = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    controls::TKivDBRefEdit *cdPeriodKivRE = nullptr;
    controls::TDBEdit *DocNumbDBE = nullptr;
    controls::TDBEdit *DocDateDBE = nullptr;
    controls::TDBEdit *cdDocumDBE = nullptr;
    QAbstractButton *FilterSBtn = nullptr;
    QAbstractButton *FilterOnSBtn = nullptr;
    QAbstractButton *PayRollAll = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    controls::TKivDBGrid *ClientG = nullptr;
    QAction *OutToFileMI = nullptr;
    QAction *OutToFileFullMI = nullptr;
    QAction *PayCalcListMI = nullptr;
    QAction *PayCalcListSubDivMI = nullptr;
    QWidget *Panel2 = nullptr;

private:
    void CardQAfterInsert();
    void CardQBeforePost();
    void ListDSDataChange();
    void openList();
    [[nodiscard]] int firm() const;
    [[nodiscard]] QString writeComparison(const QString &title, const std::vector<struct PayrollCodeSum> &groups);
};

// Registers the document type 124 and "SelectTaxConst"; Unregister takes
// them back.
void RegisterPayRollDoc();
void UnregisterPayRollDoc();

} // namespace payroll
