/*
 * Runs a search dialog built on a grid where each row is one searchable field, and turns the rows
 * into WHERE lines for a reopen query. Showing the dialog loads the fields, either from FilterCond
 * by a code or from the query's own field list. Grid row r and record r in m_records describe the
 * same field, and the code relies on that pairing. User input lives only in the grid cells until
 * BuildFilter copies it into the records and hands them to views::BuildFilter. The owner query and
 * code must be set before the dialog is shown.
 */
#include "views/filter_form.h"

#include "controls/hot_button.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/big_arr.h"
#include "shell/services/reopen_query.h"
#include "views/client_hooks.h"
#include "views/filter_conditions.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace views {

namespace {

// Must match the number of values in TFilterForm::Column, since the header table and the cell
// loops both run to it.
constexpr int kColumns = 8;
constexpr int kRowHeight = 18;

// Has to name the same columns for which menuFor returns a menu, otherwise the sunken look and the
// popup would disagree.
bool isMenuColumn(int column)
{
    return column == TFilterForm::ColOper1 || column == TFilterForm::ColBetween || column == TFilterForm::ColOper2
           || column == TFilterForm::ColBefore || column == TFilterForm::ColAfter;
}

// Also decides editability: resetRows takes the edit flag from the cells of the other columns, so
// their text changes only through code or a menu.
bool isValueColumn(int column)
{
    return column == TFilterForm::ColValue1 || column == TFilterForm::ColValue2;
}

// Turns a field name into a qualified column: T__NAME becomes T.NAME. Only the first double
// underscore is replaced, so A__B__C gives A.B__C, and a name without one comes back unchanged.
QString fieldNameOf(QString name)
{
    const qsizetype at = name.indexOf(QStringLiteral("__"));
    if (at >= 0)
        name.replace(at, 2, QStringLiteral("."));
    return name;
}

// Draws the current menu cell sunken on the button face, and gives the
// value cells an editor that takes at most what a row keeps of a value.
class FilterCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without a view the current cell is unknown, so such cells take the standard painting, as
        // do those that aren't current or have no menu.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (!view || view->currentIndex() != index || !isMenuColumn(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The inset keeps the lines inside the cell. Dark lines at the top and left with light
        // ones at the right and bottom give the sunken look.
        const QRect r = option.rect.adjusted(1, 1, -2, -2);
        painter->save();
        painter->fillRect(option.rect, option.palette.button());
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(option.palette.color(QPalette::Light));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(option.palette.color(QPalette::ButtonText));
        painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Text longer than kValueLength would be cut silently by FixedText::set, so the limit
        // applies while typing. An editor that isn't a line edit is left as it is.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(TFilterCondRec::kValueLength);
        return editor;
    }
};

// The reopen query's side of the dialog: one dialog per query, made on its
// first search.
class FilterSearchDialog final : public shell::ReopenSearchDialog
{
public:
    void setIdentCode(const QString &code) override { m_form.SetIdentCode(code); }
    bool execute(shell::TReopenQuery &query) override
    {
        // The owner has to be set before exec, because showing the dialog loads the rows from it.
        m_form.SetOwnerQ(&query);
        // On cancel the query keeps its previous conditions and tables.
        if (m_form.exec() != QDialog::Accepted)
            return false;
        QStringList tables;
        // okClicked has already built these rows once without an error; this second build delivers
        // the result to the query.
        m_form.BuildFilter(query.sqlWhere, &tables);
        query.sqlTables = tables;
        return true;
    }

private:
    TFilterForm m_form;
};

} // namespace

