/*
 * Builds and runs the settings window: user chooser, firm tree, section list and the keys of the
 * current section. A change of user, firm or switch goes into the TOptConst view, whose Refresh
 * reopens SectionQ; its scroll handler opens ValQ, whose handlers set formats, description and
 * mask edit. Posted rows are cached, written and committed at once, then read again. A new setting
 * runs the same window in select mode to pick its section and key. m_treeBuilding mutes the tree
 * while code moves its selection, and m_savedScope keeps the scope to return to from the common
 * and template modes.
 */
#include "desk/opt_const_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "desk/cp_opt_const.h"
#include "desk/opt_const.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace shell {

namespace {

constexpr int kAnyFirm = 1004;
constexpr int kTemplateFirm = 0;
constexpr int kFirmRole = Qt::UserRole;
// The plain firm name, kept apart from the item's text because that may start with the "+ + + "
// mark.
constexpr int kNameRole = Qt::UserRole + 1;
// Set once the children of an item have been asked for, even when there turn out to be none.
constexpr int kFilledRole = Qt::UserRole + 2;
const QString kAnyFirmName = QStringLiteral("Любая фирма");
// Keep both names in upper case: UpdateMaskEdit turns the column's field name to upper case and
// compares it with them exactly.
const QString kValueField = QStringLiteral("VALSTR");
const QString kKeyField = QStringLiteral("KEYIDENT");

using controls::TobNavigateBtn;

const controls::TobNavigateButtonSet kMovingButtons{TobNavigateBtn::btFirst, TobNavigateBtn::btPrior,
                                                    TobNavigateBtn::btNext, TobNavigateBtn::btLast};
const controls::TobNavigateButtonSet kValButtons{
    TobNavigateBtn::btInsert, TobNavigateBtn::btEditSpeed, TobNavigateBtn::btPost,
    TobNavigateBtn::btDelete, TobNavigateBtn::btFirst,     TobNavigateBtn::btPrior,
    TobNavigateBtn::btNext,   TobNavigateBtn::btLast,      TobNavigateBtn::btCancel};

// The form's constructor reaches this through newQuery, so without the data module the form cannot
// be built and the caller gets the logic_error.
data::Connection &mainBase()
{
    if (!DrugDataModule)
        throw std::logic_error("the settings editor needs the data module");
    return DrugDataModule->MainBase();
}

controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    auto *q = new controls::TKivQuery(mainBase(), owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible = true,
                                bool readOnly = false)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    // The titles are Cyrillic narrow literals; as Latin-1 each of their UTF-8 bytes would become a
    // character of its own.
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.Visible = visible;
    c.ReadOnly = readOnly;
    return c;
}

// A set without rows is still read while it is being edited, so the values of a first row can be
// seen before it is posted.
QString fieldText(const data::DataSet &set, const QString &name)
{
    const data::Field *f = set.Active() && (!set.IsEmpty() || set.isEditing()) ? set.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Gives a null QVariant when there is no current row, which valAfterWrite takes as having no row
// to return to.
QVariant fieldValue(const data::DataSet &set, const QString &name)
{
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(name) : nullptr;
    return f ? f->Value() : QVariant();
}

// The changes of a query with cached updates, written and committed; on an
// error the changes stay pending and the error goes to the caller.
void commitCached(controls::TKivQuery &query)
{
    if (!query.UpdatesPending())
        return;
    query.ApplyUpdates();
    data::Connection *db = query.connection();
    if (db && db->InTransaction()) {
        db->Commit();
        // Comes last because it drops the cached changes; before Commit, a failed commit would
        // lose them.
        query.CommitUpdates();
    }
}

// The current row is lost here, so callers note what identifies it beforehand and use Locate
// afterwards.
void reopen(data::DataSet &set)
{
    set.Close();
    set.Open();
}

} // namespace

TOptConstForm::TOptConstForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("OptConstForm"));
    setWindowTitle(QStringLiteral("Настройки и константы"));
    resize(900, 560);

    SelectBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SelectBtn"), QStringLiteral("Выбрать"),
                                QStringLiteral("Confirm"));
    CopyUserBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("CopyUserBtn"),
                        QStringLiteral("Копировать все настройки пользователя"), QStringLiteral("PersonSelect"));
    CopySectBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("CopySectBtn"), QStringLiteral("Копировать секцию"),
                                  QStringLiteral("Copy"));
    ShowRightSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ShowRightSBtn"), QStringLiteral("Показывать права"),
                                    QStringLiteral("Connect"), true);
    AllSectionSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AllSectionSBtn"),
                                     QStringLiteral("Показать все секции"), QStringLiteral("Panels"), true);
    AllFirmsSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AllFirmsSBtn"), QStringLiteral("Показать все фирмы"),
                                   QStringLiteral("FirmSelectAll"), true);
    AllUsersSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AllUsersSBtn"),
                                   QStringLiteral("Показать всех пользователей"), QStringLiteral("View"), true);
    GlbSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("GlbSBtn"), QStringLiteral("Общие настройки"),
                              QStringLiteral("Product"), true);
    EtalonBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EtalonBtn"), QStringLiteral("Эталонные настройки"),
                                QStringLiteral("3D"), true);
    for (QAbstractButton *b : {SelectBtn, CopyUserBtn, CopySectBtn, ShowRightSBtn, AllSectionSBtn, AllFirmsSBtn,
                               AllUsersSBtn, GlbSBtn, EtalonBtn})
        addSpeedButton(b);
    // Each switch is a group of its own that may be all up: down and up
    // again on each click.
    int group = 0;
    for (QAbstractButton *b : {ShowRightSBtn, AllSectionSBtn, AllFirmsSBtn, AllUsersSBtn, GlbSBtn, EtalonBtn})
        if (auto *speed = qobject_cast<controls::TobSpeedButton *>(b)) {
            // The numbers run from 1 for ShowRightSBtn to 6 for EtalonBtn. A new switch needs its
            // own number too, or it would share a group with another one.
            speed->SetGroupIndex(++group);
            speed->SetAllowAllUp(true);
        }

    // The order matters: buildMenus connects the buttons made above, and wireQueries needs the
    // queries, grids, tree and mask edit that buildGrids makes.
    buildMenus();
    buildGrids();
    wireQueries();

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Panel 0 names the logged-in user and is filled by Init; panels 1 and 2 describe the shown
    // user and firm and are rewritten by Refresh.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setMinimumWidth(i < 2 ? 200 : 50);
        bar->addWidget(panel, i < 2 ? 0 : 1);
        StatusPanels[size_t(i)] = panel;
    }
}

TOptConstForm::~TOptConstForm() = default;

// Null while the form has no view or has one of another class.
TOptConst *TOptConstForm::OptView() const
{
    return dynamic_cast<TOptConst *>(View());
}

