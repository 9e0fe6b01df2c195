/*
 * Implements the common card of the asset documents: a header row from DocumRef and its lines from
 * MoveList, edited with cached updates and written together. SetUpCard installs the SQL and must
 * run before Init, which opens the header; opening the header then opens the lines through its
 * AfterOpen handler. Signals of both data sources end in DSDataChange, which brings the save
 * controls, the shared current-record values and the comment memo up to date. Saving from the
 * button, F2 or the closing question goes through guardedSave, which applies the view-only switch
 * and passes the wear flags to the database session. Several steps are free functions, so they can
 * be used without this form.
 */
#include "assets/os_card_form.h"

#include "assets/asset_common.h"
#include "assets/inv_card.h"
#include "assets/inv_list.h"
#include "assets/reference_module.h"
#include "controls/data_field_memo.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/update_sql.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace assets {

namespace {

// One switch for the whole process. The constructor reads it to choose the navigator's buttons,
// while the click handlers read it at each click, so set it before a card is created or the two
// will disagree.
bool g_osCardsViewOnly = false;

// The result is dereferenced without a check, so use this for fields the select must return.
// Fields that may be absent go through FindField and a null test instead.
data::Field &osField(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// "A = :A, B = :B" of the names.
QString osAssignments(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << c + QStringLiteral(" = :") + c;
    return parts.join(QStringLiteral(", "));
}

// The template supplies the first colon and the join supplies the others: MoveList with CDMOVE and
// CDMAIN becomes "insert into MoveList (CDMOVE, CDMAIN) values (:CDMOVE, :CDMAIN)". The list must
// not be empty, or a lone colon is left.
QString osInsert(const char *table, const QStringList &columns)
{
    return QStringLiteral("insert into %1 (%2) values (:%3)")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

} // namespace

// The kind is carried inside the mode, offset by 3: mode 3 gives kind 0 and mode 5 gives kind 2.
// Any other mode falls outside 0 to 2, for instance mode 0 gives -3, and KindSuffix then returns
// an empty string.
TOsCardDoc::TOsCardDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
    , m_cdSignInv(Mode - 3)
{}

QString TOsCardDoc::KindSuffix() const
{
    return m_cdSignInv >= 0 && m_cdSignInv <= 2 ? detail::kindSuffix(m_cdSignInv) : QString();
}

void SetAssetCardsViewOnly(bool ViewOnly)
{
    g_osCardsViewOnly = ViewOnly;
}

bool AssetCardsViewOnly()
{
    return g_osCardsViewOnly;
}

QString ViewOnlyNotice()
{
    return QStringLiteral(
        "Форма открыта только для просмотра!\r\nДля изменения данных используйте приложение ОСНОВНЫЕ СРЕДСТВА");
}

// The order matters. The queries and sources come first because buildControls binds its edits to
// them, and watch comes last because DSDataChange uses SaveBtn, SaveMI and CommentMemo without
// null checks. No SQL is set here; that is SetUpCard's part.
TOsCardFormNew::TOsCardFormNew(QWidget *parent)
    : TDocumentForm(parent)
{
    CardQ = detail::newQuery(this, "CardQ");
    CardQ->setCachedUpdates(true);
    CardScriptUPD = new shell::TScriptUpdateSQL(this);
    CardScriptUPD->setObjectName(QStringLiteral("CardScriptUPD"));
    CardScriptUPD->setDataSet(CardQ);
    CardDS = new data::DataSource(CardQ, this);
    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setCachedUpdates(true);
    // Despite its name this object holds the statements of the lines; the header's are in
    // CardScriptUPD.
    CardUpd = new data::UpdateSql(this);
    CardUpd->setObjectName(QStringLiteral("CardUpd"));
    CardUpd->setDataSet(ListQ);
    ListDS = new data::DataSource(ListQ, this);
    // SaveData passes the sets on in this order, header before lines, since the lines refer to the
    // header's key.
    DataSets() << CardQ << ListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    // Runs at each opening of the header, so Init and RefreshData open CardQ alone and the lines
    // follow. The field handlers are bound again each time, and the lines come last.
    CardQ->AfterOpen = [this](data::DataSet &) {
        bindHeaderFields();
        CardQAfterOpen();
        ReopenLines();
    };
    CardQ->BeforePost = [this](data::DataSet &) { headerBeforePost(); };
    ListQ->BeforePost = [this](data::DataSet &) { ListQBeforePost(); };
    ListQ->AfterPost = [this](data::DataSet &) { ListQAfterPost(); };
    ListQ->AfterInsert = [this](data::DataSet &) { ListQAfterInsert(); };
    ListQ->AfterEdit = [this](data::DataSet &) { ListQAfterEdit(); };
    ListQ->AfterOpen = [this](data::DataSet &) {
        // This handler is installed before buildControls creates the button, hence the null check.
        if (InvCardSB)
            InvCardSB->setEnabled(!ListQ->IsEmpty());
    };
    // The lines of a save are many rows through the same few statements.
    ListQ->OnUpdateRecord = [this](data::DataSet &, data::UpdateKind kind, data::DataAction &) {
        // Prepares each kind of statement when it is first needed. With 50 new lines the insert is
        // prepared for the first and found prepared for the rest. The action argument is left
        // untouched, so the data set carries on with the update itself.
        data::Query &statement = CardUpd->query(kind);
        if (!statement.Prepared())
            statement.Prepare();
    };
    buildControls();
    watch(CardDS);
    watch(ListDS);
}

const QString TOsCardFormNew::ReportHeaderName = QStringLiteral("OsCard.CardQ");
const QString TOsCardFormNew::ReportLinesName = QStringLiteral("OsCard.ListQ");

TOsCardFormNew::~TOsCardFormNew()
{
    // Must happen while the queries still exist, since the published entries refer to them and to
    // the bookmark member of this form.
    withdrawReportSets();
    // The handlers capture this form, whose members are gone once Qt
    // deletes the queries among its children.
    for (data::DataSource *source : m_sources)
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->AfterOpen = CardQ->BeforePost = nullptr;
    ListQ->BeforePost = ListQ->AfterPost = ListQ->AfterEdit = ListQ->AfterOpen = ListQ->AfterInsert = nullptr;
    ListQ->OnUpdateRecord = nullptr;
    // These are the two fields bindHeaderFields puts handlers on; a field added there has to be
    // added here as well.
    if (CardQ->Active())
        for (const char *name : {"DOCDATE", "CDECONOMY"})
            if (data::Field *f = CardQ->FindField(QLatin1String(name)))
                f->setOnChange(nullptr);
}

TOsCardDoc *TOsCardFormNew::OsDocument() const
{
    return dynamic_cast<TOsCardDoc *>(Document());
}

// Answers 0 when the view is not a TOsCardDoc. That is also a valid kind, so a caller cannot tell
// the two cases apart by the value.
int TOsCardFormNew::cdSignInv() const
{
    const TOsCardDoc *doc = OsDocument();
    return doc ? doc->cdSignInv() : 0;
}

// Read from the query's parameter, not from the field, so it also works while CardQ is closed or
// has no row. For a new document it stays at the negative key Init set until headerBeforePost
// stores the real one.
int TOsCardFormNew::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// An invalid QDate stands for a closed header, a missing field or an empty date.
QDate TOsCardFormNew::DocumentDate() const
{
    const data::Field *date = CardQ->Active() ? CardQ->FindField(QStringLiteral("DOCDATE")) : nullptr;
    return date && !date->IsNull() ? rtl::dateOf(date->AsDateTime()) : QDate();
}

// For document type 110 both asset pickers call SetConserv(1) on their list before showing it.
bool TOsCardFormNew::PicksConserved() const
{
    return Document() && Document()->DocType() == 110;
}

void TOsCardFormNew::buildControls()
{
    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    SaveBtn->setEnabled(false);
    addSpeedButton(SaveBtn);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setEnabled(false);
    // The shortcut follows the button's state as well as its own, so disabling SaveBtn alone is
    // enough to stop F2.
    connect(SaveMI, &QAction::triggered, this, [this] {
        if (SaveBtn->isEnabled())
            ui::guarded([this] { SaveBtnClick(); }, this);
    });
    MainMI->addSeparator();
    MainMI->addAction(SaveMI);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    HeaderPanel = new QWidget(central);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    auto *grid = new QGridLayout(HeaderPanel);
    grid->setContentsMargins(2, 2, 2, 2);
    const auto edit = [this](const char *name, const char *field) {
        auto *e = new controls::TDBEdit(HeaderPanel);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        return e;
    };
    DocNumberDE = edit("DocNumberDE", "DOCNUMBER");
    KivDBDateE = new controls::TKivDBDateEdit(HeaderPanel);
    KivDBDateE->setObjectName(QStringLiteral("KivDBDateE"));
    KivDBDateE->SetDataSource(CardDS);
    KivDBDateE->SetFieldName(QStringLiteral("DOCDATE"));
    KivDBDateE->SetShowClearBtn(true);
    cdDocumE = edit("cdDocumE", "CDDOCUM");
    cdDocumE->setEnabled(false);
    cdDocumE->setFocusPolicy(Qt::NoFocus);
    const auto labelled = [grid](const QString &caption, QWidget *w, int column) {
        auto *l = new QLabel(caption, w->parentWidget());
        l->setBuddy(w);
        grid->addWidget(l, 0, column);
        grid->addWidget(w, 0, column + 1);
    };
    labelled(QStringLiteral("№ док."), DocNumberDE, 0);
    labelled(QStringLiteral("Дата"), KivDBDateE, 2);
    labelled(QStringLiteral("Код"), cdDocumE, 4);
    grid->setColumnStretch(6, 1);

    // Feeds the operation picker with the department, document type and date of the header being
    // edited. The date goes in under the name FROMDATE but is read from DOCDATE. The department
    // picker gets no context.
    EconomyC = new controls::TobContext(this);
    EconomyC->setObjectName(QStringLiteral("EconomyC"));
    for (const auto &[name, field] : {std::pair{"CDCLIENTSELF", "CDCLIENTSELF"},
                                      std::pair{"CDSIGNDOCUM", "CDSIGNDOCUM"}, std::pair{"FROMDATE", "DOCDATE"}}) {
        controls::TobContextItem &item = EconomyC->Items().Add(QLatin1String(name));
        item.SetDataSet(CardQ);
        item.SetExpression(QLatin1String(field));
    }
    FirmE = HeaderRefEdit("FirmE", QStringLiteral("Подразделение "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF", nullptr);
    EconomyKivEdit = HeaderRefEdit("EconomyKivEdit", QStringLiteral("Хоз.операция "), "EconomyRef", "CDECONOMY",
                                   "ECONOMY", EconomyC);
    grid->addWidget(FirmE, 1, 0, 1, 7);
    grid->addWidget(EconomyKivEdit, 3, 0, 1, 7);
    HeaderPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(HeaderPanel);

    auto *tools = new QWidget(central);
    tools->setObjectName(QStringLiteral("LinesToolPanel"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    obDBNavigator = new controls::TobDBNavigator(tools);
    obDBNavigator->setObjectName(QStringLiteral("obDBNavigator"));
    obDBNavigator->SetDataSource(ListDS);
    using B = controls::TobNavigateBtn;
    // A card the other client opens for viewing changes no line.
    if (AssetCardsViewOnly())
        obDBNavigator->SetButtons({B::btAppend, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    else
        obDBNavigator->SetButtons(
            {B::btAppend, B::btEdit, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    obDBNavigator->SetConfirmDelete(true);
    // The append picks an asset instead of adding an empty row.
    obDBNavigator->SetDoDBAction({B::btEdit, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    obDBNavigator->AppendClick = [this](controls::TobSpeedButton *) {
        ui::guarded([this] { obDBNavigatorAppendClick(); }, this);
    };
    row->addWidget(obDBNavigator);
    NewListSBtn = makeSpeedButton(tools, QStringLiteral("NewListSBtn"), QStringLiteral("Добавить список"),
                                  QStringLiteral("nextlist"));
    connect(NewListSBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { NewListSBtnClick(); }, this); });
    row->addWidget(NewListSBtn);
    InvCardSB = makeSpeedButton(tools, QStringLiteral("InvCardSB"), QStringLiteral("Инвентарная карточка"),
                                QStringLiteral("view"));
    InvCardSB->setEnabled(false);
    connect(InvCardSB, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { InvCardSBClick(); }, this); });
    row->addWidget(InvCardSB);
    // Stays empty here; Init hands it to the report panel builder when ListReportGroup names a
    // group.
    ButtonsPanel = new QWidget(tools);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    new QHBoxLayout(ButtonsPanel);
    ButtonsPanel->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ButtonsPanel, 1);
    layout->addWidget(tools);

    auto *splitter = new QSplitter(Qt::Vertical, central);
    ListG = new controls::TKivDBGrid(splitter);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetEditByDefault(true);
    auto *commentBox = new QWidget(splitter);
    auto *commentLayout = new QVBoxLayout(commentBox);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    commentLayout->addWidget(new QLabel(QStringLiteral("Комментарий к строке"), commentBox));
    CommentMemo = new controls::TDataFieldMemo(commentBox);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    CommentMemo->DataField = QStringLiteral("COMMENT");
    CommentMemo->setMaximumHeight(80);
    commentLayout->addWidget(CommentMemo);
    // Qt emits textChanged for setPlainText as well as for typing. DSDataChange raises
    // m_settingLines while it loads a line's text, so showing a line does not count as editing it.
    connect(CommentMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingLines || !ListQ->Active() || ListQ->IsEmpty())
            return;
        ui::guarded(
            [this] {
                const QString text = CommentMemo->toPlainText();
                // Comparing first keeps an unchanged line out of edit state, which would otherwise
                // make the card look modified.
                if (osField(ListQ, "COMMENT").AsString() != text)
                    SetLineValue("COMMENT", text);
            },
            this);
    });
    splitter->addWidget(ListG);
    splitter->addWidget(commentBox);
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    resize(900, 600);
}

// Binds one picker to two header fields, the stored key and the text shown for it. FirmE, for
// example, stores CDCLIENTSELF and shows CLIENTSELF, which is a joined name and no column of
// DocumRef. The context may be null.
controls::TKivDBRefEdit *TOsCardFormNew::HeaderRefEdit(const char *name, const QString &caption, const char *refName,
                                                       const char *key, const char *value,
                                                       controls::TobContext *context)
{
    auto *e = new controls::TKivDBRefEdit(HeaderPanel);
    e->setObjectName(QLatin1String(name));
    e->SetCaption(caption);
    e->SetReferenceName(QLatin1String(refName));
    e->SetDataSource(CardDS);
    e->SetKeyField(QLatin1String(key));
    e->SetValueField(QLatin1String(value));
    e->SetContext(context);
    return e;
}

// Collects the SQL and columns from the methods below and hands them to the queries and update
// objects. Call it before Init: the constructor leaves CardQ and ListQ without SQL, and opening
// them needs it.
void TOsCardFormNew::SetUpCard()
{
    CardQ->setSQL(HeaderSelect());
    const QStringList insert = HeaderInsertColumns();
    CardScriptUPD->setInsertSQL({osInsert("DocumRef", insert)});
    CardScriptUPD->setModifySQL({QStringLiteral("update DocumRef set ") + osAssignments(HeaderUpdateColumns())
                                 + QStringLiteral(" where cdDocum = :OLD_cdDocum")});
    CardScriptUPD->setDeleteSQL({QStringLiteral("delete from DocumRef where cdDocum = :OLD_cdDocum")});
    ListQ->setSQL(LinesSelect());
    CardUpd->setInsertSQL(LineInsertSql());
    CardUpd->setModifySQL(QStringLiteral("update MoveList set ") + LineUpdateSet()
                          + QStringLiteral(" where cdMove = :OLD_cdMove"));
    CardUpd->setDeleteSQL(LineDeleteSql());
    std::vector<controls::TKivColumnDesc> columns = LineColumns();
    // A column that brings no format of its own gets two decimals if its field name ends in
    // VISIBLE, as PRICEVISIBLE does. The comparison is case-sensitive, so the names must be in
    // upper case.
    for (controls::TKivColumnDesc &c : columns)
        if (c.DisplayFormat.isEmpty() && c.FieldName.endsWith(QLatin1String("VISIBLE")))
            c.DisplayFormat = QStringLiteral("0.00");
    ListG->SetColumns(columns);
}

// D.* brings the stored columns. Client, ClientSelf and Economy are names joined in for display
// and are therefore absent from the insert and update lists.
QString TOsCardFormNew::HeaderSelect() const
{
    // Outer joins: a header without client, department or operation is
    // still the document.
    return QStringLiteral("select D.*, C.Client Client, Self.Client ClientSelf, ER.Economy from DocumRef D "
                          "left join ClientRef C on C.cdClient = D.cdClient "
                          "left join ClientRef Self on Self.cdClient = D.cdClientSelf "
                          "left join EconomyRef ER on ER.cdEconomy = D.cdEconomy "
                          "where D.cdDocum = :cdDocum");
}

// The list serves three purposes: the insert statement, the update statement by way of
// HeaderUpdateColumns, and the null filling in headerBeforePost. A column added here takes part in
// all of them.
QStringList TOsCardFormNew::HeaderInsertColumns() const
{
    // The columns DocumRef has of the card's list; the others are the
    // database's defaults.
    return {QStringLiteral("cdDocum"),
            QStringLiteral("cdSignDocum"),
            QStringLiteral("cdClientSelf"),
            QStringLiteral("cdClient"),
            QStringLiteral("cdClientEmployee"),
            QStringLiteral("cdSignState"),
            QStringLiteral("cdDocumParent"),
            QStringLiteral("DocDate"),
            QStringLiteral("RealDate"),
            QStringLiteral("DocNumber"),
            QStringLiteral("Document"),
            QStringLiteral("ReportState"),
            QStringLiteral("UpdateState"),
            QStringLiteral("DeleteState"),
            QStringLiteral("SummaDocum"),
            QStringLiteral("cdEconomy"),
            QStringLiteral("Comment"),
            QStringLiteral("UserNameComplete"),
            QStringLiteral("cdSignDetail"),
            QStringLiteral("cdClientDiller"),
            QStringLiteral("cdPaymentType"),
            QStringLiteral("cdMoney"),
            QStringLiteral("MoneyRate"),
            QStringLiteral("Prod_P"),
            QStringLiteral("FIO"),
            QStringLiteral("cdAccountClientSelf")};
}

// Takes the key and the employee out of the insert list, so 26 names become 24. The user that
// CardQAfterInsert stamps on a new document is thus not overwritten by a later edit.
QStringList TOsCardFormNew::HeaderUpdateColumns() const
{
    QStringList columns = HeaderInsertColumns();
    columns.removeAll(QStringLiteral("cdDocum"));
    columns.removeAll(QStringLiteral("cdClientEmployee"));
    return columns;
}

// The left joins keep a line whose asset, unit or operation is not found. The asset's own unit is
// renamed cdMSH_Main because L.* already brings the line's cdMSH.
QString TOsCardFormNew::LinesSelect() const
{
    return QStringLiteral("select L.*, M.Obozn Obozn, M.cdMSH cdMSH_Main, M.cdSign, S.MSH, E.Economy, "
                          "M.Named as Named from MoveList L "
                          "left join MainRef M on M.cdMain = L.cdMain "
                          "left join MshRef S on S.cdMSH = L.cdMSH "
                          "left join EconomyRef E on E.cdEconomy = L.cdEconomy "
                          "where L.cdDocum = :cdDocum order by L.cdMove");
}

// The MoveList columns written for a new line. Each name becomes both a column and a parameter of
// the insert, and ListQBeforePost fills nulls over the same list, so a name must exist in the
// table and in the lines query.
QStringList AssetLineColumns()
{
    return {QStringLiteral("CDMOVE"),
            QStringLiteral("CDDOCUM"),
            QStringLiteral("CDMAIN"),
            QStringLiteral("CDMSH"),
            QStringLiteral("CDMSHMAIN"),
            QStringLiteral("CDSIGNMOVE"),
            QStringLiteral("COMPLETEDDATE"),
            QStringLiteral("DOCHOWMANYVISIBLE"),
            QStringLiteral("HOWMANYVISIBLE"),
            QStringLiteral("DOCHOWMANY"),
            QStringLiteral("PRICEBASEVISIBLE"),
            QStringLiteral("DISCOUNT"),
            QStringLiteral("PRICEVISIBLE"),
            QStringLiteral("REST"),
            QStringLiteral("DEBET"),
            QStringLiteral("CREDIT"),
            QStringLiteral("ANALYTICAL"),
            QStringLiteral("CONSIGNMENT"),
            QStringLiteral("FITDATE"),
            QStringLiteral("COMMENT"),
            QStringLiteral("CDDOCUMREPRICE"),
            QStringLiteral("NDS_P"),
            QStringLiteral("SUMMAVISIBLE"),
            QStringLiteral("PRICESCFVISIBLE"),
            QStringLiteral("NDSVISIBLE"),
            QStringLiteral("SUMMNDSVISIBLE"),
            QStringLiteral("SUMMPRODVISIBLE"),
            QStringLiteral("PRODVISIBLE"),
            QStringLiteral("CDPROD"),
            QStringLiteral("PRICERETAILVISIBLE"),
            QStringLiteral("MONEYRATE"),
            QStringLiteral("PROD_P"),
            QStringLiteral("CDMONEY"),
            QStringLiteral("SUMMASCFVISIBLE"),
            QStringLiteral("CDCALC"),
            QStringLiteral("LINEPOS"),
            QStringLiteral("COUNTRY"),
            QStringLiteral("CUSTOMDECL"),
            QStringLiteral("EXTENDED_ATTR"),
            QStringLiteral("ADDPRM"),
            QStringLiteral("CDECONOMY"),
            QStringLiteral("CDSIGNDOCUM")};
}

QStringList TOsCardFormNew::LineInsertColumns() const
{
    return AssetLineColumns();
}

QString TOsCardFormNew::LineInsertSql() const
{
    return osInsert("MoveList", LineInsertColumns());
}

QString TOsCardFormNew::LineDeleteSql() const
{
    return QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE");
}

// SetUpCard places this text between "set" and "where". An edited line that already exists stores
// the columns named here and nothing else, so a further editable column has to be listed to reach
// MoveList.
QString TOsCardFormNew::LineUpdateSet() const
{
    return QStringLiteral("Comment = :Comment");
}

// A view without a document counts as key -1, a new document, while key 0 is refused. A positive
// key must find its header row; a negative one finds none and gets an appended row, which
// CardQAfterInsert fills.
void TOsCardFormNew::Init(bool SelectMode, bool &Cancel)
{
    TDocumentForm::Init(SelectMode, Cancel);
    views::TDocument *document = Document();
    const int id = document ? document->ID() : -1;
    if (id == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(id);
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        // A stored key without its header is not a new document.
        if (id > 0)
            throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(id));
        CardQ->Append();
    }
    m_pickingFirm = HeaderPickingFirm();
    GlbRec().SetcdDocum(id);
    // Reset after the append, not before it: the default DOCDATE of a new document fires the
    // field's change handler, which sets CALC_WEAR_DOC to 1 although the user has changed nothing.
    CALC_WEAR = 0;
    CALC_WEAR_DOC = 0;
    if (View())
        setWindowTitle(View()->ViewName());
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // An empty group name means the card has no reports of that sort. The entries are also checked
    // one by one, since the menu generator may not be registered.
    if (const QString group = MainReportGroup(); !group.isEmpty()) {
        if (entries.HasCall(menuEntry))
            entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(menuBar()), group});
        if (entries.HasCall(panelEntry))
            entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), group,
                                        QVariant::fromValue<QObject *>(menuBar())});
    }
    if (const QString group = ListReportGroup(); !group.isEmpty() && entries.HasCall(panelEntry))
        entries.Invoke(panelEntry,
                       {QVariant::fromValue<QObject *>(ButtonsPanel), group, QVariant::fromValue<QObject *>(nullptr)});
    PublishReportSets();
    DSDataChange();
}

