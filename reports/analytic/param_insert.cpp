/*
 * Lets the user enter a procedure's inputs in a table and writes them back to the parameter XML.
 * Edit makes the view and runs it; the form's Init fills the table from the XML, editors laid over
 * the value cell change the hidden code and the shown text together, and StoreSelection copies the
 * table into the view for Edit to store. Edit writes to the XML only after Execute has succeeded.
 * In the form, m_filling mutes the change handlers while code writes cells, and m_editorRow names
 * the row the shared editors serve, -1 for none.
 */
#include "reports/analytic/param_insert.h"

#include "controls/kiv_date_edit.h"
#include "controls/kiv_ref_edit.h"
#include "controls/xml_node.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports::analytic {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString dateText(double date)
{
    return rtl::dateOf(date).toString(kDateFormat);
}

} // namespace

TParamInsert::TParamInsert(Token token, const QString &params)
    : TView(token, params)
{}

std::unique_ptr<views::TViewForm> TParamInsert::FormClass()
{
    return std::make_unique<TParamInsertF>();
}

// Hands the form's contents to the view, where Edit picks them up. Values get the codes under the
// parameter names, not the shown texts, and the readable summary under PARAMSTR. Without a form of
// the expected type nothing changes.
void TParamInsert::StoreSelection()
{
    auto *form = qobject_cast<TParamInsertF *>(Form());
    if (!form)
        return;
    Rows = form->Rows();
    for (const TParamRow &row : Rows)
        Values().SetValue(row.param.name, row.code);
    Values().SetValue(QStringLiteral("PARAMSTR"), form->ParamStr());
}

