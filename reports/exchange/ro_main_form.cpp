/*
 * Keeps the stored export queries of RO_OPTIONS in a tree of branches, lets an administrator edit
 * them, and writes a query's result to a text or dBase file. Rows travel from the table into
 * m_defs, from there into RefsTree, and the one whose key is m_key fills the edit fields; a
 * handler that writes to the table rereads m_defs or removes the row from it. An export goes
 * through OutLoad, which prepares the SQL, asks for parameters, opens the query, offers a preview
 * and then writes the file. The parameter dialog and the preview sit behind replaceable functions.
 * Init has to run before the window is used, since it sets the editing rights and does the first
 * read.
 */
#include "reports/exchange/ro_main_form.h"

#include "controls/xml_node.h"
#include "core/code_page.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "reports/exchange/dbf_import_form.h"
#include "reports/exchange/print_to_word.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace reports {

namespace {

// Holds a definition's key on its tree node. Branch nodes never get this data, so toInt() gives 0
// for them, and "key > 0" is the test used throughout for "this node is a definition".
constexpr int KeyRole = Qt::UserRole + 1;

// ReadDefinitions takes the columns by position, so their order here is fixed. The sort decides
// the order of nodes in the tree, because BuildRefsTree appends them as the rows come.
const QString kRefsSelect = QStringLiteral("select cdRO_Options, Name, FileName, QueryPath, Ord, B, Query_Type\n"
                                           "From RO_Options\n"
                                           "where query_type = 0\n"
                                           "Order By QueryPath, Ord");

// The parameter dialog: a row a parameter, its type chosen from a list.
bool askInDialog(const QString &Name, QList<TQueryParamRow> &Rows)
{
    // Rows is written back only after OK; on Cancel the caller's list stays as it was.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TParamsForm"));
    dialog.setWindowTitle(QStringLiteral("Параметры ") + Name);
    auto *layout = new QVBoxLayout(&dialog);
    auto *grid = new QTableWidget(int(Rows.size()), 3, &dialog);
    grid->setObjectName(QStringLiteral("ParamsGrid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("Значение")});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < Rows.size(); ++r) {
        auto *name = new QTableWidgetItem(Rows.at(r).caption);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 0, name);
        auto *type = new QComboBox(grid);
        // OutLoad compares these very texts to choose how a value is converted, and QueryParamRows
        // preselects by them, so the three places must change together. The empty first entry
        // stands for a parameter whose type is not known in advance.
        type->addItems({QString(), QStringLiteral("Число"), QStringLiteral("Строка"), QStringLiteral("Дата")});
        type->setCurrentText(Rows.at(r).type);
        grid->setCellWidget(r, 1, type);
        grid->setItem(r, 2, new QTableWidgetItem(Rows.at(r).value));
    }
    layout->addWidget(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The height grows by 30 pixels a parameter: three parameters give 120 + 90 = 210.
    dialog.resize(520, 120 + 30 * int(Rows.size()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Each row got both its combo box and its value item above, so neither lookup gives null here.
    for (int r = 0; r < Rows.size(); ++r) {
        Rows[r].type = qobject_cast<QComboBox *>(grid->cellWidget(r, 1))->currentText();
        Rows[r].value = grid->item(r, 2)->text();
    }
    return true;
}

// A static inside the function is made at the first call, so there is no dependence on the
// start-up order of globals. It is returned by reference so that setQueryParamsAsker can assign to
// it.
QueryParamsAsker &asker()
{
    static QueryParamsAsker a = askInDialog;
    return a;
}

// The result in a grid; "Сохранить" goes on to the file.
bool previewInDialog(const QString &Name, data::Query &Query)
{
    // Expects an open query. True means that the user chose to go on to the file, false that the
    // window was closed without it.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TRO_RefViewForm"));
    dialog.setWindowTitle(Name);
    auto *layout = new QVBoxLayout(&dialog);
    auto *grid = new QTableWidget(&dialog);
    grid->setObjectName(QStringLiteral("RefViewGrid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnCount(Query.FieldCount());
    QStringList names;
    for (int i = 0; i < Query.FieldCount(); ++i)
        names << Query.Fields(i)->FieldName();
    grid->setHorizontalHeaderLabels(names);
    Query.First();
    // The preview shows what a user can check by eye; the file gets it all.
    constexpr int shown = 10000;
    // The grid's row count serves both as the index of the next row and as the check against the
    // limit.
    while (!Query.Eof() && grid->rowCount() < shown) {
        const int r = grid->rowCount();
        grid->insertRow(r);
        for (int i = 0; i < Query.FieldCount(); ++i)
            grid->setItem(r, i, new QTableWidgetItem(Query.Fields(i)->DisplayText()));
        Query.Next();
    }
    layout->addWidget(grid);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("SaveBtn"));
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(800, 500);
    const bool go = dialog.exec() == QDialog::Accepted;
    // The loop above left the set at its end or at the row limit; it goes back to the first row
    // because the same open query is exported next.
    Query.First();
    return go;
}

// Same arrangement as asker(): one replaceable function, the built-in dialog until another is set.
ExportPreviewer &previewer()
{
    static ExportPreviewer p = previewInDialog;
    return p;
}

// The parent owns the button, so the returned pointer is for use only, not for deletion. The click
// is connected later, in the constructor.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint, QLayout *layout)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

// Callers take .at(0) of the result, which needs at least one character, so the fallback must not
// be empty. With fallback "#", an empty setting gives "#" and "$$" gives "$".
QString firstCharacter(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text.left(1);
}

} // namespace

// Proposes a caption, a type and a starting value for each parameter, in the order given. Four
// names are known; another name is shown in capitals with type and value left for the user.
// Without StoreVars the dates start empty and the subdivision code starts at 0.
QList<TQueryParamRow> QueryParamRows(const QStringList &Params)
{
    QList<TQueryParamRow> rows;
    for (const QString &p : Params) {
        // Names are compared without regard to case, but the row keeps the spelling of the query,
        // which OutLoad uses to find the parameter again.
        const QString upper = p.toUpper();
        if (upper == QLatin1String("FROMDATE"))
            rows.append({p, QStringLiteral("Дата с"), QStringLiteral("Дата"),
                         shell::StoreVars ? shell::StoreVars->StartDate() : QString()});
        else if (upper == QLatin1String("TODATE"))
            rows.append({p, QStringLiteral("Дата по"), QStringLiteral("Дата"),
                         shell::StoreVars ? shell::StoreVars->StopDate() : QString()});
        else if (upper == QLatin1String("CDCLIENTSELF"))
            rows.append({p, QStringLiteral("Код подразделения"), QStringLiteral("Число"),
                         QString::number(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)});
        else if (upper == QLatin1String("CDCLIENT"))
            rows.append({p, QStringLiteral("Код контрагента"), QStringLiteral("Число"), QStringLiteral("0")});
        else
            rows.append({p, upper, QString(), QString()});
    }
    return rows;
}

// An empty function brings the built-in dialog back, so asker() can always be called without a
// check.
void setQueryParamsAsker(QueryParamsAsker Asker)
{
    asker() = Asker ? std::move(Asker) : askInDialog;
}

// An empty function restores the built-in preview here too.
void setExportPreviewer(ExportPreviewer Previewer)
{
    previewer() = Previewer ? std::move(Previewer) : previewInDialog;
}

// Makes a new window at each call and hands its ownership to the caller.
std::unique_ptr<views::TViewForm> TRO_Class::FormClass()
{
    return std::make_unique<TRO_MainForm>();
}

// Builds the widgets and the connections only; the database is not touched until Init. Widgets
// hang on central or on the window, so Qt's parent ownership frees them.
TRO_MainForm::TRO_MainForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("TRO_MainForm"));
    setWindowTitle(QStringLiteral("Выгрузка справочников"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    RefsTree = new QTreeWidget(central);
    RefsTree->setObjectName(QStringLiteral("RefsTree"));
    RefsTree->setHeaderHidden(true);
    left->addWidget(RefsTree, 1);
    auto *treeButtons = new QHBoxLayout;
    ViewCB = new QCheckBox(QStringLiteral("Просмотр"), central);
    ViewCB->setObjectName(QStringLiteral("ViewCB"));
    treeButtons->addWidget(ViewCB);
    RefreshBtn = button(central, "RefreshBtn", QStringLiteral("Перечитать"), {}, treeButtons);
    OutLoadCurrBtn = button(central, "OutLoadCurrBtn", QStringLiteral("Выгр. тек."), {}, treeButtons);
    OutLoadAllBtn = button(central, "OutLoadAllBtn", QStringLiteral("Выгр. все"), {}, treeButtons);
    left->addLayout(treeButtons);
    top->addLayout(left, 2);

    auto *edit = new QVBoxLayout;
    auto *form = new QFormLayout;
    // Makes a named edit, adds it to the form with its label and returns it, so the rows appear in
    // the order of the calls below.
    const auto line = [&](const char *name, const QString &label) {
        auto *e = new QLineEdit(central);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    KeyE = line("KeyE", QStringLiteral("Номер:"));
    KeyE->setReadOnly(true);
    NameE = line("NameE", QStringLiteral("Имя:"));
    // The limit cuts text set by ShowCurrent as well as typed text, so it must not be lower than
    // the length a stored name can have. The same goes for the file and the path.
    NameE->setMaxLength(50);
    FileE = line("FileE", QStringLiteral("Файл:"));
    FileE->setMaxLength(50);
    PathE = line("PathE", QStringLiteral("Путь:"));
    PathE->setMaxLength(100);
    OrdE = new QSpinBox(central);
    OrdE->setObjectName(QStringLiteral("OrdE"));
    // setValue clamps to this range, so an Ord outside 0 to 99999 would be shown as the nearest
    // bound.
    OrdE->setRange(0, 99999);
    form->addRow(QStringLiteral("Порядок:"), OrdE);
    edit->addLayout(form);
    SQLMemo = new QPlainTextEdit(central);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    SQLMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SQLMemo->setTabChangesFocus(false);
    edit->addWidget(SQLMemo, 1);
    auto *navigator = new QHBoxLayout;
    PostBtn = button(central, "PostBtn", QStringLiteral("Записать"), QStringLiteral("Записать изменения"), navigator);
    CancelBtn =
        button(central, "CancelBtn", QStringLiteral("Отменить"), QStringLiteral("Отменить изменения"), navigator);
    navigator->addStretch();
    edit->addLayout(navigator);
    top->addLayout(edit, 3);
    layout->addLayout(top, 1);

    auto *bottom = new QHBoxLayout;
    LoadQueryBtn =
        button(central, "LoadQueryBtn", QStringLiteral("Загрузить"), QStringLiteral("Загрузить\nсправочник"), bottom);
    CopyBtn = button(central, "CopyBtn", QStringLiteral("Копировать"), QStringLiteral("Копировать"), bottom);
    AddSiblingBtn = button(central, "AddSiblingBtn", QStringLiteral("Добавить"),
                           QStringLiteral("Добавить\nна тот же уровень"), bottom);
    AddChildBtn = button(central, "AddChildBtn", QStringLiteral("Добавить ниже"),
                         QStringLiteral("Добавить\nна уровень ниже"), bottom);
    SaveQueryBtn =
        button(central, "SaveQueryBtn", QStringLiteral("Сохранить"), QStringLiteral("Сохранить\nсправочник"), bottom);
    DeleteBtn = button(central, "DeleteBtn", QStringLiteral("Удалить"), QStringLiteral("Удалить"), bottom);
    NewBranchBtn =
        button(central, "NewBranchBtn", QStringLiteral("Добавить уровень"), QStringLiteral("Добавить уровень"), bottom);
    bottom->addStretch();
    layout->addLayout(bottom);
    setCentralWidget(central);
    resize(787, 520);

    QMenu *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    RefsImportMI = refs->addAction(QStringLiteral("Импорт"));
    RefsImportMI->setObjectName(QStringLiteral("RefsImportMI"));
    RefsExportMI = refs->addAction(QStringLiteral("Экспорт"));
    RefsExportMI->setObjectName(QStringLiteral("RefsExportMI"));

    // Handlers such as PostBtnClick report a refusal by throwing, and Qt does not support
    // exceptions leaving a slot, so each one is run through ui::guarded. The lambda takes no
    // arguments, which drops the "checked" flag that clicked and triggered send.
    const auto on = [this](auto *sender, auto signal, void (TRO_MainForm::*slot)()) {
        connect(sender, signal, this, [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }, this); });
    };
    on(RefreshBtn, &QPushButton::clicked, &TRO_MainForm::RefreshBtnClick);
    on(OutLoadCurrBtn, &QPushButton::clicked, &TRO_MainForm::OutLoadCurrBtnClick);
    on(OutLoadAllBtn, &QPushButton::clicked, &TRO_MainForm::OutLoadAllBtnClick);
    on(PostBtn, &QPushButton::clicked, &TRO_MainForm::PostBtnClick);
    // Cancelling needs no handler of its own: ShowCurrent fills the fields again from m_defs,
    // which drops the unsaved edits without reading the table.
    on(CancelBtn, &QPushButton::clicked, &TRO_MainForm::ShowCurrent);
    on(LoadQueryBtn, &QPushButton::clicked, &TRO_MainForm::LoadQueryBtnClick);
    on(CopyBtn, &QPushButton::clicked, &TRO_MainForm::CopyBtnClick);
    on(AddSiblingBtn, &QPushButton::clicked, &TRO_MainForm::AddSiblingBtnClick);
    on(AddChildBtn, &QPushButton::clicked, &TRO_MainForm::AddChildBtnClick);
    on(SaveQueryBtn, &QPushButton::clicked, &TRO_MainForm::SaveQueryBtnClick);
    on(DeleteBtn, &QPushButton::clicked, &TRO_MainForm::DeleteBtnClick);
    on(NewBranchBtn, &QPushButton::clicked, &TRO_MainForm::NewBranchBtnClick);
    on(RefsImportMI, &QAction::triggered, &TRO_MainForm::RefsImportMIClick);
    on(RefsExportMI, &QAction::triggered, &TRO_MainForm::RefsExportMIClick);
    // m_key moves only to a definition. On a branch, or on null when the tree is cleared, it keeps
    // its value: the fields go on showing the last definition, and a rebuilt tree can select it
    // again. So the tree's current item and m_key may name different things.
    connect(RefsTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        ui::guarded(
            [this, item] {
                if (item && item->data(0, KeyRole).toInt() > 0)
                    m_key = item->data(0, KeyRole).toInt();
                ShowCurrent();
            },
            this);
    });
    // A double click on a definition exports it; on a branch it does no more than Qt's own
    // expanding and folding.
    connect(RefsTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        ui::guarded(
            [this, item] {
                if (item && item->data(0, KeyRole).toInt() > 0)
                    OutLoadCurrBtnClick();
            },
            this);
    });
}

TRO_MainForm::~TRO_MainForm() = default;

// Only the text "1" ticks the box; a missing attribute reads as "0" and clears it.
void TRO_MainForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    ViewCB->setChecked(Node.attribute(QStringLiteral("flView"), QStringLiteral("0")) == QLatin1String("1"));
}

