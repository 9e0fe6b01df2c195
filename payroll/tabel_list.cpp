/*
 * Shows the time sheets of one firm for a period and opens, adds, deletes and prints them. The
 * view object keeps the filter (firm, two dates, subdivision flag), while the form holds the
 * widgets and works the query. A handler that changes the filter writes it to the view first and
 * refreshes afterwards, because RefreshList takes the query's parameters, the caption and the
 * status labels from the view. Where the cursor should stay on its sheet, the key is taken before
 * the query reopens and looked up again after.
 */
#include "payroll/tabel_list.h"

#include "payroll/pay_tabel.h"
#include "payroll/payroll_common.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/xml_node.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace payroll {

namespace {

// The four parameter names must match the ParamByName calls in RefreshList, which sets them before
// opening.
const QString kTabelListSQL =
    QStringLiteral("select * from Get_TabelList(:FromDate, :ToDate, :cdClientSelf, :flShowChild)");

// A day as the period dialog and the session keep it: days since 1899-12-30.
double tabelListDays(const QDate &day)
{
    // Whole days without a time fraction: 1900-01-01 gives 2. PeriodBtnClick does the reverse with
    // the same base date, so the two must change together.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(day));
}

QString tabelListDayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The starting filter is the working period and the session's firm, or firm 0 when there is no
// StoreVars.
TTabelList::TTabelList(Token token, const QString &params)
    : TViewList(token, params)
    , FromDate(detail::workingPeriodStart())
    , ToDate(detail::workingPeriodStop())
    , cdClientSelf(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)
{
    SetKeyFieldName(QStringLiteral("CDPAYTABEL"));
}

std::unique_ptr<views::TViewForm> TTabelList::FormClass()
{
    return std::make_unique<TTabelListForm>();
}

// Takes the flag only from "0" or "1", spaces around it ignored; with other text or no node
// ShowChild keeps the value it had, which is true for a fresh view.
void TTabelList::LoadState(controls::XmlNode &XML)
{
    TViewList::LoadState(XML);
    if (const controls::XmlNode *node = XML.find(QStringLiteral("ShowChild"))) {
        const QString v = node->text().trimmed();
        if (v == QLatin1String("0") || v == QLatin1String("1"))
            ShowChild = v == QLatin1String("1");
    }
}

// Adds just the subdivision flag to what the base stores; the firm and the dates are not written
// here, so a new view takes them from its constructor.
void TTabelList::SaveState(controls::XmlNode &XML)
{
    TViewList::SaveState(XML);
    XML.findOrAdd(QStringLiteral("ShowChild"))->setText(QLatin1String(ShowChild ? "1" : "0"));
}

TTabelListForm::TTabelListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("TabelListForm"));
    setWindowTitle(QStringLiteral("Табели"));
    resize(900, 520);
    MainMI->setTitle(QStringLiteral("Список"));
    ListQ->setSQL(kTabelListSQL);
    ListQ->setKeyField(QStringLiteral("CDPAYTABEL"));
    // Publishes the sheet under the cursor as the current document, or 0 when the list is empty.
    ListQ->AfterScroll = [this](data::DataSet &) { GlbRec().SetcdDocum(currentKey()); };
    using detail::column;
    ListGr->setObjectName(QStringLiteral("ListG"));
    ListGr->SetColumns({column("DOCNUMBER", "№ документа", 80), column("DOCDATE", "Дата документа", 80),
                        column("NAME", "Наименование", 200), column("FROMDATE", "Период с", 80),
                        column("TODATE", "Период по", 80), column("CLIENTSELF", "Подразделение", 160),
                        column("UCHASTOK", "Участок", 120), column("OPERATOR", "Оператор", 120),
                        column("CDPAYTABEL", "Код", 50, false), column("CDCLIENTSELF", "Код подразд.", 50, false),
                        column("CDPERIOD", "Код периода", 50, false), column("CDUCHASTOK", "Код участка", 50, false),
                        column("SMENA", "Смена", 50, false), column("CDCALENDAR", "Календарь", 50, false)});

    const auto button = [this](const char *name, const char *hint, const char *glyph) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph));
        addSpeedButton(b);
        return b;
    };
    NewBtn = button("NewBtn", "Новый", "New");
    EditBtn = button("EditBtn", "Редакт.", "Edit");
    DelBtn = button("DelBtn", "Удалить", "Delete");
    PeriodBtn = button("PeriodBtn", "Период", "PeriodSelect");
    ShowChildCB = new QCheckBox(QStringLiteral("Пок. подразд."), SpeedBtnPanel);
    ShowChildCB->setObjectName(QStringLiteral("ShowChildCB"));
    addSpeedButton(ShowChildCB);
    PrintBtn = button("PrintBtn", "Печать", "Print");
    FirmBtn = button("FirmBtn", "Фирма", "FirmSelect");
    NewBtn->setShortcut(QKeySequence(Qt::Key_F3));
    EditBtn->setShortcut(QKeySequence(Qt::Key_F4));
    DelBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The lambdas drop what the handlers return; those results serve code that calls the handlers
    // directly.
    connect(NewBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { NewBtnClick(); }, this); });
    connect(EditBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { EditBtnClick(); }, this); });
    connect(DelBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { DelBtnClick(); }, this); });
    connect(PeriodBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { PeriodBtnClick(); }, this); });
    connect(ShowChildCB, &QCheckBox::clicked, this, [this] { ui::guarded([this] { ShowChildCBClick(); }, this); });
    connect(PrintBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { PrintBtnClick(); }, this); });
    connect(FirmBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { FirmBtnClick(); }, this); });
    // Connections from this button to the form are dropped first, otherwise one click would run
    // the earlier handler as well as EditBtnClick.
    if (EditNavBtn) {
        EditNavBtn->disconnect(this);
        connect(EditNavBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { EditBtnClick(); }, this); });
    }

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);

    // The key is read after the modal card closes, so a card opened with -1 can report the key it
    // got meanwhile.
    OpenCard = [](int key) {
        views::ViewPtr<TPayTabel> card = TPayTabel::Create(key);
        card->ShowModal();
        return card->cdPayTabel;
    };
}

