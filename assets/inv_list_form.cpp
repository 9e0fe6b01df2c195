#include "assets/inv_list_form.h"

#include "assets/asset_common.h"
#include "assets/cars_run_m.h"
#include "assets/inv_list.h"
#include "assets/reference_module.h"
#include "assets/rest_form_dlg.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace assets {

namespace {

constexpr int kNavy = 0x800000; // BGR, as the stored layouts keep colours

// The columns a user may edit in the grid (when the edits are applied).
bool editable(const QString &field)
{
    static const QStringList fields{QStringLiteral("DATEINTRO"),
                                    QStringLiteral("COSTBALANS"),
                                    QStringLiteral("COST_VIRGIN"),
                                    QStringLiteral("RESTSUM"),
                                    QStringLiteral("USEFULLTIMEINMONTHS"),
                                    QStringLiteral("WEARBU2002"),
                                    QStringLiteral("WEARNUSTART"),
                                    QStringLiteral("CDSIGNINV"),
                                    QStringLiteral("KIND_CREDIT"),
                                    QStringLiteral("METAL"),
                                    QStringLiteral("SHOP_TMP"),
                                    QStringLiteral("CDCLIENT")};
    return fields.contains(field, Qt::CaseInsensitive);
}

std::vector<controls::TKivColumnDesc> registerColumns(bool edits)
{
    std::vector<controls::TKivColumnDesc> columns{
        detail::column("CDMAIN", "Код инв.карт.", 60, true),
        detail::column("SORTNAMED", "Инв.№", 90, true),
        detail::column("OBOZN", "Наименование", 220, true),
        detail::column("DATEINTRO", "Дата ввода", 75, true),
        detail::column("CLIENT", "Подразделение", 140, true),
        detail::column("COSTBALANS", "Балансовая стоимость", 100, true),
        detail::column("USEFULLTIMEINMONTHS", "Срок пол.исп.(мес.)", 70, true),
        detail::column("CDSIGNINV", "Тип инв.карт.", 50, true),
        detail::column("CDECONOMY", "Код х/о", 50, true),
        detail::column("CODEOKOF", "Шифр ОКОФ", 70, true),
        detail::column("CLIENTSHORT", "Цех (кратко)", 90, true),
        detail::column("REPAIRDATE", "Дата ремонта", 75, true),
        detail::column("MODEL", "Модель", 90, true),
        detail::column("SERIALNUM", "Заводской №", 90, true),
        detail::column("KIND_CREDIT", "0-пр., 1-косв.", 50, true),
        detail::column("SHOP_TMP", "Цех (врем.)", 70, true),
    };
    // Grouped as erpdesk groups its sums, so a building's cost reads at a glance.
    columns[5].DisplayFormat = QStringLiteral(",0.00");
    for (const char *hidden :
         {"NAMED",    "CDMSH",       "CDMSHMAIN", "MSH",      "COST_VIRGIN", "RESTSUM",    "USEFULLTIME", "DATELIQUID",
          "MAF",      "FLAGCONS",    "CONSDATE",  "DEBET",    "CREDIT",      "WEARBU2002", "WEARNUSTART", "CDMAINGROUP",
          "CDCLIENT", "CDCLIENTMAF", "MOBSIGN",   "MOBGROUP", "PLACE",       "CDBLNACC",   "CORPUS",      "CDEQUIPKIND",
          "CDAMOR",   "CONSGROUP",   "TIMEFREE",  "NORMAM",   "AMOR",        "METAL",      "CDOS_GROUP",  "OSGROUP"})
        columns.push_back(detail::column(hidden, hidden, 64, true, false));
    static const std::map<QString, QString> titles{
        {QStringLiteral("NAMED"), QStringLiteral("Инв.№ (для отбора)")},
        {QStringLiteral("RESTSUM"), QStringLiteral("Первонач.аморт.")},
        {QStringLiteral("USEFULLTIME"), QStringLiteral("Срок пол.исп.(год)")},
        {QStringLiteral("MAF"), QStringLiteral("МОЛ")},
        {QStringLiteral("WEARBU2002"), QStringLiteral("Износ на 01.01.2002")},
        {QStringLiteral("WEARNUSTART"), QStringLiteral("Нач.износ в НУ")},
        {QStringLiteral("PLACE"), QStringLiteral("№ карточки")},
        {QStringLiteral("METAL"), QStringLiteral("Металлолом")},
    };
    for (controls::TKivColumnDesc &c : columns) {
        if (const auto it = titles.find(c.FieldName); it != titles.end())
            c.TitleCaption = it->second;
        c.ReadOnly = !(edits && editable(c.FieldName));
    }
    return columns;
}

controls::TKivDrawConditionDesc navyRule(const QString &condition, bool bold, const QString &comment)
{
    controls::TKivDrawConditionDesc rule;
    rule.Condition = condition;
    rule.DefaultFont = false;
    rule.Font.color = kNavy;
    rule.Font.bold = bold;
    rule.Comment = comment;
    return rule;
}

} // namespace

