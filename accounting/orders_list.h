#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QDate>

class QAction;

namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls

namespace accounting {

// The cash orders an advance report may attach: the accountable person's
// receipt and expense orders and payment-statement lines of the firm (and
// its subdivisions) in a period, not attached elsewhere; marking one
// attaches it to the report, marking it again lets it go.
class TOrdersList : public views::TView
{
public:
    TOrdersList(Token token, const QString &params, int report, int firm, int person, int order, const QDate &start,
                const QDate &stop);

    int cdDocumParent = 0;
    int cdClientSelf = 0;
    int cdClient = 0;
    int cdDocumFirst = 0;
    QDate StartDate;
    QDate StopDate;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TOrdsLstForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TOrdsLstForm(QWidget *parent = nullptr);
    ~TOrdsLstForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    // Ins: the current order attached to the report, or let go when it is.
    void MarkClick();
    // The next (or previous) order attached to the report; false when none.
    bool GoToMarked(bool forward);
    void SaveClick();
    void PeriodClick();
    void EditClick();
    void FilterClick();
    void FilterOnClick();

    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAction *MarkMI = nullptr;
    QAction *PrevMarkedMI = nullptr;
    QAction *NextMarkedMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *SearchMI = nullptr;
    QAction *PeriodMI = nullptr;
    QAction *FilterMI = nullptr;
    QAction *FilterOnMI = nullptr;

private:
    [[nodiscard]] TOrdersList *OrdersView() const;
    void openList(int key);
    void followChanges();
};

// Opens the cash orders list of an advance report, modeless: each call a
// window of its own.
void ShowOrdersList(int report, int firm, int person, int order, const QDate &start, const QDate &stop);

} // namespace accounting
