/*
 * Shows and edits a production schedule document: a header card, a list of brigades with their
 * totals, and a grid of 31 day columns beside it. The lines are those of one month, m_month, which
 * is taken from the card when it opens and changed with the radio buttons. Opening the lines
 * passes that month to the query and then rebuilds the day grid, so m_month has to be set before
 * OpenLines. List and day grid follow each other's current row, with m_coupling stopping the one
 * from answering the other. Day signs are written straight to the database by the key held in the
 * cell, after which the lines are read again.
 */
#include "payroll/schedule.h"

#include "payroll/day_cell_style.h"
#include "payroll/input_hours_form.h"
#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/xml_node.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace payroll {

namespace {

// The number is stored in CDSIGNDOCUM of a new card and is also the key under which the document
// class is registered, so the two uses have to agree.
constexpr int kScheduleType = 123;

// The Period text is null when the period has no FromDate. A missing kind link reads as kind 0
// with a null name.
QString scheduleHeaderSelect()
{
    // The kind's link and the kind are joined outer: a schedule whose link
    // went missing still opens, and its save writes the link again.
    return QStringLiteral(
               "select D.cdDocum, D.cdSignDocum, D.cdSignState, D.DocDate, D.DocNumber, D.cdClientSelf, "
               "C.Client ClientSelf, D.cdPeriod, D.Comment, P.FromDate, P.ToDate, "
               "cast(case when P.FromDate is null then null else 'c ' || %1 || ' по ' || %2 end as varchar(40)) "
               "Period, coalesce(L.cdPayGraph, 0) cdPayGraph, G.Name "
               "from DocumRef D "
               "left join ClientRef C on C.cdClient = D.cdClientSelf "
               "left join PeriodRef P on P.cdPeriod = D.cdPeriod "
               "left join DocumGraphLink L on L.cdDocum = D.cdDocum "
               "left join PayGraphRef G on G.cdPayGraph = L.cdPayGraph "
               "where D.cdDocum = :cdDocum")
        .arg(detail::sqlDayText(QStringLiteral("P.FromDate")), detail::sqlDayText(QStringLiteral("P.ToDate")));
}

// Two statements parted by a line holding only a caret. The constructor splits the text at line
// breaks, so the caret has to stay on a line of its own.
const QString kScheduleHeaderInsert =
    QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, DocNumber, DocDate, Comment, "
                   "cdSignState, cdPeriod) values (:cdDocum, :cdSignDocum, :cdClientSelf, :DocNumber, :DocDate, "
                   ":Comment, :cdSignState, :cdPeriod)\n^\n"
                   "insert into DocumGraphLink (cdDocum, cdPayGraph) values (:cdDocum, :cdPayGraph)");
// The link is written with "update or insert", matched on the document, so a document without a
// link row gets one here, where a plain update would change nothing.
const QString kScheduleHeaderModify =
    QStringLiteral("update DocumRef set cdSignDocum = :cdSignDocum, cdClientSelf = :cdClientSelf, "
                   "DocNumber = :DocNumber, DocDate = :DocDate, Comment = :Comment, cdSignState = :cdSignState, "
                   "cdPeriod = :cdPeriod where cdDocum = :OLD_cdDocum\n^\n"
                   "update or insert into DocumGraphLink (cdDocum, cdPayGraph) values (:OLD_cdDocum, :cdPayGraph) "
                   "matching (cdDocum)");

// Paints a day cell by the one colour rule of the day grids: the day kind
// and the sign's text from the cell's "<kind>_<key>_<sign>".
class ScheduleDayDelegate : public QStyledItemDelegate
{
public:
    // The month start is asked for through a function at each painting, because the period and the
    // shown month change while the delegate lives.
    ScheduleDayDelegate(QObject *parent, std::function<QDate()> monthStart)
        : QStyledItemDelegate(parent)
        , m_monthStart(std::move(monthStart))
    {}

