// What both invoice cards share beyond the card pattern: the "Состояние"
// switches and the lock item, the state look-up, the currency's rate, the
// price kind, the lines' navigator and totals, the tool panels and their
// "Панели" menu, and the pricing of a chosen goods item.
#include "views/trade_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/card_helpers.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/money_rate.h"
#include "views/tool_panels.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace views {

namespace {

// The panels' captions are their hints; the tag marks a tool panel.
constexpr char kTagProperty[] = "Tag";

// Hands back a reference into the query's current record, so callers both read and write through
// it. The look-up result is dereferenced without a test, so the name must be a field the query
// has; code that can meet a query without the field calls FindField instead.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

// Lays a panel out in four grid columns: label, control, label, control. The layout belongs to the
// panel, and the grid object only keeps the position of the next free cell.
TTradeCardForm::PanelGrid::PanelGrid(QWidget *panel)
    : m_panel(panel)
    , m_grid(new QGridLayout(panel))
{
    m_grid->setContentsMargins(4, 2, 4, 2);
    m_grid->setVerticalSpacing(2);
    // A short card takes its height from the lines grid, never from the
    // panels' rows, which would overlap.
    panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// m_column is 0 or 2, the label column of the next pair. Two narrow controls share a row: after
// the first the column is 2, after the second it would be 4, so next() starts a new row. A wide
// control needs a row of its own, with its label in column 0 and the control across columns 1 to
// 3. An empty label leaves its cell free, so the control still lines up with those above.
QWidget *TTradeCardForm::PanelGrid::add(const QString &label, QWidget *control, bool wide)
{
    if (wide && m_column != 0)
        next();
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, m_panel);
        l->setBuddy(control);
        m_grid->addWidget(l, m_row, m_column);
    }
    m_grid->addWidget(control, m_row, m_column + 1, 1, wide ? 3 : 1);
    if (wide)
        next();
    else if ((m_column += 2) > 2)
        next();
    return control;
}

// Takes all four columns and no label. A row already half filled is closed first, as the control
// would otherwise cover the pair standing there.
QWidget *TTradeCardForm::PanelGrid::addWide(QWidget *control)
{
    if (m_column != 0)
        next();
    m_grid->addWidget(control, m_row, 0, 1, 4);
    next();
    return control;
}

void TTradeCardForm::PanelGrid::next()
{
    ++m_row;
    m_column = 0;
}

QWidget *TTradeCardForm::ToolPanel(QWidget *parent, const char *name, const QString &hint, int tag)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setToolTip(hint);
    panel->setProperty(kTagProperty, tag);
    return panel;
}

// Qt flips a checkable action before it emits triggered, so the mark has already moved when the
// handler runs. Click and refresh have a guard each, which makes the refresh a step of its own
// rather than the tail of the click.
QAction *TTradeCardForm::AddStateItem(const char *name, const QString &caption, std::function<void()> click)
{
    auto *a = StateMI->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, click = std::move(click)] {
        ui::guarded([&] { click(); }, this);
        // The check mark shows the document, not the click.
        ui::guarded([&] { RefreshStateMenus(); }, this);
    });
    return a;
}

// Copies the document's lock and option bits to the menu marks and the line calculator.
// UpdateAbleMI is tested on behalf of the other three items, which are used untested, so they have
// to exist too once it is set. setChecked does not emit triggered, so a refresh never runs the
// click handlers.
void TTradeCardForm::RefreshStateMenus()
{
    if (!UpdateAbleMI || !CardQ->Active() || CardQ->IsEmpty())
        return;
    const int options = F(CardQ, "OPTIONS").AsInteger();
    // An UPDATESTATE of 10 means locked and leaves the item unchecked; any other value shows as
    // open for changes.
    UpdateAbleMI->setChecked(F(CardQ, "UPDATESTATE").AsInteger() != 10);
    flCalcWONDSMI->setChecked(options & kOptRecalcWithoutVat);
    flNDSIncludeMI->setChecked(options & kOptVatInside);
    // This bit has the opposite sense of the two above: set, it switches the recalculation off, so
    // the mark is its negation and the calculator follows the mark.
    CalcVisibleMnu->setChecked(!(options & kOptNoRecalc));
    if (LineCalculator)
        LineCalculator->setActive(CalcVisibleMnu->isChecked());
}

// Flips one option in the header, posts it, then gives the lines the same value. With options 5,
// Bit 4 gives 1, and a second call gives 5 again.
void TTradeCardForm::ToggleOption(int Bit)
{
    if (!CardQ->isEditing())
        CardQ->Edit();
    int options = F(CardQ, "OPTIONS").AsInteger();
    options ^= Bit;
    F(CardQ, "OPTIONS").setAsInteger(options);
    CardQ->Post();
    RefreshStateMenus();
    // Without lines the header's change is the whole job.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    ForEachLine([&] {
        ListQ->Edit();
        // A line gets the header's complete option value and not just the flipped bit, so a line
        // whose options differed from the header's is brought level with it here.
        F(ListQ, "Options").setAsInteger(options);
        ListQ->Post();
    });
}

void TTradeCardForm::UpdateAbleMIClick()
{
    // Switches between locked (10) and open (0); any stored value other than 10 counts as open and
    // becomes 10. Only opening asks for the right, so locking works for every user who reaches the
    // item.
    const int value = F(CardQ, "UPDATESTATE").AsInteger() == 10 ? 0 : 10;
    if (value != 10 && !shell::HasFirmRight(10, 1)) {
        // Without the right the lock opens only on the document's own day,
        // and only where the firm allows it.
        QString today;
        shell::ServerDateStr(today);
        // The two dates are compared as text, so the server's date string and HeaderDateText must
        // be written in the same format, or the document's own day would never match. The setting
        // defaults to false, so a firm that has not set it refuses.
        const bool allowed =
            shell::DBIni && shell::DBIni->ReadBool(QStringLiteral("General"), QStringLiteral("ChangeInCurrDate"), false)
            && today == HeaderDateText();
        if (!allowed) {
            RefreshStateMenus();
            return;
        }
    }
    WriteUpdateState(value);
    RefreshStateMenus();
}

