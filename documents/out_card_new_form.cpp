/*
 * Builds and drives the outgoing invoice card on top of TTradeCardForm, with the header row in
 * CardQ and the lines in ListQ. The constructor sets the SQL that reads and writes the header, its
 * added parameters and its delivery row, then builds menus and panels. Init reads settings, lets
 * the base class open the data, and adapts grid, menus and rights to the result. Change handlers
 * on header fields fill dependent values such as price kind, discount and currency rate. The two
 * actions that load lines through a procedure commit their own transaction and then reread the
 * card.
 */
#include "documents/out_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/input_n_val_form.h"
#include "views/kiv_sql_list.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace documents {

namespace {

constexpr int kRightCorrect = 24;
constexpr int kRightPrintAnyState = 26;
constexpr int kRightLoadOnOtherDay = 3;
// New headers get this state when no default is configured, and CardQAfterOpen enables the print
// menu in it. In any other state printing needs the kRightPrintAnyState right.
constexpr int kStatePrintable = 80;
constexpr int kStateWithCompletionDate = 90;
constexpr char kTagProperty[] = "Tag";

// The payer, delivery and tax columns and the header's parameters of the
// kinds :ParamList names come first: Get_Docum's own columns of the same
// names (empty there) follow as NAME_1.
const QString kHeaderSelect =
    QStringLiteral("SELECT D.CDCLIENTWILL, COALESCE(CW.CLIENT, 'Нет') AS CLIENTWILL, D.CDACCOUNTCLIENTWILL,\n"
                   "  D.CDACCOUNTCLIENT, D.CDMAIN AS CDMAINADD, COALESCE(MA.MAIN, 'Нет') AS MAINADD, D.CDSTOREGROUP,\n"
                   "  D.FLTEMPDIFFNU, O.CAR, O.CARSTATENUMBER, O.ROADPAPER, O.CDSIGNSUPPLY, O.CDCLIENTAUTOFIRM,\n"
                   "  COALESCE(AF.CLIENT, 'Нет') AS CLIENTAUTOFIRM, O.CARPRICE,\n"
                   "  P.PS0, P.PS1, P.PS2, P.PS3, P.PS4, P.PS5, P.PS6, P.PS7, P.PS8, P.PS9, G.*\n"
                   "From Get_Docum (:cdDocum, '') G\n"
                   "LEFT JOIN GET_ADDPARAMS (G.cdDocum, 0, :ParamList) P ON 1 = 1\n"
                   "LEFT JOIN DocumRef D ON D.cdDocum = G.cdDocum\n"
                   "LEFT JOIN MoveOrderRef O ON O.cdDocum = G.cdDocum\n"
                   "LEFT JOIN ClientRef CW ON CW.cdClient = D.cdClientWill\n"
                   "LEFT JOIN MainRef MA ON MA.cdMain = D.cdMain AND D.cdMain <> 0\n"
                   "LEFT JOIN ClientRef AF ON AF.cdClient = O.cdClientAutoFirm");
// flCut is bound to 1 in the constructor and again from FlCut() in Init, before the lines are
// opened.
const QString kLinesSelect = QStringLiteral("Select *\nfrom GET_OUTCARD_MOVELIST (:cdDocum, :ParamList, :flCut)");
// The kinds of the header's parameters (PS0 the mass, PS1 the not-in-reports
// mark) and of the lines'.
const QString kHeaderParamKinds = QStringLiteral("1 11");
// These kinds go to the lines query only; the header query gets its own list, so the two can
// change separately.
const QString kLineParamKinds = QStringLiteral("9 10");
// The literals 1 and 11 must stay in the order of kHeaderParamKinds: PS0 is read and written as
// the first kind, PS1 as the second. The eight zeros fill the unused kinds that pair with PS2 to
// PS9. Changing the order in one place only would save a value under the wrong kind.
const QString kSetHeaderParams =
    QStringLiteral("execute procedure Set_AddParams(:cdDocum, 0, 1, 11, 0, 0, 0, 0, 0, 0, 0, 0,\n"
                   "  :PS0, :PS1, :PS2, :PS3, :PS4, :PS5, :PS6, :PS7, :PS8, :PS9)");

// One list feeds the UPDATE, the INSERT column list and the INSERT values, so a column added here
// enters both statements. The parameters carry the column names, apart from the cases that
// params() and headerModify() treat specially. cdDocum stays out because the statements add it
// themselves.
const QString kHeaderColumns = QStringLiteral(
    "cdSignDocum, cdClientSelf, cdClient, cdClientEmployee, cdSignState, cdDocumParent, cdEconomy, DocDate,\n"
    "  RealDate, DocNumber, Document, ReportState, UpdateState, DeleteState, Comment, UserNameComplete,\n"
    "  cdSignDetail, cdClientDiller, cdPaymentType, cdMoney, MoneyRate, Prod_P, FIO, cdGoodsOut, cdGoodsIn,\n"
    "  Pack, Cd1, cdAccountClientSelf, cdAccountClient, flTempDiffNU, custom_percent, PriceNum, cdDocumDog,\n"
    "  cdClientWill, cdMain, cdStoreGroup, Options, DocNumber2, DocDate2, cdAccountClientWill");
// The same scheme for MoveOrderRef. Its values go through params() for both a changed and a new
// document, so the replacement of missing keys by 0 works in both.
const QString kDeliveryColumns = QStringLiteral(
    "HumanName, Truck, TimeArrive, PlaceHowMany, GoodsOrder, ThroughName, DemandName, AllowName, StoreMan,\n"
    "  Car, CarStateNumber, RoadPaper, cdSignSupply, cdClientAutoFirm, CarPrice");

// ":name" for each column; cdMain comes from the header's cdMainAdd, and the
// delivery keys the database keeps NOT NULL are 0 for a document read
// without a delivery row.
QString params(const QString &columns)
{
    // The lists contain line breaks and indents, so each piece is trimmed before it is compared.
    // For example "cdMain, Pack, cdSignSupply" becomes ":cdMainAdd, :Pack, COALESCE(:cdSignSupply,
    // 0)".
    QStringList out;
    for (QString c : columns.split(QLatin1Char(','))) {
        c = c.trimmed();
        if (c.compare(QLatin1String("cdMain"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral(":cdMainAdd");
        else if (c == QLatin1String("cdSignSupply") || c == QLatin1String("cdClientAutoFirm"))
            out << QStringLiteral("COALESCE(:%1, 0)").arg(c);
        else
            out << QLatin1Char(':') + c;
    }
    return out.join(QStringLiteral(", "));
}

// Makes a script of three statements separated by lines holding only ^: the document row, the
// added parameters, the delivery row. The document and delivery rows are addressed by OLD_cdDocum,
// the key the header was read with, while the parameter procedure takes the current cdDocum.
QString headerModify()
{
    QStringList sets;
    for (QString c : kHeaderColumns.split(QLatin1Char(','))) {
        c = c.trimmed();
        // Pack gives "Pack = :Pack", while cdMain gives "cdMain = :cdMainAdd", the alias under
        // which the header query returns the document's own value.
        sets << c + QStringLiteral(" = ")
                    + (c == QLatin1String("cdMain") ? QStringLiteral(":cdMainAdd") : QLatin1Char(':') + c);
    }
    QStringList delivery;
    for (QString c : kDeliveryColumns.split(QLatin1Char(',')))
        delivery << c.trimmed();
    return QStringLiteral("UPDATE DocumRef SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral("\nWHERE cdDocum = :OLD_cdDocum\n^\n") + kSetHeaderParams
           + QStringLiteral("\n^\n")
           // A document made before delivery rows existed gets its row on the first save.
           + QStringLiteral("UPDATE OR INSERT INTO MoveOrderRef (cdDocum, ") + delivery.join(QStringLiteral(", "))
           + QStringLiteral(")\nVALUES (:OLD_cdDocum, ") + params(kDeliveryColumns)
           + QStringLiteral(") MATCHING (cdDocum)");
}

// Builds the same three-part script for a new document, with the document row first so that the
// later statements refer to an existing key. The delivery row is a plain INSERT here, since a new
// document has none to match.
QString headerInsert()
{
    return QStringLiteral("INSERT INTO DocumRef (cdDocum, ") + kHeaderColumns + QStringLiteral(")\nVALUES (:cdDocum, ")
           + params(kHeaderColumns) + QStringLiteral(")\n^\n") + kSetHeaderParams
           + QStringLiteral("\n^\nINSERT INTO MoveOrderRef (cdDocum, ") + kDeliveryColumns
           + QStringLiteral(")\nVALUES (:cdDocum, ") + params(kDeliveryColumns) + QLatin1Char(')');
}

// Shorthand for a field that the query is known to have, as the result is dereferenced without a
// test. Where a field may be absent, the code calls FindField and checks for null instead.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TOutCardNewForm::TOutCardNewForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("OutCardNewForm"));
    resize(1000, 680);
    CardQ->setSQL(kHeaderSelect);
    // The setters take lists of lines, so the script is split at the line breaks; this keeps every
    // ^ separator on a line of its own.
    CardUpd->setModifySQL(headerModify().split(QLatin1Char('\n')));
    CardUpd->setInsertSQL(headerInsert().split(QLatin1Char('\n')));
    CardUpd->setDeleteSQL(HeaderDeleteSql());
    // Parameters are bound after setSQL because they are looked up by the names used in that text.
    // The kinds stay fixed for the life of the form, while the lines' flCut is set again in Init.
    CardQ->ParamByName(QStringLiteral("ParamList")).setAsString(kHeaderParamKinds);
    ListQ->setSQL(kLinesSelect);
    ListQ->ParamByName(QStringLiteral("ParamList")).setAsString(kLineParamKinds);
    ListQ->ParamByName(QStringLiteral("flCut")).setAsInteger(1);
    BuildMenus();
    BuildHeader();
    BuildLineControls();
}

TOutCardNewForm::~TOutCardNewForm()
{
    // The line calculator goes first, while the form's controls and queries still exist.
    LineCalculator.reset();
    // The handlers capture this form, so they are taken off before it goes away. A field changed
    // later would otherwise call into a destroyed object.
    for (const auto &[field, id] : m_headerHandlers)
        field->removeChangeHandler(id);
}

QString TOutCardNewForm::KindCaption() const
{
    return QStringLiteral("Расходная накладная");
}

// Gives 0 while the header is closed or empty, so callers can ask for settings at any moment; the
// lookup then runs for firm 0.
int TOutCardNewForm::HeaderFirm() const
{
    return CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDCLIENTSELF").AsInteger() : 0;
}

// Looks the option up for the header's firm and date, so the answer can differ between documents.
// Without a settings object the caller's default is returned.
bool TOutCardNewForm::HeaderOption(const QString &Section, const QString &Key, bool Default) const
{
    return shell::DBIni ? shell::DBIni->GetOptBool(HeaderFirm(), 0, HeaderDateText(), Section, Key, Default) : Default;
}

// Runs one statement in a transaction of its own. The map's keys must be the parameter names used
// in the SQL. If binding or execution throws, the commit is not reached and the error goes on to
// the caller.
void TOutCardNewForm::ExecBound(const QString &Sql, const QVariantMap &Values)
{
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(Sql);
    for (auto it = Values.begin(); it != Values.end(); ++it)
        q.ParamByName(it.key()).setValue(it.value());
    q.ExecSQL();
    tr.commit();
}

void TOutCardNewForm::BuildMenus()
{
    MainMI->addSeparator();
    // Creates a named action whose click runs through ui::guarded with this form as owner. The
    // callback is moved into the connection, so it lives as long as the connection does. The
    // action is returned for callers that keep it or give it a shortcut.
    const auto item = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> click) {
        auto *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, click = std::move(click)] { ui::guarded(click, this); });
        return a;
    };
    SendToMI = item(MainMI, "SendToMI", QStringLiteral("Отправить"), [this] { SendToMIClick(false); });
    SendToMI->setShortcut(QKeySequence(Qt::Key_F5));
    SendBackMI = item(MainMI, "SendBackMI", QStringLiteral("Возврат..."), [this] { SendToMIClick(true); });
    AlcWayLossesItm =
        item(MainMI, "AlcWayLossesItm", QStringLiteral("По заявке.."), [this] { AlcWayLossesItmClick(); });
    KvitMI = item(MainMI, "KvitMI", QStringLiteral("Квитанция"), [this] { KvitMIClick(); });
    MainMI->addSeparator();
    // "Сохранить" stays the first menu's last item.
    MainMI->removeAction(SaveMI);
    MainMI->addAction(SaveMI);

    auto *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    refs->setObjectName(QStringLiteral("RefMI"));
    CurrencyMI = item(refs, "CurrencyMI", QStringLiteral("Курсы валют"), [] { views::ShowCurrencyRates(); });

    // "В набор/рубку" heads the switches.
    ToCutMI = new QAction(QStringLiteral("В набор/рубку"), StateMI);
    ToCutMI->setObjectName(QStringLiteral("ToCutMI"));
    ToCutMI->setCheckable(true);
    StateMI->insertAction(UpdateAbleMI, ToCutMI);
    // Qt flips the tick of a checkable action on each click, whatever ToggleOption then does. The
    // second call sets the tick again from OPTIONS when a header row is loaded, so the menu shows
    // the stored flag and not just the click.
    connect(ToCutMI, &QAction::triggered, this, [this] {
        ui::guarded([this] { ToggleOption(kOptCut); }, this);
        ui::guarded([this] { RefreshStateMenus(); }, this);
    });

    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    QMenu *word = PrintMI->addMenu(QStringLiteral("В Word"));
    word->setObjectName(QStringLiteral("WordMI"));
    // The template name is kept as the action's data, and PrintMIClick and TemplateHint read it
    // from there. A new print form therefore needs only one more call of this lambda.
    const auto print = [&](const char *name, const QString &caption, const char *hint) {
        QAction *a = word->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setData(QLatin1String(hint));
        connect(a, &QAction::triggered, this, [this, a] { ui::guarded([&] { PrintMIClick(a); }, this); });
        return a;
    };
    // Only this action is kept in a member, because PrintMIClick compares against it to choose
    // between the plain and the discount template.
    SimpleNaklOut2MI = print("SimpleNaklOut2MI", QStringLiteral("Простая накладная"), "SimpleNaklOut2");
    print("SimpleNaklOutMI", QStringLiteral("Простая накладная (для аптек)"), "SimpleNaklOut");
    print("SimpleNaklOutBarCodeMI", QStringLiteral("Простая накладная (со штрих-кодом)"), "SimpleNaklOutBarCode");

    LoadFromZakazMI = new QAction(QStringLiteral("Загрузить из заказа.."), this);
    LoadFromZakazMI->setObjectName(QStringLiteral("LoadFromZakazMI"));
    menuBar()->addAction(LoadFromZakazMI);
    connect(LoadFromZakazMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { LoadFromZakazMIClick(); }, this); });

    CorrectMI = menuBar()->addMenu(QStringLiteral("Корректировка"));
    CorrectMI->setObjectName(QStringLiteral("CorrectMI"));
    item(CorrectMI, "DoCorrectMI", QStringLiteral("Выполнить корректировку"), [this] { DoCorrectMIClick(); });
    item(CorrectMI, "DoCorrect2MI", QStringLiteral("Выполнить корректировку (Метод №2)"),
         [this] { DoCorrect2MIClick(); });
    CorrectMI->addSeparator();
    item(CorrectMI, "CancelCorrectMI", QStringLiteral("Отменить корректировку"), [this] { CancelCorrectMIClick(); });

    AddRateAndPanelsMenus();

    TemporaryDiffMI = new QMenu(QStringLiteral("Вид расходов по НУ"), this);
    TemporaryDiffMI->setObjectName(QStringLiteral("TemporaryDiffMI"));
    menuBar()->insertMenu(PanelsMI->menuAction(), TemporaryDiffMI);
    // An action group is exclusive by default, so ticking one of the three kinds unticks the
    // others.
    auto *group = new QActionGroup(TemporaryDiffMI);
    const auto diff = [&](const char *name, const QString &caption, int value) {
        QAction *a = TemporaryDiffMI->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        group->addAction(a);
        // The ticks are refreshed after the guarded call, so with a loaded header they follow the
        // field's value and not merely the item that was clicked.
        connect(a, &QAction::triggered, this, [this, value] {
            ui::guarded([&] { TDiffConstMIClick(value); }, this);
            ShowTempDiff();
        });
        return a;
    };
    TDiffConstMI = diff("TDiffConstMI", QStringLiteral("Прямые"), 0);
    TDiffTempMI = diff("TDiffTempMI", QStringLiteral("Косвенные"), 1);
    TDiffIgnoreMI = diff("TDiffIgnoreMI", QStringLiteral("Не учитывать НУ"), 2);
    if (HelpMI)
        HelpMI->setText(QStringLiteral("Расходная накладная"));
    // The card's menus after the first one in this order, the help last.
    QMenuBar *bar = menuBar();
    // Each listed action is taken off and appended in turn, which leaves them in this order behind
    // the unlisted ones. With a bar of A, B, C and a list of C, B the steps give A, B, C and then
    // A, C, B. A null action, or one that is not on the bar, is skipped, so the loop never adds a
    // menu that was not there.
    for (QAction *item : {refs->menuAction(), StateMI->menuAction(), PrintMI->menuAction(), LoadFromZakazMI,
                          CorrectMI->menuAction(), SetKursMI, TemporaryDiffMI->menuAction(), PanelsMI->menuAction(),
                          HelpMainMI ? HelpMainMI->menuAction() : nullptr}) {
        if (!item || !bar->actions().contains(item))
            continue;
        bar->removeAction(item);
        bar->addAction(item);
    }
}

