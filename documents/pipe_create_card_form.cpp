/*
 * Runs the card of a conveyor production document, a trade card cut down to a short header and a
 * list of items with quantities. The constructor builds the SQL from column lists and
 * BuildControls reshapes the inherited menus, panel and grid. CardQAfterInsert fills a new header,
 * and NewLine adds items picked from the MainRef reference. LineCalculator is created when the
 * lines first open and follows the CalcVisibleMnu switch, except while NewLine has it turned off.
 * The key of the last posted line is kept so that RefreshData can return to it.
 */
#include "documents/pipe_create_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/xml_node.h"
#include "documents/card_support.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/reference_collector.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace documents {

namespace {

constexpr int kPipeType = 86;
constexpr int kPipeNewState = 100;

// The client and the firm are inner joins, so the header is returned only if both keys exist in
// ClientRef. A new document starts with client 0, which therefore needs a row there too. The state
// is a left join and may be missing.
const QString kPipeHeaderSelect =
    QStringLiteral("select D.cdDocum, D.DocNumber, D.DocDate, D.cdClientSelf, D.cdClient, D.cdSignState,\n"
                   "  C.Client, F.Client ClientSelf, D.cdSignDocum, D.UpdateState, ST.SignState\n"
                   "from DocumRef D\n"
                   "join ClientRef C on C.cdClient = D.cdClient\n"
                   "join ClientRef F on F.cdClient = D.cdClientSelf\n"
                   "left join SignStateRef ST on ST.cdSignState = D.cdSignState\n"
                   "where D.cdDocum = :cdDocum");

// One list feeds the update, the insert columns and the insert parameters, so a column added here
// is saved by both statements. Joined names such as CLIENT stay out, and UPDATESTATE is read but
// not written.
const QStringList kPipeHeaderColumns{"CDDOCUM",  "DOCNUMBER",   "DOCDATE",    "CDCLIENTSELF",
                                     "CDCLIENT", "CDSIGNSTATE", "CDSIGNDOCUM"};

// A null cdEconomy is joined as 0, so a line without an operation still appears as long as
// EconomyRef has a row 0. An item or unit key without its reference row would drop the line from
// the list.
const QString kPipeLinesSelect = QStringLiteral(
    "select L.cdMove, L.cdDocum, L.cdMain, L.cdMsh, L.cdProd, L.Discount, L.DocHowManyVisible, L.HowManyVisible,\n"
    "  L.PriceVisible, L.PriceBaseVisible, L.PriceSCFVisible, L.NDSVisible, L.NDS_P, L.SummNDSVisible,\n"
    "  L.SummaSCFVisible, L.ProdVisible, L.Prod_P, L.SummProdVisible, L.SummaVisible, L.PriceRetailVisible,\n"
    "  L.AKC_P, L.AKCVisible, L.SummaAKCVisible, L.cdCreateVersion, L.cdEconomy, L.Options,\n"
    "  M.Obozn, Ms.Msh, ER.Economy\n"
    "from MoveList L\n"
    "join MainRef M on M.cdMain = L.cdMain\n"
    "join MshRef Ms on Ms.cdMsh = L.cdMsh\n"
    "join EconomyRef ER on ER.cdEconomy = coalesce(L.cdEconomy, 0)\n"
    "where L.cdDocum = :cdDocum\n"
    "order by L.cdMove");

// Columns of MoveList that are written back. OBOZN, MSH and ECONOMY are missing because they come
// from joined tables.
const QStringList kPipeLineColumns{"CDMOVE",
                                   "CDDOCUM",
                                   "CDMAIN",
                                   "CDMSH",
                                   "CDPROD",
                                   "DISCOUNT",
                                   "DOCHOWMANYVISIBLE",
                                   "HOWMANYVISIBLE",
                                   "PRICEVISIBLE",
                                   "PRICEBASEVISIBLE",
                                   "PRICESCFVISIBLE",
                                   "NDSVISIBLE",
                                   "NDS_P",
                                   "SUMMNDSVISIBLE",
                                   "SUMMASCFVISIBLE",
                                   "PRODVISIBLE",
                                   "PROD_P",
                                   "SUMMPRODVISIBLE",
                                   "SUMMAVISIBLE",
                                   "PRICERETAILVISIBLE",
                                   "AKCVISIBLE",
                                   "SUMMAAKCVISIBLE",
                                   "CDCREATEVERSION",
                                   "CDECONOMY",
                                   "Options"};

data::Field &pipeField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Turns column names into assignments to parameters of the same name: "DOCDATE" becomes "DOCDATE =
// :DOCDATE". The caller joins them with commas.
QStringList pipeAssignments(const QStringList &columns)
{
    QStringList set;
    for (const QString &c : columns)
        set << c + QStringLiteral(" = :") + c;
    return set;
}

} // namespace

