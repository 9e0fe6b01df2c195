/*
 * Runs the card of document type 126, which edits a header record in CardQ together with its
 * Employee_Sick_List row in ListQ. The constructor gives ListQ its select and write expressions
 * before the controls are built, and opening the row query appends a row if none exists, applies
 * the lock and hooks the field handlers. A choice of kind travels from the radio button into the
 * KIND field, and that field's change handler then picks the kinds of pay and the controls to
 * show. Day counts come from database procedures, so the card is saved before they run and
 * refreshed after. The functions at the end tie the type number to the document factory.
 */
#include "payroll/sick_list_card.h"

#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace payroll {

namespace {

// One constant serves the base form and both factory calls, so the card and its registration keep
// the same type.
constexpr int kSickListType = 126;

// The left joins keep the sick list row even when a code is 0 or has no match in its reference.
// With inner joins such a row would vanish from the result, and ListQAfterOpen would take the
// document for empty and append a second row. StaffPost is reached through EmployeeMove, so it is
// null whenever the move is not found.
const QString kSickRowSelect = QStringLiteral(
    "select L.CDEMPLOYEE_SICK_LIST, L.CDDOCUM, L.CDCLIENT, L.CDCLIENTSELF, L.CDPERIOD, L.CDKINDOFPAY, "
    "L.CDPAYDAYSIGN, S.Name PayDaySign, L.FROMDATE, L.TODATE, L.KIND, L.CDEMPLOYEEFAMILY, F.FIO Family, "
    "L.CDKINDOFPAY_PREV, KP.Name KindOfPayPrev, L.CDKINDOFPAY_NEXT, KN.Name KindOfPayNext, L.CDKINDOFPAY_PROFIT, "
    "KR.Name KindOfPayProfit, L.DAYS_MAIN, L.DAYS_PREV, L.DAYS_NEXT, L.DAYS_PROFIT, L.PERCENT_MAIN, "
    "L.CDEMPLOYEEMOVE, M.Cause, SP.Name StaffPost, L.REG_DATE, L.FL_CONTINUE, L.FL_MINIMUM, L.FL_STORN "
    "from Employee_Sick_List L "
    "left join PayDaySignRef S on S.cdDaySign = L.cdPayDaySign "
    "left join EmployeeFamily F on F.cdEmployeeFamily = L.cdEmployeeFamily "
    "left join KindOfPayRef KP on KP.cdKindOfPay = L.cdKindOfPay_Prev "
    "left join KindOfPayRef KN on KN.cdKindOfPay = L.cdKindOfPay_Next "
    "left join KindOfPayRef KR on KR.cdKindOfPay = L.cdKindOfPay_Profit "
    "left join EmployeeMove M on M.cdEmployeeMove = L.cdEmployeeMove "
    "left join StaffPostRef SP on SP.cdStaffPost = M.cdStaffPost "
    "where L.cdDocum = :cdDocum");

// Each pair names a stored column and the expression that supplies its value. A null parameter
// becomes a default matching listAfterInsert: 5 for the day sign, 100 for the percent, 0 for other
// codes, counts and flags; the three dates may stay null. The cast gives the percent a floating
// type of its own instead of one inferred from the integer 100. Names joined in by the select are
// left out, since they belong to other tables.
constexpr std::pair<const char *, const char *> kSickColumns[] = {
    {"CDDOCUM", "coalesce(:CDDOCUM, 0)"},
    {"CDCLIENT", "coalesce(:CDCLIENT, 0)"},
    {"CDCLIENTSELF", "coalesce(:CDCLIENTSELF, 0)"},
    {"CDPERIOD", "coalesce(:CDPERIOD, 0)"},
    {"CDKINDOFPAY", "coalesce(:CDKINDOFPAY, 0)"},
    {"CDPAYDAYSIGN", "coalesce(:CDPAYDAYSIGN, 5)"},
    {"FROMDATE", ":FROMDATE"},
    {"TODATE", ":TODATE"},
    {"KIND", "coalesce(:KIND, 0)"},
    {"CDEMPLOYEEFAMILY", "coalesce(:CDEMPLOYEEFAMILY, 0)"},
    {"CDKINDOFPAY_PREV", "coalesce(:CDKINDOFPAY_PREV, 0)"},
    {"CDKINDOFPAY_NEXT", "coalesce(:CDKINDOFPAY_NEXT, 0)"},
    {"CDKINDOFPAY_PROFIT", "coalesce(:CDKINDOFPAY_PROFIT, 0)"},
    {"DAYS_MAIN", "coalesce(:DAYS_MAIN, 0)"},
    {"DAYS_PREV", "coalesce(:DAYS_PREV, 0)"},
    {"DAYS_NEXT", "coalesce(:DAYS_NEXT, 0)"},
    {"DAYS_PROFIT", "coalesce(:DAYS_PROFIT, 0)"},
    {"PERCENT_MAIN", "coalesce(cast(:PERCENT_MAIN as double precision), 100)"},
    {"CDEMPLOYEEMOVE", "coalesce(:CDEMPLOYEEMOVE, 0)"},
    {"REG_DATE", ":REG_DATE"},
    {"FL_CONTINUE", "coalesce(:FL_CONTINUE, 0)"},
    {"FL_MINIMUM", "coalesce(:FL_MINIMUM, 0)"},
    {"FL_STORN", "coalesce(:FL_STORN, 0)"},
};

// The count is for one employee, one family member and one calendar year, so a period that crosses
// New Year needs two calls.
int sickCareDays(int employee, int family, int year)
{
    QVariant days;
    shell::SelectValue(QStringLiteral("select Days from SickList_Care_Days(:E, :F, :Y)"), days,
                       {{QStringLiteral("E"), employee}, {QStringLiteral("F"), family}, {QStringLiteral("Y"), year}});
    // An invalid or null value converts to 0, so a missing answer reads as no days.
    return days.toInt();
}

// A kind of pay's edit wide enough for its caption, code and a whole name:
// the caption sized in the font it is shown in (else the code covers its
// end), the name box at least forty letters and never narrower than the
// name it shows.
void fitKindEdit(controls::TKivDBRefEdit *e)
{
    // This must precede the sum below, which reads the width of the caption label.
    e->SetCaption(e->GetCaption());
    const QFontMetrics fm(e->textEdit()->font());
    const int frame = 2 * e->textEdit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 12;
    // Everything except the name box: caption, gap, code box and two buttons.
    const int fixed = e->captionLabel()->width() + e->CaptionGap() + 1 + e->KeyEditWidth()
                      + 2 * controls::TKivCustomRefEdit::kButtonWidth;
    // The frame is added to the shown name only. If forty letters take 320 pixels and the frame
    // 16, a name of 200 needs 216 and the room stays 320, while a name of 350 raises it to 366.
    const int room =
        std::max(fm.horizontalAdvance(QString(40, QChar(0x043E))), fm.horizontalAdvance(e->textEdit()->text()) + frame);
    // Only the minimum is set, so a layout may still stretch the edit. A shorter name lowers the
    // minimum again, down to the forty letters.
    e->setMinimumSize(fixed + room, controls::TKivCustomRefEdit::kMinHeight);
}

} // namespace