// The callbacks hold plain pointers to the lines and the bookmark, so both must outlive the
// publication; WithdrawCardReportSets ends it. The first callback runs before a report walks the
// lines and the second after it.
void PublishCardReportSets(data::DataSet &Header, data::DataSet &Lines, qint64 &Bookmark)
{
    report::WindowDataSets &sets = report::WindowDataSets::instance();
    sets.publish(TOsCardFormNew::ReportHeaderName, Header);
    // A print walks the lines: what is being typed is posted first, and the
    // user's line is current again afterwards.
    data::DataSet *lines = &Lines;
    qint64 *bookmark = &Bookmark;
    sets.publish(
        TOsCardFormNew::ReportLinesName, Lines,
        [lines, bookmark] {
            // Posting comes before the bookmark, so the position is taken from a settled row. The
            // controls are disabled last, and the grid does not follow the report through the
            // lines.
            lines->CheckBrowseMode();
            *bookmark = lines->Active() ? lines->GetBookmark() : 0;
            lines->DisableControls();
        },
        [lines, bookmark] {
            // The position is restored while the controls are still disabled, so the grid shows
            // the user's line at once. The validity check covers a row that disappeared meanwhile
            // and the 0 stored for a closed set.
            if (lines->Active() && lines->BookmarkValid(*bookmark))
                lines->GotoBookmark(*bookmark);
            lines->EnableControls();
        });
}