void TOutCardNewForm::BuildHeader()
{
    const auto edit = [this](QWidget *panel, data::DataSource *source, const char *name, const char *field) {
        return MakeEdit(panel, source, name, field);
    };
    const auto date = [this](QWidget *panel, data::DataSource *source, const char *name, const char *field,
                             bool withTime) { return MakeDateEdit(panel, source, name, field, withTime); };
    const auto context = [this](const char *name, const QString &fields) {
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        if (!fields.isEmpty())
            c->SetFieldList({fields});
        return c;
    };
    const auto reference = [this](QWidget *panel, const char *name, const QString &caption, const char *refName,
                                  const char *kind, const char *key, const char *value, controls::TobContext *ctx) {
        return MakeReference(panel, name, caption, refName, kind, key, value, ctx);
    };
    // The three account contexts differ in the header field on the left. Each goes to the matching
    // editor below: cdAccountClient to the buyer, cdAccountClientSelf to the supplier,
    // cdAccountClientWill to the payer. Mixing them up would tie one party's account to another
    // party's field.
    auto *accountC = context("AccountC", QStringLiteral("cdAccountClient=cdAccount"));
    auto *accountSelfC = context("AccountSelfC", QStringLiteral("cdAccountClientSelf=cdAccount"));
    auto *payerC = context("AccountClientWillCtx", QStringLiteral("cdAccountClientWill=cdAccount"));
    auto *dogovCtx = context("DogovCtx", QString());
    // The contract reference gets its context from the header itself: document type, date, buyer
    // and firm are taken as expressions over CardQ, so the choice depends on the current header
    // values.
    for (const char *field : {"CDSIGNDOCUM", "DOCDATE", "CDCLIENT", "CDCLIENTSELF"}) {
        controls::TobContextItem &i = dogovCtx->Items().Add(QLatin1String(field));
        i.SetDataSet(CardQ);
        i.SetExpression(QLatin1String(field));
    }

    HeaderPanel->setToolTip(QStringLiteral("Основная"));
    // The main panel is numbered by hand, as it already exists; the two panels made below pass 2
    // and 3 to ToolPanel.
    HeaderPanel->setProperty(kTagProperty, 1);
    PanelGrid main(HeaderPanel);
    main.add(QStringLiteral("Расход №"), edit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("Дата"), date(HeaderPanel, CardDS, "DocDateDBE", "DOCDATE", false));
    main.add(QStringLiteral("Статус расхода"), MakeSignStateLookup(HeaderPanel));
    auto *completion = new QWidget(HeaderPanel);
    auto *completionRow = new QHBoxLayout(completion);
    completionRow->setContentsMargins(0, 0, 0, 0);
    ComplDateL = new QLabel(QStringLiteral("до"), completion);
    ComplDateL->setObjectName(QStringLiteral("ComplDateL"));
    // Unlike its neighbours this editor is bound to ListDS, so it shows and edits the completion
    // date of the current line, not one of the header. It stays hidden until DSDataChange finds
    // the header in the state that has a completion date.
    ComplDateDBE = date(completion, ListDS, "ComplDateDBE", "COMPLETEDDATE", false);
    completionRow->addWidget(ComplDateL);
    completionRow->addWidget(ComplDateDBE, 1);
    main.add(QString(), completion);
    ComplDateL->setVisible(false);
    ComplDateDBE->setVisible(false);
    CodeE = new QLineEdit(HeaderPanel);
    CodeE->setObjectName(QStringLiteral("CodeE"));
    CodeE->setReadOnly(true);
    // The document key is for reading and copying only: the box takes focus by a click but is
    // passed over by the Tab key.
    CodeE->setFocusPolicy(Qt::ClickFocus);
    main.add(QStringLiteral("Код"), CodeE);
    main.add(QString(), edit(HeaderPanel, CardDS, "UserNameCompleteE", "USERNAMECOMPLETE"));
    ClientSelfRE = reference(HeaderPanel, "ClientSelfRE", QStringLiteral("Поставщик   "), "FirmRef", "Firm",
                             "CDCLIENTSELF", "CLIENTSELF", accountSelfC);
    main.addWide(ClientSelfRE);
    ClientRE = reference(HeaderPanel, "ClientRE", QStringLiteral("Покупатель  "), "ClientRef", "Common", "CDCLIENT",
                         "CLIENT", accountC);
    main.addWide(ClientRE);
    GoodsOutRE = reference(HeaderPanel, "GoodsOutRE", QStringLiteral("Грузоотправит. "), "ClientRef", "GoodsOut",
                           "CDGOODSOUT", "GOODSOUT", nullptr);
    main.addWide(GoodsOutRE);
    GoodsInRE = reference(HeaderPanel, "GoodsInRE", QStringLiteral("Грузополучат.   "), "ClientRef", "GoodsIn",
                          "CDGOODSIN", "GOODSIN", nullptr);
    main.addWide(GoodsInRE);
    DogovorE = reference(HeaderPanel, "DogovorE", QStringLiteral("Договор        "), "DogovorRef", "", "CDDOCUMDOG",
                         "DOGOVNAMED", dogovCtx);
    main.addWide(DogovorE);
    PayerE = reference(HeaderPanel, "PayerE", QStringLiteral("Плательщик     "), "ClientRef", "", "CDCLIENTWILL",
                       "CLIENTWILL", payerC);
    main.addWide(PayerE);

    // The panel's parent must have a vertical box layout, because the cast does not check it. The
    // new panels are inserted straight after the header: with the header at 0, delivery goes to 1
    // and the additional panel to 2.
    auto *layout = static_cast<QVBoxLayout *>(HeaderPanel->parentWidget()->layout());
    int at = layout->indexOf(HeaderPanel) + 1;

    DeliveryP = ToolPanel(HeaderPanel->parentWidget(), "DeliveryP", QStringLiteral("Доставка"), 2);
    PanelGrid delivery(DeliveryP);
    MainAddRE = reference(DeliveryP, "MainAddRE", QStringLiteral("Номенкл.     "), "MainRef", "", "CDMAINADD",
                          "MAINADD", nullptr);
    delivery.addWide(MainAddRE);
    delivery.add(QStringLiteral("Документ"), edit(DeliveryP, CardDS, "DocumentE", "DOCUMENT"), true);
    // The flag is shared with the CDSIGNSUPPLY handler in HeaderFieldHandlers. While it is set,
    // that handler leaves the combo box alone, so the two do not answer each other.
    SignSupplyCB = MakeSignSupplyCombo(DeliveryP, m_settingSupply);
    delivery.add(QStringLiteral("Вид доставки"), SignSupplyCB);
    AutoFirmRE = reference(DeliveryP, "AutoFirmRE", QStringLiteral("Автопредпр.      "), "ClientRef", "",
                           "CDCLIENTAUTOFIRM", "CLIENTAUTOFIRM", nullptr);
    delivery.addWide(AutoFirmRE);
    auto *autoBtn = new QPushButton(QStringLiteral("Автомобиль"), DeliveryP);
    autoBtn->setObjectName(QStringLiteral("SelectAutoBtn"));
    SelectAutoBtn = autoBtn;
    connect(autoBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SelectAutoBtnClick(); }, this); });
    delivery.add(QString(), autoBtn);
    delivery.add(QStringLiteral("Автомобиль"), edit(DeliveryP, CardDS, "CarE", "CAR"));
    delivery.add(QStringLiteral("Вагон"), edit(DeliveryP, CardDS, "TruckE", "TRUCK"));
    delivery.add(QStringLiteral("Масса"), edit(DeliveryP, CardDS, "MassaE", "PS0"));
    delivery.add(QStringLiteral("Через кого"), edit(DeliveryP, CardDS, "ThroughNameE", "THROUGHNAME"));
    delivery.add(QStringLiteral("дата к"), date(DeliveryP, CardDS, "RealDateDBE", "REALDATE", true));
    delivery.add(QStringLiteral("Гос.номер"), edit(DeliveryP, CardDS, "CarStateNumberE", "CARSTATENUMBER"));
    delivery.add(QStringLiteral("Пр.на отгр."), edit(DeliveryP, CardDS, "PackE", "PACK"));
    delivery.add(QStringLiteral("Затребовал"), edit(DeliveryP, CardDS, "DemandNameE", "DEMANDNAME"));
    delivery.add(QStringLiteral("Кол-во мест"), edit(DeliveryP, CardDS, "PlaceHowManyE", "PLACEHOWMANY"));
    delivery.add(QStringLiteral("Ф.И.О. "), edit(DeliveryP, CardDS, "FioE", "FIO"));
    delivery.add(QStringLiteral("Пут.лист"), edit(DeliveryP, CardDS, "RoadPaperE", "ROADPAPER"));
    delivery.add(QStringLiteral("Разрешил"), edit(DeliveryP, CardDS, "AllowNameE", "ALLOWNAME"));
    delivery.add(QStringLiteral("Гр.накл"), edit(DeliveryP, CardDS, "GoodsOrderE", "GOODSORDER"));
    delivery.add(QStringLiteral("Водитель"), edit(DeliveryP, CardDS, "HumanNameE", "HUMANNAME"));
    delivery.add(QStringLiteral("№ зак-нар"), edit(DeliveryP, CardDS, "DocNumber2E", "DOCNUMBER2"));
    delivery.add(QStringLiteral("Дата зак-нар"), date(DeliveryP, CardDS, "DocDate2DBE", "DOCDATE2", false));
    delivery.add(QStringLiteral("Комментарий"), edit(DeliveryP, CardDS, "CommentE", "COMMENT"), true);
    layout->insertWidget(at++, DeliveryP);

    AdditionalP = ToolPanel(HeaderPanel->parentWidget(), "AdditionalP", QStringLiteral("Дополнительная"), 3);
    PanelGrid additional(AdditionalP);
    MoneyE = reference(AdditionalP, "MoneyE", QStringLiteral("Валюта"), "MoneyRef", "", "CDMONEY", "MONEY", nullptr);
    additional.addWide(MoneyE);
    additional.add(QStringLiteral("Курс"), edit(AdditionalP, CardDS, "MoneyRateE", "MONEYRATEOBR"));
    CustomPercentDBE = edit(AdditionalP, CardDS, "CustomPercentDBE", "CUSTOM_PERCENT");
    additional.add(QStringLiteral("Скидка, %"), CustomPercentDBE);
    auto *corr = new QPushButton(QStringLiteral("Коррект."), AdditionalP);
    corr->setObjectName(QStringLiteral("CorrBtn"));
    corr->setFocusPolicy(Qt::NoFocus);
    CorrBtn = corr;
    connect(corr, &QPushButton::clicked, this, [this] { ui::guarded([this] { CorrBtnClick(); }, this); });
    additional.add(QString(), corr);
    ShowInRepCB = new QCheckBox(QStringLiteral("НЕ ВКЛ в отчет"), AdditionalP);
    ShowInRepCB->setObjectName(QStringLiteral("ShowInRepCB"));
    // Hidden from the start; Init shows it only when the setting SHOWINREPCB is on for the firm in
    // StoreVars.
    ShowInRepCB->setVisible(false);
    connect(ShowInRepCB, &QCheckBox::clicked, this, [this] { ui::guarded([this] { ShowInRepCBClick(); }, this); });
    additional.add(QString(), ShowInRepCB);
    layout->insertWidget(at, AdditionalP);
}

void TOutCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    // The document's key, the lines' cut and the settings the defaults read
    // are known before the header opens (and inserts its defaults).
    if (shell::DBIni) {
        // Kept as the fallback price kind: CardQAfterInsert, Init and the buyer's change handler
        // use it when the buyer has no kind of their own.
        TypePriceOut = shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("TypePriceOut"), 0);
        SignDef = shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("SignDef"), 0);
        NotInsertWithoutRest =
            shell::DBIni->ReadBool(QStringLiteral("General"), QStringLiteral("NotInsertWithoutRest"), false);
    }
    // One right governs both the button and the menu. Hiding the button also disables F11, since
    // KeyDown clicks it only when it is visible.
    const bool corrections = shell::HasRight(kRightCorrect);
    CorrBtn->setVisible(corrections);
    CorrectMI->menuAction()->setVisible(corrections);
    ListQ->ParamByName(QStringLiteral("flCut")).setAsInteger(FlCut());
    // The base call opens the data, and for a new document the defaults are filled in during it.
    // The code below therefore reads CardQ and ListQ in their opened state and must stay after it.
    TTradeCardForm::Init(SelectMode, Cancel);

    std::vector<controls::TKivColumnDesc> columns;
    struct Column
    {
        const char *field;
        const char *caption;
        const char *format;
        bool shown = true;
    };
    // The order here is the initial order of the grid's columns. An empty format sets no display
    // format, and the shown flag feeds both visibility and printing, so the discount column starts
    // out hidden and unprinted.
    static const Column kColumns[] = {
        {"LINEPOS", "№ п/п", ""},
        {"CDMAIN", "Код ном.", ""},
        {"OBOZN", "Наименование", ""},
        {"VERSIONNAME", "Версия", ""},
        {"BARCODE", "Штрих код", ""},
        {"MSH", "Ед. изм.", ""},
        {"MANUFACTURER", "Изготовитель", ""},
        {"DOCHOWMANYVISIBLE", "Кол. по док.", "#0.00"},
        {"HOWMANYVISIBLE", "Кол - во", "#0.0000"},
        {"PRICESCFVISIBLE", "Цена б/ндс", "#0.00"},
        {"PRICEVISIBLE", "Цена с ндс", "#0.00"},
        {"SUMMASCFVISIBLE", "Сумм б.ндс", "#0.00"},
        {"SUMMABOOKSELF", "Собственная учет. сумма.", ",0.00"},
        {"SUMMABOOK", "Учет. сумма", ",0.00"},
        {"NDS_P", "НДС %", ""},
        {"SUMMNDSVISIBLE", "Сумм.ндс", "#0.00"},
        {"SUMMAVISIBLE", "Сумма", "#0.00"},
        {"DEBET", "Дебет", ""},
        {"CREDIT", "Кредит", ""},
        {"ECONOMY", "Хоз. операция", ""},
        {"ECONOMYTYPE", "Тип операции", ""},
        {"PROD_P", "НСП %", ""},
        {"SUMMPRODVISIBLE", "сумм. нсп", "#0.00"},
        {"REST", "Остаток", "#0.0000#####"},
        {"RESERVED", "Зарезервировано", ""},
        {"CDMOVEPARENT", "Код род", ""},
        {"CDMOVEPARENTNEED", "Код род. т.", ""},
        {"COUNTRY", "Страна", ""},
        {"CUSTOMDECL", "№ тамож. д.", ""},
        {"DATE_EXPIRE", "Дата окончания срока годности", "dd.mm.yyyy"},
        {"DISCOUNT", "Скидка", "#0.00", false},
    };
    for (const Column &c : kColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        // Captions hold Cyrillic text and must be decoded as UTF-8; the field names and formats
        // are plain ASCII, for which Latin-1 is enough.
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.Visible = c.shown;
        d.Printable = c.shown;
        columns.push_back(d);
    }
    ListKivGrid->SetColumns(columns);

    // The buyer's price kind for a header still being inserted.
    if (CardQ->State() == data::DataSetState::Insert) {
        // A kind of 0 means that the buyer has none. With TypePriceOut at 3, a buyer of kind 5
        // gives PRICENUM 5 and a buyer of kind 0 gives 3.
        const int priceNum = shell::GetClientPriceNum(F(CardQ, "CDCLIENT").AsInteger());
        F(CardQ, "PRICENUM").setAsInteger(priceNum != 0 ? priceNum : TypePriceOut);
    }
    // The firm's own switches: the report mark and the manual discount.
    const bool showInRep = shell::DBIni
                           && shell::DBIni->GetOptBool(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0, 0,
                                                       rtl::dateToStr(rtl::toDate(QDate::currentDate())),
                                                       QStringLiteral("VELNOR"), QStringLiteral("SHOWINREPCB"), false);
    ShowInRepCB->setVisible(showInRep);
    // A user outside the admin group can see the mark where it is switched on, but cannot change
    // it.
    ShowInRepCB->setEnabled(shell::isAdminGroup());
    const int manualDiscount =
        shell::DBIni ? shell::DBIni->GetOptInteger(HeaderFirm(), 0, HeaderDateText(), QStringLiteral("General"),
                                                   QStringLiteral("AllowManualDiscount"), 1)
                     : 1;
    // The value 0 forbids manual discounts; a missing setting counts as 1 and leaves them open.
    // The ban is set in three places: the header's percent editor, the grid column and the field
    // of the lines query. The column list is changed in a copy, so it has to be handed back to the
    // grid.
    if (manualDiscount == 0) {
        CustomPercentDBE->setReadOnly(true);
        std::vector<controls::TKivColumnDesc> cols = ListKivGrid->Columns();
        for (controls::TKivColumnDesc &c : cols)
            if (c.FieldName == QLatin1String("DISCOUNT"))
                c.ReadOnly = true;
        ListKivGrid->SetColumns(cols);
        if (data::Field *discount = ListQ->FindField(QStringLiteral("DISCOUNT")))
            discount->setReadOnly(true);
    }
    // Loading from an order is offered only where ZAKAZY is defined in the settings.
    LoadFromZakazMI->setVisible(shell::DBIni && shell::DBIni->IsDefined(QStringLiteral("ZAKAZY")));
    FillPriceKinds();
    RefreshSignStates();
    BuildPanelsMenu();
    RefreshStateMenus();
    ShowTempDiff();
    // The window only grows: at a height of 680 a size hint of 720 enlarges it to 720, while a
    // hint of 600 changes nothing. The width is kept.
    if (const int needed = sizeHint().height(); needed > height())
        resize(width(), needed);
}