    // Draws the whole cell itself, without the base class, since the item's text is a coded triple
    // and only its last part is to be seen.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString raw = index.data(Qt::DisplayRole).toString();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        QColor background = selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base);
        QColor foreground =
            selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text);
        QFont font = option.font;
        Qt::Alignment alignment = Qt::AlignLeft;
        QString text = raw;
        // Row 0 holds the day numbers as plain text, so it is not split, and it keeps the button
        // colour even when selected.
        if (index.row() == 0) {
            background = option.palette.color(QPalette::Button);
        } else {
            // A cell "1_1045_8" is drawn as "8": kind 1 goes to the colour rule, and key 1045 only
            // tells that a stored day stands behind the cell.
            const TScheduleForm::DayCellParts parts = TScheduleForm::SplitCell(raw);
            text = parts.sign;
            DayCell cell;
            cell.periodStart = m_monthStart();
            // Columns count from 0 and days from 1, so column 14 is day 15.
            cell.day = index.column() + 1;
            bool ok = false;
            // An empty kind does not convert, and the cell then keeps the default dayKind of
            // DayCell rather than a 0 from the failed conversion.
            const int kind = parts.kind.toInt(&ok);
            if (ok)
                cell.dayKind = kind;
            cell.text = text;
            const DayCellLook look = DayCellStyle(cell, QDate::currentDate());
            // Selection wins over the day's colour, and a cell without a key stays on the base
            // colour, so days with no stored record look blank.
            if (!selected && look.background.isValid() && !parts.key.isEmpty())
                background = look.background;
            font.setItalic(look.italic);
            alignment = look.alignment;
        }
        // The painter is shared with the other cells of the view, so the font and pen are put back
        // afterwards.
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setFont(font);
        painter->setPen(foreground);
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), int(alignment | Qt::AlignTop), text);
        painter->restore();
    }

private:
    std::function<QDate()> m_monthStart;
};

} // namespace

// --- the document -----------------------------------------------------------------

TScheduleDoc::TScheduleDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

// The card is handed over as a new object that the caller owns.
std::unique_ptr<views::TViewForm> TScheduleDoc::FormClass()
{
    return std::make_unique<TScheduleForm>();
}

// --- the card ---------------------------------------------------------------------

TScheduleForm::TScheduleForm(QWidget *parent)
    : TPayCardForm(parent)
{
    setObjectName(QStringLiteral("ScheduleForm"));
    setWindowTitle(QStringLiteral("График производственный"));
    resize(1100, 600);
    CardQ->setSQL(scheduleHeaderSelect());
    CardUpd->setInsertSQL(kScheduleHeaderInsert.split(QLatin1Char('\n')));
    CardUpd->setModifySQL(kScheduleHeaderModify.split(QLatin1Char('\n')));
    ListQ->setSQL(QStringLiteral("select * from Get_Graph_Summ(:cdDocum, :Month_In) order by cdBrigade"));
    // A brigade line stands for all its days of the document and month.
    ListUpd->setModifySQL({QStringLiteral("update PayGraphList set cdBrigade = :cdBrigade where cdBrigade = "
                                          ":OLD_cdBrigade and cdDocum = :OLD_cdDocum and extract(month from OnDate) "
                                          "= :OLD_Month_Out")});
    // One statement touches as many rows as the brigade has days in the month, for instance 30, so
    // the number of affected rows is no sign of success or failure here.
    ListUpd->CheckRowsAffected = false;
    ListUpd->setDeleteSQL({QStringLiteral("delete from PayGraphList where cdBrigade = :OLD_cdBrigade and cdDocum = "
                                          ":OLD_cdDocum and extract(month from OnDate) = :OLD_Month_Out")});
    // The month goes in at the moment of opening, so code that changes m_month only has to reopen
    // the list.
    ListQ->BeforeOpen = [this](data::DataSet &) {
        ListQ->ParamByName(QStringLiteral("Month_In")).setAsInteger(m_month);
    };
    // Carries the list's current line over to the day grid. RecNo counts from 1 and row 0 of the
    // grid holds the day numbers, so record 1 is grid row 1 and no shift is needed. The column is
    // kept, or becomes the first when there was none. ListInfoG is tested because the handler is
    // set before the grid is built.
    ListQ->AfterScroll = [this](data::DataSet &) {
        if (m_coupling || !ListInfoG)
            return;
        m_coupling = true;
        const auto done = qScopeGuard([this] { m_coupling = false; });
        const int row = ListQ->RecNo();
        if (row >= 1 && row < ListInfoG->rowCount())
            ListInfoG->setCurrentCell(row, std::max(0, ListInfoG->currentColumn()));
    };

    // The layout has to exist before buildHeader and buildGrids, which fetch it from the central
    // widget and add to it. Their order puts the header above the grids.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    buildHeader(central);
    buildGrids(central);
    setCentralWidget(central);

    // Both dialogs are reached through function members, so they can be replaced without touching
    // the click handlers, which also check them for null.
    InputHours = [](int &sign) { return ShowInputHours(sign); };
    ChooseBrigade = []() -> std::optional<int> {
        int key = 0;
        QString text;
        bool accept = false;
        views::ReferenceCollector().InputValue(QStringLiteral("ClientRef"), QStringLiteral("0"), key, text, accept,
                                               nullptr);
        // A reference dialog that was accepted without a positive key counts as no choice.
        return accept && key > 0 ? std::optional<int>(key) : std::nullopt;
    };
}