TInvListForm::TInvListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("InvListForm"));
    setWindowTitle(QStringLiteral("Инвентарные карточки"));
    resize(820, 480);

    ListQ->setSQL(QStringLiteral("select * from SELECT_INVLIST (:cdClientSelf, :cdSignInv, :cdSignInvGr, :pLiq, "
                                 ":pEcon, :pConserv, :pGroup)"));
    ListQ->setKeyField(QStringLiteral("CDMAIN"));
    ListUpd->setModifySQL(QStringLiteral(
        "update EquipRef set RestSum = :RestSum, DateIntro = :DateIntro, UsefullTimeInMonths = :UsefullTimeInMonths, "
        "WearBU2002 = :WearBU2002, WearNUStart = :WearNUStart, cdMainGroup = :cdMainGroup where cdMain = "
        ":old_cdMain;"));
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    ListQ->AfterPost = [this](data::DataSet &) { ListQAfterPost(); };
    // The base's double click presses the navigator's edit, which here
    // would only put the row into grid editing.
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ListGrDblClick(); }, this); };
    ListGr->SetColumns(registerColumns(false));
    ListGr->SetDrawConditions({
        navyRule(QStringLiteral("(Поле_Целое('cdMainGroup') <> 0) and (Поле_Целое('cdMain') <> "
                                "Поле_Целое('cdMainGroup'))"),
                 false, QStringLiteral("Состоит в Групповой ИК")),
        navyRule(QStringLiteral("Поле_Целое('cdSignInv') >= 100"), true, QStringLiteral("Групповая ИК")),
    });

    LoadQ = new data::Query(this);
    if (shell::DrugDataModule)
        LoadQ->setConnection(&shell::DrugDataModule->MainBase());
    LoadQ->setObjectName(QStringLiteral("LoadQ"));
    LoadQ->setSQL(QStringLiteral("execute procedure Add_OS_Movelist_InvCard (:cdDocum, :cdMain)"));

    const auto button = [this](const char *name, const char *hint, const char *glyph) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph));
        addSpeedButton(b);
        return b;
    };
    EditSBtn = button("EditSBtn", "Редактировать инвентарную карточку", "Edit");
    NewSBtn = button("NewSBtn", "Новая Инвентарная карточка", "New");
    CopySBtn = button("CopySBtn", "Копировать инвентарную карточку", "Copy");
    DelSBtn = button("DelSBtn", "Удалить документ <Ctrl+Delete>", "Delete");
    FirmSBtn = button("FirmSBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    const auto on = [this](QAbstractButton *b, void (TInvListForm::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    on(EditSBtn, &TInvListForm::EditSBtnClick);
    on(NewSBtn, &TInvListForm::NewSBtnClick);
    on(CopySBtn, &TInvListForm::CopySBtnClick);
    on(DelSBtn, &TInvListForm::DelSBtnClick);
    on(FirmSBtn, &TInvListForm::FirmSBtnClick);
    auto *deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    deleteKey->setShortcutContext(Qt::WindowShortcut);
    addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] {
                if (DelSBtn->isEnabled())
                    DelSBtnClick();
            },
            this);
    });

    const auto item = [](QMenu *menu, const char *name, const char *caption, bool checkable = false) {
        QAction *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    const auto onItem = [this](QAction *a, const std::function<void()> &body) {
        connect(a, &QAction::triggered, this, [this, body] { ui::guarded(body, this); });
    };
    // "Параметры": the state filter is a radio group whose checked item, when
    // clicked, unchecks and leaves the filter as it was.
    QAction *firstParam = ParamsMI->actions().value(0);
    auto *filters = new QMenu(this);
    LiqOnMI = item(filters, "LiqOnMI", "Эксплуатируемые", true);
    LiquidMI = item(filters, "LiquidMI", "Ликвидированные", true);
    AllMI = item(filters, "AllMI", "Все", true);
    ConservSep = filters->addSeparator();
    ConservMI = item(filters, "ConservMI", "Законсервированные", true);
    EconMI = item(filters, "EconMI", "Без хоз.операции", true);
    GroupSep = filters->addSeparator();
    GroupMI = item(filters, "GroupMI", "Раскрыть Группы", true);
    QAction *paramsSep = filters->addSeparator();
    for (QAction *a : filters->actions())
        ParamsMI->insertAction(firstParam, a);
    ParamsMI->insertAction(firstParam, paramsSep);
    LiqOnMI->setChecked(true);
    onItem(LiqOnMI, [this] { LiqItemClick(LiqOnMI, 2); });
    onItem(LiquidMI, [this] { LiqItemClick(LiquidMI, 1); });
    onItem(AllMI, [this] { LiqItemClick(AllMI, 0); });
    onItem(ConservMI, [this] {
        if (TInvList *v = InvList())
            v->SetConserv(ConservMI->isChecked() ? 1 : 0);
    });
    onItem(EconMI, [this] {
        if (TInvList *v = InvList())
            v->SetEcon(EconMI->isChecked() ? 1 : 0);
    });
    onItem(GroupMI, [this] {
        if (TInvList *v = InvList())
            v->SetGroup(GroupMI->isChecked() ? 1 : 0);
    });

    FirmMI = new QAction(QStringLiteral("Фирма"), this);
    FirmMI->setObjectName(QStringLiteral("FirmMI"));
    menuBar()->insertAction(ParamsMI->menuAction(), FirmMI);
    onItem(FirmMI, [this] { FirmSBtnClick(); });

    ServiceMI = new QMenu(QStringLiteral("Сервис"), this);
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    RestMI = item(ServiceMI, "RestMI", "Остатки");
    onItem(RestMI, [this] { RestMIClick(); });
    CarsMI = new QAction(QStringLiteral("Автомобили"), this);
    CarsMI->setObjectName(QStringLiteral("CarsMI"));
    onItem(CarsMI, [this] { CarsMIClick(); });
    AmortMI = new QMenu(QStringLiteral("Амортизация"), this);
    AmortMI->setObjectName(QStringLiteral("AmortMI"));
    const auto firmKind = [this] {
        TInvList *v = InvList();
        return QVariantList{v ? v->cdClientSelf() : 0, v ? v->cdSignInv() : 0};
    };
    const auto allKind = [this] { return QVariantList{-1, InvList() ? InvList()->cdSignInv() : 0}; };
    AmCalcMI =
        entryItem(AmortMI, "AmCalcMI", QStringLiteral("Начислить"), QStringLiteral("RunAmCalc"), false, firmKind);
    DelAmortMI =
        entryItem(AmortMI, "DelAmortMI", QStringLiteral("Удалить"), QStringLiteral("DeleteAmort"), false, [this] {
            TInvList *v = InvList();
            return QVariantList{v ? v->cdClientSelf() : 0, v ? v->cdSignInv() : 0, -1};
        });
    AmortSep = AmortMI->addSeparator();
    CorrectTaxMI = entryItem(AmortMI, "CorrectTaxMI", QStringLiteral("Корректировка налог.аморт."),
                             QStringLiteral("CorrectTaxAmort"), false, [] { return QVariantList{-1}; });
    ResetPostsMI = entryItem(AmortMI, "ResetPostsMI", QStringLiteral("Пересчет проводок"),
                             QStringLiteral("ResetAssetPosts"), false, allKind);
    CalcWearNUMI = entryItem(AmortMI, "CalcWearNUMI", QStringLiteral("Рассчитать начальный износ в НУ"),
                             QStringLiteral("CalcWearNU"), false, allKind);
    menuBar()->insertMenu(PrintMI->menuAction(), ServiceMI);
    menuBar()->insertAction(PrintMI->menuAction(), CarsMI);
    menuBar()->insertMenu(PrintMI->menuAction(), AmortMI);

    // The printed lists belong to the report modules; each takes the list's
    // firm and kind.
    PrintMI->addSeparator();
    const auto print = [&](const char *name, const char *caption, const char *entry) {
        return entryItem(PrintMI, name, QString::fromUtf8(caption), QLatin1String(entry), false, firmKind);
    };
    PrintAvailMI = print("PrintAvailMI", "Ведомость наличия объектов", "PrintAvail");
    PrintAvailA4MI = print("PrintAvailA4MI", "Ведомость наличия объектов (А4)", "PrintAvailA4");
    PrintByClassMI = print("PrintByClassMI", "Ведомость наличия по классам", "PrintAvailByKind");
    PrintByGroupMI = print("PrintByGroupMI", "Ведомость наличия по группам", "PrintAvailByGroup");
    PrintInventMI = print("PrintInventMI", "Инвентаризационная ведомость", "PrintInventVed");
    PrintBookMI = print("PrintBookMI", "Инвентарная книга", "PrintInvBook");
    PrintYearAmortMI = entryItem(PrintMI, "PrintYearAmortMI", QStringLiteral("Ведомость годовой амортизации"),
                                 QStringLiteral("RunAmortNA"), false,
                                 [this] { return QVariantList{InvList() ? InvList()->cdSignInv() : 0}; });

    detail::addStatusPanels(*this, FirmPanel, CountPanel);
}