// Fills a new header with defaults. The firm and the date come first, because the state, the price
// options and the firm's comment are looked up by them. The price kind and discount come after the
// buyer, since both depend on that client.
void TOutCardNewForm::CardQAfterInsert()
{
    F(CardQ, "CDSIGNDOCUM").setAsInteger(2);
    const int firm = NewHeaderFirmAndDate();
    QString firmName;
    shell::GetClientName(firm, firmName);
    // The name is a separate field from the key. A new row has not been read from the database, so
    // key and name are set as a pair here and for the buyer and consignee below.
    F(CardQ, "CLIENTSELF").setAsString(firmName);
    shell::tDBIniFile *ini = shell::DBIni;
    const QString dateText = HeaderDateText();
    // The firm's retail buyer until the user names one.
    F(CardQ, "CDCLIENT").setAsInteger(shell::cdClientRoznicaGlb);
    QString client;
    shell::GetClientName(shell::cdClientRoznicaGlb, client);
    F(CardQ, "CLIENT").setAsString(client);
    const int goodsIn = ini ? ini->ReadInteger(QStringLiteral("General"), QStringLiteral("cdOutGoodsIn"), 0) : 0;
    F(CardQ, "CDGOODSIN").setAsInteger(goodsIn);
    QString goodsInName;
    shell::GetClientName(goodsIn, goodsInName);
    F(CardQ, "GOODSIN").setAsString(goodsInName);
    // The default state may be configured by firm and date under the document type's key "2";
    // otherwise the printable state is used, so a new invoice can be printed.
    F(CardQ, "CDSIGNSTATE")
        .setAsInteger(ini ? ini->GetOptInteger(firm, 0, dateText, QStringLiteral("DOCUMSTATEDEF"), QStringLiteral("2"),
                                               kStatePrintable)
                          : kStatePrintable);
    QString comment = ini ? ini->ReadString(QStringLiteral("DefaultComments"),
                                            QStringLiteral("OutComment_") + QString::number(firm), QString())
                          : QString();
    // The firm's own text wins and the general one is only a fallback. For firm 7 the key
    // OutComment_7 is tried first, then OutComment; if both are empty, the comment stays empty.
    if (comment.isEmpty() && ini)
        comment = ini->ReadString(QStringLiteral("DefaultComments"), QStringLiteral("OutComment"), QString());
    F(CardQ, "COMMENT").setAsString(comment);
    for (const char *zero :
         {"cdSignSupply", "cdMainAdd", "Cd1", "cdEconomy", "cdClientEmployee", "cdSignDetail", "cdClientDiller",
          "cdPaymentType", "UpdateState", "ReportState", "DeleteState", "cdDocumParent", "cdDocumDog", "cdGoodsOut",
          "cdClientWill", "cdAccountClientWill", "cdAccountClient", "cdStoreGroup", "cdClientAutoFirm"})
        if (data::Field *f = CardQ->FindField(QLatin1String(zero)))
            f->setAsInteger(0);
    // This has to follow the loop above, which sets cdGoodsOut to 0 and would wipe the firm again.
    if (ini && ini->ReadBool(QStringLiteral("General"), QStringLiteral("New_Doc_GoodsOut_Is_ClientSelf"), false)) {
        F(CardQ, "CDGOODSOUT").setAsInteger(firm);
        F(CardQ, "GOODSOUT").setAsString(firmName);
    }
    F(CardQ, "MAINADD").setAsString(QStringLiteral("Нет"));
    F(CardQ, "cdClientSelfParent").setAsInteger(shell::cdClientSelfParentGlb);
    F(CardQ, "cdAccountClientSelf").setValue(shell::cdAccountClientSelfGlb.toQVariant());

    ApplyDocDateRule();
    F(CardQ, "REALDATE").setAsDateTime(rtl::toDateTime(QDateTime::currentDateTime()));
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    // Both rates start at 1, so they agree as a rate and its inverse until the currency changes.
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "MONEYRATEOBR").setAsFloat(1);
    F(CardQ, "PROD_P").setAsFloat(0);
    const int buyer = F(CardQ, "CDCLIENT").AsInteger();
    const int priceNum = shell::GetClientPriceNum(buyer);
    F(CardQ, "PRICENUM").setAsInteger(priceNum != 0 ? priceNum : TypePriceOut);
    F(CardQ, "CUSTOM_PERCENT").setAsFloat(shell::GetClientDiscountPercent(buyer));
    // Indirect expenses for tax accounting until the user says otherwise.
    F(CardQ, "FLTEMPDIFFNU").setAsInteger(1);
    // The date is read anew rather than taken from dateText, because ApplyDocDateRule has run in
    // between and the price settings depend on the date.
    const QString docDate = HeaderDateText();
    // The sum starts at 0 and each flag is added at most once, so adding works like setting bits.
    // Only a setting of exactly 1 counts. The cut flag is not set here, so a new document starts
    // without it.
    int options = 0;
    const auto opt = [&](const char *key) {
        return ini ? ini->GetOptInteger(firm, 0, docDate, QStringLiteral("PricesCalc"), QLatin1String(key), 0) : 0;
    };
    if (opt("RECALCFROMWONDS") == 1)
        options += kOptRecalcWithoutVat;
    if (opt("RECALCNDSINCLUDE") == 1)
        options += kOptVatInside;
    F(CardQ, "OPTIONS").setAsInteger(options);
    // The menus are set from the new row at the end, once OPTIONS and FLTEMPDIFFNU have their
    // values.
    RefreshStateMenus();
    ShowTempDiff();
}

