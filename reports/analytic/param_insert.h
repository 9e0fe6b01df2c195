#pragma once

#include "reports/analytic/analytic_params.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QString>

#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace controls {
class TKivDateEdit;
class TKivRefEdit;
class XmlNode;
} // namespace controls

namespace reports::analytic {

// One row of the generic dialog as it closed.
struct TParamRow
{
    InputParam param;
    QString code;
    QString shown;
    QString divided = QStringLiteral("0");
    QString notHosted = QStringLiteral("0");
};

// "Окно: Выбор параметров": the values of an analytic procedure's inputs,
// each in the editor its description asks for; in edit mode also whether
// the analytic is split over a parameter and whether it is asked again at
// every build. Its values are each row's code under the row's name and
// "PARAMSTR", the summary.
class TParamInsert : public views::TView
{
public:
    TParamInsert(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Выбор параметров"); }
    [[nodiscard]] int HelpContext() const override { return 1082; }
    void StoreSelection() override;

    // EditFunctionParams' dialog and what it writes into the XML.
    static bool Edit(const QString &procedureName, shell::TVariantMap &Values, controls::XmlNode &XML,
                     const QString &Caption, bool Run);

    QString ProcName;
    QString CaptionText;
    bool RunMode = false;
    controls::XmlNode *XML = nullptr;
    std::vector<TParamRow> Rows; // filled by StoreSelection

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TParamInsertF : public views::TViewForm
{
    Q_OBJECT

public:
    static constexpr int ColCaption = 0;
    static constexpr int ColCode = 1;
    static constexpr int ColShown = 2;
    static constexpr int ColDivided = 3;
    static constexpr int ColNotHosted = 4;

    explicit TParamInsertF(QWidget *parent = nullptr);
    ~TParamInsertF() override;

    void Init(bool SelectMode, bool &Cancel) override;

    // Selecting a cell: False when the cell may not be selected.
    bool ParamsSGSelectCell(int row, int column);
    // A double click on a flag cell switches it between "0" and "1".
    void ToggleFlag(int row, int column);
    // Typing in a value cell without an editor.
    void TypeValue(int row, const QString &text);
    void SaveBtnClick();

    [[nodiscard]] int RowCount() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] QString Cell(int row, int column) const;
    [[nodiscard]] QString ParamStr() const;
    [[nodiscard]] const std::vector<TParamRow> &Rows();

    QTableWidget *ParamsSG = nullptr;
    QPushButton *SaveBtn = nullptr;
    controls::TKivDateEdit *DateEditor = nullptr;
    controls::TKivRefEdit *RefEditor = nullptr;
    QComboBox *ListEditor = nullptr; // increments and pick lists

private:
    [[nodiscard]] TParamInsert *ParamView() const;
    void setCell(int row, int column, const QString &text);
    void setBoth(int row, const QString &code, const QString &shown);
    void hideEditors();
    void openEditor(int row);
    void collect();

    std::vector<TParamRow> m_rows;
    std::vector<PickItem> m_pickItems; // of the open pick list
    int m_editorRow = -1;
    bool m_filling = false;
};

} // namespace reports::analytic
