/*
 * Keeps the registers of NURegisterRef for one firm, the tree of lines each register has in
 * NURegStrRef, and the postings of the current line in NURegStrBlnList. The three queries form a
 * chain: a move in RegQ reloads StrQ through openLines, and a move in StrQ reaches followLine,
 * which reopens PostQ once the line differs. The tree view is a second cursor over StrQ, and
 * m_building marks the selection changes made by code so that the two do not chase each other. A
 * posted row is saved at once by saveSet, which then reopens the set on its key. Lines are added
 * and deleted by direct SQL in one transaction with the renumbered tree. Init comes first, as it
 * supplies the firm that openRegisters binds.
 */
#include "accounting/reg_nu.h"

#include "accounting/accounting_common.h"
#include "accounting/period_param_ref_dm.h"
#include "accounting/reg_nu_tree.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace accounting {

namespace {

const QString kRegNUCaption = QStringLiteral("Регистры налогового учета (структура)");
// The item role that holds a line's CDREGSTR; it ties a tree node to its row in StrQ, since names
// may repeat.
constexpr int kRegNUKeyRole = Qt::UserRole + 1;

// Starts from the common column description and opens it for typing; columns taken straight from
// detail::column keep the ReadOnly setting they get there.
controls::TKivColumnDesc regNUEdit(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c = detail::column(field, title, width);
    c.ReadOnly = false;
    return c;
}

// An account column: chosen from the chart or typed.
controls::TKivColumnDesc regNUAccount(const char *field, const char *title, const char *context)
{
    controls::TKivColumnDesc c = regNUEdit(field, title, 90);
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = QStringLiteral("blnAccRef");
    c.Context = QLatin1String(context);
    c.RefDirectInput = true;
    return c;
}

// An account's choice list shows the chart of the register's firm (read
// from the register at each choice, so a firm chosen later holds too); the
// chosen analytic account lands in the posting's analytics field.
controls::TobContext *regNUAccountContext(QObject *owner, const char *name, data::DataSet *registers,
                                          const char *analyticsField)
{
    auto *c = new controls::TobContext(owner);
    c->setObjectName(QLatin1String(name));
    controls::TobContextItem &firm = c->Items().Add(QStringLiteral("cdClientSelf"));
    firm.SetDataSet(registers);
    firm.SetExpression(QStringLiteral("CDCLIENTSELF"));
    // Maps a field of the posting to a field of the choice: for the debit column the entry reads
    // "DEBETANL=Analytic".
    c->SetFieldList({QLatin1String(analyticsField) + QStringLiteral("=Analytic")});
    return c;
}

// An invalid QVariant stands for "no row", whether the set is closed or empty. Callers rely on
// this twice: toInt() turns it into 0, and the open methods take an invalid key as "do not
// locate".
QVariant regNUKey(const data::DataSet &set, const char *field)
{
    if (!set.Active() || set.IsEmpty())
        return QVariant();
    return set.FieldByName(QLatin1String(field))->Value();
}

data::Connection &regNUBase()
{
    return shell::DrugDataModule->MainBase();
}

} // namespace

std::unique_ptr<views::TViewForm> TRegNU::FormClass()
{
    return std::make_unique<TRegNUForm>();
}

