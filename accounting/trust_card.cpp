/*
 * Shows and edits one document of type 61 as a card: a header row from DocumentRef's joined select
 * and goods lines from MoveList. The base card supplies the header query, while the form adds the
 * line query, and both write through statements generated from column lists. Opening the header
 * reopens the lines for the same document key. New lines come from two pickers that meet in
 * AddChosenGoods, which needs a saved header first, because a line carries the header's key.
 * Changing a line's unit rescales its quantities and prices, and one flag shared by both paths
 * keeps that rule quiet while a new line is being filled.
 */
#include "accounting/trust_card.h"

#include "accounting/accounting_common.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/entry_points.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

namespace accounting {

namespace {

// The document type code: it is stored in each header this card posts and is the key under which
// the factory finds the document class.
constexpr int kTrust = 61;

// The comma joins are inner joins, so a header whose party has no ClientRef row comes back as no
// row at all. The aliases Client, ClientSelf, GoodsOut and GoodsIn are the name fields that the
// header's reference editors show.
const QString kTrustSelect = QStringLiteral(
    "select D.*, C.Client Client, Self.Client ClientSelf, GOut.Client GoodsOut, GIn.Client GoodsIn From DocumRef D, "
    "ClientRef C, ClientRef Self, ClientRef GOut, ClientRef GIn Where (D.cdDocum = :cdDocum) and "
    "(C.cdClient = D.cdClient) and (Self.cdClient = D.cdClientSelf) and (GOut.cdClient = D.cdGoodsOut) and "
    "(GIn.cdClient = D.cdGoodsIn)");

// Columns written on both insert and update; each name also serves as the parameter name. CDDOCUM
// and CDCLIENTEMPLOYEE are left out on purpose of the update: the constructor passes them as
// extras for the insert. The joined party names belong to ClientRef and must not be added here.
const char *const kTrustHeaderColumns[] = {"CDSIGNDOCUM",
                                           "CDCLIENTSELF",
                                           "CDCLIENT",
                                           "CDSIGNSTATE",
                                           "CDDOCUMPARENT",
                                           "CDECONOMY",
                                           "DOCDATE",
                                           "REALDATE",
                                           "DOCNUMBER",
                                           "DOCUMENT",
                                           "REPORTSTATE",
                                           "UPDATESTATE",
                                           "DELETESTATE",
                                           "SUMMADOCUM",
                                           "SUMMABASE",
                                           "SUMMADILLER",
                                           "SUMMAPAY",
                                           "COMMENT",
                                           "USERNAMECOMPLETE",
                                           "CDSIGNDETAIL",
                                           "CDCLIENTDILLER",
                                           "CDPAYMENTTYPE",
                                           "CDMONEY",
                                           "MONEYRATE",
                                           "PROD_P",
                                           "FIO",
                                           "CDGOODSOUT",
                                           "CDGOODSIN",
                                           "CDACCOUNTCLIENTSELF"};

// The line's MSHRATE and CDSIGNCOMPLETED are written too: the unit-change
// rule and a new line set them.
const char *const kTrustLineColumns[] = {"CDMOVE",
                                         "CDDOCUM",
                                         "CDMAIN",
                                         "CDMSH",
                                         "CDMSHMAIN",
                                         "CDSIGNMOVE",
                                         "COMPLETEDDATE",
                                         "DOCHOWMANYVISIBLE",
                                         "HOWMANYVISIBLE",
                                         "DOCHOWMANY",
                                         "PRICEBASEVISIBLE",
                                         "DISCOUNT",
                                         "PRICEVISIBLE",
                                         "REST",
                                         "DEBET",
                                         "CREDIT",
                                         "ANALYTICAL",
                                         "CONSIGNMENT",
                                         "FITDATE",
                                         "COMMENT",
                                         "CDDOCUMREPRICE",
                                         "NDS_P",
                                         "SUMMAVISIBLE",
                                         "PRICESCFVISIBLE",
                                         "NDSVISIBLE",
                                         "SUMMNDSVISIBLE",
                                         "SUMMPRODVISIBLE",
                                         "PRODVISIBLE",
                                         "CDPROD",
                                         "PRICERETAILVISIBLE",
                                         "MONEYRATE",
                                         "PROD_P",
                                         "CDMONEY",
                                         "SUMMASCFVISIBLE",
                                         "CDCALC",
                                         "LINEPOS",
                                         "COUNTRY",
                                         "CUSTOMDECL",
                                         "EXTENDED_ATTR",
                                         "ADDPRM",
                                         "MSHRATE",
                                         "CDSIGNCOMPLETED"};

// The name must be a field of the query, as the result is dereferenced at once. Callers therefore
// use it when the fields exist, that is, after the query has been opened.
data::Field &trF(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Builds the INSERT and UPDATE texts from one column list. Columns CDMOVE and DEBET with key
// CDMOVE in MoveList give "INSERT INTO MoveList (CDMOVE, DEBET) VALUES (:CDMOVE, :DEBET)" and
// "UPDATE MoveList SET DEBET = :DEBET WHERE CDMOVE = :OLD_CDMOVE".
template <size_t N>
void trustStatements(const char *const (&columns)[N], const char *key, QString &insert, QString &modify,
                     const char *table, bool keyInInsert, const QStringList &insertExtra)
{
    QStringList names;
    QStringList values;
    QStringList sets;
    for (const char *column : columns) {
        names << QLatin1String(column);
        values << QLatin1Char(':') + QLatin1String(column);
        // The key never goes into SET. The comparison is case-sensitive, so the key has to be
        // spelt as it is in the column list.
        if (QLatin1String(column) != QLatin1String(key))
            sets << QLatin1String(column) + QStringLiteral(" = :") + QLatin1String(column);
    }
    // Extras reach the INSERT and not the UPDATE. The header needs this because its list lacks the
    // key; the lines pass false because CDMOVE is already in theirs, and a second mention would
    // name the column twice.
    if (keyInInsert)
        for (const QString &extra : insertExtra) {
            names << extra;
            values << QLatin1Char(':') + extra;
        }
    insert = QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (")
             + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", "))
             + QLatin1Char(')');
    // The row is found by the key's old value, under a parameter name of its own, so it cannot be
    // confused with a newly assigned value.
    modify = QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ")
             + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + QLatin1String(key)
             + QStringLiteral(" = :OLD_") + QLatin1String(key);
}

} // namespace

// Gives the number by which prices are multiplied and quantities divided when the unit changes.
// Going from ratio 1 to 10 gives 10: 50 at a price of 2 become 5 at 20, and the sum stays 100. An
// old ratio of 0 means none was recorded and counts as 1. A new ratio of 0 gives 0, which the
// caller must not divide by.
double UnitChangeFactor(double OldRatio, double NewRatio)
{
    return OldRatio == 0 ? NewRatio : NewRatio / OldRatio;
}

// --- the document --------------------------------------------------------------------

QString TTrustCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Доверенность");
}