// The document date as text, or an empty string when the field is null. Besides the lock's day
// check, the price request and the default quantity take their date from here, so its format
// matters to all of them.
QString TTradeCardForm::HeaderDateText() const
{
    const data::Field *date = CardQ->FieldByName(QStringLiteral("DocDate"));
    return date->IsNull() ? QString() : rtl::dateToStr(date->AsDateTime());
}

// Builds the combo and the query behind it but loads nothing: RefreshSignStates supplies the
// parameters and the items once there is a card. The activated signal comes from a user's choice
// only, so filling the combo or moving its index from code does not write to the document.
QComboBox *TTradeCardForm::MakeSignStateLookup(QWidget *parent)
{
    SignStateCB = new QComboBox(parent);
    SignStateCB->setObjectName(QStringLiteral("SignStateCB"));
    connect(SignStateCB, &QComboBox::activated, this,
            [this](int index) { ui::guarded([&] { SignStateCBChange(index); }, this); });
    SignStateBillQ = new data::Query(this);
    SignStateBillQ->setObjectName(QStringLiteral("SignStateBillQ"));
    if (shell::DrugDataModule)
        SignStateBillQ->setConnection(&shell::DrugDataModule->MainBase());
    SignStateBillQ->setSQL(QStringLiteral("select cdSignState, SignState\n"
                                          "  from Select_Allowed_SignStates (:cdSignDocum, :AddPrmInt, 0)"));
    return SignStateCB;
}

// Reloads the states that the document's type allows. The query is closed first because the new
// parameters take effect at the next Open. The state's text becomes the item and its key the
// item's data, which is what ShowSignState searches by.
void TTradeCardForm::RefreshSignStates()
{
    if (!SignStateBillQ)
        return;
    SignStateBillQ->Close();
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    SignStateBillQ->ParamByName(QStringLiteral("cdSignDocum")).setAsInteger(F(CardQ, "CDSIGNDOCUM").AsInteger());
    SignStateBillQ->ParamByName(QStringLiteral("AddPrmInt")).setAsInteger(StateListKind());
    SignStateBillQ->Open();
    const QSignalBlocker quiet(SignStateCB);
    SignStateCB->clear();
    for (SignStateBillQ->First(); !SignStateBillQ->Eof(); SignStateBillQ->Next())
        SignStateCB->addItem(SignStateBillQ->Fields(1)->AsString(), SignStateBillQ->Fields(0)->AsInteger());
    // Adding items to an empty combo selects the first of them, so the document's own state has to
    // be selected again.
    ShowSignState();
}

// Puts the combo on the state held by the card, without writing anything back.
void TTradeCardForm::ShowSignState()
{
    if (!SignStateCB || !CardQ->Active() || CardQ->IsEmpty())
        return;
    const int state = F(CardQ, "CDSIGNSTATE").AsInteger();
    int index = SignStateCB->findData(state);
    // The added item stays until RefreshSignStates clears the list, and findData finds it on the
    // next call, so repeated calls do not add it twice.
    if (index < 0) {
        // A state the type no longer allows still shows what the document holds.
        SignStateCB->addItem(F(CardQ, "SIGNSTATE").AsString(), state);
        index = SignStateCB->count() - 1;
    }
    const QSignalBlocker quiet(SignStateCB);
    SignStateCB->setCurrentIndex(index);
}

// Writes the chosen state into the card and leaves the card in edit, to be saved with the rest of
// the header. Choosing the state already held does not open an edit, so the card is not marked as
// changed for nothing.
void TTradeCardForm::SignStateCBChange(int Index)
{
    // A refused change leaves the look-up on the document's state.
    const auto show = qScopeGuard([this] { ShowSignState(); });
    const int state = SignStateCB->itemData(Index).toInt();
    if (!CardQ->Active() || CardQ->IsEmpty() || F(CardQ, "CDSIGNSTATE").AsInteger() == state)
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    // Key and text are written together, since ShowSignState takes the text from the card when the
    // list does not have the key.
    F(CardQ, "CDSIGNSTATE").setAsInteger(state);
    F(CardQ, "SIGNSTATE").setAsString(SignStateCB->itemText(Index));
}

// Keeps MONEYRATE equal to the inverse of the rate the user types in MONEYRATEOBR. Typing 80
// stores 1 / 80 = 0.0125. Clearing the field or typing 0 while MONEYRATE is 0.0125 puts 80 back;
// if neither value is above 0, nothing is written, which also keeps the division from meeting a
// zero.
void TTradeCardForm::BindRateField()
{
    data::Field *shownRate = CardQ->FindField(QStringLiteral("MONEYRATEOBR"));
    if (!shownRate)
        return;
    shownRate->setOnChange([this](data::Field &shown) {
        // Restoring the shown rate below changes the very field this handler listens to. The flag
        // makes that nested call return at once.
        if (SyncingRate)
            return;
        SyncingRate = true;
        const auto done = qScopeGuard([this] { SyncingRate = false; });
        data::Field &rate = F(CardQ, "MONEYRATE");
        if (!shown.IsNull() && shown.AsFloat() > 0)
            rate.setAsFloat(1 / shown.AsFloat());
        else if (rate.AsFloat() > 0)
            shown.setAsFloat(1 / rate.AsFloat()); // no rate of 0 or below: the one there stays
    });
}

// Sets both rate fields from the rate on REALDATE, where a null date is passed as 0. The card is
// left in edit and not posted.
void TTradeCardForm::SetKursMIClick()
{
    const data::Field &real = F(CardQ, "REALDATE");
    // A currency without a rate on the date keeps the rate it has, as a rate
    // of 0 would zero every price.
    const std::optional<double> rate = views::RateOnDate(
        F(CardQ, "CDMONEY").AsInteger(), real.IsNull() ? 0 : real.AsDateTime(), F(CardQ, "MONEY").AsString());
    if (!rate)
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    // Raising the flag holds off the handler from BindRateField. Otherwise writing MONEYRATEOBR
    // would compute MONEYRATE again as the inverse of an inverse, and the rate just looked up
    // could lose digits.
    SyncingRate = true;
    const auto done = qScopeGuard([this] { SyncingRate = false; });
    F(CardQ, "MONEYRATE").setAsFloat(*rate);
    F(CardQ, "MONEYRATEOBR").setAsFloat(views::InverseRate(*rate));
}

