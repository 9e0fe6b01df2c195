// The lines half of the outgoing invoice card: the choice of a stock line
// and of a price-list item, the stock check, the link of a line to the
// incoming line it is written off from, the replacement of its goods, the
// links cancelled, the fact lines of the write-off and the corrections of
// the write-off chain.
#include "documents/out_card_new_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/quantity_dialogs.h"
#include "views/store_card_params.h"
#include "views/visible_calculator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QPushButton>
#include <QScopeGuard>

namespace documents {

namespace {

// Dynamic property that holds a button's mode as a number. For PrcBtn, 1 means drop the link, 2
// means choose an incoming line, and any other value makes the click do nothing.
constexpr char kTagProperty[] = "Tag";
// A chosen stock line's rest below this is none.
constexpr double kNoStock = 1e-8;
// Goods whose cdSign is this value pass the stock check of AddChosenItem even with no rest.
constexpr int kServiceGroup = 1;
// The CDCALC value of a line marked for correction. CorrBtnClick switches a line between it and 1.
constexpr int kCorrectionMark = 100;

// Shorthand for a field that must exist: the pointer is dereferenced untested, so the name has to
// be a column of the query. Where a column may be absent, use FindField, as WriteNewLineParams
// does.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Columns written by the insert statement of a line. The PS0 to PS9 parameters are not among them;
// they go to the database separately, through WriteNewLineParams.
const QStringList kLineColumns{"CDMOVE",
                               "CDDOCUM",
                               "CDMAIN",
                               "CDMSH",
                               "CDMSHMAIN",
                               "CDSIGNCOMPLETED",
                               "CDSIGNMOVE",
                               "COMPLETEDDATE",
                               "DOCHOWMANYVISIBLE",
                               "HOWMANYVISIBLE",
                               "DOCHOWMANY",
                               "PRICEBASEVISIBLE",
                               "DISCOUNT",
                               "PRICEVISIBLE",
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
                               "CDECONOMY",
                               "ADDPRM",
                               "cdMoveParentNeed",
                               "cdEconomyType",
                               "Gradus",
                               "Temper",
                               "AKC_P",
                               "AKCVisible",
                               "SummaAKCVisible",
                               "Cd1",
                               "Cd2",
                               "cdCreateVersion",
                               "MSHRate",
                               "cdManufacturer",
                               "Options"};

} // namespace

// Sets up how lines are written, then the line buttons from left to right. The order of calls
// matters, because each button is placed after another one that must already be in the bar.
void TOutCardNewForm::BuildLineControls()
{
    ListUpd->setInsertSQL(LineInsertSql(kLineColumns));
    ListUpd->setModifySQL(LineModifySql(QStringLiteral(":cdMoveParentNeed"), true));
    // The delete is keyed by the values the row was read with, both the line and its operation,
    // not by what may have been edited since.
    ListUpd->setDeleteSQL(QStringLiteral("execute procedure OutMovelistDelete(:OLD_CDMOVE, :OLD_cdMovePost)"));
    // A new line's parameters follow its insert, in the same transaction.
    ListQ->OnUpdateRecord = [this](data::DataSet &, data::UpdateKind Kind, data::DataAction &Action) {
        // The row itself is written first, so that Set_MoveListAttr finds the line it is called
        // for. Updates and deletes stop here and leave the parameters alone.
        ListUpd->Apply(Kind);
        if (Kind == data::UpdateKind::Insert)
            WriteNewLineParams();
        // Tells the dataset that the handler has done the write, so it does not try to write the
        // row itself.
        Action = data::DataAction::Applied;
    };
    NewBtn->setText(QStringLiteral("Новый <F3>"));
    NewMainBtn->setText(QStringLiteral("Новый <F4>"));

    // The cast is unchecked: the layout of ControlsSB has to be a box layout, since the buttons
    // are inserted by index.
    auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
    // Makes one button of the bar and connects it to a click method of this class. The button goes
    // directly to the right of the widget given as the last argument.
    const auto lineButton = [&](const char *name, const QString &caption, void (TOutCardNewForm::*click)(),
                                QWidget *after) {
        auto *b = new QPushButton(caption, ControlsSB);
        b->setObjectName(QLatin1String(name));
        // A click on the button leaves the keyboard focus where it was, so the user stays in the
        // grid or field being worked on.
        b->setFocusPolicy(Qt::NoFocus);
        // The method pointer is captured by value because the connection outlives this function
        // and its arguments.
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        // With the anchor at index 3 the button goes in at 4. An anchor missing from the layout
        // gives index -1, and so position 0, the far left.
        bar->insertWidget(bar->indexOf(after) + 1, b);
        return b;
    };
    PrcBtn = lineButton("PrcBtn", QStringLiteral("Связь (F9)"), &TOutCardNewForm::PrcBtnClick, NewMainBtn);
    // Starts with no mode and disabled: until the tag becomes 1 or 2 there is nothing for
    // PrcBtnClick to do.
    PrcBtn->setProperty(kTagProperty, 0);
    PrcBtn->setEnabled(false);
    AddLineNavigator();
    CancelLinksBtn =
        lineButton("CancelLinksBtn", QStringLiteral("Отменить связи"), &TOutCardNewForm::CancelLinksBtnClick, EditBtn);
    ShowFactLinesBtn = lineButton("ShowFactLinesBtn", QStringLiteral("Показать фактические строки списаний"),
                                  &TOutCardNewForm::ShowFactLinesBtnClick, RebuildLinePosBtn);
    // The checked state is the only record of the chosen view; FlCut reads it at each reopening.
    // Qt changes it before it emits clicked, so the handler already sees the new state.
    ShowFactLinesBtn->setCheckable(true);

    BuildDetailedPanel();
    DetailedP->setProperty(kTagProperty, 5);

    // The old ordering is replaced between BeginUpdate and EndUpdate, so the clearing and the new
    // key count as one change. Lines are then ordered by cdMove.
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("cdMove"));
    ListQ->Ordering().EndUpdate();
    AddDiscountFields();
}