TPipeCreateCardForm::TPipeCreateCardForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("PipeCreateCardForm"));
    resize(860, 560);
    CardQ->setSQL(kPipeHeaderSelect);
    QStringList params;
    for (const QString &c : kPipeHeaderColumns)
        params << QLatin1Char(':') + c;
    // The new values include CDDOCUM itself, so the row is looked up by the OLD_ parameter, which
    // holds the key as it was loaded.
    CardUpd->setModifySQL({QStringLiteral("update DocumRef set ") + pipeAssignments(kPipeHeaderColumns).join(", ")
                           + QStringLiteral(" where CDDOCUM = :OLD_CDDOCUM")});
    CardUpd->setInsertSQL({QStringLiteral("insert into DocumRef (") + kPipeHeaderColumns.join(", ")
                           + QStringLiteral(") values (") + params.join(", ") + QLatin1Char(')')});
    CardUpd->setDeleteSQL({QStringLiteral("delete from DocumRef where CDDOCUM = :OLD_CDDOCUM")});
    ListQ->setSQL(kPipeLinesSelect);
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListUpd->setInsertSQL(LineInsertSql(kPipeLineColumns));
    ListUpd->setModifySQL(LineUpdateSql(kPipeLineColumns));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    BuildControls();
}

TPipeCreateCardForm::~TPipeCreateCardForm()
{
    // The calculator was built on *ListQ, so it is released here, while the query still exists.
    LineCalculator.reset();
}

void TPipeCreateCardForm::BuildControls()
{
    // The invoices' price-list and replacement commands are not a conveyor's.
    NewMainBtn->setVisible(false);
    EditBtn->setVisible(false);
    NewBtn->setText(QStringLiteral("Новый <F3>"));
    NewBtn->setToolTip(QStringLiteral("Новый <F3>"));
    // Of the trade switches a conveyor keeps only the calculator's.
    for (QAction **item : {&UpdateAbleMI, &flCalcWONDSMI, &flNDSIncludeMI}) {
        // The pointer is reset as well, because the action is deleted later by the event loop and
        // must not be reached through the member after that.
        StateMI->removeAction(*item);
        (*item)->deleteLater();
        *item = nullptr;
    }
    // Removes the connections from this action to the form, so that a click runs only the handler
    // connected below and not an inherited one as well.
    disconnect(CalcVisibleMnu, &QAction::triggered, this, nullptr);
    // setChecked does not emit triggered, so the switch starts on without running the handler.
    CalcVisibleMnu->setChecked(true);
    connect(CalcVisibleMnu, &QAction::triggered, this,
            [this] { ui::guarded([this] { CalcVisibleMnuClick(); }, this); });
    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu

    PanelGrid rows(HeaderPanel);
    auto *code = MakeEdit(HeaderPanel, CardDS, "CodeE", "CDDOCUM");
    code->setReadOnly(true);
    rows.add(QStringLiteral("Код"), code);
    rows.add(QStringLiteral("Номер"), MakeEdit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER"));
    rows.add(QStringLiteral("Дата"), MakeDateEdit(HeaderPanel, CardDS, "DocDateE", "DOCDATE", false));
    rows.add(QStringLiteral("Состояние"), MakeSignStateLookup(HeaderPanel));
    FirmE = MakeReference(HeaderPanel, "FirmE", QStringLiteral("Подразделение "), "FirmRef", "", "CDCLIENTSELF",
                          "CLIENTSELF", nullptr);
    rows.addWide(FirmE);
    ClientE = MakeReference(HeaderPanel, "ClientE", QStringLiteral("Получатель "), "ClientRef", "", "CDCLIENT",
                            "CLIENT", nullptr);
    rows.addWide(ClientE);

    // The operations a conveyor document of this firm may take.
    EconomyContext = new controls::TobContext(this);
    // The operation column below refers to this context by the same string, so the two have to be
    // changed together.
    EconomyContext->setObjectName(QStringLiteral("EconomyContext"));
    for (const char *name : {"CDSIGNDOCUM", "CDCLIENTSELF"}) {
        // Each item reads the CardQ column of its own name, so the choice of operations goes by
        // the document type and firm in the current header.
        controls::TobContextItem &item = EconomyContext->Items().Add(QLatin1String(name));
        item.SetDataSet(CardQ);
        item.SetExpression(QLatin1String(name));
    }

    struct PipeColumn
    {
        const char *field;
        const char *caption;
        const char *format;
        bool readOnly;
        bool shown;
    };
    // The order matters: the widths and the operation reference below address entries 1 and 5 by
    // index. The three key columns at the end are hidden but remain part of the grid.
    const PipeColumn shown[] = {
        {"CDCREATEVERSION", "Версия", "", false, true},
        {"OBOZN", "Обозначение", "", true, true},
        {"MSH", "Ед. изм.", "", true, true},
        {"HOWMANYVISIBLE", "Количество", "0.####", false, true},
        {"SUMMAVISIBLE", "Сумма", "0.00", true, true},
        {"ECONOMY", "Хоз. операция", "", false, true},
        {"CDMAIN", "Код ном", "", true, false},
        {"CDECONOMY", "Код хоз. операции", "", true, false},
        {"CDMOVE", "Код сп.", "", true, false},
    };
    std::vector<controls::TKivColumnDesc> columns;
    for (const PipeColumn &c : shown) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        // The captions are Cyrillic UTF-8 text, so they need fromUtf8; the field names and formats
        // are plain ASCII.
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.ReadOnly = c.readOnly;
        d.Visible = c.shown;
        d.Printable = c.shown;
        columns.push_back(d);
    }
    columns[1].Width = 240; // the item's name and the operation read whole
    columns[5].Width = 180;
    // Taking a reference into the vector is fine at this point because nothing is added to it
    // afterwards. The column shows the operation's name, while the choice is stored through the
    // key field cdEconomy.
    controls::TKivColumnDesc &economy = columns[5];
    economy.Kind = controls::ColumnKind::Reference;
    economy.Reference = QStringLiteral("EconomyRef");
    economy.KeyFieldName = QStringLiteral("cdEconomy");
    economy.Context = QStringLiteral("EconomyContext");
    ListKivGrid->SetColumns(columns);
}