TInvListForm::~TInvListForm()
{
    ListQ->AfterOpen = nullptr;
    ListQ->AfterPost = nullptr;
}

TInvList *TInvListForm::InvList() const
{
    return dynamic_cast<TInvList *>(View());
}

QAction *TInvListForm::entryItem(QMenu *menu, const char *name, const QString &caption, const QString &entry,
                                 bool isView, const std::function<QVariantList()> &args)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    m_entries.append({a, entry});
    connect(a, &QAction::triggered, this, [this, entry, isView, args] {
        ui::guarded(
            [&] {
                views::TEntryPoints &points = views::TEntryPoints::instance();
                if (isView)
                    views::TView::Show(points.MakeView(entry, args()));
                else
                    points.Invoke(entry, args());
            },
            this);
    });
    return a;
}

void TInvListForm::hideItem(QAction *item, bool disable)
{
    item->setVisible(false);
    if (disable) {
        item->setEnabled(false);
        m_kindDisabled.append(item);
    }
}

void TInvListForm::Init(bool SelectMode, bool &Cancel)
{
    TInvList *view = InvList();
    const int kind = view ? view->cdSignInv() : 0;
    m_editsApplied =
        shell::DBIni
        && shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("InvLstOSExclusiv"), 0) == 1;
    ListGr->SetColumns(registerColumns(m_editsApplied));
    RefreshList();
    m_selectModeDisabled.clear();
    if (SelectMode) {
        for (QAbstractButton *b : {EditSBtn, NewSBtn, DelSBtn, CopySBtn, FirmSBtn})
            b->setEnabled(false);
        m_selectModeDisabled = {FirmMI, ServiceMI->menuAction(), RestMI,
                                CarsMI, AmortMI->menuAction(),   PrintMI->menuAction()};
    }
    for (QAction *a : {FirmMI, ServiceMI->menuAction(), RestMI, CarsMI, AmortMI->menuAction(), PrintMI->menuAction()})
        a->setEnabled(!SelectMode);
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    HelpMI->setText(QStringLiteral("Реестр инвентарных карточек ") + detail::kindSuffix(kind));
    QString group = QStringLiteral("InvLstOSMain");
    if (kind == 1) {
        for (QAction *a : {ConservMI, GroupMI})
            hideItem(a, true);
        for (QAction *a : {ConservSep, GroupSep, CarsMI})
            hideItem(a, false);
        for (QAction *a : {CorrectTaxMI, ResetPostsMI, CalcWearNUMI})
            hideItem(a, true);
        hideItem(AmortSep, false);
        for (QAction *a : {PrintByClassMI, PrintByGroupMI, PrintInventMI, PrintBookMI})
            hideItem(a, true);
        group = QStringLiteral("InvLstNAMain");
    } else if (kind == 2) {
        for (QAction *a : {ConservMI, EconMI})
            hideItem(a, true);
        for (QAction *a : {ConservSep, GroupSep, CarsMI, AmortSep})
            hideItem(a, false);
        for (QAction *a : {CorrectTaxMI, ResetPostsMI, CalcWearNUMI})
            hideItem(a, false);
        AmortMI->setTitle(QStringLiteral("Обработка"));
        AmCalcMI->setText(QStringLiteral("Обработать документы"));
        DelAmortMI->setText(QStringLiteral("Аннулировать результаты"));
        for (QAction *a : {PrintAvailMI, PrintByClassMI, PrintByGroupMI, PrintInventMI, PrintYearAmortMI})
            hideItem(a, true);
        group = QStringLiteral("InvLstMCMain");
    }
    views::TEntryPoints &points = views::TEntryPoints::instance();
    if (points.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        points.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                      {QVariant::fromValue<QObject *>(menuBar()), group});
    UpdateActions();
}

void TInvListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!EditSBtn)
        return; // the base's constructor asks before this form's parts exist
    setButtonsFromData();
    views::TEntryPoints &points = views::TEntryPoints::instance();
    for (const auto &[item, entry] : m_entries) {
        const bool registered = points.HasView(entry) || points.HasCall(entry);
        item->setEnabled(registered && !m_kindDisabled.contains(item));
        item->setStatusTip(registered ? QString() : views::notAvailableText());
    }
}

void TInvListForm::setButtonsFromData()
{
    // What Init disabled for a choice stays disabled after a reopen.
    if (SelectMode())
        return;
    const bool open = ListQ->Active();
    NewSBtn->setEnabled(open);
    EditSBtn->setEnabled(NewSBtn->isEnabled() && !ListQ->IsEmpty());
    DelSBtn->setEnabled(EditSBtn->isEnabled());
    CopySBtn->setEnabled(EditSBtn->isEnabled());
}

void TInvListForm::RefreshList()
{
    TInvList *view = InvList();
    if (!view)
        return;
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdClientSelf")).setValue(view->cdClientSelf());
    ListQ->ParamByName(QStringLiteral("cdSignInv")).setValue(view->cdSignInv());
    ListQ->ParamByName(QStringLiteral("cdSignInvGr")).setValue(view->cdSignInvGr());
    ListQ->ParamByName(QStringLiteral("pLiq")).setValue(view->pLiq());
    ListQ->ParamByName(QStringLiteral("pEcon")).setValue(view->pEcon());
    ListQ->ParamByName(QStringLiteral("pConserv")).setValue(view->pConserv());
    ListQ->ParamByName(QStringLiteral("pGroup")).setValue(view->pGroup());
    const QString firm = detail::firmName(view->cdClientSelf());
    FirmPanel->setText(firm);
    setWindowTitle(view->ViewName() + QStringLiteral(" (") + firm + QLatin1Char(')'));
    ui::DialogService &dialogs = ui::DialogService::instance();
    dialogs.ShowWait(QStringLiteral("Построение списка: ") + view->ViewName());
    try {
        ListQ->Open();
    } catch (...) {
        dialogs.HideWait();
        throw;
    }
    dialogs.HideWait();
}