// The names are shared by the open cards, so another card may have published under them since.
// Comparing addresses makes a closing card take back its own sets and leave the other card's in
// place.
void WithdrawCardReportSets(const data::DataSet &Header, const data::DataSet &Lines)
{
    report::WindowDataSets &sets = report::WindowDataSets::instance();
    if (sets.find(TOsCardFormNew::ReportHeaderName) == &Header)
        sets.withdraw(TOsCardFormNew::ReportHeaderName);
    if (sets.find(TOsCardFormNew::ReportLinesName) == &Lines)
        sets.withdraw(TOsCardFormNew::ReportLinesName);
}

void TOsCardFormNew::PublishReportSets()
{
    PublishCardReportSets(*CardQ, *ListQ, m_reportLine);
}

void TOsCardFormNew::withdrawReportSets()
{
    WithdrawCardReportSets(*CardQ, *ListQ);
}

// Publishes again each time the window becomes active, so with two cards open a report reads the
// one the user is working in.
bool TOsCardFormNew::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && CardQ->Active())
        PublishReportSets();
    return TDocumentForm::event(event);
}

// If the grid has no such column the selection stays as it is, and the grid still takes the focus.
void TOsCardFormNew::FocusLineField(const QString &FieldName)
{
    const int column = ListG->IndexOfField(FieldName, true);
    if (column >= 0)
        ListG->setSelectedColumn(column);
    ListG->setFocus();
}

