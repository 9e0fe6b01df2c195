// The grid's popup menu: the same commands on every list of the program.
#include "controls/kiv_db_grid.h"

#include "controls/grid_export.h"
#include "controls/kiv_db_col_vis_edit_form.h"
#include "controls/kiv_db_columns_edit_form.h"
#include "controls/kiv_db_local_search_form.h"
#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_draw_conditions_editor.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "core/installation_settings.h"
#include "platform/data/field.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/installation.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontDialog>
#include <QHeaderView>
#include <QMenu>

namespace controls {

namespace {

// Tags of the menu's commands.
enum MenuTag {
    // Values start at 1, while QVariant::toInt() gives 0 for an action that has no data, so an
    // untagged action cannot be taken for a command.
    FilterOff = 1,
    FilterOn = 2,
    FilterConditions = 3,
    PrintPortrait = 4,
    ColumnsEditor = 5,
    DrawConditionsEditor = 6,
    ColumnVisibility = 7,
    CellFont = 8,
    TitleFont = 9,
    DefaultFont = 10,
    SearchMode = 11,
    ExplainColouring = 12,
    PrintLandscape = 13,
    DefaultColouring = 14,
    DefaultSettings = 15,
    MarkRow = 16,
    ToExcel = 17,
    ShowZeroes = 18,
    RowSelect = 19,
    AlwaysShowSelection = 20,
    RowLines = 21,
    ColLines = 22,
    LocalSearchItem = 23,
};

// Names both outcomes because the row's state is unknown when the menu is built; UpdateMenuItem
// puts one of two exact captions in its place once a row can be marked.
const QString MarkCaption = QStringLiteral("Выделить строку / Снять выделение");

// The dialog starts from the widget's present font, and cancelling it leaves the widget untouched.
// An accepted font becomes the widget's own, which the DefaultFont command later takes back.
void editFont(QWidget &widget)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, widget.font(), widget.window());
    if (ok)
        widget.setFont(font);
}

} // namespace

void TKivDBGrid::createMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("GridMenu"));
    // Builds one command: the tag kept in the action's data is what menuItem, UpdateMenuItem and
    // MenuItemClick recognise it by, so captions can change freely. With radio set the action
    // merely becomes checkable; no action group ties the items together.
    const auto item = [this](QMenu *into, const QString &caption, int tag, bool radio = false,
                             const QKeySequence &shortcut = {}) {
        QAction *action = into->addAction(caption);
        action->setData(tag);
        // Qt flips the check mark of a checkable action by itself when it is clicked. The mark is
        // therefore not the state; UpdateMenuItem sets it again from the grid and query at the
        // next popup.
        action->setCheckable(radio);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            // Limits the shortcut to the time when the grid or one of its children has the focus,
            // so two grids in one window do not compete for the same keys.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action); // works without the menu open
        }
        // The tag is captured by value because the connection outlives this call of the lambda.
        connect(action, &QAction::triggered, this, [this, tag] { ui::guarded([&] { MenuItemClick(tag); }, this); });
        return action;
    };
    QMenu *filter = m_menu->addMenu(QStringLiteral("Отбор"));
    item(filter, QStringLiteral("отключен"), FilterOff, true);
    item(filter, QStringLiteral("включен"), FilterOn, true);
    item(filter, QStringLiteral("условия"), FilterConditions, true);
    m_menu->addSeparator();
    item(m_menu, QStringLiteral("Режим поиска"), SearchMode, true, QKeySequence(QStringLiteral("Shift+Ctrl+F")));
    m_menu->addSeparator();
    item(m_menu, QStringLiteral("Поиск"), LocalSearchItem);
    item(m_menu, MarkCaption, MarkRow, false, QKeySequence(QStringLiteral("Shift+Ctrl+S")));
    m_menu->addSeparator();
    QMenu *print = m_menu->addMenu(QStringLiteral("Печать"));
    item(print, QStringLiteral("книжная"), PrintPortrait);
    item(print, QStringLiteral("альбомная"), PrintLandscape);
    item(print, QStringLiteral("в Excel"), ToExcel);
    m_menu->addSeparator();
    item(m_menu, QStringLiteral("Видимость столбцов"), ColumnVisibility);
    item(m_menu, QStringLiteral("Объяснить раскраску текущей ячейки"), ExplainColouring);
    m_menu->addSeparator();
    QMenu *settings = m_menu->addMenu(QStringLiteral("Настройки"));
    item(settings, QStringLiteral("Показывать нули"), ShowZeroes, true);
    item(settings, QStringLiteral("Выделять строку полность"), RowSelect, true);
    item(settings, QStringLiteral("Постоянное выделение"), AlwaysShowSelection, true);
    item(settings, QStringLiteral("Показывать линии строк"), RowLines, true);
    item(settings, QStringLiteral("Показывать линии колонок"), ColLines, true);
    settings->addSeparator();
    item(settings, QStringLiteral("Редактировать шрифт ячеек"), CellFont);
    item(settings, QStringLiteral("Редактировать шрифт заголовка"), TitleFont);
    item(settings, QStringLiteral("Столбцы"), ColumnsEditor);
    item(settings, QStringLiteral("Раскраска строк"), DrawConditionsEditor);
    settings->addSeparator();
    item(settings, QStringLiteral("Установить шрифт по умолчанию"), DefaultFont);
    item(settings, QStringLiteral("Установить раскраску строк по умолчанию"), DefaultColouring);
    item(settings, QStringLiteral("Установить настройки по умолчанию"), DefaultSettings);
    // The states are worked out when the menu is about to open, so code that changes the query or
    // the options need not update the menu itself.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { ui::guarded([this] { MenuPopup(); }, this); });
}

