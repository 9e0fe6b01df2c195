#pragma once

#include "views/view_form.h"

#include <QStringList>

class QAbstractButton;
class QMenu;

namespace data {
class MemDataSet;
}

namespace controls {

class TKivConditions;
class TKivDBGrid;
class TKivFilterEdit;

// The window "Фильтр": one row per filterable field of a grid query, the
// conditions first, then the other fields its grids show, each with an
// operator, a value and the switches "use" and "consider case". Enter
// applies the rows and switches the filter on, Ctrl+Enter applies them and
// keeps the switch; Esc and the close button give up without a change. The
// rows live in three in-memory data sets and reach the conditions only when
// every used row passed its check.
class TKivFilterEditForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TKivFilterEditForm(QWidget *parent = nullptr);
    ~TKivFilterEditForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    // throws rtl::Error naming the field whose value does not fit its type;
    // the conditions are then untouched and the row is current
    void ApplyConditions();
    void OKBtnClick();
    void ApplyBtnClick();
    void ClearBtnClick();
    void InsertBtnClick();

    data::MemDataSet *FieldsQ = nullptr;
    data::MemDataSet *KindQ = nullptr;
    data::MemDataSet *ListQ = nullptr;
    TKivDBGrid *ListG = nullptr;
    QAbstractButton *OKBtn = nullptr;
    QAbstractButton *ApplyBtn = nullptr;
    QAbstractButton *ClearBtn = nullptr;
    QAbstractButton *InsertBtn = nullptr;
    QMenu *FilterMI = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] TKivFilterEdit &filterView() const;
    [[nodiscard]] TKivConditions &conditions() const;
    [[nodiscard]] bool isTextField(const QString &name) const;
    [[nodiscard]] bool shownByGrid(const QString &name) const;
    void appendRow(const QString &name, int kind, bool considerCase, bool use, const QString &value);
    void setKind(int kind);
    void focusColumn(const QString &field);
    void focusValue();
    void commitCellEditor();
    void finish(bool switchOn);

    QStringList m_fieldNames;
    QStringList m_fieldLabels;
    QStringList m_kindLabels;
    bool m_initialising = false;
    bool m_syncing = false;
};

} // namespace controls
