/*
 * Runs the card of one absence: a DocumRef header in CardQ and the absence's row in ListQ, both
 * inherited from TPayCardForm. The header's SQL is fixed here, while the row's table, columns and
 * date fields come in as parameters, so a concrete card supplies them. buildHeaderControls has to
 * run before buildDocumentGroup, which moves the edits it made into a group box. A new header gets
 * its defaults in CardQAfterInsert, its empty keys become 0 in CardQBeforePost, and CheckCard
 * refuses it without an employee. Changes of firm, employee or period end in DSDataChange, which
 * brings the state buttons in line with CDSIGNSTATE.
 */
#include "payroll/absence_card.h"

#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include <cmath>
#include <tuple>

namespace payroll {

namespace {

// ClientSelf, Client, TabNom, Period and KindOfPay come from the joined tables and are there for
// display; the insert and update below store the keys beside them. Code that changes a key must
// therefore set its name too, or the old name stays on screen until the card is reopened. Period
// is null when the period has no start date, and a missing employee reads "Нет".
QString absenceHeaderSelect()
{
    // Every name is joined outer: a card whose employee, period or kind of
    // pay went missing still opens as itself, and its save keeps its key.
    return QStringLiteral(
               "select D.cdDocum, D.cdSignDocum, D.cdSignState, D.DocDate, D.DocNumber, D.cdClientSelf, "
               "F.Client ClientSelf, D.cdClient, coalesce(C.Client, 'Нет') Client, E.TabNom, D.cdPeriod, "
               "P.FromDate, P.ToDate, "
               "cast(case when P.FromDate is null then null else 'c ' || %1 || ' по ' || %2 end as varchar(40)) "
               "Period, D.cdRender, K.Name KindOfPay, D.Comment, D.RealDate "
               "from DocumRef D "
               "left join ClientRef F on F.cdClient = D.cdClientSelf "
               "left join ClientRef C on C.cdClient = D.cdClient "
               "left join EmployeeRef E on E.cdClient = D.cdClient "
               "left join PeriodRef P on P.cdPeriod = D.cdPeriod "
               "left join KindOfPayRef K on K.cdKindOfPay = D.cdRender "
               "where D.cdDocum = :cdDocum")
        .arg(detail::sqlDayText(QStringLiteral("P.FromDate")), detail::sqlDayText(QStringLiteral("P.ToDate")));
}

// The parameters carry the names of the select's fields, so a column added here has to be added to
// absenceHeaderSelect and to the update as well.
const QString kAbsenceHeaderInsert =
    QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, DocNumber, DocDate, "
                   "cdPeriod, cdRender, cdClient, Comment, RealDate) values (:cdDocum, :cdSignDocum, :cdSignState, "
                   ":cdClientSelf, :DocNumber, :DocDate, :cdPeriod, :cdRender, :cdClient, :Comment, :RealDate)");
// The row is found by OLD_cdDocum, the key as it was loaded, and not by the current value of the
// field.
const QString kAbsenceHeaderModify =
    QStringLiteral("update DocumRef set cdSignDocum = :cdSignDocum, cdSignState = :cdSignState, "
                   "cdClientSelf = :cdClientSelf, DocNumber = :DocNumber, DocDate = :DocDate, cdPeriod = :cdPeriod, "
                   "cdRender = :cdRender, cdClient = :cdClient, Comment = :Comment, RealDate = :RealDate "
                   "where cdDocum = :OLD_cdDocum");

} // namespace

