/*
 * Shows one payroll statement as a card (number, date, department, pay period) above a list of its
 * employees' pay, and prints payslips or writes comparison files from it. The card and the list
 * are two queries joined by the document key: the card comes from DocumRef, the rows from a stored
 * procedure. Init opens the card first, appends a record if none is found, checks the payroll
 * right and then opens the list. Changes to the card wait in cached updates until Save writes
 * them, and a new document gets its key while the card is being posted. Signals from both data
 * sources lead to ListDSDataChange, which decides what may be edited and whether saving is
 * offered.
 */
#include "payroll/pay_roll_doc.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "payroll/pay_roll_all.h"
#include "payroll/payroll_common.h"
#include "payroll/payroll_files.h"
#include "payroll/payslip.h"
#include "payroll/tax_const_ref.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <string_view>

namespace payroll {

namespace {

// The name has to be a field of the query, selected or added by AddField, because the pointer is
// dereferenced without a test.
data::Field &payRollField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Looks up the display text of a key in a reference. The collector reports through accept whether
// it has an answer; without one the result is an empty string, whatever text holds.
QString payRollRefText(const QString &ref, int key)
{
    QString text;
    bool accept = false;
    views::ReferenceCollector().GetValue(ref, key, text, accept, nullptr);
    return accept ? text : QString();
}

// Builds an 80 wide column with two decimals, so 1234.5 reads 1234.50. It starts hidden unless the
// caller asks for it.
controls::TKivColumnDesc payRollMoney(const char *field, const char *title, bool visible = false)
{
    controls::TKivColumnDesc c = detail::column(field, title, 80, visible);
    c.DisplayFormat = QStringLiteral("0.00");
    return c;
}

} // namespace

// --- the view ---------------------------------------------------------------------

TPayRoll::TPayRoll(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

std::unique_ptr<views::TViewForm> TPayRoll::FormClass()
{
    return std::make_unique<TPayRollForm>();
}

// --- the window -------------------------------------------------------------------

TPayRollForm::TPayRollForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PayRollForm"));
    setWindowTitle(QStringLiteral("Расчет ЗП"));
    HelpMI->setText(QStringLiteral("Ведомость начисления ЗП"));
    resize(1000, 620);

    CardQ = detail::newQuery(this, "CardQ");
    // S is the department of the document and F its parent client. The parent's key, selected as
    // cdClientSelfParent, is what firm() returns, so the alias has to stay. ToDate and FromDate
    // feed the calculated PERIOD.
    CardQ->setSQL(QStringLiteral(
        "select D.cdDocum, D.cdPeriod, D.cdClientSelf, D.DocDate, D.DocNumber, S.Client as ClientSelf, P.FromDate, "
        "P.ToDate, S.cdClientParent as cdClientSelfParent, D.cdSignDocum, F.Client as ClientFirm "
        "from DocumRef D join ClientRef S on S.cdClient = D.cdClientSelf "
        "join PeriodRef P on P.cdPeriod = D.cdPeriod join ClientRef F on F.cdClient = S.cdClientParent "
        "where D.cdDocum = :cdDocum"));
    // With cached updates a Post leaves the change in the query. Save sends it to the database
    // later, and CanClose can still drop it with CancelUpdates.
    CardQ->setCachedUpdates(true);
    CardQ->AddField(QStringLiteral("PERIOD"), data::FieldType::String, data::FieldKind::Calculated, 50);
    // PERIOD is no database column: it is put together from the two dates, and is empty when both
    // are null. The period editor shows it, so a new card needs FROMDATE and TODATE filled in
    // before it has any period text.
    CardQ->OnCalcFields = [this](data::DataSet &) {
        const data::Field &from = payRollField(CardQ, "FROMDATE");
        const data::Field &to = payRollField(CardQ, "TODATE");
        payRollField(CardQ, "PERIOD")
            .setAsString(from.IsNull() && to.IsNull()
                             ? QString()
                             : QStringLiteral("с ") + from.AsString() + QStringLiteral(" по ") + to.AsString());
    };
    CardUpdSQL = new shell::TScriptUpdateSQL(this);
    // The row is found by the key it had before the edit. cdSignDocum is left out, so a document
    // keeps the sign it was inserted with.
    CardUpdSQL->setModifySQL(
        {QStringLiteral("update DocumRef set DocNumber = :DocNumber, DocDate = :DocDate, cdClientSelf = :cdClientSelf, "
                        "cdPeriod = :cdPeriod where cdDocum = :OLD_cdDocum")});
    // The literal 124 is the document code under which RegisterPayRollDoc registers this view. It
    // has to match there and in CardQAfterInsert.
    CardUpdSQL->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, DocDate, DocNumber, cdClientSelf, cdPeriod, cdSignDocum) "
                        "values (:cdDocum, :DocDate, :DocNumber, :cdClientSelf, :cdPeriod, 124)")});
    CardUpdSQL->setDataSet(CardQ);
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };

    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setSQL(QStringLiteral("select * from SELECT_PAYROLL_ONE (:cdDocum)"));
    // The same array supplies the money columns further down, so a total added to it gets both an
    // aggregate and a grid column. Its title goes into kPayrollTotalTitles at the same index.
    for (const char *total : detail::kPayrollTotals)
        ListQ->Aggregates().Add(QLatin1String(total));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    // The filter can be changed from several places, so the button follows the query's state and
    // keeps none of its own.
    ListQ->SQLFilteredChanged = [this](controls::TKivQuery &) { FilterOnSBtn->setChecked(ListQ->SQLFiltered()); };
    // Both sources share one handler because the header's lock depends on the card's state as well
    // as on whether the list has rows. Listening to one of them would leave the other half out of
    // date.
    for (data::DataSource *source : {CardDS, ListDS}) {
        const auto changed = [this] { ui::guarded([this] { ListDSDataChange(); }, this); };
        connect(source, &data::DataSource::recordChanged, this, changed);
        connect(source, &data::DataSource::dataSetChanged, this, changed);
        connect(source, &data::DataSource::dataSetScrolled, this, changed);
        connect(source, &data::DataSource::stateChanged, this, changed);
    }

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    // The button and the menu item start disabled; ListDSDataChange enables them together once the
    // card has changes.
    SaveBtn->setEnabled(false);
    addSpeedButton(SaveBtn);
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setEnabled(false);
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    const auto save = [this] {
        ui::guarded(
            [this] {
                // Save also returns true when there was nothing to write, so the refresh follows
                // then too. After a false result the window keeps its data as it is.
                if (Save())
                    Refresh(true);
            },
            this);
    };
    connect(SaveBtn, &QAbstractButton::clicked, this, save);
    connect(SaveMI, &QAction::triggered, this, save);

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("FileMI"));
    OutToFileMI = file->addAction(QStringLiteral("Выгрузить в файл для сравнения..."));
    OutToFileMI->setObjectName(QStringLiteral("OutToFileMI"));
    OutToFileFullMI = file->addAction(QStringLiteral("Выгрузить в файл для сравнения всю организацию..."));
    OutToFileFullMI->setObjectName(QStringLiteral("OutToFileFullMI"));
    connect(OutToFileMI, &QAction::triggered, this, [this] { ui::guarded([this] { OutToFileMIClick(); }, this); });
    connect(OutToFileFullMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { OutToFileFullMIClick(); }, this); });
    QMenu *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMI"));
    PayCalcListMI = print->addAction(QStringLiteral("Расчетный лист"));
    PayCalcListMI->setObjectName(QStringLiteral("PayCalcListMI"));
    PayCalcListSubDivMI = print->addAction(QStringLiteral("Расчетные листы по всему подразделению"));
    PayCalcListSubDivMI->setObjectName(QStringLiteral("PayCalcListSubDivMI"));
    // The argument picks the scope: 0 prints the employee of the current row, 1 goes through the
    // whole list.
    connect(PayCalcListMI, &QAction::triggered, this, [this] { ui::guarded([this] { PayCalcListMIClick(0); }, this); });
    connect(PayCalcListSubDivMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { PayCalcListMIClick(1); }, this); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *header = new QGridLayout();
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        return detail::dbEdit(central, CardDS, name, field, readOnly);
    };
    // The code is read-only because CardQBeforePost assigns it when a new document is first
    // posted.
    cdDocumDBE = edit("cdDocumDBE", "CDDOCUM", true);
    DocNumbDBE = edit("DocNumbDBE", "DOCNUMBER", false);
    DocDateDBE = edit("DocDateDBE", "DOCDATE", false);
    const auto labelled = [&](const QString &caption, QWidget *w, int row, int col) {
        auto *l = new QLabel(caption, central);
        l->setBuddy(w);
        header->addWidget(l, row, col);
        header->addWidget(w, row, col + 1);
    };
    labelled(QStringLiteral("Код"), cdDocumDBE, 0, 0);
    labelled(QStringLiteral("Номер"), DocNumbDBE, 0, 2);
    labelled(QStringLiteral("Дата"), DocDateDBE, 0, 4);
    // Binds an editor to two fields of the card: the key, which is stored in the document, and the
    // text shown for it. For the period the text is the calculated PERIOD field.
    const auto ref = [&](const char *name, const QString &caption, const char *refName, const char *key,
                         const char *value) {
        auto *e = new controls::TKivDBRefEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetCaption(caption);
        e->SetReferenceName(QLatin1String(refName));
        e->SetDataSource(CardDS);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        return e;
    };
    ClientSelfRE = ref("ClientSelfRE", QStringLiteral("Фирма\\подразделение"), "FirmRef", "CDCLIENTSELF", "CLIENTSELF");
    cdPeriodKivRE = ref("cdPeriodKivRE", QStringLiteral("Период "), "PeriodRef", "CDPERIOD", "PERIOD");
    header->addWidget(ClientSelfRE, 1, 0, 1, 6);
    header->addWidget(cdPeriodKivRE, 2, 0, 1, 6);
    layout->addLayout(header);

    auto *tools = new QHBoxLayout();
    FilterSBtn = makeSpeedButton(central, QStringLiteral("FilterSBtn"), QStringLiteral("Задать условия отбора <F2>"),
                                 QStringLiteral("FilterSelect"));
    FilterOnSBtn = makeSpeedButton(central, QStringLiteral("FilterOnSBtn"), QStringLiteral("Включить отбор <Ctrl+F2>"),
                                   QStringLiteral("ApplyFilter"), true);
    // This PayRollAll is the button; the window it opens belongs to the class TPayRollAll.
    PayRollAll = makeSpeedButton(central, QStringLiteral("PayRollAll"), QStringLiteral("Расшифровка НУ по сотруднику"),
                                 QStringLiteral("Panels"));
    for (QAbstractButton *b : {FilterSBtn, FilterOnSBtn, PayRollAll})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);
    connect(FilterSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { FilterSBtnClick(); }, this); });
    connect(FilterOnSBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { FilterOnSBtnClick(); }, this); });
    connect(PayRollAll, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { PayRollAllClick(); }, this); });
    // F2 filters here, as in the other payroll lists; the header is saved
    // from the button and the menu.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { ui::guarded([this] { FilterSBtnClick(); }, this); });
    auto *ctrlF2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this);
    connect(ctrlF2, &QShortcut::activated, this, [this] { ui::guarded([this] { FilterOnSBtnClick(); }, this); });

    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *gridLayout = new QVBoxLayout(Panel2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    ClientG = new controls::TKivDBGrid(Panel2);
    ClientG->setObjectName(QStringLiteral("ClientG"));
    ClientG->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> c = {
        detail::column("CDEMPLOYEE", "Код сотр.", 48),
        detail::column("TABNOM", "Таб.№", 50),
        detail::column("CLIENT", "Ф.И.О.", 232),
        detail::column("CDCLIENTSELF", "Код п/р (док.)", 64),
        detail::column("CDCLIENTWHERE", "Код п/р (место работы)", 50),
        detail::column("CLIENTWHERE", "Место работы", 100),
        detail::column("STAFFPOST", "Должность", 64),
        detail::column("CLASS", "Разряд", 50),
        detail::column("TARIF", "Тариф/Оклад", 70, false),
        detail::column("WORKDAYS", "Рабочих дней", 50, false),
        payRollMoney("WORKHOURS", "Рабочих часов"),
        detail::column("PREMIUMPRC", "% премии", 50, false),
        detail::column("INCOMTAXPERCENT", "% НДФЛ", 50, false),
        detail::column("PAYED", "Выплачено", 50, false),
    };
    // The string_view on the left makes == compare characters; two plain char pointers would
    // compare addresses. Totals other than the three named here start hidden.
    for (std::size_t i = 0; i < std::size(detail::kPayrollTotals); ++i)
        // The accrued, withheld and paid totals show in the footer from the start.
        c.push_back(payRollMoney(detail::kPayrollTotals[i], detail::kPayrollTotalTitles[i],
                                 std::string_view(detail::kPayrollTotals[i]) == "SUMMA"
                                     || std::string_view(detail::kPayrollTotals[i]) == "INCOMTAXSUMM"
                                     || std::string_view(detail::kPayrollTotals[i]) == "OUTSUMMITOG"));
    ClientG->SetColumns(c);
    ClientG->SetFooterVisible(true);
    ClientG->StoreLayout();
    gridLayout->addWidget(ClientG);
    layout->addWidget(Panel2, 1);
    setCentralWidget(central);
}

