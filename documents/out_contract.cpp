/*
 * Builds and runs the card of a contract document, with header fields on top and the orders placed
 * under it as lines. The constructor gives the inherited CardQ and ListQ their SQL and hooks, so
 * opening a record leads to HeaderOpened, which attaches the field handlers, and saving passes
 * through HeaderBeforePost to statements on DocumRef and MoveOrderRef. Init sets the price
 * captions after the inherited opening, and the first showEvent applies settings from
 * shell::DBIni. P1 and P2, the date in CREATEDWHEN and the subject in CDMAINADD decide what the
 * header shows. Line commands work on the current row of ListQ, while printing reads the contract
 * again through DogovQ.
 */
#include "documents/out_contract.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "documents/sign_state_lookup.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/view_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>

namespace documents {

namespace {

constexpr int kOutContractType = 114;
// The SQL for the lines repeats this 116 as a literal, and so does LineDocType in the header, so a
// change here has to be made in those places too.
constexpr int kOutContractOrderType = 116;
constexpr int kOutContractCopyState = 80;

// The joins are left joins, so a contract still opens when a client, subject, state or term row is
// missing. The term dates and ThroughName live in MoveOrderRef, not in DocumRef. cdMain comes back
// under the alias cdMainAdd, which is the name the field code and the update parameters use.
const QString kOutContractSelect = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClient, DR.cdClientSelf, DR.cdGoodsOut, DR.cdClientWill,\n"
    "  DR.CreatedWhen, CRSelf.Client ClientSelf, CR.Client Client, DR.cdSignDocum, CRGoodsOut.Client GoodsOut,\n"
    "  CRWill.Client ClientWill, MOR.StartUnload, MOR.StopUnload, DR.cdMain cdMainAdd, MR.Obozn OboznAdd,\n"
    "  DR.Document, DR.Comment, DR.P1, DR.P2, DR.cdSignState, SSR.SignState, DR.Shipment_Summa_Limit,\n"
    "  MOR.ThroughName, DR.cdGoodsIn, CRGoodsIn.Client GoodsIn, DR.cdClientEmployee,\n"
    "  CREmployee.Client ClientEmployee, DR.Options, DR.cd1, DR.cdSignStateMoney, DR.cdAccountClientSelf,\n"
    "  DR.cdAccountClient\n"
    "from DocumRef DR\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
    "left join ClientRef CRWill on CRWill.cdClient = DR.cdClientWill\n"
    "left join MoveOrderRef MOR on MOR.cdDocum = DR.cdDocum\n"
    "left join MainRef MR on MR.cdMain = DR.cdMain\n"
    "left join SignStateRef SSR on SSR.cdSignState = DR.cdSignState\n"
    "left join ClientRef CRGoodsIn on CRGoodsIn.cdClient = DR.cdGoodsIn\n"
    "left join ClientRef CREmployee on CREmployee.cdClient = DR.cdClientEmployee\n"
    "where DR.cdDocum = :cdDocum");

// Runs as the second statement of both the insert and the update. Matching on cdDocum makes it
// work either way: a contract that has no MoveOrderRef row yet gets one at its next save, and an
// existing row is overwritten.
const QString kOutContractTermWrite =
    QStringLiteral("update or insert into MoveOrderRef (cdDocum, StartUnload, StopUnload, ThroughName)\n"
                   "values (:cdDocum, :StartUnload, :StopUnload, :ThroughName) matching (cdDocum);");

// What is paid of an order is what its paying operations carry.
const QString kOutContractLines = QStringLiteral(
    "select DR.cdDocum, DR.DocNumber, DR.Comment, DR.SummaDocum, DR.SummaDocumVisible, DR.cdSignState,\n"
    "  SSR.SignState, DR.cdDocumParent, DR.DocDate, DR.RealDate, DR.cdEconomy, ER.Economy,\n"
    "  cast(coalesce((select sum(ED.Summa) from EconomyDocum ED\n"
    "                 where ED.cdDocum = DR.cdDocum and ED.cdEconomyDocumPay <> 0), 0) as double precision)\n"
    "    SummaPayed,\n"
    "  DR.DocDate2, DR.DocNumber2, DR.cdSignDocum, DR.cdClientSelf, DR.cdClient\n"
    "from DocumRef DR\n"
    "left join SignStateRef SSR on SSR.cdSignState = DR.cdSignState\n"
    "left join EconomyRef ER on ER.cdEconomy = DR.cdEconomy\n"
    "where DR.cdDocumParent = :cdDocum and DR.cdSignDocum = 116\n"
    "order by DR.DocDate, DR.cdDocum");

// Both parties with their details and accounts; a party without a detail
// row or an account still prints.
const QString kDogovSelect = QStringLiteral(
    "select DR.DocDate, DR.DocNumber, CR.Client Client, CDR.AdressJur AdressJur, CDR.AdressFact AdressFact,\n"
    "  CDR.AdressPost AdressPost, CDR.Phone Phone, CDR.INN, CDR.KPP, CDR.OKPO, CDR.OKONH, CDR.BossFio ClientBoss,\n"
    "  CRSelf.Client ClientSelf, CDRSelf.AdressJur AdressJurSelf, CDRSelf.AdressFact AdressFactSelf,\n"
    "  CDRSelf.AdressPost AdressPostSelf, CDRSelf.Phone PhoneSelf, CDRSelf.INN INNSelf, CDRSelf.KPP KPPSelf,\n"
    "  CDRSelf.OKPO OKPOSelf, CDRSelf.OKONH OKONHSelf, CDRSelf.BossFio ClientBossSelf, A.Account, A.CorAccount,\n"
    "  A.BIK, A.Bank, ASelf.Account AccountSelf, ASelf.CorAccount CorAccountSelf, ASelf.BIK BIKSelf,\n"
    "  ASelf.Bank BankSelf, MOR.StartUnload, MOR.StopUnload\n"
    "from DocumRef DR\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientDetailRef CDR on CDR.cdClient = DR.cdClient\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientDetailRef CDRSelf on CDRSelf.cdClient = DR.cdClientSelf\n"
    "left join Account A on A.cdAccount = DR.cdAccountClient\n"
    "left join Account ASelf on ASelf.cdAccount = DR.cdAccountClientSelf\n"
    "left join MoveOrderRef MOR on MOR.cdDocum = DR.cdDocum\n"
    "where DR.cdDocum = :cdDocum");

// The pointer from FieldByName is dereferenced unchecked, so the name must be a column of that
// query. Code that has to cope with a missing column uses FindField instead, as HeaderOpened does.
data::Field &outField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Compares text, not a number: "", "  " and " 0 " count as blank, while "00" or "0.0" do not.
bool isBlankOrZero(const data::Field &field)
{
    const QString text = field.AsString().trimmed();
    return text.isEmpty() || text == QLatin1String("0");
}

} // namespace

