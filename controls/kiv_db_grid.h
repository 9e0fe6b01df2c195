#pragma once

#include "controls/grid_layout_desc.h"
#include "controls/reference_chooser.h"
#include "controls/xml_node.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTableView>

class QMenu;
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {
class DataSet;
class DataSetModel;
class DataSource;
class Field;
} // namespace data

namespace controls {

class TKivDBGrid;
class TKivDrawConditions;
class TKivQuery;

enum TKivDBGridOption { kdgPostOnReturnPress = 1, kdgMultySelect = 2, kdgShowZeroes = 4 };

// The grid's general options, kept as flags in the grid's own copy.
enum TDBGridOption {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
};
inline constexpr int kDefaultGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines
                                           | dgTabs | dgConfirmDelete | dgCancelOnExit;

// Incremental search of a grid: the typed text, the highlight colours and
// the timer that may end the search 2 s after the last step.
class TIncSearchParams
{
public:
    explicit TIncSearchParams(TKivDBGrid &grid);

    [[nodiscard]] bool AutoStopSearch() const { return m_autoStop; }
    void SetAutoStopSearch(bool value);
    [[nodiscard]] QColor BgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color) { m_bgColor = color; }
    [[nodiscard]] QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }

    [[nodiscard]] QString searchText() const { return m_text; }
    [[nodiscard]] bool matched() const { return m_matched; }
    [[nodiscard]] const QTimer &timer() const { return m_timer; }

    void StopSearch();
    // Goes to the first record from the current one whose selected-field text
    // begins with the search text, else to the first that contains it.
    bool Search();
    void FindNext(bool backward);

private:
    friend class TKivDBGrid;
    void restartTimer();
    [[nodiscard]] QString fieldText() const;

    TKivDBGrid &m_grid;
    QTimer m_timer;
    bool m_autoStop = false;
    QColor m_bgColor{0, 0, 255};
    QColor m_textColor{255, 255, 255};
    QString m_text;
    bool m_matched = false;
};

// Look of the marked rows.
struct TSelectionParams
{
    QColor BgColor{0, 0, 0};
    QColor FontColor{255, 255, 255};
};

