/*
 * Runs the card of one timesheet: a header record edited through CardQ and CardDS, and the day
 * lines of the sheet's employees read into LinesQ. Header edits stay in CardQ's cache until
 * saveHeader writes them, while day marks, copies and added employees go to the database at once
 * as separate statements, after which openLines reads the lines again. SheetKey, currentLine and
 * CurrentDay tell these actions what to work on, and Editable blocks them on a closed sheet.
 * followState brings the widgets in step whenever the header or the lines change, so new actions
 * should end in openLines or followState.
 */
#include "payroll/pay_tabel.h"

#include "payroll/day_cell_style.h"
#include "payroll/empl_list.h"
#include "payroll/input_hours_form.h"
#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace payroll {

namespace {

// The sick-day sign comes only from sick-leave documents.
constexpr int kTabelSickSign = 5;
// The value of UPDATESTATE that locks the sheet. Editable compares with exactly this number, so 0
// or another state leaves the sheet open; UpdateAbleMIClick switches between 0 and 10.
constexpr int kTabelClosed = 10;

// Reads one header together with the display texts the reference edits show beside their keys. The
// joins are left joins, so a header whose calendar, period or section is 0 still comes back as a
// row, with no name for that reference. The two placeholders take the SQL that turns the period's
// dates into text, and a header without a period gets an empty period text.
QString tabelHeaderSelect()
{
    return QStringLiteral(
               "select R.cdPayTabel, R.cdClientSelf, R.cdPeriod, R.DocNumber, R.DocDate, R.cdUchastok, R.Smena, "
               "R.Operator, R.cdCalendar, R.Name, R.UpdateState, C.Client ClientSelf, U.Client Uchastok, "
               "K.Name Calendar, cast(case when P.FromDate is null then '' else 'С ' || %1 || ' ПО ' || %2 end "
               "as varchar(40)) Period "
               "from PayTabelRef R "
               "left join ClientRef C on C.cdClient = R.cdClientSelf "
               "left join ClientRef U on U.cdClient = R.cdUchastok and R.cdUchastok <> 0 "
               "left join PeriodRef P on P.cdPeriod = R.cdPeriod "
               "left join CalendarRef K on K.cdCalendar = R.cdCalendar "
               "where R.cdPayTabel = :cdPayTabel")
        .arg(detail::sqlDayText(QStringLiteral("P.FromDate")), detail::sqlDayText(QStringLiteral("P.ToDate")));
}

// The parameters are the stored columns alone; the joined texts such as Period or Calendar are for
// display and are not written.
const QString kTabelHeaderInsert = QStringLiteral(
    "insert into PayTabelRef (cdPayTabel, cdClientSelf, cdPeriod, DocNumber, DocDate, cdUchastok, Smena, Operator, "
    "cdCalendar, Name, UpdateState) values (:cdPayTabel, :cdClientSelf, :cdPeriod, :DocNumber, :DocDate, "
    ":cdUchastok, :Smena, :Operator, :cdCalendar, :Name, :UpdateState)");
// Operator is missing here on purpose of the data: the insert stores who made the sheet, and a
// later update leaves that name as it was.
const QString kTabelHeaderModify = QStringLiteral(
    "update PayTabelRef set cdClientSelf = :cdClientSelf, cdPeriod = :cdPeriod, DocNumber = :DocNumber, "
    "DocDate = :DocDate, cdUchastok = :cdUchastok, Smena = :Smena, cdCalendar = :cdCalendar, Name = :Name, "
    "UpdateState = :UpdateState where cdPayTabel = :OLD_cdPayTabel");

// The day column of a day 1-31 ("%02d"): the only way a column name is made.
QString tabelDayColumn(int day)
{
    // Day 7 gives D07 and day 31 gives D31. The result is spliced into SQL text, so callers check
    // that the day lies in 1-31 first.
    return QStringLiteral("D%1").arg(day, 2, 10, QLatin1Char('0'));
}

// Looks up the display text of a key in the named reference. The result is empty when the
// collector does not accept the key, so callers can put it into a field without a further test.
QString tabelRefText(const QString &ref, int key)
{
    QString text;
    bool accept = false;
    views::ReferenceCollector().GetValue(ref, key, text, accept, nullptr);
    return accept ? text : QString();
}

} // namespace

// --- the view ---------------------------------------------------------------------

TPayTabel::TPayTabel(Token token, const QString &params)
    : TView(token, params)
{}

// The key is set after construction, and the form reads it in Init through Sheet(), so it has to
// be in place before the view is shown.
views::ViewPtr<TPayTabel> TPayTabel::Create(int cdPayTabel)
{
    views::ViewPtr<TPayTabel> view = TView::make<TPayTabel>(QString());
    view->cdPayTabel = cdPayTabel;
    return view;
}

std::unique_ptr<views::TViewForm> TPayTabel::FormClass()
{
    return std::make_unique<TPayTabelForm>();
}

// --- the card ---------------------------------------------------------------------

