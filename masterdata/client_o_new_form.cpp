/*
 * Builds and runs the window of a client's card: the joined client and detail rows in CardQ, with
 * side lists of accounts, stock order, numbering, memberships and their relations. Init opens the
 * card by the view's key, and the side sets follow under the same key. Edits wait in cached
 * updates until Save hands the sets to SaveDataSets; CardQBeforePost draws a new client's key on
 * the way. The flags m_innBusy, m_switching, m_switchPending and m_going hold handlers back while
 * the code itself changes, reopens or tears down the record. Numbering and photos bypass the cache
 * and commit at once.
 */
#include "masterdata/client_o_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_add_field_list.h"
#include "controls/ob_additional_fields.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "masterdata/auto_num_edit_form.h"
#include "masterdata/client_o_new.h"
#include "masterdata/client_parent_boxes.h"
#include "masterdata/client_report_persons.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/session_user.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace masterdata {

namespace {

using internal::editColumn;
using internal::fieldInt;
using internal::fieldText;
using internal::listColumn;
using internal::newListQuery;
using internal::referenceColumn;

// These three signs are values of CDSIGNCLIENT. Init treats them alike when it picks the set of
// additional fields, while ArrangeBySign counts just the first two as firms.
constexpr int kFirmSign = 3;
constexpr int kSubdivisionSign = 4;
constexpr int kUnitSign = 14;
constexpr int kNoInnSign = 11;
constexpr int kRightDuplicateInn = 18;
// Passed to both GetOptInteger and SetOptInteger. The two calls must agree on it, or the default
// firm written on closing would not be read back.
constexpr int kAllFirms = 1004;
// Must stay equal to the text IsValidInn accepts: CardQNewRecord puts it in a new record, and a
// mismatch would make CardQBeforePost refuse clients without an INN.
const QString kNoInn = QStringLiteral("Не определен");

data::Connection &mainBase()
{
    if (!shell::DrugDataModule)
        throw std::logic_error("the client card needs the data module");
    return shell::DrugDataModule->MainBase();
}

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The first row of a one-shot query on the main database; empty when none.
QVariantList selectRow(const QString &sql, const QVariantMap &params)
{
    data::Query q(mainBase());
    q.setSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.ParamByName(it.key()).setValue(it.value());
    q.Open();
    // Values keep the order of the select list, and callers pick them by position.
    // QVariantList::value gives an invalid variant past the end, so an empty result reads as 0
    // through toInt, which Init relies on for a new client.
    QVariantList row;
    if (!q.IsEmpty())
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i)->Value();
    return row;
}

// Left joins keep the client row when it has no detail row or a reference key matches nothing. The
// joined names, such as City or ParentName, are for display and are not written back. A column
// that is to be saved has to appear here and in one of the two field lists below.
const char *const kCardSelect =
    "select C.cdClient, C.Client, C.ClientLong, C.cdSignClient, C.cdClientParent, C.ClientShort, C.cdShopSign,\n"
    "  C.PSPSERIAL, C.PSPSERIALCHAR, C.PSPNUM, C.PSPDATE, C.PSPWHERE, C.DATEBORN, C.cdSignClientAdd,\n"
    "  C.WhatDo, C.Category, C.State,\n"
    "  D.ADRESSJUR, D.ADRESSFACT, D.PHONE, D.AdressPost, D.EMail, D.INN, D.KPP, D.MASTERINN, D.OKONH,\n"
    "  D.OKPO, D.OKATO, D.COMMENT, D.COMMENT_BIG, D.CDGOODSIN, D.CDGOODSOUT, D.CDSALER, D.cdPriceNum,\n"
    "  D.cdCity, D.cdRegion, D.cdCountry, D.AUTOPRICEFACTOR, D.Opt_Lic_Number, D.Opt_Lic_Date,\n"
    "  D.Opt_Lic_WhoDistr, D.Rozn_Lic_Number, D.Rozn_Lic_Date, D.Rozn_Lic_WhoDistr, D.AKC_LIC_SER,\n"
    "  D.AKC_LIC_NUMBER, D.AKC_LIC_WHODISTR, D.AKC_LIC_DISTRDATE, D.AKC_LIC_DATE, D.BossFIO,\n"
    "  D.MainAccounterFIO, D.Retail_Percent, D.Discount_Percent, D.fl_Industrial_Shop,\n"
    "  CI.City, R.Region, CO.Country, GI.Client NameIn, GO.Client NameOut, SA.Client NameSaler,\n"
    "  S.SignClient, S2.SignClient SignClientAdd, P.Client ParentName\n"
    "from ClientRef C\n"
    "  left join ClientDetailRef D on D.cdClient = C.cdClient\n"
    "  left join CityRef CI on CI.cdCity = D.cdCity\n"
    "  left join RegionRef R on R.cdRegion = D.cdRegion\n"
    "  left join CountryRef CO on CO.cdCountry = D.cdCountry\n"
    "  left join ClientRef GI on GI.cdClient = D.cdGoodsIn\n"
    "  left join ClientRef GO on GO.cdClient = D.cdGoodsOut\n"
    "  left join ClientRef SA on SA.cdClient = D.cdSaler\n"
    "  left join SignClientRef S on S.cdSignClient = C.cdSignClient\n"
    "  left join SignClientRef S2 on S2.cdSignClient = C.cdSignClientAdd\n"
    "  left join ClientRef P on P.cdClient = C.cdClientParent\n"
    "where C.cdClient = :cdClient";

// The client row's fields, then the detail row's: the detail row is written
// by update-or-insert, since the client's own trigger has made it already.
const char *const kClientFields =
    "CLIENT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CLIENTSHORT, CDSHOPSIGN, PSPSERIAL, "
    "PSPSERIALCHAR, PSPNUM, PSPDATE, PSPWHERE, DATEBORN, CDSIGNCLIENTADD, WHATDO, "
    "CATEGORY, STATE";
// detailUpsert takes both the column names and the parameters from this one list, so a field added
// here lands in both places in the same order. CDCLIENT is left out because the statement names it
// separately as the matching key.
const char *const kDetailFields =
    "ADRESSJUR, ADRESSFACT, PHONE, ADRESSPOST, EMAIL, INN, KPP, MASTERINN, OKONH, OKPO, OKATO, COMMENT, "
    "COMMENT_BIG, CDGOODSIN, CDGOODSOUT, CDSALER, CDPRICENUM, CDCITY, CDREGION, CDCOUNTRY, AUTOPRICEFACTOR, "
    "OPT_LIC_NUMBER, OPT_LIC_DATE, OPT_LIC_WHODISTR, ROZN_LIC_NUMBER, ROZN_LIC_DATE, ROZN_LIC_WHODISTR, "
    "AKC_LIC_SER, AKC_LIC_NUMBER, AKC_LIC_WHODISTR, AKC_LIC_DISTRDATE, AKC_LIC_DATE, BOSSFIO, MAINACCOUNTERFIO, "
    "RETAIL_PERCENT, DISCOUNT_PERCENT, FL_INDUSTRIAL_SHOP";
// Columns the table keeps NOT NULL: the record gives them 0 before it is
// written (a coalesce in the statement would type its parameter as integer).
const char *const kDetailKeys[] = {"CDGOODSIN",  "CDGOODSOUT",      "CDSALER",           "CDCITY",
                                   "CDREGION",   "CDCOUNTRY",       "RETAIL_PERCENT",    "DISCOUNT_PERCENT",
                                   "CDSHOPSIGN", "CDSIGNCLIENTADD", "FL_INDUSTRIAL_SHOP"};

// Splits at commas and trims the parts, so the line breaks and spaces in the literals do not
// matter: "INN, KPP" gives INN and KPP.
QStringList fieldList(const char *fields)
{
    QStringList list = QString::fromLatin1(fields).split(QLatin1Char(','));
    for (QString &f : list)
        f = f.trimmed();
    return list;
}

QString params(const QStringList &fields)
{
    QStringList p;
    for (const QString &f : fields)
        p << QLatin1Char(':') + f;
    return p.join(QStringLiteral(", "));
}

// The matching clause makes the database update the row with this CDCLIENT, or insert one if there
// is none, so the same statement serves a new and a stored client.
QString detailUpsert()
{
    const QStringList detail = fieldList(kDetailFields);
    return QStringLiteral("update or insert into ClientDetailRef (CDCLIENT, %1)\nvalues (:CDCLIENT, %2)\n"
                          "matching (CDCLIENT)")
        .arg(detail.join(QStringLiteral(", ")), params(detail));
}

// arg replaces both %1 marks, so CLIENT gives "CLIENT = :CLIENT". The row is found by
// OLD_CDCLIENT, the key as it was before the edit. The "^" entry stands between the two
// statements, with the detail row written second.
QStringList clientModify()
{
    QStringList sets;
    for (const QString &f : fieldList(kClientFields))
        sets << QStringLiteral("%1 = :%1").arg(f);
    return {
        QStringLiteral("update ClientRef set %1\nwhere cdClient = :OLD_CDCLIENT").arg(sets.join(QStringLiteral(", "))),
        QStringLiteral("^"), detailUpsert()};
}

// The client row goes in first, then the detail row; the reverse order would write details for a
// client that does not exist yet.
QStringList clientInsert()
{
    const QStringList fields = fieldList(kClientFields);
    return {QStringLiteral("insert into ClientRef (CDCLIENT, %1)\nvalues (:CDCLIENT, %2)")
                .arg(fields.join(QStringLiteral(", ")), params(fields)),
            QStringLiteral("^"), detailUpsert()};
}

controls::TKivDBGrid *grid(QWidget *parent, controls::TKivQuery *query, const char *name)
{
    auto *g = new controls::TKivDBGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setQuery(query);
    g->SetEditByDefault(true);
    return g;
}

} // namespace