// The report names and the CalcSalary key are only stored here; Init uses the former to fill the
// menu and panel, CardQAfterInsert the latter for a new card's kind of pay.
TAbsenceCardForm::TAbsenceCardForm(int docType, const char *mainKind, const char *reportMain, const char *reportPanel,
                                   QWidget *parent)
    : TPayCardForm(parent)
    , m_docType(docType)
    , m_mainKind(QLatin1String(mainKind))
    , m_reportMain(QLatin1String(reportMain))
    , m_reportPanel(QLatin1String(reportPanel))
{
    CardQ->setSQL(absenceHeaderSelect());
    CardUpd->setInsertSQL({kAbsenceHeaderInsert});
    CardUpd->setModifySQL({kAbsenceHeaderModify});
    // The card holds one row of the absence; it deletes none.
    ListQ->setObOptions(static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply));
    LinesWithSave = true;

    // Ctrl+S saves quietly; the button tells every window.
    SaveMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Connections from this action to the form are dropped before the new one is made; with an
    // earlier handler left in place, one Ctrl+S would run both.
    disconnect(SaveMI, &QAction::triggered, this, nullptr);
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
    // The action is added to the form itself, so that its shortcut does not depend on the menu
    // that shows it.
    addAction(SaveMI);
    PrintMnu = new QMenu(QStringLiteral("Печать"), menuBar());
    PrintMnu->setObjectName(QStringLiteral("PrintMnu"));
    menuBar()->addMenu(PrintMnu);
}

TAbsenceCardForm::~TAbsenceCardForm()
{
    // The handlers capture this form, but the edits are child widgets, deleted by the base
    // destructor after this class's part is gone. Clearing the handlers here keeps a late change
    // from calling into a half-destroyed card. The pointers are null if buildHeaderControls was
    // never called.
    if (PeriodKivDBRE)
        PeriodKivDBRE->OnChange = nullptr;
    if (EmployeeE)
        EmployeeE->OnChange = nullptr;
    if (cdClientSelfKivDBRE)
        cdClientSelfKivDBRE->OnChange = nullptr;
}

// Creates the header's edits, their lookup contexts and the state buttons, but lays nothing out:
// buildDocumentGroup places the edits, and the caller places SignStateRG.
void TAbsenceCardForm::buildHeaderControls(QWidget *parent)
{
    DBEdit1 = detail::dbEdit(parent, CardDS, "DBEdit1", "CDDOCUM", true);
    DocNumE = detail::dbEdit(parent, CardDS, "DocNumE", "DOCNUMBER", false);
    DBEdit3 = detail::dbEdit(parent, CardDS, "DBEdit3", "DOCDATE", true);
    PeriodC = new controls::TobContext(this);
    PeriodC->setObjectName(QStringLiteral("PeriodC"));
    EmployeeFirmC = new controls::TobContext(this);
    EmployeeFirmC->setObjectName(QStringLiteral("EmployeeFirmC"));
    // The employee lookup gets the header's current firm as its condition, read from CardQ.
    controls::TobContextItem &firm = EmployeeFirmC->Items().Add(QStringLiteral("CDCLIENTSELF"));
    firm.SetDataSet(CardQ);
    firm.SetExpression(QStringLiteral("CDCLIENTSELF"));
    // The employee edit is bound to TABNOM and CLIENT, whereas the key that is stored and checked
    // is CDCLIENT. This list pairs CDCLIENT with the reference's cdClient; without it a chosen
    // employee would change the text and leave the key behind.
    EmployeeFirmC->SetFieldList({QStringLiteral("CDCLIENT=cdClient"), QStringLiteral("TABNOM=TabNom")});
    cdClientSelfKivDBRE = detail::dbRefEdit(parent, CardDS, "cdClientSelfKivDBRE", QStringLiteral("Фирма "), "FirmRef",
                                            "CDCLIENTSELF", "CLIENTSELF", nullptr);
    PeriodKivDBRE = detail::dbRefEdit(parent, CardDS, "PeriodKivDBRE", QStringLiteral("Период выплаты"), "PeriodRef",
                                      "CDPERIOD", "PERIOD", PeriodC);
    EmployeeE = detail::dbRefEdit(parent, CardDS, "EmployeeE", QStringLiteral("Сотрудник "), "StaffEmployeeRef_TabNom",
                                  "TABNOM", "CLIENT", EmployeeFirmC);
    cdClientSelfKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };
    EmployeeE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };
    // A new period also needs its dates fetched, so it goes through periodDatesFromReference,
    // which calls DSDataChange at its end.
    PeriodKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded([this] { periodDatesFromReference(); }, this);
    };
    // The button ids are the values of CDSIGNSTATE themselves, and calculated() tests for the same
    // 172.
    SignStateRG = fieldRadioGroup(parent, "SignStateRG", QStringLiteral("Состояние"),
                                  {{171, "Не рассчитан"}, {172, "Рассчитан"}}, SignStateButtons, 2);
    // idClicked comes from a click and not from setChecked, so showRadio can move the mark without
    // writing the value back into the header.
    connect(SignStateButtons, &QButtonGroup::idClicked, this, [this](int id) {
        ui::guarded(
            [this, id] {
                // The header must be in edit before the field is written, since a click can come
                // while the card is merely being viewed.
                headerToEdit();
                CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->setAsInteger(id);
            },
            this);
    });
}