TPayRollForm::~TPayRollForm()
{
    // The handlers capture this form, gone by the time Qt frees the queries.
    disconnect(CardDS, nullptr, this, nullptr);
    disconnect(ListDS, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = CardQ->OnCalcFields = nullptr;
    ListQ->SQLFilteredChanged = nullptr;
}

// The key is read from the query's parameter, not from the CDDOCUM field, so it can be had while
// the card is closed. Init sets the parameter and CardQBeforePost replaces it for a new document.
int TPayRollForm::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// The firm is the parent of the card's department, as read by the join. The result is 0 when the
// card is closed or empty.
int TPayRollForm::firm() const
{
    return CardQ->Active() && !CardQ->IsEmpty() ? payRollField(CardQ, "CDCLIENTSELFPARENT").AsInteger() : 0;
}

// The order matters: the key goes into the card's parameter before the card opens, and openList
// takes it from there. Without a view the key is -1. Setting Cancel tells the caller not to show
// the window.
void TPayRollForm::Init(bool SelectMode, bool &Cancel)
{
    views::TView *view = View();
    const int id = view ? view->ID() : -1;
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(id);
    CardQ->Open();
    GlbRec().SetcdDocum(id);
    // Append runs CardQAfterInsert, which fills in a department, so the check of the right below
    // has one to look at for a new document too.
    if (CardQ->IsEmpty())
        CardQ->Append();
    // Every employee's pay is on the statement: it stays closed without the
    // payroll right of its department.
    if (!detail::PayWindowAllowed(payRollField(CardQ, "CDCLIENTSELF").AsInteger())) {
        // Drops the record that Append may have started, so that the refused window has no
        // unposted card left. The list has not been opened by then.
        CardQ->Cancel();
        Cancel = true;
        return;
    }
    openList();
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // Reached when neither the right nor the base class has refused, so a cancelled window gets no
    // report menu.
    detail::addPayrollReports(menuBar(), SpeedBtnPanel);
    // Sets the header's lock and the save buttons for the first time from the loaded data.
    ListDSDataChange();
}

// Closes the query before changing its parameter, so that the procedure runs again for the present
// key. The button is then read back from the query, whose filter may still be on.
void TPayRollForm::openList()
{
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    ListQ->Open();
    FilterOnSBtn->setChecked(ListQ->SQLFiltered());
}

// Gives a new card its defaults. A document opened from a journal takes the journal's end date and
// firm; otherwise the stored variables supply them, with today's date if the stored text is not a
// valid dd.MM.yyyy date. With neither source both stay 0.
void TPayRollForm::CardQAfterInsert()
{
    double date = 0;
    int firm = 0;
    views::TDocument *doc = dynamic_cast<views::TDocument *>(View());
    if (auto *journal = doc ? dynamic_cast<views::TDocumentList *>(doc->OwnerList()) : nullptr) {
        date = journal->StopDate();
        firm = journal->cdClientSelf();
    } else if (shell::StoreVars) {
        const QDate stop = QDate::fromString(shell::StoreVars->StopDate().trimmed(), QStringLiteral("dd.MM.yyyy"));
        date = rtl::toDate(stop.isValid() ? stop : QDate::currentDate());
        firm = shell::StoreVars->cdClientSelf();
    }
    // Dates are day numbers with the time as a fraction, so floor cuts the time off: 45292.75
    // becomes 45292.
    payRollField(CardQ, "DOCDATE").setAsDateTime(std::floor(date));
    payRollField(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The join that supplies this text has not run for an inserted record, so the name is looked
    // up here and the editor has something to show.
    payRollField(CardQ, "CLIENTSELF").setAsString(payRollRefText(QStringLiteral("FirmRef"), firm));
    payRollField(CardQ, "CDSIGNDOCUM").setAsInteger(124);
    // No single pay period of the date leaves the code 0, without a period.
    int periodKey = 0;
    try {
        periodKey = date > 0 ? shell::GetPayPeriod(date) : 0;
    } catch (const rtl::Error &) {
    }
    payRollField(CardQ, "CDPERIOD").setAsInteger(periodKey);
    // Copies the period's dates into the card for the same reason: PERIOD is calculated from them.
    // If the period row is not found, they stay as they were.
    if (periodKey != 0) {
        data::Query q(shell::DrugDataModule->MainBase());
        q.setSQL(QStringLiteral("select FromDate, ToDate from PeriodRef where cdPeriod = :P"));
        q.ParamByName(QStringLiteral("P")).setAsInteger(periodKey);
        q.Open();
        if (!q.IsEmpty()) {
            payRollField(CardQ, "FROMDATE").setValue(q.Fields(0)->Value());
            payRollField(CardQ, "TODATE").setValue(q.Fields(1)->Value());
        }
        q.Close();
    }
}

// Gives a new document its key at the last moment, so a card that is abandoned before posting uses
// none. A card that already has a positive key returns at once and keeps it; null, zero and
// negative values count as no key.
void TPayRollForm::CardQBeforePost()
{
    data::Field &key = payRollField(CardQ, "CDDOCUM");
    if (!key.IsNull() && key.AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key.setAsInteger(value);
    if (auto *doc = dynamic_cast<views::TDocument *>(View()))
        doc->SetID(value);
    // The new key has to reach the view, both queries and the global record together.
    // DocumentKey() reads this parameter, and a reload would otherwise still ask for the old key.
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    GlbRec().SetcdDocum(value);
}

// Brings the window in line with the data after a change in either query. It can run at any moment
// between opening and closing, hence the tests for a closed or empty list.
void TPayRollForm::ListDSDataChange()
{
    GlbRec().cdMove = ListQ->Active() && !ListQ->IsEmpty() ? payRollField(ListQ, "CDEMPLOYEE").AsInteger() : 0;
    // Once the statement has rows its firm, period and date are what they
    // were calculated for.
    const bool open =
        CardQ->State() == data::DataSetState::Insert || (ListQ->Active() && ListQ->IsEmpty() && !ListQ->SQLFiltered());
    // An empty list unlocks the header when no filter is on, since a filter may be hiding the
    // rows. So no rows without a filter means open, and no rows with one means locked. A card
    // being inserted is open in any case. The document number is not part of the lock.
    ClientSelfRE->setEnabled(open);
    cdPeriodKivRE->setEnabled(open);
    DocDateDBE->setReadOnly(!open);
    // The date is locked by making it read-only, not by disabling it, so its background is
    // switched to the window colour to show the lock and back to the base colour when it opens.
    QPalette palette = DocDateDBE->palette();
    palette.setColor(QPalette::Base,
                     open ? this->palette().color(QPalette::Base) : this->palette().color(QPalette::Window));
    DocDateDBE->setPalette(palette);
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
}

// Counts both an edit still in progress and one already posted to the cache but not yet written.
bool TPayRollForm::IsModified()
{
    return CardQ->Active() && (CardQ->isEditing() || CardQ->HasChanges());
}

bool TPayRollForm::Save()
{
    // Post moves the edit into the cached updates and triggers CardQBeforePost, so a new document
    // has its key before anything is written.
    if (CardQ->isEditing())
        CardQ->Post();
    if (!CardQ->HasChanges())
        return true;
    bool success = false;
    controls::SaveDataSets({CardQ}, success);
    if (success) {
        if (View())
            View()->SetSaved(true);
        // DocumentKey() already returns the key given during Post, so the window's identity now
        // refers to the stored document and no longer counts as new.
        Identity().ID = DocumentKey();
        Identity().IsNew = false;
    }
    // Runs after a failed write as well, so that the save buttons show whether changes are still
    // pending.
    ListDSDataChange();
    return success;
}

// Returns true when the window may close. Yes saves and reloads first, No discards the cached
// changes, and any other answer keeps the window open with its changes.
bool TPayRollForm::CanClose()
{
    if (!IsModified())
        return true;
    switch (static_cast<ui::Button>(
        detail::askSaveChanges(QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения?")))) {
    case ui::Button::Yes:
        // A failing save throws: the window stays with its changes.
        if (!Save())
            return false;
        Refresh(true);
        return true;
    case ui::Button::No:
        CardQ->CancelUpdates();
        return true;
    default:
        return false;
    }
}

void TPayRollForm::FilterSBtnClick()
{
    // A list that is closed when the conditions are accepted is opened here. The button is set
    // afterwards whatever the answer was, because clicking it or leaving the dialog does not by
    // itself say whether a filter applies.
    if (ListQ->EditConditions() && !ListQ->Active())
        ListQ->Open();
    FilterOnSBtn->setChecked(ListQ->SQLFiltered());
}

void TPayRollForm::FilterOnSBtnClick()
{
    // Toggles the query's state, not the button's: a click has already flipped the checkable
    // button, while Ctrl+F2 has not. Setting the button from the query afterwards gives both the
    // same result.
    ListQ->SetFiltered(!ListQ->SQLFiltered());
    FilterOnSBtn->setChecked(ListQ->SQLFiltered());
}

// Opens the payroll window of the employee in the current row. Returns false if the firm's
// settings hide salary details, after a message, or if the list has no row.
bool TPayRollForm::PayRollAllClick()
{
    if (detail::displayHidden("HIDE_SALARY_PARAMS", firm())) {
        ui::DialogService::instance().ShowMessage(
            QStringLiteral("Карточка сотрудника по расчету З/П закрыта для просмотра"));
        return false;
    }
    if (!ListQ->Active() || ListQ->IsEmpty())
        return false;
    // The zero period asks Create for the pay period at the start of the working period, so the
    // card's own period is not passed on.
    views::ViewPtr<TPayRollAll> all = TPayRollAll::Create(firm(), payRollField(ListQ, "CDEMPLOYEE").AsInteger(), 0, 0);
    views::TView::Show(std::move(all));
    return true;
}

// Prints payslips to a file the user chooses and returns its path, or an empty string when there
// is nothing to print or the choice is cancelled. The file is asked for first, so a cancelled
// choice leaves the list and its filter alone.
QString TPayRollForm::PayCalcListMIClick(int Tag)
{
    if (!CardQ->Active() || CardQ->IsEmpty() || !ListQ->Active())
        return QString();
    const std::optional<QString> path = AskPayrollOutputFile(
        Tag == 0 ? QStringLiteral("Расчетный лист") : QStringLiteral("Расчетные листы по всему подразделению"));
    if (!path)
        return QString();
    ui::DialogService &dialogs = ui::DialogService::instance();
    dialogs.ShowWait(QStringLiteral("Идет печать расчетных листов"));
    ClientG->setEnabled(false);
    // The destructor undoes the wait message and the disabled grid on whichever way the method is
    // left: the normal end, the early return for an empty list, or an exception.
    struct Restore
    {
        QWidget *grid;
        ~Restore()
        {
            grid->setEnabled(true);
            ui::DialogService::instance().HideWait();
        }
    } restore{ClientG};
    // These values come from the card and are the same for all the payslips, so they are read
    // once; the loop below takes just the employee from the list.
    const int period = payRollField(CardQ, "CDPERIOD").AsInteger();
    const int subdivision = payRollField(CardQ, "CDCLIENTSELF").AsInteger();
    const int firmKey = firm();
    const QDate from = rtl::dateOf(payRollField(CardQ, "FROMDATE").AsDateTime());
    QStringList lines;
    if (Tag == 0) {
        if (ListQ->IsEmpty())
            return QString();
        FillPayslip(lines, period, payRollField(ListQ, "CDEMPLOYEE").AsInteger(), subdivision, firmKey, from);
    } else {
        // Every employee of the document, whatever the user had filtered.
        if (ListQ->SQLFiltered())
            ListQ->SetFiltered(false);
        FilterOnSBtn->setChecked(false);
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
            FillPayslip(lines, period, payRollField(ListQ, "CDEMPLOYEE").AsInteger(), subdivision, firmKey, from);
            // The separator copies the width of the payslip's last line: after a line of 80
            // characters come 80 spaces, 80 dashes and 80 spaces. With no lines yet the width is 0
            // and the three strings are empty.
            const int width = lines.isEmpty() ? 0 : static_cast<int>(lines.last().size());
            lines << QString(width, QLatin1Char(' ')) << QString(width, QLatin1Char('-'))
                  << QString(width, QLatin1Char(' '));
        }
        // The loop stops past the last row, so the list is put back on its first one.
        ListQ->First();
    }
    QString error;
    // A failed write becomes an exception with the writer's text, so the file is not shown and no
    // path is returned.
    if (!WritePayrollFile(*path, DoublePayslip(lines), &error))
        throw rtl::Error(error);
    ShowPayrollFile(*path, QStringLiteral("Расчетные листы"));
    return *path;
}

// Shared end of both exports: asks for the file and writes the sums in code page 1251. The callers
// gather the sums before this runs, so an error in reading them comes before the file question. A
// cancelled choice returns an empty string.
QString TPayRollForm::writeComparison(const QString &title, const std::vector<PayrollCodeSum> &groups)
{
    const std::optional<QString> path = AskPayrollOutputFile(QStringLiteral("Выгрузить в файл для сравнения"));
    if (!path)
        return QString();
    QString error;
    if (!WritePayrollFile(*path, ComparisonFileLines(title, groups), PayrollFileCodePage::Win1251, &error))
        throw rtl::Error(error);
    return *path;
}

// The sums are read from the database by document key, so a document that has no key yet gives an
// empty result.
QString TPayRollForm::OutToFileMIClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty() || DocumentKey() <= 0)
        return QString();
    return writeComparison(ComparisonTitleOfSubdivision(payRollField(CardQ, "CLIENTSELF").AsString()),
                           ReadDocumentCodeSums(DocumentKey()));
}

// Takes the sums by firm and period instead of by document, so it needs an open card but no
// document key.
QString TPayRollForm::OutToFileFullMIClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return QString();
    return writeComparison(ComparisonTitleOfFirm(),
                           ReadFirmCodeSums(firm(), payRollField(CardQ, "CDPERIOD").AsInteger()));
}

void TPayRollForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    // The grid's present layout is the starting point that the stored node is read into; the
    // result then goes back to the grid.
    controls::GridLayoutDesc layout = ClientG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ClientG->query(), QStringLiteral("ClientG"));
    ClientG->applyLayoutDesc(layout);
}

void TPayRollForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing comes before the base class writes its part. Done later it would wipe that part,
    // and left out it would let nodes from an earlier save remain.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ClientG->layoutDesc(), ClientG->query(), QStringLiteral("ClientG"));
    controls::WriteXmlInt(Node, QStringLiteral("Panel2_Width"), Panel2->width());
    controls::WriteXmlInt(Node, QStringLiteral("ClientG_Width"), ClientG->width());
}

// Makes document code 124 open this view. The test lets the function be called again without
// registering the code twice; the tax constants are passed on to their own function on each call.
void RegisterPayRollDoc()
{
    if (!views::DocumentFactory().IsRegistered(124))
        views::DocumentFactory().Register(124, views::documentClass<TPayRoll>());
    RegisterTaxConstRef();
}

// Undoes RegisterPayRollDoc, and leaves the factory alone if the code is not registered.
void UnregisterPayRollDoc()
{
    if (views::DocumentFactory().IsRegistered(124))
        views::DocumentFactory().Unregister(124);
    UnregisterTaxConstRef();
}

} // namespace payroll