// Searches depth first through the submenus and returns nullptr when no command has the tag.
QAction *TKivDBGrid::menuItem(int tag) const
{
    // A std::function rather than auto, since the lambda calls itself by name. It captures itself
    // by reference and so is valid just within this call.
    const std::function<QAction *(const QMenu *)> find = [&](const QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->menu()) {
                if (QAction *inner = find(action->menu()))
                    return inner;
            } else if (!action->isSeparator() && action->data().toInt() == tag) {
                return action;
            }
        }
        return nullptr;
    };
    return find(m_menu);
}

// Works out the two query flags once and hands them to UpdateMenuItem for every command, however
// deeply nested. Separators and the entries that open submenus carry no tag and are passed over.
void TKivDBGrid::MenuPopup()
{
    const bool isQuery = m_query != nullptr;
    // Browsing means an open query with no record being edited; the leading isQuery keeps a null
    // m_query from being dereferenced.
    const bool browsing = isQuery && m_query->Active() && !m_query->isEditing();
    const std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (!action->isSeparator())
                UpdateMenuItem(action, isQuery, browsing);
        }
    };
    walk(m_menu);
}

// Sets the enabled and checked state of one command from the current state of the grid. Tags
// without a case, such as printing and the fonts, keep the state they have.
void TKivDBGrid::UpdateMenuItem(QAction *item, bool isQuery, bool browsing)
{
    const int tag = item->data().toInt();
    switch (tag) {
    case FilterOff:
        item->setEnabled(isQuery);
        // Without a query both filter items come out disabled and unchecked; with one, exactly one
        // of the two is checked.
        item->setChecked(isQuery && !m_query->SQLFiltered());
        break;
    case FilterOn:
        item->setEnabled(isQuery);
        item->setChecked(isQuery && m_query->SQLFiltered());
        break;
    case FilterConditions:
        // the filter window is the program's; without it nothing can edit them
        item->setEnabled(isQuery && TKivQuery::CanEditConditions());
        // A click leaves this checkable item ticked although it stands for no lasting state, so
        // the tick is removed at each popup.
        item->setChecked(false);
        break;
    case LocalSearchItem:
        // Needs any open data set, not necessarily a query, and a selected column that has a
        // field.
        item->setEnabled(m_dataSet && m_dataSet->Active() && selectedField());
        break;
    case DrawConditionsEditor:
    case ColumnVisibility:
    case DefaultSettings:
        item->setEnabled(browsing);
        break;
    case SearchMode:
        item->setEnabled(isQuery);
        item->setChecked(isQuery && m_incSearch);
        break;
    case MarkRow: {
        // Marks are kept by key value, so marking needs a key name as well as the multiple
        // selection option.
        const bool possible = isQuery && (m_obOptions & kdgMultySelect) && !GetKeyName().isEmpty();
        item->setEnabled(possible);
        if (possible) {
            const QVariant key = GetRowKey();
            // The binary search relies on m_selectedKeys being sorted as text, not as numbers: key
            // 15 is looked up as "15", which stands before "9". A row without a valid key counts
            // as unmarked.
            const bool marked =
                key.isValid() && std::binary_search(m_selectedKeys.begin(), m_selectedKeys.end(), key.toString());
            item->setText(marked ? QStringLiteral("Снять выделение") : QStringLiteral("Выделить строку"));
        }
        break;
    }
    case ShowZeroes:
        // setChecked does not emit triggered, so showing the option here does not run the command
        // that would flip it.
        item->setChecked(m_obOptions & kdgShowZeroes);
        break;
    case RowSelect:
        item->setChecked(m_options & dgRowSelect);
        break;
    case AlwaysShowSelection:
        item->setChecked(m_options & dgAlwaysShowSelection);
        break;
    case RowLines:
        item->setChecked(m_options & dgRowLines);
        break;
    case ColLines:
        item->setChecked(m_options & dgColLines);
        break;
    default:
        break;
    }
}

void TKivDBGrid::LocalSearch()
{
    data::Field *field = selectedField();
    if (!m_dataSet || !m_dataSet->Active() || !field)
        return;
    // A field without a column gives a negative index and so an empty caption, for which the
    // search form shows the field's display label instead.
    const int index = IndexOfField(field->FieldName(), false);
    ShowLocalSearch(*field, index >= 0 ? m_columns[size_t(index)].TitleCaption : QString());
}