TPaySickListDoc::TPaySickListDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

// The caller receives ownership of a new form at each call.
std::unique_ptr<views::TViewForm> TPaySickListDoc::FormClass()
{
    return std::make_unique<TPaySickListForm>();
}

TPaySickListForm::TPaySickListForm(QWidget *parent)
    : TAbsenceCardForm(kSickListType, "cdKindOfPay_SickMain", "PaySickListMain", "PaySickListSBP", parent)
{
    setObjectName(QStringLiteral("PaySickListForm"));
    setWindowTitle(QStringLiteral("Больничный лист"));
    ListQ->setSQL(kSickRowSelect);
    setRowScripts(QStringLiteral("Employee_Sick_List"), QStringLiteral("CDEMPLOYEE_SICK_LIST"), kSickColumns,
                  QStringLiteral("FROMDATE"), QStringLiteral("TODATE"));
    ListQ->AfterInsert = [this](data::DataSet &) { listAfterInsert(); };
    ListQ->BeforeEdit = [this](data::DataSet &) { headerToEdit(); };
    buildForm();
}

// Both handlers capture this form. They are dropped here so that the query cannot call into it
// once its own part has been destroyed.
TPaySickListForm::~TPaySickListForm()
{
    ListQ->AfterInsert = ListQ->BeforeEdit = nullptr;
}