TRegNUForm::TRegNUForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("RegNUForm"));
    setWindowTitle(kRegNUCaption);
    resize(1100, 700);

    RegQ = detail::newQuery(this, "RegQ");
    // With cached updates a Post only reaches the cache; the AfterPost and AfterDelete handlers
    // below pass it on to the database through saveSet.
    RegQ->setCachedUpdates(true);
    RegQ->setSQL(QStringLiteral("select * from NURegisterRef where cdRegister <> 0 and cdClientSelf = :cdFirm"));
    auto *regUpd = new data::UpdateSql(this);
    regUpd->setInsertSQL(QStringLiteral(
        "insert into NURegisterRef (CDREGISTER, NAME, REGNUMBER, COMMENT, FLTEMPDIFFNU, CDCLIENTSELF, REGTYPE, "
        "DECLDEP, REGSIGN) values (:CDREGISTER, :NAME, :REGNUMBER, :COMMENT, coalesce(:FLTEMPDIFFNU, 0), "
        ":CDCLIENTSELF, coalesce(:REGTYPE, 0), :DECLDEP, :REGSIGN)"));
    // CDCLIENTSELF is left out on purpose of the key order: the update finds the row by its old
    // key and does not move a register to another firm. The flag and type columns turn null into
    // 0, as in the insert.
    regUpd->setModifySQL(QStringLiteral(
        "update NURegisterRef set NAME = :NAME, REGNUMBER = :REGNUMBER, COMMENT = :COMMENT, FLTEMPDIFFNU = "
        "coalesce(:FLTEMPDIFFNU, 0), REGTYPE = coalesce(:REGTYPE, 0), DECLDEP = :DECLDEP, REGSIGN = :REGSIGN "
        "where CDREGISTER = :OLD_CDREGISTER"));
    regUpd->setDeleteSQL(QStringLiteral("delete from NURegisterRef where CDREGISTER = :OLD_CDREGISTER"));
    RegQ->setUpdateObject(regUpd);
    // Fills what the user does not type. The key is drawn only when it is null or 0, so a changed
    // row keeps its own, and the firm is set the same way from m_cdFirm, without which the new
    // register would fall outside the select's cdClientSelf condition on the next reopen.
    RegQ->BeforePost = [this](data::DataSet &set) {
        data::Field *key = set.FieldByName(QStringLiteral("CDREGISTER"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("NUREGISTERREF")));
        data::Field *firm = set.FieldByName(QStringLiteral("CDCLIENTSELF"));
        if (firm->IsNull() || firm->AsInteger() == 0)
            firm->setValue(m_cdFirm);
    };
    RegQ->AfterPost = [this](data::DataSet &) { saveSet(RegQ, "CDREGISTER"); };
    RegQ->AfterDelete = [this](data::DataSet &) { saveSet(RegQ, "CDREGISTER"); };
    // Each move to another register reloads its lines, and openLines in turn brings the tree and
    // the postings along.
    RegQ->AfterScroll = [this](data::DataSet &) { openLines(QVariant()); };

    StrQ = detail::newQuery(this, "StrQ");
    StrQ->setCachedUpdates(true);
    // The two joins only supply the client names shown in the grid. The update below writes the
    // codes CDCLIENTSELF and CDCLIENT, never the names.
    StrQ->setSQL(QStringLiteral(
        "select S.*, C1.Client as ClientSelf, C2.Client as Client from NURegStrRef S left join ClientRef C1 on "
        "C1.cdClient = S.cdClientSelf left join ClientRef C2 on C2.cdClient = S.cdClient where S.cdRegister = "
        ":cdRegister order by S.strorder"));
    // There is no insert statement here because new lines do not come from this set: editTree
    // inserts them itself, together with the new positions of the other lines. The position
    // columns are missing from the update for the same reason, as writeRegNUPositions owns them.
    auto *strUpd = new data::UpdateSql(this);
    strUpd->setModifySQL(QStringLiteral(
        "update NURegStrRef set STRNAME = :STRNAME, DECLSTRING = :DECLSTRING, CDCLIENTSELF = "
        "coalesce(:CDCLIENTSELF, 0), CDCLIENT = coalesce(:CDCLIENT, 0), ACTUAL_YEAR = :ACTUAL_YEAR where CDREGSTR "
        "= :OLD_CDREGSTR"));
    strUpd->setDeleteSQL(QStringLiteral("delete from NURegStrRef where CDREGSTR = :OLD_CDREGSTR"));
    StrQ->setUpdateObject(strUpd);
    StrQ->AfterPost = [this](data::DataSet &) { saveSet(StrQ, "CDREGSTR"); };
    StrQ->AfterScroll = [this](data::DataSet &) { followLine(); };

    PostQ = detail::newQuery(this, "PostQ");
    PostQ->setCachedUpdates(true);
    PostQ->setSQL(QStringLiteral("select L.*, G.MainGroup from NURegStrBlnList L left join MainGroupRef G on "
                                 "G.cdMainGroup = L.cdMainGroup where L.cdRegStr = :cdRegStr"));
    auto *postUpd = new data::UpdateSql(this);
    postUpd->setInsertSQL(QStringLiteral(
        "insert into NURegStrBlnList (CDREGSTRBLN, CDREGSTR, DEBET, DEBETANL, CREDIT, CREDITANL, KOEFF, "
        "CDMAINGROUP, ADDPRM) values (:CDREGSTRBLN, :CDREGSTR, :DEBET, :DEBETANL, :CREDIT, :CREDITANL, :KOEFF, "
        "coalesce(:CDMAINGROUP, 0), :ADDPRM)"));
    postUpd->setModifySQL(QStringLiteral(
        "update NURegStrBlnList set DEBET = :DEBET, DEBETANL = :DEBETANL, CREDIT = :CREDIT, CREDITANL = :CREDITANL, "
        "KOEFF = :KOEFF, CDMAINGROUP = coalesce(:CDMAINGROUP, 0), ADDPRM = :ADDPRM where CDREGSTRBLN = "
        ":OLD_CDREGSTRBLN"));
    postUpd->setDeleteSQL(QStringLiteral("delete from NURegStrBlnList where CDREGSTRBLN = :OLD_CDREGSTRBLN"));
    PostQ->setUpdateObject(postUpd);
    // A new posting starts with a coefficient of 1. The handler captures nothing of the form, so
    // the destructor need not clear it.
    PostQ->OnNewRecord = [](data::DataSet &set) { set.FieldByName(QStringLiteral("KOEFF"))->setValue(1.0); };
    // A posting belongs to the line that is current at the moment of posting. The check comes
    // before the key is drawn, so a posting without a line is refused without using up a number.
    PostQ->BeforePost = [this](data::DataSet &set) {
        if (currentLine() == 0)
            throw std::runtime_error("Сначала выберите строку регистра");
        set.FieldByName(QStringLiteral("CDREGSTR"))->setValue(currentLine());
        data::Field *key = set.FieldByName(QStringLiteral("CDREGSTRBLN"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("NUREGSTRBLNLIST")));
    };
    PostQ->AfterPost = [this](data::DataSet &) { saveSet(PostQ, "CDREGSTRBLN"); };
    PostQ->AfterDelete = [this](data::DataSet &) { saveSet(PostQ, "CDREGSTRBLN"); };

    // Menus.
    MainMI->setTitle(QStringLiteral("Регистры"));
    // Builds a menu command. One with a key is also added to the window itself, so that its
    // shortcut belongs to the window and not just to the menu that lists it.
    const auto action = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key = {}) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    QAction *first = MainMI->actions().value(0);
    // A helper menu that is not shown. It creates the actions and owns them, so it must live as
    // long as MainMI, which is why it is parented there and not deleted after the actions have
    // been inserted.
    auto *regMenu = new QMenu(MainMI);
    NewMI = action(regMenu, "NewMI", QStringLiteral("Новый..."), QKeySequence(Qt::Key_F3));
    SaveMI = action(regMenu, "SaveMI", QStringLiteral("Сохранить"), QKeySequence(Qt::Key_F2));
    FirmMI = action(regMenu, "FirmMI", QStringLiteral("Выбрать &фирму (подразделение)..."));
    FilterMI =
        action(regMenu, "FilterMI", QStringLiteral("Задать условия отбора..."), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    FilterOnMI = action(regMenu, "FilterOnMI", QStringLiteral("Отбор включен"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    FilterOnMI->setCheckable(true);
    RereadMI = action(regMenu, "RereadMI", QStringLiteral("Перечитать"), QKeySequence(Qt::Key_F5));
    // The commands go in front of what the base form already put into the menu. With an empty menu
    // first is null: insertActions then appends, and no separator is needed.
    MainMI->insertActions(first, regMenu->actions());
    if (first)
        MainMI->insertSeparator(first);
    QMenu *treeMenu = menuBar()->addMenu(QStringLiteral("Строки"));
    treeMenu->setObjectName(QStringLiteral("TreeMI"));
    InsertMI = action(treeMenu, "InsertMI", QStringLiteral("Вставить"));
    AddMI = action(treeMenu, "AddMI", QStringLiteral("Добавить"));
    LevelMI = action(treeMenu, "LevelMI", QStringLiteral("Уровень"));
    DeleteMI = action(treeMenu, "DeleteMI", QStringLiteral("Удалить"));
    treeMenu->addSeparator();
    SetKoeffMI = action(treeMenu, "SetKoeffMI", QStringLiteral("Задать множители"));
    DelKoeffMI = action(treeMenu, "DelKoeffMI", QStringLiteral("Удалить множители"));
    ReportsMI = menuBar()->addMenu(QStringLiteral("Отчёты"));
    ReportsMI->setObjectName(QStringLiteral("ReportsMI"));
    // The tool panel carries the commands with their keys in the hints.
    const auto button = [this](QAction *a, const char *name, const QString &hint, const QString &glyph) {
        QAbstractButton *b = makeSpeedButton(SpeedBtnPanel, QLatin1String(name), hint, glyph);
        addSpeedButton(b);
        connect(b, &QAbstractButton::clicked, a, &QAction::trigger);
        return b;
    };
    button(NewMI, "NewBtn", QStringLiteral("Новый <F3>"), QStringLiteral("New"));
    button(SaveMI, "SaveBtn", QStringLiteral("Сохранить"), QStringLiteral("Save"));
    button(FilterMI, "FilterBtn", QStringLiteral("Задать условия отбора <Shift+F2>"), QStringLiteral("FilterSelect"));
    button(FilterOnMI, "FilterOnBtn", QStringLiteral("Включить отбор <Ctrl+F2>"), QStringLiteral("ApplyFilter"));
    button(RereadMI, "RereadBtn", QStringLiteral("Перечитать <F5>"), QStringLiteral("Refresh"));

    // Layout: registers on top; the tree on the left; postings and the
    // line's attributes on the right.
    m_vertical = new QSplitter(Qt::Vertical, this);
    m_vertical->setObjectName(QStringLiteral("Panel3"));
    RegGrid = new controls::TKivDBGrid(m_vertical);
    RegGrid->setObjectName(QStringLiteral("RegGrid"));
    RegGrid->setQuery(RegQ);
    RegGrid->SetEditByDefault(true);
    controls::TKivColumnDesc kind = regNUEdit("FLTEMPDIFFNU", "Вид регистра", 110);
    kind.PickList = {QStringLiteral("0 Прямой"), QStringLiteral("1 Косвенный"), QStringLiteral("2 Не учитывать в НУ"),
                     QStringLiteral("3 Все")};
    // The column is described but hidden, so its layout exists without taking room in the grid.
    controls::TKivColumnDesc regType = regNUEdit("REGTYPE", "тип регистра (0/1/2)", 60);
    regType.Visible = false;
    RegGrid->SetColumns({detail::column("CDREGISTER", "Код", 50), regNUEdit("NAME", "Наименование регистра", 280),
                         regNUEdit("REGNUMBER", "Номер Регистра", 90), regNUEdit("COMMENT", "Комментарий", 200), kind,
                         regNUEdit("DECLDEP", "Раздел декларации", 90), regNUEdit("REGSIGN", "Год (признак)", 80),
                         regType});
    m_horizontal = new QSplitter(Qt::Horizontal, m_vertical);
    auto *left = new QWidget(m_horizontal);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    StrTree = new QTreeView(left);
    StrTree->setObjectName(QStringLiteral("StrTree"));
    StrTree->setHeaderHidden(true);
    StrTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new QStandardItemModel(this);
    // The model has to be set before the connection to selectionModel() further down: setModel
    // gives the view a new selection model, and a handler connected to the earlier one would hear
    // nothing.
    StrTree->setModel(m_model);
    PosLabel = new QLabel(left);
    PosLabel->setObjectName(QStringLiteral("PosLabel"));
    leftLayout->addWidget(StrTree, 1);
    leftLayout->addWidget(PosLabel);
    m_right = new QSplitter(Qt::Vertical, m_horizontal);
    m_right->setObjectName(QStringLiteral("Panel5"));
    PostGrid = new controls::TKivDBGrid(m_right);
    PostGrid->setObjectName(QStringLiteral("PostGrid"));
    PostGrid->setQuery(PostQ);
    PostGrid->SetEditByDefault(true);
    // The contexts are found by object name: "RegNUDebetC" and "RegNUCreditC" must match the names
    // given to the two account columns below. The form owns both objects, so the returned pointers
    // are not kept.
    regNUAccountContext(this, "RegNUDebetC", RegQ, "DEBETANL");
    regNUAccountContext(this, "RegNUCreditC", RegQ, "CREDITANL");
    const controls::TKivColumnDesc debet = regNUAccount("DEBET", "Дебет", "RegNUDebetC");
    const controls::TKivColumnDesc credit = regNUAccount("CREDIT", "Кредит", "RegNUCreditC");
    controls::TKivColumnDesc group = regNUEdit("MAINGROUP", "Гр-ка ном.", 140);
    group.Reference = QStringLiteral("MainGroupRef");
    group.KeyFieldName = QStringLiteral("CDMAINGROUP");
    PostGrid->SetColumns(
        {detail::column("CDREGSTR", "Код", 50), debet, credit, regNUEdit("KOEFF", "Коэфф.", 70), group});
    StrGrid = new controls::TKivDBGrid(m_right);
    StrGrid->setObjectName(QStringLiteral("StrGrid"));
    StrGrid->setQuery(StrQ);
    StrGrid->SetEditByDefault(true);
    controls::TKivColumnDesc self = regNUEdit("CLIENTSELF", "Подразделение", 150);
    self.Reference = QStringLiteral("ClientRef");
    self.KeyFieldName = QStringLiteral("CDCLIENTSELF");
    controls::TKivColumnDesc client = regNUEdit("CLIENT", "Клиент", 150);
    client.Reference = QStringLiteral("ClientRef");
    client.KeyFieldName = QStringLiteral("CDCLIENT");
    StrGrid->SetColumns({regNUEdit("STRNAME", "Строка", 200), regNUEdit("DECLSTRING", "Код строки декл.", 90), self,
                         client, detail::column("CDPARAM_KOEFFSUMM", "Код множ.", 60),
                         regNUEdit("ACTUAL_YEAR", "Год примен.", 60)});
    m_vertical->setStretchFactor(1, 1);
    m_horizontal->setStretchFactor(1, 1);
    setCentralWidget(m_vertical);

    // Runs each command inside ui::guarded. The handlers below throw freely, for instance editTree
    // on a database error, and Qt does not support exceptions that pass through its event loop.
    const auto on = [this](QAction *a, auto body) {
        connect(a, &QAction::triggered, this, [this, body] { ui::guarded([body] { body(); }, this); });
    };
    on(NewMI, [this] { NewMIClick(); });
    on(SaveMI, [this] { SaveMIClick(); });
    on(FirmMI, [this] { FirmMIClick(); });
    on(FilterMI, [this] { FilterMIClick(); });
    on(FilterOnMI, [this] { FilterOnMIClick(); });
    on(RereadMI, [this] { RereadMIClick(); });
    on(InsertMI, [this] { InsertMIClick(); });
    on(AddMI, [this] { AddMIClick(); });
    on(LevelMI, [this] { LevelMIClick(); });
    on(DeleteMI, [this] { DeleteMIClick(); });
    on(SetKoeffMI, [this] { SetKoeffMIClick(); });
    on(DelKoeffMI, [this] { DelKoeffMIClick(); });
    // The user's choice in the tree moves StrQ to the same line. Changes made by rebuildTree and
    // selectLine come here too and are dropped by m_building; without that check, clearing the
    // model would move the query while the tree is half built.
    connect(StrTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (m_building)
            return;
        ui::guarded(
            [&] {
                const int key = index.data(kRegNUKeyRole).toInt();
                if (key != 0 && StrQ->Active())
                    StrQ->Locate(QStringLiteral("CDREGSTR"), key);
                // Called even if Locate did not move the query, so the position label and the
                // commands follow the node in that case too.
                followLine();
            },
            this);
    });
    // The filter can also change from inside the query, so the menu's check mark follows the
    // query's state. setChecked does not emit triggered, so this does not start FilterOnMIClick
    // again.
    RegQ->SQLFilteredChanged = [this](controls::TKivQuery &q) { FilterOnMI->setChecked(q.SQLFiltered()); };
}

// The queries are children of the form and are destroyed by the QObject base, after this body has
// run. Their handlers capture this, so they are cleared first; a scroll or save during the
// teardown would otherwise call into a form that is already gone.
TRegNUForm::~TRegNUForm()
{
    for (controls::TKivQuery *q : {RegQ, StrQ, PostQ}) {
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
        q->AfterScroll = nullptr;
    }
    RegQ->SQLFilteredChanged = nullptr;
}

// The base form goes first and may cancel; nothing is opened then. The firm must be known before
// openRegisters, which binds it to the query.
void TRegNUForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // The firm comes from the store's variables when they exist, otherwise from the session.
    m_cdFirm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : detail::sessionFirm();
    openRegisters(QVariant());
    updateCaption(detail::firmName(m_cdFirm));
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The report menu is filled by a registered call looked up by name. If nobody has registered
    // it, the menu stays empty and the form still opens.
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    if (entries.HasCall(menuEntry))
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(ReportsMI), QStringLiteral("RegNUC")});
}