// The handlers capture this form, while the queries and fields outlive this destructor's body.
// Clearing them keeps a late event during teardown from calling into a form that is already partly
// destroyed.
TScheduleForm::~TScheduleForm()
{
    ListQ->BeforeOpen = ListQ->AfterScroll = nullptr;
    cdPayGraphKivDBRE->OnChange = nullptr;
    PeriodKivDBRE->OnChange = nullptr;
    cdClientSelfKivDBRE->OnChange = nullptr;
}

// Null when the card has no document or one of another class.
TScheduleDoc *TScheduleForm::Schedule() const
{
    return dynamic_cast<TScheduleDoc *>(View());
}

QString TScheduleForm::LineKeyField() const
{
    return QStringLiteral("CDBRIGADE");
}

// Builds the document fields and the month buttons, and adds them as one row to the central
// layout. The change handlers are attached last, when the fields they belong to exist.
void TScheduleForm::buildHeader(QWidget *central)
{
    auto *grid = new QGridLayout();
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        return detail::dbEdit(central, CardDS, name, field, readOnly);
    };
    const auto labelled = [&](const QString &caption, QWidget *w, int row, int col, int span = 1) {
        detail::addLabelled(grid, caption, w, row, col, span);
    };
    DBEdit1 = edit("DBEdit1", "CDDOCUM", true);
    DBEdit2 = edit("DBEdit2", "DOCNUMBER", false);
    // The date is read-only because CardQBeforePost replaces it with the first day of the period.
    DocDateE = edit("DocDateE", "DOCDATE", true);
    CommentE = edit("CommentE", "COMMENT", false);
    labelled(QStringLiteral("Код док."), DBEdit1, 0, 0);
    labelled(QStringLiteral("График №"), DBEdit2, 0, 2);
    labelled(QStringLiteral("Дата док."), DocDateE, 0, 4);
    PeriodC = new controls::TobContext(this);
    PeriodC->setObjectName(QStringLiteral("PeriodC"));
    const auto ref = [&](const char *name, const QString &caption, const char *refName, const char *key,
                         const char *value, controls::TobContext *context) {
        return detail::dbRefEdit(central, CardDS, name, caption, refName, key, value, context);
    };
    cdClientSelfKivDBRE =
        ref("cdClientSelfKivDBRE", QStringLiteral("Фирма "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF", nullptr);
    PeriodKivDBRE = ref("PeriodKivDBRE", QStringLiteral("Период "), "PeriodRef", "CDPERIOD", "PERIOD", PeriodC);
    cdPayGraphKivDBRE =
        ref("cdPayGraphKivDBRE", QStringLiteral("Вид гр. "), "PayGraphRef", "CDPAYGRAPH", "NAME", nullptr);
    grid->addWidget(cdClientSelfKivDBRE, 1, 0, 1, 6);
    grid->addWidget(PeriodKivDBRE, 2, 0, 1, 3);
    grid->addWidget(cdPayGraphKivDBRE, 2, 3, 1, 3);
    labelled(QStringLiteral("Комментарий"), CommentE, 3, 0, 5);

    ShownMonthRG = new QGroupBox(QStringLiteral("Показывать за месяц"), central);
    ShownMonthRG->setObjectName(QStringLiteral("ShownMonthRG"));
    auto *months = new QGridLayout(ShownMonthRG);
    ShownMonthButtons = new QButtonGroup(this);
    // The button ids are the month numbers themselves, so a click gives the month directly. They
    // stand in three rows of four: month 7 goes to row 1, column 2, counted from 0.
    for (int m = 1; m <= 12; ++m) {
        auto *b = new QRadioButton(QString::number(m), ShownMonthRG);
        b->setObjectName(QStringLiteral("ShownMonth%1").arg(m));
        ShownMonthButtons->addButton(b, m);
        months->addWidget(b, (m - 1) / 4, (m - 1) % 4);
    }
    connect(ShownMonthButtons, &QButtonGroup::idClicked, this,
            [this](int month) { ui::guarded([this, month] { ShownMonthRGClick(month); }, this); });

    auto *top = new QHBoxLayout();
    top->addLayout(grid, 1);
    top->addWidget(ShownMonthRG);
    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    layout->addLayout(top);

    cdClientSelfKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };
    cdPayGraphKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };
    // A new period also brings new dates into the card, so this handler does more than report the
    // change; an error while reading them is caught by guarded instead of leaving the callback.
    PeriodKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded([this] { periodDatesFromReference(); }, this);
    };
}

