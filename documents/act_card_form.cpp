/*
 * Builds and runs the card of an act: the header row read through Get_Docum and written to
 * DocumRef, the act's text kept in DOCUMBLOB, and the service lines handled with the trade card
 * base. The constructor sets the SQL and lays out menus, panels and pages; Init then opens the
 * header through the base and applies what depends on the document, its type and the settings.
 * When the header opens with a row, CardQAfterOpen loads the text, the parent's line and the
 * payment states, and the hooked field handlers keep price kind, rates and national sum in step.
 * Save posts the header, then the text, and then hands over to the base. Flags such as
 * m_showingText and m_savingOnPageChange keep the card's own changes from being taken for the
 * user's or from running a handler inside itself.
 */
#include "documents/act_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "documents/act_card_doc.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/kiv_sql_list.h"
#include "views/money_rate.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

namespace documents {

namespace {

constexpr char kActTagProperty[] = "Tag";
// The kind of the header's parameter that marks an act left out of the report.
const QString kActParamKinds = QStringLiteral("11");

// The DocumRef columns that both the insert and the update write. A name added here enters the
// column list, the parameter list and the SET list together. CDDOCUM is left out because the
// insert adds it by itself and the update uses it just to find the row.
const QStringList kActHeaderColumns{"CDSIGNDOCUM",
                                    "CDCLIENTSELF",
                                    "CDCLIENT",
                                    "CDECONOMY",
                                    "CDDOCUMPARENT",
                                    "DOCNUMBER",
                                    "DOCDATE",
                                    "REALDATE",
                                    "DOCUMENT",
                                    "COMMENT",
                                    "SUMMADOCUMVISIBLE",
                                    "SUMMADOCUMPREVVISIBLE",
                                    "CDPROD",
                                    "PRODVISIBLE",
                                    "PROD_P",
                                    "MONEYRATE",
                                    "NDSVISIBLE",
                                    "NDS_P",
                                    "CDACCOUNTCLIENT",
                                    "CDACCOUNTCLIENTSELF",
                                    "CDMONEY",
                                    "P1",
                                    "P2",
                                    "FIO",
                                    "CDGOODSIN",
                                    "CDGOODSOUT",
                                    "SUMMADILLER",
                                    "SUMMABASE",
                                    "CDSIGNSTATE",
                                    "PRICENUM",
                                    "OPTIONS",
                                    "CDDOCUMDOG",
                                    "CUSTOM_PERCENT",
                                    "CDSIGNSTATEMONEY",
                                    "CDCLIENTWILL",
                                    "CDACCOUNTCLIENTWILL"};

// The 11 here is the same kind that kActParamKinds asks Get_Docum for, so the two have to change
// together; otherwise the card would read one set of parameters and write another. PS0 carries the
// report mark that ShowInRepCBClick sets.
const QString kActSetParams =
    QStringLiteral("execute procedure Set_AddParams(:cdDocum, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
                   " :PS0, :PS1, :PS2, :PS3, :PS4, :PS5, :PS6, :PS7, :PS8, :PS9)");

// Makes the parameter list in the order of the columns, so that {"P1", "P2"} gives ":P1, :P2" and
// lines up with the joined column names of the insert.
QString actParams(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << QLatin1Char(':') + c;
    return out.join(QStringLiteral(", "));
}

// The script's last statement is the one whose one row the update object
// counts. A new header's row comes first, as the parameter row refers to
// it; the new header's row is then counted by a write of its own options.
QStringList actHeaderInsert()
{
    // The "^" entries part the script into statements: the two strings before the first one make a
    // single INSERT, then comes the parameter call, then the UPDATE that is counted.
    return {QStringLiteral("INSERT INTO DocumRef (CDDOCUM, ") + kActHeaderColumns.join(QStringLiteral(", "))
                + QLatin1Char(')'),
            QStringLiteral("VALUES (:CDDOCUM, ") + actParams(kActHeaderColumns) + QLatin1Char(')'),
            QStringLiteral("^"),
            kActSetParams,
            QStringLiteral("^"),
            QStringLiteral("UPDATE DocumRef SET OPTIONS = :OPTIONS WHERE CDDOCUM = :CDDOCUM")};
}

QStringList actHeaderModify()
{
    QStringList sets;
    for (const QString &c : kActHeaderColumns)
        sets << c + QStringLiteral(" = :") + c;
    // The header's row exists already, so the parameters can go first and the UPDATE of DocumRef
    // closes the script as the counted statement. Its two strings belong together, with no "^"
    // between them. The WHERE uses the OLD_ value, the key the row was read with.
    return {kActSetParams, QStringLiteral("^"),
            QStringLiteral("UPDATE DocumRef SET ") + sets.join(QStringLiteral(", ")),
            QStringLiteral("WHERE CDDOCUM = :OLD_CDDOCUM")};
}

// For fields the query is bound to have, as the result is dereferenced without a test. For a
// column that may be absent, use FindField and check the pointer, as HookHeaderFields does.
data::Field &AF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// A state's name as the look-ups show it ("Нет" for none).
QString stateName(int state)
{
    QVariant name;
    if (shell::SelectValue(QStringLiteral("select SignState from SignStateRef where cdSignState = :S"), name,
                           {{QStringLiteral("S"), state}})
        && !name.toString().trimmed().isEmpty())
        return name.toString().trimmed();
    // Reached both when the query finds nothing and when the name found is blank, so state 0 needs
    // no row of its own in SignStateRef.
    return QStringLiteral("Нет");
}

} // namespace

TActCardForm::TActCardForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("ActCardForm"));
    setWindowTitle(QStringLiteral("Акт услуг/работ"));
    resize(980, 700);
    CardQ->setSQL(QStringLiteral("SELECT * from Get_Docum(:cdDocum, :ParamList)"));
    CardQ->ParamByName(QStringLiteral("ParamList")).setAsString(kActParamKinds);
    CardUpd->setModifySQL(actHeaderModify());
    CardUpd->setInsertSQL(actHeaderInsert());
    CardUpd->setDeleteSQL({QStringLiteral("delete from DocumRef where CDDOCUM = :OLD_CDDOCUM")});

    // Without the data module the queries are made with no connection given, so that the form
    // itself can still be built.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    DocumBlobT = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    DocumBlobT->setObjectName(QStringLiteral("DocumBlobT"));
    // With cached updates the Post in PostActText just stages the text in memory. It is written to
    // the database together with the header and the lines, which is why SavedDataSets names this
    // query too.
    DocumBlobT->setCachedUpdates(true);
    DocumBlobT->setSQL(QStringLiteral("select CDDOCUM, INFO from DOCUMBLOB where CDDOCUM = :cdDocum"));
    DocumBlobUpd = new data::UpdateSql(this);
    DocumBlobUpd->setDataSet(DocumBlobT);
    // "update or insert" overwrites a text row that appeared for the same key after this query was
    // opened, where a plain insert would run into a duplicate key.
    DocumBlobUpd->setInsertSQL(QStringLiteral("update or insert into DOCUMBLOB (CDDOCUM, INFO) values (:CDDOCUM, :INFO)"
                                              " matching (CDDOCUM)"));
    DocumBlobUpd->setModifySQL(QStringLiteral("update DOCUMBLOB set INFO = :INFO where CDDOCUM = :OLD_CDDOCUM"));
    DocumBlobUpd->setDeleteSQL(QStringLiteral("delete from DOCUMBLOB where CDDOCUM = :OLD_CDDOCUM"));
    // A text row with no key, or with 0 or a negative one, takes the header's key just before it
    // is posted. The lambda holds this form, so the destructor clears it again.
    DocumBlobT->BeforePost = [this](data::DataSet &) {
        data::Field &key = AF(DocumBlobT, "CDDOCUM");
        if (key.IsNull() || key.AsInteger() <= 0)
            key.setAsInteger(AF(CardQ, "CDDOCUM").AsInteger());
    };

    SignStateMoneyQ = new data::Query(this);
    SignStateMoneyQ->setObjectName(QStringLiteral("SignStateMoneyQ"));
    ParentInfoQ = new data::Query(this);
    ParentInfoQ->setObjectName(QStringLiteral("ParentInfoQ"));
    if (db) {
        SignStateMoneyQ->setConnection(db);
        ParentInfoQ->setConnection(db);
    }
    // The payment states of the type (the states of kind "Деньги").
    SignStateMoneyQ->setSQL(QStringLiteral("select cdSignState, SignState from Select_Allowed_SignStates (:T, 0, 1)"));
    // For a parent of type name "Счет" and key 57 the first column reads "Счет(57)". The left join
    // keeps the parent's row when its type is not found; the name is then null, and so is the
    // whole joined text.
    ParentInfoQ->setSQL(QStringLiteral("select S.Name || '(' || D.cdDocum || ')' as SignDocum, D.DocNumber, D.DocDate\n"
                                       "from DocumRef D left join SignDocumRef S on S.cdSignDocum = D.cdSignDocum\n"
                                       "where D.cdDocum = :cdDocumParent"));

    BuildLinesSql();
    BuildMenus();
    BuildHeader();
    BuildPages();
}

