#pragma once

#include "platform/data/data_source.h"

#include <QColor>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>

class QLabel;

namespace data {
class DataSetModel;
}

namespace controls {

class RefSearch;

enum TAddOption { adStopModalEnter = 1, adAutoPost = 2, adSetInfo = 4, adPositRef = 8, adEnterKey = 16 };
using TAddOptions = int;
enum TFKeyEnabled { enbFKeys = 1, enbCtrlFKeys = 2, enbShiftFKeys = 4 };
using TFKeysEnabled = int;

// The grid of the older list and card windows: a data grid with keys for
// editing (Enter posts, Space edits, F3 inserts, Shift+F3 copies a row),
// ending a modal choice, searching a column (F12, Ctrl+F12) and marking rows
// (Shift+Up/Down; Ctrl+Shift clears), plus a selection field toggled by a
// hot key and drawn in its own colours.
class TRefGrid : public QTableView
{
    Q_OBJECT

public:
    using BeforeSelect = std::function<void(TRefGrid &, bool &canSelect)>;
    using Notify = std::function<void(TRefGrid &)>;

    explicit TRefGrid(QWidget *parent = nullptr);
    ~TRefGrid() override;

    void setDataSource(data::DataSource *source);
    [[nodiscard]] data::DataSource *dataSource() const { return m_source; }
    [[nodiscard]] data::DataSet *dataSet() const;
    [[nodiscard]] data::DataSetModel *dataModel() const { return m_model.get(); }
    // The field of the current column, null when none.
    [[nodiscard]] data::Field *SelectedField() const;

    TAddOptions AddOptions = 0;
    [[nodiscard]] bool GetStopModalEnter() const { return (AddOptions & adStopModalEnter) != 0; }
    void SetStopModalEnter(bool on)
    {
        AddOptions = on ? AddOptions | adStopModalEnter : AddOptions & ~adStopModalEnter;
    }
    Notify OnShowForm;
    QString KeyField;
    QPointer<QLabel> SelCountLebel;
    QString SelField;
    [[nodiscard]] QString HotKeySelect() const { return m_hotKeySelect.toString(); }
    void SetHotKeySelect(const QString &shortcut) { m_hotKeySelect = QKeySequence::fromString(shortcut); }
    BeforeSelect OnBeforeSelect;
    Notify OnAfterSelect;
    QColor SelectedTextColor;
    QColor SelectedColor;
    TFKeysEnabled FKeysEnabled = enbFKeys | enbCtrlFKeys | enbShiftFKeys;
    bool QuickSearch = false;
    bool SearchInScreen = false;
    RefSearch *SrcDlg = nullptr;

    [[nodiscard]] const QStringList &markedRows() const { return m_marked; }

    void LookUp();
    void AskSearch(data::Field *field);
    void SearchNext(const QString &text);
    void EndModalChoice();
    [[nodiscard]] bool IsSelected() const;
    [[nodiscard]] bool isRowSelected(int row) const;
    void SetSelected(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    bool handleMarks(QKeyEvent *event);
    void updateSelCount();
    void copyRow();
    void showFieldWindow();
    bool canModify() const;
    void followCurrentRow(int row);

    QPointer<data::DataSource> m_source;
    std::unique_ptr<data::DataSetModel> m_model;
    QKeySequence m_hotKeySelect;
    QStringList m_marked; // kept sorted
    QString m_searchText; // upper-cased
    QString m_searchField;
    bool m_rightPending = false;
    bool m_following = false;
};

} // namespace controls