TPayTabelForm::TPayTabelForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PayTabelForm"));
    setWindowTitle(QStringLiteral("Табель"));
    resize(1100, 640);

    CardQ = detail::newQuery(this, "CardQ");
    CardQ->setSQL(tabelHeaderSelect());
    // With cached updates a Post stays in memory; the insert and modify statements run when
    // saveHeader calls SaveDataSets. This is what lets CanClose still drop posted changes.
    CardQ->setCachedUpdates(true);
    CardUpd = new data::UpdateSql(this);
    CardUpd->setInsertSQL(kTabelHeaderInsert);
    CardUpd->setModifySQL(kTabelHeaderModify);
    CardQ->setUpdateObject(CardUpd);
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    DataSets() << CardQ;
    // Fills a header appended by openHeader. An appended row has not been through the select's
    // joins, so the texts of the firm and the period are looked up and set by hand next to their
    // keys. Without stored variables the firm is 0, and when no period is found for the date its
    // text stays unset.
    CardQ->AfterInsert = [this](data::DataSet &) {
        const QDate stop = detail::workingPeriodStop();
        const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
        CardQ->FieldByName(QStringLiteral("DOCDATE"))->setAsDateTime(rtl::toDate(stop));
        CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(firm);
        CardQ->FieldByName(QStringLiteral("CLIENTSELF"))->setAsString(tabelRefText(QStringLiteral("FirmRef"), firm));
        CardQ->FieldByName(QStringLiteral("CDUCHASTOK"))->setAsInteger(0);
        CardQ->FieldByName(QStringLiteral("CDCALENDAR"))->setAsInteger(0);
        CardQ->FieldByName(QStringLiteral("UPDATESTATE"))->setAsInteger(0);
        // A new sheet is one of the period its date falls in.
        const int period = shell::GetPayPeriod(rtl::toDate(stop));
        CardQ->FieldByName(QStringLiteral("CDPERIOD"))->setAsInteger(period);
        if (period != 0)
            CardQ->FieldByName(QStringLiteral("PERIOD"))
                ->setAsString(tabelRefText(QStringLiteral("PeriodRef"), period));
    };
    CardQ->BeforePost = [this](data::DataSet &) { headerBeforePost(); };
    // The lambda is wrapped in ui::guarded because it runs from a signal, where an exception must
    // not escape into Qt's event handling.
    const auto changed = [this] { ui::guarded([this] { followState(); }, this); };
    connect(CardDS, &data::DataSource::recordChanged, this, changed);
    connect(CardDS, &data::DataSource::stateChanged, this, changed);
    connect(CardDS, &data::DataSource::dataSetChanged, this, changed);

    // LinesQ has no update statements: it shows the result of GET_TABEL, and changes are made by
    // separate statements followed by a new read. CDTABEL is the line key by which openLines finds
    // its place again.
    LinesQ = detail::newQuery(this, "LinesQ");
    LinesQ->setSQL(QStringLiteral("select * from GET_TABEL(:cdPayTabel)"));
    LinesQ->setKeyField(QStringLiteral("CDTABEL"));
    LinesQ->AfterOpen = [this](data::DataSet &) { linesAfterOpen(); };
    // Runs on each move of the current line and keeps the labels under the grids on the same
    // employee. It also publishes the line key CDTABEL as cdMove in the form's global record.
    LinesQ->AfterScroll = [this](data::DataSet &set) {
        GlbRec().cdMove = detail::fieldInt(set, "CDTABEL");
        EmployeeL->setText(detail::fieldText(set, "CLIENT"));
        TarifL->setText(QStringLiteral("Оклад/ставка: ") + detail::fieldText(set, "TARIF"));
        StaffPostL->setText(QStringLiteral("Должность: ") + detail::fieldText(set, "STAFFPOST"));
        ClassL->setText(QStringLiteral("Разряд: ") + detail::fieldText(set, "CLASS"));
    };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    // Both builders append to the layout just created, so the order of the two calls puts the
    // header and its buttons above the grids.
    buildHeader(central);
    buildGrids(central);
    setCentralWidget(central);

    MainMI->setTitle(QStringLiteral("Документ"));
    StateMI = new QMenu(QStringLiteral("Состояние"), menuBar());
    StateMI->setObjectName(QStringLiteral("StateMI"));
    UpdateAbleMI = StateMI->addAction(QStringLiteral("Редактируемый"));
    UpdateAbleMI->setObjectName(QStringLiteral("UpdateAbleMI"));
    UpdateAbleMI->setCheckable(true);
    connect(UpdateAbleMI, &QAction::triggered, this, [this] { ui::guarded([this] { UpdateAbleMIClick(); }, this); });
    PrintMnu = new QMenu(QStringLiteral("Печать"), menuBar());
    PrintMnu->setObjectName(QStringLiteral("PrintMnu"));
    // The two menus are first placed before MainMI, then MainMI is taken out and put back before
    // StateMI. The bar thus reads document, state, print.
    menuBar()->insertMenu(MainMI->menuAction(), StateMI);
    menuBar()->insertMenu(MainMI->menuAction(), PrintMnu);
    menuBar()->removeAction(MainMI->menuAction());
    menuBar()->insertMenu(StateMI->menuAction(), MainMI);

    // The two dialogs are held as replaceable functions. InputHoursClick and AddEmplBtnClick test
    // them for being empty before the call, so clearing one turns its action off.
    InputHours = [](int &sign) { return ShowInputHours(sign); };
    ChooseEmployee = []() -> std::optional<int> {
        // Employees of every firm, the dismissed too: a sheet may take on
        // anyone who worked here.
        views::ViewPtr<TEmplList> list = views::TView::make<TEmplList>(QString());
        list->WideMode = true;
        list->SetFirm(shell::kOwnFirmClient);
        if (!list->Execute())
            return std::nullopt;
        // A list closed with OK but without a usable key counts as a cancel, so AddEmplBtnClick
        // has one case to handle.
        const int key = list->Values().GetValue(QStringLiteral("cdClient")).toInt();
        return key > 0 ? std::optional<int>(key) : std::nullopt;
    };
}