// Must name the same key column that the constructor passes to setRowScripts and that the select
// returns.
QString TPaySickListForm::LineKeyField() const
{
    return QStringLiteral("CDEMPLOYEE_SICK_LIST");
}

// The box is not bound to its field: a click writes 1 or 0 into the row, and DSDataChange copies
// the field back. The clicked signal is used because setChecked does not emit it, so that copying
// back never starts an edit. The field name is captured as a QString by value, since the handler
// outlives this call.
QCheckBox *TPaySickListForm::flagBox(QWidget *parent, const char *name, const QString &caption, const char *field)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    const QString fieldName = QLatin1String(field);
    connect(box, &QCheckBox::clicked, this, [this, fieldName](bool checked) {
        ui::guarded(
            [this, fieldName, checked] {
                if (!ListQ->Active() || ListQ->IsEmpty())
                    return;
                // The row must be in edit before a field is written; starting the edit also runs
                // the BeforeEdit handler, which calls headerToEdit.
                if (!ListQ->isEditing())
                    ListQ->Edit();
                ListQ->FieldByName(fieldName)->setAsInteger(checked ? 1 : 0);
            },
            this);
    });
    return box;
}

void TPaySickListForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    buildHeaderControls(central);

    // Both are filled in by buildDocumentGroup: the grid it made and the row where the
    // registration date is placed.
    QGridLayout *pg = nullptr;
    int row = 0;
    QGroupBox *params = buildDocumentGroup(central, "PAYDAYSIGN", "CAUSE", "FROMDATE", "TODATE", pg, row);
    RegDateE = detail::dbEdit(params, ListDS, "RegDateE", "REG_DATE", false);
    detail::addLabelled(pg, QStringLiteral("Дата регистрации"), RegDateE, row, 0);
    layout->addWidget(params);

    auto *calc = new QGroupBox(QStringLiteral("Параметры расчета"), central);
    auto *cg = new QGridLayout(calc);
    FromDateE = detail::dbEdit(calc, ListDS, "FromDateE", "FROMDATE", false);
    ToDateE = detail::dbEdit(calc, ListDS, "ToDateE", "TODATE", false);
    detail::addLabelled(cg, QStringLiteral("Период нетрудоспособности с"), FromDateE, 0, 0);
    detail::addLabelled(cg, QStringLiteral("по"), ToDateE, 0, 2);
    // The button ids are the values stored in KIND. Other methods test them by number: 2 selects
    // the "Pr" settings, 3 brings up the family member and the care days.
    KindRG = fieldRadioGroup(
        calc, "KindRG", QStringLiteral("Вид больничного"),
        {{0, "Заболевание"}, {1, "Производственная травма"}, {2, "Беременность и роды"}, {3, "Уход за"}}, KindButtons,
        2);
    cg->addWidget(KindRG, 1, 0, 1, 4);
    // The context supplies the header's CDCLIENT to the family reference, so the choice depends on
    // the employee of this card.
    FamilyC = new controls::TobContext(this);
    FamilyC->setObjectName(QStringLiteral("FamilyC"));
    controls::TobContextItem &member = FamilyC->Items().Add(QStringLiteral("CDCLIENT"));
    member.SetDataSet(CardQ);
    member.SetExpression(QStringLiteral("CDCLIENT"));
    FamilyE = detail::dbRefEdit(calc, ListDS, "FamilyE", QString(), "EmployeeFamilyRef", "CDEMPLOYEEFAMILY", "FAMILY",
                                FamilyC);
    cg->addWidget(FamilyE, 2, 0, 1, 4);
    CareDaysL = new QLabel(QStringLiteral("Дней ухода:"), calc);
    FromYearL = new QLabel(calc);
    FromYearL->setObjectName(QStringLiteral("FromYearL"));
    FromYearDaysL = new QLabel(calc);
    FromYearDaysL->setObjectName(QStringLiteral("FromYearDaysL"));
    ToYearL = new QLabel(calc);
    ToYearL->setObjectName(QStringLiteral("ToYearL"));
    ToYearDaysL = new QLabel(calc);
    ToYearDaysL->setObjectName(QStringLiteral("ToYearDaysL"));
    cg->addWidget(CareDaysL, 3, 0);
    cg->addWidget(FromYearL, 3, 1);
    cg->addWidget(FromYearDaysL, 3, 2);
    cg->addWidget(ToYearL, 3, 3);
    cg->addWidget(ToYearDaysL, 3, 4);

    // The current month's kind is bound to the header field CDRENDER, unlike the three below,
    // which are bound to the row. That is why KindRGChange sets it with setHeaderKind and the
    // others with setRowKind.
    KindOfPayE = detail::dbRefEdit(calc, CardDS, "KindOfPayE", QStringLiteral("Вид н/у текущего месяца"),
                                   "KindOfPayRef", "CDRENDER", "KINDOFPAY", nullptr);
    KindOfPayPrevE = detail::dbRefEdit(calc, ListDS, "KindOfPayPrevE", QStringLiteral("Вид н/у прошлого месяца"),
                                       "KindOfPayRef", "CDKINDOFPAY_PREV", "KINDOFPAYPREV", nullptr);
    KindOfPayNextE = detail::dbRefEdit(calc, ListDS, "KindOfPayNextE", QStringLiteral("Вид н/у следующего месяца"),
                                       "KindOfPayRef", "CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", nullptr);
    KindOfPayProfitE = detail::dbRefEdit(calc, ListDS, "KindOfPayProfitE", QStringLiteral("Вид н/у за счет прибыли"),
                                         "KindOfPayRef", "CDKINDOFPAY_PROFIT", "KINDOFPAYPROFIT", nullptr);
    DaysMainE = detail::dbEdit(calc, ListDS, "DaysMainE", "DAYS_MAIN", false);
    DaysPrevE = detail::dbEdit(calc, ListDS, "DaysPrevE", "DAYS_PREV", false);
    DaysNextE = detail::dbEdit(calc, ListDS, "DaysNextE", "DAYS_NEXT", false);
    DaysProfitE = detail::dbEdit(calc, ListDS, "DaysProfitE", "DAYS_PROFIT", false);
    // Grid rows 0 to 3 hold the dates, the kind, the family member and the care days. The four
    // kinds of pay take rows 4 to 7, the button 8, the percent 9, the calculation date 10, the
    // flags 11 and SignStateRG 12.
    row = 4;
    std::vector<QWidget *> dayLabels;
    for (const auto &[kindEdit, daysEdit] :
         {std::pair{KindOfPayE, DaysMainE}, std::pair{KindOfPayPrevE, DaysPrevE}, std::pair{KindOfPayNextE, DaysNextE},
          std::pair{KindOfPayProfitE, DaysProfitE}}) {
        // The kinds come from the settings: shown, not chosen.
        kindEdit->setEnabled(false);
        fitKindEdit(kindEdit);
        // The name changes whenever another record or kind is shown, so the width is fitted again
        // each time. The pointer is copied into the lambda because the loop's pairs are gone by
        // the time the signal fires.
        connect(kindEdit->textEdit(), &QLineEdit::textChanged, kindEdit, [edit = kindEdit] { fitKindEdit(edit); });
        cg->addWidget(kindEdit, row, 0, 1, 3);
        auto *label = new QLabel(QStringLiteral("дней"), calc);
        cg->addWidget(label, row, 3);
        cg->addWidget(daysEdit, row, 4);
        dayLabels.push_back(label);
        ++row;
    }
    CalcDaysBtn = new QPushButton(QStringLiteral("Подсчитать кол-во дней"), calc);
    CalcDaysBtn->setObjectName(QStringLiteral("CalcDaysBtn"));
    cg->addWidget(CalcDaysBtn, row++, 4);
    connect(CalcDaysBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { CalcDaysBtnClick(); }, this); });
    Percent_Main_E = detail::dbEdit(calc, ListDS, "Percent_Main_E", "PERCENT_MAIN", false);
    PercentL = new QLabel(QStringLiteral("% оплаты при заболевании и в течение первых 10 дней ухода"), calc);
    cg->addWidget(PercentL, row, 0, 1, 4);
    cg->addWidget(Percent_Main_E, row++, 4);
    RealDateE = detail::dbEdit(calc, CardDS, "RealDateE", "REALDATE", false);
    auto *realDateL = new QLabel(QStringLiteral("Дата расчета"), calc);
    cg->addWidget(realDateL, row, 0);
    cg->addWidget(RealDateE, row++, 1);
    ContinueCB = flagBox(calc, "ContinueCB", QStringLiteral("Продолжение прошлого б/л"), "FL_CONTINUE");
    MinimumCB = flagBox(calc, "MinimumCB", QStringLiteral("Оплата по минимуму"), "FL_MINIMUM");
    StornCB = flagBox(calc, "StornCB", QStringLiteral("Сторн"), "FL_STORN");
    cg->addWidget(ContinueCB, row, 0);
    cg->addWidget(MinimumCB, row, 1, 1, 2);
    cg->addWidget(StornCB, row++, 3);
    SignStateRG->setParent(calc);
    cg->addWidget(SignStateRG, row, 0, 1, 5);
    layout->addWidget(calc);
    setCentralWidget(central);
    // The card is as large as what it holds, never squeezed.
    central->setMinimumSize(central->sizeHint());
    // The width is at least 760 and the height follows the hint: a hint of 640 by 700 gives 760 by
    // 700.
    resize(sizeHint().expandedTo(QSize(760, 0)));

    // Init hides this whole list when the salary parameters are switched off. A new calculation
    // control, with its label, has to be added here to be hidden too; the period dates and the
    // choice of kind are left out and stay visible.
    SalaryControls = {KindOfPayE, KindOfPayPrevE, KindOfPayNextE, KindOfPayProfitE, DaysMainE, DaysPrevE,
                      DaysNextE,  DaysProfitE,    CalcDaysBtn,    Percent_Main_E,   PercentL,  RealDateE,
                      realDateL,  ContinueCB,     MinimumCB,      SignStateRG};
    SalaryControls.insert(SalaryControls.end(), dayLabels.begin(), dayLabels.end());

    // Only KIND is written here; the field's change handler does the rest. idClicked does not fire
    // when showKind checks a button from code, so showing a row does not write it back.
    connect(KindButtons, &QButtonGroup::idClicked, this, [this](int id) {
        ui::guarded(
            [this, id] {
                if (!ListQ->Active() || ListQ->IsEmpty())
                    return;
                if (!ListQ->isEditing())
                    ListQ->Edit();
                ListQ->FieldByName(QStringLiteral("KIND"))->setAsInteger(id);
            },
            this);
    });
}