// The order matters: queries and data sources come first because the pages bind to them, the pages
// come before the signals, and the tab signal is connected last so that adding pages does not set
// off a save.
TClientONewForm::TClientONewForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("ClientONewForm"));
    setWindowTitle(QStringLiteral("Карточка клиента"));
    resize(1000, 640);

    CardQ = newListQuery(this, "CardQ");
    // Posted rows stay in memory until SaveDataSets applies them, which is what lets CanClose and
    // SwitchToClient drop edits with CancelUpdates.
    CardQ->setCachedUpdates(true);
    CardQ->setSQL(QString::fromUtf8(kCardSelect));
    ClientUPD = new shell::TScriptUpdateSQL(this);
    ClientUPD->setObjectName(QStringLiteral("ClientUPD"));
    ClientUPD->setModifySQL(clientModify());
    ClientUPD->setInsertSQL(clientInsert());
    ClientUPD->setDeleteSQL({QStringLiteral("delete from ClientDetailRef where cdClient = :OLD_CDCLIENT"),
                             QStringLiteral("^"),
                             QStringLiteral("delete from ClientRef where cdClient = :OLD_CDCLIENT")});
    CardQ->setUpdateObject(ClientUPD);
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    CardQ->OnNewRecord = [this](data::DataSet &) { CardQNewRecord(); };
    CardDS = new data::DataSource(CardQ, this);

    AccountQ = newListQuery(this, "AccountQ");
    AccountQ->setCachedUpdates(true);
    AccountQ->setSQL(QStringLiteral("select cdAccount, cdClient, Bank, Account, CorAccount, City, Bik, cdAccountSign, "
                                    "Bank2, cdBank\nfrom Account where cdClient = :cdClient"));
    AccountQ->setKeyField(QStringLiteral("CDACCOUNT"));
    auto *accountUpd = new data::UpdateSql(this);
    accountUpd->setModifySQL(QStringLiteral(
        "update Account set cdClient = :cdClient, Bank = :Bank, Account = :Account, CorAccount = :CorAccount, "
        "City = :City, Bik = :Bik, cdAccountSign = :cdAccountSign, Bank2 = :Bank2, cdBank = coalesce(:cdBank, 0)\n"
        "where cdAccount = :OLD_cdAccount"));
    accountUpd->setInsertSQL(QStringLiteral(
        "insert into Account (cdAccount, cdClient, Bank, Account, CorAccount, City, Bik, cdAccountSign, Bank2, "
        "cdBank)\n"
        "values (:cdAccount, :cdClient, :Bank, :Account, :CorAccount, :City, :Bik, :cdAccountSign, :Bank2, "
        "coalesce(:cdBank, 0))"));
    accountUpd->setDeleteSQL(QStringLiteral("delete from Account where cdAccount = :OLD_cdAccount"));
    AccountQ->setUpdateObject(accountUpd);
    AccountQ->BeforePost = [this](data::DataSet &) { AccountQBeforePost(); };
    AccountQ->AfterOpen = [this](data::DataSet &) {
        // Starts on the account marked as default. This also moves the cursor on a reopen, so code
        // that must keep its row locates it again afterwards, as UnionAccountsClick does.
        AccountQ->Locate(QStringLiteral("CDACCOUNTSIGN"), 1);
        if (data::Field *bank = AccountQ->FindField(QStringLiteral("CDBANK")))
            bank->setOnChange([this](data::Field &) { AccountBankChanged(); });
    };
    AccountDS = new data::DataSource(AccountQ, this);

    ClientsRestQ = newListQuery(this, "ClientsRestQ");
    ClientsRestQ->setCachedUpdates(true);
    ClientsRestQ->setSQL(QStringLiteral("select cdClientsRest, cdClientSelf, cdClientRest, Num, Client, KPrice, "
                                        "Options, flUnvisible, flFurther\nfrom SELECT_CLIENTREST(:cdClient)"));
    ClientsRestQ->setKeyField(QStringLiteral("CDCLIENTSREST"));
    auto *restUpd = new data::UpdateSql(this);
    // The rows are read from a stored procedure and written to the table ClientsRestList.
    // FLUNVISIBLE and FLFURTHER are not written: ClientsRestFlagChanged keeps them as bits of
    // Options, and that column is what is stored.
    restUpd->setModifySQL(QStringLiteral(
        "update ClientsRestList set CDCLIENTSELF = :CDCLIENTSELF, CDCLIENTREST = :CDCLIENTREST, NUM = :NUM, "
        "KPRICE = :KPRICE, Options = :Options\n"
        "where CDCLIENTSREST = :OLD_CDCLIENTSREST"));
    restUpd->setInsertSQL(
        QStringLiteral("insert into ClientsRestList (CDCLIENTSREST, CDCLIENTSELF, CDCLIENTREST, NUM, KPRICE, Options)\n"
                       "values (:CDCLIENTSREST, :CDCLIENTSELF, :CDCLIENTREST, :NUM, :KPRICE, :Options)"));
    restUpd->setDeleteSQL(QStringLiteral("delete from ClientsRestList where CDCLIENTSREST = :OLD_CDCLIENTSREST"));
    ClientsRestQ->setUpdateObject(restUpd);
    ClientsRestQ->BeforePost = [this](data::DataSet &) { ClientsRestBeforePost(); };
    ClientsRestQ->AfterOpen = [this](data::DataSet &) {
        if (data::Field *f = ClientsRestQ->FindField(QStringLiteral("FLUNVISIBLE")))
            f->setOnChange([this](data::Field &) { ClientsRestFlagChanged("FLUNVISIBLE", 1); });
        if (data::Field *f = ClientsRestQ->FindField(QStringLiteral("FLFURTHER")))
            f->setOnChange([this](data::Field &) { ClientsRestFlagChanged("FLFURTHER", 2); });
    };
    ClientsRestDS = new data::DataSource(ClientsRestQ, this);

    AutoNumQ = newListQuery(this, "AutoNumQ");
    // One year of one client's numbers. The set is read only and has no update object; changes go
    // through WriteAutoNumber, so it plays no part in IsModified or SavedSets.
    AutoNumQ->setSQL(QStringLiteral("select A.cdsigndocum, S.name, A.number, A.Lit\n"
                                    "from docum_autonumbers A join signdocumref S on S.cdsigndocum = A.cdsigndocum\n"
                                    "where A.cdclient = :cdclient and A.start_year = :year\norder by A.cdsigndocum"));
    AutoNumQ->setReadOnly(true);
    AutoNumDS = new data::DataSource(AutoNumQ, this);

    // Builds one side of the membership table ClientList. The own column holds this card's client
    // and the other column the client whose name is listed, so the two calls below swap cdClient1
    // and cdClient2.
    const auto members = [this](const char *name, const char *own, const char *other) {
        auto *q = newListQuery(this, name);
        q->setCachedUpdates(true);
        q->setSQL(QStringLiteral("select L.cdClientList, L.cdClient1, L.cdClient2, L.Options, L.Comment, C.Client\n"
                                 "from ClientList L, ClientRef C\nwhere L.%1 = :cdClient and C.cdClient = L.%2")
                      .arg(QLatin1String(own), QLatin1String(other)));
        q->setKeyField(QStringLiteral("CDCLIENTLIST"));
        auto *upd = new data::UpdateSql(this);
        upd->setModifySQL(
            QStringLiteral("update ClientList set cdClient1 = :cdClient1, cdClient2 = :cdClient2, "
                           "Options = :Options, Comment = :Comment\nwhere cdClientList = :OLD_cdClientList"));
        upd->setInsertSQL(
            QStringLiteral("insert into ClientList (cdClientList, cdClient1, cdClient2, Options, Comment)\n"
                           "values (:cdClientList, :cdClient1, :cdClient2, :Options, :Comment)"));
        upd->setDeleteSQL(QStringLiteral("delete from ClientList where cdClientList = :OLD_cdClientList"));
        q->setUpdateObject(upd);
        q->BeforePost = [this, q, own](data::DataSet &) { MemberBeforePost(*q, own); };
        return q;
    };
    ClientlistInSelfQ = members("ClientlistInSelfQ", "cdClient1", "cdClient2");
    ClientlistSelfToQ = members("ClientlistSelfToQ", "cdClient2", "cdClient1");
    // Builds the relations of the membership row under the cursor. The link to the membership
    // query is made by hand: its scroll and open hooks reopen this query, and its current key is
    // taken for new relation rows.
    const auto relations = [this](const char *name, controls::TKivQuery *membersQ) {
        auto *q = newListQuery(this, name);
        q->setCachedUpdates(true);
        q->setSQL(QStringLiteral("select L.cdClientListRelation, L.cdClientList, L.cdRelation, R.Relation\n"
                                 "from ClientListRelation L, RelationRef R\n"
                                 "where (L.cdClientList = :cdClientList) and (R.cdRelation = L.cdRelation)"));
        q->setKeyField(QStringLiteral("CDCLIENTLISTRELATION"));
        auto *upd = new data::UpdateSql(this);
        upd->setModifySQL(
            QStringLiteral("update ClientListRelation set cdClientList = :cdClientList, cdRelation = "
                           "coalesce(:cdRelation, 0)\nwhere cdClientListRelation = :OLD_cdClientListRelation"));
        upd->setInsertSQL(
            QStringLiteral("insert into ClientListRelation (cdClientListRelation, cdClientList, cdRelation)\n"
                           "values (:cdClientListRelation, :cdClientList, coalesce(:cdRelation, 0))"));
        upd->setDeleteSQL(
            QStringLiteral("delete from ClientListRelation where cdClientListRelation = :OLD_cdClientListRelation"));
        q->setUpdateObject(upd);
        q->BeforePost = [this, q, membersQ](data::DataSet &) { RelationBeforePost(*q, *membersQ); };
        membersQ->AfterScroll = [this, q, membersQ](data::DataSet &) { ReopenRelations(*q, *membersQ); };
        membersQ->AfterOpen = [this, q, membersQ](data::DataSet &) { ReopenRelations(*q, *membersQ); };
        return q;
    };
    ClientListRelationInSelfQ = relations("ClientListRelationInSelfQ", ClientlistInSelfQ);
    ClientListRelationSelfToQ = relations("ClientListRelationSelfToQ", ClientlistSelfToQ);
    InSelfDS = new data::DataSource(ClientlistInSelfQ, this);
    SelfToDS = new data::DataSource(ClientlistSelfToQ, this);
    RelInSelfDS = new data::DataSource(ClientListRelationInSelfQ, this);
    RelSelfToDS = new data::DataSource(ClientListRelationSelfToQ, this);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    addSpeedButton(SaveBtn);
    SaveMI = internal::menuItem(this, "SaveMI", "Сохранить", QKeySequence(Qt::Key_F2));
    QAction *first = MainMI->actions().value(0);
    MainMI->insertAction(first, SaveMI);
    MainMI->insertSeparator(first);
    internal::onCommand(this, SaveBtn, SaveMI, &TClientONewForm::SaveBtnClick);
    auto *accountMenu = new QMenu(QStringLiteral("Счёт"), this);
    accountMenu->setObjectName(QStringLiteral("AccountMI"));
    menuBar()->insertMenu(menuBar()->actions().value(0), accountMenu);
    UnionAccountsMI = internal::menuItem(this, "UnionAccountsMI", "Объединить с ...");
    UnionAccountsMI->setCheckable(true);
    accountMenu->addAction(UnionAccountsMI);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    PageControl = new QTabWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    setCentralWidget(central);
    // These calls set the order of the tabs. BuildBankTab must also come before the command on
    // UnionAccountsBtn is connected below, since it creates that button.
    BuildMainTab();
    BuildBankTab();
    BuildAddTab();
    // Reopening the persons for another report or date saves their edits
    // first, as leaving a tab does.
    Persons = new TClientReportPersons(*this, *PageControl, [this] {
        // SaveBtnClick returns nothing, so the outcome is read from IsModified: changes still
        // waiting mean that the save was refused, and the callback answers false.
        SaveBtnClick();
        return !IsModified();
    });
    BuildRestTab();
    BuildAutoNumTab();
    BuildMemberTabs();
    internal::onCommand(this, UnionAccountsBtn, UnionAccountsMI, &TClientONewForm::UnionAccountsClick);

    for (data::DataSource *ds :
         {CardDS, AccountDS, Persons->RepPersonDS, ClientsRestDS, InSelfDS, SelfToDS, RelInSelfDS, RelSelfToDS}) {
        const auto changed = [this] { ui::guarded([this] { UpdateActions(); }, this); };
        connect(ds, &data::DataSource::dataSetChanged, this, changed);
        connect(ds, &data::DataSource::recordChanged, this, changed);
        connect(ds, &data::DataSource::stateChanged, this, changed);
    }
    // Leaving a tab with unsaved changes saves them, as the card always has.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        ui::guarded(
            [this] {
                // A new client is saved too once it has a name: its accounts
                // and lists need its key.
                const bool named = ClientKey() > 0 || !fieldText(*CardQ, "CLIENT").trimmed().isEmpty()
                                   || !fieldText(*CardQ, "CLIENTLONG").trimmed().isEmpty();
                // Skipped while the form is being destroyed or is changing to another client, when
                // a save would touch a half-closed card. A nameless new client is skipped as well,
                // because CardQBeforePost would refuse it with an error box.
                if (!m_going && !m_switching && named && IsModified())
                    SaveBtnClick();
            },
            this);
    });
}