// The queries, the data source and the grids are child objects, destroyed by the base class after
// this class's own part is gone. Their callbacks and signals capture this form, so they are cut
// here first; a dataset closing later would otherwise call into a half-destroyed form. A new
// callback on these objects needs its line here too.
TPayTabelForm::~TPayTabelForm()
{
    disconnect(CardDS, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = nullptr;
    LinesQ->AfterOpen = LinesQ->AfterScroll = nullptr;
    ListG->onCellPaint = nullptr;
    ClientG->onDblClick = ListG->onDblClick = nullptr;
}

// Builds the header fields, the buttons and the tool row. It expects the central widget to have
// its QVBoxLayout already, since the layout is fetched from there and cast without a check.
void TPayTabelForm::buildHeader(QWidget *central)
{
    auto *grid = new QGridLayout();
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        return detail::dbEdit(central, CardDS, name, field, readOnly);
    };
    const auto labelled = [&](const QString &caption, QWidget *w, int row, int col, int span = 1) {
        detail::addLabelled(grid, caption, w, row, col, span);
    };
    // Read-only because the key is not typed in: headerBeforePost assigns it when a new header is
    // posted.
    cdPayTabelE = edit("cdPayTabelE", "CDPAYTABEL", true);
    DocDateE = edit("DocDateE", "DOCDATE", false);
    DocNumberE = edit("DocNumberE", "DOCNUMBER", false);
    // The shift goes with the header as every other field does.
    SmenaE = edit("SmenaE", "SMENA", false);
    NameDBE = edit("NameDBE", "NAME", false);
    labelled(QStringLiteral("Код"), cdPayTabelE, 0, 0);
    labelled(QStringLiteral("Дата"), DocDateE, 0, 2);
    labelled(QStringLiteral("Номер"), DocNumberE, 0, 4);

    // Supplies the header's current CDCLIENTSELF as context to the section reference, so it has to
    // exist before cdUchastokKivDBRE is created with it.
    UchastokC = new controls::TobContext(this);
    UchastokC->setObjectName(QStringLiteral("UchastokC"));
    controls::TobContextItem &dept = UchastokC->Items().Add(QStringLiteral("CDCLIENTSELF"));
    dept.SetDataSet(CardQ);
    dept.SetExpression(QStringLiteral("CDCLIENTSELF"));
    const auto ref = [&](const char *name, const QString &caption, const char *refName, const char *key,
                         const char *value, controls::TobContext *context) {
        return detail::dbRefEdit(central, CardDS, name, caption, refName, key, value, context);
    };
    cdClientSelfKivDBRE =
        ref("cdClientSelfKivDBRE", QStringLiteral("Подразделение"), "FirmRef", "CDCLIENTSELF", "CLIENTSELF", nullptr);
    cdUchastokKivDBRE =
        ref("cdUchastokKivDBRE", QStringLiteral("Отдел/участок"), "UchastokRef", "CDUCHASTOK", "UCHASTOK", UchastokC);
    PeriodKivDBRE = ref("PeriodKivDBRE", QStringLiteral("Период  "), "PeriodRef", "CDPERIOD", "PERIOD", nullptr);
    CalendarKivDBRE =
        ref("CalendarKivDBRE", QStringLiteral("Календарь  "), "CalendarRef", "CDCALENDAR", "CALENDAR", nullptr);
    grid->addWidget(cdClientSelfKivDBRE, 1, 0, 1, 4);
    grid->addWidget(cdUchastokKivDBRE, 2, 0, 1, 4);
    labelled(QStringLiteral("Смена"), SmenaE, 1, 4);
    grid->addWidget(PeriodKivDBRE, 3, 0, 1, 4);
    grid->addWidget(CalendarKivDBRE, 3, 4, 1, 2);
    labelled(QStringLiteral("Наименование"), NameDBE, 4, 0, 5);

    const auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), central);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    SaveBtn = button("SaveBtn", "Сохранить");
    SaveBtn->setEnabled(false);
    CountBtn = button("CountBtn", "Показать кол-во сотрудников");
    AddEmplBtn = button("AddEmplBtn", "Добавить сотрудника...");
    AddEmplBtn->setToolTip(
        QStringLiteral("Кнопка позволяет добавить в табель сотрудников,\nработающих в других подразделениях"));
    CopyLineHlpL = new QLabel(central);
    CopyLineHlpL->setObjectName(QStringLiteral("CopyLineHlpL"));
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CountBtn);
    buttons->addWidget(AddEmplBtn);
    buttons->addWidget(CopyLineHlpL, 1);

    F4HintL = new QLabel(QStringLiteral("Нажмите F4 или щелкните мышкой дважды для ввода часов напрямую"), central);
    F4HintL->setObjectName(QStringLiteral("F4HintL"));
    FillMissing = button("FillMissing", "Обновить");
    FillMissing->setToolTip(QStringLiteral("Кнопка обновить позволяет добавить в табель вновь принятых или "
                                           "переведенных и убрать уволенных или переведенных в другие подразделения"));
    DaySignRE = new controls::TKivRefEdit(central);
    DaySignRE->setObjectName(QStringLiteral("DaySignRE"));
    DaySignRE->SetReferenceName(QStringLiteral("DaySignRef"));
    WriteBtn = button("WriteBtn", "Записать");
    CopyDayBtn = button("CopyDayBtn", "Копировать день...");
    CopyLineBtn = button("CopyLineBtn", "Копировать строку...");
    auto *tools = new QHBoxLayout();
    tools->addWidget(F4HintL);
    tools->addWidget(FillMissing);
    tools->addWidget(DaySignRE, 1);
    tools->addWidget(WriteBtn);
    tools->addWidget(CopyDayBtn);
    tools->addWidget(CopyLineBtn);

    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addLayout(tools);

    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(CountBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CountBtnClick(); }, this); });
    connect(AddEmplBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { AddEmplBtnClick(); }, this); });
    connect(FillMissing, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { FillMissingClick(); }, this); });
    connect(WriteBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { WriteBtnClick(); }, this); });
    connect(CopyDayBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CopyDayBtnClick(); }, this); });
    connect(CopyLineBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { CopyLineBtnClick(); }, this); });
}

