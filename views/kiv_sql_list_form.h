#pragma once

#include "views/kiv_sql_list.h"
#include "views/view_list_form.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

class QLabel;
class QStatusBar;

namespace controls {
class TobAddFieldList;
class TobContext;
} // namespace controls

namespace views {

class TKivSQLView;

// The generic list window: applies a TKivSQLList's description (select,
// statements, columns, ordering, defaults) and the user's layout, opens on
// the row last stood on, and offers New, Edit (by the list's view kind),
// Delete, Save, Reread and Restore ordering as the statements and handlers
// allow. Its query is lent to reports as "<objectName>.frListDS".
class TKivSQLListForm : public TViewListForm
{
    Q_OBJECT

public:
    explicit TKivSQLListForm(QWidget *parent = nullptr);
    ~TKivSQLListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // Moves to the row of the key field's value; stays when there is none.
    void LocateKey(const QVariant &Value);
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    // The additional fields of the table under the grid (none for a blank name).
    void showAddFields(const QString &table);
    void SaveSettings(controls::XmlNode &Node) override;
    void ViewChanged(TViewForm *Sender) override;

    void NewBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void SaveBtnClick();
    void ReopenQBtnClick();
    void RestoreDefaultOrderingBtnClick();
    void PrintListMIClick();
    void SelectMIClick() override;
    void ListDSDataChange();
    void frListDSOpen();
    void frListDSClose();

    // The caption FormCaption gives with the window's parameters.
    [[nodiscard]] QString CaptionText() const;
    // The report data set's name ("<objectName>.frListDS").
    [[nodiscard]] QString ReportDataSetName() const;

    // Under the grid when the list names a table with additional fields.
    controls::TobAddFieldList *AddFieldList = nullptr;
    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *SaveSBtn = nullptr;
    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *ReReadSBtn = nullptr;
    QAbstractButton *RestoreDefaultOrderingSBtn = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel = nullptr;
    QAction *NewMI = nullptr;
    QAction *SaveMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *DelMI = nullptr;
    QAction *N17 = nullptr;
    QMenu *N9 = nullptr;
    QAction *RestoreDefaultOrderingMI = nullptr;
    QAction *RereadMI = nullptr;
    controls::TobContext *ListCtx = nullptr;

private:
    [[nodiscard]] TKivSQLView *SQLView() const;
    // The list's handlers run only while the list lives.
    [[nodiscard]] bool listAlive() const;
    void ListQBeforeOpen();
    void ListQAfterOpen();
    void ListQBeforeInsert();
    void ListQAfterInsert();
    void ListQBeforeEdit();
    void ListQBeforeDelete();
    void ListQAfterPostDelete();
    void applyDefaultOrdering();
    void openDrillDown();
    void editByViewKind();
    void setParamsOf(controls::TKivQuery &query) const;
    [[nodiscard]] QVariant keyValue() const;
    void forEachToolControl(const QString &entry, const QVariantList &args);

    QVariant m_storedKey;
    bool m_canEditView = false;
    bool m_canModify = false;
    bool m_canInsert = false;
    bool m_canDelete = false;
    bool m_hasNewHandler = false;
    bool m_readOnly = true;
    TKivSQLNotifyEvent m_needUpdate;
    TKivSQLNotifyEvent m_onNewBtnClick;
    TKivSQLNotifyEvent m_onEditBtnClick;
    TNotifyEvent m_onPrintBtnClick;
    QStringList m_columnCaptions;
    QStringList m_defaultOrdering;
    QStringList m_defaultValues;
    TViewKind m_viewKind = TViewKind::vkNone;
    QString m_viewField;
    bool m_saveAfterPost = false;
    QString m_reportGroup;
    QString m_formCaption;
    // A copy of the list's drill-down list; null when it has none.
    QPointer<TKivSQLList> m_drillList;
    QStringList m_params;
    int m_reentrancy = 0;
    bool m_inNewHandler = false;
    bool m_reportKeyExists = false;
    QVariant m_reportKey;
    QVariant m_reportOldKey;
    QString m_dataSetName;
};

} // namespace views