void TOptConstForm::buildMenus()
{
    MainMI->setTitle(QStringLiteral("&Меню"));
    HelpMI->setText(QStringLiteral("Реестр настроек"));
    SelectMI = new QAction(QStringLiteral("Выбрать"), this);
    SelectMI->setObjectName(QStringLiteral("SelectMI"));
    MainMI->insertAction(CloseMI, SelectMI);
    MainMI->insertSeparator(CloseMI);

    auto *params = new QMenu(QStringLiteral("&Параметры"), this);
    params->setObjectName(QStringLiteral("ParamsMI"));
    const auto item = [](QMenu *menu, const char *name, const char *text, bool checkable) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    EtalonMI = item(params, "EtalonMI", "Показать &эталонные настройки", true);
    GlbMI = item(params, "GlbMI", "Показать &общие настройки", true);
    AllUsersMI = item(params, "AllUsersMI", "Показать всех &пользователей", true);
    AllFirmsMI = item(params, "AllFirmsMI", "Показать все &фирмы", true);
    AllSectionMI = item(params, "AllSectionMI", "Показать все &секции", true);
    ShowRightMI = item(params, "ShowRightMI", "Показывать п&рава", true);
    auto *service = new QMenu(QStringLiteral("&Сервис"), this);
    service->setObjectName(QStringLiteral("ServiceMI"));
    CopySectMI = item(service, "CopySectMI", "Копировать &секцию ...", false);
    CopyUserMI = item(service, "CopyUserMI", "Копировать все &настройки ...", false);
    menuBar()->insertMenu(HelpMainMI->menuAction(), params);
    menuBar()->insertMenu(HelpMainMI->menuAction(), service);

    // The handlers can throw database errors, and Qt does not support exceptions that leave a
    // slot, so they run inside ui::guarded.
    const auto run = [this](const std::function<void()> &handler) { ui::guarded(handler, this); };
    // The slots copy run and handler instead of referring to them, because these locals are gone
    // by the time a click arrives.
    const auto plain = [&](QAbstractButton *button, QAction *action, void (TOptConstForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, run, handler] { run([this, handler] { (this->*handler)(); }); });
        connect(action, &QAction::triggered, this,
                [this, run, handler] { run([this, handler] { (this->*handler)(); }); });
    };
    // A menu item flips its button, then runs the button's handler, which
    // puts the item's check mark in step.
    const auto toggle = [&](QAbstractButton *button, QAction *action, void (TOptConstForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, run, handler] { run([this, handler] { (this->*handler)(); }); });
        connect(action, &QAction::triggered, this, [this, run, button, handler] {
            // The button holds the true state. Qt has already flipped the item's own check mark,
            // and the handler overwrites it from the button. setChecked does not emit clicked, so
            // the handler runs once and not twice.
            button->setChecked(!button->isChecked());
            run([this, handler] { (this->*handler)(); });
        });
    };
    plain(SelectBtn, SelectMI, &TOptConstForm::SelectMIClick);
    plain(CopySectBtn, CopySectMI, &TOptConstForm::CopySectBtnClick);
    plain(CopyUserBtn, CopyUserMI, &TOptConstForm::CopyUserBtnClick);
    toggle(EtalonBtn, EtalonMI, &TOptConstForm::EtalonBtnClick);
    toggle(GlbSBtn, GlbMI, &TOptConstForm::GlbSBtnClick);
    toggle(AllUsersSBtn, AllUsersMI, &TOptConstForm::AllUsersSBtnClick);
    toggle(AllFirmsSBtn, AllFirmsMI, &TOptConstForm::AllFirmsSBtnClick);
    toggle(AllSectionSBtn, AllSectionMI, &TOptConstForm::AllSectionSBtnClick);
    toggle(ShowRightSBtn, ShowRightMI, &TOptConstForm::ShowRightSBtnClick);
}