// Builds two grids over the same query: the employees with their totals on the left and the days
// 1-31 on the right. Sharing LinesQ gives them one current line, so choosing a person on the left
// also chooses the line whose day is written on the right.
void TPayTabelForm::buildGrids(QWidget *central)
{
    using detail::column;
    auto *splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter"));
    ClientG = new controls::TKivDBGrid(splitter);
    ClientG->setObjectName(QStringLiteral("ClientG"));
    ClientG->setQuery(LinesQ);
    std::vector<controls::TKivColumnDesc> people{
        column("CDEMPLOYEE", "Код сотр.", 50),
        column("TABNOM", "Таб.№", 50),
        column("CLIENT", "Ф.И.О.", 180),
        column("STAFFPOST", "Должность", 110),
        column("CLASS", "Разряд", 50),
        column("EMPLOYEEMOVESIGN", "Признак перемещения", 90),
        column("BUSY", "Дней факт.", 50),
        column("BUSYHOLIDAYS", "Праздн.дни (раб.)", 50),
        column("BUSYHOURS", "Дневных часов", 60),
        column("BUSYHOLIHOURS", "Праздн.час.(раб.)", 60),
        column("EVENINGHOURS", "Вечерн.часы", 60),
        column("NIGHTHOURS", "Ночн.часы", 60),
        column("EMPLOYEEMOVETYPE", "Тип перемещения", 110),
        column("CDTABEL", "Код", 50),
    };
    // Goes by the end of the field name: BUSYHOURS and NIGHTHOURS get two decimals, while
    // BUSYHOLIDAYS, a count of days, keeps its plain form.
    for (controls::TKivColumnDesc &c : people)
        if (c.FieldName.endsWith(QLatin1String("HOURS")))
            c.DisplayFormat = QStringLiteral("0.00");
    ClientG->SetColumns(people);
    ClientG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ClientGDblClick(); }, this); };

    ListG = new controls::TKivDBGrid(splitter);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(LinesQ);
    std::vector<controls::TKivColumnDesc> days;
    for (int d = 1; d <= 31; ++d) {
        // The grid shows the fields DS01 to DS31, while WriteDay updates the table columns D01 to
        // D31. The byte arrays are kept in variables because column() is handed pointers into
        // them.
        const QByteArray field = QStringLiteral("DS%1").arg(d, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray title = QByteArray::number(d);
        days.push_back(column(field.constData(), title.constData(), d == 1 ? 40 : 40));
    }
    ListG->SetColumns(days);
    ListG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { InputHoursClick(); }, this); };
    // Styles one day cell from companion fields of the same line that share its two-digit ending.
    // The cell DS07 takes its kind from CDDAYKIND07 and the double pay sign from
    // SIGN_DOUBLE_PAY07. The rules themselves are in DayCellStyle; this code collects its input
    // and applies the answer.
    ListG->onCellPaint = [this](controls::TKivDBGrid &grid, const QModelIndex &index, const QString &text,
                                QColor &background, QFont &font, Qt::Alignment &alignment) {
        data::DataSetModel *model = grid.dataModel();
        const data::Field *shown = model ? model->fieldAt(index.column()) : nullptr;
        if (!shown || !shown->FieldName().startsWith(QLatin1String("DS"), Qt::CaseInsensitive))
            return;
        const QString nn = shown->FieldName().right(2);
        // Reads through the model at the painted row. LinesQ's own field values belong to the
        // current line, which is usually another row than the one being painted. A field that is
        // absent gives an invalid value, which toInt turns into 0.
        const auto valueOf = [&](const QString &name) -> QVariant {
            const data::Field *f = LinesQ->FindField(name);
            const int col = f ? model->columnOf(f) : -1;
            return col < 0 ? QVariant() : model->data(model->index(index.row(), col), Qt::EditRole);
        };
        const QVariant kind = valueOf(QStringLiteral("CDDAYKIND") + nn);
        DayCell cell;
        cell.periodStart = m_periodStart;
        cell.day = nn.toInt();
        // A null kind is not turned into 0: the cell then keeps the default of DayCell, so an
        // unknown kind stays distinct from kind 0.
        if (kind.isValid() && !kind.isNull())
            cell.dayKind = kind.toInt();
        cell.doublePay = valueOf(QStringLiteral("SIGN_DOUBLE_PAY") + nn).toInt() == 1;
        cell.text = text;
        const DayCellLook look = DayCellStyle(cell, QDate::currentDate());
        // An invalid colour means no special background, and the one the grid proposed stays.
        if (look.background.isValid())
            background = look.background;
        font.setItalic(look.italic);
        alignment = look.alignment;
    };
    splitter->addWidget(ClientG);
    splitter->addWidget(ListG);
    splitter->setStretchFactor(1, 1);

    auto *info = new QHBoxLayout();
    EmployeeL = new QLabel(central);
    EmployeeL->setObjectName(QStringLiteral("EmployeeL"));
    TarifL = new QLabel(central);
    TarifL->setObjectName(QStringLiteral("TarifL"));
    StaffPostL = new QLabel(central);
    StaffPostL->setObjectName(QStringLiteral("StaffPostL"));
    ClassL = new QLabel(central);
    ClassL->setObjectName(QStringLiteral("ClassL"));
    CountL = new QLabel(central);
    CountL->setObjectName(QStringLiteral("CountL"));
    info->addWidget(EmployeeL, 1);
    info->addWidget(TarifL);
    info->addWidget(StaffPostL);
    info->addWidget(ClassL);
    info->addWidget(CountL);

    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    layout->addWidget(splitter, 1);
    layout->addLayout(info);

    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), ListG);
    // The widget context limits the key to the time ListG itself has the focus, so F4 and Enter
    // keep their usual meaning in the header fields.
    f4->setContext(Qt::WidgetShortcut);
    connect(f4, &QShortcut::activated, this, [this] { ui::guarded([this] { InputHoursClick(); }, this); });
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both
    // need a shortcut.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *enter = new QShortcut(QKeySequence(key), ListG);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] { ui::guarded([this] { WriteBtnClick(); }, this); });
    }
}