TClientONewForm::~TClientONewForm()
{
    // Set first because the steps below, and objects destroyed later, can still set off handlers;
    // UpdateActions, InnChanged and others test it and return.
    m_going = true;
    for (data::DataSource *ds :
         {CardDS, AccountDS, Persons->RepPersonDS, ClientsRestDS, InSelfDS, SelfToDS, RelInSelfDS, RelSelfToDS})
        ds->disconnect(this);
    PageControl->disconnect(this);
    for (controls::TKivQuery *q : {CardQ, AccountQ, ClientsRestQ, ClientlistInSelfQ, ClientlistSelfToQ,
                                   ClientListRelationInSelfQ, ClientListRelationSelfToQ}) {
        // The hooks call methods of this form, and the queries can outlive this body. AutoNumQ is
        // not in the list because it has no hooks.
        q->BeforePost = nullptr;
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
        q->OnNewRecord = nullptr;
    }
}

TClientONew *TClientONewForm::Card() const
{
    return dynamic_cast<TClientONew *>(View());
}

// The view holds the key, and the form reads it afresh here instead of keeping a copy. 0 means no
// view or no key, which Init refuses; -1 is a client not yet posted; side lists open for positive
// keys.
int TClientONewForm::ClientKey() const
{
    return View() ? View()->ID() : 0;
}

// --- building ---------------------------------------------------------------

void TClientONewForm::BuildMainTab()
{
    MainTS = new QWidget(PageControl);
    MainTS->setObjectName(QStringLiteral("MainTS"));
    auto *form = new QGridLayout(MainTS);
    int row = 0;
    // Places a label and an editor in a pair of grid columns: column 0 uses 0 and 1, column 1 uses
    // 2 and 3. Column 0 leaves the row open for a neighbour, so the INN and the KPP share a row.
    const auto edit = [&](const char *field, const char *caption, int column = 0) {
        auto *e = new controls::TDBEdit(MainTS);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        auto *label = new QLabel(QString::fromUtf8(caption), MainTS);
        label->setBuddy(e);
        form->addWidget(label, row, column * 2);
        form->addWidget(e, row, column * 2 + 1);
        if (column == 1 || column == 2)
            ++row;
        return e;
    };
    const auto wide = [&](const char *field, const char *caption) {
        auto *e = edit(field, caption);
        // edit put the field in one cell; adding it again moves it to span three columns. edit
        // does not advance the row for column 0, so that is done here.
        form->addWidget(e, row, 1, 1, 3);
        ++row;
        return e;
    };
    wide("CLIENT", "Наименование краткое");
    wide("CLIENTLONG", "Наименование полное");
    wide("CLIENTSHORT", "Дополнительный идентификатор");
    InnE = edit("INN", "ИНН");
    connect(InnE, &QLineEdit::editingFinished, this, [this] {
        ui::guarded(
            [this] {
                if (CardQ->Active() && !CardQ->IsEmpty())
                    InnChanged();
            },
            this);
    });
    edit("KPP", "КПП", 1);
    wide("ADRESSJUR", "Адрес юридический");
    wide("ADRESSFACT", "Адрес фактический");
    wide("ADRESSPOST", "Адрес почтовый");
    edit("PHONE", "Телефон");
    edit("EMAIL", "E-mail", 1);
    wide("COMMENT", "Примечания");
    // A subdivision's firm, a unit's subdivision and firm.
    ParentBoxes = new TClientParentBoxes(MainTS, form, row, *CardQ);
    row += 2;
    ClientOptionsP = new QWidget(MainTS);
    ClientOptionsP->setObjectName(QStringLiteral("ClientOptionsP"));
    auto *options = new QGridLayout(ClientOptionsP);
    options->setContentsMargins(0, 0, 0, 0);
    const auto option = [&](const char *field, const char *caption, int r, int c) {
        auto *e = new controls::TDBEdit(ClientOptionsP);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        auto *label = new QLabel(QString::fromUtf8(caption), ClientOptionsP);
        label->setBuddy(e);
        options->addWidget(label, r, c * 2);
        options->addWidget(e, r, c * 2 + 1);
    };
    option("BOSSFIO", "Руководитель", 0, 0);
    option("MAINACCOUNTERFIO", "Главный бухгалтер", 0, 1);
    option("CDPRICENUM", "Колонка прайс-листа", 1, 0);
    option("DISCOUNT_PERCENT", "Скидка, %", 1, 1);
    option("RETAIL_PERCENT", "Процент розницы", 2, 0);
    option("CDSIGNCLIENTADD", "Доп. тип клиента", 2, 1);
    form->addWidget(ClientOptionsP, row++, 0, 1, 4);
    // Not bound to a field: Init and SwitchToClient tick it from the stored option, and FormClose
    // writes the choice back.
    DefaultFirmCB = new QCheckBox(QStringLiteral("Фирма по умолчанию"), MainTS);
    DefaultFirmCB->setObjectName(QStringLiteral("DefaultFirmCB"));
    form->addWidget(DefaultFirmCB, row++, 0, 1, 2);
    form->setRowStretch(row, 1);
    PageControl->addTab(MainTS, QStringLiteral("Основные сведения"));
}