QString TOutContractDocument::ViewName() const
{
    return QStringLiteral("Карточка: Договор исходящий");
}

int TOutContractDocument::HelpContext() const
{
    return 1037;
}

std::unique_ptr<views::TViewForm> TOutContractDocument::FormClass()
{
    return std::make_unique<TOutContractCardForm>();
}

// Sets up SQL and hooks first, then the header, the grid columns and the commands. The hooks are
// lambdas that run later, so they may name controls that BuildHeader has not created yet at that
// point.
TOutContractCardForm::TOutContractCardForm(QWidget *parent)
    : TContractCardForm(parent)
{
    setObjectName(QStringLiteral("OutContractCardForm"));
    setWindowTitle(QStringLiteral("Договор исходящий"));
    resize(1000, 680);
    // Without the ini service the member keeps its initial 50, the same value that is the fallback
    // of this read.
    if (shell::DBIni)
        DefaultContractState = shell::DBIni->ReadInteger(QStringLiteral("DOCUMSTATEDEF"), QStringLiteral("114"), 50);
    CardQ->setSQL(kOutContractSelect);
    // The row is found by old_cdDocum, the key as it was loaded. cdSignDocum is not in the list,
    // so a save never changes the type of an existing document. A null cd1 is stored as 0.
    CardUS->setModifySQL(
        {QStringLiteral("update DocumRef set cdClientSelf = :cdClientSelf, cdClient = :cdClient,\n"
                        "  DocNumber = :DocNumber, P1 = :P1, P2 = :P2, cdClientWill = :cdClientWill,\n"
                        "  cdGoodsIn = :cdGoodsIn, cdGoodsOut = :cdGoodsOut, cdClientEmployee = :cdClientEmployee,\n"
                        "  DocDate = :DocDate, Document = :Document, Comment = :Comment,\n"
                        "  Shipment_Summa_Limit = :Shipment_Summa_Limit, cdSignState = :cdSignState,\n"
                        "  CreatedWhen = :CreatedWhen, Options = :Options, cd1 = coalesce(:cd1, 0),\n"
                        "  cdSignStateMoney = :cdSignStateMoney, cdMain = :cdMainAdd,\n"
                        "  cdAccountClient = :cdAccountClient, cdAccountClientSelf = :cdAccountClientSelf\n"
                        "where cdDocum = :old_cdDocum;"),
         kOutContractTermWrite});
    // Unlike the update, this writes cdSignDocum, which is why HeaderBeforePost makes sure that
    // the type is filled before a post.
    CardUS->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf, cdClient, DocNumber,\n"
                        "  P1, P2, cdClientWill, cdGoodsIn, cdGoodsOut, cdClientEmployee, Document, Comment,\n"
                        "  Shipment_Summa_Limit, cdSignState, CreatedWhen, Options, cd1, cdSignStateMoney, cdMain,\n"
                        "  cdAccountClient, cdAccountClientSelf)\n"
                        "values (:cdDocum, :cdSignDocum, :DocDate, :cdClientSelf, :cdClient, :DocNumber, :P1,\n"
                        "  :P2, :cdClientWill, :cdGoodsIn, :cdGoodsOut, :cdClientEmployee, :Document, :Comment,\n"
                        "  :Shipment_Summa_Limit, :cdSignState, :CreatedWhen, :Options, coalesce(:cd1, 0),\n"
                        "  :cdSignStateMoney, :cdMainAdd, :cdAccountClient, :cdAccountClientSelf);"),
         kOutContractTermWrite});
    ListQ->setSQL(kOutContractLines);
    // The debt is not in the select; it is a calculated column that the grid shows like the
    // others. With SUMMADOCUM 1000 and SUMMAPAYED 400 it gives 600. An order without payments has
    // SUMMAPAYED 0 from the coalesce, so its debt is the full sum.
    ListQ->AddField(QStringLiteral("SUMMADEBT"), data::FieldType::Float);
    ListQ->OnCalcFields = [this](data::DataSet &) {
        outField(ListQ, "SUMMADEBT")
            .setAsFloat(outField(ListQ, "SUMMADOCUM").AsFloat() - outField(ListQ, "SUMMAPAYED").AsFloat());
    };
    // A new order belongs to the contract both as its child and as its
    // contract; its key is the card's, so that the card opens it.
    ListU->setInsertSQL(
        QStringLiteral("insert into DocumRef (cdDocum, cdDocumParent, cdSignDocum, DocDate, cdDocumDog, cdClientSelf,\n"
                       "  cdClient)\n"
                       "values (:cdDocum, :cdDocumParent, 116, :DocDate, :cdDocumParent, :cdClientSelf, :cdClient)"));
    ListQ->BeforeDelete = [this](data::DataSet &) { DeleteLineDocument(); };
    // The init capture copies the handler already installed before the assignment replaces it, so
    // both run. The earlier one goes first and HeaderOpened then works on a record it has already
    // handled.
    CardQ->AfterOpen = [this, bind = CardQ->AfterOpen](data::DataSet &set) {
        if (bind)
            bind(set);
        HeaderOpened();
    };
    // Here the order is reversed: the defaults of HeaderBeforePost are written first, so the
    // handler installed earlier sees a completed record.
    CardQ->BeforePost = [this, key = CardQ->BeforePost](data::DataSet &set) {
        HeaderBeforePost();
        if (key)
            key(set);
    };

    DogovQ = new data::Query(this);
    DogovQ->setObjectName(QStringLiteral("DogovQ"));
    // Without the data module the query simply stays unconnected, and the form can still be
    // constructed.
    if (shell::DrugDataModule)
        DogovQ->setConnection(&shell::DrugDataModule->MainBase());
    DogovQ->setSQL(kDogovSelect);

    BuildHeader();
    SetLineColumns({
        {"DOCDATE", "Дата", "dd.mm.yyyy", true, true},
        {"DOCNUMBER", "Номер", "", true, true},
        {"REALDATE", "Плановая дата оплаты", "dd.mm.yyyy", true, true},
        {"COMMENT", "Комментарий", "", true, true},
        {"SUMMADOCUM", "Сумма р", "0.00###", true, true},
        {"SUMMADOCUMVISIBLE", "Сумма", "0.00###", true, true},
        {"SIGNSTATE", "Состояние", "", true, true},
        {"ECONOMY", "Х/о", "", true, true},
        {"SUMMAPAYED", "Сумма оплаты", "0.00###", true, true},
        {"SUMMADEBT", "Сумма долга", "0.00###", true, true},
        {"DOCDATE2", "Дата спец", "dd.mm.yyyy", true, true},
        {"DOCNUMBER2", "№ спец", "", true, true},
    });

    auto *word = PrintMI->addMenu(QStringLiteral("В Word"));
    word->setObjectName(QStringLiteral("WordMI"));
    DeliverContractMI = word->addAction(QStringLiteral("Договор поставки"));
    DeliverContractMI->setObjectName(QStringLiteral("DeliverContractMI"));
    // This tooltip is more than a hint: DeliverContractMIClick passes its text to
    // PrintWithDataSets, so changing or translating it changes what is asked for in printing.
    DeliverContractMI->setToolTip(QStringLiteral("DeliverContract"));
    connect(DeliverContractMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { DeliverContractMIClick(); }, this); });
    // Makes a speed button whose click runs a member function under ui::guarded. With NoFocus a
    // click leaves the cursor in the current field, so it does not by itself set off the focus-out
    // check on PriceAKC100E.
    const auto button = [this](const char *name, const QString &caption, void (TOutContractCardForm::*click)()) {
        auto *b = new QPushButton(caption, SpeedBtnPanel);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        addSpeedButton(b);
        connect(b, &QAbstractButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        return b;
    };
    EconomyListBtn =
        button("EconomyListBtn", QStringLiteral("Хоз. операция"), &TOutContractCardForm::EconomyListBtnClick);
    CopyBtn = button("CopyBtn", QStringLiteral("Копировать"), &TOutContractCardForm::CopyBtnClick);
}