void TOptConstForm::buildGrids()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientPanel"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    MainSplitter = new QSplitter(Qt::Horizontal, central);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    layout->addWidget(MainSplitter);
    setCentralWidget(central);

    ParamPanel = new QWidget(MainSplitter);
    ParamPanel->setObjectName(QStringLiteral("ParamPanel"));
    auto *paramLayout = new QVBoxLayout(ParamPanel);
    paramLayout->setContentsMargins(2, 2, 2, 2);
    UserNameCB = new QComboBox(ParamPanel);
    UserNameCB->setObjectName(QStringLiteral("UserNameCB"));
    UserNameCB->setMaxVisibleItems(20);
    paramLayout->addWidget(UserNameCB);
    ClientTV = new QTreeWidget(ParamPanel);
    ClientTV->setObjectName(QStringLiteral("ClientTV"));
    ClientTV->setHeaderHidden(true);
    paramLayout->addWidget(ClientTV, 1);
    MainSplitter->addWidget(ParamPanel);

    GridSplitter = new QSplitter(Qt::Horizontal, MainSplitter);
    GridSplitter->setObjectName(QStringLiteral("GridSplitter"));
    MainSplitter->addWidget(GridSplitter);
    MainSplitter->setStretchFactor(1, 1);

    SectionQ = newQuery(this, "SectionQ");
    SectionQ->SetSQL(QStringLiteral("select SECTION, OPTIONSYS, DESCRIPTION, CDOPTIONS, APPLICATION\n"
                                    "from GET_OPT_SECTIONS(:ALLSECTION, :APPLICATION, :CDCLIENTCURRUSER, "
                                    ":CDCLIENTSELF)"));
    SectionQ->setKeyField(QStringLiteral("CDOPTIONS"));
    // The rows come from a stored procedure and not from a table, so changes are cached and the
    // update objects of wireQueries write them to OPTIONS_CONSTS.
    SectionQ->setCachedUpdates(true);
    ValQ = newQuery(this, "ValQ");
    // A shown column first: the grid asks for more rows only while the last
    // row's first column is in sight.
    ValQ->SetSQL(
        QStringLiteral("select DESCRIPTION, KEYIDENT, VALSTR, DATESTART, DATETERMINATE, CLIENTSELF, CLIENTUSER, "
                       "OPTIONSYS, CDCLIENTSELF, SECTION, CDCLIENTUSER, CDOPTIONS, USERNAME, VALUEFORMAT, "
                       "KEYFORMAT\nfrom GET_OPT_KEYVALS(:APPLICATION, :CDCLIENTCURRUSER, :CDCLIENTSELF, "
                       ":SECTION, :ALLUSERS, :ALLFIRMS)"));
    ValQ->setKeyField(QStringLiteral("CDOPTIONS"));
    ValQ->setCachedUpdates(true);

    // Builds one list: navigator and grid over the same query, so that they share its current row,
    // with a read-only description below. The pointer references fill the form's members, which is
    // why the same lambda serves both lists.
    const auto gridPanel = [this](const char *splitterName, QSplitter *&splitter, controls::TKivDBGrid *&grid,
                                  controls::TobDBNavigator *&navigator, QPlainTextEdit *&memo, const char *gridName,
                                  const char *navigatorName, const char *memoName, controls::TKivQuery *query) {
        splitter = new QSplitter(Qt::Vertical, GridSplitter);
        splitter->setObjectName(QLatin1String(splitterName));
        auto *top = new QWidget(splitter);
        auto *topLayout = new QVBoxLayout(top);
        topLayout->setContentsMargins(0, 0, 0, 0);
        topLayout->setSpacing(1);
        navigator = new controls::TobDBNavigator(top);
        navigator->setObjectName(QLatin1String(navigatorName));
        navigator->setFixedHeight(24);
        navigator->SetDataSource(new data::DataSource(query, this));
        topLayout->addWidget(navigator, 0, Qt::AlignLeft);
        grid = new controls::TKivDBGrid(top);
        grid->setObjectName(QLatin1String(gridName));
        grid->setQuery(query);
        grid->SetIncSearch(true);
        grid->SetEditByDefault(false);
        topLayout->addWidget(grid, 1);
        splitter->addWidget(top);
        memo = new QPlainTextEdit(splitter);
        memo->setObjectName(QLatin1String(memoName));
        memo->setReadOnly(true);
        memo->setMaximumBlockCount(0);
        splitter->addWidget(memo);
        splitter->setStretchFactor(0, 1);
        splitter->setSizes({300, 60});
        GridSplitter->addWidget(splitter);
    };
    gridPanel("SectSplitter", SectSplitter, SectionG, SectionobDBN, SectDescription, "SectionG", "SectionobDBN",
              "SectDescription", SectionQ);
    gridPanel("ValSplitter", ValSplitter, ValG, ValobDBN, KeyDescription, "ValG", "ValobDBN", "KeyDescription", ValQ);
    GridSplitter->setStretchFactor(1, 1);
    // Starting sizes: 180 + 720 make up the 900 pixels set in the constructor, and 220 + 500 below
    // divide those 720. LoadSettings replaces them where it finds stored sizes.
    MainSplitter->setSizes({180, 720});
    GridSplitter->setSizes({220, 500});

    SectionobDBN->SetButtons(kMovingButtons);
    ValobDBN->SetButtons(kValButtons);
    ValobDBN->SetConfirmDelete(true);

    SectionG->SetColumns({column("SECTION", "Секция", 90), column("DESCRIPTION", "Описание", 120),
                          column("OPTIONSYS", "Системная", 40, false), column("CDOPTIONS", "Код", 40, false),
                          column("APPLICATION", "Приложение", 60, false)});
    // A system section is drawn in red.
    SectionG->onRowColors = [this](controls::TKivDBGrid &, int row, const QString &, QColor &, QColor &foreground,
                                   QFont &) {
        // The grid asks for a colour for any row it draws, so the value is read by row number; the
        // field's own value would be that of the current row.
        const data::Field *sys = SectionQ->FindField(QStringLiteral("OPTIONSYS"));
        if (!sys || SectionQ->valueAt(row, *sys).toInt() != 1)
            return false;
        foreground = Qt::red;
        return true;
    };
    SectionG->setToolTip(QString());
    // The read-only columns do not appear in ValUpd's update statement, so something typed there
    // would not be stored.
    ValG->SetColumns({
        column("DESCRIPTION", "Описание", 150, true, true),
        column("KEYIDENT", "Ключ", 110),
        column("VALSTR", "Значение", 110),
        column("DATESTART", "Дата с ...", 70),
        column("DATETERMINATE", "Дата по ...", 70),
        column("CLIENTSELF", "Фирма (п/р)", 100, true, true),
        column("CLIENTUSER", "Сотрудник", 100, true, true),
        column("OPTIONSYS", "Системная", 40, false),
        column("CDCLIENTSELF", "Код фирмы", 40, false),
        column("SECTION", "Секция", 60, false),
        column("CDCLIENTUSER", "Код сотрудника", 40, false),
        column("CDOPTIONS", "Код", 40, false),
    });

    // A child of the viewport and not of the grid, because visualRect, which places it over a
    // cell, gives viewport coordinates.
    ME = new QLineEdit(ValG->viewport());
    ME->setObjectName(QStringLiteral("ME"));
    ME->hide();
}