int TOsCardFormNew::HeaderPickingFirm() const
{
    return detail::fieldInt(*CardQ, "CDCLIENTSELF");
}

// Besides setting the handlers this records the operation the header was opened with, which
// economyChanged compares against. An empty header has no such value, so m_economyKnown stays
// false and the first assignment counts as a change.
void TOsCardFormNew::bindHeaderFields()
{
    if (data::Field *date = CardQ->FindField(QStringLiteral("DOCDATE")))
        date->setOnChange([this](data::Field &) { CALC_WEAR_DOC = 1; });
    if (data::Field *economy = CardQ->FindField(QStringLiteral("CDECONOMY"))) {
        m_economy = CardQ->IsEmpty() ? 0 : economy->AsInteger();
        m_economyKnown = !CardQ->IsEmpty();
        economy->setOnChange([this](data::Field &) { ui::guarded([this] { economyChanged(); }, this); });
    }
}

// Copies a changed header operation to the lines. The remembered value is updated before the early
// returns, so a change that was skipped is not applied later by an unrelated assignment. If a line
// is in edit state the whole copy is skipped.
void TOsCardFormNew::economyChanged()
{
    data::Field &economy = osField(CardQ, "CDECONOMY");
    const int value = economy.IsNull() ? 0 : economy.AsInteger();
    const bool changed = !m_economyKnown || value != m_economy;
    m_economy = value;
    m_economyKnown = true;
    if (!changed || CardQ->IsEmpty() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    // A line the user is editing keeps its own operation.
    if (ListQ->State() == data::DataSetState::Edit)
        return;
    const QString name = osField(CardQ, "ECONOMY").AsString();
    ListQ->DisableControls();
    // Pairs with DisableControls on each way out, including an exception from a Post inside the
    // loop.
    const auto enable = qScopeGuard([this] { ListQ->EnableControls(); });
    // A line still being inserted is posted first, so it is among the rows the loop then visits.
    if (ListQ->State() == data::DataSetState::Insert)
        ListQ->Post();
    // Each round goes through the ordinary Edit and Post handlers, so ListQAfterEdit may set
    // CALC_WEAR here too.
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        ListQ->Edit();
        osField(ListQ, "CDECONOMY").setAsInteger(value);
        if (data::Field *n = ListQ->FindField(QStringLiteral("ECONOMY")))
            n->setAsString(name);
        ListQ->Post();
    }
    ListQ->First();
}