void TClientONewForm::BuildAddTab()
{
    AddTS = new QWidget(PageControl);
    AddTS->setObjectName(QStringLiteral("AddTS"));
    auto *form = new QGridLayout(AddTS);
    int row = 0;
    int column = 0;
    const auto edit = [&](const char *field, const char *caption) {
        auto *e = new controls::TDBEdit(AddTS);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        auto *label = new QLabel(QString::fromUtf8(caption), AddTS);
        label->setBuddy(e);
        form->addWidget(label, row, column * 2);
        form->addWidget(e, row, column * 2 + 1);
        column = 1 - column;
        if (column == 0)
            ++row;
    };
    edit("OKPO", "ОКПО");
    edit("OKONH", "ОКОНХ");
    edit("OKATO", "ОКАТО");
    edit("MASTERINN", "ИНН руководителя");
    edit("WHATDO", "Вид деятельности");
    edit("CATEGORY", "Категория");
    edit("STATE", "Состояние");
    edit("AUTOPRICEFACTOR", "Процент для автоуслуг");
    edit("PSPSERIAL", "Паспорт: серия");
    edit("PSPNUM", "Номер");
    edit("PSPWHERE", "Кем выдан");
    edit("DATEBORN", "Дата рождения");
    // Closes a half-filled row, so that the memo does not land on it. The twelve fields above fill
    // six rows of two, so at present this adds nothing; it matters for an odd number of fields.
    if (column)
        ++row;
    auto *memo = new QPlainTextEdit(AddTS);
    memo->setObjectName(QStringLiteral("CommentBigM"));
    // The memo writes the big comment into the record as it is typed.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        ui::guarded(
            [&] {
                // The showing property marks text put there by showMemo. Without it, loading a
                // record could count as typing: Qt hands line breaks back as a single LF, so a
                // stored text with CR LF would compare as different and put the record into edit.
                if (m_going || !CardQ->Active() || CardQ->IsEmpty() || memo->property("showing").toBool())
                    return;
                data::Field *f = CardQ->FieldByName(QStringLiteral("COMMENT_BIG"));
                if (f->AsString() == memo->toPlainText())
                    return;
                if (!CardQ->isEditing())
                    CardQ->Edit();
                f->setAsString(memo->toPlainText());
            },
            this);
    });
    // The other direction, from record to memo. setPlainText moves the cursor to the start and
    // clears the undo history, so it is called just when the text differs; otherwise a refresh
    // during typing would disturb the user.
    const auto showMemo = [this, memo] {
        if (m_going || !CardQ->Active())
            return;
        const QString text = fieldText(*CardQ, "COMMENT_BIG");
        if (memo->toPlainText() != text) {
            memo->setProperty("showing", true);
            memo->setPlainText(text);
            memo->setProperty("showing", false);
        }
    };
    connect(CardDS, &data::DataSource::dataSetChanged, this, showMemo);
    connect(CardDS, &data::DataSource::dataSetScrolled, this, showMemo);
    form->addWidget(new QLabel(QStringLiteral("Доп.прим."), AddTS), row, 0);
    form->addWidget(memo, row++, 1, 1, 3);
    AddFieldList = new controls::TobAddFieldList(AddTS);
    AddFieldList->setObjectName(QStringLiteral("AddFieldList"));
    AddFieldList->setMaximumHeight(120);
    AddFieldList->SetDataSource(CardDS);
    connect(AddFieldList, &controls::TobAddFieldList::valuesChanged, this,
            [this] { ui::guarded([this] { UpdateActions(); }, this); });
    form->addWidget(new QLabel(QStringLiteral("Доп. поля"), AddTS), row, 0);
    form->addWidget(AddFieldList, row++, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    AutosBtn = new QPushButton(QStringLiteral("Автомобили..."), AddTS);
    AutosBtn->setObjectName(QStringLiteral("AutosBtn"));
    PhotoBtn = new QPushButton(QStringLiteral("&Загр"), AddTS);
    PhotoBtn->setObjectName(QStringLiteral("PhotoBtn"));
    buttons->addWidget(AutosBtn);
    buttons->addWidget(PhotoBtn);
    buttons->addStretch();
    form->addLayout(buttons, row++, 0, 1, 4);
    form->setRowStretch(row, 1);
    internal::onCommand(this, AutosBtn, nullptr, &TClientONewForm::AutosClick);
    connect(PhotoBtn, &QAbstractButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Фотография"), QString(),
                                                                  QStringLiteral("BitMap (*.bmp)"));
                if (!name.isEmpty())
                    LoadPhoto(name);
            },
            this);
    });
    PageControl->addTab(AddTS, QStringLiteral("Дополнительные сведения"));

    VodkaTS = new QWidget(PageControl);
    VodkaTS->setObjectName(QStringLiteral("VodkaTS"));
    auto *licences = new QGridLayout(VodkaTS);
    row = 0;
    const auto licence = [&](const char *field, const char *caption) {
        auto *e = new controls::TDBEdit(VodkaTS);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        licences->addWidget(new QLabel(QString::fromUtf8(caption), VodkaTS), row, 0);
        licences->addWidget(e, row++, 1);
    };
    licence("OPT_LIC_NUMBER", "Оптовая лицензия: номер");
    licence("OPT_LIC_DATE", "Дата");
    licence("OPT_LIC_WHODISTR", "Кем выдана");
    licence("ROZN_LIC_NUMBER", "Розничная лицензия: номер");
    licence("ROZN_LIC_DATE", "Дата");
    licence("ROZN_LIC_WHODISTR", "Кем выдана");
    licence("AKC_LIC_SER", "Свидетельство акцизного склада: серия");
    licence("AKC_LIC_NUMBER", "Номер");
    licence("AKC_LIC_WHODISTR", "Кем выдано");
    licence("AKC_LIC_DISTRDATE", "Дата выдачи");
    licence("AKC_LIC_DATE", "Действительно до");
    licences->setRowStretch(row, 1);
    PageControl->addTab(VodkaTS, QStringLiteral("Спиртопродукция"));
}

void TClientONewForm::BuildBankTab()
{
    BankTS = new QWidget(PageControl);
    BankTS->setObjectName(QStringLiteral("BankTS"));
    auto *layout = new QVBoxLayout(BankTS);
    auto *bar = new QHBoxLayout;
    bar->addWidget(internal::cardNavigator(BankTS, AccountDS, "BankDBN"));
    UnionAccountsBtn = new QPushButton(QStringLiteral("Объединить счета"), BankTS);
    UnionAccountsBtn->setObjectName(QStringLiteral("UnionAccountsBtn"));
    UnionAccountsBtn->setCheckable(true);
    bar->addWidget(UnionAccountsBtn);
    bar->addStretch();
    layout->addLayout(bar);
    BankGR = grid(BankTS, AccountQ, "BankGR");
    // Picking a bank from BankRef sets CDBANK, and that field's change handler,
    // AccountBankChanged, fills in the name, city, correspondent account and BIK.
    controls::TKivColumnDesc bank = referenceColumn("BANK", "Банк", 200, QStringLiteral("BankRef"), "CDBANK");
    bank.RefDirectInput = true;
    controls::TKivColumnDesc main = editColumn("CDACCOUNTSIGN", "По умолчанию", 80);
    main.Kind = controls::ColumnKind::Boolean;
    BankGR->SetColumns({bank, editColumn("CITY", "Город", 100), editColumn("ACCOUNT", "Счет", 160),
                        editColumn("CORACCOUNT", "Кор.cчет", 160), editColumn("BIK", "БИК", 80),
                        editColumn("BANK2", "Банк доп.", 160), main});
    connect(BankGR, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { AccountChosen(); }, this); });
    layout->addWidget(BankGR, 1);
    PageControl->addTab(BankTS, QStringLiteral("Банковские реквизиты"));
}

void TClientONewForm::BuildRestTab()
{
    RestTS = new QWidget(PageControl);
    RestTS->setObjectName(QStringLiteral("RestTS"));
    auto *layout = new QVBoxLayout(RestTS);
    layout->addWidget(internal::cardNavigator(RestTS, ClientsRestDS, "RestDBN"), 0, Qt::AlignLeft);
    RestGR = grid(RestTS, ClientsRestQ, "RestGR");
    controls::TKivColumnDesc hidden = editColumn("FLUNVISIBLE", "Невидимый", 70);
    hidden.Kind = controls::ColumnKind::Boolean;
    controls::TKivColumnDesc further = editColumn("FLFURTHER", "Раскрывать", 70);
    further.Kind = controls::ColumnKind::Boolean;
    RestGR->SetColumns(
        {editColumn("NUM", "№ п/п", 50),
         referenceColumn("CLIENT", "Фирма/подразделение", 220, QStringLiteral("FirmRef"), "CDCLIENTREST"),
         editColumn("KPRICE", "Коэф. цены", 70), hidden, further});
    layout->addWidget(RestGR, 1);
    PageControl->addTab(RestTS, QStringLiteral("Порядок списания остатков"));
}

void TClientONewForm::BuildAutoNumTab()
{
    AutoNumTS = new QWidget(PageControl);
    AutoNumTS->setObjectName(QStringLiteral("AutoNumTS"));
    auto *layout = new QVBoxLayout(AutoNumTS);
    auto *bar = new QHBoxLayout;
    YearE = new QSpinBox(AutoNumTS);
    YearE->setObjectName(QStringLiteral("YearE"));
    YearE->setRange(1990, 2100);
    // The year is set before valueChanged is connected below, so building the page does not query
    // the numbers; OpenSideSets does that once the key is known.
    YearE->setValue(QDate::currentDate().year());
    bar->addWidget(new QLabel(QStringLiteral("Год"), AutoNumTS));
    bar->addWidget(YearE);
    const auto button = [&](const char *name, const char *caption, void (TClientONewForm::*click)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), AutoNumTS);
        b->setObjectName(QLatin1String(name));
        internal::onCommand(this, b, nullptr, click);
        bar->addWidget(b);
    };
    button("AutoNumRereadBtn", "Перечитать", &TClientONewForm::AutoNumReread);
    button("AutoNumEditBtn", "Редактировать", &TClientONewForm::AutoNumEdit);
    button("AutoNumDeleteBtn", "Удалить", &TClientONewForm::AutoNumDelete);
    button("AutoNumAddBtn", "Добавить", &TClientONewForm::AutoNumAdd);
    bar->addStretch();
    layout->addLayout(bar);
    AutoNumGR = new controls::TKivDBGrid(AutoNumTS);
    AutoNumGR->setObjectName(QStringLiteral("AutoNumGR"));
    AutoNumGR->setQuery(AutoNumQ);
    AutoNumGR->SetColumns(
        {listColumn("NAME", "Тип документа", 250), listColumn("NUMBER", "Номер", 80), listColumn("LIT", "Литера", 60)});
    layout->addWidget(AutoNumGR, 1);
    connect(YearE, &QSpinBox::valueChanged, this, [this] { ui::guarded([this] { AutoNumReread(); }, this); });
    PageControl->addTab(AutoNumTS, QStringLiteral("Автонумерация"));
}