void TOutCardNewForm::HeaderFieldHandlers()
{
    // CardQAfterOpen calls this on each opening, including the rereads after a save. Without the
    // flag the handlers would pile up and run several times for one change.
    if (m_fieldsHooked)
        return;
    m_fieldsHooked = true;
    // Attaches a guarded handler to a field, or does nothing when the query has no such field. The
    // field and the handler id are remembered together, as the destructor needs both to remove it.
    const auto hook = [this](const char *name, std::function<void()> body) {
        data::Field *field = CardQ->FindField(QLatin1String(name));
        if (!field)
            return;
        m_headerHandlers.emplace_back(
            field, field->addChangeHandler([this, body](data::Field &) { ui::guarded(body, this); }));
    };
    // A new buyer replaces the price kind and the discount with that client's values, so a
    // discount typed in earlier is overwritten. The handler also runs when code sets CDCLIENT, as
    // LoadFromZakazMIClick does.
    hook("CDCLIENT", [this] {
        const int buyer = F(CardQ, "CDCLIENT").AsInteger();
        const int priceNum = shell::GetClientPriceNum(buyer);
        F(CardQ, "PRICENUM").setAsInteger(priceNum != 0 ? priceNum : TypePriceOut);
        F(CardQ, "CUSTOM_PERCENT").setAsFloat(shell::GetClientDiscountPercent(buyer));
    });
    // The rate is looked up for the date in REALDATE, or with an empty date text when that is
    // null.
    hook("CDMONEY", [this] {
        const data::Field &real = F(CardQ, "REALDATE");
        const double rate = shell::GetMoneyRate(F(CardQ, "CDMONEY").AsInteger(),
                                                real.IsNull() ? QString() : rtl::dateToStr(real.AsDateTime()));
        // The test prevents a division by zero and keeps the previous rates when none is found. A
        // rate of 80 is stored as MONEYRATE 80 and MONEYRATEOBR 0.0125, the inverse that the rate
        // editor shows.
        if (rate > 0) {
            F(CardQ, "MONEYRATE").setAsFloat(rate);
            F(CardQ, "MONEYRATEOBR").setAsFloat(1 / rate);
        }
    });
    // A private buyer is named by the full name as it is typed.
    const auto privateName = [this] {
        const QString fio = F(CardQ, "FIO").AsString();
        if (F(CardQ, "CDSIGNCLIENT").AsInteger() == 11 && !fio.trimmed().isEmpty())
            F(CardQ, "CLIENT").setAsString(fio);
    };
    // The rule hangs on both fields because either may be filled last. It writes only CLIENT,
    // which has no handler here, so it does not set itself off again.
    hook("CDSIGNCLIENT", privateName);
    hook("FIO", privateName);
    // Carries a change of the field to the combo box, whose index is the field's value.
    hook("CDSIGNSUPPLY", [this] {
        if (!m_settingSupply)
            SignSupplyCB->setCurrentIndex(F(CardQ, "CDSIGNSUPPLY").AsInteger());
    });
}