QString TPipeCreateCardForm::KindCaption() const
{
    return QStringLiteral("Конвейерное изготовление");
}

void TPipeCreateCardForm::UpdateCaption()
{
    setWindowTitle(KindCaption());
}

void TPipeCreateCardForm::Init(bool SelectMode, bool &Cancel)
{
    TTradeCardForm::Init(SelectMode, Cancel);
    if (HelpMI)
        HelpMI->setText(KindCaption());
    RefreshSignStates();
    // Init may run more than once on a form; the flag keeps the report entries from being added to
    // the menu again.
    if (!m_reportsBuilt) {
        m_reportsBuilt = true;
        BuildReportGroup(*this, PrintMI, QStringLiteral("PipeCreateCMain"), ControlsSB,
                         QStringLiteral("PipeCreateCList"));
    }
}

void TPipeCreateCardForm::RefreshData()
{
    TTradeCardForm::RefreshData();
    // Refreshing can move the cursor, so the list goes back to the line posted last. Without such
    // a line the position is left as the inherited refresh set it.
    if (m_lastPosted > 0 && ListQ->Active())
        ListQ->Locate(QStringLiteral("cdMove"), m_lastPosted);
    RefreshSignStates();
}

// Fills a new header. The firm and the date come from the inherited helper, and the remaining
// fields get fixed starting values with the names that belong to them.
void TPipeCreateCardForm::CardQAfterInsert()
{
    const int firm = NewHeaderFirmAndDate();
    QString name;
    bool accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("FirmRef"), firm, name, accept, nullptr);
    if (!accept) {
        // Without the firms' reference the name comes from the client itself.
        QVariant value;
        // If this query finds nothing either, the name stays as it is and the firm is still set by
        // its key.
        if (shell::SelectValue(QStringLiteral("select Client from ClientRef where cdClient = :K"), value,
                               {{QStringLiteral("K"), firm}}))
            name = value.toString();
    }
    pipeField(CardQ, "CLIENTSELF").setAsString(name);
    pipeField(CardQ, "CDSIGNDOCUM").setAsInteger(kPipeType);
    // Client 0 is shown as "Нет" until a recipient is chosen; key and name are set together
    // because the joined name is not read for a new record.
    pipeField(CardQ, "CDCLIENT").setAsInteger(0);
    pipeField(CardQ, "CLIENT").setAsString(QStringLiteral("Нет"));
    pipeField(CardQ, "CDSIGNSTATE").setAsInteger(kPipeNewState);
    pipeField(CardQ, "UPDATESTATE").setAsInteger(0);
}

void TPipeCreateCardForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    ShowSignState();
}

void TPipeCreateCardForm::ListQAfterOpen()
{
    // Created once and kept when the list is reopened. The switch is applied at each opening, so
    // the calculator agrees with the menu again afterwards.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    LineCalculator->setActive(CalcVisibleMnu->isChecked());
}

void TPipeCreateCardForm::ListQAfterPost()
{
    // Remembered for RefreshData, which looks for this cdMove after the data has been read again.
    m_lastPosted = pipeField(ListQ, "CDMOVE").AsInteger();
}

// Does nothing, so a call to it never refuses an action on this card.
void TPipeCreateCardForm::CheckLock() const {}

void TPipeCreateCardForm::RefreshStateMenus()
{
    // The calculator does not exist until the lines have been opened; ListQAfterOpen applies the
    // switch then.
    if (LineCalculator)
        LineCalculator->setActive(CalcVisibleMnu->isChecked());
}

void TPipeCreateCardForm::CalcVisibleMnuClick()
{
    RefreshStateMenus();
}

bool TPipeCreateCardForm::CanClose()
{
    // An enabled save button is taken as the sign of unsaved changes, the same test that NewLine
    // makes.
    return AskSaveOnClose(*this, SaveBtn->isEnabled());
}

// Saves pending changes, lets the user pick an item and appends a line for it with quantity 1. A
// failed save, a cancelled choice or a key of zero or less ends it before the list is touched.
void TPipeCreateCardForm::NewLine()
{
    if (SaveBtn->isEnabled() && !Save())
        return;
    int cdMain = 0;
    QString obozn;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("MainRef"), QString(), cdMain, obozn, accept, nullptr);
    if (!accept || cdMain <= 0)
        return;
    QVariant unit = 0;
    QVariant unitName;
    // The item gives the key of its unit, and the second query turns that key into the name shown
    // in the grid, since the joined MSH column is not filled for an appended row.
    shell::SelectValue(QStringLiteral("select cdMsh from MainRef where cdMain = :K"), unit,
                       {{QStringLiteral("K"), cdMain}});
    shell::SelectValue(QStringLiteral("select Msh from MshRef where cdMsh = :K"), unitName,
                       {{QStringLiteral("K"), unit}});
    // The line is filled as it was chosen, not recalculated field by field.
    const bool active = LineCalculator && LineCalculator->Active();
    // The earlier state has been noted above and is put back on both ways out, so a calculator the
    // user switched off stays off.
    if (LineCalculator)
        LineCalculator->setActive(false);
    try {
        // The scope covers the append and the post, and ends before the catch block runs if one of
        // them throws.
        LineInsertScope scope(*this);
        ListQ->Append();
        pipeField(ListQ, "CDMAIN").setAsInteger(cdMain);
        pipeField(ListQ, "OBOZN").setAsString(obozn);
        pipeField(ListQ, "CDMSH").setValue(unit);
        pipeField(ListQ, "MSH").setValue(unitName);
        pipeField(ListQ, "HOWMANYVISIBLE").setAsFloat(1);
        // Both quantities start at 1; HOWMANYVISIBLE is the one the grid shows for editing.
        pipeField(ListQ, "DOCHOWMANYVISIBLE").setAsFloat(1);
        pipeField(ListQ, "CDECONOMY").setAsInteger(0);
        pipeField(ListQ, "ECONOMY").setAsString(QStringLiteral("Нет"));
        pipeField(ListQ, "CDCREATEVERSION").setAsInteger(0);
        pipeField(ListQ, "OPTIONS").setAsInteger(0);
        ListQ->Post();
    } catch (...) {
        // Drops the half-filled row, so a failed post does not leave the list in editing. The
        // error is then passed on to the caller.
        if (ListQ->isEditing())
            ListQ->Cancel();
        if (LineCalculator)
            LineCalculator->setActive(active);
        throw;
    }
    if (LineCalculator)
        LineCalculator->setActive(active);
    // The quantity is what the user will usually change next, so the cursor is placed there once
    // the line has been posted.
    FocusLineField(QStringLiteral("HOWMANYVISIBLE"));
}

} // namespace documents