// Builds the sign field with its two buttons and, below them, the list and the day grid side by
// side. The days are not edited in place; they change only through SetDaySignBClick.
void TScheduleForm::buildGrids(QWidget *central)
{
    auto *tools = new QHBoxLayout();
    DaySignRE = new controls::TKivRefEdit(central);
    DaySignRE->setObjectName(QStringLiteral("DaySignRE"));
    DaySignRE->SetReferenceName(QStringLiteral("DaySignRef"));
    NewLineB = new QPushButton(QStringLiteral("Новая строка"), central);
    NewLineB->setObjectName(QStringLiteral("NewLineB"));
    SetDaySignB = new QPushButton(QStringLiteral("Записать"), central);
    SetDaySignB->setObjectName(QStringLiteral("SetDaySignB"));
    tools->addWidget(DaySignRE, 1);
    tools->addWidget(NewLineB);
    tools->addWidget(SetDaySignB);
    connect(NewLineB, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { NewLineBClick(); }, this); });
    connect(SetDaySignB, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { SetDaySignBClick(); }, this); });

    auto *splitter = new QSplitter(Qt::Horizontal, central);
    ListG = new controls::TKivDBGrid(splitter);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    controls::TKivColumnDesc brigade = detail::refColumn("BRIGADE", "Бригада", 160, "ClientRef", "CDBRIGADE");
    ListG->SetColumns({detail::column("CDBRIGADE", "Код бригады", 50, false), brigade,
                       detail::column("SUMMDAYS", "Дней", 50), detail::column("SUMMHOURS", "Часов", 60),
                       detail::column("MONTH_OUT", "Месяц", 40, false),
                       detail::column("CDDOCUM", "Код док.", 50, false)});
    // One column for each possible day, whatever the length of the month. It starts with the
    // heading row alone; fillDayGrid adds the others.
    ListInfoG = new QTableWidget(1, 31, splitter);
    ListInfoG->setObjectName(QStringLiteral("ListInfoG"));
    ListInfoG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListInfoG->setSelectionMode(QAbstractItemView::SingleSelection);
    ListInfoG->horizontalHeader()->setVisible(false);
    ListInfoG->horizontalHeader()->setDefaultSectionSize(34);
    ListInfoG->verticalHeader()->setVisible(false);
    // The row height is copied from the list so that both grids have the same line spacing.
    ListInfoG->verticalHeader()->setDefaultSectionSize(ListG->verticalHeader()->defaultSectionSize());
    // The year comes from the period's start and the month from the buttons: a period from 1 March
    // 2024 with month 3 shown gives 1 March 2024. Without an open card or a valid start the date
    // is null.
    ListInfoG->setItemDelegate(new ScheduleDayDelegate(ListInfoG, [this] {
        const QDate from = CardQ->Active() && !CardQ->IsEmpty()
                               ? rtl::dateOf(CardQ->FieldByName(QStringLiteral("FROMDATE"))->AsDateTime())
                               : QDate();
        return from.isValid() ? QDate(from.year(), m_month, 1) : QDate();
    }));
    ListInfoG->installEventFilter(this);
    connect(ListInfoG, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { ui::guarded([this] { InputHoursClick(); }, this); });
    // The opposite direction of AfterScroll: a move in the day grid sets the list's record. The
    // heading row is passed over, and so is the blank row 1 of an empty list, since its record
    // count is 0.
    connect(ListInfoG, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        ui::guarded(
            [this, row] {
                if (m_coupling || row < 1 || !ListQ->Active() || row > ListQ->RecordCount())
                    return;
                m_coupling = true;
                const auto done = qScopeGuard([this] { m_coupling = false; });
                ListQ->setRecNo(row);
            },
            this);
    });
    splitter->addWidget(ListG);
    splitter->addWidget(ListInfoG);
    splitter->setStretchFactor(1, 1);
    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    layout->addLayout(tools);
    layout->addWidget(splitter, 1);
}