TActCardForm::~TActCardForm()
{
    // The field handlers, the two signal connections and BeforePost all call into this form. The
    // queries and child widgets are destroyed after this body, when the form's own members are
    // gone, so whatever could still call back is cut off first.
    for (const auto &[field, id] : m_headerHandlers)
        field->removeChangeHandler(id);
    if (ActTextM)
        disconnect(ActTextM, nullptr, this, nullptr);
    if (PageControl)
        disconnect(PageControl, nullptr, this, nullptr);
    DocumBlobT->BeforePost = nullptr;
    // The calculators go while the queries are still there; HeaderCalculator works on CardQ.
    LineCalculator.reset();
    HeaderCalculator.reset();
}

QString TActCardForm::KindCaption() const
{
    return QStringLiteral("Акт услуг/работ");
}

// Null when the card has no document or one of another class; callers have to test it.
TActCardDoc *TActCardForm::ActDocument() const
{
    return dynamic_cast<TActCardDoc *>(Document());
}

// Gives 0 while the header is closed or has no row, and the option look-ups are then made for firm
// 0.
int TActCardForm::HeaderFirm() const
{
    return CardQ->Active() && !CardQ->IsEmpty() ? AF(CardQ, "CDCLIENTSELF").AsInteger() : 0;
}

// The journal the card was opened from decides first, then the document's own type, and the header
// last. The header cannot lead, because CardQAfterInsert asks for the type in order to fill
// CDSIGNDOCUM in the new row. With a journal of type 41 the answer is 41 whatever the header
// holds; 0 means that none of the three knows.
int TActCardForm::SignDocum() const
{
    const views::TDocument *document = Document();
    if (const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
        journal && journal->cdSignDocum() != 0)
        return journal->cdSignDocum();
    if (document && document->DocType() != 0)
        return document->DocType();
    return CardQ->Active() && !CardQ->IsEmpty() ? AF(CardQ, "CDSIGNDOCUM").AsInteger() : 0;
}

// A client's own price kind wins, and 0 means he has none: with TypePriceOut 3, a client of kind 5
// gives 5 and a client of kind 0 gives 3. No look-up is made for client 0.
int TActCardForm::ClientPriceKind(int cdClient) const
{
    const int own = cdClient != 0 ? shell::GetClientPriceNum(cdClient) : 0;
    return own != 0 ? own : TypePriceOut;
}

void TActCardForm::BuildMenus()
{
    MainMI->addSeparator();
    EconomyMI = MainMI->addAction(QStringLiteral("Хоз. опер"));
    EconomyMI->setObjectName(QStringLiteral("EconomyMI"));
    EconomyMI->setShortcut(QKeySequence(Qt::Key_F5));
    connect(EconomyMI, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] {
                views::TEntryPoints::instance().Invoke(QStringLiteral("ShowEconomyDocum"),
                                                       {AF(CardQ, "CDDOCUM").AsInteger()});
            },
            this);
    });
    // Removing the action and adding it again moves Save below the entry just added; the action
    // itself stays the same object.
    MainMI->removeAction(SaveMI);
    MainMI->addAction(SaveMI);

    auto *economyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"),
                                       QStringLiteral("Хоз. операция <F5>"), QStringLiteral("forw"));
    addSpeedButton(economyBtn);
    // The button triggers the menu action instead of having a handler of its own, so the menu, F5
    // and the button share one guarded path.
    connect(economyBtn, &QAbstractButton::clicked, EconomyMI, &QAction::trigger);

    // "Состояние": the book-sum switch heads the calculation items; the lock
    // is the journal's.
    flSummaBookNDSMI = AddStateItem("flSummaBookNDSMI", QStringLiteral("Считать сумму учетную от суммы с НДС"),
                                    [this] { ToggleOption(kOptBookWithVat); });
    StateMI->removeAction(flSummaBookNDSMI);
    StateMI->insertAction(flCalcWONDSMI, flSummaBookNDSMI);
    StateMI->removeAction(CalcVisibleMnu);
    StateMI->addAction(CalcVisibleMnu);
    UpdateAbleMI->setVisible(false);

    auto *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    refs->setObjectName(QStringLiteral("RefMI"));
    CurrencyMI = refs->addAction(QStringLiteral("Курсы валют"));
    CurrencyMI->setObjectName(QStringLiteral("CurrencyMI"));
    connect(CurrencyMI, &QAction::triggered, this, [this] { ui::guarded([] { views::ShowCurrencyRates(); }, this); });

    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    AddRateAndPanelsMenus();
    SetKursMI->setVisible(false);
    if (HelpMI)
        HelpMI->setText(KindCaption());
}