// Fills a new header. The department is that of the journal the document was opened from, or the
// session's when there is no journal. The department's name is written by hand, because the join
// supplies it only for rows read from the database.
void TOsCardFormNew::CardQAfterInsert()
{
    views::TDocument *document = Document();
    osField(CardQ, "CDSIGNDOCUM").setAsInteger(document ? document->DocType() : 0);
    const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
    const int firm = journal ? journal->cdClientSelf() : detail::sessionFirm();
    osField(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    if (data::Field *name = CardQ->FindField(QStringLiteral("CLIENTSELF")))
        name->setAsString(detail::firmName(firm));
    for (const char *key : {"CDCLIENT", "CDECONOMY", "CDDOCUMPARENT", "CDSIGNSTATE"})
        osField(CardQ, key).setAsInteger(0);
    osField(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
    // Rule 0 takes this computer's date, 1 the server's and 2, the default, the StopDate of
    // StoreVars. Any other value, or rule 2 without StoreVars, leaves the text empty.
    const int rule =
        shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), 2) : 2;
    QString date;
    if (rule == 0)
        date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    else if (rule == 1)
        shell::ServerDateStr(date);
    else if (rule == 2 && shell::StoreVars)
        date = shell::StoreVars->StopDate();
    // Cutting to ten characters drops a time part that may follow the date. Empty or malformed
    // text gives an invalid QDate, and DOCDATE then stays unset.
    const QDate day = QDate::fromString(date.left(10), QStringLiteral("dd.MM.yyyy"));
    if (day.isValid())
        osField(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(day));
}