void TInvListForm::ListQAfterOpen()
{
    CountPanel->setText(QStringLiteral("Позиций в списке: ") + QString::number(ListQ->RecordCount()));
    setButtonsFromData();
}

void TInvListForm::ReopenAt(int cdMain)
{
    const QVariant key = cdMain != 0                            ? QVariant(cdMain)
                         : ListQ->Active() && !ListQ->IsEmpty() ? ListQ->FieldByName(QStringLiteral("CDMAIN"))->Value()
                                                                : QVariant();
    RefreshList();
    if (key.isValid())
        ListQ->Locate(QStringLiteral("CDMAIN"), key);
}

void TInvListForm::ListQAfterPost()
{
    if (m_reopening)
        return;
    const int key = detail::fieldInt(*ListQ, "CDMAIN");
    // Without the setting the columns are read-only; a post that still
    // comes (a pasted value) is dropped by the reopen below.
    if (m_editsApplied) {
        try {
            controls::SaveDataSets({ListQ});
        } catch (...) {
            ListQ->CancelUpdates();
            m_reopening = true;
            ReopenAt(key);
            m_reopening = false;
            throw; // the exception window shows the server's text
        }
    }
    m_reopening = true;
    ReopenAt(key);
    m_reopening = false;
}

void TInvListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
}

void TInvListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
}

void TInvListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == 15 && Message.payload().toInt() != 0)
        ReopenAt(Message.payload().toInt());
    TViewListForm::WMViewNotify(Message);
}

bool TInvListForm::chooseInGroupCard()
{
    const int key = detail::fieldInt(*ListQ, "CDMAIN");
    views::ViewPtr<views::TView> group =
        views::TEntryPoints::instance().MakeView(QStringLiteral("TInvGrCardOS.Create"), {key, false});
    if (!group)
        return false;
    if (group->Execute()) {
        shell::TVariantMap &values = View()->Values();
        values.Clear();
        for (const char *name : {"cdMain", "Obozn", "Named", "CostBalans", "Cost_Virgin", "cdMSH", "cdMSHMain",
                                 "RestSum", "Kind_Credit", "cdBlnAcc", "Metal", "cdOS_Group", "AmortDependent"})
            values.SetValue(QLatin1String(name), group->Values().GetValue(QLatin1String(name)));
        return true;
    }
    if (group->Saved())
        ReopenAt();
    return false;
}

void TInvListForm::SelectMIClick()
{
    TInvList *view = InvList();
    if (!Modal() || !view || ListQ->IsEmpty())
        return;
    const bool groupCard = detail::fieldInt(*ListQ, "CDSIGNINV") >= 100;
    if (groupCard && view->TargetDocum() == 0) {
        if (!chooseInGroupCard())
            return;
    }
    if (view->TargetDocum() == 0) {
        setModalResult(1);
        return;
    }
    switch (ui::DialogService::instance().AskYesNoCancel(QStringLiteral("Загрузить ВСЕ выбранные ОС в документ?"))) {
    case ui::Button::Yes:
        loadAllIntoDocument();
        setModalResult(1);
        return;
    case ui::Button::No:
        setModalResult(2);
        return;
    default:
        return; // Cancel: the window stays open with nothing chosen
    }
}

