#pragma once

#include "controls/grid_layout_desc.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace controls {

class TKivDBGrid;

// The columns editor of a data grid: the list of the grid's column
// descriptions with buttons to add, remove, add every field and remove all,
// and three pages ("Общие", "Справочник", "Выпадающий список") that edit
// every property of the selected column; each change reaches the grid at
// once. Lines can be dragged to reorder the columns.
class TKivDBColumnsEditForm : public QDialog
{
    Q_OBJECT

public:
    // owner: the object whose parameter contexts "Контекст" lists (the
    // grid's window); none disables the choice.
    TKivDBColumnsEditForm(const QString &caption, TKivDBGrid &grid, QObject *owner, QWidget *parent = nullptr);
    ~TKivDBColumnsEditForm() override;

    [[nodiscard]] const std::vector<TKivColumnDesc> &columns() const { return m_columns; }
    [[nodiscard]] int selectedIndex() const;
    void selectColumn(int index);

    void AddBtnClick();
    void DeleteBtnClick();
    void AddAllBtnClick();
    void DeleteAllBtnClick();
    // Moves column from to the place of column to (a drop below the last line
    // counts as the last line).
    void moveColumn(int from, int to);
    // Runs the leaving handler of an edit, as when the focus leaves it.
    // throws rtl::ConvertError for a width or row count that is no integer,
    // rtl::Error for a context name of a component of another kind
    void leaveControl(QWidget *control);

    QListWidget *ColumnsLB = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *AddAllBtn = nullptr;
    QPushButton *DeleteAllBtn = nullptr;
    QTabWidget *Pages = nullptr;
    QComboBox *FieldNameCB = nullptr;
    QLineEdit *TitleE = nullptr;
    QLineEdit *WidthE = nullptr;
    QLineEdit *DropDownRowsE = nullptr;
    QLineEdit *FormatE = nullptr;
    QComboBox *KindCB = nullptr;
    QComboBox *AlignmentCB = nullptr;
    QCheckBox *VisibleCB = nullptr;
    QCheckBox *PrintableCB = nullptr;
    QCheckBox *ReadOnlyCB = nullptr;
    QLineEdit *ReferenceE = nullptr;
    QLineEdit *ReferenceKindE = nullptr;
    QComboBox *KeyFieldCB = nullptr;
    QComboBox *ContextCB = nullptr;
    QCheckBox *DirectInputCB = nullptr;
    QCheckBox *NoUseCB = nullptr;
    QPlainTextEdit *PickListM = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    [[nodiscard]] QString lineText(int index) const;
    void fillList(int select);
    void showColumn();
    void apply();
    [[nodiscard]] TKivColumnDesc *selected();

    TKivDBGrid &m_grid;
    QPointer<QObject> m_owner;
    std::vector<TKivColumnDesc> m_columns;
    int m_dragIndex = -1;
    bool m_showing = false;
};

// The modal columns editor over the grid's column descriptions.
void ShowColumnsEditor(const QString &Caption, TKivDBGrid &Grid, QObject *Owner);

} // namespace controls