// Joins the column pairs into both statements. With table T, key K and the pairs (A, :A) and (B,
// :B) it gives "insert into T (A, B) values (:A, :B)" and "update T set A = :A, B = :B where K =
// :OLD_K". The key gets into the insert only if the caller lists it among the columns.
void TAbsenceCardForm::setRowScripts(const QString &table, const QString &keyField,
                                     std::span<const std::pair<const char *, const char *>> columns,
                                     const QString &startField, const QString &stopField)
{
    QStringList names;
    QStringList values;
    QStringList assignments;
    for (const auto &[column, value] : columns) {
        names << QLatin1String(column);
        values << QLatin1String(value);
        assignments << QLatin1String(column) + QStringLiteral(" = ") + QLatin1String(value);
    }
    // The start and stop fields are named as parameters here, so both must be fields of ListQ.
    // Matching on cdDocum keeps one MoveOrderRef row for the document however often the card is
    // saved.
    const QString moveOrder = QStringLiteral("update or insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad) "
                                             "values (:CDDOCUM, :%1, :%2) matching (cdDocum)")
                                  .arg(startField, stopField);
    // The "^" element stands between the two statements of the script and has to stay an element
    // of its own.
    ListUpd->setInsertSQL({QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                           QStringLiteral("^"), moveOrder});
    ListUpd->setModifySQL({QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                               .arg(table, assignments.join(QStringLiteral(", ")), keyField),
                           QStringLiteral("^"), moveOrder});
}

// Takes its first six edits from buildHeaderControls, so that must have run. DaySignE and IspE are
// made here on ListDS, because they belong to the row and not to the header. grid and row are
// handed back for the concrete card to add its own controls below.
QGroupBox *TAbsenceCardForm::buildDocumentGroup(QWidget *central, const char *daySignText, const char *causeField,
                                                const char *startField, const char *stopField, QGridLayout *&grid,
                                                int &row)
{
    auto *params = new QGroupBox(QStringLiteral("Параметры документа"), central);
    grid = new QGridLayout(params);
    // The edits were created on another parent and are moved into the group before its grid lays
    // them out.
    for (QWidget *w :
         std::initializer_list<QWidget *>{DBEdit1, DocNumE, DBEdit3, cdClientSelfKivDBRE, PeriodKivDBRE, EmployeeE})
        w->setParent(params);
    detail::addLabelled(grid, QStringLiteral("Код"), DBEdit1, 0, 0);
    detail::addLabelled(grid, QStringLiteral("Номер"), DocNumE, 0, 2);
    detail::addLabelled(grid, QStringLiteral("Дата"), DBEdit3, 0, 4);
    grid->addWidget(cdClientSelfKivDBRE, 1, 0, 1, 6);
    grid->addWidget(PeriodKivDBRE, 2, 0, 1, 6);
    grid->addWidget(EmployeeE, 3, 0, 1, 4);
    StaffPostL = new QLabel(params);
    StaffPostL->setObjectName(QStringLiteral("StaffPostL"));
    grid->addWidget(StaffPostL, 3, 4, 1, 2);
    DaySignE = detail::dbRefEdit(params, ListDS, "DaySignE", QStringLiteral("Вид дней"), "DaySignRef", "CDPAYDAYSIGN",
                                 daySignText, nullptr);
    IspContext = new controls::TobContext(this);
    IspContext->setObjectName(QStringLiteral("IspContext"));
    // The appointment lookup draws on both sets: firm and employee come from the header, the two
    // dates from the row. The item named CDEMPLOYEE is fed by the header's CDCLIENT, which holds
    // the employee's key.
    for (const auto &[item, set, expr] :
         {std::tuple{"CDCLIENTSELF", CardQ, "CDCLIENTSELF"}, std::tuple{"CDEMPLOYEE", CardQ, "CDCLIENT"},
          std::tuple{"FROMDATE", ListQ, startField}, std::tuple{"TODATE", ListQ, stopField}}) {
        controls::TobContextItem &i = IspContext->Items().Add(QLatin1String(item));
        i.SetDataSet(set);
        i.SetExpression(QLatin1String(expr));
    }
    IspContext->SetFieldList({QStringLiteral("STAFFPOST=StaffPost")});
    IspE = detail::dbRefEdit(params, ListDS, "IspE", QStringLiteral("Исполнение"), "StaffEmplListRef", "CDEMPLOYEEMOVE",
                             causeField, IspContext);
    grid->addWidget(DaySignE, 4, 0, 1, 3);
    grid->addWidget(IspE, 4, 3, 1, 3);
    // Rows 0 to 4 are taken above, so the caller goes on at row 5.
    row = 5;
    return params;
}