// Returns false when the window is not confirmed, with the caller's Values and XML left as they
// were. True means that the parameters are ready, which in a run can be so without any window.
bool TParamInsert::Edit(const QString &procedureName, shell::TVariantMap &Values, controls::XmlNode &XML,
                        const QString &Caption, bool Run)
{
    const std::vector<InputParam> inputs = FunctionInputs(procedureName);
    const controls::XmlNode *params = XML.find(QStringLiteral("PARAMS"));
    // A run asks only for parameters stored with NotHosted = 1. One that has no stored node does
    // not bring up the window, and Init leaves it out of the rows as well.
    if (Run) {
        bool asks = false;
        for (const InputParam &input : inputs) {
            const controls::XmlNode *child = params ? params->find(input.name) : nullptr;
            if (child && child->attribute(QStringLiteral("NotHosted")) == QLatin1String("1"))
                asks = true;
        }
        if (!asks)
            return true; // the stored values serve as they are
    }
    auto view = views::TView::make<TParamInsert>(QStringLiteral("ID=-10000"));
    view->ProcName = procedureName;
    view->CaptionText = Caption;
    view->RunMode = Run;
    // The view only borrows the caller's tree; Init reads the stored parameters through it.
    view->XML = &XML;
    if (!view->Execute())
        return false;
    Values.Assign(view->Values());
    StoreFunctionParams(XML, procedureName, Values);
    controls::XmlNode *stored = XML.findOrAdd(QStringLiteral("PARAMS"));
    for (const TParamRow &row : view->Rows) {
        // findOrAdd also covers an input for which the call above left no node, so the attributes
        // below have a place to go.
        controls::XmlNode *child = stored->findOrAdd(row.param.name);
        child->setAttribute(QStringLiteral("ParamValueStr"), row.shown);
        child->setAttribute(QStringLiteral("ParamStr"), row.param.caption.trimmed());
        // In a run the window has no flag columns, so the flags set while editing must stay as
        // stored.
        if (Run)
            continue;
        // A blank flag is stored as 0, so the attributes are not left empty.
        const QString notHosted = row.notHosted.trimmed().isEmpty() ? QStringLiteral("0") : row.notHosted;
        const QString divided = row.divided.trimmed().isEmpty() ? QStringLiteral("0") : row.divided;
        child->setAttribute(QStringLiteral("NotHosted"), notHosted);
        child->setAttribute(QStringLiteral("Divided"), divided);
        if (divided != QLatin1String("0") && !row.param.splitLine.isEmpty()) {
            QString line = row.param.splitLine;
            // ExtractBraced must run before DivideGroup is set: the braced part becomes DivideSQL,
            // and whatever line holds after the call becomes DivideGroup.
            const QString statement = ExtractBraced(line, true);
            child->setAttribute(QStringLiteral("DivideSQL"), statement.trimmed());
            child->setAttribute(QStringLiteral("DivideGroup"), line.trimmed());
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

TParamInsertF::TParamInsertF(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("TParamInsertF"));
    resize(720, 320);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    ParamsSG = new QTableWidget(central);
    ParamsSG->setObjectName(QStringLiteral("ParamsSG"));
    ParamsSG->setSelectionMode(QAbstractItemView::SingleSelection);
    ParamsSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ParamsSG->verticalHeader()->setVisible(false);
    layout->addWidget(ParamsSG);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveBtn = new QPushButton(QStringLiteral("Сохранить параметры"), central);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setDefault(true);
    buttons->addWidget(SaveBtn);
    layout->addLayout(buttons);
    setCentralWidget(central);

    // One editor of each kind serves the whole table. As children of the table they can be laid
    // over a cell, and they must exist before hideEditors and the handlers below use them.
    DateEditor = new controls::TKivDateEdit(ParamsSG);
    DateEditor->setObjectName(QStringLiteral("DateEditor"));
    RefEditor = new controls::TKivRefEdit(ParamsSG);
    RefEditor->setObjectName(QStringLiteral("RefEditor"));
    ListEditor = new QComboBox(ParamsSG);
    ListEditor->setObjectName(QStringLiteral("ListEditor"));
    hideEditors();

    connect(SaveBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(ParamsSG, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { ui::guarded([&] { ParamsSGSelectCell(row, column); }, this); });
    connect(ParamsSG, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { ui::guarded([&] { ToggleFlag(row, column); }, this); });
    connect(ParamsSG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        ui::guarded(
            [&] {
                // Catches text typed straight into a value cell. Writes by setCell are muted
                // through m_filling, and the row with an open editor is skipped because that
                // editor's own handler fills it.
                if (!m_filling && item->column() == ColShown && m_editorRow != item->row())
                    TypeValue(item->row(), item->text());
            },
            this);
    });
    DateEditor->OnChange = [this] {
        ui::guarded(
            [this] {
                if (m_editorRow >= 0 && !m_filling) {
                    // For a date the code and the shown text are the same string.
                    const QString text = dateText(DateEditor->GetDate());
                    setBoth(m_editorRow, text, text);
                }
            },
            this);
    };
    RefEditor->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded(
            [this] {
                if (m_editorRow >= 0 && !m_filling)
                    setBoth(m_editorRow, QString::number(RefEditor->Key()), RefEditor->Text());
            },
            this);
    };
    connect(ListEditor, &QComboBox::currentIndexChanged, this, [this](int index) {
        ui::guarded(
            [&] {
                // Clearing the list reports index -1, which is no choice and must not overwrite
                // the stored value.
                if (m_editorRow < 0 || m_filling || index < 0)
                    return;
                // For an increment the position itself is the code, so picking the third name
                // stores 2; a pick list stores the key of the chosen item instead.
                if (KindOf(m_rows[static_cast<size_t>(m_editorRow)].param.kind) == ParamKind::Increment)
                    setBoth(m_editorRow, QString::number(index), IncrementNames().value(index));
                else if (index < static_cast<int>(m_pickItems.size()))
                    setBoth(m_editorRow, m_pickItems[static_cast<size_t>(index)].key,
                            m_pickItems[static_cast<size_t>(index)].text);
            },
            this);
    });
}

TParamInsertF::~TParamInsertF() = default;

TParamInsert *TParamInsertF::ParamView() const
{
    return dynamic_cast<TParamInsert *>(View());
}

void TParamInsertF::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    TParamInsert *view = ParamView();
    // Without a view or its XML the table stays empty.
    if (!view || !view->XML)
        return;
    setWindowTitle(QStringLiteral("Ввод параметров: ") + view->CaptionText);
    const controls::XmlNode *params = view->XML->find(QStringLiteral("PARAMS"));
    m_rows.clear();
    for (const InputParam &input : FunctionInputs(view->ProcName)) {
        const controls::XmlNode *child = params ? params->find(input.name) : nullptr;
        // Parameters that a run does not ask for are left out here, so a table row is an index
        // into m_rows and not into the procedure's inputs.
        if (view->RunMode && (!child || child->attribute(QStringLiteral("NotHosted")) != QLatin1String("1")))
            continue;
        TParamRow row;
        row.param = input;
        if (child) {
            row.code = child->text();
            row.shown = child->attribute(QStringLiteral("ParamValueStr"));
            row.divided = child->attribute(QStringLiteral("Divided"), QStringLiteral("0"));
            row.notHosted = child->attribute(QStringLiteral("NotHosted"), QStringLiteral("0"));
        }
        m_rows.push_back(row);
    }
    // Keeps itemChanged from taking the stored texts for typed ones, which would replace the codes
    // with the shown texts.
    m_filling = true;
    const bool edit = !view->RunMode;
    ParamsSG->setColumnCount(edit ? 5 : 3);
    QStringList titles = {QStringLiteral("Описание параметра"), QStringLiteral("Значение параметра (код)"),
                          QStringLiteral("Значение параметра")};
    if (edit)
        titles << QStringLiteral("Разбиение") << QStringLiteral("Не хранимый");
    ParamsSG->setHorizontalHeaderLabels(titles);
    ParamsSG->setColumnWidth(ColCaption, 360);
    ParamsSG->setColumnWidth(ColShown, 170);
    // The code column is hidden but in use: the editors start from it and collect reads it back.
    ParamsSG->setColumnHidden(ColCode, true);
    if (edit) {
        ParamsSG->setColumnWidth(ColDivided, 80);
        ParamsSG->setColumnWidth(ColNotHosted, 80);
    }
    ParamsSG->setRowCount(RowCount());
    for (int r = 0; r < RowCount(); ++r) {
        const TParamRow &row = m_rows[static_cast<size_t>(r)];
        setCell(r, ColCaption, row.param.caption);
        setCell(r, ColCode, row.code);
        setCell(r, ColShown, row.shown);
        if (edit) {
            setCell(r, ColDivided, row.divided);
            setCell(r, ColNotHosted, row.notHosted);
        }
    }
    m_filling = false;
}