// Runs after the base Init, when the controls and queries are ready to be adjusted. Without
// StoreVars the setting is looked up for firm 0.
void TPaySickListForm::Init(bool SelectMode, bool &Cancel)
{
    TAbsenceCardForm::Init(SelectMode, Cancel);
    if (detail::displayHidden("HIDE_SALARY_PARAMS", shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)) {
        PeriodKivDBRE->setEnabled(false);
        for (QWidget *w : SalaryControls)
            w->setVisible(false);
    }
    // Sets the first view and m_shownKind, against which DSDataChange compares later kinds.
    showKind(detail::fieldInt(*ListQ, "KIND"));
}

// Fills a new row with the same defaults the write expressions use. The display names are set by
// hand beside their codes, because the joins supply them only for rows read from the database.
void TPaySickListForm::listAfterInsert()
{
    ListQ->FieldByName(QStringLiteral("CDPAYDAYSIGN"))->setAsInteger(5);
    ListQ->FieldByName(QStringLiteral("PAYDAYSIGN"))->setAsString(RefText(QStringLiteral("DaySignRef"), 5));
    for (const char *name : {"KIND", "CDEMPLOYEEFAMILY", "DAYS_MAIN", "DAYS_PREV", "DAYS_NEXT", "DAYS_PROFIT",
                             "FL_CONTINUE", "FL_MINIMUM", "FL_STORN"})
        ListQ->FieldByName(QLatin1String(name))->setAsInteger(0);
    ListQ->FieldByName(QStringLiteral("PERCENT_MAIN"))->setAsFloat(100);
    // A new row has kind 0, so the settings without the "Pr" suffix apply, as in KindRGChange.
    setRowKind("CDKINDOFPAY_PREV", "KINDOFPAYPREV", CalcSalaryKind(QStringLiteral("cdKindOfPay_SickPrev")));
    setRowKind("CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", CalcSalaryKind(QStringLiteral("cdKindOfPay_SickNext")));
    setRowKind("CDKINDOFPAY_PROFIT", "KINDOFPAYPROFIT", CalcSalaryKind(QStringLiteral("cdKindOfPay_SickProfit")));
    ListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->setAsInteger(0);
    ListQ->FieldByName(QStringLiteral("CAUSE"))->setAsString(QString());
}