// The menu generator is reached by entry name and each call is made only if that entry is
// registered, so the card also opens without it.
void TAbsenceCardForm::Init(bool SelectMode, bool &Cancel)
{
    TPayCardForm::Init(SelectMode, Cancel);
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // What every document card's menu offers acts on a document's postings
    // (the cost postings load): a leave or a certificate has none, so its
    // card keeps only its own groups' reports.
    const QString removeEntry = QStringLiteral("TMenuGenerator.RemoveReportItems");
    // The removal covers the whole menu bar, on which PrintMnu hangs too, so it has to come before
    // PrintMnu is filled with the card's own reports.
    if (entries.HasCall(removeEntry))
        entries.Invoke(removeEntry, {QVariant::fromValue<QObject *>(menuBar())});
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    if (entries.HasCall(menuEntry))
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(PrintMnu), m_reportMain});
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    if (entries.HasCall(panelEntry))
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), m_reportPanel});
}

// The setting is read as of today, even when the card's DOCDATE is another day. Without StoreVars
// the lookup is made for firm 0; without DBIni there is no lookup and the result is 0.
int TAbsenceCardForm::CalcSalaryKind(const QString &key)
{
    if (!shell::DBIni)
        return 0;
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    return shell::DBIni->GetOptInteger(firm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                       QStringLiteral("CalcSalary"), key, 0);
}

QString TAbsenceCardForm::RefText(const QString &reference, int key)
{
    return detail::refText(reference, key);
}

// Fills a new header so that it can be shown and completed at once. Keys and names are set in
// pairs, because the joins supply no names until the card is reopened. The document type comes
// from the constructor, the date and the firm from newCardDateAndFirm.
void TAbsenceCardForm::CardQAfterInsert()
{
    CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->setAsInteger(m_docType);
    double date = 0;
    int firm = 0;
    detail::newCardDateAndFirm(Document(), date, firm);
    CardQ->FieldByName(QStringLiteral("DOCDATE"))->setAsDateTime(date);
    CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(firm);
    CardQ->FieldByName(QStringLiteral("CLIENTSELF"))->setAsString(RefText(QStringLiteral("FirmRef"), firm));
    // State 0 has no button, so showRadio leaves the group unmarked until a state is chosen.
    CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->setAsInteger(0);
    const int kind = CalcSalaryKind(m_mainKind);
    CardQ->FieldByName(QStringLiteral("CDRENDER"))->setAsInteger(kind);
    CardQ->FieldByName(QStringLiteral("KINDOFPAY"))->setAsString(RefText(QStringLiteral("KindOfPayRef"), kind));
    // The employee 0 with the name "Нет" is a placeholder that CheckCard will not let through.
    CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(0);
    CardQ->FieldByName(QStringLiteral("CLIENT"))->setAsString(QStringLiteral("Нет"));
    CardQ->FieldByName(QStringLiteral("TABNOM"))->setAsString(QStringLiteral("0"));
    // The pay period edit may be hidden from the user: a new card is paid in
    // the period its date falls in, never in none.
    CardQ->FieldByName(QStringLiteral("CDPERIOD"))->setAsInteger(shell::GetPayPeriod(date));
    // This has to follow the setting of CDPERIOD, as the dates belong to that period.
    periodDatesFromReference();
}