void TRO_MainForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    Node.setAttribute(QStringLiteral("flView"), ViewCB->isChecked());
}

// Those outside the administrators' group get a window for reading: refreshing, both exports,
// saving a definition to a file and the export of all definitions stay enabled, while whatever
// changes the table is switched off.
void TRO_MainForm::Init(bool SelectMode, bool &Cancel)
{
    m_mayEdit = shell::isAdminGroup();
    for (QWidget *w : std::initializer_list<QWidget *>{PostBtn, CancelBtn, LoadQueryBtn, CopyBtn, AddSiblingBtn,
                                                       AddChildBtn, DeleteBtn, NewBranchBtn})
        w->setEnabled(m_mayEdit);
    RefsImportMI->setEnabled(m_mayEdit);
    for (QLineEdit *e : {NameE, FileE, PathE})
        e->setReadOnly(!m_mayEdit);
    OrdE->setReadOnly(!m_mayEdit);
    SQLMemo->setReadOnly(!m_mayEdit);
    RefreshBtnClick();
    TViewForm::Init(SelectMode, Cancel);
}

// Clears the list first, so pointers given out by Current() are dead after this call, and a read
// that throws does not leave the old rows behind.
void TRO_MainForm::ReadDefinitions()
{
    m_defs.clear();
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(kRefsSelect);
    q.Open();
    // The indexes follow the column list of kRefsSelect; its last column, Query_Type, is not read,
    // since the condition already fixes it at 0.
    while (!q.Eof()) {
        TRoDefinition d;
        d.key = q.Fields(0)->AsInteger();
        d.name = q.Fields(1)->AsString();
        d.fileName = q.Fields(2)->AsString();
        d.queryPath = q.Fields(3)->AsString();
        d.ord = q.Fields(4)->AsInteger();
        d.sql = q.Fields(5)->AsString();
        m_defs << d;
        q.Next();
    }
    q.Close();
    tr.commit();
}