// The hook captures this form and calls currentKey, so it is removed before the derived part goes
// and the base is torn down.
TTabelListForm::~TTabelListForm()
{
    ListQ->AfterScroll = nullptr;
}

// Null when the form has no view or a view of another type; the callers test for it before
// touching the filter.
TTabelList *TTabelListForm::TabelView() const
{
    return dynamic_cast<TTabelList *>(View());
}

// Answers 0 for a closed or empty list, which locate, EditBtnClick and DelBtnClick treat as no
// sheet.
int TTabelListForm::currentKey() const
{
    return ListQ->Active() && !ListQ->IsEmpty() ? detail::fieldInt(*ListQ, "CDPAYTABEL") : 0;
}

void TTabelListForm::locate(int key)
{
    if (key > 0 && ListQ->Active())
        ListQ->Locate(QStringLiteral("CDPAYTABEL"), key);
}

// The box is set before the list opens. setChecked emits no clicked signal, so ShowChildCBClick
// does not run and the query is not opened a second time.
void TTabelListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    if (TTabelList *view = TabelView())
        ShowChildCB->setChecked(view->ShowChild);
    RefreshList();
}

// The key has to be read first, since reopening the query loses the current row. A sheet that has
// left the list is simply not found, as the result of Locate is ignored.
void TTabelListForm::RefreshData()
{
    const int key = currentKey();
    RefreshList();
    locate(key);
}

void TTabelListForm::RefreshList()
{
    TTabelList *view = TabelView();
    if (!view)
        return;
    QString firmName;
    int sign = 0;
    int parent = 0;
    shell::GetClientInfo(view->cdClientSelf, firmName, sign, parent);
    StatusPanel1->setText(firmName);
    StatusPanel0->setText(QStringLiteral("C ") + tabelListDayText(view->FromDate) + QStringLiteral(" по ")
                          + tabelListDayText(view->ToDate));
    // The title prefers the parent's name and the second status label shows the firm itself: for
    // firm 12 under parent 5 the caption names 5 and the label names 12. Without a parent, or with
    // an empty parent name, both name the firm.
    QString parentName;
    if (parent != 0)
        shell::GetClientName(parent, parentName);
    setWindowTitle(QStringLiteral("Табели ") + (parentName.isEmpty() ? firmName : parentName));
    // Shared by the first attempt and the retry below; it closes an active query so that the
    // parameters are set before a fresh Open.
    const auto open = [this, view] {
        if (ListQ->Active())
            ListQ->Close();
        ListQ->ParamByName(QStringLiteral("FromDate")).setValue(view->FromDate);
        ListQ->ParamByName(QStringLiteral("ToDate")).setValue(view->ToDate);
        ListQ->ParamByName(QStringLiteral("cdClientSelf")).setValue(view->cdClientSelf);
        ListQ->ParamByName(QStringLiteral("flShowChild")).setValue(view->ShowChild ? 1 : 0);
        ListQ->Open();
    };
    // An error with no filter on cannot come from the filter, so it goes on to the caller. If the
    // retry without the filter fails too, its exception also leaves the method, before
    // UpdateActions.
    try {
        open();
    } catch (const std::exception &error) {
        // A stored filter that no longer fits the list must not lock the
        // window: the list opens without it.
        if (!ListQ->SQLFiltered())
            throw;
        shell::InfoBox(QStringLiteral("Oшибка... ") + QString::fromUtf8(error.what())
                       + QStringLiteral("\nпосмотрим..."));
        ListQ->SetFiltered(false);
        open();
        shell::InfoBox(QStringLiteral("Ошибка фильтра. Измените условие отбора."));
    }
    UpdateActions();
}

// The list is reopened even when the card ends without a sheet; locate ignores a key of 0 or less,
// so -1 leaves the cursor where the opening put it.
int TTabelListForm::NewBtnClick()
{
    const int key = OpenCard ? OpenCard(-1) : -1;
    RefreshList();
    locate(key);
    return key;
}