void TActCardForm::BuildHeader()
{
    const auto edit = [this](QWidget *panel, const char *name, const char *field) {
        return MakeEdit(panel, CardDS, name, field);
    };
    const auto date = [this](QWidget *panel, const char *name, const char *field, bool withTime) {
        return MakeDateEdit(panel, CardDS, name, field, withTime);
    };
    // Hands the header's type, date, client and firm to the contract list as its context. Each
    // item is read from the CardQ field of the same name.
    auto *dogovCtx = new controls::TobContext(this);
    dogovCtx->setObjectName(QStringLiteral("DogovCtx"));
    for (const char *field : {"CDSIGNDOCUM", "DOCDATE", "CDCLIENT", "CDCLIENTSELF"}) {
        controls::TobContextItem &i = dogovCtx->Items().Add(QLatin1String(field));
        i.SetDataSet(CardQ);
        i.SetExpression(QLatin1String(field));
    }
    auto *payerCtx = new controls::TobContext(this);
    payerCtx->setObjectName(QStringLiteral("PayerCtx"));
    // Pairs the header's cdAccountClientWill with the list's cdAccount, so that the payer's
    // account goes along with the payer.
    payerCtx->SetFieldList({QStringLiteral("cdAccountClientWill=cdAccount")});

    HeaderPanel->setToolTip(QStringLiteral("Основная"));
    // HeaderPanel comes from the base, so its title and number are set here by hand; the two
    // panels made below pass 2 and 3 to ToolPanel.
    HeaderPanel->setProperty(kActTagProperty, 1);
    PanelGrid main(HeaderPanel);
    main.add(QStringLiteral("Дата"), date(HeaderPanel, "DocDateDBE", "DOCDATE", false));
    main.add(QStringLiteral("Дата услуг"), date(HeaderPanel, "RealDateDBE", "REALDATE", false));
    CodeE = new QLineEdit(HeaderPanel);
    CodeE->setObjectName(QStringLiteral("CodeE"));
    // Bound to no field: DSDataChange fills it. It is left out of the tab order but takes focus on
    // a click, so that the number can be selected and copied.
    CodeE->setReadOnly(true);
    CodeE->setFocusPolicy(Qt::ClickFocus);
    main.add(QStringLiteral("Код док."), CodeE);
    main.add(QStringLiteral("№ Акта"), edit(HeaderPanel, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("Статус"), MakeSignStateLookup(HeaderPanel));
    SignStateMoneyCB = new QComboBox(HeaderPanel);
    SignStateMoneyCB->setObjectName(QStringLiteral("SignStateMoneyCB"));
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so filling
    // or syncing the box does not come back here. Choosing the state already stored returns early,
    // which keeps the header out of edit mode.
    connect(SignStateMoneyCB, &QComboBox::activated, this, [this](int index) {
        ui::guarded(
            [&] {
                const int state = SignStateMoneyCB->itemData(index).toInt();
                if (!CardQ->Active() || CardQ->IsEmpty() || AF(CardQ, "CDSIGNSTATEMONEY").AsInteger() == state)
                    return;
                if (!CardQ->isEditing())
                    CardQ->Edit();
                AF(CardQ, "CDSIGNSTATEMONEY").setAsInteger(state);
            },
            this);
    });
    main.add(QStringLiteral("Оплата"), SignStateMoneyCB);
    ClientSelfRE = MakeReference(HeaderPanel, "ClientSelfRE", QStringLiteral("Фирма "), "FirmRef", "Firm",
                                 "CDCLIENTSELF", "CLIENTSELF", nullptr);
    main.addWide(ClientSelfRE);
    ClientRE = MakeReference(HeaderPanel, "ClientRE", QStringLiteral("Клиент "), "ClientRef", "Common", "CDCLIENT",
                             "CLIENT", nullptr);
    main.addWide(ClientRE);
    DogovorE = MakeReference(HeaderPanel, "DogovorE", QStringLiteral("Договор "), "DogovorRef", "", "CDDOCUMDOG",
                             "DOGOVNAMED", dogovCtx);
    main.addWide(DogovorE);
    main.addWide(MakeReference(HeaderPanel, "EmployeeRE", QStringLiteral("Сотрудник "), "ClientRef", "Employee",
                               "CDCLIENTEMPLOYEE", "CLIENTEMPLOYEE", nullptr));
    PayerE = MakeReference(HeaderPanel, "PayerE", QStringLiteral("Плательщик/Получатель "), "ClientRef", "",
                           "CDCLIENTWILL", "CLIENTWILL", payerCtx);
    main.addWide(PayerE);

    auto *layout = static_cast<QVBoxLayout *>(HeaderPanel->parentWidget()->layout());
    // The new panels follow HeaderPanel directly: if it stands at index 1, AdditionalP goes in at
    // 2 and DeliveryP at 3. The cast above relies on the parent having a vertical box layout.
    int at = layout->indexOf(HeaderPanel) + 1;

    AdditionalP = ToolPanel(HeaderPanel->parentWidget(), "AdditionalP", QStringLiteral("Дополнительная"), 2);
    PanelGrid additional(AdditionalP);
    auto *parentBtn = new QPushButton(QStringLiteral("Основание"), AdditionalP);
    parentBtn->setObjectName(QStringLiteral("ParentBtn"));
    ParentBtn = parentBtn;
    connect(parentBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ParentBtnClick(); }, this); });
    additional.add(QString(), parentBtn);
    ParentInfoL = new QLabel(AdditionalP);
    ParentInfoL->setObjectName(QStringLiteral("ParentInfoL"));
    additional.add(QString(), ParentInfoL);
    // The editor shows MONEYRATEOBR, the inverse rate, while the column written to DocumRef is
    // MONEYRATE. A change to one has to be matched in the other, as the CDMONEY handler does.
    additional.add(QStringLiteral("Курс"), edit(AdditionalP, "MoneyRateE", "MONEYRATEOBR"));
    additional.add(QString(), MakeReference(AdditionalP, "MoneyE", QStringLiteral("Валюта "), "MoneyRef", "", "CDMONEY",
                                            "MONEY", nullptr));
    NdsPDBE = edit(AdditionalP, "NdsPDBE", "NDS_P");
    additional.add(QStringLiteral("НДС %"), NdsPDBE);
    NdsDBE = edit(AdditionalP, "NdsDBE", "NDSVISIBLE");
    additional.add(QStringLiteral("НДС"), NdsDBE);
    SummaDBE = edit(AdditionalP, "SummaDBE", "SUMMADOCUMVISIBLE");
    additional.add(QStringLiteral("Сумма"), SummaDBE);
    // Money to the kopeck, as the lines show it.
    NdsDBE->setDisplayFormat(QStringLiteral("#0.00"));
    SummaDBE->setDisplayFormat(QStringLiteral("#0.00"));
    ShowInRepCB = new QCheckBox(QStringLiteral("НЕ ВКЛ в отчет"), AdditionalP);
    ShowInRepCB->setObjectName(QStringLiteral("ShowInRepCB"));
    // Stays hidden until Init knows the document type and the firm's option.
    ShowInRepCB->setVisible(false);
    // The clicked signal comes from the user's click and not from setChecked, so CardQAfterOpen
    // can show the stored mark without putting the header into edit mode.
    connect(ShowInRepCB, &QCheckBox::clicked, this, [this] { ui::guarded([this] { ShowInRepCBClick(); }, this); });
    additional.add(QString(), ShowInRepCB);
    additional.add(QStringLiteral("Содержимое"), edit(AdditionalP, "CommentE", "COMMENT"), true);
    layout->insertWidget(at++, AdditionalP);

    DeliveryP = ToolPanel(HeaderPanel->parentWidget(), "DeliveryP", QStringLiteral("Доставка"), 3);
    PanelGrid delivery(DeliveryP);
    delivery.add(QStringLiteral("Вагон"), edit(DeliveryP, "P1E", "P1"));
    delivery.add(QStringLiteral("Документ"), edit(DeliveryP, "P2E", "P2"));
    delivery.add(QStringLiteral("Ф.И.О."), edit(DeliveryP, "FioE", "FIO"));
    delivery.add(QStringLiteral("Выдано на руки"), edit(DeliveryP, "SummaDillerE", "SUMMADILLER"));
    delivery.add(QStringLiteral("Трансп.компании"), edit(DeliveryP, "SummaBaseE", "SUMMABASE"));
    GoodsInRE = MakeReference(DeliveryP, "GoodsInRE", QStringLiteral("Грузополуч. "), "ClientRef", "GoodsIn",
                              "CDGOODSIN", "GOODSIN", nullptr);
    delivery.addWide(GoodsInRE);
    GoodsOutRE = MakeReference(DeliveryP, "GoodsOutRE", QStringLiteral("Грузоотпр. "), "ClientRef", "GoodsOut",
                               "CDGOODSOUT", "GOODSOUT", nullptr);
    delivery.addWide(GoodsOutRE);
    layout->insertWidget(at, DeliveryP);
}