// Reads first, then builds, as the tree is made from m_defs alone. A branch that holds no
// definition has no row behind it and is gone after this.
void TRO_MainForm::RefreshBtnClick()
{
    ReadDefinitions();
    BuildRefsTree();
}

void TRO_MainForm::BuildRefsTree()
{
    RefsTree->clear();
    for (const TRoDefinition &d : m_defs) {
        // "\A\B\": the pieces before each backslash, the first (empty) one
        // skipped; each piece is looked for among the current parent's
        // children only, so that equal names in other branches stay apart.
        QStringList pieces = d.queryPath.split(QLatin1Char('\\'));
        // "\A\B\" splits into "", "A", "B", "", and dropping both ends leaves A and B. "\" splits
        // into two empty pieces and leaves none, which puts the definition at the top level. An
        // empty path gives a single piece, hence the check before the first one is dropped.
        pieces.removeLast();
        if (!pieces.isEmpty())
            pieces.removeFirst();
        QTreeWidgetItem *parent = nullptr;
        for (const QString &piece : pieces) {
            QTreeWidgetItem *found = nullptr;
            const int count = parent ? parent->childCount() : RefsTree->topLevelItemCount();
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem *c = parent ? parent->child(i) : RefsTree->topLevelItem(i);
                // The key test keeps a definition that bears the same name as a branch from being
                // taken for that branch and given children.
                if (c->text(0) == piece && c->data(0, KeyRole).toInt() == 0)
                    found = c;
            }
            if (!found) {
                found = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(RefsTree);
                found->setText(0, piece);
            }
            parent = found;
        }
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(RefsTree);
        item->setText(0, d.name);
        item->setData(0, KeyRole, d.key);
    }
    RefsTree->collapseAll();
    // Must follow collapseAll: scrolling to an item opens the branches above it, and the other
    // order would fold them again.
    SelectKey(m_key);
}