void TPaySickListForm::ListQAfterOpen()
{
    // The flag boxes and the kind buttons ignore clicks while there is no row, so an empty
    // document gets one at once. It is appended before the handlers below are attached.
    if (ListQ->IsEmpty())
        ListQ->Append();
    applyLock();
    ListQ->FieldByName(QStringLiteral("FROMDATE"))->setOnChange([this](data::Field &f) {
        const QVariant start = f.Value();
        ui::guarded([this, start] { startIntoDocDate(start); }, this);
    });
    // Leaving kind 3 resets the family member to 0, which in turn triggers the handler below and
    // recounts the care days. KindRGChange then hides those controls and chooses the kinds of pay.
    ListQ->FieldByName(QStringLiteral("KIND"))->setOnChange([this](data::Field &f) {
        const int kind = f.AsInteger();
        ui::guarded(
            [this, kind] {
                if (kind != 3)
                    ListQ->FieldByName(QStringLiteral("CDEMPLOYEEFAMILY"))->setAsInteger(0);
                KindRGChange(kind);
            },
            this);
    });
    ListQ->FieldByName(QStringLiteral("CDEMPLOYEEFAMILY"))->setOnChange([this](data::Field &) {
        ui::guarded([this] { ShowCareDays(); }, this);
    });
    // The handlers react only to later changes, so the first counts are asked for here.
    ShowCareDays();
}