TOutContractCardForm::~TOutContractCardForm() = default;

void TOutContractCardForm::BuildHeader()
{
    MakeContractEditors(QStringLiteral("Плательщик "), QStringLiteral("Заказчик "));
    SignState = new TSignStateLookup(*CardQ, HeaderPanel);
    // A second, independent state of the same contract, kept in CDSIGNSTATEMONEY. It has its own
    // combo box beside the main one, and HeaderOpened and showEvent reopen the two together.
    SignStateMoney = new TSignStateLookup(*CardQ, HeaderPanel, QStringLiteral("CDSIGNSTATEMONEY"), 1);
    GoodsInE =
        MakeRefEdit("GoodsInE", QStringLiteral("Грузополучатель "), "ClientRef", "GoodsIn", "CDGOODSIN", "GOODSIN");
    EmployeeE = MakeRefEdit("EmployeeE", QStringLiteral("Ведет договор "), "EmployeeRef", "Common", "CDCLIENTEMPLOYEE",
                            "CLIENTEMPLOYEE");
    PriceAKC100E = MakeEdit(HeaderPanel, CardDS, "PriceAKC100E", "P1");
    // Routes the editor's events through eventFilter, where losing the focus starts
    // CheckPriceKind. PriceAKC50E gets no such filter.
    PriceAKC100E->installEventFilter(this);
    PriceAKC50E = MakeEdit(HeaderPanel, CardDS, "PriceAKC50E", "P2");
    ShipmentLimitE = MakeEdit(HeaderPanel, CardDS, "ShipmentLimitE", "SHIPMENT_SUMMA_LIMIT");
    // CD1 holds the payment delay, counted in banking days according to its label. NewHeader
    // starts it at 0.
    PayDelayE = MakeEdit(HeaderPanel, CardDS, "PayDelayE", "CD1");
    ThroughNameE = MakeEdit(HeaderPanel, CardDS, "ThroughNameE", "THROUGHNAME");
    // On this card CREATEDWHEN carries the 38-week date that the user enters, not a creation time,
    // and WeekChanged derives the 40-week date from it.
    W38E = MakeDateEdit(HeaderPanel, CardDS, "W38E", "CREATEDWHEN");
    // A plain line edit without a data source, because the 40-week date is computed and has no
    // column of its own.
    W40E = new QLineEdit(HeaderPanel);
    W40E->setObjectName(QStringLiteral("W40E"));
    W40E->setReadOnly(true);

    const auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, HeaderPanel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    AddLabeled(0, 0, QStringLiteral("Код"), CodeE);
    AddLabeled(0, 2, QStringLiteral("Документ"), DocumentE);
    AddLabeled(0, 4, QStringLiteral("№"), DocNumberE);
    AddLabeled(0, 6, QStringLiteral("Дата документа"), DocDateE);
    AddLabeled(1, 0, QStringLiteral("Срок действия с"), StartUnloadE);
    AddLabeled(1, 2, QStringLiteral("по"), StopUnloadE);
    AddLabeled(1, 4, QStringLiteral("Статус"), SignState->Combo);
    // Placed without a caption, across the two columns that a label and its editor would otherwise
    // take.
    HeaderGrid->addWidget(SignStateMoney->Combo, 1, 6, 1, 2);
    AddLabeled(2, 0, QStringLiteral("Комментарий"), CommentE, 7);
    // Seven reference editors fill rows 3 to 9 across all eight columns, so the price fields can
    // start at row 10. Adding an editor to this list means moving the fixed rows 10 and 11 below
    // it.
    for (int row = 3; auto *e : {ClientSelfE, ClientE, ClientWillE, GoodsOutE, GoodsInE, MainAddE, EmployeeE})
        HeaderGrid->addWidget(e, row++, 0, 1, 8);
    PriceAKC100L = label("PriceAKC100L", QStringLiteral("Тип цены"));
    // Stays empty here because its text depends on the price kind; ApplyPriceKinds fills it or
    // hides it.
    PriceAKC50L = label("PriceAKC50L", QString());
    HeaderGrid->addWidget(PriceAKC100L, 10, 0);
    HeaderGrid->addWidget(PriceAKC100E, 10, 1);
    HeaderGrid->addWidget(PriceAKC50L, 10, 2);
    HeaderGrid->addWidget(PriceAKC50E, 10, 3);
    ShipmentLimitL = label("ShipmentLimitL", QStringLiteral("Лимит отгрузки, руб."));
    PayDelayL = label("PayDelayL", QStringLiteral("Кол-во банковских дней отсрочки платежа"));
    HeaderGrid->addWidget(ShipmentLimitL, 10, 4);
    HeaderGrid->addWidget(ShipmentLimitE, 10, 5);
    HeaderGrid->addWidget(PayDelayL, 10, 6);
    HeaderGrid->addWidget(PayDelayE, 10, 7);
    AddLabeled(11, 0, QStringLiteral("ФИО контакта"), ThroughNameE, 3);
    W38L = label("W38L", QStringLiteral("38 недель"));
    W40L = label("W40L", QStringLiteral("40 недель"));
    HeaderGrid->addWidget(W38L, 11, 4);
    HeaderGrid->addWidget(W38E, 11, 5);
    HeaderGrid->addWidget(W40L, 11, 6);
    HeaderGrid->addWidget(W40E, 11, 7);
}