void TClientONewForm::BuildMemberTabs()
{
    // Builds both membership pages. The grids are returned through references to the member
    // pointers, because eventFilter later compares the focused widget with the relation grids.
    // otherKey names the key column that the client picker fills, the opposite side to the one
    // MemberBeforePost sets to this client.
    const auto tab = [this](const char *name, const char *caption, data::DataSource *members,
                            controls::TKivQuery *membersQ, const char *otherKey, data::DataSource *relations,
                            controls::TKivQuery *relationsQ, controls::TKivDBGrid *&membersGrid,
                            controls::TKivDBGrid *&relationsGrid) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(QLatin1String(name));
        auto *layout = new QHBoxLayout(page);
        auto *left = new QVBoxLayout;
        left->addWidget(internal::cardNavigator(page, members, (QByteArray(name) + "DBN").constData()), 0,
                        Qt::AlignLeft);
        membersGrid = grid(page, membersQ, (QByteArray(name) + "GR").constData());
        membersGrid->SetColumns({referenceColumn("CLIENT", "Клиент", 250, QStringLiteral("ClientRef"), otherKey),
                                 editColumn("COMMENT", "Примечание", 200)});
        left->addWidget(membersGrid, 1);
        layout->addLayout(left, 2);
        auto *right = new QVBoxLayout;
        right->addWidget(internal::cardNavigator(page, relations, (QByteArray(name) + "RelDBN").constData()), 0,
                         Qt::AlignLeft);
        relationsGrid = grid(page, relationsQ, (QByteArray(name) + "RelGR").constData());
        relationsGrid->SetColumns(
            {referenceColumn("RELATION", "Отношение", 160, QStringLiteral("RelationRef"), "CDRELATION")});
        // A relation names its membership row by key: that row is saved first.
        relationsGrid->installEventFilter(this);
        right->addWidget(relationsGrid, 1);
        layout->addLayout(right, 1);
        PageControl->addTab(page, QString::fromUtf8(caption));
        return page;
    };
    InSelfTS = tab("InSelf", "В него входит", InSelfDS, ClientlistInSelfQ, "CDCLIENT2", RelInSelfDS,
                   ClientListRelationInSelfQ, InSelfGR, RelInSelfGR);
    SelfToTS = tab("SelfTo", "Сам входит в", SelfToDS, ClientlistSelfToQ, "CDCLIENT1", RelSelfToDS,
                   ClientListRelationSelfToQ, SelfToGR, RelSelfToGR);
}

// --- opening ----------------------------------------------------------------

void TClientONewForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    if (ClientKey() == 0)
        throw rtl::Error(QStringLiteral("Не задан код клиента!"));
    DataSets() << AccountQ << Persons->RepPersonQ << ClientsRestQ << CardQ << ClientlistSelfToQ << ClientlistInSelfQ
               << ClientListRelationSelfToQ << ClientListRelationInSelfQ;
    CardQ->Close();
    // Users define further fields for the clients' cards and the firms'
    // cards apart. A stored client opened without a kind goes by its sign.
    int kind = Card() ? Card()->ClientKind : 0;
    // A stored client with sign 3, 4 or 14 gets kind 3, and one with sign 7 gets kind 2. For a new
    // client without a kind the select finds no row, sign becomes 0 and the kind is 2, the same
    // default CardQNewRecord uses.
    if (kind == 0) {
        const QVariantList stored = selectRow(QStringLiteral("select cdSignClient from ClientRef where cdClient = :C"),
                                              {{QStringLiteral("C"), ClientKey()}});
        const int sign = stored.value(0).toInt();
        kind = sign == kFirmSign || sign == kSubdivisionSign || sign == kUnitSign ? kFirmSign : 2;
    }
    // The additional fields are set up while CardQ is closed, and their values are loaded after it
    // opens. DefineFields runs just when SetTableName returns true.
    controls::TobAdditionalFields &addFields = *CardQ->OwnAddFields();
    addFields.SetTableNameVis(kind == 2 ? QStringLiteral("Клиенты") : QStringLiteral("Фирмы"));
    if (addFields.SetTableName(QStringLiteral("CLIENTREF")))
        addFields.DefineFields();
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientKey());
    CardQ->Open();
    addFields.LoadValues();
    AddFieldList->Reload();
    // A key of -1 matches no row, so a new client arrives here with an empty set; Append then runs
    // CardQNewRecord, which fills in the defaults.
    if (CardQ->IsEmpty())
        CardQ->Append();
    PageControl->setCurrentWidget(MainTS);
    OpenSideSets();
    ArrangeBySign();
    DefaultFirmCB->setChecked(ClientKey() > 0 && StoredDefaultFirm() == ClientKey());
    UpdateActions();
}

int TClientONewForm::StoredDefaultFirm() const
{
    // Gives 0 both when there is no option store and when no firm has been stored, so callers can
    // compare the result with a positive key directly.
    return shell::DBIni ? shell::DBIni->GetOptInteger(kAllFirms, 0, todayText(), QStringLiteral("GENERAL"),
                                                      QStringLiteral("cdClient"), 0)
                        : 0;
}

void TClientONewForm::OpenSideSets()
{
    // Brings the side lists in line with the card's key, after opening, switching or refreshing. A
    // new client's key of -1 leaves the four sets closed, so accounts and memberships can be
    // entered once the client is saved and RefreshData has come through here.
    const int key = ClientKey();
    // The relation sets are missing from the loop because opening a membership set reopens its
    // relations through AfterOpen.
    for (controls::TKivQuery *q : {AccountQ, ClientsRestQ, ClientlistInSelfQ, ClientlistSelfToQ}) {
        q->Close();
        q->ParamByName(QStringLiteral("cdClient")).setAsInteger(key);
        if (key > 0)
            q->Open();
    }
    Persons->Open(key, CardQ->Active() ? fieldInt(*CardQ, "CDSIGNCLIENT") : 0);
    AutoNumReread();
}

void TClientONewForm::CardQAfterOpen()
{
    // Typing writes the INN on every key: a value being typed is checked
    // once the edit is left.
    if (data::Field *inn = CardQ->FindField(QStringLiteral("INN")))
        inn->setOnChange([this](data::Field &) {
            // While the editor has focus the check waits for editingFinished; a change made with
            // the focus elsewhere is checked at once.
            if (!InnE || !InnE->hasFocus())
                InnChanged();
        });
    if (CardQ->IsEmpty())
        return;
    const int sign = fieldInt(*CardQ, "CDSIGNCLIENT");
    if (sign != kSubdivisionSign && sign != kUnitSign && fieldInt(*CardQ, "CDCLIENTPARENT") != 0) {
        // Only subdivisions and units hang under a parent.
        CardQ->Edit();
        // A client of sign 3 stored with parent 57 gets parent 0 here. This is done as an edit of
        // the record, so it reaches the table with a save and not on opening.
        CardQ->FieldByName(QStringLiteral("CDCLIENTPARENT"))->setAsInteger(0);
    }
    // m_lastInn is the value to fall back to and m_innChecked the one last judged. Starting both
    // from the stored INN means that an unchanged number is not checked for duplicates again.
    m_lastInn = fieldText(*CardQ, "INN");
    m_innChecked = m_lastInn;
    setWindowTitle(fieldText(*CardQ, "SIGNCLIENT") + QStringLiteral(": ") + fieldText(*CardQ, "CLIENT"));
}

void TClientONewForm::CardQNewRecord()
{
    TClientONew *card = Card();
    const int kind = card ? card->ClientKind : 0;
    const int parent = card ? card->cdClientParent : 0;
    const auto set = [this](const char *name, const QVariant &value) {
        CardQ->FieldByName(QLatin1String(name))->setValue(value);
    };
    // A parent decides the sign: with cdClientParent 57 the new client is a subdivision whatever
    // ClientKind says. Without one, kind 0 becomes 2 and other kinds are taken as the sign.
    if (parent == 0) {
        set("CDSIGNCLIENT", kind == 0 ? 2 : kind);
        set("CDCLIENTPARENT", 0);
    } else {
        set("CDSIGNCLIENT", kSubdivisionSign);
        set("CDCLIENTPARENT", parent);
    }
    // The flag keeps InnChanged from reacting to the default being written; the two members set
    // below then count it as already accepted.
    m_innBusy = true;
    set("INN", kNoInn);
    m_innBusy = false;
    m_lastInn = kNoInn;
    m_innChecked = kNoInn;
    set("FL_INDUSTRIAL_SHOP", 0);
    set("CDSIGNCLIENTADD", 0);
    set("CDSHOPSIGN", 0);
    set("CDPRICENUM", 1);
    setWindowTitle(QStringLiteral("Новый клиент"));
}