void TOptConstForm::wireQueries()
{
    SectionUpd = new TScriptUpdateSQL(this);
    SectionUpd->setObjectName(QStringLiteral("SectionUpd"));
    // A section added through the procedure touches no row count the script
    // could check.
    SectionUpd->CheckRowsAffected = false;
    SectionUpd->setModifySQL({QStringLiteral("update OPTIONS_CONSTS set section = :SECTION, description = :DESCRIPTION"
                                             " where cdOptions = :OLD_CDOPTIONS;")});
    // No CDOPTIONS is passed in or read back here, so sectionAfterPost has to read the list again
    // and find the new section by its name.
    SectionUpd->setInsertSQL(
        {QStringLiteral("execute procedure OPTIONS_INSERT_SECTION_EMPTY (:APPLICATION, :SECTION, :DESCRIPTION);")});
    SectionUpd->setDeleteSQL({QStringLiteral("delete from OPTIONS_CONSTS where cdOptions = :OLD_CDOPTIONS;")});
    SectionUpd->setDataSet(SectionQ);

    ValUpd = new data::UpdateSql(this);
    ValUpd->setObjectName(QStringLiteral("ValUpd"));
    ValUpd->setModifySQL(QStringLiteral("update OPTIONS_CONSTS set KeyIdent = :KEYIDENT, ValStr = :VALSTR, "
                                        "OptionSys = :OPTIONSYS, DateStart = :DATESTART, DateTerminate = "
                                        ":DATETERMINATE\nwhere cdOptions = :OLD_CDOPTIONS"));
    ValUpd->setInsertSQL(QStringLiteral(
        "insert into OPTIONS_CONSTS (cdOptions, Application, Section, UserName, KeyIdent, ValStr, cdClientSelf, "
        "DateStart, DateTerminate, cdClientUser)\nvalues (:CDOPTIONS, :APPLICATION, :SECTION, :USERNAME, :KEYIDENT, "
        ":VALSTR, :CDCLIENTSELF, :DATESTART, :DATETERMINATE, :CDCLIENTUSER)"));
    ValUpd->setDeleteSQL(QStringLiteral("delete from OPTIONS_CONSTS where cdOptions = :OLD_CDOPTIONS"));
    ValUpd->setDataSet(ValQ);

    FirmQ = new data::Query(mainBase(), this);
    FirmQ->setObjectName(QStringLiteral("FirmQ"));
    FirmQ->setSQL(QStringLiteral("select cdClient, cdClientParent, cdSignClient, Client, ClientShort, R\n"
                                 "from Get_Firms_Options(:CDCLIENT, :CDCLIENTCURRUSER)"));
    UserNamesQ = new data::Query(mainBase(), this);
    UserNamesQ->setObjectName(QStringLiteral("UserNamesQ"));
    UserNamesQ->setSQL(QStringLiteral("select cdClientUser, ClientUser from get_all_users"));

    SectionQ->BeforePost = [this](data::DataSet &set) {
        // Refresh queries with the application in upper case, so a new section is stored the same
        // way.
        if (set.State() == data::DataSetState::Insert)
            set.FieldByName(QStringLiteral("APPLICATION"))->setAsString(OptView()->Application.toUpper());
    };
    SectionQ->AfterPost = [this](data::DataSet &) { sectionAfterPost(); };
    // Sections are never deleted here: their settings would be left without one.
    SectionQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    SectionQ->AfterScroll = [this](data::DataSet &) { sectionScrolled(); };
    // A list without rows has no row to scroll to. The key query is still opened, with an empty
    // section name, and the section description is cleared.
    SectionQ->AfterOpen = [this](data::DataSet &set) {
        if (set.IsEmpty())
            sectionScrolled();
    };

    ValQ->BeforeInsert = [this](data::DataSet &) { valBeforeInsert(); };
    ValQ->AfterInsert = [this](data::DataSet &) { valAfterInsert(); };
    ValQ->BeforePost = [this](data::DataSet &) { valBeforePost(); };
    ValQ->AfterPost = [this](data::DataSet &) { valAfterWrite(); };
    ValQ->AfterDelete = [this](data::DataSet &) { valAfterWrite(); };
    // The navigator loses its delete button in template mode; this stops a delete that starts any
    // other way.
    ValQ->BeforeDelete = [this](data::DataSet &) {
        if (EtalonBtn->isChecked())
            data::abortSilently();
    };
    // The formats must come first: UpdateMaskEdit decides from m_valueFormat and m_keyFormat,
    // which ApplyRowFormats sets for the new row.
    ValQ->AfterScroll = [this](data::DataSet &) {
        ApplyRowFormats();
        showDescriptions();
        UpdateMaskEdit();
    };
    // With no rows the format and description texts read as empty, so what the last shown row left
    // in the columns and the memo is cleared.
    ValQ->AfterOpen = [this](data::DataSet &set) {
        if (set.IsEmpty()) {
            ApplyRowFormats();
            showDescriptions();
        }
    };
    ValQ->AfterEdit = [this](data::DataSet &) { UpdateMaskEdit(); };
    ValQ->AfterCancel = [this](data::DataSet &) { ME->hide(); };

    connect(ValG->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ui::guarded(
            [this] {
                // The order is fixed. maskEditToField ignores a hidden edit, so it runs before
                // hide. UpdateMaskEdit leaves an edit that is open on the same field where it is,
                // so without the hide a move to the same column of another row would not move it.
                maskEditToField();
                ME->hide();
                UpdateMaskEdit();
            },
            this);
    });
    // QLineEdit holds this signal back until the text satisfies the input mask, so Enter does not
    // post a half-filled value.
    connect(ME, &QLineEdit::returnPressed, this, [this] {
        ui::guarded(
            [this] {
                maskEditToField();
                ME->hide();
                if (ValQ->isEditing())
                    ValQ->Post();
            },
            this);
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so showUserInChooser
    // does not start a reload.
    connect(UserNameCB, qOverload<int>(&QComboBox::activated), this,
            [this] { ui::guarded([this] { UserNameCBCloseUp(); }, this); });
    connect(ClientTV, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { ui::guarded([this, item] { fillNode(item); }, this); });
    // This signal also comes when code changes the current item, hence the m_treeBuilding test in
    // treeNodeSelected.
    connect(ClientTV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { ui::guarded([this, item] { treeNodeSelected(item); }, this); });
}

// The order matters. The user names are read before the current user is shown in them, and the
// lists must be loaded before a section can be located.
void TOptConstForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    TOptConst *view = OptView();
    if (!view)
        return;
    EtalonBtn->setEnabled(view->IsAdmin);
    EtalonMI->setEnabled(view->IsAdmin);
    SelectBtn->setEnabled(SelectMode);
    SelectMI->setEnabled(SelectMode);
    reopenUserNames();
    showUserInChooser(view->cdClientUser);
    if (!view->IsAdmin)
        makeReadOnly();
    // Both branches end in a Refresh that loads the lists: the first through EtalonBtnClick, the
    // second through treeNodeSelected at the end of BuildFirmTree. The chooser is a template list
    // for any user, administrator or not. Its switch is disabled afterwards so that the window
    // cannot leave the template mode, and it has no firm tree.
    if (SelectMode) {
        setToggle(EtalonBtn, EtalonMI, true);
        EtalonBtnClick();
        EtalonBtn->setEnabled(false);
        EtalonMI->setEnabled(false);
    } else {
        BuildFirmTree();
    }
    StatusPanels[0]->setText(QStringLiteral("Пользователь: ") + view->ClientCurrUser);
    if (!view->Section.isEmpty())
        locateSection(view->Section, true);
    ApplyRowFormats();
}

// For users who are not administrators. The queries, the grids and the navigators are each
// restricted, as each is a way to start a change. updateScopeControls tests for an administrator
// again, because it sets many of the same controls anew and would otherwise turn them back on.
void TOptConstForm::makeReadOnly()
{
    SectionQ->setReadOnly(true);
    ValQ->setReadOnly(true);
    SectionG->setEditing(false);
    ValG->setEditing(false);
    for (controls::TobDBNavigator *navigator : {SectionobDBN, ValobDBN}) {
        navigator->SetButtons(kMovingButtons);
        navigator->SetBtnWidth(22);
    }
    for (QAbstractButton *b : {CopySectBtn, CopyUserBtn, AllUsersSBtn, AllSectionSBtn, ShowRightSBtn})
        b->setEnabled(false);
    for (QAction *a : {CopySectMI, CopyUserMI, AllUsersMI, AllSectionMI, ShowRightMI})
        a->setEnabled(false);
    UserNameCB->setEnabled(false);
}

// Refilling the box loses the selected user, so Init calls showUserInChooser after it. The user's
// code travels as item data, and UserNameCBCloseUp reads it from there.
void TOptConstForm::reopenUserNames()
{
    UserNamesQ->Close();
    UserNamesQ->Open();
    UserNameCB->clear();
    for (UserNamesQ->First(); !UserNamesQ->Eof(); UserNamesQ->Next())
        UserNameCB->addItem(UserNamesQ->FieldByName(QStringLiteral("CLIENTUSER"))->AsString(),
                            UserNamesQ->FieldByName(QStringLiteral("CDCLIENTUSER"))->AsInteger());
}

void TOptConstForm::showUserInChooser(int cdClientUser)
{
    // User 0, used for common and template settings, leaves the box blank. A code that is not in
    // the list does the same, since findData then gives -1.
    UserNameCB->setCurrentIndex(cdClientUser == 0 ? -1 : UserNameCB->findData(cdClientUser));
}