void TOutContractCardForm::Init(bool SelectMode, bool &Cancel)
{
    // Has to come first: ApplyPriceKinds reads the firm and the date from CardQ, which needs the
    // record that the inherited opening provides.
    TContractCardForm::Init(SelectMode, Cancel);
    // The window's caption stays the card's own.
    setWindowTitle(QStringLiteral("Договор исходящий"));
    ApplyPriceKinds();
}

// Looks up the price-kind system for the contract's firm and document date and adapts the captions
// and the second editor to it. A null date is passed as an empty string, and without the ini
// service kind 0 applies.
void TOutContractCardForm::ApplyPriceKinds()
{
    const data::Field &date = outField(CardQ, "DOCDATE");
    const int kind = shell::DBIni
                         ? shell::DBIni->GetOptInteger(outField(CardQ, "CDCLIENTSELF").AsInteger(), 0,
                                                       date.IsNull() ? QString() : rtl::dateToStr(date.AsDateTime()),
                                                       QStringLiteral("GENERAL"), QStringLiteral("CategoryKind"), 0)
                         : 0;
    switch (kind) {
    // With a single price kind the second editor is hidden, and PriceKindChanged then keeps P2
    // equal to P1.
    case 0:
        PriceAKC100L->setText(QStringLiteral("Тип цены"));
        PriceAKC50L->setVisible(false);
        PriceAKC50E->setVisible(false);
        break;
    case 1:
        PriceAKC100L->setText(QStringLiteral("Тип цены для прод с акц. 100%"));
        PriceAKC50L->setText(QStringLiteral("Тип цены для прод с акц. 50%"));
        PriceAKC50L->setVisible(true);
        PriceAKC50E->setVisible(true);
        break;
    case 2:
        PriceAKC100L->setText(QStringLiteral("Тип цены для заселений"));
        PriceAKC50L->setText(QStringLiteral("Тип цены для простоя"));
        PriceAKC50L->setVisible(true);
        PriceAKC50E->setVisible(true);
        break;
    default:
        // An unknown kind stops here instead of showing captions that might not fit the prices;
        // the error leaves through Init to its caller.
        throw rtl::Error(QStringLiteral("Ошибка! Неизвестная система выбора типа цены"));
    }
    PriceAKC100E->setVisible(true);
}

