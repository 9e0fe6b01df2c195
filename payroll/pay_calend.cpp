/*
 * Shows a production calendar as twelve month grids beside a table of totals, and changes the kind
 * and hours of one selected day. The view holds the state (calendar, year, selected month and
 * date), which the form reads back on each repaint, so a selection survives a refresh. RefreshData
 * redraws grids and totals from the database, CalendarGSelectCell copies a day into the editors,
 * and SaveBtnClick writes it back and refreshes. Another calendar goes through cdCalendarEChange,
 * which drops the selected day first. Init must fill the day kinds before a day can be selected,
 * because the selection looks its kind up there.
 */
#include "payroll/pay_calend.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/ob_context.h"
#include "controls/xml_node.h"
#include "payroll/calendar_day.h"
#include "payroll/payroll_common.h"
#include "platform/data/field.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace payroll {

using detail::column;
using detail::newQuery;

namespace {

// A day cell displays only its number; the full text with kind and hours lies under this role,
// where CellText reads it. Headings and blank cells have nothing here.
constexpr int TextRole = Qt::UserRole + 1;

// Indexed by month minus one.
const char *const kMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                     "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
// The week starts on Monday, so columns 5 and 6 are the weekend that fillMonths heads in red.
// CalendarDayPlace must count the columns the same way.
const char *const kDayTitles[7] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

// The selected day keeps its kind's font colour on the aqua background.
class DayCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // A selected cell is drawn with HighlightedText, not with its own foreground, so the brush is
    // copied there. A cell without a brush keeps the palette's colour.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.canConvert<QBrush>())
            option->palette.setBrush(QPalette::HighlightedText, foreground.value<QBrush>());
    }
};

} // namespace

TPayCalend::TPayCalend(Token token, const QString &params)
    : TView(token, params)
{}

std::unique_ptr<views::TViewForm> TPayCalend::FormClass()
{
    return std::make_unique<TPayCalendForm>();
}