// Null when the form is not attached to a TPayTabel; callers test the result before using it.
TPayTabel *TPayTabelForm::Sheet() const
{
    return dynamic_cast<TPayTabel *>(View());
}

// Gives -1 as long as there is no positive key, which for a new header lasts until
// headerBeforePost assigns one. Callers use a value above 0 as the sign that there is a sheet to
// work on.
int TPayTabelForm::SheetKey() const
{
    if (CardQ->Active() && !CardQ->IsEmpty()) {
        const data::Field *key = CardQ->FindField(QStringLiteral("CDPAYTABEL"));
        if (key && !key->IsNull() && key->AsInteger() > 0)
            return key->AsInteger();
    }
    return -1;
}

// Reads the state from the header in memory, so a switch by UpdateAbleMIClick counts at once,
// before it is saved. Without an open header the answer is true, and actions therefore test the
// sheet or line key as well.
bool TPayTabelForm::Editable() const
{
    return !(CardQ->Active() && !CardQ->IsEmpty() && detail::fieldInt(*CardQ, "UPDATESTATE") == kTabelClosed);
}

// Gives 0 when there is no line, which openLines takes as no position to return to.
int TPayTabelForm::currentLine() const
{
    return LinesQ->Active() && !LinesQ->IsEmpty() ? detail::fieldInt(*LinesQ, "CDTABEL") : 0;
}

// Reads the first and last day of the period chosen in the header, whether or not that choice is
// saved yet. The result is empty when the period is 0, its row is missing or its first day is
// null, and callers must handle that.
std::optional<std::pair<QDate, QDate>> TPayTabelForm::periodDays() const
{
    const int period = CardQ->Active() && !CardQ->IsEmpty() ? detail::fieldInt(*CardQ, "CDPERIOD") : 0;
    if (period == 0 || !shell::DrugDataModule)
        return std::nullopt;
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral("select FromDate, ToDate from PeriodRef where cdPeriod = :P"));
    q.ParamByName(QStringLiteral("P")).setAsInteger(period);
    q.Open();
    if (q.IsEmpty() || q.Fields(0)->IsNull())
        return std::nullopt;
    return std::make_pair(rtl::dateOf(q.Fields(0)->AsDateTime()), rtl::dateOf(q.Fields(1)->AsDateTime()));
}

// Loads the header with this key, or starts a new one when the key is not positive and no row is
// found. Pending header edits are dropped at the start, so callers that want them kept must save
// first.
void TPayTabelForm::openHeader(int key)
{
    CardQ->CancelUpdates();
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdPayTabel")).setAsInteger(key);
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        // A sheet deleted meanwhile is not a new one: saving it as such would
        // make a second sheet under another key.
        if (key > 0)
            throw rtl::Error(QStringLiteral("Нет табеля с кодом %1").arg(key));
        CardQ->Append();
    }
    const std::optional<std::pair<QDate, QDate>> days = periodDays();
    // The grid painter needs this date to turn a day number into a calendar day. Setting it on
    // load is enough, because followState lets the period be changed only while the sheet has no
    // lines to paint.
    m_periodStart = days ? days->first : QDate();
    followState();
}

// Reads the lines again and returns to the line with the given key; 0 leaves the cursor where
// opening put it. Opening also runs linesAfterOpen, which updates the count and the buttons.
void TPayTabelForm::openLines(int lineKey)
{
    LinesQ->Close();
    LinesQ->ParamByName(QStringLiteral("cdPayTabel")).setAsInteger(SheetKey());
    LinesQ->Open();
    if (lineKey > 0)
        LinesQ->Locate(QStringLiteral("CDTABEL"), lineKey);
}