// Changes the view only, never the data, so it may be called for a row that is merely being read.
// Kind 0 shows the percent alone, kind 3 the percent and the family block, kinds 1 and 2 neither.
void TPaySickListForm::showKind(int kind)
{
    // With the salary parameters hidden the percent pair is left alone, or it would reappear after
    // Init hid it.
    if (!detail::displayHidden("HIDE_SALARY_PARAMS", shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)) {
        Percent_Main_E->setVisible(kind == 0 || kind == 3);
        PercentL->setVisible(kind == 0 || kind == 3);
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{FamilyE, CareDaysL, FromYearL, FromYearDaysL, ToYearL, ToYearDaysL})
        w->setVisible(kind == 3);
    // A stored kind without a button gives a null pointer, and the current choice then stays as it
    // is.
    if (QAbstractButton *b = KindButtons->button(kind); b && !b->isChecked())
        b->setChecked(true);
    m_shownKind = kind;
}

void TPaySickListForm::KindRGChange(int kind)
{
    showKind(kind);
    // A row not being edited keeps its stored kinds of pay; only the view follows.
    if (!rowEditing())
        return;
    // Kind 2 reads "cdKindOfPay_SickMainPr" and its Prev and Next counterparts; other kinds read
    // the names without the suffix, so switching back restores the ordinary set. The profit kind
    // uses one setting for all.
    const QString suffix = kind == 2 ? QStringLiteral("Pr") : QString();
    setHeaderKind(CalcSalaryKind(QStringLiteral("cdKindOfPay_SickMain") + suffix));
    setRowKind("CDKINDOFPAY_PREV", "KINDOFPAYPREV", CalcSalaryKind(QStringLiteral("cdKindOfPay_SickPrev") + suffix));
    setRowKind("CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", CalcSalaryKind(QStringLiteral("cdKindOfPay_SickNext") + suffix));
    setRowKind("CDKINDOFPAY_PROFIT", "KINDOFPAYPROFIT", CalcSalaryKind(QStringLiteral("cdKindOfPay_SickProfit")));
}