// Adds a row of line tools. It needs ControlsSB to exist already, with a parent whose layout is a
// box layout: the cast is static and does not check.
void TTradeCardForm::AddLineNavigator()
{
    // The second row of the button area, under the line buttons.
    auto *tools = new QWidget(ControlsSB->parentWidget());
    tools->setObjectName(QStringLiteral("LineToolsSB"));
    auto *bar = new QHBoxLayout(tools);
    bar->setContentsMargins(0, 0, 0, 0);
    // The stretch goes in first and stays last, because each later widget is inserted at count() -
    // 1, just before it. The tools therefore stand at the left in the order they are created.
    bar->addStretch();
    static_cast<QBoxLayout *>(ControlsSB->parentWidget()->layout())->addWidget(tools);
    const auto lineButton = [&](const char *name, const QString &caption, void (TTradeCardForm::*click)()) {
        auto *b = new QPushButton(caption, tools);
        b->setObjectName(QLatin1String(name));
        // Without a focus policy a click on the button leaves the focus where the user was
        // working.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->insertWidget(bar->count() - 1, b);
        return b;
    };
    RebuildLinePosBtn =
        lineButton("RebuildLinePosBtn", QStringLiteral("Перестроить № п/п"), &TTradeCardForm::RebuildLinePosBtnClick);
    RecalcPricesBtn =
        lineButton("RecalcPricesBtn", QStringLiteral("Пересчитать цены"), &TTradeCardForm::RecalcPricesBtnClick);

    // The lines' navigator: deletes without asking, and its post saves the card.
    ListDBN = new controls::TobDBNavigator(tools);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel});
    ListDBN->SetConfirmDelete(false);
    ListDBN->SetDataSource(ListDS);
    ListDBN->PostClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { SaveBtnClick(); }, this); };
    bar->insertWidget(bar->count() - 1, ListDBN);

    // The price kind whose price new lines and repricing take.
    TypePriceDBList = new QComboBox(tools);
    TypePriceDBList->setObjectName(QStringLiteral("TypePriceDBList"));
    TypePriceDBList->setFocusPolicy(Qt::ClickFocus);
    bar->insertWidget(bar->count() - 1, TypePriceDBList);
    connect(TypePriceDBList, &QComboBox::activated, this, [this](int index) {
        ui::guarded(
            [&] {
                const QVariant kind = TypePriceDBList->itemData(index);
                // Choosing the kind the document already has returns here, so it does not put the
                // card into edit.
                if (!CardQ->Active() || CardQ->IsEmpty() || F(CardQ, "PRICENUM").Value() == kind)
                    return;
                if (!CardQ->isEditing())
                    CardQ->Edit();
                F(CardQ, "PRICENUM").setValue(kind);
            },
            this);
        // Runs after the guarded write, so the combo ends up on what the card holds and not on
        // what was clicked.
        ShowPriceKind();
    });
    // The combo is not bound to a field, so these two signals are what makes it follow another
    // record or a change made elsewhere.
    connect(CardDS, &data::DataSource::recordChanged, this, [this] { ShowPriceKind(); });
    connect(CardDS, &data::DataSource::dataSetChanged, this, [this] { ShowPriceKind(); });
}

// Builds the strip with the current line's fields and the document's totals, then ties the totals
// to the lines. The edits bound to ListDS follow the current line by themselves; the labels and
// the two sum edits get their text from RecountTotals.
void TTradeCardForm::BuildDetailedPanel()
{
    DetailedP = new QWidget(centralWidget());
    DetailedP->setObjectName(QStringLiteral("DetailedP"));
    DetailedP->setToolTip(QStringLiteral("Подробно"));
    auto *row = new QHBoxLayout(DetailedP);
    row->setContentsMargins(0, 0, 0, 0);
    const auto edit = [&](const char *name, data::DataSource *source, const char *field, const QString &label,
                          bool readOnly) {
        row->addWidget(new QLabel(label, DetailedP));
        auto *e = new controls::TDBEdit(DetailedP);
        e->setObjectName(QLatin1String(name));
        // With no source the edit stays unbound and simply shows the text it is given, which is
        // how the two sums use it.
        if (source) {
            e->setDataSource(source);
            e->setDataField(QLatin1String(field));
        }
        e->setReadOnly(readOnly);
        row->addWidget(e);
        return e;
    };
    edit("ArticulE", ListDS, "ARTICUL", QStringLiteral("Код"), true);
    // Shown as the grid shows them; the focused edit has the whole value.
    edit("HowManyDE", ListDS, "HOWMANYVISIBLE", QStringLiteral("Кол-во"), false)
        ->setDisplayFormat(QStringLiteral("#0.0000"));
    edit("PriceDE", ListDS, "PRICEVISIBLE", QStringLiteral("Цена,в"), false)->setDisplayFormat(QStringLiteral("#0.00"));
    const auto total = [&](const char *name) {
        auto *l = new QLabel(DetailedP);
        l->setObjectName(QLatin1String(name));
        row->addWidget(l);
        return l;
    };
    HowManyVisibleE = total("HowManyVisibleE");
    HMVL = total("HMVL");
    HowManyE = total("HowManyE");
    // The document's totals read as money, as the journal shows them. They
    // are counted from the lines as they change: the header's stored sums
    // follow the lines only once they are saved.
    SummaDocumE = edit("SummaDocumE", nullptr, "", QStringLiteral("Итого р."), true);
    SummaDocumVisibleE = edit("SummaDocumVisibleE", nullptr, "", QStringLiteral("Итого"), true);
    // One change to a line can raise more than one of these signals, so the recount has to give
    // the same result however often it runs.
    const auto recount = [this] { ui::guarded([this] { RecountTotals(); }, this); };
    connect(ListDS, &data::DataSource::recordChanged, this, recount);
    connect(ListDS, &data::DataSource::dataSetChanged, this, recount);
    connect(ListDS, &data::DataSource::stateChanged, this, recount);
    connect(ListDS, &data::DataSource::activeChanged, this, recount);
    // What the current line holds before an edit changes it.
    connect(ListDS, &data::DataSource::dataSetScrolled, this, [this] {
        ui::guarded(
            [this] {
                if (ListQ->Active() && ListQ->State() == data::DataSetState::Browse && !ListQ->IsEmpty())
                    m_currentLine = LineFigures();
            },
            this);
    });
    static_cast<QBoxLayout *>(centralWidget()->layout())->addWidget(DetailedP);
}

