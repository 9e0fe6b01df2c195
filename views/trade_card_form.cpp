/*
 * Holds the common part of a trade document's card: a header query, CardQ, and a lines query,
 * ListQ, both with cached updates, shown in one window with the line buttons, a grid and the state
 * menu. Init opens both queries by the document's key and appends a header row for a new document.
 * The queries' events then guard every change: they refuse it while the document is locked, give
 * header and lines their keys, and number new lines. Posted rows wait in the queries until Save
 * hands them on together. DSDataChange follows both data sources, switches the save controls and
 * publishes the current line through GlbRec.
 */
#include "views/trade_card_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/card_helpers.h"
#include "views/document.h"
#include "views/entry_points.h"
#include "views/view_form.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace views {

namespace {

// The value of the header's UpdateState at which IsLocked starts to refuse changes.
constexpr int kLockedState = 10;
// The right that lets its holder change a locked document dated today.
constexpr int kRightChangeLockedToday = 30;

QString lockedText()
{
    return QStringLiteral("Нельзя изменить документ. Смените состояние.");
}

// The row of the lines' buttons: each button as wide as its caption; a card
// narrower than the row scrolls it sideways instead of cutting the captions.
class ButtonRowArea : public QScrollArea
{
public:
    explicit ButtonRowArea(QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("ControlsSBArea"));
        setFrameShape(QFrame::NoFrame);
        // The rows widget is stretched to the area's width and scrolls only below its own minimum
        // width.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The height grows by the scroll bar when it is needed. A row 30 high with a minimum width
        // of 500 asks for 30 in a viewport of 600, but in one of 400 it asks for 30 plus the bar's
        // height, so the bar does not cover the buttons.
        const QSize row = widget() ? widget()->minimumSizeHint().expandedTo(widget()->sizeHint()) : QSize();
        const bool scrolls = widget() && widget()->minimumSizeHint().width() > viewport()->width();
        return {row.width(), row.height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0)};
    }
    // A minimum width of 0 lets the card become narrower than its buttons; the fixed vertical
    // policy needs the height to stay exact.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        updateGeometry(); // the scroll bar comes or goes with the width
    }
};

} // namespace