// Walks the whole tree from top to bottom; null when no node carries the key.
QTreeWidgetItem *TRO_MainForm::ItemOfKey(int Key) const
{
    // Branch nodes read as key 0, so without this check a search for 0 would return the first
    // branch.
    if (Key <= 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(RefsTree); *it; ++it)
        if ((*it)->data(0, KeyRole).toInt() == Key)
            return *it;
    return nullptr;
}

// Takes the key over even when the tree has no node for it; Current() then finds nothing either
// and the fields are emptied.
void TRO_MainForm::SelectKey(int Key)
{
    m_key = Key;
    if (QTreeWidgetItem *item = ItemOfKey(Key)) {
        RefsTree->scrollToItem(item);
        RefsTree->setCurrentItem(item);
    }
    // Called outright because currentItemChanged does not fire when the item was already current
    // or was not found.
    ShowCurrent();
}

// The pointer leads into m_defs and lives only until the list is reread or a row is removed, so
// callers finish with it before RefreshBtnClick. Null when m_key matches no definition.
const TRoDefinition *TRO_MainForm::Current() const
{
    for (const TRoDefinition &d : m_defs)
        if (d.key == m_key)
            return &d;
    return nullptr;
}

// Overwrites whatever stands in the fields, unsaved edits included; without a current definition
// they become empty and the order 0.
void TRO_MainForm::ShowCurrent()
{
    const TRoDefinition *d = Current();
    KeyE->setText(d ? QString::number(d->key) : QString());
    NameE->setText(d ? d->name : QString());
    FileE->setText(d ? d->fileName : QString());
    PathE->setText(d ? d->queryPath : QString());
    OrdE->setValue(d ? d->ord : 0);
    SQLMemo->setPlainText(d ? d->sql : QString());
}

// The reverse of the split in BuildRefsTree. Climbing from B under A collects A, B and gives
// "\A\B\"; a null item gives "\", the path of the top level.
QString TRO_MainForm::TreeNodePath(const QTreeWidgetItem *Item)
{
    QStringList pieces;
    for (const QTreeWidgetItem *i = Item; i; i = i->parent())
        pieces.prepend(i->text(0));
    return QStringLiteral("\\") + pieces.join(QLatin1Char('\\'))
           + (pieces.isEmpty() ? QString() : QStringLiteral("\\"));
}

// Asks for the name, inserts a row with Ord 0 under the given path and makes it current.
// Cancelling the question changes nothing.
void TRO_MainForm::AddDefinition(const QString &Path)
{
    QString name = QStringLiteral("Новый справочник");
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Выгрузка справочников"),
                                                  QStringLiteral("Введите имя"), name))
        return;
    TRoDefinition d;
    d.name = name;
    d.fileName = QStringLiteral("new");
    d.queryPath = Path;
    // RDB$DATABASE is Firebird's system table of one row, so a new definition can be run at once
    // and gives a single row with N = 1.
    d.sql = QStringLiteral("select 1 as N from RDB$DATABASE");
    try {
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        d.key = shell::NextKey(QStringLiteral("RO_OPTIONS"));
        data::Query q(db);
        q.setSQL(QStringLiteral("insert into RO_Options (cdRO_Options, Name, FileName, QueryPath, Ord, B, Query_Type) "
                                "values (:Key, :Name, :FileName, :QueryPath, 0, :B, 0)"));
        q.ParamByName(QStringLiteral("Key")).setAsInteger(d.key);
        q.ParamByName(QStringLiteral("Name")).setAsString(d.name);
        q.ParamByName(QStringLiteral("FileName")).setAsString(d.fileName);
        q.ParamByName(QStringLiteral("QueryPath")).setAsString(d.queryPath);
        q.ParamByName(QStringLiteral("B")).setAsMemo(d.sql);
        q.ExecSQL();
        tr.commit();
    } catch (const std::exception &e) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("В процессе вставки произошла ошибка!!!\n")
                                               + QString::fromUtf8(e.what()));
        return;
    }
    // Reached only after the commit, so a failed insert leaves the former definition current. Set
    // before the refresh, which selects the node of this key.
    m_key = d.key;
    RefreshBtnClick();
}