// The settings are applied at the first showing only; later showings just pass the event on.
void TOutContractCardForm::showEvent(QShowEvent *event)
{
    TContractCardForm::showEvent(event);
    if (m_shown)
        return;
    // Set before the work, so a showing that arrives meanwhile, or one after a failure, does not
    // run the block again.
    m_shown = true;
    ui::guarded(
        [this] {
            SignState->Reopen();
            SignStateMoney->Reopen();
            if (View())
                View()->SetSaved(false);
            if (!shell::DBIni)
                return;
            const QString general = QStringLiteral("GENERAL");
            GoodsOutE->SetCaption(shell::DBIni->ReadString(general, QStringLiteral("DOGOV_GOODSOUT_Capt"),
                                                           QStringLiteral("Грузоотправитель")));
            GoodsInE->SetCaption(shell::DBIni->ReadString(general, QStringLiteral("DOGOV_GOODSIN_Capt"),
                                                          QStringLiteral("Грузополучатель")));
            // One setting governs both the shipment limit and the payment delay, labels included.
            const bool limit = shell::DBIni->ReadBool(general, QStringLiteral("DOGOV_SHIPMENT_SUM_LIM_VISIBLE"), true);
            for (QWidget *w : std::initializer_list<QWidget *>{ShipmentLimitL, ShipmentLimitE, PayDelayL, PayDelayE})
                w->setVisible(limit);
            // HeaderOpened may already have run with the initial -1, so the week fields are
            // evaluated again as soon as the configured subject is known. The fallback -1 also
            // means that no ordinary subject key matches.
            W38SubjectItem = shell::DBIni->ReadInteger(general, QStringLiteral("DOGOV_W38_VISIBLE"), -1);
            ShowWeekFields();
        },
        this);
}