void TPayTabelForm::linesAfterOpen()
{
    const int lines = LinesQ->IsEmpty() ? 0 : LinesQ->RecordCount();
    if (TPayTabel *sheet = Sheet())
        sheet->LinesEmpty = lines == 0;
    CountL->setText(QStringLiteral("Записей в табеле %1").arg(lines));
    followState();
}

// Sets what can be used from two facts: whether the sheet is open for editing and whether it has
// lines. An open sheet without lines allows filling and adding but no day marks; a closed sheet
// with lines blocks both, and its selecting fields as well. It runs from data signals, so it must
// not change the header itself.
void TPayTabelForm::followState()
{
    const bool empty = !LinesQ->Active() || LinesQ->IsEmpty();
    const bool editable = Editable();
    // What selects the employees is fixed once the sheet has them.
    for (QWidget *w : std::initializer_list<QWidget *>{cdClientSelfKivDBRE, cdUchastokKivDBRE, SmenaE, PeriodKivDBRE,
                                                       CalendarKivDBRE})
        w->setEnabled(empty);
    FillMissing->setEnabled(editable);
    AddEmplBtn->setEnabled(editable);
    WriteBtn->setEnabled(editable && !empty);
    CopyDayBtn->setEnabled(editable && !empty);
    CopyLineBtn->setEnabled(editable && !empty);
    // setChecked does not emit triggered, the signal UpdateAbleMIClick is connected to, so this
    // does not switch the state again.
    UpdateAbleMI->setChecked(editable);
    SaveBtn->setEnabled(IsModified());
    GlbRec().SetcdDocum(SheetKey());
}

// Completes the header just before it is posted. A positive key is kept, so posting an existing
// sheet does not give it a new one; a missing or non-positive key is taken from NextKey. Empty
// references become 0, the value the header select treats as no section.
void TPayTabelForm::headerBeforePost()
{
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDPAYTABEL"));
    if (key->IsNull() || key->AsInteger() <= 0)
        key->setAsInteger(shell::NextKey(QStringLiteral("PAYTABELREF")));
    for (const char *name : {"UPDATESTATE", "CDCLIENTSELF", "CDPERIOD", "CDUCHASTOK", "CDCALENDAR"})
        shell::SetFieldIfNull(*CardQ->FieldByName(QLatin1String(name)), 0);
    // The name of the current user is filled in just when the field is blank, so a later editor
    // does not replace the maker.
    data::Field *maker = CardQ->FieldByName(QStringLiteral("OPERATOR"));
    if (maker->AsString().trimmed().isEmpty())
        maker->setAsString(shell::UserFIOGlb);
}

// Loads the header before the base class runs its own Init, then adds the report entries and reads
// the lines. A cancel by the base class stops it before anything is refreshed.
void TPayTabelForm::Init(bool SelectMode, bool &Cancel)
{
    TPayTabel *sheet = Sheet();
    openHeader(sheet ? sheet->cdPayTabel : -1);
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The report builders are looked up by name and skipped when they are not registered, so the
    // card opens without them.
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(PrintMnu), QStringLiteral("PayTabel")});
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportPanel")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                       {QVariant::fromValue<QObject *>(SpeedBtnPanel), QStringLiteral("PayTabel")});
    // Opening brings the sheet in line with the staff before its lines are
    // read (once); a failure leaves the card open on what the sheet holds.
    if (SheetKey() > 0 && Editable()) {
        try {
            FillMissingClick();
            // FillMissingClick has already read the lines, so reading them again is skipped. New
            // and closed sheets, and a refresh that failed, go on to openLines below.
            return;
        } catch (const std::exception &error) {
            ui::DialogService::instance().MessageBox(QStringLiteral("Ошибка обновления табеля"),
                                                     QString::fromUtf8(error.what()), ui::MessageKind::Error,
                                                     {ui::Button::Ok});
        }
    }
    openLines();
}

// The line key is taken first, because reopening LinesQ loses the position. Unsaved header edits
// are dropped by openHeader.
void TPayTabelForm::RefreshData()
{
    const int line = currentLine();
    openHeader(SheetKey());
    openLines(line);
}

// Covers both stages of a change: a record still being edited, and posted changes waiting in the
// cache. Day marks are not included, since they are sent at once.
bool TPayTabelForm::IsModified()
{
    return CardQ->Active() && (CardQ->isEditing() || CardQ->HasChanges());
}

// Posts the header, writes the cache, and then loads header and lines again. A failed write
// returns false before the view is touched, so callers such as CanClose and AddEmplBtnClick can
// stop there.
bool TPayTabelForm::saveHeader()
{
    // The post comes first because it moves the edit into the cache that SaveDataSets writes, and
    // it runs headerBeforePost, which supplies the key.
    if (CardQ->isEditing())
        CardQ->Post();
    bool success = false;
    controls::SaveDataSets({CardQ}, success);
    if (!success)
        return false;
    // The key is read before the reload, as openHeader closes CardQ. The view and the identity
    // take it too, so that a sheet just created is known by its new key.
    const int key = detail::fieldInt(*CardQ, "CDPAYTABEL");
    if (TPayTabel *sheet = Sheet()) {
        sheet->cdPayTabel = key;
        sheet->SetSaved(true);
    }
    Identity().ID = key;
    openHeader(key);
    openLines(currentLine());
    return true;
}

bool TPayTabelForm::Save()
{
    return saveHeader();
}