// Takes "<kind>_<key>_<sign>" apart. "1_1045_8" gives kind 1, key 1045 and sign 8; "_1045_" gives
// only the key. Text without an underscore is all sign, and with a single one it is kind and key.
// Only the first two underscores divide, so a sign may contain more of them.
TScheduleForm::DayCellParts TScheduleForm::SplitCell(const QString &text)
{
    DayCellParts parts;
    const int first = text.indexOf(QLatin1Char('_'));
    if (first < 0) {
        parts.sign = text;
        return parts;
    }
    const int second = text.indexOf(QLatin1Char('_'), first + 1);
    parts.kind = text.left(first);
    if (second < 0) {
        parts.key = text.mid(first + 1).trimmed();
        return parts;
    }
    parts.key = text.mid(first + 1, second - first - 1).trimmed();
    parts.sign = text.mid(second + 1);
    return parts;
}

// The month button is checked after the base Init, so that it shows the month m_month holds by
// then.
void TScheduleForm::Init(bool SelectMode, bool &Cancel)
{
    TPayCardForm::Init(SelectMode, Cancel);
    selectMonthButton();
    if (View())
        View()->SetSaved(false);
}

// Also used to move the mark back when a change of month is refused. Setting a button checked in
// code does not emit idClicked, so this never calls ShownMonthRGClick.
void TScheduleForm::selectMonthButton()
{
    if (QAbstractButton *b = ShownMonthButtons->button(m_month))
        b->setChecked(true);
}

// The shown month is that of the period's first day, or of the document's date if the period has
// none: a start of 1 May shows month 5. An empty card or an invalid date leaves m_month as it was.
void TScheduleForm::CardQAfterOpen()
{
    if (CardQ->IsEmpty())
        return;
    const data::Field *from = CardQ->FieldByName(QStringLiteral("FROMDATE"));
    const QDate day = from->IsNull() ? rtl::dateOf(CardQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime())
                                     : rtl::dateOf(from->AsDateTime());
    if (day.isValid())
        m_month = day.month();
}