// Only builds and wires the controls. Data comes with Init, when the view and its settings can be
// used.
TPayCalendForm::TPayCalendForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PayCalendForm"));
    setWindowTitle(QStringLiteral("Производственный календарь"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    auto *central = new QWidget(this);
    auto *main = new QVBoxLayout(central);

    auto *top = new QHBoxLayout();
    obContext = new controls::TobContext(this);
    obContext->setObjectName(QStringLiteral("obContext"));
    // Brings the year of the chosen calendar into the context, where cdCalendarEChange picks it
    // up.
    obContext->SetFieldList({QStringLiteral("CalendarYear=CalendarYear")});
    cdCalendarE = new controls::TKivRefEdit(central);
    cdCalendarE->setObjectName(QStringLiteral("cdCalendarE"));
    cdCalendarE->SetCaption(QStringLiteral("Календарь"));
    cdCalendarE->SetContext(obContext);
    cdCalendarE->SetReferenceName(QStringLiteral("CalendarRef"));
    cdCalendarE->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded([this] { cdCalendarEChange(); }, this);
    };
    top->addWidget(cdCalendarE, 1);
    top->addWidget(new QLabel(QStringLiteral("Год"), central));
    YearE = new QLineEdit(central);
    YearE->setObjectName(QStringLiteral("YearE"));
    YearE->setReadOnly(true);
    YearE->setMaximumWidth(60);
    top->addWidget(YearE);
    main->addLayout(top);

    auto *body = new QHBoxLayout();
    auto *months = new QGridLayout();
    for (int m = 1; m <= 12; ++m) {
        auto *box = new QVBoxLayout();
        auto *label = new QLabel(QString::fromUtf8(kMonthNames[m - 1]), central);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        box->addWidget(label);
        // One heading row and six weeks. A 31-day month that starts on a Sunday needs all six: 1
        // day, four full weeks, then 2 days.
        auto *grid = new QTableWidget(7, 7, central);
        grid->setObjectName(QStringLiteral("CalendarG%1").arg(m));
        grid->setProperty("Tag", m);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setDefaultSectionSize(24);
        grid->verticalHeader()->setDefaultSectionSize(19);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The minimum is lowered before the sizes are set, as a style's larger minimum would
        // otherwise stretch the small cells.
        grid->horizontalHeader()->setMinimumSectionSize(10);
        grid->verticalHeader()->setMinimumSectionSize(10);
        for (int i = 0; i < 7; ++i) {
            grid->setColumnWidth(i, 24);
            grid->setRowHeight(i, 19);
        }
        // With the scroll bars off, the grid must be as large as its sections plus the frame on
        // both sides. The lengths are right only after the loop above.
        grid->setFixedSize(grid->horizontalHeader()->length() + 2 * grid->frameWidth() + 2,
                           grid->verticalHeader()->length() + 2 * grid->frameWidth() + 2);
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Highlight, Qt::cyan);
        grid->setPalette(palette);
        // The grid doesn't take ownership of a delegate; being its parent is what frees it.
        grid->setItemDelegate(new DayCellDelegate(grid));
        // A click on the cell that is already current changes nothing for the signal below, so
        // clicks are handled on their own. Qt passes row, column; CalendarGSelectCell takes
        // column, row.
        connect(grid, &QTableWidget::cellClicked, this,
                [this, m](int row, int col) { ui::guarded([&] { CalendarGSelectCell(m, col, row); }, this); });
        // Covers moves by keyboard. Row 0 is the heading, and -1 means that no cell is current.
        connect(grid, &QTableWidget::currentCellChanged, this, [this, m](int row, int col, int, int) {
            if (row >= 1 && col >= 0)
                ui::guarded([&] { CalendarGSelectCell(m, col, row); }, this);
        });
        box->addWidget(grid);
        m_grids.at(static_cast<std::size_t>(m - 1)) = grid;
        // Three months in a row: May (5) lands in row 1, column 1.
        months->addLayout(box, (m - 1) / 3, (m - 1) % 3);
    }
    body->addLayout(months);

    auto *right = new QVBoxLayout();
    auto *group = new QGroupBox(QStringLiteral("Значения по выбранной дате"), central);
    auto *form = new QGridLayout(group);
    SelDateE = new QLineEdit(group);
    SelDateE->setObjectName(QStringLiteral("SelDateE"));
    SelDateE->setReadOnly(true);
    KindE = new QLineEdit(group);
    KindE->setObjectName(QStringLiteral("KindE"));
    KindE->setReadOnly(true);
    KindE->setMaximumWidth(40);
    DayKindDBLCB = new QComboBox(group);
    DayKindDBLCB->setObjectName(QStringLiteral("DayKindDBLCB"));
    DayKindDBLCB->setMaxVisibleItems(5);
    HoursE = new QLineEdit(group);
    HoursE->setObjectName(QStringLiteral("HoursE"));
    // A 0 in the mask allows a digit but doesn't demand one, so the text may be incomplete;
    // ParseCalendarHours judges it on saving.
    HoursE->setInputMask(QStringLiteral("00:00;_"));
    HoursE->setMaximumWidth(60);
    // Enter here saves the day (below); the window must not take it first
    // to move on to the next control.
    HoursE->setProperty("keepsEnterEscape", true);
    SaveBtn = new QPushButton(QStringLiteral("Изменить"), group);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setDefault(true);
    form->addWidget(new QLabel(QStringLiteral("Дата"), group), 0, 0);
    form->addWidget(SelDateE, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Вид дня"), group), 1, 0);
    form->addWidget(KindE, 1, 1);
    form->addWidget(DayKindDBLCB, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Часы"), group), 2, 0);
    form->addWidget(HoursE, 2, 1);
    form->addWidget(SaveBtn, 3, 2);
    right->addWidget(group);
    // activated comes only from the user's choice. The setCurrentIndex calls in
    // CalendarGSelectCell and clearSelection therefore don't overwrite KindE.
    connect(DayKindDBLCB, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { ui::guarded([this] { DayKindDBLCBCloseUp(); }, this); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(HoursE, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });

    ItogKivQ = newQuery(this, "ItogKivQ");
    ItogKivQ->setReadOnly(true);
    ItogKivQ->SetSQL(QStringLiteral("select PERIODNAME, CALENDARDAYS, WORKDAYS, REST_DAYS, WORKHOURS, CDITEM "
                                    "from GET_CALENDAR_YEAR (:CDCALENDAR)"));
    // The calendar is bound at each opening, so RefreshData only has to close and reopen the query
    // to get the totals of the current one. Without a view the key is 0.
    ItogKivQ->BeforeOpen = [this](data::DataSet &) {
        ItogKivQ->ParamByName(QStringLiteral("CDCALENDAR")).setValue(CalendView() ? CalendView()->cdCalendar : 0);
    };
    KivDBGrid13 = new controls::TKivDBGrid(central);
    KivDBGrid13->setObjectName(QStringLiteral("KivDBGrid13"));
    KivDBGrid13->setQuery(ItogKivQ);
    KivDBGrid13->SetEditByDefault(false);
    controls::TKivColumnDesc hours = column("WORKHOURS", "Часы (раб.)", 70);
    hours.DisplayFormat = QStringLiteral("0.00");
    hours.Alignment = controls::ColumnAlignment::Right;
    // Hidden from the user, but the draw condition below depends on this value.
    controls::TKivColumnDesc item = column("CDITEM", "", 20);
    item.Visible = false;
    KivDBGrid13->SetColumns({column("PERIODNAME", "Период", 90), column("CALENDARDAYS", "Календ.дней", 70),
                             column("WORKDAYS", "Раб.дней", 60), column("REST_DAYS", "Вых.(пр.)", 60), hours, item});
    controls::TKivDrawConditionDesc bold;
    // Rows with a positive cdItem are printed in bold.
    bold.Condition = QStringLiteral("Поле_Целое('cdItem') > 0");
    bold.DefaultFont = false;
    bold.Font.bold = true;
    KivDBGrid13->SetDrawConditions({bold});
    right->addWidget(KivDBGrid13, 1);
    body->addLayout(right, 1);
    main->addLayout(body, 1);
    setCentralWidget(central);
    resize(1100, 720);
    setWidthMin(1000);
    setHeightMin(640);
}

TPayCalendForm::~TPayCalendForm()
{
    // The handler captures the form, so it is removed before the form's parts are destroyed; the
    // query can't call back into it after that.
    ItogKivQ->BeforeOpen = nullptr;
}

// Null while the form has no view or one of another type, so callers must test the result.
TPayCalend *TPayCalendForm::CalendView() const
{
    return dynamic_cast<TPayCalend *>(View());
}

void TPayCalendForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    TPayCalend *view = CalendView();
    if (!view)
        return;
    // A setting that is absent leaves the view's present value untouched.
    if (const controls::XmlNode *n = Node.find(QStringLiteral("cdCalendar")))
        view->cdCalendar = n->text().toInt();
    if (const controls::XmlNode *n = Node.find(QStringLiteral("CalendarYear")))
        view->CalendarYear = n->text().toInt();
}

void TPayCalendForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    TPayCalend *view = CalendView();
    if (!view)
        return;
    // The node names must match those in LoadSettings. The selected day isn't stored.
    Node.findOrAdd(QStringLiteral("cdCalendar"))->setText(QString::number(view->cdCalendar));
    Node.findOrAdd(QStringLiteral("CalendarYear"))->setText(QString::number(view->CalendarYear));
}