// Runs after each opening of the header and brings the things outside the data-bound editors in
// line with the row: the view's parent key, menus, states, the supply combo and the report mark.
void TOutCardNewForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    BindRateField();
    HeaderFieldHandlers();
    if (views::TDocument *document = Document(); document && !CardQ->IsEmpty())
        document->setParentID(F(CardQ, "CDDOCUMPARENT").AsInteger());
    RefreshStateMenus();
    ShowTempDiff();
    RefreshSignStates();
    if (!CardQ->IsEmpty()) {
        PrintMI->setEnabled(F(CardQ, "CDSIGNSTATE").AsInteger() == kStatePrintable
                            || shell::HasRight(kRightPrintAnyState));
        // Setting the index only shows what was loaded. With its signals on, the combo box would
        // report it like a user's choice.
        const QSignalBlocker quiet(SignSupplyCB);
        SignSupplyCB->setCurrentIndex(F(CardQ, "CDSIGNSUPPLY").AsInteger());
        // The box is connected through clicked, which setChecked does not emit, so loading a
        // document does not run ShowInRepCBClick. Any text other than 1, an empty one included,
        // counts as not ticked.
        ShowInRepCB->setChecked(F(CardQ, "PS1").AsString().trimmed() == QLatin1String("1"));
    }
}

// Writes the mark as the text 1 or 0 into PS1, which goes to the database with the header's
// parameters on saving. Ticking a mark that is already 1 returns early, so the header is not put
// into edit state for nothing.
void TOutCardNewForm::ShowInRepCBClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const bool ticked = ShowInRepCB->isChecked();
    if (ticked && F(CardQ, "PS1").AsString().trimmed() == QLatin1String("1"))
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    F(CardQ, "PS1").setAsString(ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

void TOutCardNewForm::RefreshStateMenus()
{
    TTradeCardForm::RefreshStateMenus();
    // Only the cut bit is tested, so the other flags in OPTIONS do not matter. setChecked does not
    // emit triggered, so this refresh cannot start ToggleOption again.
    if (ToCutMI && CardQ->Active() && !CardQ->IsEmpty())
        ToCutMI->setChecked(F(CardQ, "OPTIONS").AsInteger() & kOptCut);
}

// Shows the tax expense kind as ticks: 0, 1 and 2 stand for the three items in their menu order.
// The whole menu is hidden when the header query has no such field, and the ticks are left alone
// while there is no row.
void TOutCardNewForm::ShowTempDiff()
{
    data::Field *field = CardQ->FindField(QStringLiteral("FLTEMPDIFFNU"));
    TemporaryDiffMI->menuAction()->setVisible(field != nullptr);
    if (!field || !CardQ->Active() || CardQ->IsEmpty())
        return;
    const int value = field->AsInteger();
    TDiffConstMI->setChecked(value == 0);
    TDiffTempMI->setChecked(value == 1);
    TDiffIgnoreMI->setChecked(value == 2);
}

// Serves all three items of the menu; Value is the number that the clicked item was created with.
// The dataset must be in edit or insert state before a field is written, hence the check before
// the assignment.
void TOutCardNewForm::TDiffConstMIClick(int Value)
{
    if (!CardQ->Active() || CardQ->IsEmpty() || !CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")))
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    F(CardQ, "FLTEMPDIFFNU").setAsInteger(Value);
}

// Keeps the controls that are not bound to data in step with the current header row and line. The
// base class handles the change first; then the two branches treat the sources separately, since a
// move between lines needs no work on the header.
void TOutCardNewForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    if (Source == CardDS && CardQ->Active() && !CardQ->IsEmpty()) {
        ShowSignState();
        CodeE->setText(F(CardQ, "CDDOCUM").AsString());
        const bool completion = F(CardQ, "CDSIGNSTATE").AsInteger() == kStateWithCompletionDate;
        ComplDateL->setVisible(completion);
        ComplDateDBE->setVisible(completion);
        // The shared variables are written again on every header change, so code that reads them
        // later gets this document's key, date, type and firm. With several cards open, the one
        // whose header changed last has written them.
        shell::TVariantMap &vars = GlbRec().Vars;
        vars.SetValue(QStringLiteral("cdDocum"), rtl::Variant(DocumentKey()));
        vars.SetValue(QStringLiteral("DocDate"), rtl::Variant(HeaderDateText()));
        vars.SetValue(QStringLiteral("cdSignDocum"), rtl::Variant(F(CardQ, "CDSIGNDOCUM").AsInteger()));
        vars.SetValue(QStringLiteral("cdClientSelf"), rtl::Variant(HeaderFirm()));
    }
    if (Source == ListDS) {
        // A locked document's lines change through no button, nor its key.
        const bool linkable = LineLinkable();
        const bool open = linkable && !IsLocked();
        EditBtn->setEnabled(open);
        CancelLinksBtn->setEnabled(open);
        // Linking needs more than an unlocked, linkable line: the fact lines must be switched on
        // as well.
        PrcBtn->setEnabled(open && ShowFactLinesBtn->isChecked());
        if (linkable) {
            // CDMOVEPARENTNEED of 0 means that the line has no link yet, so the button offers to
            // make one and gets Tag 2. Any other value offers to cancel the link and gives Tag 1.
            // Tooltip and Tag must change together, or the button would announce one action while
            // carrying the mark of the other.
            const bool linked = F(ListQ, "CDMOVEPARENTNEED").AsInteger() != 0;
            PrcBtn->setToolTip(linked ? QStringLiteral("Отменить связь (F9)")
                                      : QStringLiteral("Связать с приходом (F9)"));
            PrcBtn->setProperty(kTagProperty, linked ? 1 : 2);
        }
        if (ListQ->Active() && !ListQ->IsEmpty()) {
            // The caption follows the current line: CDCALC 100 offers to undo the correction, any
            // other value to make one.
            CorrBtn->setText(F(ListQ, "CDCALC").AsInteger() == 100 ? QStringLiteral("Отм. корр.")
                                                                   : QStringLiteral("Коррект."));
            LineReportVariables();
        }
    }
}

bool TOutCardNewForm::Save()
{
    return TTradeCardForm::Save();
}

void TOutCardNewForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // F9 and F11 are the shortcuts of their buttons: inert while disabled.
    QAbstractButton *target = Key == Qt::Key_F9 ? PrcBtn : Key == Qt::Key_F11 ? CorrBtn : nullptr;
    if (!target) {
        TTradeCardForm::KeyDown(Key, Shift);
        return;
    }
    // The key is marked as used even when its button is disabled or hidden, and the base class is
    // not asked either. F9 and F11 therefore never do anything else on this card.
    Key = 0;
    if (target->isEnabled() && target->isVisibleTo(this))
        target->click();
}

void TOutCardNewForm::LoadSettings(const controls::XmlNode &Node)
{
    TTradeCardForm::LoadSettings(Node);
    // The stored number is the reverse of the button: 0 means pressed and 1 means not. A layout
    // without the entry reads as 1, so the button starts released. SaveSettings writes with the
    // same reversal, and the two must be changed together.
    ShowFactLinesBtn->setChecked(controls::ReadXmlInt(Node, QStringLiteral("ShowFactLines"), 1) == 0);
}

