#pragma once

#include "views/document.h"
#include "views/view_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QRadioButton;
class QSplitter;

namespace data {
class DataSource;
}
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls

namespace payroll {

// "Расчет ЗП": one employee's payroll of one pay period in a firm's
// departments: his rows by department and move with their totals, their
// accruals, deductions and service rows, which an authorised clerk
// corrects, recalculates and traces to their source documents.
class TPayRollAll : public views::TDocument
{
public:
    TPayRollAll(Token token, const QString &params, int Mode);

    // The statement of the employee for the firm; period 0 is the pay
    // period of the working period's start. throws data::Error
    [[nodiscard]] static views::ViewPtr<TPayRollAll> Create(int cdClientSelf, int cdEmployee, int cdPeriod,
                                                            int cdDocum);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("PayRollAll"); }
    [[nodiscard]] int HelpContext() const override { return -1; }

    int cdClientSelf = 0;
    int cdEmployee = 0;
    int cdPeriod = 0;
    int cdDocum = 0;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TPayRollAllForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TPayRollAllForm(QWidget *parent = nullptr);
    ~TPayRollAllForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // False when nothing was calculated (no right, no row, the database's
    // refusal shown).
    bool CalcBtnClick();
    // The source document of the grid's current row, modally.
    void EditDocument(controls::TKivQuery *Query);
    void BasePayBtnClick();
    // The path written, empty when cancelled.
    QString PayCalcListMIClick();

    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *InQ = nullptr;
    controls::TKivQuery *OutQ = nullptr;
    controls::TKivQuery *WrkQ = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ClientG = nullptr;
    controls::TKivDBGrid *InG = nullptr;
    controls::TKivDBGrid *OutG = nullptr;
    controls::TKivDBGrid *WrkG = nullptr;
    controls::TobDBNavigator *InN = nullptr;
    controls::TobDBNavigator *OutN = nullptr;
    controls::TobDBNavigator *WrkN = nullptr;
    QAbstractButton *InEditBtn = nullptr;
    QAbstractButton *OutEditBtn = nullptr;
    QAbstractButton *WrkEditBtn = nullptr;
    QAbstractButton *CalcBtn = nullptr;
    QAbstractButton *BasePayBtn = nullptr;
    QRadioButton *WhenAvansRB = nullptr;
    QRadioButton *WhenZPRB = nullptr;
    QAction *PayCalcListMI = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel5 = nullptr;
    QSplitter *MainSplitter = nullptr;
    QSplitter *DetailSplitter = nullptr;

private:
    [[nodiscard]] TPayRollAll *RollView() const;
    [[nodiscard]] int firm() const;
    void openList();
    void openDetails();
    // Writes a detail grid's changes; reopens the rows and their totals.
    void saveDetail(controls::TKivQuery *Query);
    void updateNavigators();
    controls::TKivQuery *makeDetail(const char *name, const QString &condition);
    controls::TKivDBGrid *makeDetailGrid(QWidget *parent, const char *name, controls::TKivQuery *query,
                                         controls::TobDBNavigator *&navigator, QAbstractButton *&editBtn);
    std::vector<shell::TScriptUpdateSQL *> m_updates;
    std::vector<data::DataSource *> m_sources;
    bool m_opening = false;
};

// Registers the entry "TPayRollAll.Create" (firm, employee, period, document).
void RegisterPayRollAll();

} // namespace payroll