void TOptConstForm::SelectMIClick()
{
    setModalResult(1);
}

void TOptConstForm::UserNameCBCloseUp()
{
    TOptConst *view = OptView();
    const int index = UserNameCB->currentIndex();
    if (!view || index < 0)
        return;
    view->cdClientUser = UserNameCB->itemData(index).toInt();
    view->ClientUser = UserNameCB->itemText(index);
    // The marks in the tree belong to the chosen user, so with rights shown the tree is built
    // again, and that ends in a Refresh. Otherwise the firms stay and the lists alone are
    // reloaded.
    if (view->ShowRights)
        BuildFirmTree();
    else
        view->Refresh();
}

// ---------------------------------------------------------------------------
// The firm tree

int TOptConstForm::nodeFirm(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kFirmRole).toInt() : kAnyFirm;
}

// Reads one level of firms below the item. openAll calls it and then expands the item, which emits
// itemExpanded and calls it again; the filled mark ends that second call before it can add the
// children twice.
void TOptConstForm::fillNode(QTreeWidgetItem *item)
{
    TOptConst *view = OptView();
    if (!item || !view || item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    FirmQ->Close();
    // The root stands for any firm and passes a typed null, not its own code 1004. An item below
    // it passes its own firm code.
    if (item->parent())
        FirmQ->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(nodeFirm(item));
    else
        FirmQ->ParamByName(QStringLiteral("CDCLIENT")).setValue(QVariant(), data::FieldType::Integer);
    FirmQ->ParamByName(QStringLiteral("CDCLIENTCURRUSER")).setAsInteger(view->cdClientUser);
    FirmQ->Open();
    const bool marks = view->ShowRights && view->IsAdmin;
    for (; !FirmQ->Eof(); FirmQ->Next()) {
        const QString name = FirmQ->FieldByName(QStringLiteral("CLIENT"))->AsString();
        const bool right = FirmQ->FieldByName(QStringLiteral("R"))->AsInteger() == 1;
        // With rights shown to an administrator, a firm "A" with R = 1 appears as "+ + + A", while
        // kNameRole keeps "A" for the status bar.
        auto *child = new QTreeWidgetItem(item, {(marks && right ? QStringLiteral("+ + + ") : QString()) + name});
        child->setData(0, kFirmRole, FirmQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger());
        child->setData(0, kNameRole, name);
        child->setChildIndicatorPolicy(FirmQ->FieldByName(QStringLiteral("CDSIGNCLIENT"))->AsInteger() == 3
                                           ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicator);
    }
    FirmQ->Close();
    // The sign to expand was set before the children were known; it goes when there are none, or
    // the item would open on nothing.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Builds the tree with its signals muted, selects the view's firm, then reports that selection
// once. The muting spares a reload for each change of the current item on the way.
void TOptConstForm::BuildFirmTree()
{
    TOptConst *view = OptView();
    if (!view)
        return;
    m_treeBuilding = true;
    try {
        ClientTV->clear();
        auto *root = new QTreeWidgetItem(ClientTV, {kAnyFirmName});
        root->setData(0, kFirmRole, kAnyFirm);
        root->setData(0, kNameRole, kAnyFirmName);
        root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // The whole tree is read at once, one query for each firm that shows the expand sign,
        // because selectFirmNode can find only items that exist. FirmQ is shared by all levels;
        // this works because fillNode has read it to the end and closed it before the recursion
        // goes deeper.
        const std::function<void(QTreeWidgetItem *)> openAll = [&](QTreeWidgetItem *item) {
            fillNode(item);
            item->setExpanded(item->childCount() > 0);
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
                    openAll(item->child(i));
        };
        openAll(root);
        // Has to precede selectFirmNode, which opens the branches down to the chosen firm;
        // afterwards it would close them again.
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setExpanded(false);
        selectFirmNode(view->cdClientSelf);
    } catch (...) {
        // Left set, the flag would make treeNodeSelected ignore the user's clicks from then on.
        m_treeBuilding = false;
        throw;
    }
    m_treeBuilding = false;
    // Called after the flag is cleared, since it returns at once while the flag is set. This is
    // where the rebuilt tree reaches the view and the lists are loaded.
    treeNodeSelected(ClientTV->currentItem());
}

// Searches depth first and takes the first match. Code 1004 matches the root at once. A firm
// missing from the tree also ends at the root, so after BuildFirmTree the view's firm becomes 1004
// and not the missing one.
void TOptConstForm::selectFirmNode(int cdClient)
{
    QTreeWidgetItem *root = ClientTV->topLevelItem(0);
    if (!root)
        return;
    QTreeWidgetItem *found = nullptr;
    const std::function<void(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) {
        if (found)
            return;
        if (nodeFirm(item) == cdClient) {
            found = item;
            return;
        }
        for (int i = 0; i < item->childCount(); ++i)
            find(item->child(i));
    };
    find(root);
    if (!found)
        found = root;
    // Opens the branches above the item so that it can be seen.
    for (QTreeWidgetItem *p = found->parent(); p; p = p->parent())
        p->setExpanded(true);
    ClientTV->setCurrentItem(found);
}

void TOptConstForm::treeNodeSelected(QTreeWidgetItem *item)
{
    TOptConst *view = OptView();
    // In the common and template modes the firm is set by updateScopeControls, and a selection in
    // the tree must not overwrite it. A null item comes when the tree is cleared.
    if (m_treeBuilding || !item || !view || GlbSBtn->isChecked() || EtalonBtn->isChecked())
        return;
    // Code and name change together and before Refresh, which puts the one into the queries and
    // the other into the status bar.
    view->cdClientSelf = nodeFirm(item);
    view->ClientSelf = item->data(0, kNameRole).toString();
    view->Refresh();
}

// ---------------------------------------------------------------------------
// The switches

void TOptConstForm::setToggle(QAbstractButton *button, QAction *item, bool on)
{
    // Neither call runs the click handler, so a caller that wants the effect of the switch calls
    // the handler too, as Init does.
    button->setChecked(on);
    item->setChecked(on);
}

void TOptConstForm::saveScope()
{
    TOptConst *view = OptView();
    // The first save wins. With user 7 and firm 25 shown, the common switch saves 7 and 25 and
    // sets 0 and 1004. Pressing the template switch as well finds a saved scope and keeps it, so
    // when both are up again 7 and 25 return; a second save would have kept 0 and 1004.
    if (m_savedScope || !view)
        return;
    m_savedScope = SavedScope{view->ClientUser, view->cdClientUser, view->cdClientSelf};
}

// Does nothing unless a scope was saved. The saved copy is cleared so that the next entry into
// either mode saves afresh.
void TOptConstForm::restoreScope()
{
    TOptConst *view = OptView();
    if (!m_savedScope || !view)
        return;
    const SavedScope saved = *m_savedScope;
    m_savedScope.reset();
    view->ClientUser = saved.userName;
    view->cdClientUser = saved.user;
    view->cdClientSelf = saved.firm;
    showUserInChooser(saved.user);
    // Both switches are already up here, so an unmuted selection would pass the test in
    // treeNodeSelected and reload the lists, which the click handler does anyway.
    m_treeBuilding = true;
    selectFirmNode(saved.firm);
    m_treeBuilding = false;
    // The firm's name is not part of the saved scope and is read from the tree, provided the
    // selected item is the saved firm and not the root taken as a fallback.
    if (QTreeWidgetItem *node = ClientTV->currentItem(); node && nodeFirm(node) == saved.firm)
        view->ClientSelf = node->data(0, kNameRole).toString();
}

// Common and template settings show the rows of user 0 for the shared firm
// or the template firm; leaving both returns to what was shown before.
void TOptConstForm::updateScopeControls()
{
    TOptConst *view = OptView();
    if (!view)
        return;
    const bool admin = view->IsAdmin;
    const bool etalon = EtalonBtn->isChecked();
    const bool glb = GlbSBtn->isChecked();
    if (etalon || glb) {
        saveScope();
        view->cdClientUser = 0;
        view->ClientUser.clear();
        // With both switches down the template firm 0 takes precedence over 1004. The common
        // switch is disabled but stays down, so lifting the template switch returns to the common
        // settings.
        view->cdClientSelf = etalon ? kTemplateFirm : kAnyFirm;
        view->ClientSelf = etalon ? QString() : kAnyFirmName;
        showUserInChooser(0);
        m_treeBuilding = true;
        // A window in select mode has no tree items, so the root can be missing.
        if (QTreeWidgetItem *root = ClientTV->topLevelItem(0)) {
            for (int i = 0; i < root->childCount(); ++i)
                root->child(i)->setExpanded(false);
            ClientTV->setCurrentItem(root);
        }
        m_treeBuilding = false;
    } else {
        restoreScope();
    }
    // For an administrator in common mode, scoped is true and etalon false: the user box, the tree
    // and the rights switch are off, while copying, editing and the switches for users, firms and
    // sections stay on. In template mode those go off too and the whole left panel is hidden.
    const bool scoped = etalon || glb;
    UserNameCB->setEnabled(!scoped && admin);
    ClientTV->setEnabled(!scoped);
    ShowRightSBtn->setEnabled(!scoped && admin);
    ShowRightMI->setEnabled(!scoped && admin);
    GlbSBtn->setEnabled(!etalon);
    GlbMI->setEnabled(!etalon);
    AllFirmsSBtn->setEnabled(!etalon);
    AllFirmsMI->setEnabled(!etalon);
    for (QAbstractButton *b : {AllUsersSBtn, AllSectionSBtn, CopySectBtn, CopyUserBtn})
        b->setEnabled(!etalon && admin);
    for (QAction *a : {AllUsersMI, AllSectionMI, CopySectMI, CopyUserMI})
        a->setEnabled(!etalon && admin);
    setValNavigatorFull(!etalon && admin);
    ParamPanel->setVisible(!etalon);
}

void TOptConstForm::setValNavigatorFull(bool full)
{
    ValobDBN->SetButtons(full ? kValButtons : kMovingButtons);
}

// The scope has to change before Refresh reads it, since updateScopeControls itself loads nothing.
// EtalonBtnClick follows the same order.
void TOptConstForm::GlbSBtnClick()
{
    GlbMI->setChecked(GlbSBtn->isChecked());
    updateScopeControls();
    OptView()->Refresh();
}

void TOptConstForm::EtalonBtnClick()
{
    EtalonMI->setChecked(EtalonBtn->isChecked());
    updateScopeControls();
    OptView()->Refresh();
}

void TOptConstForm::AllUsersSBtnClick()
{
    AllUsersMI->setChecked(AllUsersSBtn->isChecked());
    // The box is hidden but the view keeps its user, so lifting the switch shows the same user's
    // settings again.
    UserNameCB->setVisible(!AllUsersSBtn->isChecked());
    OptView()->Refresh();
}

void TOptConstForm::AllFirmsSBtnClick()
{
    AllFirmsMI->setChecked(AllFirmsSBtn->isChecked());
    // The tree keeps its current item and the view its firm; Refresh sends 1004 to the key query
    // in place of that firm while the switch is down.
    ClientTV->setVisible(!AllFirmsSBtn->isChecked());
    OptView()->Refresh();
}

void TOptConstForm::AllSectionSBtnClick()
{
    AllSectionMI->setChecked(AllSectionSBtn->isChecked());
    OptView()->Refresh();
}

void TOptConstForm::ShowRightSBtnClick()
{
    ShowRightMI->setChecked(ShowRightSBtn->isChecked());
    // Set before the rebuild because fillNode reads it to decide on the marks. The rebuild ends in
    // the Refresh, so none is called here.
    OptView()->ShowRights = ShowRightSBtn->isChecked();
    BuildFirmTree();
}

void TOptConstForm::CopySectBtnClick()
{
    runCopy(false);
}

void TOptConstForm::CopyUserBtnClick()
{
    runCopy(true);
}

// Runs the copy window and, if it returns true, shows the user who received the settings.
// Otherwise the shown scope stays as it was.
void TOptConstForm::runCopy(bool copyAll)
{
    TOptConst *view = OptView();
    if (!view)
        return;
    int targetUser = 0;
    QString targetSection;
    if (!RunSettingsCopy(view->Application, copyAll, fieldText(*SectionQ, QStringLiteral("SECTION")),
                         view->cdClientUser, targetUser, targetSection))
        return;
    view->cdClientUser = targetUser;
    showUserInChooser(targetUser);
    // The name comes from the box, so a target user missing from it leaves ClientUser unchanged.
    if (const int index = UserNameCB->findData(targetUser); index >= 0)
        view->ClientUser = UserNameCB->itemText(index);
    // The reload comes first, because the target section may be new to the list. Refresh goes back
    // to the section shown before, and the search below then moves to the target.
    view->Refresh();
    if (!targetSection.isEmpty())
        locateSection(targetSection, true);
}

// ---------------------------------------------------------------------------
// Sections and settings

void TOptConstForm::locateSection(const QString &section, bool ignoreCase)
{
    if (SectionQ->Active())
        SectionQ->Locate(QStringLiteral("SECTION"), section, ignoreCase ? data::LocateCaseInsensitive : 0);
}

void TOptConstForm::sectionScrolled()
{
    // While a section row is being edited the keys on screen are left alone. After the post
    // sectionAfterPost reads the list again, and the scroll that follows loads them.
    if (SectionQ->isEditing())
        return;
    // Ties the key list to the section list: SECTION is replaced here in upper case, and the other
    // parameters keep what Refresh set.
    ValQ->Close();
    ValQ->ParamByName(QStringLiteral("SECTION")).setAsString(fieldText(*SectionQ, QStringLiteral("SECTION")).toUpper());
    ValQ->Open();
    SectDescription->setPlainText(fieldText(*SectionQ, QStringLiteral("DESCRIPTION")));
}

// A section change is written at once. A failed write keeps the change
// pending and goes to the exception window: reporting it as done would lose
// it when the list is read again.
void TOptConstForm::sectionAfterPost()
{
    // Taken before the list is read again, and the name is used because the code of a new section
    // is not known here.
    const QString section = fieldText(*SectionQ, QStringLiteral("SECTION"));
    commitCached(*SectionQ);
    reopen(*SectionQ);
    SectionQ->Locate(QStringLiteral("SECTION"), section);
}

// Runs before the new row exists, so an abort leaves nothing to undo. The choice waits in
// m_newSection and m_newKey until valAfterInsert has a row to put it in.
void TOptConstForm::valBeforeInsert()
{
    TOptConst *view = OptView();
    if (!view)
        data::abortSilently();
    // The chooser gets the shown firm, but its select mode replaces that by the template firm, so
    // the keys offered are those of the template.
    auto chooser = CreateOptConstChooser(view->Application, view->Date, view->cdClientSelf,
                                         fieldText(*SectionQ, QStringLiteral("SECTION")));
    if (!chooser->Execute())
        data::abortSilently();
    const rtl::Variant section = chooser->Values().GetValue(QStringLiteral("SECTION"));
    const rtl::Variant key = chooser->Values().GetValue(QStringLiteral("KEYIDENT"));
    // StoreSelection gives Null for an empty list and an empty string for an empty field; a
    // setting needs both names, so either case ends the insert.
    if (section.isNull() || section.isEmpty() || key.isNull() || key.isEmpty())
        data::abortSilently();
    m_newSection = section.toString();
    m_newKey = key.toString();
}

void TOptConstForm::valAfterInsert()
{
    ValQ->FieldByName(QStringLiteral("SECTION"))->setAsString(m_newSection);
    ValQ->FieldByName(kKeyField)->setAsString(m_newKey);
    // Posting at once runs valBeforePost, which gives the row its code, firm, user and dates, and
    // then valAfterWrite, which stores it and reads the list again. The steps below work on the
    // stored row.
    ValQ->Post();
    // The chosen section can differ from the current one; moving to it loads its keys through
    // sectionScrolled. If the list does not have it yet, the list is read again, as the new
    // setting may have brought the section in.
    if (!SectionQ->Locate(QStringLiteral("SECTION"), m_newSection, data::LocateCaseInsensitive)) {
        reopen(*SectionQ);
        SectionQ->Locate(QStringLiteral("SECTION"), m_newSection, data::LocateCaseInsensitive);
    }
    ValQ->Locate(kKeyField, m_newKey, data::LocateCaseInsensitive);
    // Puts the cursor on the value column, so the user can type the value right after choosing the
    // key.
    if (const int index = ValG->IndexOfField(kValueField, true); index >= 0 && ValG->dataModel()) {
        for (int c = 0; c < ValG->dataModel()->columnCount(); ++c)
            if (const controls::TKivColumnDesc *desc = ValG->columnOfModel(c);
                desc && desc->FieldName.compare(kValueField, Qt::CaseInsensitive) == 0)
                ValG->setSelectedColumn(c);
    }
    ValG->setFocus();
    // Comes after the column is selected, because AfterEdit calls UpdateMaskEdit, which looks at
    // the selected column.
    ValQ->Edit();
}

void TOptConstForm::valBeforePost()
{
    TOptConst *view = OptView();
    if (!view)
        return;
    // Just a new row gets a code, firm, user and dates. An edited row keeps its own, which matters
    // when the rows of other users or firms are listed.
    if (ValQ->State() == data::DataSetState::Insert) {
        ValQ->FieldByName(QStringLiteral("CDOPTIONS"))->setAsInteger(NextKey(QStringLiteral("OPTIONS_CONSTS"), 1));
        // The same choice as the firm parameter in Refresh: with firm 25 shown the row gets 25,
        // and with the all-firms switch down it gets 1004.
        ValQ->FieldByName(QStringLiteral("CDCLIENTSELF"))
            ->setAsInteger(AllFirmsSBtn->isChecked() ? kAnyFirm : view->cdClientSelf);
        ValQ->FieldByName(QStringLiteral("CDCLIENTUSER"))->setAsInteger(view->cdClientUser);
        // User 0 means a setting common to all users, so no user name is stored with it.
        if (view->cdClientUser != 0)
            ValQ->FieldByName(QStringLiteral("USERNAME"))->setAsString(view->ClientUser);
        // The table has no empty validity: the start of time and "no end".
        if (data::Field *start = ValQ->FieldByName(QStringLiteral("DATESTART")); start->IsNull())
            start->setValue(QDate(1900, 1, 1));
        // This is day zero of Delphi dates and lies before the start date above, so it works as a
        // mark and must not be compared as a real end.
        if (data::Field *end = ValQ->FieldByName(QStringLiteral("DATETERMINATE")); end->IsNull())
            end->setValue(QDate(1899, 12, 30));
    }
    // Text still in the mask edit has not reached the field yet; a post from the navigator would
    // store the old value without this.
    if (MaskEditActive())
        maskEditToField();
}

void TOptConstForm::valAfterWrite()
{
    // Read before the list is reopened. After a post it is the code of the written row, after a
    // delete that of the row now current, so the cursor stays nearby. It is null once the list is
    // empty.
    const QVariant key = fieldValue(*ValQ, QStringLiteral("CDOPTIONS"));
    commitCached(*ValQ);
    reopen(*ValQ);
    if (!key.isNull())
        ValQ->Locate(QStringLiteral("CDOPTIONS"), key);
}

void TOptConstForm::showDescriptions()
{
    KeyDescription->setPlainText(fieldText(*ValQ, QStringLiteral("DESCRIPTION")));
}

// ---------------------------------------------------------------------------
// Formats and the mask edit

void TOptConstForm::ApplyRowFormats()
{
    // The formats belong to a row but are applied to a whole grid column, so they are set again as
    // the current row changes.
    const QString value = fieldText(*ValQ, QStringLiteral("VALUEFORMAT"));
    const QString key = fieldText(*ValQ, QStringLiteral("KEYFORMAT"));
    applyFormatTo(kValueField, value, m_appliedValueFormat, m_valueFormat);
    applyFormatTo(kKeyField, key, m_appliedKeyFormat, m_keyFormat);
}

// Turns the format text of the current row into the settings of one grid column and keeps the
// parsed form in format for the mask edit.
void TOptConstForm::applyFormatTo(const QString &fieldName, const QString &text, QString &applied, OptFormat &format)
{
    // Neighbouring rows often share a format; this spares the grid new columns on such a move.
    if (text == applied)
        return;
    applied = text;
    format = parseOptFormat(text);
    // A copy is changed and handed back through SetColumns below, so the other columns keep their
    // settings.
    std::vector<controls::TKivColumnDesc> columns = ValG->Columns();
    const int index = ValG->IndexOfField(fieldName, false);
    if (index < 0)
        return;
    controls::TKivColumnDesc &c = columns[size_t(index)];
    // Clears what the previous row's format left behind. Without it a plain row reached after a
    // row with a pick list would still offer that list.
    c.Kind = controls::ColumnKind::Simple;
    c.Reference.clear();
    c.KeyFieldName.clear();
    c.RefDirectInput = false;
    c.RefValIsCdVal = false;
    c.PickList.clear();
    // The mask edit stands in for the cell editor of a masked column.
    c.ReadOnly = format.kind == OptFormat::Kind::Simple;
    switch (format.kind) {
    case OptFormat::Kind::Reference:
        c.Kind = controls::ColumnKind::Reference;
        c.Reference = format.reference;
        c.RefDirectInput = true;
        c.RefValIsCdVal = format.refValIsCdVal;
        break;
    case OptFormat::Kind::PickList:
        c.Kind = controls::ColumnKind::PickList;
        c.PickList = format.pickList;
        break;
    case OptFormat::Kind::Simple:
    case OptFormat::Kind::Plain:
        break;
    }
    // The open edit still has the old mask, so it is closed. The scroll handler calls
    // UpdateMaskEdit afterwards, which opens it again where the new format needs it.
    if (m_maskField == fieldName) {
        ME->hide();
        m_maskField.clear();
    }
    ValG->SetColumns(columns);
}

bool TOptConstForm::MaskEditActive() const
{
    // isHidden looks at the edit's own state. isVisible would also be false while the window
    // itself is not shown.
    return !ME->isHidden();
}

// Opens the mask edit over the current cell when three things hold: the column is VALSTR or
// KEYIDENT, its format is Simple, and the row is being edited. It is called after a scroll, a
// change of cell and the start of an edit.
void TOptConstForm::UpdateMaskEdit()
{
    const controls::TKivColumnDesc *column = ValG->columnOfModel(ValG->selectedColumn());
    const QString field = column ? column->FieldName.toUpper() : QString();
    const OptFormat *format = field == kValueField ? &m_valueFormat : field == kKeyField ? &m_keyFormat : nullptr;
    if (!format || format->kind != OptFormat::Kind::Simple || !ValQ->isEditing()) {
        if (!MaskEditActive())
            m_maskField.clear();
        return;
    }
    // An edit already open on this field holds what the user has typed; going on would replace
    // that with the stored value.
    if (MaskEditActive() && m_maskField == field)
        return;
    m_maskField = field;
    // The mask goes first, so that the stored text is fitted into it.
    ME->setInputMask(format->inputMask);
    ME->setText(fieldText(*ValQ, field));
    QModelIndex cell = ValG->currentIndex();
    // Without a valid current cell the place is worked out from the query's row and the selected
    // column; a row of -1 becomes 0.
    if (!cell.isValid() && ValG->dataModel())
        cell = ValG->dataModel()->index(qMax(0, ValQ->currentRow()), ValG->selectedColumn());
    ME->setGeometry(ValG->visualRect(cell));
    ME->show();
    ME->setFocus();
}

// Copies the typed text into the field. It does nothing unless the edit is open and the row is
// being edited, so it can be called on a change of cell, on Enter and before a post alike.
void TOptConstForm::maskEditToField()
{
    if (!MaskEditActive() || m_maskField.isEmpty() || !ValQ->isEditing())
        return;
    // Equal text is not assigned, so leaving a cell without typing does not touch the field.
    if (data::Field *f = ValQ->FindField(m_maskField); f && f->AsString() != ME->text())
        f->setAsString(ME->text());
}

// ---------------------------------------------------------------------------
// Layout

void TOptConstForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    const auto load = [&Node](controls::TKivDBGrid *grid, controls::TKivQuery *query, const char *name) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, query, QLatin1String(name));
        grid->applyLayoutDesc(layout);
    };
    load(SectionG, SectionQ, "SectionG");
    load(ValG, ValQ, "ValG");
    // A missing size reads as 0, and the tests below then keep the sizes set in buildGrids. The
    // two grid widths are used only as a pair.
    const int param = controls::ReadXmlInt(Node, QStringLiteral("ParamPanel_Width"), 0);
    const int sections = controls::ReadXmlInt(Node, QStringLiteral("SectionG_Width"), 0);
    const int values = controls::ReadXmlInt(Node, QStringLiteral("ValG_Width"), 0);
    const int sectDescription = controls::ReadXmlInt(Node, QStringLiteral("SectDescription_Height"), 0);
    const int keyDescription = controls::ReadXmlInt(Node, QStringLiteral("KeyDescription_Height"), 0);
    // In a window 900 wide a stored 180 gives 180 and 720. A stored 750 would leave 150, which is
    // raised to 200 so that the grids do not vanish.
    if (param > 0)
        MainSplitter->setSizes({param, qMax(200, width() - param)});
    if (sections > 0 && values > 0)
        GridSplitter->setSizes({sections, values});
    // The same idea for heights: in a window 560 high a stored 60 gives 500 and 60, and a stored
    // 520 leaves the grid the minimum of 60.
    if (sectDescription > 0)
        SectSplitter->setSizes({qMax(60, height() - sectDescription), sectDescription});
    if (keyDescription > 0)
        ValSplitter->setSizes({qMax(60, height() - keyDescription), keyDescription});
}

void TOptConstForm::SaveSettings(controls::XmlNode &Node)
{
    // Cleared before the base class writes, because afterwards this would drop its values too.
    // Without it, entries from an earlier save could remain in the node.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    // The names written here must match those read in LoadSettings; under another name a size
    // would read as 0 and be ignored.
    controls::WriteXmlInt(Node, QStringLiteral("SectionG_Width"), SectionG->width());
    controls::WriteXmlInt(Node, QStringLiteral("ValG_Width"), ValG->width());
    controls::WriteXmlInt(Node, QStringLiteral("ParamPanel_Width"), ParamPanel->width());
    controls::WriteXmlInt(Node, QStringLiteral("SectDescription_Height"), SectDescription->height());
    controls::WriteXmlInt(Node, QStringLiteral("KeyDescription_Height"), KeyDescription->height());
    controls::SaveGridLayoutNode(Node, SectionG->layoutDesc(), SectionQ, QStringLiteral("SectionG"));
    controls::SaveGridLayoutNode(Node, ValG->layoutDesc(), ValQ, QStringLiteral("ValG"));
}

} // namespace shell