void TOutCardNewForm::SaveSettings(controls::XmlNode &Node)
{
    TTradeCardForm::SaveSettings(Node);
    controls::WriteXmlInt(Node, QStringLiteral("ShowFactLines"), ShowFactLinesBtn->isChecked() ? 0 : 1);
}

void TOutCardNewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // This notice names a document and one of its lines; the card moves to that line only if the
    // document is its own and the lines are open.
    if (Message.code() == 10 && Message.payload().canConvert<ui::MoveAndDocum>()) {
        const auto line = Message.payload().value<ui::MoveAndDocum>();
        if (line.cdDocum == DocumentKey() && ListQ->Active())
            ListQ->Locate(QStringLiteral("cdMove"), line.cdMove);
    } else if (Message.code() == 13 && Message.payload().toInt() == DocumentKey() && DocumentKey() > 0) {
        // Rereads the card when the notice carries its key. The test for a key above 0 matters
        // because a payload that is no number converts to 0 and would otherwise match an unsaved
        // card.
        Refresh(true);
    }
    // The base class gets every message, including those handled above.
    TTradeCardForm::WMViewNotify(Message);
}

// Copies the invoice into a new document, either for the receiving side or as a return. The card
// is saved first so that the copy includes the latest edits, and a document that already has a
// child is refused. After the user confirms, the copy is made and then gets its date.
void TOutCardNewForm::SendToMIClick(bool Return)
{
    SaveAndRefresh();
    const int document = DocumentKey();
    if (shell::HasChildDocum(document, 1)) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Документ уже был отправлен."));
        return;
    }
    if (shell::Confirm(QStringLiteral("Отправить документ?")) != ui::Button::Yes)
        return;
    const int buyer = F(CardQ, "CDCLIENT").AsInteger();
    QVariant sign;
    shell::SelectValue(QStringLiteral("select cdSignClient from ClientRef where cdClient = :K"), sign,
                       {{QStringLiteral("K"), buyer}});
    // Sending needs a buyer whose client kind is 3 or 4, or 1 when the option EMPLOYEERSAREFIRM is
    // on for the header's firm. Kind 2, for example, is refused. A return skips this test,
    // whatever the buyer is.
    const int s = sign.toInt();
    const bool employeeFirm =
        s == 1 && HeaderOption(QStringLiteral("GENERAL"), QStringLiteral("EMPLOYEERSAREFIRM"), false);
    if (s != 3 && s != 4 && !employeeFirm && !Return) {
        shell::ErrorBox(QStringLiteral("Для заданного получателя копирование невозможно."));
        return;
    }
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    int n = shell::DBIni ? shell::DBIni->GetOptInteger(buyer, 0, HeaderDateText(), QStringLiteral("GENERAL"),
                                                       QStringLiteral("CSDOCNUMBER_OUT"), 2)
                         : 2;
    // The setting is capped at 2 before it is added to 10 in the call below: a setting of 5 acts
    // as 2 and passes 12, a setting of 1 passes 11. A return passes 1 and ignores the setting.
    n = std::min(n, 2);
    int copy = 0;
    views::CopyDocument(document, 0, 1, 60, 1, 1, Return ? 1 : 10 + n, Return ? 1 : 0, copy);
    // The variable stays 0 unless CopyDocument puts a key into it, and then there is no row to
    // update.
    if (copy > 0) {
        data::Query q(db);
        if (Return) {
            // A return is dated today and its comment names the sale. The coalesce is needed
            // because in SQL joining text to a null gives null, which would lose the added note
            // for a document without a comment.
            q.setSQL(QStringLiteral("update DocumRef set DocDate = :D, Comment = coalesce(Comment, '') || :C "
                                    "where cdDocum = :K"));
            q.ParamByName(QStringLiteral("D")).setAsDateTime(rtl::toDate(QDate::currentDate()));
            q.ParamByName(QStringLiteral("C"))
                .setAsString(QStringLiteral(" (Возврат продажи № ") + F(CardQ, "DOCNUMBER").AsString().trimmed()
                             + QStringLiteral(" от ") + HeaderDateText() + QLatin1Char(')'));
        } else {
            // A document that is sent on keeps the date of the invoice it was copied from.
            q.setSQL(QStringLiteral("update DocumRef set DocDate = :D where cdDocum = :K"));
            q.ParamByName(QStringLiteral("D")).setAsDateTime(F(CardQ, "DOCDATE").AsDateTime());
        }
        q.ParamByName(QStringLiteral("K")).setAsInteger(copy);
        q.ExecSQL();
    }
    tr.commit();
}

