/*
 * Shows a journal of VAT invoices for one firm and period, taken from a stored procedure, and
 * starts the actions on its rows. The view object holds the period, the firm and the subdivision
 * flag, while the form reads them through SCFView. Each handler that changes one of these writes
 * it to the view first and then calls OpenList, which binds all four parameters, refreshes the
 * panels and runs the query again. Period and firm are also written back to the session. Edits
 * happen in document cards, and ViewChanged reloads the journal when such a card reports a change.
 */
#include "accounting/scf_list.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

namespace accounting {

using detail::column;
using detail::fieldInt;
using detail::fieldText;

namespace {

constexpr int kGrey = 0x808080;
constexpr int kNavy = 0x800000;
// StornClick accepts only rows of this type, and UpdateActions enables the storno button by the
// same test.
constexpr int kPrepayment = 30;
// Serves both the row colouring and the opening of the card of a newly made storno invoice.
constexpr int kStorno = 31;

// The condition is an expression in text form: type 31 gives "Поле_Целое('cdSignDocum') = 31". It
// refers to the field by name, so the list query has to keep returning that field.
controls::TKivDrawConditionDesc fontRule(int type, int color, const char *comment)
{
    controls::TKivDrawConditionDesc rule;
    rule.Condition = QStringLiteral("Поле_Целое('cdSignDocum') = %1").arg(type);
    rule.DefaultFont = false;
    rule.Font.color = color;
    rule.Comment = QString::fromUtf8(comment);
    return rule;
}

controls::TKivColumnDesc hidden(const char *field, const char *title)
{
    controls::TKivColumnDesc c = column(field, title, 50, true);
    c.Visible = false;
    return c;
}

controls::TKivColumnDesc sum(const char *field, const char *title)
{
    controls::TKivColumnDesc c = column(field, title, 80);
    c.DisplayFormat = QStringLiteral("#0.00");
    return c;
}

// PeriodClick compares and stores session dates in this same form, so changing the format affects
// more than the period panel. A null date gives an empty string.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// --- the view ----------------------------------------------------------------------

TSCFList::TSCFList(Token token, const QString &params, int type)
    : TViewList(token, params)
    , cdSignDocum(type)
{
    SetKeyFieldName(QStringLiteral("CDDOCUM"));
    // Without the session store the dates stay null and the firm stays 0.
    if (shell::StoreVars) {
        StartDate = detail::sessionDate(shell::StoreVars->StartDate()).toDate();
        StopDate = detail::sessionDate(shell::StoreVars->StopDate()).toDate();
        cdClientSelf = shell::StoreVars->cdClientSelf();
    }
}

// The document type shapes this name, but OpenList does not bind it to the query. Without the data
// module the type name is empty and the text ends after the colon.
QString TSCFList::ViewName() const
{
    QString name;
    if (shell::DrugDataModule)
        views::GetDocTypePluralName(cdSignDocum, name);
    return QStringLiteral("Список документов: ") + name.trimmed();
}

void TSCFList::LoadState(controls::XmlNode &XML)
{
    TViewList::LoadState(XML);
    // Only the text "0" switches the flag off; other text, even empty, means 1. When the node is
    // absent the current value stays, which is 1 for a new view.
    if (const controls::XmlNode *node = XML.find(QStringLiteral("ShowChild")))
        ShowChild = node->text().trimmed() == QLatin1String("0") ? 0 : 1;
}

void TSCFList::SaveState(controls::XmlNode &XML)
{
    // The derived part adds just the subdivision flag, since the constructor takes the period and
    // the firm from the session.
    TViewList::SaveState(XML);
    XML.findOrAdd(QStringLiteral("ShowChild"))->setText(QString::number(ShowChild));
}

std::unique_ptr<views::TViewForm> TSCFList::FormClass()
{
    return std::make_unique<TSCFListForm>();
}

// --- the window --------------------------------------------------------------------

TSCFListForm::TSCFListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("SCFListForm"));
    setWindowTitle(QStringLiteral("Журнал счетов-фактур"));
    resize(900, 480);
    MainMI->setTitle(QStringLiteral("Документ"));

    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph), toggles);
        addSpeedButton(b);
        return b;
    };
    StornBtn = button("StornBtn", "Сторн <F3>", "New");
    EditBtn = button("EditBtn", "Редактировать <F4>", "Edit");
    DeleteBtn = button("DeleteBtn", "Удалить <Ctrl+Delete>", "Delete");
    PeriodBtn = button("PeriodBtn", "Установить период", "PeriodSelect");
    FirmBtn = button("FirmBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    ShowChildBtn = button("ShowChildBtn", "Показывать подразделения", "FirmSelectAll", true);
    detail::putSpeedButtonsFirst(*this, {StornBtn, EditBtn, DeleteBtn, PeriodBtn, FirmBtn, ShowChildBtn});

    const auto item = [this](const char *name, const char *caption, const QKeySequence &keys) {
        QAction *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // Inserts before the action that is first at the moment, so each new item lands on top. In
        // an empty menu value(0) is null, and Qt then appends the action.
        MainMI->insertAction(MainMI->actions().value(0), a);
        return a;
    };
    // The items are created from the bottom up: the storno item, made last, ends as the first,
    // followed by edit, delete, period, firm and subdivisions.
    ShowChildMI = item("ShowChildMI", "Показывать под&разделения", QKeySequence());
    ShowChildMI->setCheckable(true);
    QAction *firmMI = item("FirmMI", "Выбрать &фирму (подразделение)...", QKeySequence());
    QAction *periodMI = item("PeriodMI", "Установить &период...", QKeySequence());
    DeleteMI = item("DeleteMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EditMI = item("EditMI", "&Редактировать...", QKeySequence(Qt::Key_F4));
    StornMI = item("StornMI", "Сторн...", QKeySequence(Qt::Key_F3));

    // OpenList binds the four parameters before each opening. The select takes all fields because
    // the form also reads some that have no grid column, such as CDCLIENTEMPLOYEE in DeleteClick.
    ListQ->setSQL(QStringLiteral("select * from Select_SCF_List (:FromDate, :ToDate, :cdClientSelf, :FlShowChild)"));
    ListQ->Ordering().Add(QStringLiteral("DocDate"));
    ListQ->Ordering().Add(QStringLiteral("DocNumber"));
    ListQ->setKeyField(QStringLiteral("CDDOCUM"));
    // Rows cannot be added or edited in the dataset itself; changes go through the document cards,
    // DeleteClick and StornClick.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeOpen = [this](data::DataSet &) {
        shell::ShowWait(QStringLiteral("Построение списка документов - ") + windowTitle());
    };
    // Closes the wait window raised by BeforeOpen and sets the count, so any opening of the query
    // refreshes both, not just one made by OpenList.
    ListQ->AfterOpen = [this](data::DataSet &) {
        shell::HideWait();
        CountPanel->setText(QStringLiteral("Документов: %1").arg(ListQ->RecordCount()));
    };
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    ListGr->SetEditByDefault(false);
    ListGr->SetColumns({column("CDDOCUM", "Код", 50), column("DOCNUMBER", "№ док.", 70), column("DOCDATE", "Дата", 75),
                        sum("SUMMADOCUM", "Сумма"), sum("NDS", "НДС"), column("REALDATE", "Дата выдачи", 75),
                        column("COMMENT", "Комментарий", 140), column("NAME", "Клиент", 180),
                        column("REASON", "Основание", 220), hidden("CDSIGNDOCUM", "Код типа док."),
                        hidden("USERNAME", "Создал"), hidden("PROD", "НСП")});
    ListGr->SetDrawConditions({fontRule(32, kGrey, "Удаленная счет-фактура"), fontRule(kStorno, kNavy, "Сторн")});
    ListGr->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded(
            [this] {
                // In select mode a double click chooses the row as the select button does;
                // otherwise it opens the document.
                if (SelectMode())
                    SelectSBtn->click();
                else
                    EditClick();
            },
            this);
    };

    detail::addStatusPanels(*this, PeriodPanel, FirmPanel, CountPanel);

    // A pick list used by StornClick, which sets its cddocum parameter and reads cdDocum and
    // cdDocumMoney from the chosen row. Both fields must therefore stay in the select. The form is
    // its parent.
    OutListsSQL = new views::TKivSQLList(this);
    OutListsSQL->setObjectName(QStringLiteral("OutListsSQL"));
    OutListsSQL->SetFormCaption(QStringLiteral("Отгрузки по предоплате"));
    OutListsSQL->SetMementoID(QStringLiteral("Список: Отгрузки по предоплате"));
    OutListsSQL->SetSQL({QStringLiteral("select cddocum, cdsigndocum, docdate, summadocumvisible, ndsvisible, "
                                        "docnumber, comment, cdclient, client, cdclientself, clientself, "
                                        "cdDocumMoney"),
                         QStringLiteral("from SELECT_OUTDOCSPREPAY(:cddocum)")});
    OutListsSQL->SetColumns({column("DOCDATE", "Дата", 75), column("DOCNUMBER", "Номер", 70),
                             sum("SUMMADOCUMVISIBLE", "Сумма"), sum("NDSVISIBLE", "НДС"),
                             column("CLIENT", "Клиент", 180), column("CLIENTSELF", "Подразделение", 140),
                             column("COMMENT", "Примечание", 160), hidden("CDDOCUM", "Код"),
                             hidden("CDSIGNDOCUM", "Тип"), hidden("CDCLIENT", "Код клиента"),
                             hidden("CDCLIENTSELF", "Код подразделения"), hidden("CDDOCUMMONEY", "Оплата")});
    OutListsSQL->SetKeyField(QStringLiteral("cdDocum"));
    OutListsSQL->SetViewField(QStringLiteral("cdDocum"));
    OutListsSQL->SetViewKind(views::TViewKind::vkDocument);
    OutListsSQL->SetReadOnly(true);
    OutListsSQL->SetNewBtnEnabled(false);
    OutListsSQL->SetDelBtnEnabled(false);
    OutListsSQL->SetSaveBtnEnabled(false);
    OutListsSQL->SetEditBtnEnabled(true);
    OutListsSQL->SelectBtnEnabled = true;

    using F = TSCFListForm;
    // Pairs each button with its menu item so that both run the same guarded handler. The
    // subdivision pair is wired separately because its handler reads the check state of the menu
    // item.
    for (const auto &[b, a, handler] :
         {std::tuple{StornBtn, StornMI, &F::StornClick}, std::tuple{EditBtn, EditMI, &F::EditClick},
          std::tuple{DeleteBtn, DeleteMI, &F::DeleteClick}, std::tuple{PeriodBtn, periodMI, &F::PeriodClick},
          std::tuple{FirmBtn, firmMI, &F::FirmClick}}) {
        detail::onGuarded(this, b, &QAbstractButton::clicked, handler);
        detail::onGuarded(this, a, &QAction::triggered, handler);
    }
    detail::onGuarded(this, ShowChildMI, &QAction::triggered, &F::ShowChildClick);
    // The button toggles first; the menu's check follows it and runs the same.
    connect(ShowChildBtn, &QAbstractButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                // In Qt setChecked does not emit triggered, so the handler runs once, from the
                // call below.
                ShowChildMI->setChecked(ShowChildBtn->isChecked());
                ShowChildClick();
            },
            this);
    });
    // The print title names the period and the firm.
    disconnect(PrintSBtn, &QAbstractButton::clicked, nullptr, nullptr);
    disconnect(PrintListMI, &QAction::triggered, nullptr, nullptr);
    // Must follow the disconnects above: they drop every receiver of the two signals, so in the
    // reverse order they would remove PrintClick as well.
    detail::onGuarded(this, PrintSBtn, &QAbstractButton::clicked, &F::PrintClick);
    detail::onGuarded(this, PrintListMI, &QAction::triggered, &F::PrintClick);
}