TTradeCardForm::TTradeCardForm(QWidget *parent)
    : TDocumentForm(parent)
{
    // Without the data module the queries are made with no connection, and the form can still be
    // constructed.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CardQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CardQ->setObjectName(QStringLiteral("CardQ"));
    // Posting a row keeps it in the query; it goes on only in Save, and HasChanges tells that
    // something is waiting.
    CardQ->setCachedUpdates(true);
    CardUpd = new shell::TScriptUpdateSQL(this);
    CardUpd->setDataSet(CardQ);
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setCachedUpdates(true);
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << CardQ << ListQ;

    // WriteUpdateState sets SettingLock for its own edit. Without this exception a locked document
    // could not have its state changed, as that change is itself an edit of the header.
    CardQ->BeforeEdit = [this](data::DataSet &) {
        if (!SettingLock)
            CheckLock();
    };
    CardQ->BeforeDelete = [this](data::DataSet &) { CheckLock(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    ListQ->BeforeInsert = [this](data::DataSet &) { ListQBeforeInsert(); };
    ListQ->BeforeEdit = [this](data::DataSet &) { CheckLock(); };
    ListQ->BeforeDelete = [this](data::DataSet &) {
        CheckLock();
        // The deleted line may have held the highest number, so the next insertion walks the lines
        // again. CheckLock comes first: a refused deletion leaves the number known.
        m_linePosKnown = false;
    };
    ListQ->BeforePost = [this](data::DataSet &) { ListQBeforePost(); };
    ListQ->AfterInsert = [this](data::DataSet &) {
        // The number was worked out in ListQBeforeInsert, which runs earlier in the same
        // insertion. A list whose query has no LINEPOS goes without one.
        if (data::Field *position = ListQ->FindField(QStringLiteral("LINEPOS")))
            position->setAsInteger(m_nextLinePos);
        ListQAfterInsert();
    };
    // The next number only rises here: with 6 to come, a line posted as 6 makes it 7, and one
    // posted as 9 makes it 10.
    ListQ->AfterPost = [this](data::DataSet &) {
        // The highest number stays known while lines are added in bulk: a
        // list of thousands is not walked again for every new line.
        if (m_linePosKnown)
            if (const data::Field *position = ListQ->FindField(QStringLiteral("LINEPOS")))
                m_nextLinePos = std::max(m_nextLinePos, position->AsInteger() + 1);
        ListQAfterPost();
    };
    ListQ->AfterOpen = [this](data::DataSet &) {
        // A reread may bring other lines, so the number known from the earlier ones no longer
        // holds.
        m_linePosKnown = false;
        ListQAfterOpen();
    };
    for (data::DataSource *source : {CardDS, ListDS}) {
        // Captures the source by value, since the loop variable is gone when the signals arrive.
        // Four signals lead to one handler, so edits, scrolling, and opening or closing a query
        // all refresh the save controls.
        const auto changed = [this, source] { ui::guarded([&] { DSDataChange(source); }, this); };
        connect(source, &data::DataSource::recordChanged, this, changed);
        connect(source, &data::DataSource::dataSetChanged, this, changed);
        connect(source, &data::DataSource::dataSetScrolled, this, changed);
        connect(source, &data::DataSource::stateChanged, this, changed);
    }

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    HeaderPanel = new QWidget(central);
    HeaderPanel->setObjectName(QStringLiteral("MainP"));
    layout->addWidget(HeaderPanel);
    auto *rowArea = new ButtonRowArea(central);
    // Two rows: the line buttons, and under them the line tools the kinds
    // add (renumbering, repricing, the navigator, the price kind), so that
    // a card of its opening width shows every button whole.
    auto *rows = new QWidget(rowArea);
    rows->setObjectName(QStringLiteral("ControlsRows"));
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    ControlsSB = new QWidget(rows);
    rowsLayout->addWidget(ControlsSB);
    ControlsSB->setObjectName(QStringLiteral("ControlsSB"));
    auto *bar = new QHBoxLayout(ControlsSB);
    bar->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char *name, const QString &caption, void (TTradeCardForm::*click)()) {
        auto *b = new QPushButton(caption, ControlsSB);
        b->setObjectName(QLatin1String(name));
        // A click on the button does not take the keyboard focus away from the grid or the header
        // field in use.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->addWidget(b);
        return b;
    };
    NewBtn = button("NewBtn", QStringLiteral("Новый (F3)"), &TTradeCardForm::NewBtnClick);
    NewMainBtn = button("NewMainBtn", QStringLiteral("Новый (F4)"), &TTradeCardForm::NewMainBtnClick);
    EditBtn = button("EditBtn", QStringLiteral("Редактировать (F7)"), &TTradeCardForm::EditBtnClick);
    bar->addStretch();
    // Given to the area only after the rows have their layout and buttons, as QScrollArea expects
    // of its widget.
    rowArea->setWidget(rows);
    layout->addWidget(rowArea);
    ListKivGrid = new controls::TKivDBGrid(central);
    ListKivGrid->setObjectName(QStringLiteral("ListKivGrid"));
    ListKivGrid->setQuery(ListQ);
    // The stretch factor gives the grid the height left over by the header and the buttons.
    layout->addWidget(ListKivGrid, 1);
    setCentralWidget(central);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    // Stays disabled, like the menu item, until DSDataChange finds changes in one of the queries.
    SaveBtn->setEnabled(false);
    addSpeedButton(SaveBtn);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setEnabled(false);
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    // Becomes the first item of the menu; in an empty menu value(0) is null and the item is
    // appended.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);

    StateMI = menuBar()->addMenu(QStringLiteral("Состояние"));
    StateMI->setObjectName(QStringLiteral("N7"));
    UpdateAbleMI = AddStateItem("UpdateAbleMI", QStringLiteral("Редактируемый"), [this] { UpdateAbleMIClick(); });
    CalcVisibleMnu =
        AddStateItem("CalcVisibleMnu", QStringLiteral("Пересчет полей"), [this] { ToggleOption(kOptNoRecalc); });
    flCalcWONDSMI = AddStateItem("flCalcWONDSMI", QStringLiteral("Пересчет от цены/суммы без НДС"),
                                 [this] { ToggleOption(kOptRecalcWithoutVat); });
    flNDSIncludeMI =
        AddStateItem("flNDSIncludeMI", QStringLiteral("НДС включено в цену"), [this] { ToggleOption(kOptVatInside); });
}

TTradeCardForm::~TTradeCardForm()
{
    // The events and the sources' signals capture this form, whose members
    // are gone by the time its children (the queries) are destroyed.
    for (data::DataSource *source : {CardDS, ListDS})
        disconnect(source, nullptr, this, nullptr);
    for (controls::TKivQuery *q : {CardQ, ListQ}) {
        q->BeforeEdit = q->BeforeDelete = q->BeforePost = q->AfterInsert = q->AfterOpen = nullptr;
        q->BeforeInsert = q->AfterPost = nullptr;
    }
}

// Empty here, so a title built by UpdateCaption then begins with the number part.
QString TTradeCardForm::KindCaption() const
{
    return {};
}

// Reads the query's parameter, which Init fills from the document and CardQBeforePost replaces
// with the new key. It is therefore right both before and after a new document gets its number.
int TTradeCardForm::DocumentKey()
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

void TTradeCardForm::Init(bool SelectMode, bool &Cancel)
{
    views::TDocument *document = Document();
    // Zero means no document was given. A positive key must be found in the base, and a negative
    // one stands for a new document, for which a header row is appended below.
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    setWindowTitle(KindCaption());
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        // Another user may have deleted the document since its journal read it.
        if (document->ID() > 0)
            throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(document->ID()));
        CardQ->Append();
    }
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    ListQ->Open();
    GlbRec().SetcdDocum(document->ID());
    TDocumentForm::Init(SelectMode, Cancel);
    DSDataChange(CardDS);
    DSDataChange(ListDS);
    // Comes last because it copies items of the print menu, which must be there by then.
    BuildEditorMenu();
}