// Fills the fields a new schedule cannot do without. The period key has to be set before its dates
// are fetched from the reference, and the shown month follows the new document's date.
void TScheduleForm::CardQAfterInsert()
{
    CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->setAsInteger(kScheduleType);
    double date = 0;
    int firm = 0;
    detail::newCardDateAndFirm(Document(), date, firm);
    // The date is a number of days with the time as its fraction; floor drops the time, so
    // 45000.75 becomes 45000.
    CardQ->FieldByName(QStringLiteral("DOCDATE"))->setAsDateTime(std::floor(date));
    CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(firm);
    CardQ->FieldByName(QStringLiteral("CLIENTSELF"))->setAsString(detail::refText(QStringLiteral("FirmRef"), firm));
    CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->setAsInteger(0);
    CardQ->FieldByName(QStringLiteral("CDPAYGRAPH"))->setAsInteger(0);
    // Without a period the document's date would be empty and it would
    // leave every journal: a new one is of the period its date falls in.
    CardQ->FieldByName(QStringLiteral("CDPERIOD"))->setAsInteger(shell::GetPayPeriod(std::floor(date)));
    periodDatesFromReference();
    m_month = rtl::dateOf(date).month();
}

// The shared helper of the same name updates the card's period dates, and DSDataChange then
// reports the card as changed. Used both for a new card and after a choice in the period field.
void TScheduleForm::periodDatesFromReference()
{
    detail::periodDatesFromReference(*CardQ);
    DSDataChange();
}

// Refuses a card without a period by throwing, which stops the post. A period key alone is not
// enough: its FROMDATE must be known too, because the document's date is taken from it. A card
// dated 17 May with a period from 1 May is stored as of 1 May.
void TScheduleForm::CardQBeforePost()
{
    const data::Field *period = CardQ->FieldByName(QStringLiteral("CDPERIOD"));
    const data::Field *from = CardQ->FieldByName(QStringLiteral("FROMDATE"));
    if (period->IsNull() || period->AsInteger() == 0 || from->IsNull())
        throw rtl::Error(QStringLiteral("Не задан период документа"));
    CardQ->FieldByName(QStringLiteral("DOCDATE"))->setValue(from->Value());
    // A missing kind is stored as 0, the same value the select gives for a missing link.
    shell::SetFieldIfNull(*CardQ->FieldByName(QStringLiteral("CDPAYGRAPH")), 0);
}

void TScheduleForm::ListQBeforePost()
{
    ListQ->ParamByName(QStringLiteral("Month_In")).setAsInteger(m_month);
}

// The day grid is rebuilt with each opening of the lines, so reopening them is enough to refresh
// both.
void TScheduleForm::ListQAfterOpen()
{
    fillDayGrid();
}