void TRegNUForm::updateCaption(const QString &firmName)
{
    setWindowTitle(kRegNUCaption + QStringLiteral(" (") + firmName + QLatin1Char(')'));
}

// m_cdFirm is changed before the reload because openRegisters reads it, and BeforePost gives the
// same firm to new registers.
void TRegNUForm::SetFirm(int cdFirm, const QString &name)
{
    m_cdFirm = cdFirm;
    openRegisters(QVariant());
    updateCaption(name);
}

// Restores the column layouts, then the splitters. Each stored size describes one pane, and the
// other gets the rest of the present window, at least 1 pixel. With a window 700 high and
// Panel3_Height 250 the panes are asked for 250 and 450; with 800 stored they are asked for 800
// and 1. A missing or zero size leaves the splitter alone.
void TRegNUForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    const std::pair<controls::TKivDBGrid *, controls::TKivQuery *> grids[] = {
        {RegGrid, RegQ}, {PostGrid, PostQ}, {StrGrid, StrQ}};
    for (const auto &[grid, query] : grids) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, query, grid->objectName());
        grid->applyLayoutDesc(layout);
    }
    const int top = controls::ReadXmlInt(Node, QStringLiteral("Panel3_Height"), 0);
    if (top > 0)
        m_vertical->setSizes({top, std::max(1, height() - top)});
    const int right = controls::ReadXmlInt(Node, QStringLiteral("Panel5_Width"), 0);
    if (right > 0)
        m_horizontal->setSizes({std::max(1, width() - right), right});
    const int attributes = controls::ReadXmlInt(Node, QStringLiteral("StrGrid_Height"), 0);
    if (attributes > 0)
        m_right->setSizes({std::max(1, m_right->height() - attributes), attributes});
}