void TClientONewForm::ArrangeBySign()
{
    // Run again after a new client is saved and after a switch, since the sign may differ. Units,
    // sign 14, are not counted as firms here: they keep the options panel and do not get the stock
    // order and numbering tabs.
    const int sign = fieldInt(*CardQ, "CDSIGNCLIENT");
    const bool firm = sign == kFirmSign || sign == kSubdivisionSign;
    DefaultFirmCB->setVisible(firm);
    ParentBoxes->Arrange(sign);
    ClientOptionsP->setVisible(!firm);
    PageControl->setTabVisible(PageControl->indexOf(RestTS), firm);
    PageControl->setTabVisible(PageControl->indexOf(AutoNumTS), firm);
    PageControl->setTabVisible(PageControl->indexOf(VodkaTS), shell::VodkaModeGlb);
}

// --- the client row ---------------------------------------------------------

void TClientONewForm::CardQBeforePost()
{
    // Runs before the card row is posted and makes it fit to store: names first, then the key,
    // then the INN check and the defaults for null columns. Leaving by an exception stops the
    // post.
    data::Field *client = CardQ->FieldByName(QStringLiteral("CLIENT"));
    data::Field *clientLong = CardQ->FieldByName(QStringLiteral("CLIENTLONG"));
    data::Field *clientShort = CardQ->FieldByName(QStringLiteral("CLIENTSHORT"));
    // A lone short name is copied to the long one. A lone long name of 150 characters gives CLIENT
    // its first 100 and, if CLIENTSHORT is blank, that one the first 40. With both blank the copy
    // changes nothing and the check below refuses the post.
    if (clientLong->AsString().trimmed().isEmpty())
        clientLong->setAsString(client->AsString());
    else if (client->AsString().trimmed().isEmpty())
        client->setAsString(clientLong->AsString().left(100));
    if (clientShort->AsString().trimmed().isEmpty())
        clientShort->setAsString(client->AsString().left(40));
    if (client->AsString().trimmed().isEmpty()) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Ошибка! Не задано наименование"));
        // The user has already seen the message, so the post ends with data::Abort, which SaveAll
        // and Save turn into a plain false.
        data::abortSilently();
    }
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDCLIENT"));
    // The drawn number goes to the field, to the view and to the query parameter, so that
    // ClientKey, the side lists and the next opening of CardQ agree on it. It is drawn after the
    // name check, so a nameless client uses up no number.
    if (key->IsNull()) {
        key->setAsInteger(shell::NextKey(QStringLiteral("ClientRef")));
        if (TClientONew *card = Card())
            card->SetClientKey(key->AsInteger());
        CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(key->AsInteger());
    }
    // An empty INN is shorter than ten characters and is refused; a client without a number
    // carries the text in kNoInn.
    if (!IsValidInn(fieldText(*CardQ, "INN")))
        throw rtl::Error(QStringLiteral("Пустой или неверный INN"));
    for (const char *name : kDetailKeys)
        if (data::Field *f = CardQ->FindField(QLatin1String(name)); f && f->IsNull())
            f->setAsInteger(0);
    if (data::Field *price = CardQ->FieldByName(QStringLiteral("CDPRICENUM")); price->IsNull())
        price->setAsInteger(1);
    data::Field *comment = CardQ->FieldByName(QStringLiteral("COMMENT"));
    // A null COMMENT takes the start of the big comment: 300 characters give the first 255. An
    // existing comment is left alone, even when the big one changes later.
    if (!CardQ->FieldByName(QStringLiteral("COMMENT_BIG"))->IsNull() && comment->IsNull())
        comment->setAsString(fieldText(*CardQ, "COMMENT_BIG").left(255));
}

void TClientONewForm::InnChanged()
{
    if (m_innBusy || m_going || m_switching)
        return;
    const QString inn = fieldText(*CardQ, "INN");
    // The field handler, the editor and Save can report the same value in turn; it is judged once.
    if (inn == m_innChecked)
        return;
    // Noted before a dialog opens: the dialog takes the focus from the editor, which can send
    // editingFinished and bring the same value back here.
    m_innChecked = inn;
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Puts back the last accepted INN with m_innBusy set, so the write does not start another
    // check, and marks that value as judged.
    const auto restore = [this] {
        m_innBusy = true;
        CardQ->FieldByName(QStringLiteral("INN"))->setAsString(m_lastInn);
        m_innBusy = false;
        m_innChecked = m_lastInn;
    };
    // The text is left for the user to correct, and m_lastInn keeps the last accepted value. If it
    // is not corrected, CardQBeforePost refuses the post.
    if (!IsValidInn(inn)) {
        dialogs.ErrorBox(QStringLiteral("Пустой или неверный INN"));
        return;
    }
    if (inn == kNoInn) {
        m_lastInn = inn;
        return;
    }
    // This value also changes the client's sign, and returning here leaves it out of the duplicate
    // search.
    if (inn == QStringLiteral("1000000000")) {
        CardQ->FieldByName(QStringLiteral("CDSIGNCLIENT"))->setAsInteger(kNoInnSign);
        m_lastInn = inn;
        return;
    }
    // Whoever holds this right may enter an INN that another client has, so the search is skipped.
    if (shell::HasRight(kRightDuplicateInn)) {
        m_lastInn = inn;
        return;
    }
    // The card's own key is excluded, so a stored client does not collide with itself; a new
    // client's -1 excludes nobody.
    const QVariantList other =
        selectRow(QStringLiteral("select first 1 D.cdClient, C.Client from ClientDetailRef D join ClientRef C on "
                                 "C.cdClient = D.cdClient where D.INN = :INN and D.cdClient <> :CD"),
                  {{QStringLiteral("INN"), inn}, {QStringLiteral("CD"), ClientKey()}});
    if (other.isEmpty()) {
        m_lastInn = inn;
        return;
    }
    const int otherKey = other.value(0).toInt();
    const QString otherName = other.value(1).toString().trimmed();
    if (ClientKey() > 0) {
        // A stored client is never switched away from: its edits would be lost.
        restore();
        dialogs.ErrorBox(QStringLiteral("ИНН уже указан у клиента «%1»").arg(otherName));
        return;
    }
    // For a new client the user may drop what was entered and open the client found. An answer
    // other than Yes restores the former INN and keeps the card.
    const ui::Button answer = dialogs.MessageBox(
        QStringLiteral("Дублирование ИНН"),
        QStringLiteral("Клиент с таким ИНН уже есть: «%1». Открыть его карточку? Введённые данные не сохранятся.")
            .arg(otherName),
        ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::No);
    if (answer != ui::Button::Yes) {
        restore();
        return;
    }
    // The record is in the middle of a field change: the switch waits for it
    // to end.
    m_switchPending = true;
    // A zero timer fires when control is back in the event loop. Until then m_switchPending tells
    // Save to stop, so the record about to be dropped is not written. Passing this as context
    // cancels the call if the form is deleted first.
    QTimer::singleShot(0, this, [this, otherKey] {
        m_switchPending = false;
        ui::guarded([&] { SwitchToClient(otherKey); }, this);
    });
}

void TClientONewForm::SwitchToClient(int key)
{
    // The flag silences InnChanged and the saving on a change of tab while the card is between two
    // clients. The guard clears it on exit, even when a query throws.
    m_switching = true;
    const auto done = qScopeGuard([this] { m_switching = false; });
    // Drops the unsaved entries of the client being left; InnChanged and Save have asked the user
    // before coming here.
    CardQ->CancelUpdates();
    CardQ->Close();
    if (TClientONew *card = Card())
        card->SetClientKey(key);
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(key);
    CardQ->Open();
    OpenSideSets();
    ArrangeBySign();
    DefaultFirmCB->setChecked(StoredDefaultFirm() == key);
    UpdateActions();
}

// --- saving -----------------------------------------------------------------

std::vector<data::DataSet *> TClientONewForm::SavedSets() const
{
    // The order in which SaveDataSets receives the sets. Memberships stand before their relations,
    // since a relation row stores the key of its membership row.
    return {AccountQ,
            Persons->RepPersonQ,
            ClientsRestQ,
            CardQ,
            ClientlistSelfToQ,
            ClientlistInSelfQ,
            ClientListRelationSelfToQ,
            ClientListRelationInSelfQ};
}

bool TClientONewForm::IsModified()
{
    // Closed sets count as unchanged, as the accounts and memberships of a new client are. Numbers
    // and photos are not looked at, because they are committed when they are entered.
    for (data::DataSet *set : SavedSets())
        if (auto *q = qobject_cast<controls::TKivQuery *>(set); q && q->Active() && q->HasChanges())
            return true;
    return false;
}

void TClientONewForm::UpdateActions()
{
    if (m_going || !SaveBtn)
        return;
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    // A positive key is not enough: CardQBeforePost hands it out while the record is still being
    // inserted. These commands work on rows in the database, so the card must also have left the
    // insert state.
    const bool stored = ClientKey() > 0 && CardQ->Active() && CardQ->State() != data::DataSetState::Insert;
    AutosBtn->setEnabled(stored);
    PhotoBtn->setEnabled(stored);
    UnionAccountsBtn->setEnabled(stored);
    UnionAccountsMI->setEnabled(stored);
}

bool TClientONewForm::SaveAll()
{
    // Stays false unless SaveDataSets reports success. Just data::Abort is turned into a result
    // here; other exceptions that reach this point go on to the caller.
    bool success = false;
    try {
        controls::SaveDataSets(SavedSets(), success);
    } catch (const data::Abort &) {
        return false; // a post refused with its own message
    }
    return success;
}