// The kinds come first, for the lookup in CalendarGSelectCell. SetKey runs while m_initialised is
// still false, so a change it raises is ignored by cdCalendarEChange and can't replace the loaded
// year or refresh a second time.
void TPayCalendForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    fillDayKinds();
    clearSelection();
    RefreshData();
    if (TPayCalend *view = CalendView())
        cdCalendarE->SetKey(view->cdCalendar);
    m_initialised = true;
}

void TPayCalendForm::fillDayKinds()
{
    DayKindDBLCB->clear();
    if (!shell::DrugDataModule)
        return;
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral("select CDDAYKIND, NAME from CALENDARDAYKINDREF order by CDDAYKIND"));
    q.Open();
    // The name is shown and the code kept as item data, which findData and DayKindDBLCBCloseUp
    // use.
    for (; !q.Eof(); q.Next())
        DayKindDBLCB->addItem(q.Fields(1)->AsString(), q.Fields(0)->AsInteger());
}

// "00.00.0000" stands for no day: SaveBtnClick refuses it and fillMonths doesn't restore a
// selection. SelMonth keeps its value, so the date is the one to test. The editors stay disabled
// until CalendarGSelectCell accepts a day.
void TPayCalendForm::clearSelection()
{
    HoursE->clear();
    KindE->clear();
    DayKindDBLCB->setCurrentIndex(-1);
    if (TPayCalend *view = CalendView())
        view->SelDate = QStringLiteral("00.00.0000");
    SelDateE->setText(QStringLiteral("00.00.0000"));
    DayKindDBLCB->setEnabled(false);
    HoursE->setEnabled(false);
    SaveBtn->setEnabled(false);
}

void TPayCalendForm::RefreshData()
{
    TPayCalend *view = CalendView();
    // Must precede fillMonths: a restored selection builds its date from the text of YearE.
    YearE->setText(view && view->CalendarYear != 0 ? QString::number(view->CalendarYear) : QString());
    fillMonths();
    // Reopening rereads the totals, so a day just saved is counted in them.
    if (ItogKivQ->Active())
        ItogKivQ->Close();
    if (shell::DrugDataModule)
        ItogKivQ->Open();
}