// Runs after CardQ opens and ties the handlers to the fields of the opened set. FindField is
// checked for null, so a select without one of these columns would only lose that reaction.
void TOutContractCardForm::HeaderOpened()
{
    if (data::Field *p1 = CardQ->FindField(QStringLiteral("P1")))
        p1->setOnChange([this](data::Field &) { PriceKindChanged(); });
    if (data::Field *week = CardQ->FindField(QStringLiteral("CREATEDWHEN")))
        week->setOnChange([this](data::Field &) { WeekChanged(); });
    if (data::Field *subject = CardQ->FindField(QStringLiteral("CDMAINADD")))
        subject->setOnChange([this](data::Field &) { SubjectChanged(); });
    SignState->Reopen();
    SignStateMoney->Reopen();
    // The handlers above react to changes; these two calls bring the 40-week text and the
    // visibility in line with the record as it was loaded.
    WeekChanged();
    ShowWeekFields();
}

// Fills a new contract so that the references have a key and, where one is shown, a name. P1 and
// P2 are left alone because HeaderBeforePost supplies them.
void TOutContractCardForm::NewHeader()
{
    outField(CardQ, "CDSIGNDOCUM").setAsInteger(kOutContractType);
    // Key and name are set as pairs, since the name normally comes from a join and a new record
    // has none yet. Key 0 stands for no party and shows as "Нет".
    for (const auto &[key, name] : {std::pair{"CDCLIENTWILL", "CLIENTWILL"}, std::pair{"CDGOODSIN", "GOODSIN"},
                                    std::pair{"CDGOODSOUT", "GOODSOUT"}}) {
        outField(CardQ, key).setAsInteger(0);
        outField(CardQ, name).setAsString(QStringLiteral("Нет"));
    }
    for (const char *key :
         {"CDCLIENTEMPLOYEE", "CDMAINADD", "CD1", "CDSIGNSTATEMONEY", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF"})
        outField(CardQ, key).setAsInteger(0);
    outField(CardQ, "DOCUMENT").setAsString(QStringLiteral("договор"));
    outField(CardQ, "CDSIGNSTATE").setAsInteger(DefaultContractState);
    // The state was set in code rather than chosen in the combo box, so the lookup is told to show
    // it.
    SignState->Show();
}

// Last corrections before a save. The price kinds are treated as a pair: if either is blank, both
// become "0". With P1 "5" and P2 erased, for example, 0 and 0 are stored.
void TOutContractCardForm::HeaderBeforePost()
{
    data::Field &p1 = outField(CardQ, "P1");
    data::Field &p2 = outField(CardQ, "P2");
    if (p1.AsString().trimmed().isEmpty() || p2.AsString().trimmed().isEmpty()) {
        // Writing P1 can call PriceKindChanged, but that returns at once for "0" and so does not
        // interfere with the assignment to P2.
        p1.setAsString(QStringLiteral("0"));
        p2.setAsString(QStringLiteral("0"));
    }
    // Catches records whose type was not set by NewHeader; a type that is already there and not
    // zero is kept.
    data::Field &type = outField(CardQ, "CDSIGNDOCUM");
    if (type.IsNull() || type.AsInteger() == 0)
        type.setAsInteger(kOutContractType);
}

// Carries the first price kind over to the second. With P1 "3" and P2 "0", P2 becomes "3"; with P2
// "7" and its editor in view, the "7" stays. A blank or zero P1 leaves P2 untouched.
void TOutContractCardForm::PriceKindChanged()
{
    const data::Field &p1 = outField(CardQ, "P1");
    data::Field &p2 = outField(CardQ, "P2");
    if (isBlankOrZero(p1))
        return;
    // isVisibleTo tests whether the editor is hidden within the form, so it gives the right answer
    // even before the form itself is on screen. An unseen P2 must follow P1, as the user could not
    // correct it.
    if (isBlankOrZero(p2) || !PriceAKC50E->isVisibleTo(this))
        p2.setAsString(p1.AsString().trimmed());
}

// Checks the text in the editor rather than the field. Empty text passes because the flag starts
// as true; "12" passes, while "12a", "1.5" or a number too large for int fail.
bool TOutContractCardForm::CheckPriceKind()
{
    const QString text = PriceAKC100E->text().trimmed();
    bool number = true;
    if (!text.isEmpty())
        (void)text.toInt(&number);
    if (number)
        return true;
    // The focus goes back before the message appears, so the cursor is in the wrong entry once the
    // box is closed.
    PriceAKC100E->setFocus();
    ui::DialogService::instance().MessageBox(QString(), QStringLiteral("Некорректный ввод"), ui::MessageKind::Plain,
                                             {ui::Button::Ok});
    return false;
}

bool TOutContractCardForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The message box takes the focus too: one check at a time.
    if (Watched == PriceAKC100E && Event->type() == QEvent::FocusOut && !m_checkingPriceKind) {
        // The rollback clears the flag on leaving the block, also when an exception passes
        // through, so the next focus loss is checked again.
        const QScopedValueRollback checking(m_checkingPriceKind, true);
        ui::guarded([this] { (void)CheckPriceKind(); }, this);
    }
    // The event is not swallowed: the inherited filter still gets it whatever the check found, and
    // the editor can finish its own handling of the focus loss.
    return TContractCardForm::eventFilter(Watched, Event);
}

void TOutContractCardForm::WeekChanged()
{
    const data::Field &week = outField(CardQ, "CREATEDWHEN");
    // The step from 38 to 40 weeks is 14 days, so 1 March gives 15 March. An empty record set or a
    // null date clears the text.
    W40E->setText(CardQ->IsEmpty() || week.IsNull() ? QString() : rtl::dateToStr(week.AsDateTime() + 14));
}

void TOutContractCardForm::SubjectChanged()
{
    ShowWeekFields();
}

void TOutContractCardForm::ShowWeekFields()
{
    // The tests for an open, non-empty set come first because the field may only be read then. The
    // null test keeps a contract without a subject from being compared as a number.
    const bool shown = CardQ->Active() && !CardQ->IsEmpty() && !outField(CardQ, "CDMAINADD").IsNull()
                       && outField(CardQ, "CDMAINADD").AsInteger() == W38SubjectItem;
    for (QWidget *w : std::initializer_list<QWidget *>{W38L, W38E, W40L, W40E})
        w->setVisible(shown);
}

// Passes the chosen client on to ClientWill and GoodsIn, whose keys NewHeader starts at 0.
// GoodsOut is not part of this.
void TOutContractCardForm::ClientChanged()
{
    CopyClientWhileZero("CDCLIENTWILL", "CLIENTWILL");
    CopyClientWhileZero("CDGOODSIN", "GOODSIN");
}

void TOutContractCardForm::NewLine()
{
    const int key = AddLineDocument(kOutContractOrderType);
    // A key of zero or less means there is no new order to open, and the card stays as it is.
    if (key > 0)
        OpenLine(key, kOutContractOrderType);
}

void TOutContractCardForm::CopyBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // The key is read before the copying starts, because it comes from the current row and the
    // list is reopened at the end.
    const int source = outField(ListQ, "CDDOCUM").AsInteger();
    int created = 0;
    {
        // The copy and its place under the contract commit together, or
        // neither does.
        data::Transaction tr(shell::DrugDataModule->MainBase());
        // Prices go with the lines (the sixth argument).
        views::CopyDocument(source, 0, kOutContractOrderType, kOutContractCopyState, 1, 1, 2, 0, created);
        // Zero is the value set above and means that no copy was made. There is then nothing to
        // place under the contract, and the list is reopened without a key to locate.
        if (created != 0) {
            data::Query parent(shell::DrugDataModule->MainBase());
            parent.setSQL(QStringLiteral("update DocumRef set cdDocumParent = :PARENT where cdDocum = :DOCUM"));
            parent.ParamByName(QStringLiteral("PARENT")).setAsInteger(DocumentKey());
            parent.ParamByName(QStringLiteral("DOCUM")).setAsInteger(created);
            parent.ExecSQL();
        }
        tr.commit();
    }
    // Comes after the block, so the transaction is committed and its object gone before the lines
    // are read again.
    ReopenLines(created != 0 ? QVariant(created) : QVariant());
}