// Builds the widgets, the three word menus and the wiring. No fields are loaded here; that waits
// for showEvent, when the owner and code are known.
TFilterForm::TFilterForm(QWidget *parent)
    : QDialog(parent)
    , m_records(std::make_unique<shell::TBigArr>(kFilterCondDelta, sizeof(TFilterCondRec)))
{
    setObjectName(QStringLiteral("FilterForm"));
    setWindowTitle(QStringLiteral("Значения поиска"));

    FilterGrid = new QTableWidget(1, kColumns, this);
    FilterGrid->setObjectName(QStringLiteral("FilterGrid"));
    FilterGrid->setItemDelegate(new FilterCellDelegate(FilterGrid));
    FilterGrid->verticalHeader()->hide();
    FilterGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    FilterGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on any trigger, but only in cells that keep the editable flag, which after
    // resetRows are the two value columns.
    FilterGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Entries stand in the order of the Column enum; a column moved in one place must move in the
    // other.
    const struct
    {
        const char *title;
        int width;
    } columns[kColumns] = {{"Поле", 80}, {"Знак", 50},      {"Значение", 140}, {"Опер", 33},
                           {"Знак", 50}, {"Значение", 140}, {"Опер пред", 58}, {"Опер посл", 58}};
    for (int c = 0; c < kColumns; ++c) {
        FilterGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(columns[c].title)));
        FilterGrid->setColumnWidth(c, columns[c].width);
    }
    // Mouse events over the cells go to the viewport rather than the table, so the filter is
    // installed there.
    FilterGrid->viewport()->installEventFilter(this);
    // The look of a menu cell depends on whether it is current, so both the cell left and the cell
    // entered need repainting.
    connect(FilterGrid, &QTableWidget::currentCellChanged, FilterGrid, [this] { FilterGrid->viewport()->update(); });

    // These texts are more than labels: the chosen one is written into the cell and later read as
    // the operator, so they must stay in step with the words views::BuildFilter accepts.
    PMString = makeMenu(QStringLiteral("PMString"),
                        {QStringLiteral("ОЧИСТИТЬ"), QStringLiteral("-"), QStringLiteral("начинается с"),
                         QStringLiteral("заканчивается на"), QStringLiteral("содержит"), QStringLiteral("="),
                         QStringLiteral("Like"), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                         QStringLiteral("<=")});
    // For fields that aren't StrField: this menu offers the interval and list forms and leaves out
    // the starts, ends and contains words.
    PMNotString =
        makeMenu(QStringLiteral("PMNotString"),
                 {QStringLiteral("ОЧИСТИТЬ"), QStringLiteral("-"), QStringLiteral("="), QStringLiteral("<>"),
                  QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("интервал"), QStringLiteral("список"),
                  QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("Like")});
    // Connectors are stored in FixedText<3>, which the longest word here fills exactly; a longer
    // one would be cut.
    PMOper = makeMenu(QStringLiteral("PMOper"),
                      {QStringLiteral("ОЧИСТИТЬ"), QStringLiteral("-"), QStringLiteral("И"), QStringLiteral("ИЛИ")});

    OKBtn = new controls::THotButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setText(QStringLiteral("&Применить"));
    OKBtn->SetHotKey(QStringLiteral("F4"));
    OKBtn->setDefault(true);
    // BuildFilter throws for a refused value, so the click runs inside ui::guarded.
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { okClicked(); }, this); });
    CancelBtn = new controls::THotButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setText(QStringLiteral("&Отмена"));
    CancelBtn->SetHotKey(QStringLiteral("Esc"));
    CancelBtn->SetCancel(true);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ClearButton = new controls::THotButton(this);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    ClearButton->setText(QStringLiteral("О&чистить"));
    ClearButton->SetHotKey(QStringLiteral("F2"));
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    CloseButton = new QToolButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(QStringLiteral("Выйти"));
    CloseButton->setText(QStringLiteral("×"));
    CloseButton->setAutoRaise(true);
    connect(CloseButton, &QToolButton::clicked, this, &QDialog::reject);
    IgnoreCaseChk = new QCheckBox(QStringLiteral("Любой регистр"), this);
    IgnoreCaseChk->setObjectName(QStringLiteral("IgnoreCaseChk"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedSize(13, 9);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { SpeedButton1Click(); }, this); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(IgnoreCaseChk);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch();
    buttons->addWidget(ClearButton);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FilterGrid);
    layout->addLayout(buttons);
    resize(640, 300);
}

// Defined here because the unique_ptr needs the complete TBigArr to delete it, and the header only
// declares that class.
TFilterForm::~TFilterForm() = default;

// Builds a menu whose entries write their own text into the cell the menu was opened for. A "-"
// becomes a separator, and the clearing entry writes an empty text.
QMenu *TFilterForm::makeMenu(const QString &name, const QStringList &words)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    for (const QString &word : words) {
        if (word == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        // The word is captured by value since the loop variable is gone when the entry is chosen.
        // The target cell isn't captured; writeWord reads it from m_menuRow and m_menuColumn at
        // that moment.
        connect(menu->addAction(word), &QAction::triggered, this,
                [this, word] { writeWord(word == QStringLiteral("ОЧИСТИТЬ") ? QString() : word); });
    }
    return menu;
}

void TFilterForm::writeWord(const QString &word)
{
    // The row is -1 before the first popup, and a reload may have left fewer rows than when the
    // menu was opened.
    if (m_menuRow < 0 || m_menuRow >= FilterGrid->rowCount())
        return;
    QTableWidgetItem *cell = FilterGrid->item(m_menuRow, m_menuColumn);
    // Cells have no item until resetRows creates them, so one is made when missing.
    if (!cell) {
        cell = new QTableWidgetItem;
        FilterGrid->setItem(m_menuRow, m_menuColumn, cell);
    }
    cell->setText(word);
}