// Takes column before row, the reverse of QTableWidget::item. A cell that has no item yet gives an
// empty string.
QString TPayCalendForm::CellText(int month, int column, int row) const
{
    const QTableWidgetItem *item = MonthGrid(month)->item(row, column);
    return item ? item->data(TextRole).toString() : QString();
}

// Rebuilds all twelve grids and then selects the remembered day again. Without a database or a
// view only the headings and blank cells are made.
void TPayCalendForm::fillMonths()
{
    TPayCalend *view = CalendView();
    bool dayOk = false;
    // The day is the first two characters of SelDate: "15.03.2024" gives 15. Text that isn't a
    // number gives 1.
    int selectedDay = view ? view->SelDate.left(2).toInt(&dayOk) : 1;
    if (!dayOk)
        selectedDay = 1;
    int selColumn = 0;
    int selRow = 1;
    std::unique_ptr<data::Query> q;
    if (shell::DrugDataModule) {
        // One query serves all months, with new parameters each time. It filters by month but not
        // by year, so it relies on a calendar holding a single year. The columns are read by
        // position below, so their order matters.
        q = std::make_unique<data::Query>(shell::DrugDataModule->MainBase());
        q->setSQL(QStringLiteral("select CL.cdCalendarList, CL.CalendarDate, CL.cdDayKind, CL.Hours from CalendarList "
                                 "CL where CL.cdCalendar = :cdCalendar and extract (month from CL.CalendarDate) = "
                                 ":Month_In order by CL.CalendarDate"));
    }
    for (int m = 1; m <= 12; ++m) {
        QTableWidget *grid = MonthGrid(m);
        grid->clearSelection();
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                // setItem deletes the item it replaces, so no day of an earlier calendar or month
                // layout is left over.
                auto *item = new QTableWidgetItem();
                item->setTextAlignment(Qt::AlignCenter);
                if (r == 0) {
                    item->setText(QString::fromUtf8(kDayTitles[c]));
                    item->setFlags(Qt::ItemIsEnabled);
                    item->setForeground(c >= 5 ? QColor(Qt::red) : QColor(Qt::black));
                    item->setBackground(grid->palette().button());
                } else {
                    // Blank until a day is put here; without flags the cell can't be selected.
                    item->setFlags(Qt::NoItemFlags);
                }
                grid->setItem(r, c, item);
            }
        if (!q || !view)
            continue;
        q->ParamByName(QStringLiteral("cdCalendar")).setValue(view->cdCalendar);
        q->ParamByName(QStringLiteral("Month_In")).setValue(m);
        q->Open();
        bool first = true;
        for (; !q->Eof(); q->Next()) {
            // The stored date counts days from 30.12.1899 with the time as fraction: 45292.5 gives
            // 01.01.2024.
            const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(q->Fields(1)->AsDateTime())));
            if (!date.isValid())
                continue;
            const CalendarPlace place = CalendarDayPlace(date);
            const QString text = CalendarCellText(q->Fields(0)->AsInteger(), q->Fields(2)->AsInteger(),
                                                  q->Fields(3)->AsFloat(), date.day());
            QTableWidgetItem *item = grid->item(place.row, place.column);
            // Display and data differ on purpose: the cell shows the day number, while
            // CalendarGSelectCell needs the kind and hours as well.
            item->setData(TextRole, text);
            item->setText(QString::number(date.day()));
            item->setForeground(CalendarKindColor(SplitCalendarCell(text).kind));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (first) {
                // The first day becomes the current cell without being selected. With signals on,
                // currentCellChanged would run CalendarGSelectCell and overwrite the view's
                // remembered day in the middle of the loop.
                const QSignalBlocker block(grid);
                grid->setCurrentCell(place.row, place.column, QItemSelectionModel::NoUpdate);
                first = false;
            }
            if (m == view->SelMonth && date.day() == selectedDay) {
                selColumn = place.column;
                selRow = place.row;
            }
        }
        q->Close();
    }
    // Done after the loop because the selection touches all twelve grids. If the day wasn't found,
    // the starting cell (column 0, row 1) is tried, and an empty one is refused.
    if (view && view->SelMonth >= 1 && view->SelMonth <= 12 && view->SelDate != QLatin1String("00.00.0000"))
        CalendarGSelectCell(view->SelMonth, selColumn, selRow);
}