TSCFListForm::~TSCFListForm()
{
    // These two handlers capture the form, so they are cleared before its base class is torn down;
    // a later opening of the query would otherwise call into a partly destroyed object. The insert
    // and edit handlers capture nothing and may stay.
    ListQ->AfterOpen = nullptr;
    ListQ->BeforeOpen = nullptr;
}

TSCFList *TSCFListForm::SCFView() const
{
    // Gives null when the form has no view or one of another class; OpenList then returns without
    // touching the query.
    return dynamic_cast<TSCFList *>(View());
}

void TSCFListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // The current width becomes the smallest allowed, so the window can grow but not get narrower
    // than it is now.
    setMinimumSize(width(), 181);
    OpenList();
    // The key comes from LoadSettings, so it takes effect only if the settings were read before
    // this point. Zero means no row was remembered.
    if (m_storedKey > 0)
        ListQ->Locate(QStringLiteral("CDDOCUM"), m_storedKey);
    // OpenList set the actions for the row it ended on; the stored row may have another type,
    // which decides whether storno is enabled.
    UpdateActions();
}

void TSCFListForm::showPeriod()
{
    const TSCFList *view = SCFView();
    PeriodPanel->setText(QStringLiteral("с ") + dateText(view->StartDate) + QStringLiteral(" по ")
                         + dateText(view->StopDate));
}