// Reads the current line's quantity and sum, in the units shown and in the main ones. A field that
// is absent or null takes its default, so this also works on a new, half-filled line. 3 units
// shown at an MSHRATE of 10 give 30 in the main unit; a rate of 0 or below counts as 1, so that it
// cannot wipe out the quantity.
TTradeCardForm::LineTotals TTradeCardForm::LineFigures() const
{
    const auto number = [&](const char *name, double otherwise) {
        const data::Field *field = ListQ->FindField(QLatin1String(name));
        return !field || field->IsNull() ? otherwise : field->AsFloat();
    };
    // In the main unit, as the database counts it: a line not saved yet has
    // no main-unit quantity of its own. Its sum is in the document's
    // currency at the line's rate.
    const double rate = number("MSHRATE", 1);
    // The header's rate is read even when the line has its own, because it is passed as an
    // argument. CardQ must therefore have the field whenever this is called.
    const double moneyRate = number("MONEYRATE", F(CardQ, "MONEYRATE").AsFloat());
    LineTotals t;
    t.howManyVisible = number("HOWMANYVISIBLE", 0);
    t.howMany = t.howManyVisible * (rate > 0 ? rate : 1);
    t.summaVisible = number("SUMMAVISIBLE", 0);
    t.summa = t.summaVisible * (moneyRate > 0 ? moneyRate : 1);
    return t;
}

// Shows the totals in two ways. With no line being edited it sums all lines and keeps the result;
// during an edit or insert it takes the kept result and corrects it by what the current line has
// changed.
void TTradeCardForm::RecountTotals()
{
    if (!HowManyE || m_recounting)
        return;
    const QString money = QStringLiteral(",0.00");
    // With the lines closed there is nothing to count, so the header's stored sums are shown and
    // the quantity labels keep their last text.
    if (!ListQ->Active()) {
        if (CardQ->Active() && !CardQ->IsEmpty()) {
            SummaDocumE->setText(rtl::formatFloat(money, F(CardQ, "SUMMADOCUM").AsFloat()));
            SummaDocumVisibleE->setText(rtl::formatFloat(money, F(CardQ, "SUMMADOCUMVISIBLE").AsFloat()));
        }
        return;
    }
    // Walking the lines can raise the same signals that call this method. The flag turns those
    // nested calls away, and the guard lowers it even if the walk throws.
    m_recounting = true;
    const auto done = qScopeGuard([this] { m_recounting = false; });
    const bool editing = ListQ->State() == data::DataSetState::Edit;
    const bool inserting = ListQ->State() == data::DataSetState::Insert;
    // Walking would mean leaving the line that is still being edited, so no walk is made until it
    // is posted or cancelled. Until then m_lineTotals and m_currentLine keep the figures from
    // before the edit.
    if (!editing && !inserting) {
        m_lineTotals = {};
        m_linesUnit.clear();
        m_linesOneUnit = true;
        bool first = true;
        ForEachLine([&] {
            const LineTotals line = LineFigures();
            m_lineTotals.howMany += line.howMany;
            m_lineTotals.howManyVisible += line.howManyVisible;
            m_lineTotals.summa += line.summa;
            m_lineTotals.summaVisible += line.summaVisible;
            const QString msh = F(ListQ, "MSH").AsString();
            if (first)
                m_linesUnit = msh;
            else if (msh != m_linesUnit)
                m_linesOneUnit = false;
            first = false;
        });
        // Taken again here as well as on scrolling, because posting a line changes its figures
        // without moving to another one.
        m_currentLine = ListQ->IsEmpty() ? LineTotals{} : LineFigures();
    }
    LineTotals shown = m_lineTotals;
    if (editing || inserting) {
        const LineTotals now = LineFigures();
        // An edited line is already part of the kept totals, so its old figures come off: a sum of
        // 500 with a line going from 100 to 130 shows 530. An inserted line is not in them yet, so
        // nothing comes off: 500 and a new line of 40 show 540.
        const LineTotals before = editing ? m_currentLine : LineTotals{};
        shown.howMany += now.howMany - before.howMany;
        shown.howManyVisible += now.howManyVisible - before.howManyVisible;
        shown.summa += now.summa - before.summa;
        shown.summaVisible += now.summaVisible - before.summaVisible;
    }
    HowManyE->setText(rtl::formatFloat(u"#,##0.000", shown.howMany));
    HowManyVisibleE->setText(rtl::formatFloat(u"#,##0.000", shown.howManyVisible));
    HMVL->setText(m_linesUnit);
    HMVL->setVisible(m_linesOneUnit && !m_linesUnit.isEmpty());
    SummaDocumE->setText(rtl::formatFloat(money, shown.summa));
    SummaDocumVisibleE->setText(rtl::formatFloat(money, shown.summaVisible));
}

// Fills the combo from the price kind query, which the shell owns and this form only borrows. The
// query is opened if need be and left open, since PriceField looks the column name up in it later.
// If it is missing or cannot be opened, the combo stays empty.
void TTradeCardForm::FillPriceKinds()
{
    if (!TypePriceDBList)
        return;
    TypePriceDBList->clear();
    data::Query *kinds = shell::PriceKindsQuery;
    if (!kinds)
        return;
    if (!kinds->Active() && kinds->connection())
        kinds->Open();
    if (!kinds->Active())
        return;
    // The kind's number becomes the item's data; ShowPriceKind searches by it and the combo's
    // handler writes it to PRICENUM.
    for (kinds->First(); !kinds->Eof(); kinds->Next())
        TypePriceDBList->addItem(kinds->FieldByName(QStringLiteral("Rus"))->AsString(),
                                 kinds->FieldByName(QStringLiteral("PriceNum"))->Value());
    ShowPriceKind();
}