// Makes a day the selected one: fills the editors, stores month and date in the view and moves the
// highlight. A heading or blank cell returns false and leaves the earlier selection as it was.
bool TPayCalendForm::CalendarGSelectCell(int month, int column, int row)
{
    TPayCalend *view = CalendView();
    if (!view || month < 1 || month > 12)
        return false;
    const QString text = CellText(month, column, row).trimmed();
    if (text.isEmpty())
        return false;
    view->SelMonth = month;
    const CalendarCell cell = SplitCalendarCell(text);
    HoursE->setText(cell.hours);
    KindE->setText(cell.kind);
    // A kind missing from the list gives index -1 and an empty box, while KindE still shows the
    // code.
    DayKindDBLCB->setCurrentIndex(DayKindDBLCB->findData(cell.kind.toInt()));
    // Day 5, month 3 and year 2024 give "05.03.2024". SaveBtnClick parses this as dd.MM.yyyy, so
    // the padding is needed.
    view->SelDate = QStringLiteral("%1.%2.%3")
                        .arg(cell.day.toInt(), 2, 10, QLatin1Char('0'))
                        .arg(month, 2, 10, QLatin1Char('0'))
                        .arg(YearE->text());
    SelDateE->setText(view->SelDate);
    DayKindDBLCB->setEnabled(true);
    HoursE->setEnabled(true);
    SaveBtn->setEnabled(true);
    // Only the selected month shows a highlighted day.
    for (int m = 1; m <= 12; ++m) {
        QTableWidget *grid = MonthGrid(m);
        // setCurrentCell would otherwise raise currentCellChanged and enter this method again.
        const QSignalBlocker block(grid);
        grid->clearSelection();
        if (m == month) {
            grid->setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect);
        }
    }
    return true;
}

// KindE is what gets saved, so the choice is copied there as a code. With no choice it keeps its
// value.
void TPayCalendForm::DayKindDBLCBCloseUp()
{
    if (DayKindDBLCB->currentIndex() >= 0)
        KindE->setText(QString::number(DayKindDBLCB->currentData().toInt()));
}

// Returns false without writing when no day is selected, the hours can't be read or the date is
// invalid.
bool TPayCalendForm::SaveBtnClick()
{
    TPayCalend *view = CalendView();
    if (!view || view->SelDate == QLatin1String("00.00.0000"))
        return false;
    const std::optional<double> hours = ParseCalendarHours(HoursE->text());
    if (!hours) {
        shell::ErrorBox(QStringLiteral("Неверное количество часов"));
        return false;
    }
    const QDate date = QDate::fromString(view->SelDate, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return false;
    // Calendar and date together pick the day to change. The kind is taken from KindE, not from
    // the box.
    shell::ExecSQLStatement(QStringLiteral("update CalendarList set HOURS = :H, cdDayKind = :K "
                                           "where cdCalendar = :C and CalendarDate = :D"),
                            {{QStringLiteral("H"), *hours},
                             {QStringLiteral("K"), KindE->text().toInt()},
                             {QStringLiteral("C"), cdCalendarE->Key()},
                             {QStringLiteral("D"), date}});
    // SelDate still names the saved day, so the repaint selects it again with its new values.
    RefreshData();
    return true;
}

void TPayCalendForm::cdCalendarEChange()
{
    TPayCalend *view = CalendView();
    // Changes made while Init is still setting up are ignored.
    if (!m_initialised || !view)
        return;
    // Set before the refresh, since fillMonths and the totals query read the calendar from the
    // view.
    view->cdCalendar = cdCalendarE->Key();
    view->CalendarYear = obContext->Values().GetValue(QStringLiteral("CalendarYear")).toInt();
    // A key typed into the edit brings no row of the list (and the context
    // keeps the year of an earlier choice): the calendar's own year counts.
    QVariant year;
    // Key 0 skips the query; then, or when no value is found, the year from the context stays.
    if (view->cdCalendar != 0
        && shell::SelectValue(QStringLiteral("select CalendarYear from CalendarRef where cdCalendar = :C"), year,
                              {{QStringLiteral("C"), view->cdCalendar}}))
        view->CalendarYear = year.toInt();
    // Another calendar starts without a chosen day.
    clearSelection();
    RefreshData();
}

void RegisterPayCalend()
{
    // The view can be opened by this name only after registration. The arguments passed are
    // ignored and it starts with empty parameters.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TPayCalend"), [](const QVariantList &) {
        return views::ViewPtr<views::TView>(views::TView::make<TPayCalend>(QString()));
    });
}

} // namespace payroll