void TRO_MainForm::AddSiblingBtnClick()
{
    QTreeWidgetItem *item = RefsTree->currentItem();
    AddDefinition(TreeNodePath(item ? item->parent() : nullptr));
}

void TRO_MainForm::AddChildBtnClick()
{
    QTreeWidgetItem *item = RefsTree->currentItem();
    // Below a definition is below its branch: a definition has no children.
    if (item && item->data(0, KeyRole).toInt() > 0)
        item = item->parent();
    AddDefinition(TreeNodePath(item));
}

// The branch exists in the tree alone; nothing is written until a definition is added to it. A
// name with a backslash is dropped without a message, since "A\B" would be read back from a path
// as two levels.
void TRO_MainForm::NewBranchBtnClick()
{
    QString name = QStringLiteral("Новая ветвь");
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Выгрузка справочников"),
                                                  QStringLiteral("Введите имя"), name)
        || name.contains(QLatin1Char('\\')))
        return;
    QTreeWidgetItem *parent = RefsTree->currentItem();
    if (parent && parent->data(0, KeyRole).toInt() > 0)
        parent = parent->parent();
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(RefsTree);
    item->setText(0, name);
    // Makes the branch current, so that adding below it needs no further click; m_key stays where
    // it was.
    RefsTree->setCurrentItem(item);
}

// Copies the definition of m_key as m_defs holds it, not the unsaved text in the fields. The copy
// keeps name, file, path and order and differs only in its key, so it appears in the same branch.
void TRO_MainForm::CopyBtnClick()
{
    const TRoDefinition *d = Current();
    if (!d)
        return;
    try {
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        const int key = shell::NextKey(QStringLiteral("RO_OPTIONS"));
        data::Query q(db);
        q.setSQL(QStringLiteral("insert into RO_Options (cdRO_Options, Name, FileName, QueryPath, Ord, B, Query_Type) "
                                "values (:Key, :Name, :FileName, :QueryPath, :Ord, :B, 0)"));
        q.ParamByName(QStringLiteral("Key")).setAsInteger(key);
        q.ParamByName(QStringLiteral("Name")).setAsString(d->name);
        q.ParamByName(QStringLiteral("FileName")).setAsString(d->fileName);
        q.ParamByName(QStringLiteral("QueryPath")).setAsString(d->queryPath);
        q.ParamByName(QStringLiteral("Ord")).setAsInteger(d->ord);
        q.ParamByName(QStringLiteral("B")).setAsMemo(d->sql);
        q.ExecSQL();
        tr.commit();
        // d still points into m_defs here; the list is replaced only by the refresh below, after
        // the last use of d.
        m_key = key;
    } catch (const std::exception &e) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Не удалось скопировать справочник!!!\n")
                                               + QString::fromUtf8(e.what()));
        return;
    }
    RefreshBtnClick();
}

// Works on the tree's current node rather than on m_key, so a selected branch is never mistaken
// for the definition shown in the fields. The row is deleted and committed before the tree is
// changed; if that throws, the tree still matches the table.
void TRO_MainForm::DeleteBtnClick()
{
    QTreeWidgetItem *item = RefsTree->currentItem();
    if (!item)
        return;
    const int key = item->data(0, KeyRole).toInt();
    if (key > 0) {
        if (ui::DialogService::instance().Confirm(QStringLiteral("Удалить справочник «%1»?").arg(item->text(0)))
            != ui::Button::Yes)
            return;
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(QStringLiteral("delete from RO_Options where cdRO_Options = :Key"));
        q.ParamByName(QStringLiteral("Key")).setAsInteger(key);
        q.ExecSQL();
        tr.commit();
        // The row is taken out in place instead of rereading, which keeps the rest of the tree as
        // the user left it, with its open branches and those still without definitions.
        m_defs.removeIf([key](const TRoDefinition &d) { return d.key == key; });
    } else if (item->childCount() > 0) {
        return; // a branch goes with its last definition
    }
    // The node goes, and each branch above it left empty.
    QTreeWidgetItem *parent = item->parent();
    delete item; // a tree item's owner is the tree; this is how Qt removes one
    while (parent && parent->childCount() == 0 && parent->data(0, KeyRole).toInt() == 0) {
        // The next parent has to be read before the delete, as the node is gone after it.
        QTreeWidgetItem *up = parent->parent();
        delete parent;
        parent = up;
    }
    // Comes last on purpose: removing the current node can make Qt choose a neighbour, and the
    // handler of currentItemChanged would then set m_key to it. The fields end up empty.
    m_key = 0;
    ShowCurrent();
}