namespace {

// ExtDocs holds <hint>.odt or <hint>.docx (a plain name only).
bool templateInstalled(const QString &Hint)
{
    // The hint becomes part of a file name, so anything that could point outside ExtDocs is
    // refused: "Invoice" is looked up as Invoice.odt, then Invoice.docx, while "../Invoice" gives
    // false without a lookup.
    if (Hint.isEmpty() || Hint.contains(QLatin1Char('/')) || Hint.contains(QLatin1Char('\\')) || Hint.contains(QChar(0))
        || Hint.startsWith(QLatin1Char('.')))
        return false;
    return QFileInfo(shell::ExtDocsPath + QLatin1Char('/') + Hint + QStringLiteral(".odt")).isFile()
           || QFileInfo(shell::ExtDocsPath + QLatin1Char('/') + Hint + QStringLiteral(".docx")).isFile();
}

// The items of a print menu that name a template, submenus included.
void templateItems(QMenu *Menu, QList<QAction *> &Items, const QMenu *Skip)
{
    // Goes down into submenus and collects in menu order. Separators and items with empty data are
    // left out; Skip is a submenu not to enter, or null for none.
    for (QAction *a : Menu->actions()) {
        if (QMenu *sub = a->menu()) {
            if (sub != Skip)
                templateItems(sub, Items, Skip);
        } else if (!a->isSeparator() && !a->data().toString().isEmpty()) {
            Items << a;
        }
    }
}

} // namespace

void TTradeCardForm::BuildEditorMenu()
{
    // The submenu is built once; further calls leave the existing one in place.
    if (EditorMI)
        return;
    for (QAction *top : menuBar()->actions()) {
        QMenu *print = top->menu();
        if (!print || print->title() != QStringLiteral("Печать"))
            continue;
        // Collected before the new submenu is added, so it cannot list its own items. A print menu
        // that names no template is passed over and gets no submenu.
        QList<QAction *> items;
        templateItems(print, items, nullptr);
        if (items.isEmpty())
            continue;
        EditorMI = print->addMenu(QStringLiteral("В текстовый редактор"));
        EditorMI->setObjectName(QStringLiteral("EditorMI"));
        EditorMI->setToolTipsVisible(true);
        for (QAction *source : items) {
            QAction *item = EditorMI->addAction(source->text());
            item->setObjectName(source->objectName() + QStringLiteral("Editor"));
            item->setData(source->data());
            connect(item, &QAction::triggered, this, [this, item] { ui::guarded([&] { PrintToWord(item); }, this); });
        }
        // The files are checked again at each opening, so a template installed while the card is
        // open becomes available without reopening the card.
        connect(EditorMI, &QMenu::aboutToShow, this, [this] { ui::guarded([this] { RefreshEditorMenu(); }, this); });
        RefreshEditorMenu();
        return;
    }
}

void TTradeCardForm::RefreshEditorMenu()
{
    if (!EditorMI)
        return;
    // Items without a file stay listed but disabled, and their hint names the .odt file looked
    // for. Once the file is there the hint is cleared.
    for (QAction *item : EditorMI->actions()) {
        const QString hint = TemplateHint(item);
        const bool installed = templateInstalled(hint);
        item->setEnabled(installed);
        item->setToolTip(installed ? QString()
                                   : QStringLiteral("Шаблон не установлен: %1/%2.odt").arg(shell::ExtDocsPath, hint));
    }
}