// Returns true when the sets have been written. The steps run in a fixed order: check the INN,
// post a new client to complete its name, look for a namesake, save the sets, then tell other
// windows. CanClose passes the result on, so false keeps the window open.
bool TClientONewForm::Save()
{
    TClientONew *card = Card();
    // F2 in the INN edit saves before the edit is left.
    if (CardQ->Active() && !CardQ->IsEmpty() && fieldText(*CardQ, "INN") != m_innChecked) {
        InnChanged();
        // The user chose to open the client that already has this INN: nothing is saved, and the
        // waiting timer makes the switch.
        if (m_switchPending)
            return false;
    }
    if (ClientKey() == -1) {
        try {
            // Posting now lets CardQBeforePost fill in the name that the search below compares.
            // The row is still in the cache, so the search cannot find the new client itself.
            CardQ->PostIfEditing();
        } catch (const data::Abort &) {
            return false; // the post said why
        }
        const QString name = fieldText(*CardQ, "CLIENT");
        const QVariantList same = selectRow(QStringLiteral("select first 1 cdClient from ClientRef where Client = :N"),
                                            {{QStringLiteral("N"), name}});
        // Posting gave the card its key; it goes back to -1 unless saved.
        if (!same.isEmpty()) {
            // Yes saves the namesake as a further client, No drops the entries and opens the
            // existing one, and Cancel keeps the entries on the card unsaved.
            const ui::Button answer = ui::DialogService::instance().MessageBox(
                QStringLiteral("Дублирование наименования"), QStringLiteral("Создать новый"),
                ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel},
                ui::Button::Cancel);
            if (answer == ui::Button::No) {
                SwitchToClient(same.value(0).toInt());
                return false;
            }
            if (answer != ui::Button::Yes) {
                if (card)
                    card->SetClientKey(-1);
                CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(-1);
                return false;
            }
        }
    }
    if (!SaveAll()) {
        UpdateActions();
        return false;
    }
    if (card)
        card->SetSaved(true);
    // Sent after the save has succeeded, so that windows which reread on this message find the new
    // data.
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifyClientSaved, ClientKey());
    UpdateActions();
    return true;
}

void TClientONewForm::SaveBtnClick()
{
    // Taken before Save, which changes both marks. The second test covers a new row that is posted
    // but still cached, when the state is no longer Insert.
    const bool wasNew = CardQ->State() == data::DataSetState::Insert
                        || (CardQ->Active() && CardQ->updateStatus() == data::UpdateStatus::Inserted);
    if (!Save())
        return;
    // After a first save the side lists are opened and the page is arranged for the sign. For a
    // stored client it is enough to reopen the card row, which also brings the joined names up to
    // date.
    if (wasNew) {
        RefreshData();
        ArrangeBySign();
    } else {
        shell::ReopenAndLocate(*CardQ, QString());
    }
    UpdateActions();
}

void TClientONewForm::RefreshData()
{
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientKey());
    CardQ->Open();
    OpenSideSets();
    UpdateActions();
}

bool TClientONewForm::CanClose()
{
    // Also used by UnionAccountsClick to settle edits before a merge. Yes answers with the result
    // of Save, so a refused save keeps the window open.
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Клиент был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::Yes)
        return Save();
    if (answer == ui::Button::No) {
        for (data::DataSet *set : SavedSets())
            if (set->Active()) {
                // Cancel drops the record being typed, and CancelUpdates then drops the rows
                // posted to the cache but not saved.
                if (set->isEditing())
                    set->Cancel();
                set->CancelUpdates();
            }
        return true;
    }
    return false;
}

void TClientONewForm::FormClose(views::TCloseAction &Action)
{
    TViewForm::FormClose(Action);
    const int key = ClientKey();
    const int sign = CardQ->Active() ? fieldInt(*CardQ, "CDSIGNCLIENT") : 0;
    // The tick is written when the card closes, and just for a firm or subdivision with a positive
    // key that is not the default yet. Clearing the tick writes nothing, so the stored firm stays.
    if ((sign == kFirmSign || sign == kSubdivisionSign) && DefaultFirmCB->isChecked() && key > 0 && shell::DBIni
        && StoredDefaultFirm() != key)
        shell::DBIni->SetOptInteger(kAllFirms, shell::cdClientUserGlb, QString(), todayText(), QString(), 0,
                                    QStringLiteral("Фирма по умолчанию"), 0, QStringLiteral("GENERAL"),
                                    QStringLiteral("cdClient"), key);
}

// --- bank accounts ----------------------------------------------------------

void TClientONewForm::AccountQBeforePost()
{
    // Completes an account row before it is posted. Values already there are kept, so editing a
    // stored account changes neither its key nor its owner.
    data::Field *key = AccountQ->FieldByName(QStringLiteral("CDACCOUNT"));
    if (key->IsNull())
        key->setAsInteger(shell::NextKey(QStringLiteral("Account")));
    data::Field *sign = AccountQ->FieldByName(QStringLiteral("CDACCOUNTSIGN"));
    if (sign->IsNull())
        sign->setAsInteger(0);
    data::Field *client = AccountQ->FieldByName(QStringLiteral("CDCLIENT"));
    if (client->IsNull())
        client->setAsInteger(ClientKey());
    if (data::Field *number = AccountQ->FieldByName(QStringLiteral("ACCOUNT")); number->IsNull())
        number->setAsString(QString());
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Both are warnings only: some banks' accounts are not 20 digits long.
    const int account = fieldText(*AccountQ, "ACCOUNT").size();
    // An empty number passes without a message. One of 19 characters brings up the box, and the
    // post then goes on.
    if (account != 0 && account != 20)
        dialogs.ErrorBox(QStringLiteral("Внимание. Длина счета равна %1").arg(account));
    const int corAccount = fieldText(*AccountQ, "CORACCOUNT").size();
    if (corAccount != 0 && corAccount != 20)
        dialogs.ErrorBox(QStringLiteral("Внимание. Длина кор. счета равна %1").arg(corAccount));
}

void TClientONewForm::AccountBankChanged()
{
    const int bank = fieldInt(*AccountQ, "CDBANK");
    if (bank == 0)
        return;
    // The bank's details are copied into the account row, so they can be edited there and do not
    // follow later changes in BankRef.
    const QVariantList row =
        selectRow(QStringLiteral("select B.Bank_Name, B.Bank_Name2, B.CorAccount, B.BIK, C.City from BankRef B "
                                 "left join CityRef C on C.cdCity = B.cdCity where B.cdBank = :B"),
                  {{QStringLiteral("B"), bank}});
    if (row.isEmpty())
        return;
    const auto set = [this](const char *name, const QVariant &value) {
        data::Field *f = AccountQ->FieldByName(QLatin1String(name));
        if (!value.isNull() || !f->IsNull())
            f->setValue(value);
    };
    set("BANK", row.value(0));
    set("BANK2", row.value(1));
    set("CORACCOUNT", row.value(2));
    set("BIK", row.value(3));
    set("CITY", row.value(4));
}

void TClientONewForm::UnionAccountsClick()
{
    if (MergeMode()) {
        EndMerge();
        return;
    }
    // The merge runs in the database on stored rows, so pending edits are saved or dropped first.
    // If the user cancels, EndMerge is still needed: the checkable button has flipped itself on
    // the click and has to be released.
    if (IsModified()) {
        // Kept because RefreshData reopens the accounts, and their open hook moves the cursor to
        // the default one.
        const int current = fieldInt(*AccountQ, "CDACCOUNT");
        if (!CanClose()) {
            EndMerge();
            return;
        }
        RefreshData();
        AccountQ->Locate(QStringLiteral("CDACCOUNT"), current);
    }
    if (!AccountQ->Active() || AccountQ->IsEmpty()) {
        EndMerge();
        return;
    }
    // The current account is the one to be merged away. Its key and bank name are kept here, since
    // the cursor will move to the second account before AccountChosen goes on.
    m_accountOld = fieldInt(*AccountQ, "CDACCOUNT");
    m_bankOld = fieldText(*AccountQ, "BANK");
    UnionAccountsMI->setChecked(true);
    UnionAccountsBtn->setChecked(true);
    UnionAccountsMI->setText(QStringLiteral("Отменить объединение"));
    ui::DialogService::instance().MessageBox(
        QStringLiteral("Объединение счетов"),
        QStringLiteral("Двойным щелчком мыши выберите счёт, с которым необходимо объединить счёт \"%1\"")
            .arg(m_bankOld),
        ui::MessageKind::Warning, {ui::Button::Ok});
}

void TClientONewForm::AccountChosen()
{
    if (!MergeMode() || AccountQ->IsEmpty())
        return;
    const int chosen = fieldInt(*AccountQ, "CDACCOUNT");
    if (chosen == m_accountOld)
        return;
    // Copied because EndMerge sets m_accountOld to 0 before the procedure runs.
    const int old = m_accountOld;
    const QString question = QStringLiteral("Действительно объединить \"%1\" и \"%2\" (счет \"%1\" будет удален из "
                                            "базы счетов) ?")
                                 .arg(m_bankOld, fieldText(*AccountQ, "BANK"));
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Объединение счетов"), question, ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No},
        ui::Button::No);
    // Either answer ends the mode, and it ends before the procedure, so a failure there does not
    // leave the form waiting for a choice.
    EndMerge();
    if (answer != ui::Button::Yes)
        return;
    data::StoredProc proc(mainBase());
    proc.setStoredProcName(QStringLiteral("UNION_ACCOUNTS"));
    proc.Prepare();
    proc.ParamByName(QStringLiteral("CDACCOUNT_OLD")).setAsInteger(old);
    proc.ParamByName(QStringLiteral("CDACCOUNT_NEW")).setAsInteger(chosen);
    controls::ExecProcInTransaction(proc);
    ui::DialogService::instance().InfoBox(QStringLiteral("Объединение счетов успешно проведено"));
    shell::ReopenAndLocateValue(*AccountQ, QStringLiteral("CDACCOUNT"), chosen);
    // The client list shows the client's accounts too.
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifyClientSaved, ClientKey());
}