// Rebuilds the day grid from the database: row 0 with the day numbers, then one row per list line
// in the list's order. The cells hold the coded triple that SplitCell takes apart. The selected
// cell and the list's current record are put back at the end.
void TScheduleForm::fillDayGrid()
{
    if (!ListInfoG)
        return;
    const int keepRow = ListInfoG->currentRow();
    const int keepColumn = ListInfoG->currentColumn();
    // Walking the list and setting the current cell would each fire the handlers that tie the two
    // grids together; the flag silences them until this method returns, also when it leaves early
    // or by an exception.
    m_coupling = true;
    const auto done = qScopeGuard([this] { m_coupling = false; });
    ListInfoG->clearContents();
    // The heading and one blank row are kept even when there are no brigades.
    ListInfoG->setRowCount(2);
    for (int d = 0; d < 31; ++d) {
        auto *head = new QTableWidgetItem(QString::number(d + 1));
        head->setFlags(Qt::ItemIsEnabled);
        ListInfoG->setItem(0, d, head);
        ListInfoG->setItem(1, d, new QTableWidgetItem(QString()));
    }
    if (!ListQ->Active() || ListQ->IsEmpty() || !shell::DrugDataModule)
        return;
    data::Query days(shell::DrugDataModule->MainBase());
    days.setSQL(QStringLiteral("select * from GET_GRAPH_DAYS(:D, :M, :B)"));
    // The loop below leaves the list at its end, so the record is remembered here and set again
    // afterwards.
    const int mark = ListQ->RecNo();
    int row = 0;
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        // Raised before use, so the first brigade lands in row 1, equal to its RecNo. That
        // equality is what the coupling of the two grids rests on.
        ++row;
        // Row 1 exists already; further rows are added as they are needed, each with 31 items,
        // because the filling below takes the items as present.
        if (ListInfoG->rowCount() < row + 1) {
            ListInfoG->setRowCount(row + 1);
            for (int d = 0; d < 31; ++d)
                ListInfoG->setItem(row, d, new QTableWidgetItem(QString()));
        }
        // Each brigade's own days: the query runs again for each.
        days.Close();
        days.ParamByName(QStringLiteral("D")).setAsInteger(DocumentKey());
        days.ParamByName(QStringLiteral("M")).setAsInteger(m_month);
        days.ParamByName(QStringLiteral("B")).setAsInteger(detail::fieldInt(*ListQ, "CDBRIGADE"));
        days.Open();
        for (days.First(); !days.Eof(); days.Next()) {
            const int day = days.FieldByName(QStringLiteral("DAYNUM"))->AsInteger();
            // A day outside 1 to 31 has no column, and item() would return null for it.
            if (day < 1 || day > 31)
                continue;
            const data::Field *kind = days.FieldByName(QStringLiteral("CDDAYKIND"));
            // A day of null kind gives "_1045_8". Both underscores are written in any case, so the
            // key stays in second place.
            const QString text = (kind->IsNull() ? QString() : QString::number(kind->AsInteger())) + QLatin1Char('_')
                                 + QString::number(days.FieldByName(QStringLiteral("CDPAYGRAPHLIST"))->AsInteger())
                                 + QLatin1Char('_') + days.FieldByName(QStringLiteral("DAYSIGN"))->AsString();
            ListInfoG->item(row, day - 1)->setText(text);
        }
    }
    if (mark >= 1)
        ListQ->setRecNo(mark);
    // The old cell is chosen again only if its row still exists; a column of -1, meaning none,
    // becomes 0.
    if (keepRow >= 1 && keepRow < ListInfoG->rowCount())
        ListInfoG->setCurrentCell(keepRow, std::max(0, keepColumn));
}