// The cursor returns to the row that was edited, whatever key the card answers. With no current
// row the card is not opened but the list is still refreshed.
void TTabelListForm::EditBtnClick()
{
    const int key = currentKey();
    if (key > 0 && OpenCard)
        OpenCard(key);
    RefreshList();
    locate(key);
}

bool TTabelListForm::DelBtnClick()
{
    const int key = currentKey();
    if (key <= 0)
        return false;
    if (shell::Confirm(QStringLiteral("Вы уверены, что хотите удалить документ со всем его содержимым и связями ?"))
        != ui::Button::Yes)
        return false;
    // Runs beside ListQ, which keeps showing the deleted row until RefreshList; that is why its
    // neighbours can still be reached below.
    shell::ExecSQLStatement(QStringLiteral("execute procedure TabelDelete(:K)"), {{QStringLiteral("K"), key}});
    // The next row, or the previous one when the last went: the cursor never
    // falls off the list.
    ListQ->Next();
    if (ListQ->Eof() || currentKey() == key)
        ListQ->Prior();
    // With rows 10, 20, 30, deleting 20 gives 30 and deleting 30 gives 20. In a list of one row
    // neither move leaves the deleted key, so next becomes 0 and the cursor goes to the first row.
    const int next = currentKey() == key ? 0 : currentKey();
    RefreshList();
    if (next > 0)
        locate(next);
    else
        ListQ->First();
    return true;
}

void TTabelListForm::PeriodBtnClick()
{
    TTabelList *view = TabelView();
    if (!view)
        return;
    double start = tabelListDays(view->FromDate);
    double stop = tabelListDays(view->ToDate);
    if (!controls::SelectPeriod(start, stop, this))
        return;
    // The cast drops any time of day: 45292.75 becomes 45292, that is 2024-01-01.
    const QDate from = QDate(1899, 12, 30).addDays(static_cast<qint64>(start));
    const QDate to = QDate(1899, 12, 30).addDays(static_cast<qint64>(stop));
    // An unchanged period does not reopen the query.
    if (from == view->FromDate && to == view->ToDate)
        return;
    view->FromDate = from;
    view->ToDate = to;
    RefreshData();
}

bool TTabelListForm::FirmBtnClick()
{
    TTabelList *view = TabelView();
    if (!view)
        return false;
    if (!views::HasFirmChooser()) {
        shell::InfoBox(views::notAvailableText());
        return false;
    }
    const std::optional<views::ChosenFirm> chosen = views::ChooseFirm(view->cdClientSelf, this);
    if (!chosen || chosen->cdClient == view->cdClientSelf)
        return false;
    // Rights are tested before anything is assigned, so a refusal leaves the view, the session and
    // the list on the old firm.
    if (!shell::FirmAllowed(chosen->cdClient)) {
        shell::ErrorBox(QStringLiteral("Нет прав на фирму «%1»").arg(chosen->ClientName));
        return false;
    }
    view->cdClientSelf = chosen->cdClient;
    // The session's firm values are changed together so that they describe the same firm, and
    // before the main window is asked to rebuild its caption. HasCall is tested because that entry
    // may not be registered.
    if (shell::StoreVars && shell::StoreVars->cdClientSelf() != chosen->cdClient) {
        shell::StoreVars->SetcdClientSelf(chosen->cdClient);
        shell::cdSignClientSelfGlb = chosen->cdSignClient;
        shell::ClientSelfGlb = chosen->ClientName;
        shell::cdAccountClientSelfGlb = rtl::Variant::fromQVariant(chosen->cdAccount);
        shell::cdClientSelfParentGlb = chosen->cdClientParent;
        views::TEntryPoints &points = views::TEntryPoints::instance();
        if (points.HasCall(QStringLiteral("MainWindow.ReInitCaption")))
            points.Invoke(QStringLiteral("MainWindow.ReInitCaption"), {});
    }
    view->Context().SetcdClientSelf(chosen->cdClient);
    // The old key is not looked up as RefreshData would do, because it was taken from the previous
    // firm's list.
    RefreshList();
    return true;
}

// The flag goes to the view before the refresh, since the query's parameter is read from there and
// not from the box.
void TTabelListForm::ShowChildCBClick()
{
    if (TTabelList *view = TabelView()) {
        view->ShowChild = ShowChildCB->isChecked();
        RefreshData();
    }
}

// The heading is three lines, caption, period and firm, taken from the widgets, so it matches what
// the last refresh displayed.
void TTabelListForm::PrintBtnClick()
{
    PrintGrid->Title =
        windowTitle() + QLatin1Char('\n') + StatusPanel0->text() + QLatin1Char('\n') + StatusPanel1->text();
    PrintGrid->Print();
}

// The entry ignores its arguments and makes the view with empty parameters, so the first filter
// comes from the constructor.
void RegisterTabelList()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TTabelList"), [](const QVariantList &) {
        return views::ViewPtr<views::TView>(views::TView::make<TTabelList>(QString()));
    });
}

void UnregisterTabelList()
{
    views::TEntryPoints::instance().Unregister(QStringLiteral("TTabelList"));
}

} // namespace payroll