// Needs both records: the employee comes from the header, the family member and dates from the
// row.
void TPaySickListForm::ShowCareDays()
{
    if (!ListQ->Active() || ListQ->IsEmpty() || !CardQ->Active() || CardQ->IsEmpty())
        return;
    const data::Field *from = ListQ->FieldByName(QStringLiteral("FROMDATE"));
    const data::Field *to = ListQ->FieldByName(QStringLiteral("TODATE"));
    const int employee = detail::fieldInt(*CardQ, "CDCLIENT");
    const int family = detail::fieldInt(*ListQ, "CDEMPLOYEEFAMILY");
    // Each end of the period is shown with its own year. A period from late December into January
    // shows the old year and the new one with separate counts; one within a single year shows that
    // year twice. A null date clears both its labels, so no count from an earlier row remains.
    const auto show = [&](const data::Field *day, QLabel *year, QLabel *days) {
        if (day->IsNull()) {
            year->clear();
            days->clear();
            return;
        }
        const int y = rtl::dateOf(day->AsDateTime()).year();
        year->setText(QString::number(y));
        days->setText(QString::number(sickCareDays(employee, family, y)));
    };
    show(from, FromYearL, FromYearDaysL);
    show(to, ToYearL, ToYearDaysL);
}

bool TPaySickListForm::CalcDaysBtnClick()
{
    // The days are counted from the stored rows: after a failed save they
    // would be stale.
    if (!Save())
        return false;
    shell::ExecSQLStatement(QStringLiteral("execute procedure Set_SickList_Days(:cdDocum)"),
                            {{QStringLiteral("cdDocum"), DocumentKey()}});
    // The procedure works in the database, so the card has to be read again to show its result.
    Refresh(true);
    return true;
}

// The row's start date is written last and so prevails over a DOCDATE set by the base method. When
// the start is null the document date is left as it was.
void TPaySickListForm::CardQBeforePost()
{
    TAbsenceCardForm::CardQBeforePost();
    if (ListQ->Active() && !ListQ->IsEmpty()) {
        const QVariant start = ListQ->FieldByName(QStringLiteral("FROMDATE"))->Value();
        if (start.isValid() && !start.isNull())
            CardQ->FieldByName(QStringLiteral("DOCDATE"))->setValue(start);
    }
}

// The row's CDKINDOFPAY has no control of its own here; the main kind is kept in the header and
// taken over just before the row is posted.
void TPaySickListForm::ListQBeforePost()
{
    copyHeaderIntoRow("CDKINDOFPAY");
}

void TPaySickListForm::CardQAfterOpen()
{
    applyLock();
}

// Called after either query opens, since the lock depends on the header: if the row opens first,
// this returns at once and the call from CardQAfterOpen does the work.
void TPaySickListForm::applyLock()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    lockControls(
        calculated(),
        {cdClientSelfKivDBRE, PeriodKivDBRE, EmployeeE, IspE, DaySignE, FamilyE, CalcDaysBtn, KindRG, ContinueCB},
        {RegDateE, DocNumE, RealDateE, FromDateE, ToDateE, Percent_Main_E, DaysMainE, DaysPrevE, DaysNextE,
         DaysProfitE});
}

// Copies into the controls what no data binding carries: the three flags, the staff post and the
// kind.
void TPaySickListForm::DSDataChange()
{
    TAbsenceCardForm::DSDataChange();
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    ContinueCB->setChecked(detail::fieldInt(*ListQ, "FL_CONTINUE") == 1);
    MinimumCB->setChecked(detail::fieldInt(*ListQ, "FL_MINIMUM") == 1);
    StornCB->setChecked(detail::fieldInt(*ListQ, "FL_STORN") == 1);
    StaffPostL->setText(detail::fieldText(*ListQ, "STAFFPOST"));
    const int kind = detail::fieldInt(*ListQ, "KIND");
    // Data changes are frequent, so the visibility is worked out again only when the kind differs
    // from the one shown.
    if (kind != m_shownKind)
        showKind(kind);
}

// A repeated call leaves the existing registration in place.
void RegisterPaySickList()
{
    if (!views::DocumentFactory().IsRegistered(kSickListType))
        views::DocumentFactory().Register(kSickListType, views::documentClass<TPaySickListDoc>());
}

void UnregisterPaySickList()
{
    views::DocumentFactory().Unregister(kSickListType);
}

} // namespace payroll