// The data grid over a TKivQuery: columns from their descriptions, its own
// drawing of cells, ordering by title, a footer of the query's running totals,
// incremental search and row marking by key.
class TKivDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TKivDBGrid(QWidget *parent = nullptr);
    ~TKivDBGrid() override;

    // The grid follows the query through its own data source and model.
    void setQuery(TKivQuery *query);
    [[nodiscard]] TKivQuery *query() const { return m_query; }
    // A plain data set shows the same way, without filter, ordering and totals.
    void setDataSet(data::DataSet *dataSet);
    [[nodiscard]] data::DataSet *dataSet() const { return m_dataSet; }
    [[nodiscard]] data::DataSetModel *dataModel() const { return m_model.get(); }

    [[nodiscard]] const std::vector<TKivColumnDesc> &Columns() const { return m_columns; }
    void SetColumns(const std::vector<TKivColumnDesc> &columns);
    // Index of the first description of the field (case-insensitive), -1 if none.
    [[nodiscard]] int IndexOfField(const QString &name, bool visibleOnly) const;
    // The description behind a model column, nullptr when none.
    [[nodiscard]] const TKivColumnDesc *columnOfModel(int modelColumn) const;
    // The model column the user works in; kept while the query has no rows.
    [[nodiscard]] int selectedColumn() const;
    void setSelectedColumn(int modelColumn);
    [[nodiscard]] data::Field *selectedField() const;
    // The title a model column shows (its description's caption, else the field's).
    [[nodiscard]] QString titleCaptionOf(int modelColumn) const;

    [[nodiscard]] int obOptions() const { return m_obOptions; }
    void setObOptions(int options);
    [[nodiscard]] bool DontClickSort() const { return m_dontClickSort; }
    void setDontClickSort(bool value) { m_dontClickSort = value; }
    [[nodiscard]] bool FooterVisible() const { return m_footerVisible; }
    void SetFooterVisible(bool visible);
    [[nodiscard]] bool FooterShown() const;
    [[nodiscard]] QFont FooterFont() const { return m_footerFont; }
    void SetFooterFont(const QFont &font);

    // The grid's own copy of its options; the view itself gets them without
    // dgEditing while the current column is a Boolean one.
    [[nodiscard]] int Options() const { return m_options; }
    void SetOptions(int options);
    [[nodiscard]] bool viewEditing() const { return m_viewEditing; }
    // Editing of cells (dgEditing); incremental search switches it off.
    [[nodiscard]] bool Editing() const { return (m_options & dgEditing) != 0; }
    void setEditing(bool editing);
    // Cell text wraps at word breaks; every row is then two text lines high
    // (one height for all rows, so painting a page never measures rows).
    [[nodiscard]] bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    // A double-click puts the query into edit state; reads true only with a query.
    [[nodiscard]] bool EditByDefault() const { return m_editByDefault && m_query; }
    void SetEditByDefault(bool value) { m_editByDefault = value; }
    [[nodiscard]] bool IncSearch() const { return m_incSearch; }
    void SetIncSearch(bool value);
    [[nodiscard]] bool searchTyping() const { return m_incSearch && m_searchTyping; }
    [[nodiscard]] TIncSearchParams &IncSearchParams() { return *m_search; }
    [[nodiscard]] TSelectionParams &SelectionParams() { return m_selection; }

    // Row marking: texts of the marked rows' keys, sorted, no duplicates.
    // With dgMultiSelect Shift+Up/Down marks the rows passed over from where
    // the Shift run began and unmarks them when going back.
    [[nodiscard]] const QStringList &SelectedKeys() const { return m_selectedKeys; }
    void ToggleSelection(const QVariant &key);
    void ClearSelection();
    // Whether marked rows are drawn in the selection colours.
    [[nodiscard]] bool marksShown() const;
    [[nodiscard]] QString GetKeyName() const;
    [[nodiscard]] QVariant GetRowKey() const;

    // The ordering step of a title click on a model column.
    void OrderByTitle(int modelColumn, Qt::KeyboardModifiers modifiers);
    bool ToggleBooleanCell();
    // Ctrl+Delete: deletes the current record, after "Удалить запись?" with
    // dgConfirmDelete; a failed delete shows its error and keeps the row.
    bool DeleteRecord();
    // The references the reference columns ask; the application's default
    // (ReferenceChooser::defaultChooser) unless one is set here.
    void setReferenceChooser(ReferenceChooser *chooser) { m_chooser = chooser; }
    [[nodiscard]] ReferenceChooser *referenceChooser() const;
    // Chooses (clear false) or clears the value of a reference column in the
    // current record; after an accepted answer the column's context writes
    // its field list into the record. True when the record was written.
    bool ChooseReference(const TKivColumnDesc &column, bool clear);
    // The parameter context a column names, resolved now (the window's
    // contexts, then "Owner.Name" of an application object); null for none.
    [[nodiscard]] TobContext *columnContext(const TKivColumnDesc &column) const;

    // The total of a column's field under the column, empty when none.
    [[nodiscard]] QString footerText(const TKivColumnDesc &column) const;
    // The text a data cell shows (zero rule, display format).
    [[nodiscard]] QString cellText(const TKivColumnDesc *column, const data::Field *field, const QVariant &value) const;
    // Whether the model row's key is among the marked keys.
    [[nodiscard]] bool isRowMarkedAt(int row) const;
    // Drawing failures are logged once per grid; the cell shows "!!!".
    [[nodiscard]] int drawErrorCount() const { return m_drawErrors; }
    void reportDrawError(const std::exception &error);

    // The row-colouring rules, tried for every data cell; a change repaints.
    [[nodiscard]] TKivDrawConditions &DrawConditions() const { return *m_drawConditions; }
    void SetDrawConditions(const std::vector<TKivDrawConditionDesc> &rules);
    // The grid's settings as its layout stores them, and their application.
    [[nodiscard]] GridLayoutDesc layoutDesc() const;
    void applyLayoutDesc(const GridLayoutDesc &layout);
    // Keeps the grid's current set-up (and its query's) as its default;
    // RestoreDefaultLayout returns to it, false when none was kept.
    void StoreLayout();
    bool RestoreDefaultLayout();
    [[nodiscard]] const XmlNode &defaultLayout() const { return m_defaults; }

    // The colours of a data cell of a model row in the column titled title;
    // by default the row-colouring rules. True when it changed them.
    std::function<bool(TKivDBGrid &, int row, const QString &title, QColor &background, QColor &foreground,
                       QFont &font)>
        onRowColors;
    // The look of one data cell that is neither selected nor marked, after
    // the row colours: its background, font and text alignment by its text.
    std::function<void(TKivDBGrid &, const QModelIndex &index, const QString &text, QColor &background, QFont &font,
                       Qt::Alignment &alignment)>
        onCellPaint;

    // The grid's own popup menu (filter, search mode, marking, printing,
    // export, colouring, settings); items carry their command as data.
    [[nodiscard]] QMenu *PopupMenu() const { return m_menu; }
    [[nodiscard]] QAction *menuItem(int tag) const;
    // Enables, checks and captions the items for the grid's state.
    void MenuPopup();
    void MenuItemClick(int tag);
    // The access check of the column and colouring editors: the code typed
    // into "Пароль" must equal the installation's [Grid] EditorsCode.
    bool CheckEditorsAccess(const QString &title);
    // The local search window on the selected field, titled with the
    // caption of the first column showing it (or the field's label).
    void LocalSearch();
    // The two print commands: portrait or landscape through the grid printer.
    void PrintGrid(bool landscape);
    // Replaces the double-click's edit state when set.
    std::function<void(TKivDBGrid &)> onDblClick;

    // The "O" in the top-left corner while the query's filter is on.
    [[nodiscard]] bool FilterMarkShown() const;

    [[nodiscard]] QWidget *footer() const { return m_footer; }
    [[nodiscard]] int footerHeight() const;