// Returns true only for the right code; a cancelled query and a wrong entry both give false, and
// the callers then do nothing.
bool TKivDBGrid::CheckEditorsAccess(const QString &title)
{
    // The code is an installation setting, never written to a log.
    const QString code =
        QString::fromStdString(shell::installationSettings().value("Grid", "EditorsCode", "4827")).trimmed();
    QString typed;
    if (!ui::DialogService::instance().PasswordQuery(title, QStringLiteral("Пароль"), typed))
        return false;
    // The setting is trimmed but the typed text is not, and the comparison is exact. A blank
    // setting matches no entry, so the editors then stay closed to everyone.
    return !code.isEmpty() && typed == code;
}

// Prints with the query's controls disabled and puts the record position back afterwards, whether
// printing succeeds or throws. Without an open query there is no position to keep and the grid is
// printed directly.
void TKivDBGrid::PrintGrid(bool landscape)
{
    TKivPrintDBGrid printer;
    printer.setDBGrid(this);
    printer.setLandscape(landscape);
    printer.Header.size = printer.Footer.size = printer.Body.size = 8;
    printer.Title = window() ? window()->windowTitle() : QString();
    const bool open = m_query && m_query->Active();
    data::Bookmark bookmark = -1;
    if (open) {
        m_query->DisableControls();
        bookmark = m_query->GetBookmark();
    }
    // Goes back to the saved record before enabling the controls, so that the controls come back
    // on the original row. The bookmark is checked first because it may no longer be valid after
    // printing.
    const auto restore = [&] {
        if (!open)
            return;
        if (bookmark >= 0 && m_query->BookmarkValid(bookmark))
            m_query->GotoBookmark(bookmark);
        m_query->EnableControls();
    };
    try {
        printer.Print();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Carries out the command with the given tag. A shortcut gets here without the menu opening, so
// cases that need a query or a key test for it again instead of relying on the item's enabled
// state.
void TKivDBGrid::MenuItemClick(int tag)
{
    switch (tag) {
    case FilterOff:
    case FilterOn:
        // One call serves both items: FilterOn passes true and FilterOff passes false.
        if (m_query)
            m_query->SetFiltered(tag == FilterOn);
        break;
    case FilterConditions:
        // The conditions are edited first, and Open is called only if that returned true and the
        // query is not active afterwards.
        if (m_query && m_query->EditConditions() && !m_query->Active())
            m_query->Open();
        break;
    case ColumnsEditor:
        if (CheckEditorsAccess(QStringLiteral("Редактирование столбцов")))
            ShowColumnsEditor(QStringLiteral("Columns"), *this, window());
        break;
    case ColumnVisibility:
        ShowColumnVisibility(*this);
        break;
    case LocalSearchItem:
        LocalSearch();
        break;
    case PrintPortrait:
    case PrintLandscape:
        PrintGrid(tag == PrintLandscape);
        break;
    case ToExcel:
        ExportKivDBGridToExcel(this);
        viewport()->update();
        break;
    case DrawConditionsEditor:
        if (CheckEditorsAccess(QStringLiteral("Редактирование раскраски строк")))
            EditDrawConditions(*m_drawConditions);
        break;
    case CellFont:
        editFont(*this);
        break;
    case TitleFont:
        editFont(*horizontalHeader());
        break;
    case DefaultFont:
        setFont(QFont());
        horizontalHeader()->setFont(QFont());
        // Qt::WA_SetFont marks a widget as having a font of its own; with it off, the grid and its
        // header count as taking the inherited font again.
        setAttribute(Qt::WA_SetFont, false);
        horizontalHeader()->setAttribute(Qt::WA_SetFont, false);
        break;
    case SearchMode:
        SetIncSearch(!m_incSearch);
        break;
    case ExplainColouring:
        m_drawConditions->Explain(titleCaptionOf(selectedColumn()));
        break;
    case DefaultColouring:
        // Without stored defaults there is nothing to go back to, and the command does nothing.
        if (m_defaultsStored) {
            if (m_query && m_query->isEditing())
                m_query->Cancel();
            std::vector<TKivDrawConditionDesc> rules;
            // The rules are loaded into a local list first and handed over as a whole, so a load
            // that throws leaves the present colouring in place.
            LoadDrawConditions(m_defaults, rules);
            m_drawConditions->setDescs(rules);
        }
        break;
    case DefaultSettings:
        if (m_defaultsStored) {
            if (m_query && m_query->isEditing())
                m_query->Cancel();
            RestoreDefaultLayout();
        }
        break;
    case MarkRow:
        if (!GetKeyName().isEmpty())
            ToggleSelection(GetRowKey());
        viewport()->update();
        break;
    case ShowZeroes:
        // Exclusive or flips this one bit and keeps the others: if zeroes are shown the bit is
        // cleared, otherwise it is set. The line, row and selection options below work the same
        // way on m_options.
        setObOptions(m_obOptions ^ kdgShowZeroes);
        break;
    case RowSelect:
        SetOptions(m_options ^ dgRowSelect);
        break;
    case AlwaysShowSelection:
        SetOptions(m_options ^ dgAlwaysShowSelection);
        break;
    case RowLines:
        SetOptions(m_options ^ dgRowLines);
        break;
    case ColLines:
        SetOptions(m_options ^ dgColLines);
        break;
    default:
        break;
    }
}

} // namespace controls