// A null item gives an empty hint, which templateInstalled refuses, so its menu item stays
// disabled.
QString TTradeCardForm::TemplateHint(QAction *Item) const
{
    return Item ? Item->data().toString() : QString();
}

void TTradeCardForm::PrintToWord(QAction *Item)
{
    // What is being typed prints too.
    CardQ->CheckBrowseMode();
    ListQ->CheckBrowseMode();
    // The print command is reached by its registered name, so this code needs no header of it. It
    // receives the form and the template's hint.
    views::TEntryPoints::instance().Invoke(QStringLiteral("TMenuGenerator.PrintToWord"),
                                           {QVariant::fromValue<QObject *>(this), TemplateHint(Item)});
}

void TTradeCardForm::RefreshData()
{
    // The current line is remembered by its key, not its position, because the reread may change
    // the order or the number of lines. With a closed or empty list the value stays invalid and
    // nothing is located.
    const QVariant line =
        ListQ->Active() && !ListQ->IsEmpty() ? ListQ->FieldByName(QStringLiteral("cdMove"))->Value() : QVariant();
    // The parameters still hold the document's key, so both queries reread the same document, also
    // one that got its key only on posting.
    CardQ->Close();
    CardQ->Open();
    ListQ->Close();
    ListQ->Open();
    if (line.isValid())
        ListQ->Locate(QStringLiteral("cdMove"), line);
    UpdateCaption();
    DSDataChange(CardDS);
    DSDataChange(ListDS);
}

bool TTradeCardForm::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges();
}

bool TTradeCardForm::Save()
{
    // Each line statement is prepared once for the whole save, not once a line.
    std::vector<data::Query *> prepared;
    // Runs on every way out, including an exception from the save. It releases just the statements
    // prepared here; one that was prepared earlier stays so.
    const auto unprepare = qScopeGuard([&] {
        for (data::Query *q : prepared)
            q->UnPrepare();
    });
    // Preparing needs a connection and is worth doing only when lines have changed. Kinds with no
    // statement text are skipped.
    if (ListQ->Active() && ListQ->HasChanges() && ListQ->connection())
        for (const data::UpdateKind kind :
             {data::UpdateKind::Insert, data::UpdateKind::Modify, data::UpdateKind::Delete})
            if (!ListUpd->SQL(kind).trimmed().isEmpty() && !ListUpd->query(kind).Prepared()) {
                ListUpd->query(kind).Prepare();
                prepared.push_back(&ListUpd->query(kind));
            }
    bool success = false;
    controls::SaveDataSets(SavedDataSets(), success);
    // The base class and the view learn of the save only when it succeeded; View() may be null.
    if (success) {
        TDocumentForm::Save();
        if (View())
            View()->SetSaved(true);
    }
    // Called after a failure too: the save controls stay enabled as long as changes are still
    // waiting.
    DSDataChange(CardDS);
    return success;
}

std::vector<data::DataSet *> TTradeCardForm::SavedDataSets()
{
    // The header stands before the lines, which refer to it by cdDocum.
    return {CardQ, ListQ};
}

void TTradeCardForm::SaveBtnClick()
{
    // After a failed save nothing is reread, so the user's entries stay on the card to be
    // corrected.
    if (Save())
        Refresh(true);
}

void TTradeCardForm::UpdateCaption()
{
    if (!CardQ->Active())
        return;
    QString caption = KindCaption();
    // With a caption "Invoice" a new document reads "Invoice-Новая (client)" and a stored one with
    // number 15 reads "Invoice №15 (client)", where client is the value of ClientSelfGlb.
    if (DocumentKey() == -1)
        caption += QStringLiteral("-Новая");
    else
        caption += QStringLiteral(" №") + CardQ->FieldByName(QStringLiteral("DocNumber"))->AsString();
    setWindowTitle(caption + QStringLiteral(" (") + shell::ClientSelfGlb + QLatin1Char(')'));
}

void TTradeCardForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // The keys are shortcuts of the buttons: a disabled button's key does
    // nothing, as the button would not.
    QAbstractButton *target = nullptr;
    // Alt+F4 is left to the base class, as it normally closes the window; F4 alone stands for the
    // second button.
    if (Key == Qt::Key_F3)
        target = NewBtn;
    else if (Key == Qt::Key_F4 && !(Shift & Qt::AltModifier))
        target = NewMainBtn;
    else if (Key == Qt::Key_F7)
        target = EditBtn;
    if (!target) {
        TDocumentForm::KeyDown(Key, Shift);
        return;
    }
    // The key is marked as handled even when the button is disabled or hidden, so the focused
    // control does not act on it instead.
    Key = 0;
    if (target->isEnabled() && target->isVisible())
        target->click();
}

void TTradeCardForm::NewBtnClick()
{
    // The state is tested here as well as in KeyDown, so a direct call is held to the same
    // condition as a click. The two handlers below do the same.
    if (NewBtn->isEnabled())
        NewLine();
}

void TTradeCardForm::NewMainBtnClick()
{
    if (NewMainBtn->isEnabled())
        NewLineFromPriceList();
}

void TTradeCardForm::EditBtnClick()
{
    if (EditBtn->isEnabled())
        ReplaceLineGoods();
}

// With UpdateState 10, a user without right 30 is always locked out. A user with it may change a
// document dated today, but not one dated yesterday or one without a date. Any other state, a
// closed query or an empty one counts as not locked.
bool TTradeCardForm::IsLocked() const
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return false;
    if (CardQ->FieldByName(QStringLiteral("UpdateState"))->AsInteger() != kLockedState)
        return false;
    if (!shell::HasRight(kRightChangeLockedToday))
        return true;
    // The exception is about the document's own date: its lines carry no
    // date of their own, and a card without lines must behave the same.
    QString today;
    // Today is the server's date, so the clock of the workstation does not decide.
    shell::ServerDateStr(today);
    const data::Field *date = CardQ->FieldByName(QStringLiteral("DocDate"));
    // The dates are compared as text, which leaves out any time of day in DocDate.
    return date->IsNull() || rtl::dateToStr(date->AsDateTime()) != today;
}

// Called from the queries' Before events: after the message, abortSilently breaks off the edit,
// insertion or deletion that was about to start.
void TTradeCardForm::CheckLock() const
{
    if (IsLocked()) {
        shell::ErrorBox(lockedText());
        data::abortSilently();
    }
}

void TTradeCardForm::FillVatByRate(data::MemDataSet &Target)
{
    // Lines are summed per rate, and the map keeps the rates ascending. Lines of 100, 20, 120 and
    // 200, 40, 240 at 20 % and one of 50, 5, 55 at 10 % give two rows: 10 with 50, 5, 55 and 20
    // with 300, 60, 360.
    std::map<double, std::array<double, 3>> byRate;
    ForEachLine([&] {
        std::array<double, 3> &sums = byRate[ListQ->FieldByName(QStringLiteral("NDS_P"))->AsFloat()];
        sums[0] += ListQ->FieldByName(QStringLiteral("SUMMASCFVISIBLE"))->AsFloat();
        sums[1] += ListQ->FieldByName(QStringLiteral("SUMMNDSVISIBLE"))->AsFloat();
        sums[2] += ListQ->FieldByName(QStringLiteral("SUMMAVISIBLE"))->AsFloat();
    });
    Target.Close();
    // The fields are created on the first use only. Their order must match the values given to
    // AppendRecord below.
    if (Target.FieldCount() == 0)
        for (const char *name : {"NDS_P", "SUMMASCF", "SUMMNDS", "SUMMA"})
            Target.AddField(QLatin1String(name), data::FieldType::Float, data::FieldKind::Data);
    Target.Open();
    for (const auto &[rate, sums] : byRate)
        Target.AppendRecord({rate, sums[0], sums[1], sums[2]});
    Target.First();
}

void TTradeCardForm::PrintTemplate(QObject *Sender, const QString &Hint)
{
    // What is being typed prints too.
    CardQ->CheckBrowseMode();
    ListQ->CheckBrowseMode();
    // Filled after the pending edits are posted, so the line just typed is in the totals. It is a
    // local object and must outlive the print call, which gets its address.
    data::MemDataSet vatByRate;
    FillVatByRate(vatByRate);

    // The report walks the lines; the user's line is current again afterwards.
    PrintWithDataSets(Sender, Hint,
                      {{QStringLiteral("TradeCard.CardQ"), CardQ, false},
                       {QStringLiteral("TradeCard.ListQ"), ListQ, true},
                       {QStringLiteral("TradeCard.NdsQ"), &vatByRate, false}});
}