// Writes the fields to the row of m_key. Refusals are thrown before the database is touched, and
// the guard around the slot receives them.
void TRO_MainForm::PostBtnClick()
{
    TRoDefinition *d = nullptr;
    for (TRoDefinition &x : m_defs)
        if (x.key == m_key)
            d = &x;
    if (!d)
        return;
    // The edits go into a copy, so a refused name or a failed update leaves m_defs, and with it
    // the cancel button, at the stored values.
    TRoDefinition changed = *d;
    changed.name = NameE->text();
    changed.fileName = FileE->text().trimmed();
    changed.queryPath = PathE->text();
    changed.ord = OrdE->value();
    changed.sql = SQLMemo->toPlainText();
    if (const QString why = CheckDefinitionNames(changed); !why.isEmpty())
        throw rtl::Error(why);
    // BuildRefsTree drops the first and the last piece of a path, so one without the outer
    // backslashes would lose real branch names: "A\B" would land at the top level. A lone "\"
    // passes both tests and means the top level.
    if (!changed.queryPath.startsWith(QLatin1Char('\\')) || !changed.queryPath.endsWith(QLatin1Char('\\')))
        throw rtl::Error(QStringLiteral("Путь должен начинаться и кончаться знаком «\\»: \\Ветвь\\Подветвь\\"));
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("update RO_Options set Name = :Name, FileName = :FileName, QueryPath = :QueryPath, "
                            "Ord = :Ord, B = :B where cdRO_Options = :Key"));
    q.ParamByName(QStringLiteral("Name")).setAsString(changed.name);
    q.ParamByName(QStringLiteral("FileName")).setAsString(changed.fileName);
    q.ParamByName(QStringLiteral("QueryPath")).setAsString(changed.queryPath);
    q.ParamByName(QStringLiteral("Ord")).setAsInteger(changed.ord);
    q.ParamByName(QStringLiteral("B")).setAsMemo(changed.sql);
    q.ParamByName(QStringLiteral("Key")).setAsInteger(changed.key);
    q.ExecSQL();
    tr.commit();
    // Name, path or order may have moved the node, so the tree is built anew; m_key is unchanged
    // and the same definition is selected again.
    RefreshBtnClick();
}

// Exports one definition of m_defs. Expected refusals come back as Failed with a reason instead of
// an exception, which lets OutLoadAllBtnClick go on with the next one. On success out is returned
// with the kind it was made with, so the default kind of Outcome has to be the one for success.
TRO_MainForm::Outcome TRO_MainForm::OutLoad(int Key)
{
    Outcome out;
    const auto failed = [&](const QString &why) {
        out.kind = Outcome::Kind::Failed;
        out.reason = why;
        return out;
    };
    const TRoDefinition *d = nullptr;
    for (const TRoDefinition &x : m_defs)
        if (x.key == Key)
            d = &x;
    if (!d)
        return failed(QStringLiteral("нет определения с кодом %1").arg(Key));
    if (const QString why = CheckDefinitionNames(*d); !why.isEmpty())
        return failed(why);
    const int fileType = RoSetting(QStringLiteral("ExportFileType"), QStringLiteral("1")).toInt();
    if (fileType != 0 && fileType != 1)
        return failed(QStringLiteral("неизвестный тип файла выгрузки «%1» (RO_Params/ExportFileType: 0 текст, 1 dBase)")
                          .arg(fileType));
    // Both markers come from settings, of which only the first character counts. The names
    // collected here tell ExportQueryToDbf which columns take the currency and which the float
    // format; the text export does not use them.
    const TExportSql sql = GetSQL(
        d->sql,
        firstCharacter(RoSetting(QStringLiteral("CurrencyFormatSymbol"), QStringLiteral("#")), QStringLiteral("#"))
            .at(0),
        firstCharacter(RoSetting(QStringLiteral("FloatFormatSymbol"), QStringLiteral("&")), QStringLiteral("&")).at(0));
    if (sql.sql.trimmed().isEmpty())
        return failed(QStringLiteral("Неправильный запрос!"));

    data::Connection &db = shell::DrugDataModule->MainBase();
    // A snapshot holds one state of the data, so rows committed by others while the user looks at
    // the preview do not mix into the file. The transaction is open while the dialogs wait.
    data::Transaction tr(db, data::Isolation::Snapshot);
    data::Query q(db);
    q.setSQL(sql.sql);
    try {
        // Stored SQL runs as the user: nothing but one select may.
        if (!q.IsPlainSelect())
            return failed(QStringLiteral("запрос не является одной выборкой (select)"));
    } catch (const std::exception &e) {
        return failed(QStringLiteral("Не удалось открыть запрос: ") + QString::fromUtf8(e.what()));
    }
    if (q.ParamCount() > 0) {
        QStringList names;
        // The names are gathered from the prepared query, so the dialog asks for what the
        // statement really contains.
        for (const data::Param &p : q.params())
            names << p.Name();
        QList<TQueryParamRow> rows = QueryParamRows(names);
        // Cancelling is kept apart from failing: a single export then ends silently, while the
        // export of all lists the definition as cancelled.
        if (!asker()(d->name, rows)) {
            out.kind = Outcome::Kind::Cancelled;
            return out;
        }
        for (const TQueryParamRow &row : rows) {
            data::Param &p = q.ParamByName(row.param);
            // Blanks around the value are ignored and the whole rest must be an integer: " 12 "
            // gives 12, "12.5" is refused. The first bad value ends the export before the query is
            // opened.
            if (row.type == QStringLiteral("Число")) {
                bool ok = false;
                const int v = row.value.trimmed().toInt(&ok);
                if (!ok)
                    return failed(QStringLiteral("параметр %1: «%2» не целое число").arg(row.caption, row.value));
                p.setAsInteger(v);
            } else if (row.type == QStringLiteral("Дата")) {
                const QDate date = QDate::fromString(row.value.trimmed(), QStringLiteral("dd.MM.yyyy"));
                if (!date.isValid())
                    return failed(QStringLiteral("параметр %1: «%2» не дата").arg(row.caption, row.value));
                // Dates are passed as days counted from 30.12.1899, the zero day of Delphi and OLE
                // dates: 01.01.1900 gives 2 and 01.01.2000 gives 36526.
                p.setAsDate(double(QDate(1899, 12, 30).daysTo(date)));
            } else if (row.type == QStringLiteral("Строка")) {
                p.setAsString(row.value);
            }
        }
    }
    try {
        // The guard hides the wait window on an exception as well, and it does so at the end of
        // this block, before a preview or a message can appear.
        shell::ShowWait();
        const auto hide = qScopeGuard([] { shell::HideWait(); });
        q.Open();
    } catch (const std::exception &e) {
        return failed(QStringLiteral("Не удалось открыть запрос: ") + QString::fromUtf8(e.what()));
    }
    // The previewer is called only when the box is ticked, and it gets the query already open. It
    // has to leave the set usable for the export below.
    if (ViewCB->isChecked() && !previewer()(d->name, q)) {
        out.kind = Outcome::Kind::Cancelled;
        return out;
    }
    // Asked only after the query has opened and the preview is accepted, so a folder is not
    // created for an export that would not take place.
    const QString folder =
        EnsureFolder(RoSetting(QStringLiteral("WhereToOutLoadPath"), QDir::homePath() + QStringLiteral("/refs")));
    if (folder.isEmpty())
        return failed(QStringLiteral("Директория не создана!"));
    QByteArray bytes;
    QString error;
    {
        shell::ShowWait();
        const auto hide = qScopeGuard([] { shell::HideWait(); });
        if (fileType == 0) {
            out.file = QDir(folder).filePath(d->fileName + QStringLiteral(".txt"));
            bytes = ExportQueryToText(
                q, RoSetting(QStringLiteral("FormatDateTime"), QStringLiteral("dd.mm.yyyy")),
                firstCharacter(RoSetting(QStringLiteral("Delimiter"), QStringLiteral("\"")), QStringLiteral("\""))
                    .at(0),
                firstCharacter(RoSetting(QStringLiteral("Separator"), QStringLiteral(";")), QStringLiteral(";")).at(0));
        } else {
            out.file = QDir(folder).filePath(d->fileName + QStringLiteral(".dbf"));
            TDbfFormats formats;
            // The struct's own pictures serve as the defaults of these two settings.
            formats.currencyFormat = RoSetting(QStringLiteral("CurrencyFormat"), formats.currencyFormat);
            formats.floatFormat = RoSetting(QStringLiteral("FloatFormat"), formats.floatFormat);
            // Here the default is 1251, not the 866 that TDbfFormats starts with, so without the
            // setting the table is written in 1251.
            formats.codePage = RoSetting(QStringLiteral("DbfCodePage"), QStringLiteral("1251")).toInt();
            bytes = ExportQueryToDbf(q, sql.currencyNames, sql.floatNames, formats, &error);
            // Empty bytes are how ExportQueryToDbf reports a refusal, with the reason in error.
            // The text branch has no such check, since its function returns no error.
            if (bytes.isEmpty())
                return failed(error);
        }
    }
    // The result is complete in memory by now, so the query is closed and the transaction ended
    // before the disk is touched; a slow or failing write does not hold the database.
    q.Close();
    tr.commit();
    try {
        WriteFileReplacing(out.file, bytes);
    } catch (const std::exception &e) {
        return failed(QString::fromUtf8(e.what()));
    }
    return out;
}