// Writes the PS0 to PS9 values of the line just inserted. Called from the update handler of ListQ
// while that line is still the current record, since the values are taken from it.
void TOutCardNewForm::WriteNewLineParams()
{
    bool any = false;
    // Stops at the first parameter with text. A PS column that the query lacks counts as empty, so
    // the lines query need not have all ten.
    for (int i = 0; i < 10 && !any; ++i)
        if (const data::Field *f = ListQ->FindField(QStringLiteral("PS%1").arg(i)))
            any = !f->AsString().isEmpty();
    // A line with no parameters costs no procedure call.
    if (!any)
        return;
    // Built at the first line that needs it and kept for later ones. It uses the connection of
    // ListQ, the one the lines themselves go through.
    if (!m_lineParams) {
        m_lineParams = std::make_unique<data::Query>(*ListQ->connection());
        m_lineParams->setSQL(QStringLiteral("execute procedure Set_MoveListAttr(:cdMove, 9, 10, 0, 0, 0, 0, 0, 0, 0, "
                                            "0, :PS0, :PS1, :PS2, :PS3, :PS4, :PS5, :PS6, :PS7, :PS8, :PS9)"));
    }
    // Parameters are matched to the record's fields by name, so cdMove must already have its final
    // value here.
    shell::fillParamsFromRecord(m_lineParams->params(), *ListQ);
    m_lineParams->ExecSQL();
}

// Before BuildLineControls has made the button the answer is 1, one row an operation, so the lines
// can be opened early.
int TOutCardNewForm::FlCut() const
{
    return ShowFactLinesBtn && ShowFactLinesBtn->isChecked() ? 0 : 1;
}

bool TOutCardNewForm::LineLinkable() const
{
    // A closed or empty list has no current line to read a state from, so it answers false.
    // Callers can use this method as their only check before touching line fields.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return false;
    // The state is that of the current line, not of the header, so the answer can change as the
    // user moves through the grid.
    const int state = F(ListQ, "CDSIGNSTATE").AsInteger();
    return state == 100 || state == 171;
}

// Copies the current line into the shared report variables under the names the reports use; REST,
// for instance, becomes OldRest. Each call overwrites the values of the line before, so it must
// run with the wanted line current.
void TOutCardNewForm::LineReportVariables()
{
    shell::TVariantMap &vars = GlbRec().Vars;
    const auto put = [&](const char *name, const char *field) {
        vars.SetValue(QLatin1String(name), rtl::Variant::fromQVariant(F(ListQ, field).Value()));
    };
    put("cdMove", "CDMOVE");
    put("cdMain", "CDMAIN");
    put("OldRest", "REST");
    put("HowmanyVis", "HOWMANYVISIBLE");
    put("cdMovePost", "CDMOVEPOST");
}