// Serves both a new card and a period picked by the user; the refresh at the end shows the fetched
// dates.
void TAbsenceCardForm::periodDatesFromReference()
{
    detail::periodDatesFromReference(*CardQ);
    DSDataChange();
}

// A cleared reference edit may leave null in its key. It is stored as 0, the same "none" that a
// new card starts with, so readers of the table meet one form of it.
void TAbsenceCardForm::CardQBeforePost()
{
    shell::SetFieldIfNull(*CardQ->FieldByName(QStringLiteral("CDCLIENT")), 0);
    shell::SetFieldIfNull(*CardQ->FieldByName(QStringLiteral("CDRENDER")), 0);
    shell::SetFieldIfNull(*CardQ->FieldByName(QStringLiteral("CDPERIOD")), 0);
}

void TAbsenceCardForm::CheckCard()
{
    // A document without its employee is paid to nobody.
    const data::Field *employee = CardQ->FieldByName(QStringLiteral("CDCLIENT"));
    // Null and 0 both count as no employee: this test does not rely on CardQBeforePost having run.
    // The exception stops the save.
    if (employee->IsNull() || employee->AsInteger() == 0)
        throw rtl::Error(QStringLiteral("Не задан сотрудник"));
}

// Is called on changes of the header and directly after code has changed it, so it must stay
// harmless when repeated or when CardQ is closed.
void TAbsenceCardForm::DSDataChange()
{
    TPayCardForm::DSDataChange();
    if (!CardQ->Active())
        return;
    // The state cannot be picked while the header is still being inserted; it opens up once the
    // card leaves the insert state.
    SignStateRG->setEnabled(CardQ->State() != data::DataSetState::Insert);
    showRadio(SignStateButtons, CardQ, "CDSIGNSTATE");
}

// The data is reopened only after a successful save, so a refused one leaves the user's input on
// screen.
void TAbsenceCardForm::SaveMIClick()
{
    if (Save())
        RefreshData();
}

bool TAbsenceCardForm::rowEditing() const
{
    return ListQ->Active() && ListQ->isEditing();
}

// Does nothing when the header is closed or already in edit, so it can stand before any write to a
// header field.
void TAbsenceCardForm::headerToEdit()
{
    if (CardQ->Active() && !CardQ->isEditing())
        CardQ->Edit();
}

// The kind's key and its name change together, because KINDOFPAY is a joined column that would
// otherwise keep showing the old kind.
void TAbsenceCardForm::setHeaderKind(int kind)
{
    headerToEdit();
    CardQ->FieldByName(QStringLiteral("CDRENDER"))->setAsInteger(kind);
    CardQ->FieldByName(QStringLiteral("KINDOFPAY"))->setAsString(RefText(QStringLiteral("KindOfPayRef"), kind));
}

// Unlike setHeaderKind, this does not put the set into edit; the caller must have the row in edit
// or insert already.
void TAbsenceCardForm::setRowKind(const char *keyField, const char *nameField, int kind)
{
    ListQ->FieldByName(QLatin1String(keyField))->setAsInteger(kind);
    ListQ->FieldByName(QLatin1String(nameField))->setAsString(RefText(QStringLiteral("KindOfPayRef"), kind));
}