void TTradeCardForm::WriteUpdateState(int Value)
{
    // Lifts the check in CardQ's BeforeEdit for this one change. The flag is reset on both ways
    // out, because CheckHeader may stop the post; left set, it would switch the lock off for later
    // header edits.
    SettingLock = true;
    try {
        // A header already being edited is used as it is, and what the user typed there is posted
        // together with the new state.
        if (!CardQ->isEditing())
            CardQ->Edit();
        CardQ->FieldByName(QStringLiteral("UpdateState"))->setAsInteger(Value);
        CardQ->Post();
    } catch (...) {
        SettingLock = false;
        throw;
    }
    SettingLock = false;
}

void TTradeCardForm::CardQAfterOpen()
{
    UpdateCaption();
}

void TTradeCardForm::CardQBeforePost()
{
    // The check runs before a key is taken, so a refused header uses up no number.
    CheckHeader();
    data::Field *key = CardQ->FieldByName(QStringLiteral("cdDocum"));
    // A stored document keeps its key; only a null, zero or negative one is replaced.
    if (!key->IsNull() && key->AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key->setAsInteger(value);
    if (views::TDocument *document = Document()) {
        // The new key must reach every place that holds the old one. If -1 becomes 5012, the
        // document and the view's identity follow, RefreshData rereads 5012 through the
        // parameters, and DocumentKey no longer reports a new document.
        document->SetID(value);
        Identity().ID = value;
    }
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    GlbRec().SetcdDocum(value);
}

void TTradeCardForm::ListQBeforeInsert()
{
    // When insertion is switched off the attempt ends without a message; the lock, checked next,
    // does show one.
    if (!LineInsertAllowed)
        data::abortSilently();
    CheckLock();
    // A new line comes after the last number, wherever the user stands.
    // The lines are walked once after they are read or one is deleted; posts
    // keep the number up.
    if (m_linePosKnown)
        return;
    // Lines numbered 1, 2 and 7 give 8, and an empty list gives 1. Gaps are not filled.
    m_nextLinePos = 1;
    const data::Field *position = ListQ->FindField(QStringLiteral("LINEPOS"));
    if (position)
        ForEachLine([&] { m_nextLinePos = std::max(m_nextLinePos, position->AsInteger() + 1); });
    m_linePosKnown = true;
}

// Visit reads the current line through ListQ's fields, which follow the cursor. A closed or empty
// list calls it not once.
void TTradeCardForm::ForEachLine(const std::function<void()> &Visit)
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // Keeps the grid from following the cursor through the whole list. The guard below returns to
    // the user's line and enables the controls again even if Visit throws.
    ListQ->DisableControls();
    const data::Bookmark current = ListQ->GetBookmark();
    const auto back = qScopeGuard([&] {
        if (ListQ->BookmarkValid(current))
            ListQ->GotoBookmark(current);
        ListQ->EnableControls();
    });
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
        Visit();
}

void TTradeCardForm::ListQBeforePost()
{
    // The header takes its key first; it is written with the lines, in the
    // same transaction, so a failing line leaves no header behind.
    if (CardQ->isEditing())
        CardQ->Post();
    // Posting the header above ran CardQBeforePost, so its key is a real one by now and a line of
    // a new document can take it.
    data::Field *document = ListQ->FieldByName(QStringLiteral("cdDocum"));
    if (document->IsNull() || document->AsInteger() <= 0)
        document->setAsInteger(CardQ->FieldByName(QStringLiteral("cdDocum"))->AsInteger());
    // Only a line without a positive key gets one, so an edited line stays the same record.
    data::Field *key = ListQ->FieldByName(QStringLiteral("cdMove"));
    if (key->IsNull() || key->AsInteger() <= 0)
        key->setAsInteger(shell::NextKey(QStringLiteral("MoveList")));
}

void TTradeCardForm::DSDataChange(data::DataSource *Source)
{
    // IsModified asks both queries, so a changed line enables saving just as a changed header
    // does, whichever source sent the signal.
    const bool modified = CardQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    // Only the lines' source moves the shared record: a change in the header does not alter which
    // line is current.
    if (Source == ListDS && ListQ->Active() && !ListQ->IsEmpty()) {
        GlbRec().cdMove = ListQ->FieldByName(QStringLiteral("cdMove"))->AsInteger();
        GlbRec().cdMain = ListQ->FieldByName(QStringLiteral("cdMain"))->AsInteger();
    }
}

void TTradeCardForm::FocusLineField(const QString &FieldName)
{
    FocusGridField(*ListKivGrid, FieldName);
}

} // namespace views
