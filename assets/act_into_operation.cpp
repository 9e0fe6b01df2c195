/*
 * Implements the card of an act that puts warehouse goods into operation as inventory assets. It
 * extends the general asset card: the header lives in CardQ, the lines in ListQ, and the SQL
 * methods supply the statements the base card works with. A new line starts in
 * obDBNavigatorAppendClick, which picks goods and a warehouse batch, stores the header and only
 * then appends. The second tab lists related service acts, whose keys are kept as comma-separated
 * text in the header's COMMENT field; ActsQ is rebuilt from that text after each change.
 * CALC_WEAR_DOC is set when a change affects amortisation.
 */
#include "assets/act_into_operation.h"

#include "assets/asset_common.h"
#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/trade_card_form.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

namespace assets {

namespace {

// For columns the open query is sure to have, as the result is dereferenced at once. Optional
// columns go through FindField with a null check.
data::Field &actField(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Makes the body of an update where parameter and column share a name: A and B give "A = :A, B =
// :B".
QString assignments(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << c + QStringLiteral(" = :") + c;
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Each key is followed by a blank: adding 12 to an empty list gives "12 ", adding 15 to that gives
// "12 ,15 ". A key already present is not noticed here; addAct checks for it first.
QString AddKeyToList(const QString &List, int Key)
{
    if (List.trimmed().isEmpty())
        return QString::number(Key) + QLatin1Char(' ');
    return List + QLatin1Char(',') + QString::number(Key) + QLatin1Char(' ');
}

// Removing 15 from "12 ,15 ,20 " gives "12 ,20". Only the first occurrence goes, and a key that is
// absent leaves the others in their order.
QString RemoveKeyFromList(const QString &List, int Key)
{
    // Each key with the comma that separates it from its neighbour: the
    // items between commas are the keys, whatever blanks surround them.
    QStringList kept;
    bool removed = false;
    for (const QString &item : List.split(QLatin1Char(','))) {
        // Whole items are compared, so removing 1 does not damage 15.
        if (!removed && item.trimmed() == QString::number(Key)) {
            removed = true;
            continue;
        }
        kept << item.trimmed();
    }
    // Drops the empty items that doubled or trailing commas leave behind.
    kept.removeAll(QString());
    return kept.join(QStringLiteral(" ,")).trimmed();
}

// From "12 ,x,,0,+5" it returns 12, skips the empty item and puts x, 0 and +5 into Rejected. With
// no Rejected list such words are dropped silently. Duplicates are kept.
QList<int> KeysOfList(const QString &List, QStringList *Rejected)
{
    QList<int> keys;
    for (const QString &item : List.split(QLatin1Char(','))) {
        const QString word = item.trimmed();
        if (word.isEmpty())
            continue;
        bool ok = false;
        const int key = word.toInt(&ok);
        // toInt would accept a leading plus, so that form is refused separately.
        if (ok && key > 0 && !word.startsWith(QLatin1Char('+')))
            keys << key;
        else if (Rejected)
            *Rejected << word;
    }
    return keys;
}

// Words are counted from 1 and separated by blanks; a word that starts with an apostrophe runs to
// the next one and may contain blanks. In «25 'Main store'» word 1 is 25 and word 2 is Main store.
// An N beyond the last word gives an empty string.
QString ExtractWord(int N, const QString &Text)
{
    int index = 0;
    qsizetype i = 0;
    while (i < Text.size()) {
        while (i < Text.size() && Text.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= Text.size())
            break;
        QString word;
        if (Text.at(i) == QLatin1Char('\'')) {
            // Without a closing apostrophe the word takes the rest of the text. The search for the
            // next word continues behind the apostrophe.
            const qsizetype end = Text.indexOf(QLatin1Char('\''), i + 1);
            word = Text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? Text.size() : end + 1;
        } else {
            const qsizetype end = Text.indexOf(QLatin1Char(' '), i);
            word = Text.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? Text.size() : end;
        }
        if (++index == N)
            return word;
    }
    return {};
}

QString TActIntoOperationCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Акт ввода в эксплуатацию ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TActIntoOperationCardDoc::FormClass()
{
    return std::make_unique<TActIntoOperationFormNew>();
}

// Adapts the widgets the base card has already built and adds the act's own: the responsible
// person, the group flag, and a tab bar with the panel of service acts.
TActIntoOperationFormNew::TActIntoOperationFormNew()
{
    setObjectName(QStringLiteral("ActIntoOperationFormNew"));
    // The act changes no operation of its own and lists no register.
    EconomyKivEdit->setVisible(false);
    EconomyKivEdit->setEnabled(false);
    NewListSBtn->setVisible(false);
    NewListSBtn->setEnabled(false);

    // The key is held in CDCLIENTWILL; the name to show, CLIENTMAF, is an alias that HeaderSelect
    // joins in, so the two have to change together.
    cdClientMAFKivDBRE = HeaderRefEdit("cdClientMAFKivDBRE", QStringLiteral("Мат.отв.лицо "), "EmployeeRef",
                                       "CDCLIENTWILL", "CLIENTMAF", nullptr);
    flGroupCardCB = new controls::TDBCheckBox(HeaderPanel);
    flGroupCardCB->setObjectName(QStringLiteral("flGroupCardCB"));
    flGroupCardCB->setText(QStringLiteral("Карточка группового учета"));
    flGroupCardCB->setDataSource(CardDS);
    // CD1 is the header's group flag; with 1 in it InvCardSBClick opens the group's card instead
    // of the single asset's.
    flGroupCardCB->setDataField(QStringLiteral("CD1"));
    if (auto *grid = qobject_cast<QGridLayout *>(HeaderPanel->layout())) {
        grid->addWidget(cdClientMAFKivDBRE, 2, 0, 1, 7);
        grid->addWidget(flGroupCardCB, 4, 0, 1, 7);
    }

    auto *layout = qobject_cast<QVBoxLayout *>(centralWidget()->layout());
    TabControl1 = new QTabBar(centralWidget());
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Основные сведения"));
    TabControl1->addTab(QStringLiteral("Акты услуг"));
    // Connected only after both tabs are added: Qt reports a current tab as soon as the first one
    // is added, and the handler would then use ActsPanel and ActsQ before they exist.
    connect(TabControl1, &QTabBar::currentChanged, this,
            [this] { ui::guarded([this] { TabControl1Change(); }, this); });
    ActsPanel = new QWidget(centralWidget());
    ActsPanel->setObjectName(QStringLiteral("ActsPanel"));
    auto *acts = new QVBoxLayout(ActsPanel);
    acts->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Добавить к документу"), ActsPanel));
    // Makes a button whose click runs the given method under guarded. The connected lambda copies
    // the method pointer, because the constructor's locals are gone when the click comes.
    const auto button = [&](const char *name, const QString &hint, const char *glyph,
                            void (TActIntoOperationFormNew::*click)()) {
        QAbstractButton *b = makeSpeedButton(ActsPanel, QLatin1String(name), hint, QLatin1String(glyph));
        connect(b, &QAbstractButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        row->addWidget(b);
        return b;
    };
    ActInSBtn = button("ActInSBtn", QStringLiteral("Добавить к документу входящий Акт"), "new",
                       &TActIntoOperationFormNew::ActInSBtnClick);
    ActOutSBtn = button("ActOutSBtn", QStringLiteral("Добавить к документу исходящий Акт"), "nextlist",
                        &TActIntoOperationFormNew::ActOutSBtnClick);
    ActDelSBtn = button("ActDelSBtn", QStringLiteral("Удалить Акт работ/услуг"), "delete",
                        &TActIntoOperationFormNew::ActDelSBtnClick);
    row->addStretch();
    acts->addLayout(row);
    ActsQ = detail::newQuery(this, "ActsQ");
    ActsGrid = new controls::TKivDBGrid(ActsPanel);
    ActsGrid->setObjectName(QStringLiteral("ActsGrid"));
    ActsGrid->setQuery(ActsQ);
    // The field names match the three columns that refreshActs selects.
    ActsGrid->SetColumns({detail::column("CDDOCUM", "Код док.", 70, true),
                          detail::column("DOCNUMBER", "№ документа", 120, true),
                          detail::column("SUMMADOCUM", "Сумма", 100, true)});
    ActsGrid->setMaximumHeight(160);
    acts->addWidget(ActsGrid);
    ActsPanel->setVisible(false);
    if (layout) {
        // Index 1 puts the tabs under the base card's first item, and index 2 the acts panel
        // directly below the tabs.
        layout->insertWidget(1, TabControl1);
        layout->insertWidget(2, ActsPanel);
    }
    // Comes last, when the edits, the tab bar and ActsQ that the overridden methods use are all
    // there.
    SetUpCard();
}

// The change handlers from CardQAfterOpen capture this form. They are taken off while this part of
// the object still exists, since the base card's own destruction comes later and could still touch
// the fields.
TActIntoOperationFormNew::~TActIntoOperationFormNew()
{
    if (CardQ->Active())
        for (const char *name : {"CDCLIENTSELF", "CDCLIENTWILL"})
            if (data::Field *f = CardQ->FindField(QLatin1String(name)))
                f->setOnChange(nullptr);
}

// The left joins keep the header row when a reference is unset, for example the responsible person
// of a new act, which is 0.
QString TActIntoOperationFormNew::HeaderSelect() const
{
    return QStringLiteral("select D.*, C.Client Client, Self.Client ClientSelf, ER.Economy, MAF.Client ClientMAF "
                          "from DocumRef D "
                          "left join ClientRef C on C.cdClient = D.cdClient "
                          "left join ClientRef Self on Self.cdClient = D.cdClientSelf "
                          "left join ClientRef MAF on MAF.cdClient = D.cdClientWill "
                          "left join EconomyRef ER on ER.cdEconomy = D.cdEconomy "
                          "where D.cdDocum = :cdDocum");
}

// The two columns this card adds to the header; CardQAfterInsert gives both a starting value.
QStringList TActIntoOperationFormNew::HeaderInsertColumns() const
{
    QStringList columns = TOsCardFormNew::HeaderInsertColumns();
    columns << QStringLiteral("CD1") << QStringLiteral("cdClientWill");
    return columns;
}

QStringList TActIntoOperationFormNew::HeaderUpdateColumns() const
{
    QStringList columns = TOsCardFormNew::HeaderUpdateColumns();
    columns << QStringLiteral("QueryLevel");
    return columns;
}

// CostIntro treats missing parts as 0: a price of 100 with an extra cost of 20 and a quantity of 3
// gives 360. cdMainGoods is what the append click searches to find goods already chosen, and the
// constant 2 equals the value ListQAfterInsert gives a new line.
QString TActIntoOperationFormNew::LinesSelect() const
{
    // The goods the line was made of (its goods line's item) beside the
    // asset, so that the same goods are not chosen twice.
    return QStringLiteral("select L.*, M.Obozn Obozn, M.cdMSH cdMSH_Main, M.cdSign, S.MSH, E.Economy, "
                          "M.Named as Named, 2 as cdSignDocumChild, G.cdMain as cdMainGoods, "
                          "cast((coalesce(L.PriceVisible, 0) + coalesce(L.PriceSCFVisible, 0)) * "
                          "coalesce(L.HowManyVisible, 0) as double precision) as CostIntro from MoveList L "
                          "left join MainRef M on M.cdMain = L.cdMain "
                          "left join MshRef S on S.cdMSH = L.cdMSH "
                          "left join EconomyRef E on E.cdEconomy = L.cdEconomy "
                          "left join MoveList G on G.cdMove = L.cdMoveParent "
                          "where L.cdDocum = :cdDocum order by L.cdMove");
}

// A procedure makes the line instead of a plain insert. Its parameters are named after line
// fields, so the append click and ListQAfterInsert have to fill those the user does not enter,
// such as cdMoveParentNeed, cdMshMain and cdSignDocumChild.
QString TActIntoOperationFormNew::LineInsertSql() const
{
    return QStringLiteral("execute procedure ActIntoOperation_ins_movelist(:cdDocum, :cdMain, :cdMSH, :cdMshMain, "
                          ":cdSignDocumChild, :HowManyVisible, :DocHowManyVisible, :PriceVisible, :PriceBaseVisible, "
                          ":PriceSCFVisible, :cdClient, :cdClientSelf, :cdEconomy, :cdMoveParentNeed, :Extended_Attr, "
                          ":SummProdVisible, :CD2)");
}

// Deletion also goes through a procedure, which is given the line's key and that of its parent
// line.
QString TActIntoOperationFormNew::LineDeleteSql() const
{
    return QStringLiteral("EXECUTE PROCEDURE OS_CHECK_ON_DELETE (:OLD_CDMOVE, :OLD_CDMOVEPARENT)");
}

QString TActIntoOperationFormNew::LineUpdateSet() const
{
    // Starts from the insert columns, less the line's key and document kind, which an update
    // leaves alone. removeAll compares case, so the names must be spelled in upper case as in the
    // base list.
    QStringList columns = LineInsertColumns();
    columns.removeAll(QStringLiteral("CDSIGNDOCUM"));
    columns.removeAll(QStringLiteral("CDMOVE"));
    columns << QStringLiteral("CDMOVEPARENT") << QStringLiteral("QUERYLEVEL");
    return assignments(columns);
}

std::vector<controls::TKivColumnDesc> TActIntoOperationFormNew::LineColumns() const
{
    std::vector<controls::TKivColumnDesc> c{
        detail::column("CDMOVE", "Код", 60, true),
        detail::column("CDMAIN", "Код инв.карточки", 80, true),
        detail::column("NAMED", "Инв.номер", 90, true),
        detail::column("OBOZN", "Наимнование", 220, true),
        detail::column("HOWMANYVISIBLE", "Кол-во", 60, false),
        detail::column("MSH", "Ед.изм.", 50, true),
        detail::column("PRICEVISIBLE", "Цена", 100, false),
        detail::column("PRICESCFVISIBLE", "Добавочная стоимость", 110, false),
        detail::column("CDECONOMY", "Код х/о", 60, false, false),
    };
    // ECONOMY is only the joined name; the value that is stored is the key in CDECONOMY.
    controls::TKivColumnDesc economy = detail::column("ECONOMY", "Хоз.операция", 200, false);
    economy.Kind = controls::ColumnKind::Reference;
    economy.Reference = QStringLiteral("EconomyRef");
    economy.KeyFieldName = QStringLiteral("CDECONOMY");
    c.push_back(economy);
    controls::TKivColumnDesc expense = detail::column("EXTENDED_ATTR", "Списать в затраты", 90, false);
    expense.Kind = controls::ColumnKind::PickList;
    // The list has to contain the default that ListQAfterInsert writes, «Нет».
    expense.PickList = {QStringLiteral("Да"), QStringLiteral("Нет")};
    c.push_back(expense);
    // A line with CD2 = 1 has no inventory card, and the card button is off for it.
    controls::TKivColumnDesc noCard = detail::column("CD2", "Без инв.карт.", 70, false);
    noCard.Kind = controls::ColumnKind::Boolean;
    c.push_back(noCard);
    c.push_back(detail::column("PRICEBASEVISIBLE", "PRICEBASEVISIBLE", 60, true, false));
    c.push_back(detail::column("SUMMPRODVISIBLE", "SUMMPRODVISIBLE", 60, true, false));
    return c;
}

// The base card goes first, because the two calls at the end look at its header and lines. SignDef
// is needed later by GoodsListParams.
void TActIntoOperationFormNew::Init(bool SelectMode, bool &Cancel)
{
    TOsCardFormNew::Init(SelectMode, Cancel);
    if (shell::DBIni) {
        QString text;
        shell::DBIni->ReadSignDef(SignDef, text);
    }
    lockGroupFlag();
    refreshActs();
}

// Only ever disables the flag; removing the lines does not enable it again here.
void TActIntoOperationFormNew::lockGroupFlag()
{
    // The members' cards are made with the lines: the flag holds once there
    // are any.
    if (ListQ->Active() && !ListQ->IsEmpty())
        flGroupCardCB->setEnabled(false);
}

// Both fields get 0 so that a new header holds numbers and not nulls.
void TActIntoOperationFormNew::CardQAfterInsert()
{
    TOsCardFormNew::CardQAfterInsert();
    actField(CardQ, "CD1").setAsInteger(0);
    actField(CardQ, "CDCLIENTWILL").setAsInteger(0);
}

// Attached after opening, when the fields exist. A new firm or responsible person on the act calls
// for the amortisation to be worked out again.
void TActIntoOperationFormNew::CardQAfterOpen()
{
    for (const char *name : {"CDCLIENTSELF", "CDCLIENTWILL"})
        if (data::Field *f = CardQ->FindField(QLatin1String(name)))
            f->setOnChange([this](data::Field &) { CALC_WEAR_DOC = 1; });
}

// Defaults for a line whichever way it was started; the append click then fills in the goods.
void TActIntoOperationFormNew::ListQAfterInsert()
{
    actField(ListQ, "CDSIGNDOCUMCHILD").setAsInteger(2);
    actField(ListQ, "EXTENDED_ATTR").setAsString(QStringLiteral("Нет"));
    actField(ListQ, "CD2").setAsInteger(0);
}

void TActIntoOperationFormNew::DSDataChange()
{
    TOsCardFormNew::DSDataChange();
    const bool line = ListQ->Active() && !ListQ->IsEmpty();
    InvCardSB->setEnabled(line && detail::fieldInt(*ListQ, "CD2") != 1);
    // A line still being entered does not lock the flag; that waits until it is posted and the
    // query is back in Browse.
    if (line && ListQ->State() == data::DataSetState::Browse)
        lockGroupFlag();
}

// Takes the first word of General/ClientDef as the warehouse key: «25 'Main store'» gives 25. An
// empty setting falls back to the picking firm, but a word that is not a number raises an error,
// so that goods are not taken from the wrong warehouse unnoticed.
int TActIntoOperationFormNew::WarehouseClient() const
{
    const QString setting =
        shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"), QStringLiteral("ClientDef"), QString())
                     : QString();
    const QString word = ExtractWord(1, setting);
    if (word.isEmpty())
        return PickingFirm();
    bool ok = false;
    const int key = word.toInt(&ok);
    if (!ok)
        throw rtl::Error(QStringLiteral("Неверное значение настройки General/ClientDef: «%1» — не число").arg(word));
    return key;
}

// Parameters for the goods list, limited to the warehouse and to SignDef. The warehouse is filled
// in first; being a number, it cannot bring in a place mark for the second value.
QString TActIntoOperationFormNew::GoodsListParams() const
{
    return QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDef=%2")
        .arg(WarehouseClient())
        .arg(SignDef);
}

// Collects all gaps into one message, so the user sees them together. The document number is
// required in both cases, a line only when Lines is true; a line query that is not open does not
// count as empty.
bool TActIntoOperationFormNew::checkRequired(bool Lines)
{
    QStringList missing;
    if (CardQ->FieldByName(QStringLiteral("DOCNUMBER"))->AsString().trimmed().isEmpty())
        missing << QStringLiteral("Не указан номер документа");
    if (Lines && ListQ->Active() && ListQ->IsEmpty())
        missing << QStringLiteral("В документе нет ни одной строки");
    if (missing.isEmpty())
        return true;
    ui::DialogService::instance().MessageBox(QStringLiteral("Документ не сохранен"), missing.join(QLatin1Char('\n')),
                                             ui::MessageKind::Warning, {ui::Button::Ok});
    return false;
}

bool TActIntoOperationFormNew::MaySave()
{
    // A stored act may lose its last line (its goods and cards go back);
    // a new one is not stored empty.
    if (m_appendSave)
        return true;
    const int key = CardQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
    // A key alone does not prove that the act is stored, so the database is asked. A new act
    // without lines is refused, while a stored one that lost its last line needs only its number.
    const bool stored = key > 0
                        && !detail::openQuery(QStringLiteral("select 1 from DocumRef where cdDocum = :cdDocum"),
                                              {{QStringLiteral("cdDocum"), key}})
                                ->IsEmpty();
    return checkRequired(!stored);
}

// Of two receipts on one day the lower line key wins, and receipts with nothing left are passed
// over. Returns 0 when the warehouse has none of the goods.
int TActIntoOperationFormNew::WarehouseBatch(int cdMain, int warehouse) const
{
    // The oldest posted receipt of the warehouse with the goods still left.
    std::unique_ptr<data::Query> q = detail::openQuery(
        QStringLiteral("select first 1 L.cdMove from MoveList L join DocumRef D on D.cdDocum = L.cdDocum where "
                       "L.cdMain = :cdMain and D.cdClientSelf = :cdClientSelf and D.cdSignDocum = 1 and "
                       "D.cdSignState = 60 and L.Rest > 0 order by D.DocDate, L.cdMove"),
        {{QStringLiteral("cdMain"), cdMain}, {QStringLiteral("cdClientSelf"), warehouse}});
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// Picks goods, finds their batch, stores the header and starts the line, leaving without a change
// at each point where something is lacking. The new line stays in editing, so that the user can
// enter the quantity.
void TActIntoOperationFormNew::obDBNavigatorAppendClick()
{
    if (AssetCardsViewOnly()) {
        ui::DialogService::instance().ShowMessage(ViewOnlyNotice());
        return;
    }
    // The line is made on the server against a stored header, which needs
    // its number; the header is stored only once a line is added, so a
    // cancelled or refused first pick leaves no empty act in the journal.
    if (IsModified() && !checkRequired(false))
        return;
    // Both are worked out before the notice, so that a wrong warehouse setting shows up before the
    // user has picked anything.
    const int warehouse = WarehouseClient();
    const QString params = GoodsListParams();
    if (ui::DialogService::instance().MessageBox(
            QStringLiteral("Внимание!!!"),
            QStringLiteral("Выбор номенклатуры для ввода в эксплуатацию\r\nвыполняйте через Складскую карточку"),
            ui::MessageKind::Warning, {ui::Button::Ok, ui::Button::Cancel})
        != ui::Button::Ok)
        return;
    const QVariantMap chosen = views::TTradeCardForm::ChooseFromGoodsList(params);
    if (chosen.isEmpty())
        return;
    const auto value = [&chosen](const char *name) {
        return views::TTradeCardForm::ChosenValue(chosen, QLatin1String(name));
    };
    const int cdMain = value("cdMain").toInt();
    if (cdMain <= 0)
        return;
    // Locate moves to another row, so a line being edited is posted first.
    ListQ->PostIfEditing();
    // The goods may be in the act under the asset's key or under that of the goods it was made
    // from, so both are searched. When found, the cursor stays on that line and no second one is
    // added.
    if (ListQ->Locate(QStringLiteral("CDMAIN"), cdMain) || ListQ->Locate(QStringLiteral("CDMAINGOODS"), cdMain))
        return;
    // The goods leave a batch of the warehouse at its price; picked from
    // the goods list alone they take its oldest batch with a rest.
    int batch = value("cdMoveInSel").toInt();
    if (batch == 0)
        batch = WarehouseBatch(cdMain, warehouse);
    if (batch == 0) {
        ui::DialogService::instance().MessageBox(
            QStringLiteral("Ввод в эксплуатацию"),
            QStringLiteral("На складе нет остатка товара «%1».\r\nВыберите партию с остатком в Складской карточке "
                           "товара (из списка номенклатуры) или оприходуйте товар на склад.")
                .arg(value("Obozn").toString()),
            ui::MessageKind::Warning, {ui::Button::Ok});
        return;
    }
    {
        // Lets MaySave pass an act without lines for this one save. The rollback restores the flag
        // even if the save throws; left on, it would allow empty acts to be stored.
        const QScopedValueRollback<bool> appending(m_appendSave, true);
        SaveBtnClick();
    }
    if (IsModified())
        return; // the header could not be stored
    ListQ->Append();
    actField(ListQ, "CDSIGNCOMPLETED").setAsInteger(1);
    actField(ListQ, "CDMAIN").setAsInteger(cdMain);
    // Carries the chosen batch to the insert procedure as cdMoveParentNeed.
    actField(ListQ, "CDMOVEPARENTNEED").setAsInteger(batch);
    actField(ListQ, "PRICEVISIBLE").setAsFloat(0);
    // Goods without a unit of their own get 796, and the line's unit and the main unit start out
    // equal.
    const int unit = value("cdMsh").toInt() > 0 ? value("cdMsh").toInt() : 796;
    actField(ListQ, "CDMSH").setAsInteger(unit);
    actField(ListQ, "CDMSHMAIN").setAsInteger(unit);
    actField(ListQ, "MSH").setAsString(value("Msh").toString());
    actField(ListQ, "OBOZN").setAsString(value("Obozn").toString());
    actField(ListQ, "HOWMANYVISIBLE").setAsFloat(1);
    // The line starts with the header's operation and can be given another in the grid.
    actField(ListQ, "CDECONOMY").setAsInteger(detail::fieldInt(*CardQ, "CDECONOMY"));
    ListG->setFocus();
    // Quantity starts at 1 and is the first thing to correct, so the cursor goes there.
    FocusLineField(QStringLiteral("HOWMANYVISIBLE"));
}

// Saves the act, opens the card of the line's asset or of its group, and saves again if the card
// changed something amortisation depends on. Without lines, or on a line marked as having no card,
// it does nothing.
void TActIntoOperationFormNew::InvCardSBClick()
{
    // The card opens in erpdesk too: it is where the act's assets are filled in.
    if (!ListQ->Active() || ListQ->IsEmpty() || detail::fieldInt(*ListQ, "CD2") == 1)
        return;
    // The card works from the database, so pending changes are stored first. In view-only mode
    // nothing is written.
    if (!AssetCardsViewOnly())
        SaveBtnClick();
    // Kept aside because ReopenLines loses the current row; Locate uses it to return to the same
    // line.
    const int cdMain = detail::fieldInt(*ListQ, "CDMAIN");
    bool amortDependent = false;
    if (detail::fieldInt(*CardQ, "CD1") == 1) {
        std::unique_ptr<data::Query> q =
            detail::openQuery(QStringLiteral("select cdMainGroup from EquipRef where cdMain = :cdMain"),
                              {{QStringLiteral("cdMain"), cdMain}});
        // The group's key comes from the asset's own row; 0 stands for an asset without such a
        // row.
        const int group = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("CDMAINGROUP"))->AsInteger();
        if (ShowInventoryCard(QStringLiteral("TInvGrCardOS.Create"), group, amortDependent)) {
            ReopenLines();
            ListQ->Locate(QStringLiteral("CDMAIN"), cdMain);
            if (amortDependent) {
                // For a group the header goes into editing, as the change concerns all the lines
                // and not just the current one.
                CardQ->Edit();
                CALC_WEAR_DOC = 1;
            }
        }
    } else if (ShowInventoryCard(QStringLiteral("TInvCard.CreateByMain"), cdMain, amortDependent)) {
        ReopenLines();
        ListQ->Locate(QStringLiteral("CDMAIN"), cdMain);
        if (amortDependent) {
            if (ListQ->State() == data::DataSetState::Browse)
                ListQ->Edit();
            // Writes back the key the line already has. The value stays the same, but the line is
            // now in editing, so the act counts as modified and the save below is reached.
            actField(ListQ, "CDMAIN").setAsInteger(cdMain);
        }
    }
    // A card closed without effect on amortisation leaves the act unmodified and ends here, with
    // no message.
    if (AssetCardsViewOnly() || !IsModified())
        return;
    ui::DialogService::instance().MessageBox(QStringLiteral("Предупреждение"),
                                             QStringLiteral("Для пересчета амортизации сохраните изменения"),
                                             ui::MessageKind::Warning, {ui::Button::Ok});
    SaveBtnClick();
}

void TActIntoOperationFormNew::TabControl1Change()
{
    ActsPanel->setVisible(TabControl1->currentIndex() == 1);
    refreshActs();
}

// ActsQ is open only while its tab is showing; on the other tab, or without a header, it is
// closed. The keys are read from the field itself, so changes not yet saved are shown too.
void TActIntoOperationFormNew::refreshActs()
{
    if (TabControl1->currentIndex() != 1 || !CardQ->Active()) {
        ActsQ->Close();
        return;
    }
    QStringList rejected;
    // A faulty word is reported by itself and does not keep the valid keys from being listed.
    const QList<int> keys = KeysOfList(actField(CardQ, "COMMENT").AsString(), &rejected);
    for (const QString &word : rejected)
        ui::DialogService::instance().ShowMessage(QStringLiteral("В списке актов неверный код: «%1»").arg(word));
    ActsQ->Close();
    if (keys.isEmpty())
        return;
    // One parameter for each key: 12 and 15 give "in (:K0, :K1)". The statement's text depends on
    // the number of keys, so it is set anew each time with the query closed.
    QStringList names;
    for (int i = 0; i < keys.size(); ++i)
        names << QStringLiteral(":K%1").arg(i);
    // Only documents of kinds 40 and 41 are listed; the key of any other document stays in COMMENT
    // but does not appear in the grid.
    ActsQ->setSQL(QStringLiteral("select cdDocum, DocNumber, SummaDocum from DocumRef where cdSignDocum in (40, 41) "
                                 "and cdDocum in (%1) order by cdDocum")
                      .arg(names.join(QStringLiteral(", "))));
    for (int i = 0; i < keys.size(); ++i)
        ActsQ->ParamByName(QStringLiteral("K%1").arg(i)).setAsInteger(keys.at(i));
    ActsQ->Open();
}

// Only a header in Browse is switched to editing, so one that is being inserted keeps its state.
// The list reaches the database when the card is saved.
void TActIntoOperationFormNew::setActList(const QString &List)
{
    if (CardQ->State() == data::DataSetState::Browse)
        CardQ->Edit();
    actField(CardQ, "COMMENT").setAsString(List);
    refreshActs();
}

// Opens the journal of one document kind, 40 for incoming or 41 for outgoing acts, and adds the
// chosen key. These are the kinds refreshActs selects.
void TActIntoOperationFormNew::addAct(int Type)
{
    if (AssetCardsViewOnly())
        return;
    views::ViewPtr<views::TDocumentList> journal =
        views::TView::make<views::TDocumentList>(QStringLiteral("ID=0"), Type, QString());
    if (!journal || !journal->Execute())
        return;
    const int key = journal->Values().GetValue(QStringLiteral("cdDocum")).toQVariant().toInt();
    // A cancelled choice was dealt with above; this drops a missing key and an act that is already
    // in the list.
    if (key <= 0 || KeysOfList(actField(CardQ, "COMMENT").AsString()).contains(key))
        return;
    setActList(AddKeyToList(actField(CardQ, "COMMENT").AsString(), key));
}

void TActIntoOperationFormNew::ActInSBtnClick()
{
    addAct(40);
}

void TActIntoOperationFormNew::ActOutSBtnClick()
{
    addAct(41);
}

// Takes the act's key out of this document's list; the act itself is not deleted.
void TActIntoOperationFormNew::ActDelSBtnClick()
{
    if (AssetCardsViewOnly() || !ActsQ->Active() || ActsQ->IsEmpty())
        return;
    const int key = ActsQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
    setActList(RemoveKeyFromList(actField(CardQ, "COMMENT").AsString(), key));
}

// The stored settings are read over the grid's present description, which is then applied. The
// node name has to be the one SaveSettings writes.
void TActIntoOperationFormNew::LoadSettings(const controls::XmlNode &Node)
{
    TOsCardFormNew::LoadSettings(Node);
    controls::GridLayoutDesc acts = ActsGrid->layoutDesc();
    controls::LoadGridLayoutNode(Node, acts, ActsQ, QStringLiteral("ActsGrid"));
    ActsGrid->applyLayoutDesc(acts);
}

void TActIntoOperationFormNew::SaveSettings(controls::XmlNode &Node)
{
    TOsCardFormNew::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ActsGrid->layoutDesc(), ActsQ, QStringLiteral("ActsGrid"));
}

} // namespace assets