void TClientONewForm::EndMerge()
{
    // Clears the remembered account and releases both check marks. It is also called when a merge
    // could not start, because the button has by then checked itself.
    m_accountOld = 0;
    m_bankOld.clear();
    UnionAccountsMI->setChecked(false);
    UnionAccountsBtn->setChecked(false);
    UnionAccountsMI->setText(QStringLiteral("Объединить с ..."));
}

// --- stock order --------------------------------------------------------------

void TClientONewForm::ClientsRestBeforePost()
{
    // Set without a test for null, unlike the other fields: a row on this tab belongs to the
    // card's client.
    ClientsRestQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(ClientKey());
    data::Field *key = ClientsRestQ->FieldByName(QStringLiteral("CDCLIENTSREST"));
    if (key->IsNull())
        key->setAsInteger(shell::NextKey(QStringLiteral("CLIENTSRESTLIST")));
    const struct
    {
        const char *field;
        double value;
    } defaults[] = {{"CDCLIENTREST", 0}, {"NUM", 0}, {"KPRICE", 1}, {"OPTIONS", 0}};
    for (const auto &d : defaults)
        if (data::Field *f = ClientsRestQ->FieldByName(QLatin1String(d.field)); f->IsNull())
            f->setValue(d.value);
}

void TClientONewForm::ClientsRestFlagChanged(const char *Flag, int Bit)
{
    // With OPTIONS at 1, ticking FLFURTHER, bit 2, gives 3; clearing FLUNVISIBLE after that, bit
    // 1, gives 2.
    data::Field *options = ClientsRestQ->FieldByName(QStringLiteral("OPTIONS"));
    const int value = options->IsNull() ? 0 : options->AsInteger();
    const bool on = fieldInt(*ClientsRestQ, Flag) != 0;
    // Adding and subtracting work like setting and clearing a bit because of this test: past it,
    // the bit is known to be the opposite of what is wanted. A null OPTIONS counts as 0.
    if (on == ((value & Bit) != 0))
        return;
    options->setAsInteger(on ? value + Bit : value - Bit);
}

// --- auto-numbering -----------------------------------------------------------

void TClientONewForm::AutoNumReread()
{
    // The type under the cursor is read before the set closes, so the list can return to it; if
    // the other year or client has no such type, the first row is shown.
    const int type = fieldInt(*AutoNumQ, "CDSIGNDOCUM");
    AutoNumQ->Close();
    AutoNumQ->ParamByName(QStringLiteral("cdclient")).setAsInteger(ClientKey());
    AutoNumQ->ParamByName(QStringLiteral("year")).setAsInteger(YearE->value());
    if (ClientKey() <= 0)
        return;
    AutoNumQ->Open();
    if (type == 0 || !AutoNumQ->Locate(QStringLiteral("CDSIGNDOCUM"), type))
        AutoNumQ->First();
}

// One statement on the shown year's row of a type, committed at once: the
// list is read only and shows what the table holds.
void TClientONewForm::WriteAutoNumber(const QString &Sql, int Type, int Number, const QString &Lit)
{
    data::Transaction tr(mainBase());
    data::Query q(mainBase());
    q.setSQL(Sql);
    q.ParamByName(QStringLiteral("T")).setAsInteger(Type);
    q.ParamByName(QStringLiteral("C")).setAsInteger(ClientKey());
    q.ParamByName(QStringLiteral("Y")).setAsInteger(YearE->value());
    // The delete statement has neither N nor L, so these are bound just when the SQL contains
    // them.
    if (q.params().FindParam(QStringLiteral("N")))
        q.ParamByName(QStringLiteral("N")).setAsInteger(Number);
    if (q.params().FindParam(QStringLiteral("L")))
        q.ParamByName(QStringLiteral("L")).setAsString(Lit);
    q.ExecSQL();
    tr.commit();
    // AutoNumReread returns to the type that was current before; the Locate then moves to the type
    // just written, which matters after an insert. After a delete it finds nothing.
    AutoNumReread();
    AutoNumQ->Locate(QStringLiteral("CDSIGNDOCUM"), Type);
}

void TClientONewForm::AutoNumAdd()
{
    int type = 0;
    int number = 0;
    QString letter;
    if (ClientKey() <= 0 || !EditAutoNumber(type, number, QString(), true, letter))
        return;
    WriteAutoNumber(QStringLiteral("insert into docum_autonumbers (cdsigndocum, cdclient, start_year, number, Lit) "
                                   "values (:T, :C, :Y, :N, :L)"),
                    type, number, letter);
}

void TClientONewForm::AutoNumEdit()
{
    if (!AutoNumQ->Active() || AutoNumQ->IsEmpty())
        return;
    int type = fieldInt(*AutoNumQ, "CDSIGNDOCUM");
    int number = fieldInt(*AutoNumQ, "NUMBER");
    QString letter = fieldText(*AutoNumQ, "LIT");
    if (!EditAutoNumber(type, number, fieldText(*AutoNumQ, "NAME"), false, letter))
        return;
    WriteAutoNumber(QStringLiteral("update docum_autonumbers set number = :N, Lit = :L "
                                   "where cdsigndocum = :T and cdclient = :C and start_year = :Y"),
                    type, number, letter);
}

void TClientONewForm::AutoNumDelete()
{
    if (!AutoNumQ->Active() || AutoNumQ->IsEmpty())
        return;
    // The row goes at once, committed by WriteAutoNumber; 0 and the empty string fill arguments
    // this statement does not use.
    WriteAutoNumber(QStringLiteral("delete from docum_autonumbers where cdsigndocum = :T and cdclient = :C and "
                                   "start_year = :Y"),
                    fieldInt(*AutoNumQ, "CDSIGNDOCUM"), 0, QString());
}

// --- memberships --------------------------------------------------------------

void TClientONewForm::MemberBeforePost(controls::TKivQuery &Query, const char *OwnSide)
{
    // OwnSide is cdClient1 on one page and cdClient2 on the other, the column that names this
    // card's client; the opposite one comes from the client picked in the grid. Values already
    // present are kept.
    data::Field *key = Query.FieldByName(QStringLiteral("CDCLIENTLIST"));
    if (key->IsNull())
        key->setAsInteger(shell::NextKey(QStringLiteral("ClientList")));
    data::Field *own = Query.FieldByName(QLatin1String(OwnSide));
    if (own->IsNull())
        own->setAsInteger(ClientKey());
    data::Field *options = Query.FieldByName(QStringLiteral("OPTIONS"));
    if (options->IsNull())
        options->setAsInteger(0);
    data::Field *comment = Query.FieldByName(QStringLiteral("COMMENT"));
    if (comment->IsNull())
        comment->setAsString(QString());
}

void TClientONewForm::ReopenRelations(controls::TKivQuery &Relations, controls::TKivQuery &Members)
{
    // Relations with unsaved changes stay open as they are, because reopening them for another
    // membership row would lose those changes.
    if (m_going || (Relations.Active() && Relations.HasChanges()))
        return;
    Relations.Close();
    Relations.ParamByName(QStringLiteral("cdClientList")).setAsInteger(fieldInt(Members, "CDCLIENTLIST"));
    if (Members.Active() && !Members.IsEmpty())
        Relations.Open();
}

void TClientONewForm::RelationBeforePost(controls::TKivQuery &Relations, controls::TKivQuery &Members)
{
    data::Field *key = Relations.FieldByName(QStringLiteral("CDCLIENTLISTRELATION"));
    if (key->IsNull())
        key->setAsInteger(shell::NextKey(QStringLiteral("ClientListRelation")));
    // A new relation is tied to the membership row under the cursor. Its key is in place by then:
    // MemberBeforePost draws it, and eventFilter saves pending changes when the relations grid
    // gets the focus.
    data::Field *list = Relations.FieldByName(QStringLiteral("CDCLIENTLIST"));
    if (list->IsNull())
        list->setAsInteger(fieldInt(Members, "CDCLIENTLIST"));
}

bool TClientONewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == RelInSelfGR || watched == RelSelfToGR) && !m_going
        && ClientKey() > 0 && IsModified())
        ui::guarded([this] { SaveBtnClick(); }, this);
    return TViewForm::eventFilter(watched, event);
}

// --- side lists ---------------------------------------------------------------

void TClientONewForm::AutosClick()
{
    if (ClientKey() <= 0)
        return;
    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowClientAutos"), {ClientKey()});
}

void TClientONewForm::LoadPhoto(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Error(QStringLiteral("Файл не является рисунком: %1").arg(QFileInfo(FileName).fileName()));
    const QByteArray bytes = file.readAll();
    // The bytes are decoded just to make sure they are a picture; the format is recognised from
    // the content, not the file name. What is stored is the file as read, not a converted image.
    if (QImage::fromData(bytes).isNull())
        throw rtl::Error(QStringLiteral("Файл не является рисунком: %1").arg(QFileInfo(FileName).fileName()));
    // The photo goes straight to the detail row in its own transaction. It is not part of
    // kCardSelect or the cached updates, so CanClose cannot take it back. The row must exist
    // already, which is why PhotoBtn needs a stored client.
    data::Transaction tr(mainBase());
    data::Query q(mainBase());
    q.setSQL(QStringLiteral("update ClientDetailREF set PHOTO = :P where CDCLIENT = :C"));
    q.ParamByName(QStringLiteral("P")).setAsBlob(bytes);
    q.ParamByName(QStringLiteral("C")).setAsInteger(ClientKey());
    q.ExecSQL();
    tr.commit();
}

} // namespace masterdata