// Gives a new header its key at the first post. A null, 0 or negative key is replaced by NextKey;
// a positive one is kept, so posting again does not renumber the document.
void TOsCardFormNew::headerBeforePost()
{
    detail::zeroNulls(*CardQ, HeaderInsertColumns());
    data::Field &key = osField(CardQ, "CDDOCUM");
    if (key.IsNull() || key.AsInteger() <= 0) {
        const int value = shell::NextKey(QStringLiteral("DocumRef"));
        if (views::TDocument *document = Document())
            document->SetID(value);
        // The key has to reach the parameters as well as the field: DocumentKey, RefreshData and
        // ReopenLines work from the parameter and would otherwise look for the document under its
        // old negative key.
        CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
        key.setAsInteger(value);
        ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
        GlbRec().SetcdDocum(value);
    }
    data::Field &real = osField(CardQ, "REALDATE");
    // REALDATE follows DOCDATE only while it is empty; a value already there survives a later
    // change of the document date.
    if (real.IsNull())
        real.setValue(osField(CardQ, "DOCDATE").Value());
}

void TOsCardFormNew::ListQBeforePost()
{
    // A line belongs to a header with a key: a new one still in insert is
    // posted, which gives it its key (a header in edit has one already and
    // may be in the middle of a field's change).
    const data::Field *headerKey = CardQ->FindField(QStringLiteral("CDDOCUM"));
    if (CardQ->isEditing() && (!headerKey || headerKey->IsNull() || headerKey->AsInteger() <= 0))
        CardQ->Post();
    // Read after the header's possible post above, when the key is certain to be the assigned one.
    osField(ListQ, "CDDOCUM").setAsInteger(osField(CardQ, "CDDOCUM").AsInteger());
    // A line with a positive key keeps it; null, 0 or a negative value is replaced by a new
    // MoveList key.
    data::Field &move = osField(ListQ, "CDMOVE");
    if (move.IsNull() || move.AsInteger() <= 0)
        move.setAsInteger(shell::NextKey(QStringLiteral("MoveList")));
    if (data::Field *type = ListQ->FindField(QStringLiteral("CDSIGNDOCUM")); type && type->IsNull())
        type->setAsInteger(osField(CardQ, "CDSIGNDOCUM").AsInteger());
    if (data::Field *unit = ListQ->FindField(QStringLiteral("CDMSH")); unit && unit->IsNull())
        unit->setAsInteger(796);
    // Comes last because the type and unit above are chosen by testing their fields for null.
    detail::zeroNulls(*ListQ, LineInsertColumns());
}

// The flag stays in the form until the next save, when SaveWithWearContext passes it to the
// database session and clears it.
void TOsCardFormNew::ListQAfterEdit()
{
    if (LineEditSetsCalcWear())
        CALC_WEAR = 1;
}

void TOsCardFormNew::ReopenLines()
{
    // Taken before the close, since the row is gone afterwards. An invalid variant means there was
    // no current line, and the cursor is then left where opening puts it.
    const QVariant current = ListQ->Active() && !ListQ->IsEmpty() ? osField(ListQ, "CDMOVE").Value() : QVariant();
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    ListQ->Open();
    if (current.isValid())
        ListQ->Locate(QStringLiteral("CDMOVE"), current);
}

// Reopens the header alone; its AfterOpen handler reloads the lines and returns to the current
// one. A card that was not opened yet is left closed.
void TOsCardFormNew::RefreshData()
{
    if (!CardQ->Active())
        return;
    const int key = DocumentKey();
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
    CardQ->Open();
    DSDataChange();
}

bool TOsCardFormNew::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges();
}

void TOsCardFormNew::watch(data::DataSource *source)
{
    // Remembered so that the destructor can disconnect the same sources.
    m_sources << source;
    const auto changed = [this] { ui::guarded([this] { DSDataChange(); }, this); };
    connect(source, &data::DataSource::recordChanged, this, changed);
    connect(source, &data::DataSource::dataSetChanged, this, changed);
    connect(source, &data::DataSource::dataSetScrolled, this, changed);
    connect(source, &data::DataSource::stateChanged, this, changed);
}

// Runs after each change, scroll or state change of either query, so it sets everything from the
// current state and relies on no earlier call. Without a current line the shared cdMove and cdMain
// become 0, so no other code sees those of the previous line.
void TOsCardFormNew::DSDataChange()
{
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    GlbRec().SetcdDocum(CardQ->Active() ? DocumentKey() : 0);
    const bool line = ListQ->Active() && !ListQ->IsEmpty();
    GlbRec().cdMove = line ? detail::fieldInt(*ListQ, "CDMOVE") : 0;
    GlbRec().cdMain = line ? detail::fieldInt(*ListQ, "CDMAIN") : 0;
    if (CardQ->Active() && !CardQ->IsEmpty())
        m_pickingFirm = HeaderPickingFirm();
    const QString comment = line ? osField(ListQ, "COMMENT").AsString() : QString();
    // The memo being typed in is the line's value already.
    if (!CommentMemo->hasFocus() && CommentMemo->toPlainText() != comment) {
        // Without this flag the memo's textChanged handler would treat the loaded text as typed
        // input.
        m_settingLines = true;
        CommentMemo->setPlainText(comment);
        m_settingLines = false;
    }
    CommentMemo->setEnabled(line);
}

// A line in edit or insert takes the value directly; one in browse state is put into edit first.
// The line is left unposted, so a caller that needs it stored calls Post, as offerWearRefresh
// does.
void TOsCardFormNew::SetLineValue(const char *name, const QVariant &value)
{
    if (ListQ->State() == data::DataSetState::Browse)
        ListQ->Edit();
    osField(ListQ, name).setValue(value);
}

// Two answers come back from SaveDataSets and are kept apart: the returned one marks the view as
// saved, while Success fills in the identity and makes guardedSave refresh the card.
bool TOsCardFormNew::SaveData(bool &Success)
{
    Success = false;
    // Asked before the save, because posting a new header replaces the document's -1 with its real
    // key.
    const bool wasNew = Document() && Document()->ID() == -1;
    Identity().IsNew = wasNew;
    std::vector<data::DataSet *> sets(DataSets().begin(), DataSets().end());
    const bool wrote = controls::SaveDataSets(sets, Success);
    if (wrote && View())
        View()->SetSaved(true);
    if (Success) {
        Identity().ID = osField(CardQ, "CDDOCUM").AsInteger();
        Identity().DocType = osField(CardQ, "CDSIGNDOCUM").AsInteger();
    }
    DSDataChange();
    return wrote;
}