void TOutContractCardForm::EconomyListBtnClick()
{
    // CanClose is asked first, and the list is tested after it, so the test sees the state that
    // CanClose leaves behind.
    if (!CanClose() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    const QString entry = QStringLiteral("ShowEconomyDocum");
    const QVariantList args{outField(ListQ, "CDDOCUM").AsInteger()};
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The name may be registered as a view or as a plain call. A view is preferred and shown; a
    // call is just invoked with the same order key; with neither, the user gets an error.
    if (entries.HasView(entry))
        views::TView::Show(entries.MakeView(entry, args));
    else if (entries.HasCall(entry))
        entries.Invoke(entry, args);
    else
        throw rtl::Error(QStringLiteral("Хозяйственные операции недоступны в этой версии"));
}

void TOutContractCardForm::DeliverContractMIClick()
{
    // The card has to be out of editing first, because DogovQ reads the contract from the database
    // and not from the fields on screen.
    CardQ->CheckBrowseMode();
    // Closed and opened again for each print, so the form gets current data and the key of the
    // contract shown now. Without a view the key comes from DocumentKey.
    DogovQ->Close();
    DogovQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(View() ? View()->ID() : DocumentKey());
    DogovQ->Open();
    PrintWithDataSets(DeliverContractMI, DeliverContractMI->toolTip(),
                      {{QStringLiteral("OutContract.DogovQ"), DogovQ, false},
                       {QStringLiteral("OutContract.CardQ"), CardQ, false},
                       {QStringLiteral("OutContract.ListQ"), ListQ, true}});
}

} // namespace documents