// A kind missing from the list gives index -1, which shows the combo blank rather than a wrong
// kind. Setting the index does not emit activated, so nothing is written to the card.
void TTradeCardForm::ShowPriceKind()
{
    if (!TypePriceDBList || !CardQ->Active() || CardQ->IsEmpty())
        return;
    TypePriceDBList->setCurrentIndex(TypePriceDBList->findData(F(CardQ, "PRICENUM").AsInteger()));
}

// Turns the card's PRICENUM into the name of a price column, for the price request and the
// repricing. It does not open the query itself, so until the query is open the answer is the empty
// name.
QString TTradeCardForm::PriceField() const
{
    // Only the program's own list names price columns; an unknown kind is
    // the client's own price (the empty name).
    data::Query *kinds = shell::PriceKindsQuery;
    if (!kinds || !kinds->Active() || !CardQ->Active() || CardQ->IsEmpty())
        return {};
    return kinds->Lookup(QStringLiteral("PriceNum"), F(CardQ, "PRICENUM").AsInteger(), QStringLiteral("F")).toString();
}

void TTradeCardForm::AddRateAndPanelsMenus()
{
    // Both entries go in front of the help menu. With no help menu the pointer is null, and Qt
    // then adds them at the end of the menu bar.
    QAction *help = HelpMainMI ? HelpMainMI->menuAction() : nullptr;
    SetKursMI = new QAction(QStringLiteral("Проставить курс"), this);
    SetKursMI->setObjectName(QStringLiteral("SetKursMI"));
    menuBar()->insertAction(help, SetKursMI);
    connect(SetKursMI, &QAction::triggered, this, [this] { ui::guarded([this] { SetKursMIClick(); }, this); });
    PanelsMI = new QMenu(QStringLiteral("Панели"), this);
    PanelsMI->setObjectName(QStringLiteral("N2"));
    menuBar()->insertMenu(help, PanelsMI);
}

// Gives DetailedP its tag before collecting the panels. A missing property reads as 0, so the
// first call sets 4 and later calls leave it alone; a positive tag set elsewhere is respected too.
// Callers that need the full set of panels call this first.
QList<QWidget *> TTradeCardForm::ToolPanels()
{
    // The lines' detail panel is the fourth tool panel.
    if (auto *detailed = findChild<QWidget *>(QStringLiteral("DetailedP"));
        detailed && detailed->property(kTagProperty).toInt() <= 0) {
        detailed->setProperty(kTagProperty, 4);
        if (detailed->toolTip().isEmpty())
            detailed->setToolTip(QStringLiteral("Подробно"));
    }
    // The qualified name is needed: inside the class the plain one would call this method again.
    return views::ToolPanels(this);
}

void TTradeCardForm::BuildPanelsMenu()
{
    if (!PanelsMI)
        return;
    (void)ToolPanels(); // made before the menu lists them
    views::BuildPanelsMenu(this, menuBar(), true, nullptr);
}

void TTradeCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TDocumentForm::LoadSettings(Node);
    (void)ToolPanels(); // made before their states are read
    views::LoadPanelsState(this, Node);
}

void TTradeCardForm::SaveSettings(controls::XmlNode &Node)
{
    TDocumentForm::SaveSettings(Node);
    views::SavePanelsState(this, Node);
}

void TTradeCardForm::RebuildLinePosBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    int pos = 0;
    ForEachLine([&] {
        ListQ->Edit();
        F(ListQ, "LinePos").setAsInteger(++pos);
        ListQ->Post();
    });
}

// The order matters: repricing works on the stored document, so the card's changes must be saved
// first, and the lock is checked on the card as reread.
void TTradeCardForm::RecalcPricesBtnClick()
{
    SaveAndRefresh();
    CheckLock();
    RepriceLines();
}

// Has the database recalculate the prices of the whole document, then reloads the card whether
// that worked or not. It works by document key, so edits not saved before the call are not taken
// into account. DrugDataModule must exist, as it is used untested.
void TTradeCardForm::RepriceLines()
{
    struct Reopen
    {
        TTradeCardForm &form;
        // Declared first, this object is destroyed last, after the transaction and the query, so
        // the reload sees the finished result. The exception is caught because one that leaves a
        // destructor ends the program, and this may already be running because of another error.
        ~Reopen()
        {
            try {
                form.RefreshData();
            } catch (const std::exception &e) {
                qWarning("TTradeCardForm: the card was not reopened after repricing: %s", e.what());
            }
        }
    } reopen{*this};
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral("select C from Recalc_Docum_Prices_One (:D, 0, :F)"));
    q.ParamByName(QStringLiteral("D")).setAsInteger(DocumentKey());
    q.ParamByName(QStringLiteral("F")).setAsString(PriceField());
    data::Transaction tr(shell::DrugDataModule->MainBase());
    // Opening the select is what runs the procedure. Its result is not read, and the query is
    // closed before the commit.
    q.Open();
    q.Close();
    tr.commit();
}

// The VAT rate of the current line, or -1 without lines. 0 could not serve for that, as it is a
// possible VAT rate.
double TTradeCardForm::PreviousVat() const
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return -1;
    return ListQ->FieldByName(QStringLiteral("NDS_P"))->AsFloat();
}

// The quantity a new line starts with, looked up for the document's own firm and date. It is 1
// when nothing is set or there are no settings.
int TTradeCardForm::DefaultQuantity() const
{
    return shell::DBIni ? shell::DBIni->GetOptInteger(F(CardQ, "CDCLIENTSELF").AsInteger(), 0, HeaderDateText(),
                                                      QStringLiteral("GENERAL"), QStringLiteral("HowmanyDefault"), 1)
                        : 1;
}

// Builds the goods list's parameters as name=value pairs split by semicolons. Each arg call fills
// the lowest marker left, so the calls must keep the order of the numbers. Inside this method
// PriceField is the argument and not the method of that name, so the caller decides which column
// is passed.
QString TTradeCardForm::GoodsListParams(const QString &PriceField)
{
    return QStringLiteral("PriceField=%1;flListActive=1;cdClientSelf=%2;cdSignDocum=%3;cdSignState=%4;cdSignDef=%5")
        .arg(PriceField)
        .arg(F(CardQ, "CDCLIENTSELF").AsInteger())
        .arg(F(CardQ, "CDSIGNDOCUM").AsInteger())
        .arg(F(CardQ, "CDSIGNSTATE").AsInteger())
        .arg(SignDef);
}