QMenu *TFilterForm::menuFor(int row, int column) const
{
    // Checked against the records, not the grid: a new dialog's grid already has one row while no
    // record exists for it.
    if (row < 0 || row >= m_records->Count())
        return nullptr;
    if (column == ColOper1 || column == ColOper2) {
        // The field's kind selects the operator menu, for the second comparison as well as the
        // first.
        const auto *rec = static_cast<const TFilterCondRec *>(m_records->ItemAddr(row));
        return rec->StrField ? PMString : PMNotString;
    }
    if (column == ColBetween || column == ColBefore || column == ColAfter)
        return PMOper;
    return nullptr;
}

void TFilterForm::popupMenu(int row, int column, const QPoint &globalPos)
{
    QMenu *menu = menuFor(row, column);
    if (!menu)
        return;
    // popup returns before the user chooses, so the cell is remembered here for writeWord.
    m_menuRow = row;
    m_menuColumn = column;
    menu->popup(globalPos);
}

bool TFilterForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FilterGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The event was sent to the viewport, so its position is already in the coordinates
            // indexAt expects. A click below the last row gives an invalid index and opens
            // nothing.
            const QModelIndex index = FilterGrid->indexAt(mouse->position().toPoint());
            if (index.isValid())
                popupMenu(index.row(), index.column(), mouse->globalPosition().toPoint());
        }
    }
    // The release is passed on even after a menu was opened, so the grid still handles the click
    // itself.
    return QDialog::eventFilter(watched, event);
}

void TFilterForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SpeedButton1->setVisible(HasFilterTableEditor());
    // A successful load replaces the rows, so values typed during an earlier showing don't carry
    // over.
    ui::guarded([this] { LoadConditions(); }, this);
}

// Gives the grid the requested number of empty rows and empties the records. Each cell gets an
// item, which lets LoadConditions write captions and words without checking for null.
void TFilterForm::resetRows(int rows)
{
    FilterGrid->clearContents();
    FilterGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            auto *cell = new QTableWidgetItem;
            if (!isValueColumn(c))
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            FilterGrid->setItem(r, c, cell);
        }
    }
    // The caller appends one record per row after this, so the array must start empty for the
    // indexes to match.
    m_records->Clear();
}

// Gathers the fields first, then rebuilds grid and records together. With a code they come from
// FilterCond; without one, from the owner's fields; with neither, the grid ends up empty.
void TFilterForm::LoadConditions()
{
    struct Loaded
    {
        TFilterCondRec rec;
        QString caption;
        QString word;
    };
    // Collected before the grid is touched, so an error while reading leaves the previous rows and
    // records in place.
    std::vector<Loaded> rows;
    if (!m_identCode.isEmpty()) {
        auto *query = qobject_cast<shell::TReopenQuery *>(m_ownerQ.data());
        // A reopen query supplies its database through EnsureDatabase; another data set gives
        // whatever connection it has. Without an owner there is none, and the load fails below.
        data::Connection *db = query ? &query->EnsureDatabase() : (m_ownerQ ? m_ownerQ->connection() : nullptr);
        if (!db)
            throw rtl::Error(QStringLiteral("{*Нет базы данных для условий поиска*}"));
        data::Query q(*db);
        // The code is bound: rows whose code contains the given one.
        q.setSQL(QStringLiteral("Select * From FilterCond where IdentCode like :PATTERN\nOrder By Ord"));
        q.ParamByName(QStringLiteral("PATTERN")).setAsString(QLatin1Char('%') + m_identCode + QLatin1Char('%'));
        for (q.Open(); !q.Eof(); q.Next()) {
            Loaded l;
            l.rec.FieldName.set(q.FieldByName(QStringLiteral("FIELDANG"))->AsString());
            l.rec.CondTables.set(q.FieldByName(QStringLiteral("CONDTABLES"))->AsString());
            l.rec.AddAnd.set(q.FieldByName(QStringLiteral("ADDAND"))->AsString());
            // Trimmed, so a padded "Y " counts as a string field; anything other than a capital Y
            // means it isn't one.
            l.rec.StrField = q.FieldByName(QStringLiteral("STRFIELD"))->AsString().trimmed() == QLatin1String("Y");
            l.caption = q.FieldByName(QStringLiteral("FIELDRUS"))->AsString();
            l.word = l.rec.StrField ? QStringLiteral("содержит") : QStringLiteral("=");
            rows.push_back(l);
        }
    } else if (m_ownerQ) {
        for (int i = 0; i < m_ownerQ->FieldCount(); ++i) {
            const data::Field *f = m_ownerQ->Fields(i);
            // Fields with "#" in their label and calculated fields get no row.
            if (f->DisplayLabel().contains(QLatin1Char('#')) || f->Calculated())
                continue;
            Loaded l;
            l.rec.FieldName.set(fieldNameOf(f->FieldName()));
            // Set only on this path; rows read from FilterCond keep 0.
            l.rec.FieldType = static_cast<std::uint8_t>(f->DataType());
            const bool dated = data::isDateTimeType(f->DataType());
            // Dates count as string fields, so they get the string menu. They start with "=",
            // while other fields taken from the query start without an operator.
            l.rec.StrField = dated || f->DataType() == data::FieldType::String;
            l.caption = f->DisplayLabel();
            if (dated)
                l.word = QStringLiteral("=");
            rows.push_back(l);
        }
    }
    // Must come before the appends below, since it clears the records as well as the grid.
    resetRows(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        m_records->Append(&rows[r].rec);
        FilterGrid->item(r, ColField)->setText(rows[r].caption);
        FilterGrid->item(r, ColOper1)->setText(rows[r].word);
    }
    if (!rows.empty())
        FilterGrid->setCurrentCell(0, ColValue1);
}