// Switches the lines to another month and returns true when that month is shown. On false the old
// month stays, with its button checked again if the number was valid.
bool TScheduleForm::ShownMonthRGClick(int month)
{
    if (month < 1 || month > 12)
        return false;
    // The same month needs no new reading, and unsaved changes are not asked about.
    if (month == m_month) {
        selectMonthButton();
        return true;
    }
    // An edit still open counts as a change too, since reopening the lines would lose it.
    if (ListQ->Active() && (ListQ->HasChanges() || ListQ->isEditing())) {
        switch (static_cast<ui::Button>(
            detail::askSaveChanges(QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения?")))) {
        case ui::Button::Yes:
            // A failed save keeps the month, so the unsaved lines remain on the screen.
            if (!Save()) {
                selectMonthButton();
                return false;
            }
            break;
        case ui::Button::No:
            // Cancel ends the edit of the current line first; CancelUpdates then drops the changes
            // already posted but not yet stored.
            ListQ->Cancel();
            ListQ->CancelUpdates();
            break;
        default:
            // The click has already moved the mark to the new month, so it has to be set back.
            selectMonthButton();
            return false;
        }
    }
    // Set before OpenLines, whose BeforeOpen handler reads it.
    m_month = month;
    selectMonthButton();
    OpenLines();
    return true;
}

// Adds a brigade's line for the shown month. Returns false if the document could not be saved or
// no brigade was chosen.
bool TScheduleForm::NewLineBClick()
{
    // The days belong to a stored document.
    if ((SaveBtn->isEnabled() || !HeaderStored()) && !Save())
        return false;
    // The first new line is made with brigade 0, to be given its brigade in the list. Lines are
    // told apart by brigade alone, so while a zero line exists a second one could not be
    // distinguished, and the brigade is asked for beforehand.
    int brigade = 0;
    bool zeroExists = false;
    if (ListQ->Active())
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            if (detail::fieldInt(*ListQ, "CDBRIGADE") == 0)
                zeroExists = true;
    if (zeroExists) {
        const std::optional<int> chosen = ChooseBrigade ? ChooseBrigade() : std::nullopt;
        if (!chosen)
            return false;
        brigade = *chosen;
    }
    QVariant res;
    shell::SelectValue(
        QStringLiteral("select Res from Create_PayGraph(:D, :M, :B)"), res,
        {{QStringLiteral("D"), DocumentKey()}, {QStringLiteral("M"), m_month}, {QStringLiteral("B"), brigade}});
    // The lines are read again to take in what the procedure did, and the cursor goes to the
    // brigade just passed to it.
    OpenLines();
    ListQ->Locate(QStringLiteral("CDBRIGADE"), brigade);
    return true;
}

// Writes the sign of DaySignRE to the selected day. It needs a cell below the heading that has a
// key, and a sign above 0; otherwise nothing is written and the result is false.
bool TScheduleForm::SetDaySignBClick()
{
    const QTableWidgetItem *cell = ListInfoG->currentItem();
    if (!cell || ListInfoG->currentRow() < 1)
        return false;
    const DayCellParts parts = SplitCell(cell->text());
    const int sign = DaySignRE->Key();
    if (parts.key.isEmpty() || sign <= 0)
        return false;
    // The update goes to the database directly by the day's key, not through the pending changes
    // of ListQ, so it does not wait for Save.
    shell::ExecSQLStatement(QStringLiteral("update PayGraphList set cdPayDaySign = :S where cdPayGraphList = :K"),
                            {{QStringLiteral("S"), sign}, {QStringLiteral("K"), parts.key.toInt()}});
    // The position is taken before OpenLines, because the rebuild deletes the old items and the
    // cell pointer is no longer valid after it.
    const int row = ListInfoG->currentRow();
    const int column = ListInfoG->currentColumn();
    OpenLines();
    if (row < ListInfoG->rowCount())
        ListInfoG->setCurrentCell(row, column);
    return true;
}

// Asks for a sign and writes it by the same path as the button. The cell is checked first, so the
// dialog does not open for a heading or a day without a record. The chosen sign stays in
// DaySignRE, and Enter can then repeat it on other days.
bool TScheduleForm::InputHoursClick()
{
    const QTableWidgetItem *cell = ListInfoG->currentItem();
    if (!cell || ListInfoG->currentRow() < 1 || SplitCell(cell->text()).key.isEmpty() || !InputHours)
        return false;
    int sign = 0;
    if (!InputHours(sign) || sign <= 0)
        return false;
    DaySignRE->SetKey(sign);
    return SetDaySignBClick();
}

// Enter writes the sign already in the field, F4 asks for one first. Returning true keeps the grid
// from handling the key as well; other keys go on to the base class.
bool TScheduleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListInfoG && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { SetDaySignBClick(); }, this);
            return true;
        }
        if (key == Qt::Key_F4) {
            ui::guarded([this] { InputHoursClick(); }, this);
            return true;
        }
    }
    return TPayCardForm::eventFilter(watched, event);
}

// The grid's current layout is the starting point, the saved node is read over it, and only then
// is the result applied.
void TScheduleForm::LoadSettings(const controls::XmlNode &Node)
{
    TPayCardForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListG"));
    ListG->applyLayoutDesc(layout);
}

void TScheduleForm::SaveSettings(controls::XmlNode &Node)
{
    // Cleared before the base class writes, as clearing later would remove its settings too.
    Node.clearChildren();
    TPayCardForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
}

// Does nothing when the type is already registered, so a repeated call does not register it twice.
void RegisterSchedule()
{
    if (!views::DocumentFactory().IsRegistered(kScheduleType))
        views::DocumentFactory().Register(kScheduleType, views::documentClass<TScheduleDoc>());
}

void UnregisterSchedule()
{
    views::DocumentFactory().Unregister(kScheduleType);
}

} // namespace payroll