void TRegNUForm::SaveSettings(controls::XmlNode &Node)
{
    // The node is emptied before the base form writes its part; clearing it later would lose those
    // settings.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    const std::pair<controls::TKivDBGrid *, controls::TKivQuery *> grids[] = {
        {RegGrid, RegQ}, {PostGrid, PostQ}, {StrGrid, StrQ}};
    for (const auto &[grid, query] : grids)
        controls::SaveGridLayoutNode(Node, grid->layoutDesc(), query, grid->objectName());
    // The indexes follow the order in which the panes were created: the register grid is 0 in
    // m_vertical, the right side is 1 in m_horizontal and the attribute grid is 1 in m_right.
    // LoadSettings depends on the same order.
    controls::WriteXmlInt(Node, QStringLiteral("Panel3_Height"), m_vertical->sizes().value(0));
    controls::WriteXmlInt(Node, QStringLiteral("Panel5_Width"), m_horizontal->sizes().value(1));
    controls::WriteXmlInt(Node, QStringLiteral("StrGrid_Height"), m_right->sizes().value(1));
}

// Counts both a row still being typed and posted rows still waiting in a cache, for example after
// the database refused a save.
bool TRegNUForm::IsModified()
{
    for (controls::TKivQuery *q : {RegQ, StrQ, PostQ})
        if (q->Active() && (shell::IsEditing(*q) || q->UpdatesPending()))
            return true;
    return false;
}