// Copies the cells of each row into its record, then builds the conditions from the records. The
// field name, tables and join condition were stored at load time and aren't changed here.
void TFilterForm::BuildFilter(QStringList &where, QStringList *tables)
{
    auto text = [this](int row, int column) {
        const QTableWidgetItem *cell = FilterGrid->item(row, column);
        return cell ? cell->text() : QString();
    };
    // Collected in record order, because views::BuildFilter matches captions to rows by position
    // when it names a field in an error.
    QStringList captions;
    for (int r = 0; r < m_records->Count(); ++r) {
        auto *rec = static_cast<TFilterCondRec *>(m_records->ItemAddr(r));
        rec->Oper1.set(text(r, ColOper1).left(TFilterCondRec::kOperWordLength));
        rec->Value1.set(text(r, ColValue1));
        rec->OperBetween.set(text(r, ColBetween));
        rec->Oper2.set(text(r, ColOper2).left(TFilterCondRec::kOperWordLength));
        rec->Value2.set(text(r, ColValue2));
        rec->OperBefore.set(text(r, ColBefore));
        rec->OperAfter.set(text(r, ColAfter));
        captions << text(r, ColField);
    }
    // Built first, so that a refused value leaves the lists as they were.
    const FilterBuildResult built = views::BuildFilter(*m_records, IgnoreCaseChk->isChecked(), captions);
    where = built.where;
    // The list gets at most one entry: tables A and B arrive as the single string "A,B". With no
    // tables it ends up empty, dropping what the caller had in it.
    if (tables) {
        tables->clear();
        if (!built.tables.isEmpty())
            *tables << built.tables;
    }
}

// Empties the columns from the first value on, so captions and the first operators stay. The
// records aren't touched; the next BuildFilter overwrites them from the cells.
void TFilterForm::ClearButtonClick()
{
    for (int r = 0; r < FilterGrid->rowCount(); ++r) {
        for (int c = ColValue1; c < kColumns; ++c) {
            if (QTableWidgetItem *cell = FilterGrid->item(r, c))
                cell->setText(QString());
        }
    }
}

void TFilterForm::okClicked()
{
    // An open editor's text belongs to the condition: moving the current
    // cell commits it.
    if (const QModelIndex current = FilterGrid->currentIndex(); current.isValid()) {
        // The caption column is never editable after a load, so stepping there closes the editor
        // without opening another, and the next line returns to the user's cell.
        FilterGrid->setCurrentIndex(FilterGrid->model()->index(current.row(), ColField));
        FilterGrid->setCurrentIndex(current);
    }
    // A refused value keeps the dialog open with the user's rows.
    QStringList where;
    // A trial run whose lines are dropped: a refused value throws here and accept isn't reached.
    // FilterSearchDialog::execute builds the lists again once the dialog is closed.
    BuildFilter(where, nullptr);
    accept();
}

void TFilterForm::SpeedButton1Click()
{
    if (!HasFilterTableEditor())
        return;
    // Reloading rebuilds the grid, so values already typed are lost; it happens only when the
    // editor returns true.
    if (EditFilterTable(QStringLiteral("FILTERCOND"), this))
        LoadConditions();
}

void InstallFilterDialog()
{
    // The factory makes a new dialog on each call, so no two callers share a grid or its records.
    shell::setReopenSearchDialogFactory([] { return std::make_unique<FilterSearchDialog>(); });
}

} // namespace views