// Takes one choice from a goods list to a new line: save, choose, collect the values, add. Choose
// returns an empty map for a cancelled choice. Add replaces the usual way of adding; when it is
// empty, AddChosenItem is used with no parent move.
void TTradeCardForm::AddChosen(const std::function<QVariantMap()> &Choose,
                               const std::function<void(shell::TVariantMap &)> &Add)
{
    // The list is asked about a saved header: its key and state are known.
    SaveAndRefresh();
    // Read before the choice and the insert, while the line the user stood on is still the current
    // one.
    const double vat = PreviousVat();
    const QVariantMap chosen = Choose();
    if (chosen.isEmpty())
        return;
    // The row of a choice as the goods-line operation reads it, with the VAT
    // rate of the line the user stood on ("NDS_Prev", -1 without lines).
    shell::TVariantMap values;
    for (auto it = chosen.begin(); it != chosen.end(); ++it)
        values.SetValue(it.key(), rtl::Variant::fromQVariant(it.value()));
    values.SetValue(QStringLiteral("NDS_Prev"), rtl::Variant(vat));
    // A list without manufacturers (the price list) leaves the line's empty.
    if (!ChosenValue(chosen, QStringLiteral("Manufacturer")).isValid())
        values.SetValue(QStringLiteral("Manufacturer"), rtl::Variant::null());
    // Opened only after a choice was made, so cancelling the list never enters it, and held until
    // the line has been added.
    const LineInsertScope scope(*this);
    if (Add)
        Add(values);
    else
        AddChosenItem(values, 0);
}

// Asks the database for the price of a goods item on the document's terms and multiplies it by the
// header's MONEYRATE: a price of 800 at a rate of 0.0125 becomes 10. Without the data module the
// price is 0, IsScf is false and Category keeps what the caller put there.
void TTradeCardForm::LinePrice(int cdMain, int cdMoveParent, double &Price, bool &IsScf, QVariant &Category)
{
    Price = 0;
    IsScf = false;
    if (shell::DrugDataModule) {
        const int manufacturer = ListQ->Active() && !ListQ->IsEmpty() ? F(ListQ, "cdManufacturer").AsInteger() : 0;
        shell::DrugDataModule->GetPrice(DocumentKey(), cdMain, F(CardQ, "CDCLIENTSELF").AsInteger(),
                                        F(CardQ, "CDCLIENT").AsInteger(), cdMoveParent, manufacturer, HeaderDateText(),
                                        PriceField(), Price, IsScf, Category);
    }
    Price *= F(CardQ, "MONEYRATE").AsFloat();
}

// Prices the chosen item, adds its line and completes it. The excise is multiplied by the same
// header rate as the price, so both are in one currency. The line is left in edit, for the user or
// a later save to post.
void TTradeCardForm::AddChosenItem(shell::TVariantMap &Values, int cdMoveParent)
{
    const int cdMain = Values.GetValue(QStringLiteral("cdMain")).toQVariant().toInt();
    double price = 0;
    bool isScf = false;
    QVariant category;
    LinePrice(cdMain, 0, price, isScf, category);
    const double excise =
        Values.GetValue(QStringLiteral("AKC")).toQVariant().toDouble() * F(CardQ, "MONEYRATE").AsFloat();
    AddGoodsLine(*ListQ, *CardQ, Values, price, cdMoveParent, true, isScf, 0, DefaultQuantity(), 0, 0);
    // The excise and the price's category go with the line added or topped
    // up; "Новая запись?" answered Cancel leaves no line to give them to.
    if (!ListQ->isEditing())
        return;
    F(ListQ, "AKCVISIBLE").setAsFloat(excise);
    F(ListQ, "CD2").setValue(category);
}