// 0 means that no register is current; the select leaves out cdRegister 0, so the value cannot be
// mistaken for a real row.
int TRegNUForm::currentRegister() const
{
    return regNUKey(*RegQ, "CDREGISTER").toInt();
}

int TRegNUForm::currentLine() const
{
    return regNUKey(*StrQ, "CDREGSTR").toInt();
}

// Reopens the registers of m_cdFirm and returns to the given one. A key that is invalid or no
// longer in the list leaves the cursor where the query puts it.
void TRegNUForm::openRegisters(const QVariant &key)
{
    RegQ->Close();
    RegQ->ParamByName(QStringLiteral("cdFirm")).setAsInteger(m_cdFirm);
    RegQ->Open();
    if (key.isValid())
        RegQ->Locate(QStringLiteral("CDREGISTER"), key);
    // Makes the lines match the row that is current now, also when the firm has no registers and
    // currentRegister() is 0.
    openLines(QVariant());
}

// Rereads the lines of the current register, then rebuilds the tree from them, and only then
// selects, as selectLine searches the new nodes. Without a key the line StrQ stands on is
// selected; with no lines at all nothing is, and followLine still brings postings and commands
// into step.
void TRegNUForm::openLines(const QVariant &key)
{
    StrQ->Close();
    StrQ->ParamByName(QStringLiteral("cdRegister")).setAsInteger(currentRegister());
    StrQ->Open();
    rebuildTree();
    if (key.isValid())
        selectLine(key.toInt());
    else if (!StrQ->IsEmpty())
        selectLine(currentLine());
    followLine();
}

// Binds the postings to the current line, 0 if there is none. The bound parameter also serves as a
// memory: followLine compares it with the current line to decide whether to call this method.
void TRegNUForm::openPosts(const QVariant &key)
{
    PostQ->Close();
    PostQ->ParamByName(QStringLiteral("cdRegStr")).setAsInteger(currentLine());
    PostQ->Open();
    if (key.isValid())
        PostQ->Locate(QStringLiteral("CDREGSTRBLN"), key);
}

