#pragma once

#include "controls/ref_search.h"
#include "views/list_form_param.h"

#include <QDialog>
#include <QPointer>

namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace shell {
class TReopenQuery;
}
namespace controls {
class THotButton;
class TMyDBNavigator;
class TRefGrid;
} // namespace controls

namespace views {

class TDataSetForm;
class TSearchInfoDialog;

// The older list window: a reopen query in a reference grid with Filter
// (F2: the search-condition dialog), New (F3), Edit (F4), an optional Select
// button and a navigator bar; New and Edit open the card form named in its
// parameters, or edit the list in place without one. The drink references
// and the allowed-units choice derive from it.
class TLForm : public QDialog, public controls::RefListWindow
{
    Q_OBJECT

public:
    explicit TLForm(QWidget *parent = nullptr);
    ~TLForm() override;

    QWidget *Panel2 = nullptr;
    controls::THotButton *CancelBtn = nullptr;
    controls::THotButton *FilterBtn = nullptr;
    controls::THotButton *NewBtn = nullptr;
    controls::THotButton *EditBtn = nullptr;
    QWidget *Panel1 = nullptr;
    controls::TRefGrid *ListGR = nullptr;
    shell::TReopenQuery *ListQ = nullptr;
    data::DataSource *ListDS = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    TListFormParam LFP;
    TSearchInfoDialog *SrcDlg = nullptr;
    controls::THotButton *SelectBtn = nullptr;
    controls::TMyDBNavigator *ListNV = nullptr;

    [[nodiscard]] data::DataSet *refListDataSet() const override;

    // throws rtl::Error "Форма NAME не найдена."
    void FindCardForm();
    void ReleaseCardForm();
    static int ShowCard(TDataSetForm &card, shell::TReopenQuery *query, bool isNew, int param, const QString &key);
    // Modal, with Select disabled and Enter not ending the choice.
    static int ShowModalNoSelect(TLForm &form);
    // The same for callers that reach the window through its meta object.
    Q_INVOKABLE int ShowModalNoSelect() { return ShowModalNoSelect(*this); }

    void FilterBtnClick();
    void NewBtnClick();
    void EditBtnClick();
    void ListDSDataChange();
    [[nodiscard]] QWidget *cardForm() const { return m_cardForm; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // What a descendant does when shown, after the base's FormShow.
    virtual void FormShow() {}

private:
    QPointer<QWidget> m_cardForm;
    bool m_ownsCard = false;
    int m_cardParam = 0;
};

// Shows the list window registered under the name modally without Select
// (the main menu's drink references) and frees it afterwards; throws
// rtl::Error "Форма NAME не найдена." when the name gives no list window.
int ShowRegisteredListForm(const QString &name);

} // namespace views