void TSCFListForm::OpenList()
{
    const TSCFList *view = SCFView();
    if (!view)
        return;
    // The key is taken before Close, while the current row can still be read, and used after Open
    // to return to the same invoice.
    const int key = fieldInt(*ListQ, "CDDOCUM");
    ListQ->Close();
    controls::SetParamValue(*ListQ, QStringLiteral("cdClientSelf"), view->cdClientSelf);
    controls::SetParamValue(*ListQ, QStringLiteral("FlShowChild"), static_cast<int>(view->ShowChild));
    controls::SetParamValue(*ListQ, QStringLiteral("FromDate"), view->StartDate);
    controls::SetParamValue(*ListQ, QStringLiteral("ToDate"), view->StopDate);
    FirmPanel->setText(detail::firmName(view->cdClientSelf));
    // Setting the checks from code emits neither triggered nor clicked, so this does not lead back
    // into ShowChildClick.
    ShowChildMI->setChecked(view->ShowChild != 0);
    ShowChildBtn->setChecked(view->ShowChild != 0);
    showPeriod();
    ListQ->Open();
    if (key > 0)
        ListQ->Locate(QStringLiteral("CDDOCUM"), key);
    UpdateActions();
}

void TSCFListForm::ViewChanged(views::TViewForm *Sender)
{
    if (!Sender || Sender == this || !ListQ->Active())
        return;
    const views::TViewIdentity &sender = Sender->Identity();
    // Types 28 to 32 inclusive concern this journal: a saved card of type 30 reloads it, one of
    // type 27 does not.
    if (sender.DocType < 28 || sender.DocType > 32)
        return;
    const int current = fieldInt(*ListQ, "CDDOCUM");
    OpenList();
    // A new document may lie outside the period or firm shown. With row 500 current and new
    // document 612 not in the list, the first Locate fails and the next line goes back to 500.
    if (!ListQ->Locate(QStringLiteral("CDDOCUM"), sender.IsNew ? sender.ID : current))
        ListQ->Locate(QStringLiteral("CDDOCUM"), current);
    UpdateActions();
}

void TSCFListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // StornBtn is null until the constructor creates it, so an earlier call stops after the base
    // class part.
    if (!StornBtn)
        return;
    const bool rows = ListQ->Active() && !ListQ->IsEmpty();
    for (QAbstractButton *b : {EditBtn, DeleteBtn})
        b->setEnabled(rows);
    EditMI->setEnabled(rows);
    DeleteMI->setEnabled(rows);
    // The type is read only when there is a row, because the test for rows comes first.
    const bool prepayment = rows && fieldInt(*ListQ, "CDSIGNDOCUM") == kPrepayment;
    StornBtn->setEnabled(prepayment);
    StornMI->setEnabled(prepayment);
}

void TSCFListForm::EditClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // The type is taken from the row, since the journal mixes several document types.
    views::OpenDocument(fieldInt(*ListQ, "CDDOCUM"), fieldInt(*ListQ, "CDSIGNDOCUM"), 0, false);
}

void TSCFListForm::DeleteClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // Deleting is allowed to the employee recorded in the row, or to a user with the right to
    // change the documents of others. Anyone else gets a message naming the user from the row.
    if (fieldInt(*ListQ, "CDCLIENTEMPLOYEE") != shell::cdClientUserGlb && !shell::CanChangeAlienDocums()) {
        shell::ErrorBox(QStringLiteral("Этот документ может удалять только ")
                        + fieldText(*ListQ, "USERNAME").trimmed());
        return;
    }
    shell::DeleteDocum(fieldInt(*ListQ, "CDDOCUM"), true, ListQ);
    // AfterOpen sets the count only when the query opens, so it is set again here after the
    // deletion.
    CountPanel->setText(QStringLiteral("Документов: %1").arg(ListQ->RecordCount()));
    UpdateActions();
}