void TActCardForm::BuildPages()
{
    // The lines' buttons and grid move from the card's body to the page
    // "Список услуг"; the act's text is the first page.
    auto *body = static_cast<QVBoxLayout *>(centralWidget()->layout());
    auto *rowArea = centralWidget()->findChild<QScrollArea *>(QStringLiteral("ControlsSBArea"));
    PageControl = new QTabWidget(centralWidget());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *textPage = new QWidget(PageControl);
    textPage->setObjectName(QStringLiteral("TextTS"));
    auto *textLayout = new QVBoxLayout(textPage);
    ActTextM = new QPlainTextEdit(textPage);
    ActTextM->setObjectName(QStringLiteral("ActTextM"));
    textLayout->addWidget(ActTextM);
    PageControl->addTab(textPage, QStringLiteral("Текст акта"));
    auto *linesPage = new QWidget(PageControl);
    linesPage->setObjectName(QStringLiteral("ListTS"));
    auto *linesLayout = new QVBoxLayout(linesPage);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    // The button area is looked up by its object name; when it is not found, just the grid moves
    // to the page.
    if (rowArea) {
        // removeWidget takes the widget out of the layout but leaves its parent as it was, so
        // setParent has to follow before the page can hold it. The grid below goes the same way.
        body->removeWidget(rowArea);
        rowArea->setParent(linesPage);
        linesLayout->addWidget(rowArea);
    }
    body->removeWidget(ListKivGrid);
    ListKivGrid->setParent(linesPage);
    linesLayout->addWidget(ListKivGrid, 1);
    PageControl->addTab(linesPage, QStringLiteral("Список услуг"));
    body->addWidget(PageControl, 1);

    BuildLineControls();

    // The text is bound to no field, so m_textDirty is what records typing until Save. Loading
    // text through setPlainText emits this signal as well, and m_showingText filters that out.
    // DSDataChange is then called because no data source reports the edit by itself.
    connect(ActTextM, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showingText)
            return;
        m_textDirty = true;
        ui::guarded([this] { DSDataChange(CardDS); }, this);
    });
    // Connected after both pages are added: the first addTab moves the current index from -1 to 0,
    // which would otherwise start a save while the form is still being built.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { PageChanged(); }, this); });
}