int TTrustCardDoc::HelpContext() const
{
    return 1023;
}

std::unique_ptr<views::TViewForm> TTrustCardDoc::FormClass()
{
    return std::make_unique<TTrustCardForm>();
}

void RegisterTrustCard()
{
    views::DocumentFactory().Register(kTrust, views::documentClass<TTrustCardDoc>());
}

// --- the card ------------------------------------------------------------------------

TTrustCardForm::TTrustCardForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("TrustCardForm"));
    setWindowTitle(QStringLiteral("Доверенность"));
    CardQ->setSQL(kTrustSelect);
    QString insert;
    QString modify;
    // The number and the employee are the insert-only extras, so saving an existing document
    // leaves its recorded employee alone.
    trustStatements(kTrustHeaderColumns, "CDDOCUM", insert, modify, "DocumRef", true,
                    {QStringLiteral("CDDOCUM"), QStringLiteral("CDCLIENTEMPLOYEE")});
    CardUpd->setModifySQL({modify});
    CardUpd->setInsertSQL({insert});
    // Deleting goes through a stored procedure that gets the document's key, not through a plain
    // DELETE on the header table.
    CardUpd->setDeleteSQL({QStringLiteral("EXECUTE PROCEDURE DocumDelete (:OLD_CDDOCUM)")});
    CardUpd->CheckRowsAffected = true;

    ListQ = detail::newQuery(this, "ListQ");
    // Posted lines stay in the query's cache until the updates are applied, and ListUpd then
    // supplies the statements for them.
    ListQ->setCachedUpdates(true);
    // Obozn and MSH come from the joined tables for display and are absent from the written
    // columns. A line must have matching rows in MainRef and MshRef to appear. The alias
    // cdMSH_Main keeps the goods' own unit apart from the line's cdMSH in L.*. Ordering by the key
    // gives the lines a fixed order on each reload.
    ListQ->setSQL(QStringLiteral(
        "Select L.*, M.Obozn Obozn, M.cdMSH cdMSH_Main, M.cdSign, S.MSH From MoveList L, MainRef M, MshRef S "
        "Where (L.cdDocum = :cdDocum) and (L.cdMain = M.cdMain) and (L.cdMSH = S.cdMSH) Order By L.cdMove"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    QString lineInsert;
    QString lineModify;
    trustStatements(kTrustLineColumns, "CDMOVE", lineInsert, lineModify, "MoveList", false, {});
    ListUpd->setInsertSQL(lineInsert);
    ListUpd->setModifySQL(lineModify);
    ListUpd->setDeleteSQL(QStringLiteral("DELETE FROM MoveList WHERE CDMOVE = :OLD_CDMOVE"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << ListQ;
    // The handlers are set before the first opening, so AfterOpen can attach the unit rule as soon
    // as the fields exist. They capture the form, which is why the destructor takes them off
    // again.
    ListQ->OnNewRecord = [this](data::DataSet &) { lineNewRecord(); };
    ListQ->BeforePost = [this](data::DataSet &) { lineBeforePost(); };
    ListQ->AfterOpen = [this](data::DataSet &) { watchLineFields(); };
    WatchDataSource(ListDS);
    // Comes after the query and its data source are made, because the editors, the navigator and
    // the grid bind to them.
    buildForm();
    HelpMI->setText(QStringLiteral("Доверенность"));
    resize(700, 560);
}

TTrustCardForm::~TTrustCardForm()
{
    // The query can outlive this destructor's body, and closing it later must not call back into a
    // form whose members are gone.
    ListQ->OnNewRecord = ListQ->BeforePost = ListQ->AfterOpen = nullptr;
}

void TTrustCardForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    MainP = new QWidget(central);
    MainP->setObjectName(QStringLiteral("MainP"));
    auto *grid = new QGridLayout(MainP);
    NumberE = HeaderEdit(MainP, "NumberE", "DOCNUMBER");
    NumberE->setMaxLength(20);
    AddLabelled(grid, QStringLiteral("Доверенность №"), NumberE, 0, 0);
    AddLabelled(grid, QStringLiteral("Код"), HeaderEdit(MainP, "CodeE", "CDDOCUM", true), 0, 2);
    const auto date = [&](const char *name, const char *field) {
        auto *e = new controls::TKivDBDateEdit(MainP);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        return e;
    };
    DateE = date("DateE", "DOCDATE");
    AddLabelled(grid, QStringLiteral("Дата выдачи"), DateE, 1, 0);
    RealDateE = date("RealDateE", "REALDATE");
    AddLabelled(grid, QStringLiteral("Действит. до"), RealDateE, 1, 2);
    GoodsOutE =
        HeaderRefEdit(MainP, "GoodsOutE", QStringLiteral("Поставщик "), "ClientRef", "CDGOODSOUT", "GOODSOUT", nullptr);
    grid->addWidget(GoodsOutE, 2, 0, 1, 4);
    ClientE =
        HeaderRefEdit(MainP, "ClientE", QStringLiteral("Кому выдана "), "ClientManRef", "CDCLIENT", "CLIENT", nullptr);
    grid->addWidget(ClientE, 3, 0, 1, 4);
    // Has to be made before RekvizE, which receives it as its context.
    RekvizC = detail::fieldListContext(this, "RekvizC", "cdAccountClientSelf=cdAccount");
    RekvizE = HeaderRefEdit(MainP, "RekvizE", QStringLiteral("Получатель "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF",
                            RekvizC);
    grid->addWidget(RekvizE, 4, 0, 1, 4);
    GoodsInE =
        HeaderRefEdit(MainP, "GoodsInE", QStringLiteral("Плательщик "), "ClientRef", "CDGOODSIN", "GOODSIN", nullptr);
    grid->addWidget(GoodsInE, 5, 0, 1, 4);
    layout->addWidget(MainP);

    AddP = new QWidget(central);
    AddP->setObjectName(QStringLiteral("AddP"));
    auto *add = new QGridLayout(AddP);
    // Bound to the lines, unlike DocumentE beside it, which edits the header: this box shows and
    // changes the quantity of the grid's current line.
    HowManyE = new controls::TDBEdit(AddP);
    HowManyE->setObjectName(QStringLiteral("HowManyE"));
    HowManyE->setDataSource(ListDS);
    HowManyE->setDataField(QStringLiteral("HOWMANYVISIBLE"));
    AddLabelled(add, QStringLiteral("Кол-во"), HowManyE, 0, 0);
    DocumentE = HeaderEdit(AddP, "DocumentE", "DOCUMENT");
    DocumentE->setMaxLength(60);
    AddLabelled(add, QStringLiteral("Номер и дата наряда"), DocumentE, 0, 2);
    layout->addWidget(AddP);

    auto *bar = new QHBoxLayout();
    NewGoodsBtn = new QPushButton(QStringLiteral("Новый <F3>"), central);
    NewGoodsBtn->setObjectName(QStringLiteral("NewGoodsBtn"));
    NewPriceBtn = new QPushButton(QStringLiteral("Новый <F4>"), central);
    NewPriceBtn->setObjectName(QStringLiteral("NewPriceBtn"));
    detail::onGuarded(this, NewGoodsBtn, &QPushButton::clicked, &TTrustCardForm::NewFromGoodsClick);
    detail::onGuarded(this, NewPriceBtn, &QPushButton::clicked, &TTrustCardForm::NewFromPriceClick);
    bar->addWidget(NewGoodsBtn);
    bar->addWidget(NewPriceBtn);
    bar->addStretch();
    ListNav = new controls::TobDBNavigator(central);
    ListNav->setObjectName(QStringLiteral("ListNav"));
    ListNav->SetDataSource(ListDS);
    using B = controls::TobNavigateBtn;
    // There is no insert button, since a line needs goods chosen from a picker. Deletion runs
    // without a question.
    ListNav->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btEdit, B::btPost, B::btDelete, B::btCancel});
    ListNav->SetConfirmDelete(false);
    bar->addWidget(ListNav);
    layout->addLayout(bar);

    // Supplies the current line's CDMAIN to the unit reference. The grid column refers to this
    // context by the text "MshC", so the object name and unit.Context must stay the same.
    MshC = new controls::TobContext(this);
    MshC->setObjectName(QStringLiteral("MshC"));
    controls::TobContextItem &main = MshC->Items().Add(QStringLiteral("CDMAIN"));
    main.SetDataSet(ListQ);
    main.SetExpression(QStringLiteral("CDMAIN"));
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    // The column displays the MSH text, but its key field is cdMSH, the field whose changes lead
    // to unitChanged.
    controls::TKivColumnDesc unit = detail::column("MSH", "Ед. изм.", 80);
    unit.ReadOnly = false;
    unit.Kind = controls::ColumnKind::Reference;
    unit.Reference = QStringLiteral("MshMayRef");
    unit.KeyFieldName = QStringLiteral("cdMSH");
    unit.Context = QStringLiteral("MshC");
    controls::TKivColumnDesc comment = detail::column("COMMENT", "Примечание", 200);
    comment.ReadOnly = false;
    controls::TKivColumnDesc howMany = detail::column("HOWMANYVISIBLE", "Кол-во", 80);
    howMany.ReadOnly = false;
    ListG->SetColumns({detail::column("OBOZN", "Обозначение", 220), comment, unit, howMany,
                       detail::column("CDDOCUM", "Код дов-ти", 60, false),
                       detail::column("ADDPRM", "Марка", 80, false)});
    layout->addWidget(ListG, 1);
    setCentralWidget(central);

    PanelsMI = menuBar()->addMenu(QStringLiteral("Панели"));
    PanelsMI->setObjectName(QStringLiteral("PanelsMI"));
    // The third element is the address of the member that will hold the action, so the loop can
    // fill both MainPMI and AddPMI.
    for (const auto &[panel, caption, item] :
         {std::tuple{MainP, "Основная", &MainPMI}, std::tuple{AddP, "Дополнительная", &AddPMI}}) {
        QAction *a = PanelsMI->addAction(QString::fromUtf8(caption));
        // The suffix "_Item" is five characters long, and the settings code cuts exactly five off
        // to get the panel's name back. Changing one means changing the other.
        a->setObjectName(panel->objectName() + QStringLiteral("_Item"));
        a->setCheckable(true);
        // Checked before the connection is made, so building the menu sends no visibility change
        // to the panels.
        a->setChecked(true);
        QWidget *target = panel;
        connect(a, &QAction::toggled, target, &QWidget::setVisible);
        *item = a;
    }
    // The actions carry the shortcuts and call the same handlers as the buttons, so F3 and F4 work
    // wherever the focus is in the window.
    auto *f3 = new QAction(QStringLiteral("Новый <F3>"), this);
    f3->setObjectName(QStringLiteral("NewGoodsMI"));
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    f3->setShortcutContext(Qt::WindowShortcut);
    auto *f4 = new QAction(QStringLiteral("Новый <F4>"), this);
    f4->setObjectName(QStringLiteral("NewPriceMI"));
    f4->setShortcut(QKeySequence(Qt::Key_F4));
    f4->setShortcutContext(Qt::WindowShortcut);
    MainMI->insertAction(SaveMI, f3);
    MainMI->insertAction(SaveMI, f4);
    detail::onGuarded(this, f3, &QAction::triggered, &TTrustCardForm::NewFromGoodsClick);
    detail::onGuarded(this, f4, &QAction::triggered, &TTrustCardForm::NewFromPriceClick);
    // Takes the base card's item out of this menu; the action object itself is not deleted by
    // this.
    MainMI->removeAction(EconomyMI);
}

QString TTrustCardForm::ReportGroup() const
{
    return QStringLiteral("TrustCardMain");
}

QStringList TTrustCardForm::ZeroKeyFields() const
{
    // The header joins every party to ClientRef: an empty one is the row
    // "Нет" (0), or the saved document would not open again.
    return TMoneyCardForm::ZeroKeyFields()
           << QStringLiteral("CDGOODSOUT") << QStringLiteral("CDGOODSIN") << QStringLiteral("CDDOCUMPARENT")
           << QStringLiteral("CDSIGNSTATE") << QStringLiteral("UPDATESTATE");
}

QStringList TTrustCardForm::ZeroSumFields() const
{
    return TMoneyCardForm::ZeroSumFields() << QStringLiteral("SUMMADOCUM");
}

// The base goes first, as openLines asks for the document's key.
void TTrustCardForm::Init(bool SelectMode, bool &Cancel)
{
    TMoneyCardForm::Init(SelectMode, Cancel);
    openLines();
}

void TTrustCardForm::CardQAfterOpen()
{
    openLines();
}

// Reloads the lines of the current document and returns to the line the user was on. Used at the
// start and after each opening of the header.
void TTrustCardForm::openLines()
{
    // The header's open hook may arrive before the constructor has made the line query.
    if (!ListQ)
        return;
    // Read before Close, while there is still a current record; 0 means there is no line to go
    // back to.
    const int line = detail::fieldInt(*ListQ, "CDMOVE");
    ListQ->Close();
    // The document object's number is preferred, and the header's own key serves when no document
    // object is attached.
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Document() ? Document()->ID() : DocumentKey());
    ListQ->Open();
    if (line != 0)
        ListQ->Locate(QStringLiteral("CDMOVE"), line);
}