void TSCFListForm::PeriodClick()
{
    TSCFList *view = SCFView();
    // The dialog changes its two arguments in place and works on numeric dates, hence the
    // conversion there and back.
    double start = rtl::toDate(view->StartDate);
    double stop = rtl::toDate(view->StopDate);
    if (!controls::SelectPeriod(start, stop, this))
        return;
    const QDate from = rtl::dateOf(start);
    const QDate to = rtl::dateOf(stop);
    // An accepted but unchanged period does not run the query again.
    if (from == view->StartDate && to == view->StopDate)
        return;
    view->StartDate = from;
    view->StopDate = to;
    if (shell::StoreVars) {
        // Each session date is written only if its text differs, so moving just the end of the
        // period leaves the stored start alone.
        if (shell::StoreVars->StartDate() != dateText(from))
            shell::StoreVars->SetStartDate(dateText(from));
        if (shell::StoreVars->StopDate() != dateText(to))
            shell::StoreVars->SetStopDate(dateText(to));
    }
    OpenList();
}

void TSCFListForm::FirmClick()
{
    TSCFList *view = SCFView();
    int firm = view->cdClientSelf;
    QString name;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QString(), firm, name, accepted, nullptr);
    if (!accepted || firm == view->cdClientSelf)
        return;
    view->cdClientSelf = firm;
    // The global firm name is updated together with the session's firm so that the two stay in
    // step.
    if (shell::StoreVars && shell::StoreVars->cdClientSelf() != firm) {
        shell::StoreVars->SetcdClientSelf(firm);
        shell::ClientSelfGlb = detail::firmName(firm);
    }
    OpenList();
}

void TSCFListForm::ShowChildClick()
{
    TSCFList *view = SCFView();
    const quint8 flag = ShowChildMI->isChecked() ? 1 : 0;
    // With no change the query is not repeated; the button is just brought back in line with the
    // flag. Otherwise OpenList sets both checks.
    if (flag == view->ShowChild) {
        ShowChildBtn->setChecked(flag != 0);
        return;
    }
    view->ShowChild = flag;
    OpenList();
}