void TInvListForm::loadAllIntoDocument()
{
    TInvList *view = InvList();
    data::Connection &db = detail::mainBase();
    if (!LoadQ->Prepared())
        LoadQ->Prepare();
    ListQ->DisableControls();
    const QVariant current = ListQ->FieldByName(QStringLiteral("CDMAIN"))->Value();
    // One transaction: a card the database refuses loads none of the list,
    // so the document never keeps half of a choice.
    db.StartTransaction();
    try {
        ListQ->First();
        while (!ListQ->Eof()) {
            LoadQ->ParamByName(QStringLiteral("cdDocum")).setValue(view->TargetDocum());
            LoadQ->ParamByName(QStringLiteral("cdMain"))
                .setValue(ListQ->FieldByName(QStringLiteral("CDMAIN"))->Value());
            LoadQ->ExecSQL();
            ListQ->Next();
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        ListQ->Locate(QStringLiteral("CDMAIN"), current);
        ListQ->EnableControls();
        throw;
    }
    ListQ->Locate(QStringLiteral("CDMAIN"), current);
    ListQ->EnableControls();
}

void TInvListForm::EditSBtnClick()
{
    if (ListQ->IsEmpty())
        return;
    TInvList *view = InvList();
    const int key = detail::fieldInt(*ListQ, "CDMAIN");
    views::TEntryPoints &points = views::TEntryPoints::instance();
    if (detail::fieldInt(*ListQ, "CDSIGNINV") >= 100)
        views::TView::Show(points.MakeView(QStringLiteral("TInvGrCardOS.Create"), {key, false}));
    else
        views::TView::Show(points.MakeView(QStringLiteral("TInvCard.Create"), {key, view ? view->cdSignInv() : 0}));
}

void TInvListForm::ListGrDblClick()
{
    if (SelectMode())
        ListGRDblClick();
    else if (EditSBtn->isEnabled())
        EditSBtnClick();
}

void TInvListForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    const bool plain = !(Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    // A modal register chooses on Enter in the base.
    if (plain && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Modal()
        && (focusWidget() == ListGr || ListGr->isAncestorOf(focusWidget())) && !ListQ->isEditing()) {
        Key = 0;
        ListGrDblClick();
        return;
    }
    TViewListForm::KeyDown(Key, Shift);
}

void TInvListForm::NewSBtnClick()
{
    if (!ListQ->Active())
        return;
    TInvList *view = InvList();
    views::ViewPtr<views::TView> card =
        views::TEntryPoints::instance().MakeView(QStringLiteral("TInvCard.Create"), {-1, view ? view->cdSignInv() : 0});
    card->SetProperty(QStringLiteral("CheckCard"), rtl::Variant(true));
    views::TView::Show(std::move(card));
}

void TInvListForm::CopySBtnClick()
{
    if (ListQ->IsEmpty())
        return;
    std::unique_ptr<data::Query> q =
        detail::openQuery(QStringLiteral("select cdMainTo from CopyInvCard (:cdMainFrom, :cdSignInvFrom) order by 1"),
                          {{QStringLiteral("cdMainFrom"), detail::fieldInt(*ListQ, "CDMAIN")},
                           {QStringLiteral("cdSignInvFrom"), detail::fieldInt(*ListQ, "CDSIGNINV")}});
    const int created = q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
    if (created != 0)
        ReopenAt(created);
}

void TInvListForm::DelSBtnClick()
{
    if (ListQ->IsEmpty() || !dmReferenceModule)
        return;
    dmReferenceModule->DeleteInvCard(detail::fieldInt(*ListQ, "CDMAIN"), true, ListQ);
}

void TInvListForm::FirmSBtnClick()
{
    TInvList *view = InvList();
    if (!view)
        return;
    if (!views::HasFirmChooser()) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    const std::optional<views::ChosenFirm> chosen = views::ChooseFirm(view->cdClientSelf(), this);
    if (!chosen)
        return;
    // The chooser lists every firm; the register works only in the user's.
    if (!shell::FirmAllowed(chosen->cdClient)) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Нет прав на фирму «") + chosen->ClientName
                                               + QStringLiteral("»"));
        return;
    }
    if (shell::StoreVars)
        shell::StoreVars->SetcdClientSelf(chosen->cdClient);
    shell::cdSignClientSelfGlb = chosen->cdSignClient;
    shell::ClientSelfGlb = chosen->ClientName;
    shell::cdAccountClientSelfGlb = rtl::Variant::fromQVariant(chosen->cdAccount);
    shell::cdClientSelfParentGlb = chosen->cdClientParent;
    view->SetFirm(chosen->cdClient);
    views::TEntryPoints &points = views::TEntryPoints::instance();
    if (points.HasCall(QStringLiteral("MainWindow.ReInitCaption")))
        points.Invoke(QStringLiteral("MainWindow.ReInitCaption"), {});
}

void TInvListForm::LiqItemClick(QAction *Item, int Value)
{
    // A checkable item toggles itself before the click arrives: a click on
    // the checked one unchecks it and leaves the filter unchanged.
    if (!Item->isChecked())
        return;
    for (QAction *a : {LiqOnMI, LiquidMI, AllMI})
        if (a != Item)
            a->setChecked(false);
    if (TInvList *v = InvList())
        v->SetLiq(Value);
}

void TInvListForm::CarsMIClick()
{
    views::TView::Show(views::TView::make<TCarsRunM>(QStringLiteral("ID=0")));
}

void TInvListForm::RestMIClick()
{
    ShowRestFormDlg(InvList() ? InvList()->cdSignInv() : 0);
}

} // namespace assets