// Returns the folder when it exists or could be made, else an empty string, which callers treat as
// "stop". Creating it takes the user's consent.
QString TRO_MainForm::EnsureFolder(const QString &Folder)
{
    if (QDir(Folder).exists())
        return Folder;
    if (ui::DialogService::instance().MessageDlg(QStringLiteral("Каталог %1 не существует. Создать?").arg(Folder),
                                                 ui::MessageKind::Confirmation, {ui::Button::Ok, ui::Button::Cancel},
                                                 ui::Button::Ok)
        != ui::Button::Ok)
        return {};
    // mkpath makes the missing parent folders too, so "/refs/queries" needs one question, not two.
    if (!QDir().mkpath(Folder)) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Директория не создана!"));
        return {};
    }
    return Folder;
}

// Goes by the tree's current node, not by m_key: with a branch selected nothing is exported, even
// though the fields may still show a definition.
void TRO_MainForm::OutLoadCurrBtnClick()
{
    QTreeWidgetItem *item = RefsTree->currentItem();
    const int key = item ? item->data(0, KeyRole).toInt() : 0;
    if (key <= 0)
        return;
    const Outcome out = OutLoad(key);
    ui::DialogService &dialogs = ui::DialogService::instance();
    if (out.kind == Outcome::Kind::Written)
        dialogs.InfoBox(QStringLiteral("Выгрузка справочника ") + item->text(0) + QStringLiteral(" завершилась"));
    else if (out.kind == Outcome::Kind::Failed)
        dialogs.ErrorBox(QStringLiteral("Справочник «%1» не выгружен: %2").arg(item->text(0), out.reason));
}