void TSCFListForm::PrintClick()
{
    if (!HasData())
        return;
    // The title has three parts split by carriage returns. The panel texts are reused, so the
    // printout names the period and firm that OpenList last showed.
    PrintGrid->Title = windowTitle() + QLatin1Char('\r') + PeriodPanel->text() + QLatin1Char('\r') + FirmPanel->text();
    // The menu opens at the button; the pointer stays where the user has it.
    PrintGrid->PopupPrintMenu(PrintSBtn->mapToGlobal(QPoint(0, 0)));
}

// Makes a storno invoice from the current prepayment invoice: the user confirms, picks a shipment,
// the procedure creates the document and returns its key, then the journal is reloaded and the new
// card opened. Each early return before the transaction leaves the database unchanged by this
// method.
void TSCFListForm::StornClick()
{
    // Checked here as well as in UpdateActions, because this public method can be called without
    // the button.
    if (!ListQ->Active() || ListQ->IsEmpty() || fieldInt(*ListQ, "CDSIGNDOCUM") != kPrepayment)
        return;
    if (shell::Confirm(QStringLiteral("Внимание !!! Создаются только \"сторн\" счета-фактуры.\nПродолжить?"))
        != ui::Button::Yes)
        return;
    OutListsSQL->SetParam(QStringLiteral("cddocum"), fieldInt(*ListQ, "CDDOCUM"));
    if (!OutListsSQL->Execute())
        return;
    const int shipment = OutListsSQL->Values().GetValue(QStringLiteral("cdDocum")).toQVariant().toInt();
    const int money = OutListsSQL->Values().GetValue(QStringLiteral("cdDocumMoney")).toQVariant().toInt();
    if (shipment == 0)
        return;
    data::Connection &db = *ListQ->connection();
    data::Query storn(db);
    storn.setSQL(QStringLiteral("select CDDOCUMSTORN from CREATE_STORN_SCF_ONE (:CDDOCUMMONEY, :CDDOCUMOUTSCF, "
                                ":FLOATH, :FLAUTO)"));
    storn.ParamByName(QStringLiteral("CDDOCUMMONEY")).setAsInteger(money);
    storn.ParamByName(QStringLiteral("CDDOCUMOUTSCF")).setAsInteger(shipment);
    storn.ParamByName(QStringLiteral("FLOATH")).setAsInteger(1);
    storn.ParamByName(QStringLiteral("FLAUTO")).setAsInteger(0);
    // Declared outside the lambda so that the key outlives the transaction; an empty result leaves
    // it 0 and no card is opened.
    int key = 0;
    detail::inTransaction(db, [&] {
        // Opening this select runs the procedure that creates the document, which is why a query
        // that looks like a read sits in a transaction. The key is read before the query is
        // closed.
        storn.Open();
        key = storn.IsEmpty() ? 0 : storn.Fields(0)->AsInteger();
        storn.Close();
    });
    if (key == 0)
        return;
    shell::ReopenAndLocate(*ListQ, QStringLiteral("CDDOCUM"));
    views::OpenDocument(key, kStorno, 0, false);
}

void TSCFListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    // The key is only remembered here, as the list is not searched until Init has opened it.
    m_storedKey = controls::ReadXmlInt(Node, QStringLiteral("cdDocum"), 0);
}

void TSCFListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    // With a closed or empty list no key is written; when the setting is absent, LoadSettings
    // falls back to 0 and Init skips the search.
    if (ListQ->Active() && !ListQ->IsEmpty())
        controls::WriteXmlInt(Node, QStringLiteral("cdDocum"), fieldInt(*ListQ, "CDDOCUM"));
}

void ShowSCFList(int cdSignDocum)
{
    views::TView::Show(views::TView::make<TSCFList>(QStringLiteral("ID=0"), cdSignDocum));
}

void RegisterSCFList()
{
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowSCFList"), [](const QVariantList &args) {
        // A call without arguments opens the journal for type 28, while an argument that cannot be
        // read as a number becomes 0.
        ShowSCFList(args.value(0, 28).toInt());
        return QVariant();
    });
}

} // namespace accounting