void TOutCardNewForm::ListQAfterOpen()
{
    // This handler runs at every reopening, but the calculator is bound to ListQ, which stays the
    // same object, so one is enough.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    RefreshStateMenus();
    RecountTotals();
}

void TOutCardNewForm::ListQAfterInsert()
{
    // A new line starts with the header's options, so line and document agree before the user
    // enters anything.
    F(ListQ, "Options").setAsInteger(F(CardQ, "OPTIONS").AsInteger());
}

void TOutCardNewForm::ListQAfterPost()
{
    // The next new line takes this line's business operation, its name too.
    cdEconomy = F(ListQ, "CDECONOMY").AsInteger();
    Economy = F(ListQ, "ECONOMY").AsString();
    RecountTotals();
}

// Commands that change lines by direct SQL end here, because ListQ does not see such changes until
// it is reopened. Unposted or unsaved edits are lost, which is why callers save first.
void TOutCardNewForm::ReopenLines()
{
    // The place is remembered by operation, not by line: one operation may be a single row with
    // flCut 1 and several fact rows with flCut 0, and CDMOVEPOST finds it in both views. An
    // invalid value means there was no line.
    const QVariant post = ListQ->Active() && !ListQ->IsEmpty() ? F(ListQ, "CDMOVEPOST").Value() : QVariant();
    ListQ->Close();
    // Set between Close and Open, so the new view takes effect with this very opening.
    ListQ->ParamByName(QStringLiteral("flCut")).setAsInteger(FlCut());
    ListQ->Open();
    if (post.isValid())
        ListQ->Locate(QStringLiteral("CDMOVEPOST"), post);
}

QString TOutCardNewForm::StockListParams() const
{
    // Settings as key=value pairs split by semicolons, filled in order. Firm 7, document type 2
    // and state 100 give "cdClientSelf=7;cdSignDocum=2;cdSignState=100", followed by the default
    // sign and the header's options.
    return QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3;cdSignDef=%4;"
                          "Options=%5")
        .arg(HeaderFirm())
        .arg(F(CardQ, "CDSIGNDOCUM").AsInteger())
        .arg(F(CardQ, "CDSIGNSTATE").AsInteger())
        .arg(SignDef)
        .arg(F(CardQ, "OPTIONS").AsInteger());
}