// Builds the tree view afresh from the rows of StrQ. RegNUTree supplies level, index and sequence,
// which are used here only for display; the stored positions are not touched.
void TRegNUForm::rebuildTree()
{
    m_building = true;
    m_model->clear();
    QList<RegNULine> stored;
    if (StrQ->Active()) {
        // The scan below runs the query to its end, so the current key is remembered and located
        // again afterwards. The controls are disabled meanwhile, so the grid does not follow the
        // scan.
        const QVariant here = regNUKey(*StrQ, "CDREGSTR");
        StrQ->DisableControls();
        for (StrQ->First(); !StrQ->Eof(); StrQ->Next()) {
            RegNULine l;
            l.key = detail::fieldInt(*StrQ, "CDREGSTR");
            l.parent = detail::fieldInt(*StrQ, "CDSTRPARENT");
            l.name = detail::fieldText(*StrQ, "STRNAME");
            l.order = detail::fieldInt(*StrQ, "STRORDER");
            stored << l;
        }
        if (here.isValid())
            StrQ->Locate(QStringLiteral("CDREGSTR"), here);
        StrQ->EnableControls();
    }
    const RegNUTree tree(stored);
    QHash<int, QStandardItem *> items;
    // A node is hung under its parent only if the parent has already been met in this loop. A line
    // with parent 0, or with a parent not met, becomes a top-level node and stays visible.
    for (const RegNULine &l : tree.lines()) {
        auto *item = new QStandardItem(l.name);
        item->setData(l.key, kRegNUKeyRole);
        // The position in the form "order, level, index", so order 7, level 2, index 3 gives "7,
        // 2, 3". followLine shows the same text in PosLabel.
        item->setData(QStringLiteral("%1, %2, %3").arg(l.order).arg(l.level).arg(l.index), Qt::ToolTipRole);
        items.insert(l.key, item);
        if (QStandardItem *parent = items.value(l.parent))
            parent->appendRow(item);
        else
            m_model->appendRow(item);
    }
    StrTree->expandAll();
    m_building = false;
}

// Brings both cursors to one line, the tree first and then the query. If the key is not in the
// tree, or the tree is empty, both stay where they are.
void TRegNUForm::selectLine(int cdRegStr)
{
    const QModelIndexList found =
        m_model->match(m_model->index(0, 0), kRegNUKeyRole, cdRegStr, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    // The flag covers only the move in the tree. It is lowered before Locate, so the scroll
    // handler works normally and finds the tree already on the right node.
    m_building = true;
    StrTree->setCurrentIndex(found.first());
    m_building = false;
    if (StrQ->Active() && currentLine() != cdRegStr)
        StrQ->Locate(QStringLiteral("CDREGSTR"), cdRegStr);
}

// The common end of every move, whether it began in the tree, in the grid or with a reload. It may
// run several times for one move, so each step does nothing when its part is already in place.
void TRegNUForm::followLine()
{
    const QModelIndex index = StrTree->currentIndex();
    PosLabel->setText(index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString());
    if (!m_building && index.isValid() && StrQ->Active()) {
        const int key = index.data(kRegNUKeyRole).toInt();
        if (key != currentLine())
            selectLine(currentLine());
    }
    if (!PostQ->Active() || PostQ->ParamByName(QStringLiteral("cdRegStr")).Value().toInt() != currentLine())
        openPosts(QVariant());
    updateActions();
}

// Lines can be added as soon as there is a register, even one without lines, while deletion and
// multipliers need a current line. A CDPARAM_KOEFFSUMM of 0 or less means the line has no
// multipliers to delete.
void TRegNUForm::updateActions()
{
    const bool line = currentLine() != 0;
    InsertMI->setEnabled(currentRegister() != 0);
    AddMI->setEnabled(currentRegister() != 0);
    LevelMI->setEnabled(currentRegister() != 0);
    DeleteMI->setEnabled(line);
    SetKoeffMI->setEnabled(line);
    DelKoeffMI->setEnabled(line && detail::fieldInt(*StrQ, "CDPARAM_KOEFFSUMM") > 0);
}

// Writes one set's cached changes right after a post or deletion and reopens that set, so the
// window shows what the database stored, with joined names and order included.
void TRegNUForm::saveSet(controls::TKivQuery *set, const char *keyField)
{
    // Saving may itself post or scroll a set and so fire these handlers again; the counter lets
    // only the outermost call save.
    if (m_saving > 0)
        return;
    ++m_saving;
    // Read before the save because the key must outlast the closing of the set. It is the key of
    // whichever row is current.
    const QVariant key = regNUKey(*set, keyField);
    bool saved = false;
    try {
        saved = controls::SaveDataSets({set});
    } catch (...) {
        // The count is lowered before anything else can throw. Left raised, it would silently turn
        // off every later save in this form.
        --m_saving;
        // What the database refused is shown. A new or changed row stays as typed, for the user to
        // correct or cancel; after a refused deletion the window shows again what the database holds.
        const data::UpdateStatus status = set->Active() ? set->updateStatus() : data::UpdateStatus::Unmodified;
        if (status == data::UpdateStatus::Inserted || status == data::UpdateStatus::Modified)
            throw;
        if (set == RegQ)
            openRegisters(currentRegister());
        else if (set == StrQ)
            openLines(key);
        else
            openPosts(QVariant());
        throw;
    }
    --m_saving;
    if (set == RegQ)
        openRegisters(key);
    else if (set == StrQ)
        openLines(key);
    else
        openPosts(key);
    if (saved && View())
        View()->SetSaved(true);
}

void TRegNUForm::NewMIClick()
{
    RegQ->Append();
    RegGrid->setFocus();
}

// Finishes the rows still being typed, then saves what the caches hold. The result is that of the
// last step, since each Post has already run saveSet on its own.
bool TRegNUForm::SaveMIClick()
{
    // The order is from the postings up to the registers. Posting a register reopens RegQ, and
    // with it StrQ is closed and reopened, so a line still being typed would be lost if RegQ went
    // first.
    for (controls::TKivQuery *q : {PostQ, StrQ, RegQ}) {
        if (q->Active() && shell::IsEditing(*q))
            q->Post();
    }
    return controls::SaveDataSets({PostQ, StrQ, RegQ});
}

void TRegNUForm::FirmMIClick()
{
    int firm = m_cdFirm;
    QString name = detail::firmName(m_cdFirm);
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QString(), firm, name, accept, nullptr);
    if (accept)
        SetFirm(firm, name);
}