bool TOsCardFormNew::Save()
{
    return guardedSave();
}

namespace {

void setWearContext(const QString &wearDoc, const QString &wear, const QString &kind)
{
    QVariant result;
    shell::SetSessionContext(QStringLiteral("USER_SESSION"), QStringLiteral("CALC_WEAR_DOC"), wearDoc, result);
    shell::SetSessionContext(QStringLiteral("USER_SESSION"), QStringLiteral("CALC_WEAR"), wear, result);
    // The kind of the cards the server makes of the lines (the act's).
    shell::SetSessionContext(QStringLiteral("USER_SESSION"), QStringLiteral("CDSIGNINV"), kind, result);
}

} // namespace

// Sends the flags, runs the save and clears them. With CalcWear 1, CalcWearDoc 0 and Kind 2 the
// session gets CALC_WEAR "1", CALC_WEAR_DOC "0" and CDSIGNINV "2", and afterwards "0", "0" and
// "2". If the first setting throws, the guard does not exist yet and the caller's flags stay set
// for another try.
bool SaveWithWearContext(int &CalcWear, int &CalcWearDoc, int Kind, const std::function<bool()> &Save)
{
    setWearContext(QString::number(CalcWearDoc), QString::number(CalcWear), QString::number(Kind));
    // Whatever the save did, the next one starts from unset flags, and no
    // other statement of this connection reads them as set.
    const auto reset = qScopeGuard([&] {
        CalcWear = 0;
        CalcWearDoc = 0;
        // The guard's destructor may run while an exception from the save is on its way out; a
        // second one leaving it would end the program.
        try {
            setWearContext(QStringLiteral("0"), QStringLiteral("0"), QString::number(Kind));
        } catch (const std::exception &) {
            // The connection that failed the save fails this too; the next
            // save sets both again before it writes.
        }
    });
    return Save();
}