signals:
    // The columns were applied anew (descriptions set, query reopened).
    void columnsApplied();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void fetchWhileLastRowShows();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kFitSampleRows = 200;
    static constexpr int kRowInsets = 4; // the cell's pixels above and below its text
    friend class TIncSearchParams;
    friend class GridFooter;
    friend class GridHeader;
    friend class GridDelegate;
    void applyColumns();
    void nameFieldsAfterTitles();
    // Over the model rows firstRow to lastRow (at most kFitSampleRows of them).
    void fitDefaultWidths(int firstRow = 0, int lastRow = kFitSampleRows - 1);
    [[nodiscard]] bool hasDefaultWidth(const TKivColumnDesc &column) const;
    [[nodiscard]] int fittingWidth(int logical, const TKivColumnDesc &column, int firstRow, int lastRow) const;
    void applyOptions();
    void updateFooterGeometry();
    void followCurrentRow(int row);
    bool searchKey(QKeyEvent *event);
    void paintFooter(QPainter &painter);
    void keyFieldChanged(data::Field *field);
    void focusLeft(QWidget *now);
    void markingStep(int direction);
    void setMarked(const QVariant &key, bool marked);
    void updateRowHeight();
    void columnMoved();
    void columnResized(int logical, int size);
    void createMenu();
    void UpdateMenuItem(QAction *item, bool isQuery, bool browsing);

    data::DataSet *m_dataSet = nullptr;
    TKivQuery *m_query = nullptr; // m_dataSet when it is a grid query
    // The query may go first (a window frees its children in creation order).
    QPointer<QObject> m_queryAlive;
    std::unique_ptr<data::DataSource> m_source;
    std::unique_ptr<data::DataSetModel> m_model;
    class KeyLink;
    std::unique_ptr<KeyLink> m_keyLink;
    bool m_resolving = false;
    std::vector<TKivColumnDesc> m_columns;
    // Widths by upper-case field name: the first the program gave a column
    // and the last the grid fitted it to. A column at one of them was sized
    // by neither the user nor a stored layout.
    QHash<QString, int> m_programWidths;
    QHash<QString, int> m_fittedWidths;
    std::unique_ptr<TIncSearchParams> m_search;
    TSelectionParams m_selection;
    QStringList m_selectedKeys;
    ReferenceChooser *m_chooser = nullptr;
    // Instance names of the reference windows chosen from through columns:
    // the chooser keeps such a window for the next choice until the grid
    // releases it.
    QSet<QString> m_openedChoosers;
    void releaseChoosers() noexcept;
    QWidget *m_footer = nullptr;
    QFont m_footerFont;
    int m_obOptions = kdgShowZeroes;
    bool m_dontClickSort = false;
    bool m_footerVisible = true;
    int m_options = kDefaultGridOptions;
    std::unique_ptr<TKivDrawConditions> m_drawConditions;
    QMenu *m_menu = nullptr;
    XmlNode m_defaults{QStringLiteral("DEFAULTS")};
    bool m_defaultsStored = false;
    bool m_searchTyping = false;
    bool m_viewEditing = true;
    bool m_wordWrap = false;
    bool m_editByDefault = true;
    bool m_incSearch = false;
    bool m_drawErrorLogged = false;
    bool m_following = false;
    bool m_marking = false; // a Shift+Up/Down run is marking rows
    int m_markAnchor = -1;  // the row where it began
    int m_selectedColumn = -1;
    int m_syncLock = 0;
    int m_geometryLock = 0;         // applyColumns lays the view out once, at its end
    bool m_geometryPending = false; // a layout was asked for meanwhile
    // The titles' resize mode as applyOptions last set it.
    std::optional<QHeaderView::ResizeMode> m_titleResizeMode;
    QWidget *m_corner = nullptr;
    // Dropped first thing in the destructor: QWidget's own destructor moves
    // the focus away and would call back into a half-destroyed grid.
    QMetaObject::Connection m_focusWatch;
    int m_drawErrors = 0;
};

// A check box cell: background, a 12-pixel square when the cell is at least
// 13 pixels wide, and the tick when set.
void DrawCheckBox(QPainter &painter, const QColor &color, const QColor &fontColor, bool tick, const QRect &rect,
                  bool selected);

} // namespace controls
