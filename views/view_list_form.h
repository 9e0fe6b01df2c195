#pragma once

#include "views/refer_form.h"

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;

namespace controls {
class TKivDBGrid;
class TKivPrintDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace views {

class TViewList;

// The base of list windows: a query in a grid with a navigator, filter
// (F2, Ctrl+F2), print (Ctrl+P) and select commands, Enter choosing in a
// modal window, and the grid's layout kept with the window's state.
// Descendants set ListQ's statement and the grid's columns.
class TViewListForm : public TReferForm
{
    Q_OBJECT

public:
    explicit TViewListForm(QWidget *parent = nullptr);
    ~TViewListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool HasData() override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    [[nodiscard]] bool FillsFreeArea() const override;

    void FilterMIClick();
    void FilterOnMIClick();
    void PrintListMIClick();
    virtual void SelectMIClick();
    void ListDSDataChange();
    void ListGRDblClick();

    [[nodiscard]] TViewList *ListView() const;

    QAbstractButton *FilterSBtn = nullptr;
    QAbstractButton *FilterOnSBtn = nullptr;
    QAbstractButton *PrintSBtn = nullptr;
    QAbstractButton *SelectSBtn = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    // The navigator's edit button, which a double click outside select mode
    // presses.
    QAbstractButton *EditNavBtn = nullptr;
    QWidget *PanelMain = nullptr;
    controls::TKivDBGrid *ListGr = nullptr;
    QAction *SelectMI = nullptr;
    QAction *Delim1 = nullptr;
    QMenu *ParamsMI = nullptr;
    QAction *FilterMI = nullptr;
    QAction *FilterOnMI = nullptr;
    QMenu *PrintMI = nullptr;
    QAction *PrintListMI = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::DataSource *ListDS = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    controls::TKivPrintDBGrid *PrintGrid = nullptr;

private:
    void followFilterState();
    bool m_dataSourceGoing = false;
};

// The filter commands of a window over a query: edit the conditions (F2)
// and switch the filter on or off (Ctrl+F2). `follow` brings the window's
// filter items to the query's state, whether the command ran or failed.
void EditListConditions(controls::TKivQuery &query, const std::function<void()> &follow);
void ToggleListFilter(controls::TKivQuery &query, const std::function<void()> &follow);

} // namespace views