// Exports each definition in the order of the tree and gathers the outcomes, so one failure does
// not stop the rest; a single message at the end tells them all.
void TRO_MainForm::OutLoadAllBtnClick()
{
    // OutLoad looks at the box itself, so it is cleared here to avoid a preview for each
    // definition. The guard puts the user's choice back on leaving, after an exception too.
    // Parameter questions are still asked.
    const bool preview = ViewCB->isChecked();
    ViewCB->setChecked(false);
    const auto restore = qScopeGuard([&] { ViewCB->setChecked(preview); });
    QStringList failures;
    int written = 0;
    for (QTreeWidgetItemIterator it(RefsTree); *it; ++it) {
        const int key = (*it)->data(0, KeyRole).toInt();
        if (key <= 0)
            continue;
        const Outcome out = OutLoad(key);
        if (out.kind == Outcome::Kind::Written)
            ++written;
        else if (out.kind == Outcome::Kind::Failed)
            failures << QStringLiteral("%1: %2").arg((*it)->text(0), out.reason);
        else
            failures << QStringLiteral("%1: отменено").arg((*it)->text(0));
    }
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Cancelled definitions count as not exported: of five with one failure and one cancellation
    // the message says 3 written and 2 not, followed by a line for each of the two.
    if (failures.isEmpty())
        dialogs.InfoBox(QStringLiteral("Выгрузка справочников завершена"));
    else
        dialogs.ErrorBox(QStringLiteral("Выгрузка справочников завершена с ошибками: выгружено %1, не выгружено %2.\n")
                             .arg(written)
                             .arg(failures.size())
                         + failures.join(QLatin1Char('\n')));
}

// Saves the definition as last read from the table, without unsaved edits. The file holds only the
// SQL; name, file, path and order travel in the file's name.
void TRO_MainForm::SaveQueryBtnClick()
{
    const TRoDefinition *d = Current();
    if (!d)
        return;
    if (const QString why = CheckDefinitionNames(*d); !why.isEmpty())
        throw rtl::Error(why);
    const QString folder = RoSetting(QStringLiteral("QueryPath"), QDir::homePath() + QStringLiteral("/refs/queries"));
    QDir().mkpath(folder);
    // The proposed name is in the form that ParseDefinitionFileName can take apart, so a file
    // meant to be loaded again should keep that shape.
    const std::optional<QString> path = ui::DialogService::instance().AskFile(
        {true, QStringLiteral("Сохранить справочник"), QStringLiteral("blob (*.blob)"), QStringLiteral("blob"), folder,
         DefinitionFileName(*d, QStringLiteral(".blob"))});
    if (path)
        WriteFileReplacing(*path, QByteArray::fromStdString(core::utf8ToWin1251(d->sql.toStdString())));
}

// Loads one chosen file as an export query, type 0. The definitions are reread after the store has
// returned, so the tree shows the committed row.
void TRO_MainForm::LoadQueryBtnClick()
{
    const QString folder = RoSetting(QStringLiteral("QueryPath"), QDir::homePath() + QStringLiteral("/refs/queries"));
    const std::optional<QString> path = ui::DialogService::instance().AskFile(
        {false, QStringLiteral("Загрузить справочник"), QStringLiteral("blob (*.blob)"), QStringLiteral("blob"), folder,
         QString()});
    if (!path)
        return;
    StoreDefinitionFiles(shell::DrugDataModule->MainBase(), {*path}, 0);
    RefreshBtnClick();
}

// Writes a .blob file for each definition in m_defs, in the same form as SaveQueryBtnClick but
// without asking for names. Files of the same name in the folder are replaced.
void TRO_MainForm::RefsExportMIClick()
{
    const QString folder =
        EnsureFolder(RoSetting(QStringLiteral("QueryPath"), QDir::homePath() + QStringLiteral("/refs/queries")));
    if (folder.isEmpty())
        return;
    QStringList written;
    for (const TRoDefinition &d : m_defs) {
        // A name is checked just before its own file is written, because it becomes part of a
        // path; the first unfit one ends the run with its reason, and files written before it
        // stay.
        if (const QString why = CheckDefinitionNames(d); !why.isEmpty())
            throw rtl::Error(why);
        WriteFileReplacing(QDir(folder).filePath(DefinitionFileName(d, QStringLiteral(".blob"))),
                           QByteArray::fromStdString(core::utf8ToWin1251(d.sql.toStdString())));
    }
    ui::DialogService::instance().InfoBox(
        QStringLiteral("Выгружено определений: %1 в %2").arg(m_defs.size()).arg(folder));
}

// The counterpart of RefsExportMIClick: takes the .blob files from the same folder setting and
// stores them as type 0.
void TRO_MainForm::RefsImportMIClick()
{
    const QString folder =
        EnsureFolder(RoSetting(QStringLiteral("QueryPath"), QDir::homePath() + QStringLiteral("/refs/queries")));
    if (folder.isEmpty())
        return;
    QStringList paths;
    // Only files of the folder itself are taken, not those in subfolders, and sorting by name
    // gives the same order of loading at each run.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.blob")}, QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    // The whole list goes in one call and thereby in one transaction, so a bad file among them
    // leaves the table as it was.
    StoreDefinitionFiles(shell::DrugDataModule->MainBase(), paths, 0);
    RefreshBtnClick();
}

void ShowReferenceExport()
{
    views::TView::Show(views::TView::make<TRO_Class>(QStringLiteral("ID=0")));
}

// Makes the two windows reachable by name through TEntryPoints and registers the Word printing
// along with them. The strings are the keys callers use, so renaming one breaks its callers
// without a compile error.
void RegisterExchangeWindows()
{
    RegisterPrintToWord();
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The entry takes an argument list by its signature but ignores it, and returns an empty
    // QVariant because showing a window has no result.
    entries.RegisterCall(QStringLiteral("ShowReferenceExport"), [](const QVariantList &) {
        ShowReferenceExport();
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("ShowDBFImport"), [](const QVariantList &) {
        ShowDBFImport();
        return QVariant();
    });
}

} // namespace reports