void TActCardForm::Init(bool SelectMode, bool &Cancel)
{
    // Read before the base's Init, since that can insert the new header, and CardQAfterInsert
    // copies TypePriceOut into PRICENUM.
    if (shell::DBIni)
        TypePriceOut = shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("TypePriceOut"), 0);
    m_linesOpenedOnce = false;
    TTradeCardForm::Init(SelectMode, Cancel);
    SetDateFieldFormat(AF(CardQ, "REALDATE"));

    TActCardDoc *act = ActDocument();
    // CardQAfterInsert has put the general price kind into the new row; a client the header
    // already names by now may have one of his own.
    if (CardQ->State() == data::DataSetState::Insert) {
        AF(CardQ, "PRICENUM").setAsInteger(ClientPriceKind(AF(CardQ, "CDCLIENT").AsInteger()));
    } else if (act && act->FillDefaults) {
        // An act made by the copy path opens as an existing row, not as an insert, so
        // CardQAfterInsert has not filled it. It gets the defaults here; after that a receipt
        // starts with zero sums and a write-off gets a fixed text in COMMENT.
        CardQ->Edit();
        FillHeaderDefaults();
        if (act->ActKind == TActCardDoc::kReceipt) {
            for (const char *zero : {"SUMMADOCUMVISIBLE", "SUMMADOCUMPREVVISIBLE", "SUMMADOCUM", "NDSVISIBLE"})
                AF(CardQ, zero).setAsFloat(0);
        } else if (act->ActKind == TActCardDoc::kWriteOff) {
            AF(CardQ, "COMMENT").setAsString(QStringLiteral("Акт на списание"));
        }
    }
    // A document opened without a type learns it from its header.
    if (act && act->DocType() == 0 && !CardQ->IsEmpty())
        act->SetDocType(AF(CardQ, "CDSIGNDOCUM").AsInteger());

    // The two labels can be renamed in the settings; without a settings object the built-in texts
    // stay.
    const auto caption = [](const QString &key, const QString &fallback) {
        return shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("GENERAL"), key, fallback) : fallback;
    };
    GoodsInRE->SetCaption(caption(QStringLiteral("DOGOV_GOODSIN_Capt"), QStringLiteral("Грузополуч. ")));
    GoodsOutRE->SetCaption(caption(QStringLiteral("DOGOV_GOODSOUT_Capt"), QStringLiteral("Грузоотпр. ")));

    BuildReportMenus();
    FillPriceKinds();
    RefreshSignStates();
    // A new act's header was never opened with a row: its payment states
    // are listed here.
    if (CardQ->State() == data::DataSetState::Insert)
        FillMoneyStates();
    BuildPanelsMenu();

    // The report mark: outgoing acts of a firm that shows it, set by administrators.
    const bool showInRep = SignDocum() == 41 && shell::DBIni
                           && shell::DBIni->GetOptBool(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0, 0,
                                                       rtl::dateToStr(rtl::toDate(QDate::currentDate())),
                                                       QStringLiteral("VELNOR"), QStringLiteral("SHOWINREPCB"), false);
    // The option is read for the session's firm from StoreVars as of today, not for the header's
    // firm and date. Users outside the administrators' group see the mark but cannot change it.
    ShowInRepCB->setVisible(showInRep);
    ShowInRepCB->setEnabled(shell::isAdminGroup());
    // An act with a parent document has a longer caption, and the box is widened to fit it.
    if (showInRep && AF(CardQ, "CDDOCUMPARENT").AsInteger() != 0) {
        ShowInRepCB->setText(QStringLiteral("НЕ ВКЛ в отчет(Ш)"));
        ShowInRepCB->setMinimumWidth(ShowInRepCB->sizeHint().width() + 15);
        ShowInRepCB->setContentsMargins(0, 0, 0, 0);
    }
    const int manualDiscount =
        shell::DBIni ? shell::DBIni->GetOptInteger(HeaderFirm(), 0, HeaderDateText(), QStringLiteral("General"),
                                                   QStringLiteral("AllowManualDiscount"), 1)
                     : 1;
    // Both a missing option and a missing settings object give 1, so manual discounts are allowed
    // unless the header's firm has 0 on the header's date. A 0 closes three places: the header's
    // percent editor, the grid column and the field behind it.
    if (manualDiscount == 0) {
        CustomPercentDBE->setReadOnly(true);
        std::vector<controls::TKivColumnDesc> cols = ListKivGrid->Columns();
        for (controls::TKivColumnDesc &c : cols)
            if (c.FieldName.compare(QLatin1String("DISCOUNT"), Qt::CaseInsensitive) == 0)
                c.ReadOnly = true;
        // The columns were changed in a local copy, so they take effect when they are set back.
        ListKivGrid->SetColumns(cols);
        if (data::Field *discount = ListQ->FindField(QStringLiteral("DISCOUNT")))
            discount->setReadOnly(true);
    }
    // The steps above may have changed the header after the base first showed it, so the menu
    // checks and the widgets bound to no field are brought up to date once more.
    RefreshStateMenus();
    DSDataChange(CardDS);
    DSDataChange(ListDS);
}

void TActCardForm::BuildReportMenus()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The report generator is reached by name. If nothing is registered under these names, HasCall
    // is false and the card opens without the generated reports.
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    const auto menu = [&](const QString &group) {
        if (entries.HasCall(menuEntry))
            entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(PrintMI), group});
    };
    const auto panel = [&](const QString &group) {
        if (entries.HasCall(panelEntry))
            entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), group,
                                        QVariant::fromValue<QObject *>(PrintMI)});
    };
    // Types 40 and 41 get menu entries and panel buttons, 80 and 81 menu entries alone; an unknown
    // type is left with the common group added at the end.
    switch (SignDocum()) {
    case 40:
        menu(QStringLiteral("ActCardInMain"));
        panel(QStringLiteral("ActCardInMain"));
        break;
    case 41:
        menu(QStringLiteral("ActCardOutMain"));
        panel(QStringLiteral("ActCardOutMain"));
        break;
    case 80:
        menu(QStringLiteral("ActKvitCardMain"));
        break;
    case 81:
        menu(QStringLiteral("ActSpisCardMain"));
        break;
    default:
        break;
    }
    if (const TActCardDoc *act = ActDocument()) {
        // The kind counts besides the type, so a receipt or write-off whose type is 40 or 41 still
        // gets the reports of its kind.
        if (act->ActKind == TActCardDoc::kReceipt)
            menu(QStringLiteral("ActKvitCardMain"));
        else if (act->ActKind == TActCardDoc::kWriteOff)
            menu(QStringLiteral("ActSpisCardMain"));
    }
    menu(QStringLiteral("ActCardMain"));
    panel(QStringLiteral("ActCardMain"));
}