void TTrustCardForm::watchLineFields()
{
    // The fields outlive a reopen: the rule is added once.
    if (m_lineFieldsWatched)
        return;
    m_lineFieldsWatched = true;
    // The handler hears each change of the field, including those made by code, so unitChanged
    // itself decides which ones count.
    trF(ListQ, "CDMSH").addChangeHandler([this](data::Field &) { unitChanged(); });
}

// Starts a new header with the session's firm and account and a term of ten days: issued on the
// 1st, it is valid to the 11th. The three other parties start at 0, so the joins find a row for
// them.
void TTrustCardForm::CardQAfterInsert()
{
    const QDate today = QDate::currentDate();
    trF(CardQ, "CDSIGNDOCUM").setAsInteger(kTrust);
    trF(CardQ, "CDCLIENTSELF").setAsInteger(detail::sessionFirm());
    // The name is set beside the key because it is a joined column: nothing would fill it on a
    // record that has not been read from the database.
    trF(CardQ, "CLIENTSELF").setAsString(shell::ClientSelfGlb);
    trF(CardQ, "CDACCOUNTCLIENTSELF").setValue(shell::cdAccountClientSelfGlb.toQVariant());
    trF(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(today));
    trF(CardQ, "REALDATE").setAsDateTime(rtl::toDate(today.addDays(10)));
    for (const char *key : {"CDCLIENT", "CDGOODSOUT", "CDGOODSIN"})
        trF(CardQ, key).setAsInteger(0);
}