// Builds the call that stores a changed line. The procedure takes its arguments by position, so
// the order of this list is part of the contract: a field added, dropped or moved here needs the
// same change in the procedure. The names must also match the line query's fields, whose values
// fill the parameters.
QString TTradeCardForm::LineModifySql(const QString &ParentNeed, bool LineParams)
{
    QStringList values;
    for (const char *field : {"CDMOVE",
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
                              "cdEconomyType",
                              "Gradus",
                              "Temper",
                              "AKC_P",
                              "AKCVisible",
                              "SummaAKCVisible",
                              "Cd1",
                              "Cd2",
                              "cdCreateVersion"})
        values << QLatin1Char(':') + QLatin1String(field);
    // The line's parameter texts, or none where the card keeps none (the
    // database then leaves the stored ones alone).
    for (int i = 0; i < 10; ++i)
        values << (LineParams ? QStringLiteral(":PS%1").arg(i) : QStringLiteral("NULL"));
    values << QStringLiteral(":Retail_Percent") << QStringLiteral(":flPriceCalc") << QStringLiteral(":Options")
           << ParentNeed << QStringLiteral(":cdManufacturer") << QStringLiteral(":MSHRate");
    return QStringLiteral("execute procedure OUTMOVELISTUPDATE(:OLD_CDMOVE, :OLD_CDMOVEPOST, "
                          ":old_dochowmanyvisible, :old_howmanyvisible, :old_cdmsh,\n")
           + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TTradeCardForm::LineInsertSql(const QStringList &Columns)
{
    return MoveListInsertSql(Columns);
}

QString TTradeCardForm::LineUpdateSql(const QStringList &Columns)
{
    return MoveListUpdateSql(Columns);
}

QStringList TTradeCardForm::DeliveryColumns()
{
    return {QStringLiteral("HumanName"),    QStringLiteral("Truck"),      QStringLiteral("TimeArrive"),
            QStringLiteral("PlaceHowMany"), QStringLiteral("GoodsOrder"), QStringLiteral("ThroughName"),
            QStringLiteral("DemandName"),   QStringLiteral("AllowName"),  QStringLiteral("StoreMan"),
            QStringLiteral("StartUnload"),  QStringLiteral("StopUnload")};
}

namespace {

// Turns column names into parameters in the same order, so that a VALUES list matches its column
// list: A and B give ":A, :B".
QString parameterList(const QStringList &Columns)
{
    QStringList out;
    for (const QString &c : Columns)
        out << QLatin1Char(':') + c;
    return out.join(QStringLiteral(", "));
}

} // namespace

// Two statements with "^" between them: one updates the document row, the other its delivery row.
// Both find the row by the key as it was loaded. UPDATE OR INSERT also creates the delivery row
// for a document that has none yet. Neither list may be empty, or the SQL would be left with a
// bare SET or a dangling comma.
QStringList TTradeCardForm::HeaderModifySql(const QStringList &Columns, const QStringList &Delivery)
{
    QStringList sets;
    for (const QString &c : Columns)
        sets << c + QStringLiteral(" = :") + c;
    return {QStringLiteral("UPDATE DocumRef SET ") + sets.join(QStringLiteral(", ")),
            QStringLiteral("WHERE cdDocum = :OLD_cdDocum"), QStringLiteral("^"),
            QStringLiteral("UPDATE OR INSERT INTO MoveOrderRef (cdDocum, ") + Delivery.join(QStringLiteral(", "))
                + QLatin1Char(')'),
            QStringLiteral("VALUES (:OLD_cdDocum, ") + parameterList(Delivery)
                + QStringLiteral(") MATCHING (cdDocum)")};
}

// The document row is inserted before the delivery row that carries its key. As in the update,
// both lists need at least one column.
QStringList TTradeCardForm::HeaderInsertSql(const QStringList &Columns, const QStringList &Delivery)
{
    return {QStringLiteral("INSERT INTO DocumRef (cdDocum, ") + Columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("VALUES (:cdDocum, ") + parameterList(Columns) + QLatin1Char(')'), QStringLiteral("^"),
            QStringLiteral("INSERT INTO MoveOrderRef (cdDocum, ") + Delivery.join(QStringLiteral(", "))
                + QLatin1Char(')'),
            QStringLiteral("VALUES (:cdDocum, ") + parameterList(Delivery) + QLatin1Char(')')};
}

// The reverse of the insert: the delivery row goes first, so it never refers to a document already
// deleted.
QStringList TTradeCardForm::HeaderDeleteSql()
{
    return {QStringLiteral("DELETE FROM MoveOrderRef WHERE cdDocum = :OLD_cdDocum"), QStringLiteral("^"),
            QStringLiteral("DELETE FROM DocumRef WHERE cdDocum = :OLD_cdDocum")};
}

// Tells whether a line of the wanted kind still has a quantity to carry out: 5 ordered and 3
// executed leave 2. CDSIGN 1 marks a service and other values goods. The small threshold absorbs
// floating-point remainders, such as the 5.5e-17 left by 0.1 + 0.2 - 0.3, which would otherwise
// count as goods still to issue.
bool TTradeCardForm::HasLineToExecute(bool Services)
{
    bool open = false;
    ForEachLine([&] {
        const double left = F(ListQ, "HOWMANYVISIBLE").AsFloat() - F(ListQ, "DOCHOWMANYVISIBLE").AsFloat();
        // An invoice takes the goods, an act the services: a line of the
        // other kind leaves nothing for the document to carry.
        if (left > 1e-9 && (F(ListQ, "CDSIGN").AsInteger() == 1) == Services)
            open = true;
    });
    return open;
}

// Saves the card, issues a document from it and returns what Issue returned, or 0 if the save did
// not go through. Issue gets the check as a function, so the lines are looked at when it asks and
// not before.
int TTradeCardForm::IssueFromCard(const IssueCall &Issue, bool Services)
{
    // A Save that returns false stops the issue only if changes are still pending; with nothing
    // left to save the work goes on.
    if (!Save() && IsModified())
        return 0;
    // What the lines executed is the database's count, not what an edit
    // left in the card.
    RefreshData();
    const int created = Issue(DocumentKey(), [this, Services] { return HasLineToExecute(Services); });
    // The new document may change the executed quantities of these lines, so the card is read
    // again.
    if (created != 0)
        RefreshData();
    return created;
}

// Creates a context, owned by the form, that supplies a reference with values from the card. A
// given field list is used alone; otherwise the document's type, date, client and own firm are
// bound to CardQ, each under its field's name.
controls::TobContext *TTradeCardForm::MakeContext(const char *Name, const QString &Fields)
{
    auto *c = new controls::TobContext(this);
    c->setObjectName(QLatin1String(Name));
    if (!Fields.isEmpty()) {
        c->SetFieldList({Fields});
        return c;
    }
    for (const char *field : {"CDSIGNDOCUM", "DOCDATE", "CDCLIENT", "CDCLIENTSELF"}) {
        controls::TobContextItem &i = c->Items().Add(QLatin1String(field));
        i.SetDataSet(CardQ);
        i.SetExpression(QLatin1String(field));
    }
    return c;
}

QAction *TTradeCardForm::AddMenuItem(QMenu *Menu, const char *Name, const QString &Caption, std::function<void()> Click)
{
    auto *a = Menu->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    connect(a, &QAction::triggered, this, [this, click = std::move(Click)] { ui::guarded(click, this); });
    return a;
}

// Adds two fields that are computed for each line and not stored. A base price of 10 for 3 units
// gives SUMMABASE 30; with a line sum of 27, SUMMADISCOUNT is 3. A line sold above its base price
// gets a negative discount.
void TTradeCardForm::AddDiscountFields()
{
    ListQ->AddField(QStringLiteral("SUMMABASE"), data::FieldType::Float);
    ListQ->AddField(QStringLiteral("SUMMADISCOUNT"), data::FieldType::Float);
    ListQ->OnCalcFields = [this](data::DataSet &) {
        const double base = F(ListQ, "PRICEBASEVISIBLE").AsFloat() * F(ListQ, "HOWMANYVISIBLE").AsFloat();
        F(ListQ, "SUMMABASE").setAsFloat(base);
        F(ListQ, "SUMMADISCOUNT").setAsFloat(base - F(ListQ, "SUMMAVISIBLE").AsFloat());
    };
}

// Runs the goods list's line entry directly on this card's queries, inside one insert scope for
// the whole entry. Arguments go by position. The calculator travels as a plain address, so the
// receiver must cast it back to the same type and must not keep it beyond the call: the form still
// owns it. Without a calculator the address is 0.
bool TTradeCardForm::RunGoodsLineEntry(const QString &Params, int Kind)
{
    const LineInsertScope scope(*this);
    return views::TEntryPoints::instance()
        .Invoke(QStringLiteral("TMainList.LineEntry"),
                {Params, Kind, QVariant::fromValue<QObject *>(CardQ), QVariant::fromValue<QObject *>(ListQ),
                 QVariant::fromValue(reinterpret_cast<quintptr>(LineCalculator.get()))})
        .toBool();
}

// Shows the goods list and copies the chosen row out before the list is destroyed on return. A
// missing or cancelled list gives an empty map, which AddChosen takes as no choice.
QVariantMap TTradeCardForm::ChooseFromGoodsList(const QString &Params, int Kind)
{
    views::ViewPtr<views::TView> list =
        views::TEntryPoints::instance().MakeView(QStringLiteral("TMainList"), {Params, Kind});
    QVariantMap chosen;
    if (list && list->Execute())
        for (int i = 0; i < list->Values().Count(); ++i)
            chosen.insert(list->Values().NameAt(i), list->Values().ValueAt(i).toQVariant());
    return chosen;
}

// Finds a value by name whatever its case, walking the map because its own look-up is
// case-sensitive. An invalid QVariant means the name is absent, which differs from a value that is
// present but empty.
QVariant TTradeCardForm::ChosenValue(const QVariantMap &Chosen, const QString &Name)
{
    for (auto it = Chosen.cbegin(); it != Chosen.cend(); ++it)
        if (it.key().compare(Name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Sets a new header's date and firm and returns the firm. The journal that the document was opened
// from comes first, then the stored settings, and failing both today's date and firm 0. A stored
// date that cannot be parsed leaves today's. The card must already be in edit or insert.
int TTradeCardForm::NewHeaderFirmAndDate()
{
    const views::TDocument *document = Document();
    double date = rtl::toDate(QDate::currentDate());
    int firm = 0;
    const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
    if (journal) {
        date = journal->StopDate();
        firm = journal->cdClientSelf();
    } else if (shell::StoreVars) {
        if (const auto stop = rtl::tryStrToDate(shell::StoreVars->StopDate()))
            date = *stop;
        firm = shell::StoreVars->cdClientSelf();
    }
    // Drops the time of day, since the journal's end date may carry one.
    F(CardQ, "DOCDATE").setAsDateTime(rtl::truncDate(date));
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    return firm;
}

// Sets the document date by a setting: 0, also the default, takes this computer's date, 1 the
// server's, 2 the end date from the stored settings. Any other number, or a date text that cannot
// be parsed, leaves the date already in the card.
void TTradeCardForm::ApplyDocDateRule()
{
    const int dateRule =
        shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), 0) : 0;
    if (dateRule == 0) {
        F(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    } else if (dateRule == 1) {
        QString server;
        shell::ServerDateStr(server);
        if (const auto d = rtl::tryStrToDate(server))
            F(CardQ, "DOCDATE").setAsDateTime(*d);
    } else if (dateRule == 2 && shell::StoreVars) {
        if (const auto d = rtl::tryStrToDate(shell::StoreVars->StopDate()))
            F(CardQ, "DOCDATE").setAsDateTime(*d);
    }
}

controls::TDBEdit *TTradeCardForm::MakeEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                            const char *Field)
{
    auto *e = new controls::TDBEdit(Panel);
    e->setObjectName(QLatin1String(Name));
    e->setDataSource(Source);
    e->setDataField(QLatin1String(Field));
    return e;
}

controls::TKivDBDateEdit *TTradeCardForm::MakeDateEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                                       const char *Field, bool WithTime)
{
    auto *e = new controls::TKivDBDateEdit(Panel);
    e->setObjectName(QLatin1String(Name));
    e->SetDataSource(Source);
    e->SetFieldName(QLatin1String(Field));
    e->SetEditTime(WithTime);
    e->SetShowClearBtn(true);
    return e;
}

controls::TKivDBRefEdit *TTradeCardForm::MakeReference(QWidget *Panel, const char *Name, const QString &Caption,
                                                       const char *RefName, const char *Kind, const char *Key,
                                                       const char *Value, controls::TobContext *Context)
{
    auto *e = new controls::TKivDBRefEdit(Panel);
    e->setObjectName(QLatin1String(Name));
    e->SetCaption(Caption);
    e->SetReferenceName(QLatin1String(RefName));
    e->SetReferenceKind(QLatin1String(Kind));
    e->SetDataSource(CardDS);
    e->SetKeyField(QLatin1String(Key));
    e->SetValueField(QLatin1String(Value));
    e->SetContext(Context);
    e->setMinimumWidth(372);
    return e;
}

// The item's index is itself the stored value, 0 for the first and 1 for the second, so the items
// must not be reordered. Setting is captured by reference and used on later clicks, so it has to
// live as long as the combo: a member of the form, not a local variable.
QComboBox *TTradeCardForm::MakeSignSupplyCombo(QWidget *Parent, bool &Setting)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QStringLiteral("SignSupplyCB"));
    combo->addItems({QStringLiteral("Самовывоз"), QStringLiteral("Центродоставка")});
    connect(combo, &QComboBox::activated, this, [this, &Setting](int index) {
        ui::guarded(
            [&] {
                if (!CardQ->Active() || CardQ->IsEmpty() || F(CardQ, "CDSIGNSUPPLY").AsInteger() == index)
                    return;
                if (!CardQ->isEditing())
                    CardQ->Edit();
                // Raised only while the field is being written, so that code reacting to the field
                // can tell the combo's own change from others. The guard lowers it even if the
                // write throws.
                Setting = true;
                const auto done = qScopeGuard([&Setting] { Setting = false; });
                F(CardQ, "CDSIGNSUPPLY").setAsInteger(index);
            },
            this);
    });
    return combo;
}

} // namespace views