void TRegNUForm::FilterMIClick()
{
    RegQ->EditConditions();
    FilterOnMI->setChecked(RegQ->SQLFiltered());
}

// The action is checkable and flips its mark by itself when triggered. The mark is therefore set
// again from the query, which has the last word if the filter was not switched.
void TRegNUForm::FilterOnMIClick()
{
    RegQ->SetFiltered(!RegQ->SQLFiltered());
    FilterOnMI->setChecked(RegQ->SQLFiltered());
}

void TRegNUForm::RereadMIClick()
{
    // Remembered before the reload, because openRegisters returns to the register but starts at
    // its first line. selectLine does nothing if the line has been deleted meanwhile.
    const int line = currentLine();
    openRegisters(currentRegister());
    if (line != 0)
        selectLine(line);
}

bool TRegNUForm::InsertMIClick()
{
    return editTree(TreeEdit::Before);
}

bool TRegNUForm::AddMIClick()
{
    return editTree(TreeEdit::Sibling);
}

bool TRegNUForm::LevelMIClick()
{
    return editTree(TreeEdit::Child);
}

namespace {

// Writes the tree's positions and parents in the connection's transaction.
void writeRegNUPositions(data::Connection &db, const RegNUTree &tree)
{
    // One prepared statement is run for each line of the tree. Every line is written, not just the
    // moved ones, as one insertion can shift the order and index of many others.
    data::Query q(db);
    q.setSQL(QStringLiteral("update NURegStrRef set CDSTRPARENT = :P, STRORDER = :O, STRLEVEL = :L, STRINDEX = :I, "
                            "STRHASCHILD = :H where CDREGSTR = :K"));
    q.Prepare();
    for (const RegNULine &l : tree.lines()) {
        q.ParamByName(QStringLiteral("P")).setAsInteger(l.parent);
        q.ParamByName(QStringLiteral("O")).setAsInteger(l.order);
        q.ParamByName(QStringLiteral("L")).setAsInteger(l.level);
        q.ParamByName(QStringLiteral("I")).setAsInteger(l.index);
        q.ParamByName(QStringLiteral("H")).setAsInteger(l.hasChild ? 1 : 0);
        q.ParamByName(QStringLiteral("K")).setAsInteger(l.key);
        q.ExecSQL();
    }
}

// Reads the lines from the database over the given connection and not from StrQ, so the tree is
// computed inside the transaction that will rewrite it. The rows come unsorted; each carries its
// place in its order field.
QList<RegNULine> storedRegNULines(data::Connection &db, int cdRegister)
{
    data::Query q(db);
    q.setSQL(QStringLiteral("select CDREGSTR, CDSTRPARENT, STRNAME, STRORDER from NURegStrRef where CDREGISTER = :R"));
    q.ParamByName(QStringLiteral("R")).setAsInteger(cdRegister);
    q.Open();
    QList<RegNULine> out;
    for (; !q.Eof(); q.Next()) {
        RegNULine l;
        l.key = q.FieldByName(QStringLiteral("CDREGSTR"))->AsInteger();
        l.parent = q.FieldByName(QStringLiteral("CDSTRPARENT"))->AsInteger();
        l.name = q.FieldByName(QStringLiteral("STRNAME"))->AsString();
        l.order = q.FieldByName(QStringLiteral("STRORDER"))->AsInteger();
        out << l;
    }
    return out;
}

} // namespace

// Adds a line named "..." before the current one, beside it or under it, and renumbers the
// register. Returns false only if no register is current; a database error leaves as an exception
// before the commit.
bool TRegNUForm::editTree(TreeEdit edit)
{
    const int reg = currentRegister();
    if (reg == 0)
        return false;
    const int here = currentLine();
    const int firm = detail::fieldInt(*RegQ, "CDCLIENTSELF");
    const int key = shell::NextKey(QStringLiteral("NUREGSTRREF"));
    data::Connection &db = regNUBase();
    {
        // The new line and the renumbered tree are one change.
        data::Transaction transaction(db);
        RegNUTree tree(storedRegNULines(db, reg));
        const QString name = QStringLiteral("...");
        switch (edit) {
        case TreeEdit::Before:
            tree.insertBefore(key, here, name);
            break;
        case TreeEdit::Sibling:
            tree.appendSibling(key, here, name);
            break;
        case TreeEdit::Child:
            tree.appendChild(key, here, name);
            break;
        }
        data::Query insert(db);
        insert.setSQL(QStringLiteral("insert into NURegStrRef (CDREGSTR, STRNAME, CDSTRPARENT, CDREGISTER, "
                                     "CDCLIENTSELF) values (:K, :N, :P, :R, :F)"));
        // The row is inserted with key, name, parent, register and firm only. Its order, level and
        // index come from writeRegNUPositions, which must therefore run second: its update would
        // find no row for the new key before the insert.
        insert.ParamByName(QStringLiteral("K")).setAsInteger(key);
        insert.ParamByName(QStringLiteral("N")).setAsString(name);
        insert.ParamByName(QStringLiteral("P")).setAsInteger(tree.parentOf(key));
        insert.ParamByName(QStringLiteral("R")).setAsInteger(reg);
        insert.ParamByName(QStringLiteral("F")).setAsInteger(firm);
        insert.ExecSQL();
        writeRegNUPositions(db, tree);
        transaction.commit();
    }
    // After the commit, so that the reread finds the new line; its key makes it current, ready to
    // be renamed.
    openLines(key);
    return true;
}