// The flag columns keep their text in UserRole, since their cells show only a check box. A cell
// without an item reads as empty.
QString TParamInsertF::Cell(int row, int column) const
{
    const QTableWidgetItem *item = ParamsSG->item(row, column);
    if (!item)
        return {};
    if (column == ColDivided || column == ColNotHosted)
        return item->data(Qt::UserRole).toString();
    return item->text();
}

void TParamInsertF::setCell(int row, int column, const QString &text)
{
    // The old state is restored at the end instead of being set to false: Init calls this many
    // times while muted, and a plain reset would unmute it after the first cell.
    const bool filling = m_filling;
    m_filling = true;
    QTableWidgetItem *item = ParamsSG->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // Only the value column accepts typing; the flags are changed by ToggleFlag.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column == ColShown)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        ParamsSG->setItem(row, column, item);
    }
    if (column == ColDivided || column == ColNotHosted) {
        // Drawn as a check box; a cell that is not a number counts as unchecked.
        bool isNumber = false;
        // The check mark is derived while the text is kept as given: 1 is checked; 0, an empty
        // text and abc are unchecked.
        const int value = text.trimmed().toInt(&isNumber);
        item->setData(Qt::UserRole, text);
        item->setData(Qt::CheckStateRole, isNumber && value != 0 ? Qt::Checked : Qt::Unchecked);
    } else {
        item->setText(text);
    }
    m_filling = filling;
}

// Code and shown text are changed together, so that the hidden code cannot stay behind what the
// user sees.
void TParamInsertF::setBoth(int row, const QString &code, const QString &shown)
{
    setCell(row, ColCode, code);
    setCell(row, ColShown, shown);
}

void TParamInsertF::hideEditors()
{
    DateEditor->hide();
    RefEditor->hide();
    ListEditor->hide();
    // With no row set, the editors' handlers ignore any change that still reaches them.
    m_editorRow = -1;
}

// Opens the editor in the value column and closes it elsewhere. The result tells whether the cell
// is one the user can work with; the currentCellChanged handler does not use it.
bool TParamInsertF::ParamsSGSelectCell(int row, int column)
{
    if (row < 0 || row >= RowCount())
        return false;
    const bool edit = ParamView() && !ParamView()->RunMode;
    if (column == ColShown) {
        // Typing in the cell is enabled for parameters that have no editor of their own; the other
        // kinds get an editor laid over the cell.
        ParamsSG->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::DoubleClicked);
        openEditor(row);
        return true;
    }
    ParamsSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hideEditors();
    if (edit && column == ColNotHosted)
        return true;
    // Splitting is offered only for a parameter that has a split line, the same condition
    // ToggleFlag applies.
    if (edit && column == ColDivided)
        return !m_rows[static_cast<size_t>(row)].param.splitLine.isEmpty();
    return column == ColCaption;
}