// Fills what the user may have cleared, just before the header is posted.
void TTrustCardForm::CardQBeforePost()
{
    trF(CardQ, "CDSIGNDOCUM").setAsInteger(kTrust);
    if (data::Field &date = trF(CardQ, "DOCDATE"); date.IsNull())
        date.setAsDateTime(rtl::toDate(QDate::currentDate()));
    // Must follow the DOCDATE step, whose value it copies. A cleared end date thus becomes the
    // issue date, not the ten-day term of a new document.
    if (data::Field &until = trF(CardQ, "REALDATE"); until.IsNull())
        until.setValue(trF(CardQ, "DOCDATE").Value());
    // An employee already recorded is kept; null and 0 both count as none. The column is part of
    // the insert alone, so the value is stored when the document is created.
    if (data::Field &user = trF(CardQ, "CDCLIENTEMPLOYEE"); user.IsNull() || user.AsInteger() == 0)
        user.setAsInteger(shell::cdClientUserGlb);
    // Points the line query at this header's key, so that its next opening reads the right lines.
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
}

void TTrustCardForm::lineNewRecord()
{
    trF(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    trF(ListQ, "CDSIGNMOVE").setAsInteger(0);
    trF(ListQ, "MONEYRATE").setAsFloat(1);
}

// Completes a line before it goes into the cache. The document key is set again here, as the
// header's key may have changed since the line was begun.
void TTrustCardForm::lineBeforePost()
{
    trF(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    // The columns the table keeps NOT NULL.
    for (const char *key : {"CDSIGNMOVE", "CDMSH"})
        if (data::Field &f = trF(ListQ, key); f.IsNull())
            f.setAsInteger(0);
    if (data::Field &rate = trF(ListQ, "MONEYRATE"); rate.IsNull())
        rate.setAsFloat(1);
    // The number is drawn at posting, so a line that is begun and cancelled uses none up. A
    // positive key belongs to an existing line and stays.
    if (data::Field &key = trF(ListQ, "CDMOVE"); key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("MoveList")));
}

// Recalculates the current line after its unit has changed: looks up the new unit's ratio for
// these goods, records it, and converts quantities and prices by the factor between old and new.
void TTrustCardForm::unitChanged()
{
    // The flag stops nested calls and is also raised by AddChosenGoods while it fills a line. A
    // change outside editing is not the user's and must not rescale anything.
    if (m_unitChanging || !ListQ->isEditing())
        return;
    m_unitChanging = true;
    // Lowers the flag on every way out, including the early return below and an exception; left
    // up, it would switch the rule off for good.
    const auto done = qScopeGuard([this] { m_unitChanging = false; });
    QVariant found;
    double ratio = 1;
    // When the lookup finds no row, or a null ratio, the ratio stays 1.
    if (shell::SelectValue(QStringLiteral("select Ratio from MshMayRef (:cdMain) where cdMsh = :cdMsh"), found,
                           {{QStringLiteral("cdMain"), trF(ListQ, "CDMAIN").AsInteger()},
                            {QStringLiteral("cdMsh"), trF(ListQ, "CDMSH").AsInteger()}})
        && !found.isNull())
        ratio = found.toDouble();
    // The factor needs the old rate, so it is worked out before the new one is stored. The rate is
    // stored even when no conversion follows, so that the next change starts from the right unit.
    data::Field &rate = trF(ListQ, "MSHRATE");
    const double k = UnitChangeFactor(rate.AsFloat(), ratio);
    rate.setAsFloat(ratio);
    // A factor of 1 changes nothing, and 0 would make the division below blow up. The tolerance
    // absorbs rounding in the quotient.
    if (std::abs(k - 1) < 1e-12 || k == 0)
        return;
    // Going back from ratio 10 to 1 gives 0.1, so a quantity of 5 becomes 50 and a price of 20
    // becomes 2. Nulls stay null. The line's sums need no conversion, because quantity times price
    // is unchanged.
    for (const char *quantity : {"HOWMANYVISIBLE", "DOCHOWMANYVISIBLE"})
        if (data::Field &f = trF(ListQ, quantity); !f.IsNull())
            f.setAsFloat(f.AsFloat() / k);
    for (const char *price : {"PRICEVISIBLE", "PRICEBASEVISIBLE", "PRICESCFVISIBLE"})
        if (data::Field &f = trF(ListQ, price); !f.IsNull())
            f.setAsFloat(f.AsFloat() * k);
}

void TTrustCardForm::NewFromGoodsClick()
{
    // Saves whatever is pending before the picker opens. The outcome is not tested here;
    // AddChosenGoods tries again if there is still no document key.
    SaveBtn->click();
    const QString entry = QStringLiteral("TMainList");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // Each arg call fills the lowest marker left, so the order of the calls matters. Firm 5 and
    // state 0 end the text with "cdClientSelf=5;cdSignDocum=61;cdSignState=0".
    const QString params = QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3")
                               .arg(trF(CardQ, "CDCLIENTSELF").AsInteger())
                               .arg(trF(CardQ, "CDSIGNDOCUM").AsInteger())
                               .arg(trF(CardQ, "CDSIGNSTATE").AsInteger());
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {params, 0});
    // A view that could not be made and a picker that was cancelled both end here with no line
    // added.
    if (!list || !list->Execute())
        return;
    // Copied into a map so that both pickers can hand their choice to the same method. If a name
    // occurs twice, the later value wins.
    QVariantMap chosen;
    for (int i = 0; i < list->Values().Count(); ++i)
        chosen.insert(list->Values().NameAt(i), list->Values().ValueAt(i).toQVariant());
    AddChosenGoods(chosen);
    ListG->setFocus();
}