void TOutCardNewForm::NewLine()
{
    if (!views::TEntryPoints::instance().HasView(QStringLiteral("TMainList"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // AddChosen gets two functions: the first lets the user choose, the second turns the choice
    // into a line and puts the cursor on its quantity.
    AddChosen([this] { return ChooseFromGoodsList(StockListParams()); },
              [this](shell::TVariantMap &values) {
                  // cdMoveInSel is the incoming line picked in the list. An empty value turns into
                  // 0, which AddChosenItem takes as no particular incoming line.
                  const int parent = values.GetValue(QStringLiteral("cdMoveInSel")).toQVariant().toInt();
                  AddChosenItem(values, parent);
                  FocusLineField(QStringLiteral("HowManyVisible"));
              });
}

void TOutCardNewForm::NewLineFromPriceList()
{
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    AddChosen(
        [&] {
            // The price list is called for the header's firm. A result that is not a map becomes
            // an empty one.
            return views::TEntryPoints::instance().Invoke(entry, {0, HeaderFirm()}).toMap();
        },
        [this](shell::TVariantMap &values) {
            // No per-kind input and today's date as the extra attribute.
            values.SetValue(QStringLiteral("NoKindInput"), rtl::Variant(1));
            // AddChosenItem prefers this text to the date of the incoming document, so a line from
            // the price list carries today's date where the attribute is copied at all.
            values.SetValue(QStringLiteral("Extended_Attr_Sel"),
                            rtl::Variant(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
            AddChosenItem(values, values.GetValue(QStringLiteral("cdMoveInSel")).toQVariant().toInt());
            FocusLineField(QStringLiteral("HowManyVisible"));
        });
}

// Turns a chosen item into lines. Ordinary goods give one line, left in edit for the user to
// finish; goods entered by tanks give a posted line for each tank. Price, excise and category are
// worked out once and shared by all of them.
void TOutCardNewForm::AddChosenItem(shell::TVariantMap &Values, int cdMoveParent)
{
    const auto value = [&](const char *name) { return Values.GetValue(QLatin1String(name)).toQVariant(); };
    // Applies only when NotInsertWithoutRest is set. An empty rest reads as 0 and is refused, and
    // so is a rounding remainder such as 0.000000005, which is below kNoStock.
    if (NotInsertWithoutRest && !(value("HowManyRest").toDouble() > kNoStock)
        && value("cdSign").toInt() != kServiceGroup) {
        shell::ErrorBox(QStringLiteral("Нельзя добавлять товар, которого нет на складе!"));
        return;
    }
    const int cdMain = value("cdMain").toInt();
    double price = 0;
    bool isScf = false;
    QVariant category;
    // Fills price, isScf and category through its reference arguments. The category ends up in CD2
    // of the line.
    LinePrice(cdMain, cdMoveParent, price, isScf, category);
    // The excise of the item is multiplied by the header's rate: 10 at a rate of 2.5 gives 25 in
    // AKCVISIBLE.
    const double excise = value("AKC").toDouble() * F(CardQ, "MONEYRATE").AsFloat();
    // With this option on, the line takes the rest of the chosen incoming line as its quantity;
    // otherwise it starts from the card's default quantity.
    const bool linkNeed = HeaderOption(QStringLiteral("GENERAL"), QStringLiteral("LinkHowmanyNeed"), false);
    const double howMany = linkNeed ? value("RestInSel").toDouble() : DefaultQuantity();
    QString extAttr = value("Extended_Attr_Sel").toString();
    // The date of the incoming document stands in only when the choice brought no attribute text
    // of its own.
    if (extAttr.isEmpty() && value("DocDateSel").isValid() && !value("DocDateSel").isNull())
        extAttr = value("DocDateSel").toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    const QVariant addPrm = value("AddPrmSel");

    const bool kindInput = value("NoKindInput").toInt() != 1;
    views::TQuantityDialogs &dialogs = views::QuantityDialogs();
    QVariant spiritTanks;
    // The setting is kept per goods, with the goods key as the entry name. Without the settings
    // object or the entry, the goods are treated as ordinary.
    if (kindInput && shell::DBIni && shell::DBIni->ReadBool(QStringLiteral("SPIRTY"), QString::number(cdMain), false)) {
        // Spirits: one line a tank, its number the line's parameter.
        if (!dialogs.InputSpiritByTanks) {
            shell::ErrorBox(views::QuantityDialogsMissingText());
            return;
        }
        double strength = 0;
        double temperature = 0;
        views::TTankList tanks;
        // Strength, temperature and the tanks are filled by the dialog. When it returns false, no
        // line has been added yet, so leaving here changes nothing.
        if (!dialogs.InputSpiritByTanks(strength, temperature, tanks, QStringLiteral("TOutCardForm"), cdMain,
                                        value("Obozn").toString()))
            return;
        // For a tank with volume 100 and expansion 0.5 the line's quantity is 100, the document's
        // quantity 99.5, and the comment holds the expansion with two decimals.
        for (const views::TTank &tank : tanks) {
            AddGoodsLine(*ListQ, *CardQ, Values, price, cdMoveParent, false, isScf, 0, tank.Volume, strength,
                         temperature);
            // No line in edit means AddGoodsLine opened none for this tank. Writing the fields
            // would then hit another line, so the tank is passed over.
            if (!ListQ->isEditing())
                continue;
            F(ListQ, "ADDPRM").setAsInteger(tank.Number.toInt());
            // The quantity is the corrected volume, the document's the one measured.
            F(ListQ, "DOCHOWMANYVISIBLE").setAsFloat(tank.Volume - tank.Expansion);
            F(ListQ, "COMMENT").setAsString(rtl::formatFloat(u"0.00", tank.Expansion));
            F(ListQ, "AKCVISIBLE").setAsFloat(excise);
            F(ListQ, "CD2").setValue(category);
            // Each tank's line is posted before the next one is begun. The single line further
            // down is left open instead, for the user to enter the quantity.
            ListQ->Post();
        }
        return;
    }
    AddGoodsLine(*ListQ, *CardQ, Values, price, cdMoveParent, true, isScf, 0, howMany, 0, 0);
    if (!ListQ->isEditing())
        return;
    F(ListQ, "AKCVISIBLE").setAsFloat(excise);
    F(ListQ, "CD2").setValue(category);
    // The added parameter and the date describe the incoming line, so they are copied only when
    // one was chosen.
    if (cdMoveParent != 0) {
        if (addPrm.isValid() && !addPrm.isNull())
            F(ListQ, "ADDPRM").setValue(addPrm);
        if (shell::DBIni
            && shell::DBIni->ReadBool(QStringLiteral("OutCardForm"), QStringLiteral("Copy_Rec_Date_To_Ext_Attr"),
                                      false))
            F(ListQ, "EXTENDED_ATTR").setAsString(extAttr);
    }
}

// Gives the whole operation other goods. The choice comes before any change to the database, so
// giving up in the list leaves the operation as it was.
void TOutCardNewForm::ReplaceLineGoods()
{
    if (!LineLinkable())
        return;
    CheckLock();
    if (!SaveChangesFirst())
        return;
    if (!views::TEntryPoints::instance().HasView(QStringLiteral("TMainList"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    const QString params = QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3;"
                                          "cdMainDef=%4")
                               .arg(HeaderFirm())
                               .arg(F(CardQ, "CDSIGNDOCUM").AsInteger())
                               .arg(F(CardQ, "CDSIGNSTATE").AsInteger())
                               .arg(F(ListQ, "CDMAIN").AsInteger());
    // An empty map means nothing was chosen.
    const QVariantMap chosen = ChooseFromGoodsList(params);
    if (chosen.isEmpty())
        return;
    // The operation united and given the other goods in one transaction.
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("execute procedure Unite_Movelist (:D, :S, :P)"));
    q.ParamByName(QStringLiteral("D")).setAsInteger(DocumentKey());
    q.ParamByName(QStringLiteral("S")).setAsInteger(F(CardQ, "CDSIGNSTATE").AsInteger());
    q.ParamByName(QStringLiteral("P")).setAsInteger(F(ListQ, "CDMOVEPOST").AsInteger());
    q.ExecSQL();
    data::Query u(db);
    // Filtered by operation, so all its rows change goods together. The link is cleared as well,
    // because the incoming line it named belongs to the former goods.
    u.setSQL(QStringLiteral("update MoveList set cdMoveParentNeed = 0, cdMain = :M where cdMovePost = :P"));
    u.ParamByName(QStringLiteral("M")).setAsInteger(ChosenValue(chosen, QStringLiteral("cdMain")).toInt());
    u.ParamByName(QStringLiteral("P")).setAsInteger(F(ListQ, "CDMOVEPOST").AsInteger());
    u.ExecSQL();
    tr.commit();
    ReopenLines();
    FocusLineField(QStringLiteral("HowManyVisible"));
}

// One button with two actions, told apart by its tag. Dropping a link is a direct update of the
// row; making one goes through the dataset and Save, because the quantity and sums may change with
// it.
void TOutCardNewForm::PrcBtnClick()
{
    if (!LineLinkable())
        return;
    CheckLock();
    if (!SaveChangesFirst())
        return;
    // The tag and the line key are read after the save and its refresh, so they describe the line
    // as the card shows it now.
    const int tag = PrcBtn->property(kTagProperty).toInt();
    const int line = F(ListQ, "CDMOVE").AsInteger();
    if (tag == 1) {
        if (shell::Confirm(QStringLiteral("Отменить связь ?")) != ui::Button::Yes)
            return;
        // Only this row is updated, not the whole operation. The update goes past ListQ, so the
        // lines are reopened to show it.
        ExecBound(QStringLiteral("update MoveList set cdMoveParentNeed = 0 where cdMove = :K"),
                  {{QStringLiteral("K"), line}});
        ReopenLines();
        return;
    }
    if (tag != 2)
        return;
    const QString entry = views::kStoreCardEntry;
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // Value-initialised, so the start date keeps its default when StoreVars is missing. The store
    // card is opened for this line's goods and the header's firm, up to the date of the document.
    views::TStoreCardParams p{};
    p.Obozn = F(ListQ, "OBOZN").AsString();
    p.cdMain = F(ListQ, "CDMAIN").AsInteger();
    p.cdMsh = F(ListQ, "CDMSH").AsInteger();
    p.Msh = F(ListQ, "MSH").AsString();
    p.cdManufacturer = F(ListQ, "CDMANUFACTURER").AsInteger();
    p.cdClientSelf = HeaderFirm();
    if (shell::StoreVars)
        p.FromDate = shell::StoreVars->StartDate();
    p.ToDate = HeaderDateText();
    p.UpToDate = true;
    p.cdSignDocum = F(CardQ, "CDSIGNDOCUM").AsInteger();
    p.cdSignState = F(CardQ, "CDSIGNSTATE").AsInteger();
    p.DocOptions = F(CardQ, "OPTIONS").AsInteger();
    p.SelectMode = true;
    views::ViewPtr<views::TView> card = views::TEntryPoints::instance().MakeView(entry, {QVariant::fromValue(p)});
    // Without a card or a confirmed choice the line has not been put into edit, so there is
    // nothing to undo.
    if (!card || !card->Execute())
        return;
    // The link goes through the line's own save: a quantity taken from the
    // chosen rest keeps the line's sums with it, all in one transaction.
    const auto chosenValue = [&card](const char *name) {
        return card->Values().GetValue(QLatin1String(name)).toQVariant();
    };
    ListQ->Edit();
    F(ListQ, "CDMOVEPARENTNEED").setAsInteger(chosenValue("cdMoveInSel").toInt());
    if (const QVariant addPrm = chosenValue("AddPrmSel"); addPrm.isValid() && !addPrm.isNull())
        F(ListQ, "ADDPRM").setAsInteger(addPrm.toInt());
    if (HeaderOption(QStringLiteral("GENERAL"), QStringLiteral("LinkHowmanyNeed"), false)) {
        // The chosen rest is converted with the line's MSHRATE before the comparison: a rest of 50
        // at a rate of 0.1 counts as 5 against the quantity on the line.
        const double rest = chosenValue("RestInSel").toDouble() * F(ListQ, "MSHRATE").AsFloat();
        F(ListQ, "HOWMANYVISIBLE").setAsFloat(shell::MinNonZero(rest, F(ListQ, "HOWMANYVISIBLE").AsFloat()));
    }
    ListQ->Post();
    // Post only puts the change into the dataset; Save writes it to the database. The card is
    // refreshed only after success, so a failed save does not lead to a reload.
    if (Save())
        Refresh(true);
}

void TOutCardNewForm::CancelLinksBtnClick()
{
    // Saving is tried only when the links can be cancelled. A failed save returns before the guard
    // below exists, so the lines are not reopened over the edits.
    if (LineLinkable() && !SaveChangesFirst())
        return;
    // Reopens the lines on every exit from here on, a refusal or an error included. Being declared
    // before the transaction, it runs after that has ended. The call is wrapped because an
    // exception leaving a scope guard's destructor would end the program.
    const auto reopen = qScopeGuard([this] { ui::guarded([this] { ReopenLines(); }, this); });
    // Tested again because the save and refresh above may have changed the current line or its
    // state.
    if (!LineLinkable())
        return;
    CheckLock();
    if (shell::Confirm(QStringLiteral("Отменить связи всех строк ?")) != ui::Button::Yes)
        return;
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    // Operation 0 stands for the whole document here, where ReplaceLineGoods passes a single
    // operation. The update that follows is likewise filtered by document.
    q.setSQL(QStringLiteral("execute procedure Unite_Movelist (:D, :S, 0)"));
    q.ParamByName(QStringLiteral("D")).setAsInteger(DocumentKey());
    q.ParamByName(QStringLiteral("S")).setAsInteger(F(CardQ, "CDSIGNSTATE").AsInteger());
    q.ExecSQL();
    data::Query u(db);
    u.setSQL(QStringLiteral("update MoveList set cdMoveParentNeed = 0 where cdDocum = :D"));
    u.ParamByName(QStringLiteral("D")).setAsInteger(DocumentKey());
    u.ExecSQL();
    tr.commit();
}

bool TOutCardNewForm::SaveChangesFirst()
{
    // The command reopens the lines, which would drop what is not saved.
    if (!IsModified())
        return true;
    // On failure the caller must give up its command, or the reopening would discard the edits
    // that could not be saved.
    if (!Save())
        return false;
    Refresh(true);
    return true;
}

void TOutCardNewForm::ShowFactLinesBtnClick()
{
    if (!SaveChangesFirst()) {
        // The click has already switched the button, so after a failed save it is switched back
        // and FlCut matches the rows on screen again. Signals are blocked because setChecked would
        // announce the change as a toggle.
        const QSignalBlocker quiet(ShowFactLinesBtn);
        ShowFactLinesBtn->setChecked(!ShowFactLinesBtn->isChecked());
        return;
    }
    ReopenLines();
    // Called by hand so that whatever depends on the current line is brought up to date with the
    // reopened list.
    DSDataChange(ListDS);
}

void TOutCardNewForm::CorrBtnClick()
{
    // The action is tied to the button being shown, so a call that does not come from a mouse
    // click is ignored while it is hidden.
    if (!CorrBtn->isVisibleTo(this) || !ListQ->Active() || ListQ->IsEmpty())
        return;
    if (!ListQ->isEditing())
        ListQ->Edit();
    // A second press removes the mark by writing 1, whatever CDCALC was before. The document
    // quantity set by the first press is kept.
    if (F(ListQ, "CDCALC").AsInteger() == kCorrectionMark) {
        F(ListQ, "CDCALC").setAsInteger(1);
    } else {
        // Marking starts from the actual quantity: a line of 12 gets 12 as its document quantity,
        // which the user can then change. The line stays in edit and is not posted here.
        F(ListQ, "DOCHOWMANYVISIBLE").setAsFloat(F(ListQ, "HOWMANYVISIBLE").AsFloat());
        F(ListQ, "CDCALC").setAsInteger(kCorrectionMark);
    }
}

void TOutCardNewForm::DoCorrectMIClick()
{
    // CanClose is asked only after a Yes, thanks to the short-circuit; if it refuses, the
    // correction is not started.
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Диалог"), QStringLiteral("Выполнить корректировку?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
            == ui::Button::No
        || !CanClose())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked in Qt, so each one set must be restored. The guard does it on
    // errors too.
    const auto arrow = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    data::StoredProc sp(shell::DrugDataModule->MainBase());
    sp.setStoredProcName(QStringLiteral("DIVIDE_CHAIN_DOCUMENT"));
    sp.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(DocumentKey());
    {
        // The block ends the transaction before the lines are reopened, so they show the committed
        // result. The procedure object is declared outside because its counts are read afterwards.
        data::Transaction tr(shell::DrugDataModule->MainBase());
        sp.ExecProc();
        tr.commit();
    }
    ReopenLines();
    // The procedure returns both counts: 3 corrected of 5 marked reads as "3 записей из 5".
    ui::DialogService::instance().InfoBox(QStringLiteral("Было скорректировано %1 записей из %2 отмеченных")
                                              .arg(sp.ParamByName(QStringLiteral("CORRCOUNT")).AsInteger())
                                              .arg(sp.ParamByName(QStringLiteral("GENCOUNT")).AsInteger()));
}

void TOutCardNewForm::DoCorrect2MIClick()
{
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Диалог"),
                                                 QStringLiteral("Выполнить корректировку (метод №2)?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        == ui::Button::No)
        return;
    // The procedure works on what is in the database, so the card is saved first and a failed save
    // stops the command.
    if (!Save())
        return;
    ExecBound(QStringLiteral("execute procedure EXCLUDE_CHAIN_HEAD (:D)"), {{QStringLiteral("D"), DocumentKey()}});
    ReopenLines();
}

// The reverse of DoCorrectMIClick with the same order of steps: confirm, CanClose, run the
// procedure in its own transaction, reopen the lines, report the counts.
void TOutCardNewForm::CancelCorrectMIClick()
{
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Диалог"), QStringLiteral("Отменить корректировку?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
            == ui::Button::No
        || !CanClose())
        return;
    data::StoredProc sp(shell::DrugDataModule->MainBase());
    sp.setStoredProcName(QStringLiteral("RESTORE_CHAIN_DOCUMENT"));
    sp.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(DocumentKey());
    {
        data::Transaction tr(shell::DrugDataModule->MainBase());
        sp.ExecProc();
        tr.commit();
    }
    ReopenLines();
    ui::DialogService::instance().InfoBox(QStringLiteral("Была отменена корректировка для %1 записей из %2 отмеченных")
                                              .arg(sp.ParamByName(QStringLiteral("RESTCOUNT")).AsInteger())
                                              .arg(sp.ParamByName(QStringLiteral("GENCOUNT")).AsInteger()));
}

} // namespace documents