// Deletes the current line after a confirmation and renumbers the rest. False means that there was
// nothing to delete or that the user declined.
bool TRegNUForm::DeleteMIClick()
{
    const int reg = currentRegister();
    const int here = currentLine();
    if (reg == 0 || here == 0)
        return false;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("ВНИМАНИЕ!"), QStringLiteral("Удалить строку?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Ok, ui::Button::Cancel})
        != ui::Button::Ok)
        return false;
    data::Connection &db = regNUBase();
    try {
        // The transaction is local to the try block, so it has already been ended by its
        // destructor when the handler below rereads the lines.
        data::Transaction transaction(db);
        RegNUTree tree(storedRegNULines(db, reg));
        data::Query del(db);
        del.setSQL(QStringLiteral("delete from NURegStrRef where CDREGSTR = :K"));
        del.Prepare();
        // The tree decides which keys go, and there may be more than one. They are gone from the
        // tree by the time writeRegNUPositions runs, so only the remaining lines are renumbered.
        for (const int gone : tree.remove(here)) {
            del.ParamByName(QStringLiteral("K")).setAsInteger(gone);
            del.ExecSQL();
        }
        writeRegNUPositions(db, tree);
        transaction.commit();
    } catch (...) {
        // The refusal is shown by the caller's guard; the tree shows what
        // the database still holds.
        openLines(here);
        throw;
    }
    openLines(QVariant());
    return true;
}

// Opens the multipliers of the current line, first creating the parameter that holds them if the
// line has none. A line that already has one goes straight to the window.
void TRegNUForm::SetKoeffMIClick()
{
    const int line = currentLine();
    if (line == 0)
        return;
    int param = detail::fieldInt(*StrQ, "CDPARAM_KOEFFSUMM");
    if (param <= 0) {
        try {
            param = shell::NextKey(QStringLiteral("ParamRef"));
            // The parameter and the line that names it are one change.
            detail::inTransaction(regNUBase(), [&] {
                data::Query q(regNUBase());
                q.setSQL(QStringLiteral("insert into ParamRef (cdParam, ParamName) values (:P, :N)"));
                q.ParamByName(QStringLiteral("P")).setAsInteger(param);
                // The name is made from the parameter's key, not the line's: key 57 gives
                // "KoeffSumm_RegStr_57".
                q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("KoeffSumm_RegStr_%1").arg(param));
                q.ExecSQL();
                q.setSQL(QStringLiteral("update NURegStrRef set cdParam_KoeffSumm = :P where cdRegStr = :K"));
                q.ParamByName(QStringLiteral("P")).setAsInteger(param);
                q.ParamByName(QStringLiteral("K")).setAsInteger(line);
                q.ExecSQL();
            });
        } catch (const std::exception &) {
            // The failure is reported here and goes no further. The method returns before the
            // parameter window, as the key in param has no stored parameter behind it.
            ui::DialogService::instance().ErrorBox(QStringLiteral("Ошибка при создании множителей"));
            openLines(line);
            return;
        }
        openLines(line);
    }
    ShowPeriodParams(param, m_cdFirm, 0, nullptr);
    // Reread once more after the window, with the same line kept current.
    openLines(line);
}

void TRegNUForm::DelKoeffMIClick()
{
    const int line = currentLine();
    if (line == 0 || detail::fieldInt(*StrQ, "CDPARAM_KOEFFSUMM") <= 0)
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Удаление множителей"),
                                                 QStringLiteral("Вы действительно хотите удалить ВСЕ множители?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    try {
        detail::inTransaction(regNUBase(), [&] {
            data::Query q(regNUBase());
            // 0 is the mark for "no multipliers": updateActions then disables the deletion, and
            // the next SetKoeffMIClick creates a parameter under a new key.
            q.setSQL(QStringLiteral("update NURegStrRef set cdParam_KoeffSumm = 0 where cdRegStr = :K"));
            q.ParamByName(QStringLiteral("K")).setAsInteger(line);
            q.ExecSQL();
        });
    } catch (const std::exception &) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Ошибка при удалении множителей"));
    }
    // Runs after success and failure alike, so StrQ and the commands show the link the database
    // really holds.
    openLines(line);
}

// Makes the window available under the name "ShowRegNU". The call ignores its arguments and
// returns an empty value; it must be registered before anyone invokes it by that name.
void RegisterRegNU()
{
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowRegNU"), [](const QVariantList &) {
        views::TView::Show(views::TView::make<TRegNU>(QString()));
        return QVariant();
    });
}

} // namespace accounting