void TPayTabelForm::SaveBtnClick()
{
    if (IsModified())
        (void)saveHeader();
}

// Answering yes closes the card only if the save succeeds. Answering no drops first the open edit
// and then the posted changes in the cache; another answer keeps the card open.
bool TPayTabelForm::CanClose()
{
    if (!IsModified())
        return true;
    switch (static_cast<ui::Button>(
        detail::askSaveChanges(QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения?")))) {
    case ui::Button::Yes:
        return saveHeader();
    case ui::Button::No:
        CardQ->Cancel();
        CardQ->CancelUpdates();
        return true;
    default:
        return false;
    }
}

// Lets the FillTabel procedure bring the sheet's employees up to date, then reads the lines again.
// It does nothing for a sheet without a key or a closed one. Init calls it as well as the button,
// so errors are left to the caller.
void TPayTabelForm::FillMissingClick()
{
    const int key = SheetKey();
    if (key <= 0 || !Editable())
        return;
    shell::ShowWait(QStringLiteral("Идет загрузка данных. Подождите пожалуйста."));
    // The guard hides the wait window on an exception too.
    const auto done = qScopeGuard([] { shell::HideWait(); });
    shell::ExecSQLStatement(QStringLiteral("execute procedure FillTabel(:K)"), {{QStringLiteral("K"), key}});
    openLines(currentLine());
}

// Takes the day from the field name of the selected column in ListG: DS09 gives 9. A missing
// selection or an ending outside 1-31 gives 0, which callers treat as no day chosen.
int TPayTabelForm::CurrentDay() const
{
    const data::Field *field = ListG->selectedField();
    if (!field)
        return 0;
    const QString name = field->FieldName().toUpper();
    if (!name.startsWith(QLatin1Char('D')))
        return 0;
    bool ok = false;
    const int day = name.right(2).toInt(&ok);
    return ok && day >= 1 && day <= 31 ? day : 0;
}

// The one place where a day sign is written, used by both the button and the hours dialog, so its
// checks hold for both. The return value says whether the update was sent.
bool TPayTabelForm::WriteDay(int day, int cdDaySign)
{
    const int line = currentLine();
    if (!Editable() || line <= 0 || day < 1 || day > 31 || cdDaySign <= 0)
        return false;
    if (cdDaySign == kTabelSickSign) {
        shell::InfoBox(QStringLiteral("Тип дней \"Б\" проставляется только из больничных."));
        return false;
    }
    // A column name cannot be a bound parameter, so it is put into the text, which is why the day
    // range is checked above. For day 5 the statement sets D05 of the current line.
    shell::ExecSQLStatement(
        QStringLiteral("update PayTabelList set %1 = :S where cdTabel = :T").arg(tabelDayColumn(day)),
        {{QStringLiteral("S"), cdDaySign}, {QStringLiteral("T"), line}});
    // The lines are read again so that the shown day and the totals come from the database. The
    // focus then goes back to the grid, where F4 and Enter work.
    openLines(line);
    ListG->setFocus();
    return true;
}

bool TPayTabelForm::WriteBtnClick()
{
    return WriteDay(CurrentDay(), DaySignRE->Key());
}

// Asks for the hours and writes the sign the dialog returns. The first check comes before the
// dialog, so the user is not asked for something that cannot be stored.
bool TPayTabelForm::InputHoursClick()
{
    if (!Editable() || currentLine() <= 0 || CurrentDay() == 0 || !InputHours)
        return false;
    int sign = 0;
    if (!InputHours(sign) || sign <= 0)
        return false;
    // Leaves the sign in the edit field, so the next day can be given the same one with Enter or
    // the write button.
    DaySignRE->SetKey(sign);
    return WriteDay(CurrentDay(), sign);
}

// Copies one day's column into the selected day for all lines of the sheet, not just the current
// one.
void TPayTabelForm::CopyDayBtnClick()
{
    const int target = CurrentDay();
    const int key = SheetKey();
    if (!Editable() || target == 0 || key <= 0)
        return;
    // Offers the day before as the source: 14 for day 15. For day 1 it offers 1, as there is no
    // day 0.
    QString answer = QString::number(std::max(1, target - 1));
    if (!ui::DialogService::instance().InputQuery(
            QStringLiteral("Копировать в день %1").arg(target, 2, 10, QLatin1Char('0')), QStringLiteral("С дня"),
            answer))
        return;
    bool ok = false;
    const int source = answer.trimmed().toInt(&ok);
    // Besides rejecting a wrong answer, this keeps the column name built from it within D01 to
    // D31.
    if (!ok || source < 1 || source > 31)
        return;
    shell::ExecSQLStatement(QStringLiteral("update PayTabelList PT set PT.%1 = (select PT1.%2 from PayTabelList PT1 "
                                           "where PT1.cdTabel = PT.cdTabel) where PT.cdPayTabel = :K")
                                .arg(tabelDayColumn(target), tabelDayColumn(source)),
                            {{QStringLiteral("K"), key}});
    openLines(currentLine());
}

// The first click remembers the current line as the one to be filled and asks for a source; a
// second click cancels. The copy itself is made by ClientGDblClick.
void TPayTabelForm::CopyLineBtnClick()
{
    if (m_copyTarget != 0) {
        m_copyTarget = 0;
        CopyLineBtn->setText(QStringLiteral("Копировать строку..."));
        CopyLineHlpL->clear();
        return;
    }
    if (!Editable() || currentLine() <= 0)
        return;
    m_copyTarget = currentLine();
    CopyLineBtn->setText(QStringLiteral("Отменить копирование строки..."));
    CopyLineHlpL->setText(QStringLiteral("Чтобы скопировать в строку ") + detail::fieldText(*LinesQ, "CLIENT")
                          + QStringLiteral(" произведите двойной щелчок мыши по сотруднику-источнику"));
}

// Finishes a copy started by CopyLineBtnClick; without one a double click does nothing.
void TPayTabelForm::ClientGDblClick()
{
    if (m_copyTarget == 0)
        return;
    const int source = currentLine();
    const int target = m_copyTarget;
    // Armed once: a failing copy disarms too, so that a second click does
    // not copy again unasked.
    const auto disarm = qScopeGuard([this, target] {
        m_copyTarget = 0;
        CopyLineBtn->setText(QStringLiteral("Копировать строку..."));
        CopyLineHlpL->clear();
        openLines(target);
    });
    shell::ExecSQLStatement(QStringLiteral("execute procedure Copy_Tabel_Line(:S, :T)"),
                            {{QStringLiteral("S"), source}, {QStringLiteral("T"), target}});
}

// Adds one chosen employee to the sheet for the whole of its period. The header is saved first if
// it is new or changed, because the procedure works with the sheet's key in the database.
void TPayTabelForm::AddEmplBtnClick()
{
    if (!Editable())
        return;
    if ((IsModified() || SheetKey() <= 0) && !saveHeader())
        return;
    const std::optional<std::pair<QDate, QDate>> days = periodDays();
    if (!days) {
        shell::ErrorBox(QStringLiteral("Не задан период табеля"));
        return;
    }
    const std::optional<int> employee = ChooseEmployee ? ChooseEmployee() : std::nullopt;
    if (!employee)
        return;
    QVariant line;
    shell::SelectValue(QStringLiteral("select CDTABEL from CREATE_TABELLIST_ONE(:K, :E, :F, :T, 0, 1)"), line,
                       {{QStringLiteral("K"), SheetKey()},
                        {QStringLiteral("E"), *employee},
                        {QStringLiteral("F"), days->first},
                        {QStringLiteral("T"), days->second}});
    // The procedure returns the key of the line it made, and the cursor goes there. Without a
    // value the key is 0 and no line is looked for.
    openLines(line.toInt());
}

// Counts the distinct employees active in the header's department and section during its period.
// It works from the header alone, so it can be used before the sheet is saved or filled; the
// result is -1 when no period is set.
int TPayTabelForm::CountBtnClick()
{
    const std::optional<std::pair<QDate, QDate>> days = periodDays();
    if (!days) {
        shell::ErrorBox(QStringLiteral("Не задан период табеля"));
        return -1;
    }
    const int section = detail::fieldInt(*CardQ, "CDUCHASTOK");
    QVariant count;
    {
        shell::ShowWait(QStringLiteral("Идет загрузка данных. Подождите пожалуйста."));
        // The inner block ends before the message below, so the wait window is gone when the count
        // is shown.
        const auto done = qScopeGuard([] { shell::HideWait(); });
        // A header without a section holds 0, but the procedure is given -1 in that case; any
        // other section key is passed as it is.
        shell::SelectValue(QStringLiteral("select count(distinct EA.cdEmployee) EmplCount from "
                                          "Get_Employee_Activity(:F, :T, :D, :U, 0) EA"),
                           count,
                           {{QStringLiteral("F"), days->first},
                            {QStringLiteral("T"), days->second},
                            {QStringLiteral("D"), detail::fieldInt(*CardQ, "CDCLIENTSELF")},
                            {QStringLiteral("U"), section == 0 ? -1 : section}});
    }
    shell::InfoBox(QStringLiteral("Сотрудников в подразделении %1").arg(count.toInt()));
    return count.toInt();
}

// Switches the sheet between open and closed, from 10 to 0 or from another state to 10. The change
// stays in CardQ until the header is saved, but followState applies it to the buttons at once.
void TPayTabelForm::UpdateAbleMIClick()
{
    const bool editable = !Editable();
    if (!CardQ->isEditing())
        CardQ->Edit();
    CardQ->FieldByName(QStringLiteral("UPDATESTATE"))->setAsInteger(editable ? 0 : kTabelClosed);
    followState();
}

void TPayTabelForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = ClientG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, LinesQ, QStringLiteral("ClientG"));
    ClientG->applyLayoutDesc(layout);
    const auto width = [&Node](const char *name, QWidget *w) {
        bool ok = false;
        const int v = Node.attribute(QLatin1String(name)).toInt(&ok);
        // A width that is missing, not a number or 20 and less is ignored, so a grid saved while
        // folded away does not come back invisible.
        if (ok && v > 20)
            w->resize(v, w->height());
    };
    width("ClientG_Width", ClientG);
    width("ListG_Width", ListG);
}

void TPayTabelForm::SaveSettings(controls::XmlNode &Node)
{
    // Old nodes are removed before anything is written. Clearing after the base class call would
    // throw away the children it had just added.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ClientG->layoutDesc(), LinesQ, QStringLiteral("ClientG"));
    Node.setAttribute(QStringLiteral("ClientG_Width"), ClientG->width());
    Node.setAttribute(QStringLiteral("ListG_Width"), ListG->width());
}

} // namespace payroll