void TOutCardNewForm::KvitMIClick()
{
    SaveBtnClick();
    const auto arrow = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The act may be registered as a view or as a call, and either is enough. With neither, the
    // user gets a message and nothing is opened. The card is already saved by then.
    if (!views::TEntryPoints::instance().HasView(QStringLiteral("TActCardDoc.CreateCopy"))
        && !views::TEntryPoints::instance().HasCall(QStringLiteral("TActCardDoc.CreateCopy"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    views::OpenChildAct(DocumentKey(), 80, true);
}

void TOutCardNewForm::SelectAutoBtnClick()
{
    // The company must be chosen first, because its key is the only argument that the car
    // selection receives.
    const int company = F(CardQ, "CDCLIENTAUTOFIRM").AsInteger();
    if (company == 0) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Сначала выберите автопредприятие."));
        return;
    }
    const QString entry = QStringLiteral("SelectClientAuto");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // The selection is reached by name through the entry points and answers with a map. An empty
    // map means that nothing was chosen, so the header is left untouched and does not enter edit
    // state.
    const QVariantMap car = views::TEntryPoints::instance().Invoke(entry, {company}).toMap();
    if (car.isEmpty())
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    F(CardQ, "CAR").setValue(car.value(QStringLiteral("MarkModel")));
    F(CardQ, "CARSTATENUMBER").setValue(car.value(QStringLiteral("StateNumber")));
    F(CardQ, "HUMANNAME").setValue(car.value(QStringLiteral("Driver")));
    // BuildHeader makes no editor for the car's price; it reaches the database through
    // kDeliveryColumns when the header is saved. A key missing from the map gives an empty value,
    // which replaces the old one.
    F(CardQ, "CARPRICE").setValue(car.value(QStringLiteral("Price")));
}

QString TOutCardNewForm::SimpleNaklTemplate() const
{
    // Halves to the even integer: a discount of 0.5 prints the plain form.
    const double rounded = std::nearbyint(F(CardQ, "CUSTOM_PERCENT").AsFloat());
    // A discount of 0.6 rounds to 1 and one of 1.5 to 2, so both print the discount form. A small
    // negative value such as -0.3 rounds to minus zero, which equals 0 and gives the plain form.
    return rounded != 0 ? QStringLiteral("SimpleNaklOut2Discount") : QStringLiteral("SimpleNaklOut2");
}

// Fills the target with exactly one row about the document's contract. The row is added even when
// there is no contract or the document is unsaved, so a print form finds the fields with empty
// values instead of no record.
void TOutCardNewForm::FillContract(data::MemDataSet &Target)
{
    Target.Close();
    // The fields are created once, so the same dataset can be filled again. Their order is fixed:
    // five texts, then the date, and the value lists below must follow it.
    if (Target.FieldCount() == 0) {
        for (const char *name : {"DOCNUMBER_DOG", "DOCUMENT_DOG", "COMMENT_DOG", "DOCDATETEXT", "DOGOVORTEXT"})
            Target.AddField(QLatin1String(name), data::FieldType::String, data::FieldKind::Data);
        Target.AddField(QStringLiteral("DOCDATE_DOG"), data::FieldType::DateTime, data::FieldKind::Data);
    }
    Target.Open();
    QVariantList row{QString(), QString(), QString(), QString(), QString(), QVariant()};
    if (DocumentKey() > 0) {
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(QStringLiteral("select DocDate_Dog, DocNumber_Dog, Document_Dog, Comment_Dog, DocDateText "
                                "from Get_Dogovor (:cdDocum) order by DocDate_Dog, DocNumber_Dog, Document_Dog, "
                                "Comment_Dog"));
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
        q.Open();
        // Only the first row is used, which by the sort order is the contract with the earliest
        // date. The query returns date, number, document, comment and date text, so the columns
        // are picked in the order 1, 2, 3, 4 and 0 to suit the target.
        if (!q.IsEmpty()) {
            const QString number = q.Fields(1)->AsString().trimmed();
            const QString date = q.Fields(4)->AsString().trimmed();
            row = {number,
                   q.Fields(2)->AsString(),
                   q.Fields(3)->AsString(),
                   date,
                   QStringLiteral(", договор № ") + number + QStringLiteral(" от ") + date,
                   q.Fields(0)->Value()};
        }
        q.Close();
        tr.commit();
    }
    Target.AppendRecord(row);
    Target.First();
}

// Makes the same choice as PrintMIClick, but recognises the action by its data. A null action goes
// on to the base class.
QString TOutCardNewForm::TemplateHint(QAction *Item) const
{
    return Item && Item->data().toString() == QLatin1String("SimpleNaklOut2") ? SimpleNaklTemplate()
                                                                              : TTradeCardForm::TemplateHint(Item);
}

void TOutCardNewForm::PrintMIClick(QAction *Item)
{
    const QString hint = Item == SimpleNaklOut2MI ? SimpleNaklTemplate() : Item->data().toString();
    // The print forms name the document's contract (its first by date) too.
    data::MemDataSet contract;
    // The contract is read at each print, so the form shows the current one and not the one from
    // an earlier print.
    FillContract(contract);
    report::WindowDataSets &sets = report::WindowDataSets::instance();
    const QString name = QStringLiteral("TradeCard.DogovorQ");
    sets.publish(name, contract);
    // The published dataset is a local variable. The guard is declared after it and so runs before
    // it is destroyed, which keeps the registry from holding a dead dataset, even when printing
    // throws.
    const auto withdraw = qScopeGuard([&] { sets.withdraw(name); });
    PrintTemplate(Item, hint);
}

// Loads lines into this invoice from an incoming one that the user picks. The list offers
// documents of type 1 within the working period, and the copying itself is done by a database
// procedure.
void TOutCardNewForm::AlcWayLossesItmClick()
{
    // The card's own closing check is used as a gate, so the action stops here when that check
    // says no.
    if (!CanClose())
        return;
    // The mirror incoming invoices: the buyer's, received from this firm.
    views::TKivSQLList list(this);
    list.SetSQL({QStringLiteral("select D.cdDocum, D.DocDate, D.DocNumber from DocumRef D"),
                 QStringLiteral("where D.DocDate between :FromDate and :ToDate and D.cdClientSelf = :cdClientSelf"),
                 QStringLiteral("  and D.cdClient = :cdClient and D.cdSignDocum = 1"),
                 QStringLiteral("order by D.DocDate, D.DocNumber")});
    list.SetFormCaption(QStringLiteral("Выберите приход"));
    list.SetReadOnly(true);
    list.SetKeyField(QStringLiteral("cdDocum"));
    list.SetViewField(QStringLiteral("cdDocum"));
    std::vector<controls::TKivColumnDesc> columns;
    for (const auto &[field, caption, format] :
         {std::tuple{"cdDocum", "Код док", ""}, {"DocNumber", "Номер", ""}, {"DocDate", "Дата", "dd.mm.yyyy"}}) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(field);
        d.TitleCaption = QString::fromUtf8(caption);
        d.DisplayFormat = QLatin1String(format);
        d.Width = 50;
        columns.push_back(d);
    }
    list.SetColumns(columns);
    if (shell::StoreVars) {
        list.SetParam(QStringLiteral("FromDate"), shell::StoreVars->StartDate());
        list.SetParam(QStringLiteral("ToDate"), shell::StoreVars->StopDate());
    }
    // The two parties change places. When firm 5 sells to client 9, the matching receipt belongs
    // to firm 9 and names 5 as its client, so cdClientSelf gets 9 and cdClient gets 5.
    list.SetParam(QStringLiteral("cdClientSelf"), F(CardQ, "CDCLIENT").AsInteger());
    list.SetParam(QStringLiteral("cdClient"), HeaderFirm());
    if (!list.Execute())
        return;
    // A list confirmed without a usable row gives 0, which is treated like a cancelled choice.
    const int chosen = list.Values().GetValue(QStringLiteral("cdDocum")).toQVariant().toInt();
    if (chosen == 0)
        return;
    int count = 0;
    {
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        data::Query q(db);
        // The procedure copies the rows while being read by a SELECT, so this needs a commit
        // although it looks like a plain query. No returned row counts as 0 lines.
        q.setSQL(QStringLiteral("select ICount from copy_out_from_in (:cdDocumOut, :cdDocumIn)"));
        q.ParamByName(QStringLiteral("cdDocumOut")).setAsInteger(DocumentKey());
        q.ParamByName(QStringLiteral("cdDocumIn")).setAsInteger(chosen);
        q.Open();
        count = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
        q.Close();
        tr.commit();
    }
    ui::DialogService::instance().InfoBox(QStringLiteral("Загружено %1 строк.").arg(count));
    // The lines were written behind the card's own queries, so it has to be reread to show them.
    Refresh(true);
}

// Loads lines from an order by its number and, if the user agrees, marks the header with that
// order. The lines are committed before the question is asked, so answering No keeps them and only
// leaves the header unchanged.
void TOutCardNewForm::LoadFromZakazMIClick()
{
    QString today;
    shell::ServerDateStr(today);
    // The comparison uses the server's date, not the workstation's clock. For a document of any
    // other day the action ends here unless the user has the right to load on another day.
    if (HeaderDateText() != today && !shell::HasRight(kRightLoadOnOtherDay))
        return;
    // The procedure needs the key of a stored document, so a new header is saved and reread first.
    // If saving fails, nothing is loaded.
    if (CardQ->State() == data::DataSetState::Insert || DocumentKey() <= 0) {
        if (!Save())
            return;
        Refresh(true);
    }
    QString number;
    if (!views::InputString(QStringLiteral("Номер заказа"), number, QStringLiteral("Загрузка из заказа")))
        return;
    number = number.trimmed();
    int count = 0;
    int client = 0;
    QVariant orderDate;
    QString fio;
    {
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(
            QStringLiteral("select LoadCount, cdClient, DocDate, FIO from LOAD_ZADAN_COMOUT (:cdDocum, :DocNumber)"));
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
        q.ParamByName(QStringLiteral("DocNumber")).setAsString(number);
        q.Open();
        if (!q.IsEmpty()) {
            count = q.Fields(0)->AsInteger();
            client = q.Fields(1)->AsInteger();
            // A null date leaves the variable invalid, which the text below turns into an empty
            // date rather than a false one.
            if (!q.Fields(2)->IsNull())
                orderDate = q.Fields(2)->AsDateTime();
            fio = q.Fields(3)->AsString();
        }
        q.Close();
        tr.commit();
    }
    // The card is reread before the count is looked at, so it shows the database's state whether
    // or not rows were loaded.
    Refresh(true);
    if (count < 1) {
        ui::DialogService::instance().InfoBox(
            QStringLiteral("Из задания на изготовление номер \"%1\" не было загружено записей").arg(number));
        return;
    }
    if (ui::DialogService::instance().MessageBox(
            QStringLiteral("Диалог"),
            QStringLiteral("Из заказы номер \"%1\" загружено %2 записей\rДобавить номер в поле \"Документ\"?")
                .arg(number)
                .arg(count),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    // The order's date as days, the way the fields give dates.
    const QString dateText = orderDate.isValid() ? rtl::dateToStr(orderDate.toDouble()) : QString();
    const QString mark = QStringLiteral("зак. %1 от %2").arg(number, dateText);
    const QString document = F(CardQ, "DOCUMENT").AsString();
    // The mark is added to a text that is already there and does not replace it: with "акт 3" in
    // the field and order 15, the result begins "акт 3, зак. 15 от". A field of blanks only is
    // treated as empty.
    F(CardQ, "DOCUMENT").setAsString(document.trimmed().isEmpty() ? mark : document + QStringLiteral(", ") + mark);
    // The order's client, by its own name.
    F(CardQ, "CDCLIENT").setAsInteger(client);
    QString name;
    shell::GetClientName(client, name);
    F(CardQ, "CLIENT").setAsString(name);
    // A full name already entered is kept. This comes after CLIENT is set, because for a private
    // buyer the FIO handler then puts the full name in place of the client's name.
    if (F(CardQ, "FIO").AsString().trimmed().isEmpty())
        F(CardQ, "FIO").setAsString(fio);
    // The card is reread only after a successful save; otherwise the changed header stays in the
    // editors, where a reread could replace it.
    if (Save())
        Refresh(true);
}

} // namespace documents