void TParamInsertF::openEditor(int row)
{
    hideEditors();
    const InputParam &param = m_rows[static_cast<size_t>(row)].param;
    const ParamKind kind = KindOf(param.kind);
    const QString code = Cell(row, ColCode);
    QWidget *editor = nullptr;
    // Loading an editor can fire its change handler; the mute keeps that from being written back
    // as the user's choice.
    m_filling = true;
    switch (kind) {
    case ParamKind::Date: {
        // Ten characters are the length of a dd.MM.yyyy date, so a time after it is cut off. A
        // code that is still no date is replaced with today at once, just by opening the cell.
        std::optional<double> date = rtl::tryStrToDate(code.trimmed().left(10));
        if (!date) {
            date = rtl::toDate(QDate::currentDate());
            setBoth(row, dateText(*date), dateText(*date));
        }
        DateEditor->SetDate(*date);
        editor = DateEditor;
        break;
    }
    case ParamKind::Increment: {
        bool ok = false;
        int position = code.trimmed().toInt(&ok);
        // A code that is no number or lies outside the list is replaced by position 2, so the list
        // of names needs at least three entries.
        if (!ok || position < 0 || position >= IncrementNames().size()) {
            position = 2;
            setBoth(row, QStringLiteral("2"), IncrementNames().at(2));
        }
        ListEditor->clear();
        ListEditor->addItems(IncrementNames());
        ListEditor->setCurrentIndex(position);
        editor = ListEditor;
        break;
    }
    case ParamKind::PickList: {
        // Kept in a member because the list's handler later turns the chosen index into a key
        // through it.
        m_pickItems = ParsePickList(KindArgument(param.kind));
        ListEditor->clear();
        // If no item has the stored key, nothing is selected and the code in the cell stays as it
        // was until the user picks one. Of items with equal keys, the last is selected.
        int position = -1;
        for (size_t i = 0; i < m_pickItems.size(); ++i) {
            ListEditor->addItem(m_pickItems[i].text);
            if (m_pickItems[i].key == code.trimmed())
                position = static_cast<int>(i);
        }
        ListEditor->setCurrentIndex(position);
        editor = ListEditor;
        break;
    }
    case ParamKind::Reference: {
        RefEditor->SetReferenceName(KindArgument(param.kind));
        bool ok = false;
        const int key = code.trimmed().toInt(&ok);
        // A code that is no number becomes key 0 in the cell as well; with a readable key, the
        // stored text stays in the cell.
        if (!ok) {
            RefEditor->SetKey(0);
            setBoth(row, QStringLiteral("0"), QStringLiteral("Нет"));
        } else {
            RefEditor->SetKey(key);
        }
        editor = RefEditor;
        break;
    }
    // Plain text gets no editor: m_editorRow stays -1, and what is typed into the cell reaches
    // TypeValue through itemChanged.
    case ParamKind::Text:
        break;
    }
    m_filling = false;
    if (!editor)
        return;
    // Set only after loading is over; from here on, changes in the editor go to this row.
    m_editorRow = row;
    // visualItemRect counts from the viewport, while the editor's parent is the table, so the
    // rectangle is shifted by the viewport's position, which the header offsets.
    editor->setGeometry(
        ParamsSG->visualItemRect(ParamsSG->item(row, ColShown)).translated(ParamsSG->viewport()->pos()));
    editor->show();
    editor->raise();
}

// Acts only while editing, since a run has no flag columns.
void TParamInsertF::ToggleFlag(int row, int column)
{
    if (row < 0 || row >= RowCount() || !ParamView() || ParamView()->RunMode)
        return;
    if (column != ColDivided && column != ColNotHosted)
        return;
    if (column == ColDivided && m_rows[static_cast<size_t>(row)].param.splitLine.isEmpty())
        return;
    // Only 1 counts as set: 1 turns into 0, and a 0 or an empty text turns into 1.
    setCell(row, column, Cell(row, column).trimmed() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

// Typed text serves as both the code and the shown value. The write is muted inside setCell, so it
// does not come back here through itemChanged.
void TParamInsertF::TypeValue(int row, const QString &text)
{
    if (row < 0 || row >= RowCount())
        return;
    setBoth(row, text, text);
}

QString TParamInsertF::ParamStr() const
{
    QStringList parts;
    for (int r = 0; r < RowCount(); ++r) {
        const QString shown = Cell(r, ColShown);
        // A blank shown text gives way to the code. A parameter Period shown as May and a
        // parameter Firm with only the code 5 give "Period: May; Firm: 5".
        parts << Cell(r, ColCaption) + QStringLiteral(": ") + (shown.trimmed().isEmpty() ? Cell(r, ColCode) : shown);
    }
    return parts.join(QStringLiteral("; "));
}

void TParamInsertF::collect()
{
    for (int r = 0; r < RowCount(); ++r) {
        TParamRow &row = m_rows[static_cast<size_t>(r)];
        row.code = Cell(r, ColCode);
        row.shown = Cell(r, ColShown);
        // In a run the flag cells do not exist and would read as empty, so the flags loaded by
        // Init are kept.
        if (ParamView() && !ParamView()->RunMode) {
            row.divided = Cell(r, ColDivided);
            row.notHosted = Cell(r, ColNotHosted);
        }
    }
}

// Reads the table anew on each call, so the rows include the latest edits; the reference is to the
// form's own member and lasts no longer than the form.
const std::vector<TParamRow> &TParamInsertF::Rows()
{
    collect();
    return m_rows;
}

void TParamInsertF::SaveBtnClick()
{
    // Only sets the result; the table is read later, when StoreSelection asks for Rows.
    setModalResult(1);
}

} // namespace reports::analytic