void TActCardForm::FillHeaderDefaults()
{
    AF(CardQ, "REALDATE").setAsDateTime(rtl::toDateTime(QDateTime::currentDateTime()));
    // Has to come before CDMONEY below: the change handler of CDMONEY looks up the rate as of
    // DOCDATE and would otherwise use the date of the copied act, or none at all.
    AF(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    AF(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    AF(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    AF(CardQ, "REKVIZ").setAsString(shell::ClientSelfGlb);
    data::Field &vat = AF(CardQ, "NDS_P");
    // A rate already in the header is kept, so a copied act with 10 stays at 10. Null and 0 both
    // count as not set and take the firm's "nds" option as of the header's date.
    if (vat.IsNull() || vat.AsFloat() == 0) {
        const int nds = shell::DBIni ? shell::DBIni->GetOptInteger(
                            firm, 1, HeaderDateText(), QStringLiteral("constants"), QStringLiteral("nds"), 0)
                                     : 0;
        vat.setAsFloat(nds);
    }
}

void TActCardForm::CardQAfterInsert()
{
    // Zero stands for "none" in these keys: other methods compare CDDOCUMPARENT, CDDOCUMDOG and
    // CDCLIENT with 0, and the saved columns get a value instead of null.
    for (const char *zero : {"CDECONOMY", "CDDOCUMPARENT", "CDDOCUMDOG", "CDCLIENTWILL", "CDACCOUNTCLIENTWILL",
                             "CDSIGNSTATEMONEY", "CDGOODSIN", "CDGOODSOUT", "CDCLIENTEMPLOYEE", "CDPROD",
                             "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF", "CDSIGNSTATE", "UPDATESTATE", "OPTIONS"})
        AF(CardQ, zero).setAsInteger(0);
    for (const char *zero : {"PROD_P", "PRODVISIBLE", "SUMMADOCUMVISIBLE", "SUMMADOCUMPREVVISIBLE", "NDSVISIBLE",
                             "CUSTOM_PERCENT", "SUMMADILLER", "SUMMABASE"})
        AF(CardQ, zero).setAsFloat(0);
    // A neutral pair of rates to start with. FillHeaderDefaults sets CDMONEY, and its handler
    // replaces both with the currency's rate.
    AF(CardQ, "MONEYRATE").setAsFloat(1);
    AF(CardQ, "MONEYRATEOBR").setAsFloat(1);
    // Comes before the rest because the default state, the firm's name and the price flags below
    // are looked up by the firm and date it sets.
    FillHeaderDefaults();
    const int type = SignDocum();
    if (type != 0)
        AF(CardQ, "CDSIGNDOCUM").setAsInteger(type);
    // The look-ups show what the new act holds: its type's default state
    // for the firm (none unless set) and no payment state.
    const int state = shell::GetDocumStateDefault(type, HeaderFirm(), 0, AF(CardQ, "DOCDATE").AsDateTime());
    AF(CardQ, "CDSIGNSTATE").setAsInteger(state);
    // SIGNSTATE, SIGNSTATEMONEY and CLIENTSELF are names for display and not among the saved
    // columns. For a stored act they arrive with the query; an inserted row has to be given them.
    AF(CardQ, "SIGNSTATE").setAsString(stateName(state));
    AF(CardQ, "SIGNSTATEMONEY").setAsString(stateName(0));
    QString firmName;
    shell::GetClientName(HeaderFirm(), firmName);
    AF(CardQ, "CLIENTSELF").setAsString(firmName);
    // OPTIONS holds 0 from the loop above, so adding the flags cannot carry into a neighbouring
    // bit. On a header whose bits may be set already this would have to be an OR.
    int options = AF(CardQ, "OPTIONS").AsInteger();
    options += shell::GetPriceCalcFlags(HeaderFirm(), rtl::toDate(QDate::currentDate()));
    AF(CardQ, "OPTIONS").setAsInteger(options);
    AF(CardQ, "PRICENUM").setAsInteger(TypePriceOut);
    RefreshStateMenus();
}

void TActCardForm::CheckHeader()
{
    const data::Field &client = AF(CardQ, "CDCLIENT");
    if (client.IsNull() || client.AsInteger() == 0) {
        shell::ErrorBox(QStringLiteral("Не определен партнер!"));
        // The box above has told the user why, so the abort carries no message. Save catches it as
        // data::Abort and reports that nothing was saved.
        data::abortSilently();
    }
}

void TActCardForm::HookHeaderFields()
{
    // CardQAfterOpen comes here at each open, but the handlers are installed once; a second set
    // would run every reaction twice. The field and id pairs are kept so that the destructor can
    // remove them.
    if (!m_headerHandlers.empty())
        return;
    const auto hook = [this](const char *name, std::function<void(data::Field &)> body) {
        data::Field *field = CardQ->FindField(QLatin1String(name));
        if (field)
            m_headerHandlers.emplace_back(field, field->addChangeHandler(std::move(body)));
    };
    // A client under a chosen contract is the contract's: the change is
    // undone and refused (the error box comes from the editor's command).
    hook("CDCLIENT", [this](data::Field &field) {
        // Putting the old value back changes the field again and calls this handler a second time;
        // the flag makes that inner call return.
        if (m_revertingClient)
            return;
        // With contract 15 chosen, changing client 7 to 9 puts 7 back and throws, while setting 7
        // again passes. OldValue is the value before the current edit, so the test also lets the
        // restored client through.
        if (AF(CardQ, "CDDOCUMDOG").AsInteger() != 0 && field.AsInteger() != field.OldValue().toInt()) {
            {
                const QScopedValueRollback<bool> reverting(m_revertingClient, true);
                field.setValue(field.OldValue());
            }
            throw rtl::Error(QStringLiteral("Невозможно поменять клиента при выбранном договоре"));
        }
        ui::guarded([&] { AF(CardQ, "PRICENUM").setAsInteger(ClientPriceKind(field.AsInteger())); }, this);
    });
    hook("CDMONEY", [this](data::Field &) {
        ui::guarded(
            [&] {
                const data::Field &real = AF(CardQ, "DOCDATE");
                // A header without a date asks with an empty date text.
                const double rate = shell::GetMoneyRate(AF(CardQ, "CDMONEY").AsInteger(),
                                                        real.IsNull() ? QString() : rtl::dateToStr(real.AsDateTime()));
                const QScopedValueRollback<bool> quiet(m_settingRate, true);
                // A rate of 80 gives MONEYRATE 80 and MONEYRATEOBR 0.0125. A rate of 0 or below
                // would make the inverse infinite or negative, so both become 1. m_settingRate is
                // raised while the two are written as a pair.
                AF(CardQ, "MONEYRATE").setAsFloat(rate > 0 ? rate : 1);
                AF(CardQ, "MONEYRATEOBR").setAsFloat(rate > 0 ? 1 / rate : 1);
            },
            this);
    });
    // While "Пересчет полей" is on, the document-currency sum gives the national one.
    hook("SUMMADOCUM", [this](data::Field &field) {
        // With the switch on, a SUMMADOCUM of 100 at MONEYRATE 80 gives a SUMMADOCUMVISIBLE of
        // 8000; with it off, the national sum stays as entered.
        if (!CalcVisibleMnu->isChecked())
            return;
        ui::guarded(
            [&] { AF(CardQ, "SUMMADOCUMVISIBLE").setAsFloat(field.AsFloat() * AF(CardQ, "MONEYRATE").AsFloat()); },
            this);
    });
}

void TActCardForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    BindRateField();
    HookHeaderFields();
    if (!HeaderCalculator)
        HeaderCalculator = std::make_unique<views::TDocumVisibleCalculator>(*CardQ);
    // A new act opens with no row and is inserted afterwards, so the hooks and the calculator have
    // to be in place before this return.
    if (CardQ->IsEmpty())
        return;
    if (views::TDocument *document = Document())
        document->setParentID(AF(CardQ, "CDDOCUMPARENT").AsInteger());
    OpenActText();
    const int parent = AF(CardQ, "CDDOCUMPARENT").AsInteger();
    ParentBtn->setEnabled(parent != 0);
    // The query is closed and the label cleared before the test, so that an act without a parent
    // does not keep the line of the one shown before.
    ParentInfoQ->Close();
    ParentInfoL->clear();
    if (parent != 0) {
        ParentInfoQ->ParamByName(QStringLiteral("cdDocumParent")).setAsInteger(parent);
        ParentInfoQ->Open();
        if (!ParentInfoQ->IsEmpty()) {
            const data::Field *date = ParentInfoQ->FieldByName(QStringLiteral("DocDate"));
            ParentInfoL->setText(QStringLiteral("%1 № %2 от %3")
                                     .arg(ParentInfoQ->FieldByName(QStringLiteral("SignDocum"))->AsString(),
                                          ParentInfoQ->FieldByName(QStringLiteral("DocNumber"))->AsString(),
                                          date->IsNull() ? QString() : rtl::dateToStr(date->AsDateTime())));
        }
    }
    // An empty PS0 or "0" shows as unticked; just "1", with blanks around it ignored, counts as
    // the mark.
    ShowInRepCB->setChecked(AF(CardQ, "PS0").AsString().trimmed() == QLatin1String("1"));
    FillMoneyStates();
    RefreshStateMenus();
}

void TActCardForm::FillMoneyStates()
{
    SignStateMoneyQ->Close();
    // The list depends on the header's type, so CDSIGNDOCUM must be filled before this is called.
    SignStateMoneyQ->ParamByName(QStringLiteral("T")).setAsInteger(AF(CardQ, "CDSIGNDOCUM").AsInteger());
    SignStateMoneyQ->Open();
    const QSignalBlocker quiet(SignStateMoneyCB);
    SignStateMoneyCB->clear();
    SignStateMoneyCB->addItem(stateName(0), 0);
    for (SignStateMoneyQ->First(); !SignStateMoneyQ->Eof(); SignStateMoneyQ->Next())
        SignStateMoneyCB->addItem(SignStateMoneyQ->Fields(1)->AsString(), SignStateMoneyQ->Fields(0)->AsInteger());
    const int money = AF(CardQ, "CDSIGNSTATEMONEY").AsInteger();
    // A stored state the type does not allow gives -1 from findData, which max turns into 0, the
    // "none" entry. Just the box is affected; the field keeps its state.
    SignStateMoneyCB->setCurrentIndex(std::max(0, SignStateMoneyCB->findData(money)));
}

void TActCardForm::OpenActText()
{
    const data::Field &key = AF(CardQ, "CDDOCUM");
    // A header with no key yet looks for -1, which leaves the text query open but without a row,
    // and PostActText then appends one.
    OpenActTextRow(key.IsNull() ? -1 : key.AsInteger());
    const QScopedValueRollback<bool> showing(m_showingText, true);
    ActTextM->setPlainText(DocumBlobT->IsEmpty() ? QString() : AF(DocumBlobT, "INFO").AsString());
    // The editor now shows what is stored, so text typed before this call and not saved is dropped
    // along with the flag.
    m_textDirty = false;
}

void TActCardForm::OpenActTextRow(int Key)
{
    // The query is closed first because a new parameter value takes effect at the next Open.
    DocumBlobT->Close();
    DocumBlobT->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Key);
    DocumBlobT->Open();
}

void TActCardForm::PostActText()
{
    if (!m_textDirty)
        return;
    // The header must have been posted by now, as its key is the one the text is stored under;
    // Save sees to that order.
    const int key = AF(CardQ, "CDDOCUM").AsInteger();
    // A new act's text row is read once the header has its key.
    if (!DocumBlobT->Active() || DocumBlobT->ParamByName(QStringLiteral("cdDocum")).AsInteger() != key)
        OpenActTextRow(key);
    if (DocumBlobT->IsEmpty()) {
        DocumBlobT->Append();
        AF(DocumBlobT, "CDDOCUM").setAsInteger(key);
    } else {
        DocumBlobT->Edit();
    }
    AF(DocumBlobT, "INFO").setAsString(ActTextM->toPlainText());
    // This just stages the text. m_textDirty stays set until Save has succeeded, so after a failed
    // save the next attempt puts the text in again.
    DocumBlobT->Post();
}

std::vector<data::DataSet *> TActCardForm::SavedDataSets()
{
    // The text joins the header and the lines in the base's save. The header stands first because
    // the text row carries its key.
    return {CardQ, ListQ, DocumBlobT};
}

bool TActCardForm::IsModified()
{
    // m_textDirty covers text typed but not yet posted, and HasChanges covers text posted to the
    // cache but not yet written.
    return TTradeCardForm::IsModified() || m_textDirty || DocumBlobT->HasChanges();
}

bool TActCardForm::Save()
{
    // The header takes its key before the text is given it; a header the
    // card refuses ("Не определен партнер!") saves nothing.
    try {
        if (CardQ->isEditing())
            CardQ->Post();
    } catch (const data::Abort &) {
        // The silent abort alone becomes a plain false; other errors go on to the caller.
        // Returning here also keeps the text from being posted under a header that was refused.
        return false;
    }
    PostActText();
    // SavedDataSets hands this query to the base's save even when the text was not touched, so it
    // has to be open by then.
    if (!DocumBlobT->Active())
        OpenActTextRow(AF(CardQ, "CDDOCUM").AsInteger());
    const bool saved = TTradeCardForm::Save();
    if (saved)
        m_textDirty = false;
    return saved;
}

bool TActCardForm::CanClose()
{
    // With the Save button disabled there is nothing the user could save, so the card closes
    // without a question, just as it does when he changed nothing.
    if (!SaveBtn->isEnabled() || !IsModifiedByUser())
        return true;
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        // A failed or refused save keeps the card open, so the user's changes are not lost.
        return Save();
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

void TActCardForm::RefreshData()
{
    TTradeCardForm::RefreshData();
    // The text lies in a query of its own and is read again as well; text typed and not saved is
    // replaced by the stored one.
    OpenActText();
}

void TActCardForm::RefreshStateMenus()
{
    TTradeCardForm::RefreshStateMenus();
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const int options = AF(CardQ, "OPTIONS").AsInteger();
    flSummaBookNDSMI->setChecked(options & kOptBookWithVat);
    // The calculator is made at the first open of the header, so it may still be null when the
    // menus are refreshed.
    if (HeaderCalculator)
        HeaderCalculator->setActive(CalcVisibleMnu->isChecked());
}

void TActCardForm::ShowInRepCBClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const bool ticked = ShowInRepCB->isChecked();
    // The mark is stored already, so the header is not put into edit mode for nothing.
    if (ticked && AF(CardQ, "PS0").AsString().trimmed() == QLatin1String("1"))
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    // Removing the tick writes "0" and does not clear the parameter. The value is stored with the
    // header's save, through :PS0 in kActSetParams.
    AF(CardQ, "PS0").setAsString(ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

void TActCardForm::ParentBtnClick()
{
    const int parent = AF(CardQ, "CDDOCUMPARENT").AsInteger();
    if (parent != 0)
        views::OpenDocument(parent, 0, 0, false);
}

void TActCardForm::PageChanged()
{
    // Changing the page saves the card. If that save itself leads to another page change, the flag
    // keeps it from starting a second save inside the first.
    if (m_savingOnPageChange)
        return;
    const QScopedValueRollback<bool> saving(m_savingOnPageChange, true);
    SaveBtnClick();
}

void TActCardForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    // The base handles both data sources; what follows concerns the header alone, and the lines'
    // source stops here.
    if (Source != CardDS || !CardQ->Active() || CardQ->IsEmpty())
        return;
    ShowSignState();
    CodeE->setText(AF(CardQ, "CDDOCUM").AsString());
    const int money = AF(CardQ, "CDSIGNSTATEMONEY").AsInteger();
    // The box is touched just when it differs from the field. A state missing from the list gives
    // index -1 here, which leaves the box blank.
    if (SignStateMoneyCB->currentData().toInt() != money) {
        const QSignalBlocker quiet(SignStateMoneyCB);
        SignStateMoneyCB->setCurrentIndex(SignStateMoneyCB->findData(money));
    }
    // Keeps the shared record on the act now shown: its key, and among Vars also the date, type
    // and firm. It runs on each header change, so the values follow an edit before it is saved.
    GlbRec().SetcdDocum(DocumentKey());
    shell::TVariantMap &vars = GlbRec().Vars;
    vars.SetValue(QStringLiteral("cdDocum"), rtl::Variant(DocumentKey()));
    vars.SetValue(QStringLiteral("DocDate"), rtl::Variant(HeaderDateText()));
    vars.SetValue(QStringLiteral("cdSignDocum"), rtl::Variant(AF(CardQ, "CDSIGNDOCUM").AsInteger()));
    vars.SetValue(QStringLiteral("cdClientSelf"), rtl::Variant(HeaderFirm()));
}

void TActCardForm::ReceiveData(QObject *, const QByteArray &Buffer)
{
    // A discount card counts for outgoing acts (type 41) with an open header; for the rest the
    // reader's data is ignored.
    if (!CardQ->Active() || CardQ->IsEmpty() || AF(CardQ, "CDSIGNDOCUM").AsInteger() != 41)
        return;
    QString number;
    shell::ExtractCardNumber(shell::CardReaderTrack(Buffer), number);
    // A reading that yields no card number is dropped without a message.
    if (number.isEmpty())
        return;
    const int named = shell::DBIni ? shell::DBIni->GetOptInteger(HeaderFirm(), 0, HeaderDateText(),
                                                                 QStringLiteral("DISCOUNTCARDREADER"),
                                                                 QStringLiteral("IsNamedCards"), 0)
                                   : 0;
    // With named cards on, the number must equal the header's DISCOUNTCARDID. If the header holds
    // 1001, card 1002 is refused before anything is changed; with the option at 0 the number is
    // not compared.
    if (named == 1 && number != AF(CardQ, "DISCOUNTCARDID").AsString().trimmed()) {
        shell::ErrorBox(QStringLiteral("Ошибка! Карточка \"") + number + QStringLiteral("\" не принадлежит клиенту \"")
                        + AF(CardQ, "CLIENT").AsString() + QLatin1Char('"'));
        return;
    }
    const double discount = shell::GetDiscountByCard(number);
    if (!CardQ->isEditing())
        CardQ->Edit();
    AF(CardQ, "CUSTOM_PERCENT").setAsFloat(discount);
    // The header is posted before the lines are touched, so a header that is refused stops the
    // discount from reaching them.
    CardQ->Post();
    // The card's discount is the discount of the services sold: each line
    // takes it, and its price and sum (so the act's sum) follow it.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    ForEachLine([&] {
        ListQ->Edit();
        AF(ListQ, "DISCOUNT").setAsFloat(discount);
        ListQ->Post();
    });
    // Runs once after the loop, when the lines have their new discount, so that the act's sums are
    // counted from the final prices.
    RecountTotals();
}

} // namespace documents