// A row that already has a positive document key keeps it: a null, 0 or -1 is replaced by
// DocumentKey(), while 57 stays 57. The other fields are overwritten on each call, so that the row
// follows later changes of the header. The row must already be in edit.
void TAbsenceCardForm::copyHeaderIntoRow(const char *kindField)
{
    if (ListQ->FieldByName(QStringLiteral("CDDOCUM"))->IsNull()
        || ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger() <= 0)
        ListQ->FieldByName(QStringLiteral("CDDOCUM"))->setAsInteger(DocumentKey());
    for (const char *name : {"CDCLIENTSELF", "CDPERIOD", "CDCLIENT"})
        ListQ->FieldByName(QLatin1String(name))->setAsInteger(detail::fieldInt(*CardQ, name));
    ListQ->FieldByName(QLatin1String(kindField))->setAsInteger(detail::fieldInt(*CardQ, "CDRENDER"));
}

// An empty start is ignored, so clearing it in the row does not wipe the document's date.
void TAbsenceCardForm::startIntoDocDate(const QVariant &start)
{
    if (!start.isValid() || start.isNull())
        return;
    headerToEdit();
    CardQ->FieldByName(QStringLiteral("DOCDATE"))->setValue(start);
}

// A closed or empty header counts as not calculated, so the card can ask at any time.
bool TAbsenceCardForm::calculated() const
{
    return CardQ->Active() && !CardQ->IsEmpty() && detail::fieldInt(*CardQ, "CDSIGNSTATE") == 172;
}

// Works both ways: called with false it enables the controls and makes the fields writable again.
// Null pointers are skipped, so a card may list controls that it has not built.
void TAbsenceCardForm::lockControls(bool locked, const std::vector<QWidget *> &disabled,
                                    const std::vector<controls::TDBEdit *> &readOnly)
{
    for (QWidget *w : disabled)
        if (w)
            w->setEnabled(!locked);
    for (controls::TDBEdit *edit : readOnly) {
        if (!edit)
            continue;
        // The edit follows its field's read-only flag whenever the data set
        // changes state; the flag is the lock that lasts.
        // The header's and the row's edits name fields of their own.
        for (data::DataSet *set : {static_cast<data::DataSet *>(CardQ), static_cast<data::DataSet *>(ListQ)})
            if (set->Active())
                if (data::Field *f = set->FindField(edit->dataField()))
                    f->setReadOnly(locked);
        // The edit itself is set as well, so that the lock shows at once and not at the next
        // change of state.
        edit->setReadOnly(locked);
        edit->setBackgroundRole(locked ? QPalette::Window : QPalette::Base);
    }
}

// Each button's id is the field value it stands for, which lets showRadio find the button by value
// and a click handler store the id directly. The grid fills row by row: with 2 columns the items
// 0, 1 and 2 land in cells (0,0), (0,1) and (1,0). columns must be at least 1, as it is a divisor.
QGroupBox *TAbsenceCardForm::fieldRadioGroup(QWidget *parent, const char *name, const QString &caption,
                                             std::initializer_list<std::pair<int, const char *>> items,
                                             QButtonGroup *&buttons, int columns)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(box);
    buttons = new QButtonGroup(box);
    int i = 0;
    for (const auto &[value, text] : items) {
        auto *b = new QRadioButton(QString::fromUtf8(text), box);
        buttons->addButton(b, value);
        grid->addWidget(b, i / columns, i % columns);
        ++i;
    }
    return box;
}

// Marks the button whose id equals the field's value and leaves the group alone when the set is
// closed or empty. A button already checked is not touched again.
void TAbsenceCardForm::showRadio(QButtonGroup *buttons, const data::DataSet *set, const char *field)
{
    if (!buttons || !set || !set->Active() || set->IsEmpty())
        return;
    const int value = detail::fieldInt(*set, field);
    QAbstractButton *b = buttons->button(value);
    if (b && !b->isChecked()) {
        b->setChecked(true);
    } else if (!b && buttons->checkedButton()) {
        // A value without its choice (a new card's 0) shows none.
        buttons->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, which is why
        // exclusivity is off around this line and restored right after.
        buttons->checkedButton()->setChecked(false);
        buttons->setExclusive(true);
    }
}

} // namespace payroll