void TTrustCardForm::NewFromPriceClick()
{
    SaveBtn->click();
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // A result that is not a map turns into an empty one, and AddChosenGoods does nothing with it.
    AddChosenGoods(views::TEntryPoints::instance().Invoke(entry, {0, trF(CardQ, "CDCLIENTSELF").AsInteger()}).toMap());
}

// Adds the chosen goods as a new line, or raises the quantity of a line that already has them. A
// new line is left open for editing, with the focus on its quantity.
void TTrustCardForm::AddChosenGoods(const QVariantMap &Chosen)
{
    // Names are matched without regard to case, as the pickers need not spell them alike. A
    // missing name gives an empty variant, which reads as 0 or as empty text.
    const auto value = [&Chosen](const char *name) {
        for (auto it = Chosen.cbegin(); it != Chosen.cend(); ++it)
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    const int goods = value("cdMain").toInt();
    if (goods == 0)
        return;
    // A line cannot be tied to a document that has no key yet, so a failed save ends the addition.
    if (DocumentKey() <= 0 && !SaveCard())
        return;
    // Finishes the line still being edited, perhaps the one added just before, so that moving to
    // another record starts from a settled state.
    if (ListQ->isEditing())
        ListQ->Post();
    const bool duplicatesAllowed = shell::DBIni && shell::DBIni->IsDefined(QStringLiteral("DUBL_IN_NACL"));
    // The order of the conditions matters: Locate also moves to the existing line, so that
    // refusing a new record leaves the right one current. With a quantity of 3 there, any answer
    // but Yes makes it 4. Defining DUBL_IN_NACL skips both the search and the question.
    if (!duplicatesAllowed && ListQ->Locate(QStringLiteral("CDMAIN"), goods)
        && ui::DialogService::instance().Confirm(QStringLiteral("Новая запись?")) != ui::Button::Yes) {
        try {
            ListQ->Edit();
            data::Field &howMany = trF(ListQ, "HOWMANYVISIBLE");
            howMany.setAsFloat(howMany.AsFloat() + 1);
        } catch (const std::exception &) {
            shell::ErrorBox(QStringLiteral("Не выбрана цена"));
        }
        // After a failure in Edit the query may not be in editing at all, so the state is checked
        // before posting.
        if (ListQ->isEditing())
            ListQ->Post();
        return;
    }
    ListQ->Append();
    // Raised so that setting CDMSH below does not start unitChanged, which would look up a ratio
    // and convert a line that is only half filled. It drops when the method returns, so later unit
    // changes by the user do count.
    m_unitChanging = true;
    const auto done = qScopeGuard([this] { m_unitChanging = false; });
    trF(ListQ, "CDSIGNCOMPLETED").setAsInteger(1);
    trF(ListQ, "CDMAIN").setAsInteger(goods);
    trF(ListQ, "CDMSH").setAsInteger(value("cdMSH").toInt());
    // Both unit fields start with the picked unit, and the rate of 1 that follows matches it.
    trF(ListQ, "CDMSHMAIN").setAsInteger(value("cdMSH").toInt());
    trF(ListQ, "MSHRATE").setAsFloat(1);
    // Display copies of the joined columns: the grid shows them at once, although they are not
    // among the columns written to MoveList.
    trF(ListQ, "OBOZN").setAsString(value("Obozn").toString());
    trF(ListQ, "MSH").setAsString(value("MSH").toString());
    trF(ListQ, "HOWMANYVISIBLE").setAsFloat(1);
    HowManyE->setFocus();
}

void TTrustCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TMoneyCardForm::LoadSettings(Node);
    // A node without a saved grid keeps the columns buildForm set up.
    if (Node.find(QStringLiteral("ListG"))) {
        controls::GridLayoutDesc lines = ListG->layoutDesc();
        controls::LoadGridLayoutNode(Node, lines, ListQ, QStringLiteral("ListG"));
        ListG->applyLayoutDesc(lines);
    }
    // A missing value reads as 1, so panels are shown by default. Checking the item toggles the
    // panel through the connection made in buildForm. "MainP_Item" less five characters gives the
    // setting "MainP_Visible".
    for (QAction *item : {MainPMI, AddPMI})
        item->setChecked(controls::ReadXmlInt(Node, item->objectName().chopped(5) + QStringLiteral("_Visible"), 1)
                         != 0);
}

void TTrustCardForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing has to come first: done after the base class has written its part, it would wipe
    // that part out.
    Node.clearChildren();
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
    TMoneyCardForm::SaveSettings(Node);
    for (QAction *item : {MainPMI, AddPMI})
        controls::WriteXmlInt(Node, item->objectName().chopped(5) + QStringLiteral("_Visible"),
                              item->isChecked() ? 1 : 0);
}

} // namespace accounting