// Returns whether the card may close: after No, or after a Save that did not throw. Save returns
// nothing, so a refusal without an exception counts as saved here, and a caller that can refuse
// has to keep track of that itself, as CanClose does.
bool AskSaveOnClose(QWidget *Card, const std::function<void()> &Save)
{
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes: {
        // The save of the save button, context values included; a failure
        // is shown and keeps the card open with its changes.
        bool saved = false;
        // The flag is set after Save returns, so an exception caught by ui::guarded leaves it
        // false.
        ui::guarded(
            [&] {
                Save();
                saved = true;
            },
            Card);
        return saved;
    }
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

bool TOsCardFormNew::guardedSave()
{
    // Viewing only: what was typed is never written.
    if (AssetCardsViewOnly()) {
        showViewOnlyNotice();
        return false;
    }
    // MaySave is asked only when there are changes. The answer is kept in a member because
    // CanClose calls this through a callback that returns nothing, yet has to know of a refusal.
    m_saveRefused = IsModified() && !MaySave();
    if (m_saveRefused)
        return false;
    // The refresh belongs inside the callback: the wear flags are cleared after it returns, so a
    // flag raised while the data is reloaded is cleared too and does not reach the next save.
    return SaveWithWearContext(CALC_WEAR, CALC_WEAR_DOC, cdSignInv(), [this] {
        bool success = false;
        const bool wrote = SaveData(success);
        if (success)
            Refresh(true);
        return wrote;
    });
}

void TOsCardFormNew::SaveBtnClick()
{
    guardedSave();
}

bool TOsCardFormNew::CanClose()
{
    // Nothing of a card opened for viewing can be saved: closing drops it.
    if (AssetCardsViewOnly())
        return true;
    // The button shows the state at the last DSDataChange and IsModified the present one; the
    // question is skipped only if both report no changes.
    if (!SaveBtn->isEnabled() && !IsModified())
        return true;
    // A save the card refused keeps it open, its changes with it.
    bool refused = false;
    const bool close = AskSaveOnClose(this, [this, &refused] {
        guardedSave();
        refused = m_saveRefused;
    });
    return close && !refused;
}

void TOsCardFormNew::showViewOnlyNotice() const
{
    ui::DialogService::instance().ShowMessage(ViewOnlyNotice());
}

// Called by the append after the duplicate check and before a row is added, so answering false
// leaves the lines as they were. The values are those of the picked asset. By default each asset
// is accepted.
bool TOsCardFormNew::AcceptAsset(shell::TVariantMap &)
{
    return true;
}

void TOsCardFormNew::obDBNavigatorAppendClick()
{
    if (AssetCardsViewOnly()) {
        showViewOnlyNotice();
        return;
    }
    // Nothing is returned to test, so an exception is the one way for this check to stop the
    // append.
    CheckCanAdd();
    if (SavesBeforeAppend())
        SaveBtnClick();
    views::ViewPtr<TInvList> list = views::TView::make<TInvList>(QStringLiteral("ID=0"), cdSignInv());
    list->SetFirm(AppendFirm());
    if (PicksConserved())
        list->SetConserv(1);
    // Selecting with key 0 returns the picked asset in Values and the line is built below.
    // NewListSBtnClick passes the document's key instead, and the lines are then written by the
    // server.
    if (!list->Select(0))
        return;
    shell::TVariantMap &values = list->Values();
    ListQ->PostIfEditing();
    const int cdMain = values.GetValue(QStringLiteral("cdMain")).toInt();
    // An asset appears once per document. Picking one that is already listed moves to its line and
    // adds nothing.
    if (cdMain <= 0 || ListQ->Locate(QStringLiteral("CDMAIN"), cdMain))
        return;
    if (!AcceptAsset(values))
        return;
    // The defaults come first and FillLine last, so a card can replace any of them from the picked
    // values. The line stays in insert state for the user to complete, and its keys are assigned
    // when it is posted.
    ListQ->Append();
    osField(ListQ, "CDMAIN").setAsInteger(cdMain);
    osField(ListQ, "HOWMANYVISIBLE").setAsFloat(1);
    // These names come from a join in the lines query, which a new row has not been through, so
    // they are copied from the picked asset.
    for (const char *name : {"NAMED", "OBOZN"})
        osField(ListQ, name).setAsString(values.GetValue(QLatin1String(name)).toString());
    if (data::Field *economy = ListQ->FindField(QStringLiteral("CDECONOMY")))
        economy->setAsInteger(detail::fieldInt(*CardQ, "CDECONOMY"));
    if (data::Field *name = ListQ->FindField(QStringLiteral("ECONOMY"));
        name && CardQ->FindField(QStringLiteral("ECONOMY")))
        name->setAsString(osField(CardQ, "ECONOMY").AsString());
    FillLine(values);
    ListG->setFocus();
}

// Hands over the current line's asset, the document date and the two fields themselves, whose
// names depend on the card. Without the reference module the fields keep their values.
void TOsCardFormNew::SetWearFields(const char *WearField, const char *CostRestField)
{
    if (!dmReferenceModule)
        return;
    dmReferenceModule->SetWearFields(osField(ListQ, "CDMAIN").AsInteger(), osField(ListQ, WearField),
                                     osField(ListQ, CostRestField), DocumentDate());
}

void TOsCardFormNew::NewListSBtnClick()
{
    if (AssetCardsViewOnly()) {
        // The opening-balance card says so; the other cards' list does
        // nothing a view-only card could keep, and says so too.
        showViewOnlyNotice();
        return;
    }
    CheckCanAdd();
    // The server adds the lines under the document's key, so the header must be stored first. If
    // the save gave no positive key, for instance because it was refused for a new document, the
    // list is not opened.
    SaveBtnClick();
    if (DocumentKey() <= 0)
        return;
    views::ViewPtr<TInvList> list = views::TView::make<TInvList>(QStringLiteral("ID=0"), cdSignInv());
    list->SetFirm(m_pickingFirm);
    if (PicksConserved())
        list->SetConserv(1);
    if (list->Select(DocumentKey())) {
        ListQ->PostIfEditing();
        // The server wrote the lines: the header's sum follows them, and
        // the journal is told, as after a save.
        Refresh(true);
    }
}

void TOsCardFormNew::InvCardSBClick()
{
    if (AssetCardsViewOnly()) {
        showViewOnlyNotice();
        return;
    }
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    const int cdMain = osField(ListQ, "CDMAIN").AsInteger();
    bool amortDependent = false;
    // False means the inventory card was not saved, so there is nothing to read again.
    if (!ShowInventoryCard(QStringLiteral("TInvCard.CreateByMain"), cdMain, amortDependent))
        return;
    ReopenLines();
    ListQ->Locate(QStringLiteral("CDMAIN"), cdMain);
    if (amortDependent) {
        if (ListQ->State() == data::DataSetState::Browse)
            ListQ->Edit();
        // The value is the same as before. What counts is that the line is now in edit state,
        // which runs ListQAfterEdit and so can request the wear calculation for the next save.
        osField(ListQ, "CDMAIN").setAsInteger(cdMain);
    }
    if (OffersWearRefresh())
        offerWearRefresh();
}

// Returns true only if the card was saved. AmortDependent is cleared at the start, so it is
// defined on each return, and tells the caller whether the saved change concerns the depreciation
// of the line.
bool ShowInventoryCard(const QString &Entry, int cdMain, bool &AmortDependent)
{
    AmortDependent = false;
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (!entries.HasView(Entry))
        throw rtl::Error(QStringLiteral("Недоступно в этой версии"));
    views::ViewPtr<views::TView> card = entries.MakeView(Entry, {cdMain, true});
    if (!card)
        return false;
    if (auto *invCard = dynamic_cast<TInvCard *>(card.get()))
        invCard->SetCheckCard(true);
    card->ShowModal();
    if (!card->Saved())
        return false;
    // The entry point may supply a view of another class; it then reports the flag by name among
    // its Values.
    if (auto *invCard = dynamic_cast<TInvCard *>(card.get()))
        AmortDependent = invCard->AmortDependent();
    else
        AmortDependent = card->Values().GetValue(QStringLiteral("AmortDependent")).toQVariant().toBool();
    return true;
}

// Compares the line with the wear and remaining cost the reference module gives for the document
// date. In this card's lines the wear is kept in PRICESCFVISIBLE and the remainder in
// PRICEBASEVISIBLE. The user is asked if either differs, and both are then replaced together.
void TOsCardFormNew::offerWearRefresh()
{
    if (!dmReferenceModule || ListQ->IsEmpty())
        return;
    double wear = 0;
    double rest = 0;
    dmReferenceModule->GetWear(osField(ListQ, "CDMAIN").AsInteger(), wear, rest, DocumentDate());
    // Half of the second decimal is the tolerance: 120.50 against 120.504 counts as equal, against
    // 120.51 as changed. An empty field always differs, even from 0.
    const auto differs = [](const data::Field &f, double v) { return f.IsNull() || qAbs(f.AsFloat() - v) > 0.005; };
    if (!differs(osField(ListQ, "PRICESCFVISIBLE"), wear) && !differs(osField(ListQ, "PRICEBASEVISIBLE"), rest))
        return;
    if (ui::DialogService::instance().MessageBox(
            QStringLiteral("Подтверждение"),
            QStringLiteral("Значение Износа за рабочий месяц было изменено.\r\nОбновить значения в документе?"),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    SetLineValue("PRICESCFVISIBLE", wear);
    SetLineValue("PRICEBASEVISIBLE", rest);
    // Posts into the cached updates; the database sees the values at the next save.
    ListQ->Post();
}

// The loader changes a copy of the grid's present layout, which takes effect only when applied
// back. ListQ is passed here and in SaveSettings alike, so the two calls should be changed
// together.
void TOsCardFormNew::LoadSettings(const controls::XmlNode &Node)
{
    TDocumentForm::LoadSettings(Node);
    controls::GridLayoutDesc lines = ListG->layoutDesc();
    controls::LoadGridLayout(Node, lines, ListQ);
    ListG->applyLayoutDesc(lines);
}

void TOsCardFormNew::SaveSettings(controls::XmlNode &Node)
{
    TDocumentForm::SaveSettings(Node);
    controls::SaveGridLayout(Node, ListG->layoutDesc(), ListQ);
}

} // namespace assets
