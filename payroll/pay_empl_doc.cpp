/*
 * Card for payroll documents that list accruals and deductions by employee, with the header kept
 * in DocumRef and MoveOrderRef and the lines in ClientDocList. One document class and one form
 * serve 31 document types, which differ in their code and class name and are registered from a
 * single table. The form gives the base card's two queries their SQL and builds the header, the
 * filter buttons and the line grid; the base opens the header before the lines and saves both
 * together. The before-post handlers turn what the window shows into the stored keys and codes.
 * They depend on the header coming first, since a line copies its document key, type and period
 * from it and falls back on its firm.
 */
#include "payroll/pay_empl_doc.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "payroll/payroll_common.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace payroll {

namespace {

// One row of the registration table: the type code the document factory is asked for, and the
// class name that goes with it. The table is constexpr because its codes also serve as template
// arguments.
struct PayEmplType
{
    int code;
    const char *className;
};

// The types in the order they are registered; the class names key the
// users' stored window states and are never to change.
constexpr std::array<PayEmplType, 31> kPayEmplTypes{{
    {122, "TPayEmplDoc"},
    {1000, "TPayEmplDoc_docTabelPayment"},
    {1001, "TPayEmplDoc_docPayHarm"},
    {1002, "TPayEmplDoc_docPaySkill"},
    {1003, "TPayEmplDoc_docPayChildPay"},
    {1004, "TPayEmplDoc_docPayOkladPrem"},
    {1005, "TPayEmplDoc_docPayTarifPrem"},
    {1006, "TPayEmplDoc_docPaySdelPrem"},
    {1007, "TPayEmplDoc_docPayOrderPrem"},
    {1008, "TPayEmplDoc_docPayEffectPrem"},
    {1009, "TPayEmplDoc_docPayProdPrem"},
    {1010, "TPayEmplDoc_docPayLend"},
    {1011, "TPayEmplDoc_docPayAliments"},
    {1012, "TPayEmplDoc_docPayIspList"},
    {1013, "TPayEmplDoc_docPayNariad"},
    {1014, "TPayEmplDoc_docPayBusyBrigadir"},
    {1015, "TPayEmplDocd_ocPayOverdueHours"},
    {1016, "TPayEmplDoc_docPayPlanAdvance"},
    {1017, "TPayEmplDoc_docPayProffUnion"},
    {1018, "TPayEmplDoc_docPayEarlyPregn"},
    {1019, "TPayEmplDoc_docPayDisbChildCare"},
    {1020, "TPayEmplDoc_docTaxLgot"},
    {1021, "TPayEmplDoc_docTaxAddBase"},
    {1022, "TPayEmplDoc_docESNLgot"},
    {1023, "TPayEmplDoc_docPropertyLgot"},
    {1024, "TPayEmplDoc_docPayRollPayment"},
    {1025, "TPayEmplDoc_docTarumaStrah"},
    {1026, "TPayEmplDoc_docCommandirovka"},
    {1027, "TPayEmplDoc_docPayATZ"},
    {1028, "TPayEmplDoc_docPayOklHoursCoeff"},
    {999, "TPayEmplDoc_docTMP25"},
}};

// A subclass of one type: nothing but its own class name.
template <int Code>
class TPayEmplDocOf : public TPayEmplDoc
{
public:
    using TPayEmplDoc::TPayEmplDoc;
    // The name is looked up by the template argument, so the table stays the one place where it is
    // written: Code 1001 gives "TPayEmplDoc_docPayHarm".
    [[nodiscard]] QString ClassName() const override { return PayEmplClassName(Code); }
};

// A code that is already registered keeps the class it has, and the call then changes nothing.
void registerPayEmplType(int code, const views::TDocumentClass *documentClass)
{
    // The registration runs once a program, and once a test in the tests.
    if (!views::DocumentFactory().IsRegistered(code))
        views::DocumentFactory().Register(code, documentClass);
}

// Expands into one registration per row, run in table order since a fold over the comma goes from
// left to right. Row 0 gets TPayEmplDoc itself and the others get TPayEmplDocOf with their code,
// so 122 has to stay the first row: another type put there would be registered with the base class
// and bear its name.
template <std::size_t... I>
void registerPayEmplTypes(std::index_sequence<I...>)
{
    (registerPayEmplType(kPayEmplTypes[I].code, I == 0 ? views::documentClass<TPayEmplDoc>()
                                                       : views::documentClass<TPayEmplDocOf<kPayEmplTypes[I].code>>()),
     ...);
}

// A date as dd.mm.yyyy in SQL that runs in both dialects; empty for none.
QString peDateText(const QString &e)
{
    // The argument is spliced into the statement as SQL text, so it is a column such as P.FromDate
    // and not a date value.
    return detail::sqlDayText(e);
}

// The joins are outer, so a header without a firm, period, kind or MoveOrderRef row is still
// found; an inner join would make Init report the document as missing. ClientSelf, Period,
// FromDate, ToDate and KindOfPay are there to be shown and read: the update and insert below do
// not write them. Period is an empty text when the period has no start date.
const QString kPeHeaderSelect =
    QStringLiteral("select D.cdDocum, D.cdSignDocum, D.cdSignState, D.DocDate, D.DocNumber, D.cdClientSelf, "
                   "C.Client ClientSelf, D.cdPeriod, P.FromDate, P.ToDate, "
                   "case when P.FromDate is null then '' else 'c ' || %1 || ' по ' || %2 end Period, "
                   "D.cdRender, K.Name KindOfPay, D.Options, D.Comment, M.StartUnLoad, M.StopUnLoad "
                   "from DocumRef D "
                   "left join ClientRef C on C.cdClient = D.cdClientSelf "
                   "left join PeriodRef P on P.cdPeriod = D.cdPeriod "
                   "left join KindOfPayRef K on K.cdKindOfPay = D.cdRender "
                   "left join MoveOrderRef M on M.cdDocum = D.cdDocum "
                   "where D.cdDocum = :cdDocum")
        .arg(peDateText(QStringLiteral("P.FromDate")), peDateText(QStringLiteral("P.ToDate")));

// Two statements with a line holding ^ between them. The second one inserts when nothing matches,
// because the select joins MoveOrderRef outer and a document may have no row there yet. cdRender
// is absent from the update: it is written when the header is inserted and then stays.
const QString kPeHeaderModify =
    QStringLiteral("update DocumRef set cdSignDocum = :cdSignDocum, cdSignState = :cdSignState, "
                   "cdClientSelf = :cdClientSelf, DocNumber = :DocNumber, DocDate = :DocDate, cdPeriod = :cdPeriod, "
                   "Options = :Options, Comment = :Comment where cdDocum = :OLD_cdDocum\n^\n"
                   "update or insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad) "
                   "values (:OLD_cdDocum, :StartUnLoad, :StopUnLoad) matching (cdDocum)");
// The parameters are the new values and not the OLD_ ones, as the key is given just before the
// post. DocumRef is written before the MoveOrderRef row that names its key.
const QString kPeHeaderInsert =
    QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, DocNumber, DocDate, "
                   "cdPeriod, cdRender, Options, Comment) values (:cdDocum, :cdSignDocum, :cdSignState, "
                   ":cdClientSelf, :DocNumber, :DocDate, :cdPeriod, :cdRender, :Options, :Comment)\n^\n"
                   "insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad) "
                   "values (:cdDocum, :StartUnLoad, :StopUnLoad)");
// The reverse order of the insert: the MoveOrderRef row goes before the header it names.
const QString kPeHeaderDelete = QStringLiteral("delete from MoveOrderRef where cdDocum = :OLD_cdDocum\n^\n"
                                               "delete from DocumRef where cdDocum = :OLD_cdDocum");

// The line's own columns, written as they are.
const QString kPeLineColumns =
    QStringLiteral("cdClientDoc, cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, cdKindOfPay, cdPeriod, "
                   "cdClientSelf, cdUchastok, cdEmplGroup, cdCateg, cdStaffPost, cdClass, cdEmployeeMove, "
                   "PeriodCode_Dep_Offset_Fr, PeriodCode_Dep_Offset_To, cdDocum_Base, FromDate, ToDate, Address, "
                   "Reciever, Document_Number, cdPayForm, Debet, Debet_Anl, Days, Employee_Move_Kind, Value_Int, "
                   "Value_Date, Value_DP_1, Comment");
// Keys and numbers the table keeps NOT NULL: an empty cell is 0.
constexpr std::array<const char *, 20> kPeZeroFields{"CDCLIENT",
                                                     "CDVALTYPE",
                                                     "VALUEDP",
                                                     "CDKINDOFPAY",
                                                     "CDCLIENTSELF",
                                                     "CDUCHASTOK",
                                                     "CDEMPLGROUP",
                                                     "CDCATEG",
                                                     "CDSTAFFPOST",
                                                     "CDCLASS",
                                                     "CDEMPLOYEEMOVE",
                                                     "PERIODCODE_DEP_OFFSET_FR",
                                                     "PERIODCODE_DEP_OFFSET_TO",
                                                     "CDDOCUM_BASE",
                                                     "CDPAYFORM",
                                                     "DAYS",
                                                     "EMPLOYEE_MOVE_KIND",
                                                     "VALUE_INT",
                                                     "VALUE_DP_1",
                                                     "CDSIGNDOCUM"};

// The position in the list is the code stored in Employee_Move_Kind: "Основная работа" is 1 and
// "Внешнее совместительство" is 3. The texts must match the ones in the case of peLineSelect
// letter for letter, since ListQBeforePost finds the code again by searching for the text; a text
// that differs would be stored as 0.
const QStringList kPeMoveKinds{QStringLiteral("Все типы работы"), QStringLiteral("Основная работа"),
                               QStringLiteral("Внутреннее совмещение"), QStringLiteral("Внешнее совместительство")};

// Builds the select of the lines from the shared column list plus the names behind the keys.
// ValType, MoveKind and DocumInfo_Base are texts made by the query with no column of their own, so
// an edit of the first two reaches the table through ListQBeforePost.
QString peLineSelect()
{
    // The list is cut at the commas, which leaves a space before most names, hence the trimming
    // here and in the two functions below.
    QStringList own;
    for (const QString &c : kPeLineColumns.split(QLatin1Char(',')))
        own << QStringLiteral("L.") + c.trimmed();
    // Every name is joined outer: a line whose reference has no row is
    // still shown, as the calculation still reads it.
    return QStringLiteral("select ") + own.join(QStringLiteral(", "))
           + QStringLiteral(", C.Client, E.TabNom, "
                            "cast(case when L.cdValType = 0 then 'Процент' else 'Сумма' end as varchar(10)) ValType, "
                            "K.Name KindOfPay, K.Int_CodePay, S.Client ClientSelf, U.Client Uchastok, "
                            "G.Name EmplGroup, CG.Categ, SP.Name StaffPost, CL.Class, M.Cause, PF.Name PayForm, "
                            "cast(case L.Employee_Move_Kind when 1 then 'Основная работа' "
                            "when 2 then 'Внутреннее совмещение' when 3 then 'Внешнее совместительство' "
                            "else 'Все типы работы' end as varchar(30)) MoveKind, "
                            "case when L.cdDocum_Base = 0 then 'нет' else coalesce(BS.Name, '') || ' № ' || "
                            "coalesce(B.DocNumber, '') || ' от ' || coalesce(%1, '') || ' (' || L.cdDocum_Base || ')' "
                            "end DocumInfo_Base "
                            "from ClientDocList L "
                            "left join ClientRef C on C.cdClient = L.cdClient "
                            "left join EmployeeRef E on E.cdClient = L.cdClient "
                            "left join KindOfPayRef K on K.cdKindOfPay = L.cdKindOfPay "
                            "left join ClientRef S on S.cdClient = L.cdClientSelf "
                            "left join ClientRef U on U.cdClient = L.cdUchastok "
                            "left join EmployeeGroupRef G on G.cdEmplGroup = L.cdEmplGroup "
                            "left join CategRef CG on CG.cdCateg = L.cdCateg "
                            "left join StaffPostRef SP on SP.cdStaffPost = L.cdStaffPost "
                            "left join ClassRef CL on CL.cdClass = L.cdClass "
                            "left join EmployeeMove M on M.cdEmployeeMove = L.cdEmployeeMove "
                            "left join PayFormRef PF on PF.cdPayForm = L.cdPayForm "
                            "left join DocumRef B on B.cdDocum = L.cdDocum_Base "
                            "left join SignDocumRef BS on BS.cdSignDocum = B.cdSignDocum "
                            "where L.cdDocum = :cdDocum")
                 .arg(peDateText(QStringLiteral("B.DocDate")));
}

// Builds the insert from the same list as the select, so a column added to kPeLineColumns is read,
// inserted and updated without further changes.
QString peLineInsert()
{
    // The parameters come from the same list in the same order, which keeps every value under its
    // column: "cdClientDoc, cdDocum" gives ":cdClientDoc, :cdDocum".
    QStringList params;
    for (const QString &c : kPeLineColumns.split(QLatin1Char(',')))
        params << QLatin1Char(':') + c.trimmed();
    return QStringLiteral("insert into ClientDocList (") + kPeLineColumns + QStringLiteral(") values (")
           + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Builds the update of one line, found by the key it was read with.
QString peLineModify()
{
    // The key is left out of the assignments. The comparison is case-sensitive, so the name here
    // must be spelt as in kPeLineColumns.
    QStringList sets;
    for (const QString &c : kPeLineColumns.split(QLatin1Char(',')))
        if (c.trimmed() != QLatin1String("cdClientDoc"))
            sets << c.trimmed() + QStringLiteral(" = :") + c.trimmed();
    return QStringLiteral("update ClientDocList set ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" where cdClientDoc = :OLD_cdClientDoc");
}

// Short access to a field by name. It returns a reference, so the name has to be a column that the
// query's select yields.
data::Field &peF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

// Searches the table from the start. A code that is not in it gives an empty string, so a new type
// needs its row before its class can name itself.
QString PayEmplClassName(int DocType)
{
    for (const PayEmplType &t : kPayEmplTypes)
        if (t.code == DocType)
            return QLatin1String(t.className);
    return {};
}

// --- the document ------------------------------------------------------------------

TPayEmplDoc::TPayEmplDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

// Opens a document for the sake of one of its lines. The object is a plain TPayEmplDoc whatever
// the type, which is why the type is set separately from Mode. LineKey has to be in place before
// the form's Init, which reads it once; 0 means that no line filter is wanted.
views::ViewPtr<TPayEmplDoc> TPayEmplDoc::CreateForLine(int ID, int Mode, int LineKey)
{
    views::ViewPtr<TPayEmplDoc> doc = TDocument::Create<TPayEmplDoc>(Mode, ID);
    doc->SetDocType(Mode);
    doc->LineFilter = LineKey;
    return doc;
}

QString TPayEmplDoc::ClassName() const
{
    return QStringLiteral("TPayEmplDoc");
}

// ClassName is virtual, so the text in brackets differs from type to type although this method is
// shared.
QString TPayEmplDoc::ViewName() const
{
    return QStringLiteral("Карточка: Начисление / удержание списком (") + ClassName() + QLatin1Char(')');
}

// The same form serves the registered subclasses too, as they override nothing but the class name.
std::unique_ptr<views::TViewForm> TPayEmplDoc::FormClass()
{
    return std::make_unique<TPayEmplForm>();
}

// --- the card ----------------------------------------------------------------------

TPayEmplForm::TPayEmplForm(QWidget *parent)
    : TPayCardForm(parent)
{
    // The base constructor has already created both queries, their update objects, the data
    // sources and the save commands; what follows fills them in for this kind of document.
    setObjectName(QStringLiteral("PayEmplForm"));
    setWindowTitle(QStringLiteral("Начисления / удержания списком"));
    resize(1000, 600);
    CardQ->setSQL(kPeHeaderSelect);
    // Splitting at the line breaks makes the ^ an entry of its own between the two statements.
    // Both header statements of a save are therefore given to the same update object.
    CardUpd->setModifySQL(kPeHeaderModify.split(QLatin1Char('\n')));
    CardUpd->setInsertSQL(kPeHeaderInsert.split(QLatin1Char('\n')));
    CardUpd->setDeleteSQL(kPeHeaderDelete.split(QLatin1Char('\n')));
    ListQ->setSQL(peLineSelect());
    // The select has no order by: the order is kept apart so that it can be replaced while the
    // card is open. RestoreDefaultOrderingSBtnClick puts back this same entry, so the two must be
    // changed together.
    ListQ->Ordering().Add(QStringLiteral("cdClientDoc"));
    ListUpd->setInsertSQL({peLineInsert()});
    ListUpd->setModifySQL({peLineModify()});
    ListUpd->setDeleteSQL({QStringLiteral("delete from ClientDocList where cdClientDoc = :OLD_cdClientDoc")});

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    // The layout must already be on the widget, as both builders append to it. Their order is also
    // the order on the screen: the header and the buttons, then the grid below them.
    buildHeader(central);
    buildGrid(central);
    setCentralWidget(central);

    PrintMnu = new QMenu(QStringLiteral("Печать"), menuBar());
    PrintMnu->setObjectName(QStringLiteral("PrintMnu"));
    // A menu can be inserted only before an existing one, so the print menu first goes before
    // "Документ". Then "Документ" is taken out and put before the print menu, which leaves
    // "Документ" on the left and "Печать" right after it.
    menuBar()->insertMenu(MainMI->menuAction(), PrintMnu);
    menuBar()->removeAction(MainMI->menuAction());
    menuBar()->insertMenu(PrintMnu->menuAction(), MainMI);

    // Without session variables the firm is 0 and the setting is asked for that.
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    if (detail::displayHidden("HIDE_SALARY_PARAMS", firm)) {
        // The widgets are hidden and not left out, since CardQAfterOpen and PeriodicCBClick still
        // set them.
        PeriodicCB->setVisible(false);
        StartUnloadE->setVisible(false);
        StopUnloadE->setVisible(false);
    }
}

TPayEmplForm::~TPayEmplForm()
{
    // The ref edits' handlers capture the form.
    cdClientSelfKivDBRE->OnChange = nullptr;
    // Its handler runs periodDatesFromReference, which reads CardQ.
    PeriodKivDBRE->OnChange = nullptr;
    // The base destructor clears the handlers which the base set. This one was set in buildGrid
    // and uses the filter button, a member of this class that is gone by the time the base
    // destructor runs.
    ListQ->SQLFilteredChanged = nullptr;
}

// Makes the header fields, the periodic row and the button row, and appends them to the layout of
// central, which must be a QVBoxLayout because it is cast to one without a check.
void TPayEmplForm::buildHeader(QWidget *central)
{
    auto *grid = new QGridLayout();
    // Puts the label in column col and the widget next to it. The grid is six columns wide: the
    // comment, with span 5, takes its label in column 0 and the edit in columns 1 to 5, in line
    // with the firm and period fields that span all six.
    const auto labelled = [&](const QString &caption, QWidget *w, int row, int col, int span = 1) {
        auto *l = new QLabel(caption, central);
        l->setBuddy(w);
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1, 1, span);
    };
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        return detail::dbEdit(central, CardDS, name, field, readOnly);
    };
    cdDocumE = edit("cdDocumE", "CDDOCUM", true);
    DocNumE = edit("DocNumE", "DOCNUMBER", false);
    // Read-only, because the date is not the user's to type: CardQAfterInsert proposes it, and
    // CardQBeforePost may set it to the start of the period.
    DocDateE = edit("DocDateE", "DOCDATE", true);
    CommentE = edit("CommentE", "COMMENT", false);
    labelled(QStringLiteral("Код"), cdDocumE, 0, 0);
    labelled(QStringLiteral("Номер"), DocNumE, 0, 2);
    labelled(QStringLiteral("Дата"), DocDateE, 0, 4);

    FirmC = detail::newContext(this, "FirmC", {});
    // The period's dates follow its key (periodDatesFromReference), whether
    // it was chosen or typed.
    PeriodC = detail::newContext(this, "PeriodC", {});
    // Each of these fields works on two columns of the header: the key, which is saved, and the
    // text, which comes from a join and is just shown.
    const auto ref = [&](const char *name, const QString &caption, const char *refName, const char *key,
                         const char *value, controls::TobContext *context) {
        auto *e = new controls::TKivDBRefEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetCaption(caption);
        e->SetReferenceName(QLatin1String(refName));
        e->SetDataSource(CardDS);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        e->SetContext(context);
        return e;
    };
    cdClientSelfKivDBRE =
        ref("cdClientSelfKivDBRE", QStringLiteral("Фирма"), "FirmRef", "CDCLIENTSELF", "CLIENTSELF", FirmC);
    PeriodKivDBRE = ref("PeriodKivDBRE", QStringLiteral("Период"), "PeriodRef", "CDPERIOD", "PERIOD", PeriodC);
    grid->addWidget(cdClientSelfKivDBRE, 1, 0, 1, 6);
    grid->addWidget(PeriodKivDBRE, 2, 0, 1, 6);
    labelled(QStringLiteral("Комментарий"), CommentE, 3, 0, 5);

    PeriodicCB = new QCheckBox(QStringLiteral("Периодически раз в месяц за период с"), central);
    PeriodicCB->setObjectName(QStringLiteral("PeriodicCB"));
    // The clicked signal comes from the user's action and not from setChecked, so CardQAfterOpen
    // can set the box without starting the handler.
    connect(PeriodicCB, &QCheckBox::clicked, this, [this] { ui::guarded([this] { PeriodicCBClick(); }, this); });
    const auto dateEdit = [&](const char *name, const char *field) {
        auto *e = new controls::TKivDBDateEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        e->SetShowClearBtn(true);
        // Disabled until the document is known to be periodic; CardQAfterOpen and PeriodicCBClick
        // decide that.
        e->setEnabled(false);
        return e;
    };
    StartUnloadE = dateEdit("StartUnloadE", "STARTUNLOAD");
    StopUnloadE = dateEdit("StopUnloadE", "STOPUNLOAD");
    auto *periodic = new QHBoxLayout();
    periodic->addWidget(PeriodicCB);
    periodic->addWidget(StartUnloadE);
    periodic->addWidget(new QLabel(QStringLiteral("по"), central));
    periodic->addWidget(StopUnloadE);
    periodic->addStretch();
    grid->addLayout(periodic, 4, 0, 1, 6);

    auto *buttons = new QHBoxLayout();
    FilterSBtn = makeSpeedButton(central, QStringLiteral("FilterSBtn"), QStringLiteral("Задать условия отбора <F2>"),
                                 QStringLiteral("FilterSelect"));
    FilterOnSBtn = makeSpeedButton(central, QStringLiteral("FilterOnSBtn"), QStringLiteral("Включить отбор <Ctrl+F2>"),
                                   QStringLiteral("ApplyFilter"), true);
    RestoreDefaultOrderingSBtn =
        makeSpeedButton(central, QStringLiteral("RestoreDefaultOrderingSBtn"),
                        QStringLiteral("Восстановить исходную сортировку"), QStringLiteral("DefaultOrdering"));
    connect(FilterSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { FilterSBtnClick(); }, this); });
    connect(FilterOnSBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { FilterOnSBtnClick(); }, this); });
    connect(RestoreDefaultOrderingSBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { RestoreDefaultOrderingSBtnClick(); }, this); });
    // The base gives F2 to the save action. With two owners of one key in a window Qt reports the
    // shortcut as ambiguous and activates neither, so the action's shortcut is cleared below.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { ui::guarded([this] { FilterSBtnClick(); }, this); });
    auto *ctrlF2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this);
    connect(ctrlF2, &QShortcut::activated, this, [this] { ui::guarded([this] { FilterOnSBtnClick(); }, this); });
    // F2 filters here; the save stays on the button and the menu.
    SaveMI->setShortcut(QKeySequence());
    DBNavigator = new controls::TobDBNavigator(central);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetDataSource(ListDS);
    DBNavigator->SetButtons({controls::TobNavigateBtn::btAppend, controls::TobNavigateBtn::btEdit,
                             controls::TobNavigateBtn::btPost, controls::TobNavigateBtn::btDelete,
                             controls::TobNavigateBtn::btFirst, controls::TobNavigateBtn::btPrior,
                             controls::TobNavigateBtn::btNext, controls::TobNavigateBtn::btLast,
                             controls::TobNavigateBtn::btCancel, controls::TobNavigateBtn::btRefresh});
    DBNavigator->SetConfirmDelete(true);
    // The navigator's post button saves the whole card, header and lines together, and not just
    // the current line; after a successful save the card is refreshed.
    DBNavigator->PostClick = [this](controls::TobSpeedButton *) { SaveBtnClick(); };
    buttons->addWidget(FilterSBtn);
    buttons->addWidget(FilterOnSBtn);
    buttons->addWidget(RestoreDefaultOrderingSBtn);
    buttons->addWidget(DBNavigator);
    buttons->addStretch();

    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // A changed firm has to reach the save commands and the report context at once.
    cdClientSelfKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };
    PeriodKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded([this] { periodDatesFromReference(); }, this);
    };
}

// Makes the contexts first and then the columns, which refer to them by the names given here, such
// as "EmployeeC"; a renamed context has to be renamed in its column too. In the lists of pairs the
// line's field stands on the left and the reference's column on the right.
void TPayEmplForm::buildGrid(QWidget *central)
{
    // The number comes back as stored: the choice's code has lost its zeroes.
    EmployeeC =
        detail::newContext(this, "EmployeeC", {{"cdClientSelf", {CardQ, "CDCLIENTSELF"}}, {"Full_Mode", {CardQ, "1"}}},
                           {QStringLiteral("CDCLIENT=cdClient"), QStringLiteral("TABNOM=TabNom")});
    // The document's type goes to the reference of kinds, so the choice can depend on it.
    KindOfPayC = detail::newContext(this, "KindOfPayC", {{"CDSIGNDOCUM", {CardQ, "CDSIGNDOCUM"}}},
                                    {QStringLiteral("CDKINDOFPAY=cdKindOfPay")});
    // The period's dates are read from the header, which is why they have to be kept in step with
    // CDPERIOD even though the header's update does not write them.
    DebetC = detail::newContext(
        this, "DebetC",
        {{"cdClientSelf", {CardQ, "CDCLIENTSELF"}}, {"FromDate", {CardQ, "FROMDATE"}}, {"ToDate", {CardQ, "TODATE"}}},
        {QStringLiteral("DEBET_ANL=Analytic")});
    // The section is chosen within the line's own department and not within the header's firm, so
    // this context reads ListQ.
    LineDepC = detail::newContext(this, "LineDepC", {{"cdClientSelf", {ListQ, "CDCLIENTSELF"}}});
    CategC = detail::newContext(this, "CategC", {{"cdCateg", {ListQ, "CDCATEG"}}});
    // The employee comes from the line and the firm and dates from the header. Choosing a move
    // also brings back the employee's key, name and number, so the line cannot end up with one
    // person's move under another's name.
    MoveC = detail::newContext(
        this, "MoveC",
        {{"cdClientSelf", {CardQ, "CDCLIENTSELF"}},
         {"cdEmployee", {ListQ, "CDCLIENT"}},
         {"FromDate", {CardQ, "FROMDATE"}},
         {"ToDate", {CardQ, "TODATE"}}},
        {QStringLiteral("CDCLIENT=cdClient"), QStringLiteral("CLIENT=Client"), QStringLiteral("TABNOM=TabNom")});

    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> c;
    // The personnel number is typed as well as chosen, into either column:
    // the employee follows the number (ListQAfterOpen).
    c.push_back(detail::editColumn("TABNOM", "Таб.№", 60));
    c.push_back(detail::refColumn("CLIENT", "Ф.И.О.", 200, "StaffEmployeeRef_TabNom", "TABNOM", "EmployeeC"));
    c.back().RefDirectInput = true;
    c.push_back(detail::editColumn("VALUEDP", "Значение", 90));
    // Four decimals are shown: 12.5 appears as 12.5000.
    c.back().DisplayFormat = QStringLiteral("0.0000");
    // The code is typed; the kind's name and key follow it through the
    // reference of "Вид Н/У", which the choice is made from.
    c.push_back(detail::editColumn("INT_CODEPAY", "Код Н/У", 60));
    c.push_back(detail::refColumn("KINDOFPAY", "Вид Н/У", 160, "KindOfPay_CodePayRef", "INT_CODEPAY", "KindOfPayC"));
    c.push_back(detail::refColumn("DEBET", "Дебет", 70, "blnAccRef", "DEBET", "DebetC"));
    c.back().RefDirectInput = true;
    c.push_back(detail::editColumn("DEBET_ANL", "Аналитика дебет", 90));
    c.push_back(detail::editColumn("COMMENT", "Комментарий", 120));
    c.push_back(detail::editColumn("DAYS", "Дней", 50));
    c.push_back(detail::refColumn("CLIENTSELF", "Подразделение", 140, "FirmRef", "CDCLIENTSELF"));
    c.push_back(detail::refColumn("UCHASTOK", "Участок", 120, "UchastokRef", "CDUCHASTOK", "LineDepC"));
    c.push_back(detail::refColumn("EMPLGROUP", "Рабочая группа", 110, "EmplGroupRef", "CDEMPLGROUP"));
    c.push_back(detail::refColumn("CATEG", "Категория", 110, "CategRef", "CDCATEG"));
    c.push_back(detail::refColumn("STAFFPOST", "Должность", 120, "StaffPostRef", "CDSTAFFPOST", "CategC"));
    c.push_back(detail::refColumn("CLASS", "Класс/разряд", 90, "EmplClassRef", "CDCLASS"));
    c.push_back(detail::refColumn("CAUSE", "Исполнение", 120, "StaffEmplListRef", "CDEMPLOYEEMOVE", "MoveC"));
    c.push_back(detail::editColumn("PERIODCODE_DEP_OFFSET_FR", "Смещение мес. с", 60));
    c.push_back(detail::editColumn("PERIODCODE_DEP_OFFSET_TO", "Смещение мес. по", 60));
    c.push_back(detail::refColumn("DOCUMINFO_BASE", "Основание", 180, "DocumRef", "CDDOCUM_BASE"));
    c.push_back(detail::editColumn("FROMDATE", "Начало с", 80));
    c.push_back(detail::editColumn("TODATE", "Окончание по", 80));
    c.push_back(detail::editColumn("ADDRESS", "Адрес", 150));
    c.push_back(detail::editColumn("RECIEVER", "Получатель", 150));
    c.push_back(detail::editColumn("DOCUMENT_NUMBER", "Номер исполнительного листа", 110));
    c.push_back(detail::refColumn("PAYFORM", "Вид оплаты труда", 110, "PayFormRef", "CDPAYFORM"));
    // The column edits the text made by the select; the stored code is derived from it when the
    // line is posted.
    c.push_back(detail::editColumn("MOVEKIND", "Тип работы сотрудника", 150));
    c.back().Kind = controls::ColumnKind::PickList;
    c.back().PickList = kPeMoveKinds;
    c.push_back(detail::editColumn("VALUE_INT", "Доп. целое значение", 70));
    c.push_back(detail::editColumn("VALUE_DATE", "Доп. значение дата", 80));
    c.push_back(detail::editColumn("VALUE_DP_1", "Доп. вещественное значение", 80));
    // Hidden unless the user's stored layout shows it. On a new line it is then normally empty,
    // and ListQBeforePost takes the value type from the kind of pay.
    c.push_back(detail::editColumn("VALTYPE", "Способ", 70));
    c.back().Kind = controls::ColumnKind::PickList;
    c.back().PickList = {QStringLiteral("Процент"), QStringLiteral("Сумма")};
    c.back().Visible = false;
    for (const char *key : {"CDCLIENTDOC", "CDDOCUM", "CDSIGNDOCUM", "CDCLIENT", "CDKINDOFPAY", "CDPERIOD", "CDVALTYPE",
                            "EMPLOYEE_MOVE_KIND"})
        c.push_back(detail::column(key, key, 50, false));
    ListG->SetColumns(c);
    ListG->StoreLayout();
    // The stretch gives the grid the height that the header leaves free.
    static_cast<QVBoxLayout *>(central->layout())->addWidget(ListG, 1);

    // The filter can change in other ways than by this window's button, so the button follows the
    // query's own notice.
    ListQ->SQLFilteredChanged = [this](controls::TKivQuery &) { followFilterState(); };
}

// Null when the form has no view or the view is of another class; the caller has to test it.
TPayEmplDoc *TPayEmplForm::PayDoc() const
{
    return dynamic_cast<TPayEmplDoc *>(View());
}

// Sets the line filter, lets the base open the header and lines, and then fills the print menu and
// the button panel with reports.
void TPayEmplForm::Init(bool SelectMode, bool &Cancel)
{
    // The filter has to be in place before the base Init opens the lines, so that the first fill
    // already shows the one line asked for.
    if (TPayEmplDoc *doc = PayDoc(); doc && doc->LineFilter != 0) {
        const int line = doc->LineFilter;
        // The key is captured by value, so the filter does not depend on the document object later
        // on.
        ListQ->setOnFilterRecord(
            [line](data::DataSet &set) { return set.FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger() == line; });
        // This is the filter over the records fetched. It is separate from the SQL filter that the
        // user switches with SetFiltered, a name that differs from this one just in the case of
        // its first letter.
        ListQ->setFiltered(true);
    }
    // The base may set Cancel and return before the lines are opened. What follows is run in that
    // case as well, and for that reason reads no rows.
    TPayCardForm::Init(SelectMode, Cancel);
    followFilterState();
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    // The report builder is called by name and may not be registered; the print menu then stays as
    // it is, and the panel likewise.
    if (entries.HasCall(menuEntry))
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(PrintMnu), QStringLiteral("PayEmplMain")});
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    if (entries.HasCall(panelEntry))
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), QStringLiteral("PayEmplSBP")});
}

// Titles the window with the name of the document's type.
void TPayEmplForm::UpdateCaption()
{
    // The header row comes first, since it holds the type actually stored. While there is no row
    // yet, as when a new document's query has just been opened, the type comes from the document
    // object.
    const int type = CardQ->Active() && !CardQ->IsEmpty() ? peF(CardQ, "CDSIGNDOCUM").AsInteger()
                                                          : (Document() ? Document()->DocType() : 0);
    QString name;
    if (type != 0)
        views::GetDocTypeName(type, name);
    // Type 0 or a type without a name leaves the general title.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Начисления / удержания списком") : name);
}

// Fills a new header with its defaults. The key is not among them: the base gives it when the
// header is first posted or a line needs it, so a card opened and abandoned untouched uses up no
// key.
void TPayEmplForm::CardQAfterInsert()
{
    views::TDocument *doc = Document();
    const int type = doc ? doc->DocType() : 122;
    // A missing document and a type of 0 both end as 122, the general type.
    peF(CardQ, "CDSIGNDOCUM").setAsInteger(type != 0 ? type : 122);
    double date = 0;
    int firm = 0;
    // A document created from a journal takes the end date and the firm of that journal; otherwise
    // both come from the session.
    if (auto *journal = doc ? dynamic_cast<views::TDocumentList *>(doc->OwnerList()) : nullptr) {
        date = journal->StopDate();
        firm = journal->cdClientSelf();
    } else if (shell::StoreVars) {
        // A session date that is empty or not written as dd.MM.yyyy does not parse, and today is
        // taken instead.
        const QDate stop = QDate::fromString(shell::StoreVars->StopDate().trimmed(), QStringLiteral("dd.MM.yyyy"));
        date = rtl::toDate(stop.isValid() ? stop : QDate::currentDate());
        firm = shell::StoreVars->cdClientSelf();
    }
    // A journal of every firm (0) gives none: the session's firm is taken.
    if (firm == 0 && shell::StoreVars)
        firm = shell::StoreVars->cdClientSelf();
    // The whole part is the day and the fraction the time, so floor leaves the bare date: 45000.75
    // becomes 45000.
    peF(CardQ, "DOCDATE").setAsDateTime(std::floor(date));
    peF(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The name comes from a join when a row is read; a new row has not been read, so it is filled
    // in by hand, as are the period's text and dates below.
    peF(CardQ, "CLIENTSELF").setAsString(detail::refText(QStringLiteral("FirmRef"), firm));
    peF(CardQ, "CDSIGNSTATE").setAsInteger(0);
    peF(CardQ, "OPTIONS").setAsInteger(0);
    peF(CardQ, "CDRENDER").setAsInteger(0);
    // The period holding the date, so that the lines are calculated in one.
    const int period = date > 0 ? shell::GetPayPeriod(date) : 0;
    // 0 when no period is found. The card still opens then, but CardQBeforePost refuses to post it
    // until a period is chosen.
    peF(CardQ, "CDPERIOD").setAsInteger(period);
    if (period != 0) {
        data::Query q(CardQ->connection() ? *CardQ->connection() : shell::DrugDataModule->MainBase());
        q.setSQL(QStringLiteral("select FromDate, ToDate from PeriodRef where cdPeriod = :P"));
        q.ParamByName(QStringLiteral("P")).setAsInteger(period);
        q.Open();
        if (!q.IsEmpty()) {
            // The contexts of the grid and CardQBeforePost read these two fields, so they are
            // needed before the header has ever been saved.
            peF(CardQ, "FROMDATE").setValue(q.Fields(0)->Value());
            peF(CardQ, "TODATE").setValue(q.Fields(1)->Value());
        }
        peF(CardQ, "PERIOD").setAsString(detail::refText(QStringLiteral("PeriodRef"), period));
    }
    // Called last, as the title is taken from the type set above.
    UpdateCaption();
}

// Brings the periodic box and its dates in line with the header just read. It runs on a refresh
// too, which undoes a tick whose change was dropped.
void TPayEmplForm::CardQAfterOpen()
{
    m_syncingPeriodic = true;
    // The value 2 in OPTIONS marks a periodic document: 3 & 2 is 2 and counts as periodic, 1 & 2
    // is 0 and does not.
    const bool periodic = !CardQ->IsEmpty() && (peF(CardQ, "OPTIONS").AsInteger() & 2) != 0;
    PeriodicCB->setChecked(periodic);
    StartUnloadE->setEnabled(periodic);
    StopUnloadE->setEnabled(periodic);
    m_syncingPeriodic = false;
    UpdateCaption();
}

// Reads the dates of the header's period again and puts them into the row.
void TPayEmplForm::periodDatesFromReference()
{
    // The choice writes FromDate and ToDate through the context; a typed
    // key brings only its text: the dates follow the key either way.
    if (!CardQ->isEditing())
        return;
    const int period = peF(CardQ, "CDPERIOD").AsInteger();
    // Both stay empty when the key is 0 or has no row, so the dates of the period chosen before
    // are cleared and not left beside the new key.
    QVariant from, to;
    if (period != 0) {
        data::Query q(*CardQ->connection());
        q.setSQL(QStringLiteral("select FromDate, ToDate from PeriodRef where cdPeriod = :P"));
        q.ParamByName(QStringLiteral("P")).setAsInteger(period);
        q.Open();
        if (!q.IsEmpty()) {
            from = q.Fields(0)->Value();
            to = q.Fields(1)->Value();
        }
    }
    peF(CardQ, "FROMDATE").setValue(from);
    peF(CardQ, "TODATE").setValue(to);
}

// Checks and completes the header before it is posted. The base has given the key by then; an
// exception here stops the post.
void TPayEmplForm::CardQBeforePost()
{
    if (peF(CardQ, "CDPERIOD").AsInteger() == 0)
        throw rtl::Error(QStringLiteral("Не задан период документа"));
    // Moves the stop to the last second of its day: 45000 becomes 45000 + 86399/86400, that is
    // 23:59:59. Cutting the time off first makes it repeatable; a second post gives the same
    // moment again.
    if (data::Field &stop = peF(CardQ, "STOPUNLOAD"); !stop.IsNull())
        stop.setAsDateTime(std::floor(stop.AsDateTime()) + (86399.0 / 86400.0));
    // The start of the period goes to one of two places. In a periodic document it becomes the
    // start of unloading, and the document's date is left alone. Otherwise it becomes the
    // document's date: one proposed for the 15th in a period that begins on the 1st is saved with
    // the 1st. Without a start date the document's date stays.
    const QVariant from = peF(CardQ, "FROMDATE").Value();
    if ((peF(CardQ, "OPTIONS").AsInteger() & 2) != 0)
        peF(CardQ, "STARTUNLOAD").setValue(from);
    else if (from.isValid() && !from.isNull())
        peF(CardQ, "DOCDATE").setValue(from);
    // Empty numbers are stored as 0, the value CardQAfterInsert gives to the last three.
    for (const char *key : {"CDCLIENTSELF", "CDSIGNSTATE", "OPTIONS", "CDRENDER"})
        if (data::Field &f = peF(CardQ, key); f.IsNull())
            f.setAsInteger(0);
}

// Completes a line before it is posted: first what it copies from the header, then the department,
// the value type and the type of work, and at the end the zeroes and the key.
void TPayEmplForm::ListQBeforePost()
{
    // The base has made sure of the header's key just before this call, so the line of a new
    // document gets a real one here.
    peF(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    const int type = peF(CardQ, "CDSIGNDOCUM").AsInteger();
    // Written only when it differs, so a line that already has the right type is not touched here.
    if (peF(ListQ, "CDSIGNDOCUM").AsInteger() != type)
        peF(ListQ, "CDSIGNDOCUM").setAsInteger(type);
    peF(ListQ, "CDPERIOD").setAsInteger(peF(CardQ, "CDPERIOD").AsInteger());
    // The calculation reads a department's lines: a line with none is the
    // employee's department's (of his latest move in the firm by the
    // period's end), the firm's only when he has none there.
    if (peF(ListQ, "CDCLIENTSELF").AsInteger() == 0) {
        const int firm = peF(CardQ, "CDCLIENTSELF").AsInteger();
        data::Query q(*ListQ->connection());
        // Takes the move with the latest start, and of two with the same start the one with the
        // higher key. Moves that begin after the period's end do not count: for a period ending on
        // 31 January, a move of 10 January is taken and one of 5 February is not. The department
        // has to be the firm itself or directly under it. A period without an end date is measured
        // by today.
        q.setSQL(QStringLiteral(
            "select first 1 M.cdClientWhere from EmployeeMove M join ClientRef W on W.cdClient = M.cdClientWhere "
            "where M.cdClient = :E and M.cdEmployeeMove <> 0 and (W.cdClientParent = :F or W.cdClient = :F) "
            "and M.DateStart <= coalesce((select ToDate from PeriodRef where cdPeriod = :P), cast('TODAY' as date)) "
            "order by M.DateStart desc, M.cdEmployeeMove desc"));
        q.ParamByName(QStringLiteral("E")).setAsInteger(peF(ListQ, "CDCLIENT").AsInteger());
        q.ParamByName(QStringLiteral("F")).setAsInteger(firm);
        q.ParamByName(QStringLiteral("P")).setAsInteger(peF(CardQ, "CDPERIOD").AsInteger());
        q.Open();
        const int department = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
        q.Close();
        peF(ListQ, "CDCLIENTSELF").setAsInteger(department != 0 ? department : firm);
    }
    // Nothing chosen in "Способ": the kind's own value type (a premium in
    // per cent stays a percentage).
    const QString shownType = peF(ListQ, "VALTYPE").AsString().trimmed();
    // 1 is a sum and 0 a percentage. The sum holds for "Сумма" and also when the kind of pay is
    // not found or has no value type; a value of the kind other than 0 counts as a sum as well. A
    // line read from the table already shows its text, so changing its kind of pay does not change
    // its value type.
    int valType = 1;
    if (shownType == QStringLiteral("Процент"))
        valType = 0;
    else if (shownType.isEmpty()) {
        data::Query q(*ListQ->connection());
        q.setSQL(QStringLiteral("select cdValType from KindOfPayRef where cdKindOfPay = :K"));
        q.ParamByName(QStringLiteral("K")).setAsInteger(peF(ListQ, "CDKINDOFPAY").AsInteger());
        q.Open();
        if (!q.IsEmpty() && !q.Fields(0)->IsNull())
            valType = q.Fields(0)->AsInteger() == 0 ? 0 : 1;
        q.Close();
    }
    peF(ListQ, "CDVALTYPE").setAsInteger(valType);
    // The code is the position of the text in kPeMoveKinds. An empty or unknown text gives -1,
    // which max turns into 0, "Все типы работы".
    peF(ListQ, "EMPLOYEE_MOVE_KIND")
        .setAsInteger(std::max(0, static_cast<int>(kPeMoveKinds.indexOf(peF(ListQ, "MOVEKIND").AsString().trimmed()))));
    // Runs after the values above are derived, so it fills what is still empty. Texts and dates
    // are not in the list and may stay null.
    for (const char *name : kPeZeroFields)
        if (data::Field &f = peF(ListQ, name); f.IsNull())
            f.setAsInteger(0);
    // A line that already has a key keeps it. The new key is drawn last, so that a failing query
    // above uses up none.
    if (data::Field &key = peF(ListQ, "CDCLIENTDOC"); key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("ClientDocList")));
}

void TPayEmplForm::ListQAfterOpen()
{
    // The firm of a document with lines stays what the lines were made for.
    cdClientSelfKivDBRE->SetEnabled(ListQ->IsEmpty());
    // A personnel number typed into "Ф.И.О." is the number: the employee
    // follows it as one typed into "Таб.№".
    ListQ->FieldByName(QStringLiteral("CLIENT"))->setOnChange([this](data::Field &f) {
        const QString typed = f.AsString().trimmed();
        // Digits from start to end, so a name, or a number mixed with letters, is left as typed.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // Setting the number can in turn write the employee's name into this same field; the flag
        // stops the handler from answering its own change.
        if (m_numberTyped || !digits.match(typed).hasMatch())
            return;
        m_numberTyped = true;
        // The guard resets the flag on every way out, an exception included; otherwise the next
        // number typed would be ignored.
        const auto done = qScopeGuard([this] { m_numberTyped = false; });
        // The number is passed on as text, so that the zeroes in front of "00123" are kept.
        ui::guarded([this, &typed] { peF(ListQ, "TABNOM").setAsString(typed); }, this);
    });
}

// Adds the lock on the firm to what the base does after a change: the first line locks the field,
// and deleting the last one frees it again.
void TPayEmplForm::DSDataChange()
{
    TPayCardForm::DSDataChange();
    // The signals also arrive while the lines are closed, when their being empty would mean
    // nothing.
    if (ListQ->Active())
        cdClientSelfKivDBRE->SetEnabled(ListQ->IsEmpty());
}

// Carries the user's tick over into the header's OPTIONS.
void TPayEmplForm::PeriodicCBClick()
{
    // Keeps the header out of edit while CardQAfterOpen is setting the box.
    if (m_syncingPeriodic)
        return;
    const bool checked = PeriodicCB->isChecked();
    StartUnloadE->setEnabled(checked);
    StopUnloadE->setEnabled(checked);
    data::Field &options = peF(CardQ, "OPTIONS");
    const int old = options.AsInteger();
    // Changes the one bit and keeps the others: 5 becomes 7 when the box is ticked and 5 again
    // when it is cleared.
    const int value = checked ? old | 2 : old & ~2;
    if (value == old)
        return;
    // The row has to be in edit before the field is set. This comes after the comparison above, so
    // a click that changes nothing does not open an edit.
    if (!CardQ->isEditing())
        CardQ->Edit();
    options.setAsInteger(value);
    DSDataChange();
}

// The button shows the state of the query and does not hold one of its own. setChecked sends no
// clicked signal, so this cannot start FilterOnSBtnClick again.
void TPayEmplForm::followFilterState()
{
    FilterOnSBtn->setChecked(ListQ->SQLFiltered());
}

void TPayEmplForm::FilterSBtnClick()
{
    // A query that is closed when the conditions are confirmed is opened here; the button is
    // brought up to date either way.
    if (ListQ->EditConditions() && !ListQ->Active())
        ListQ->Open();
    followFilterState();
}

void TPayEmplForm::FilterOnSBtnClick()
{
    // The new state is worked out from the query and not from the button, because a mouse click
    // may already have flipped the button while Ctrl+F2 does not touch it. Reading the state back
    // afterwards makes both ways end alike.
    ListQ->SetFiltered(!ListQ->SQLFiltered());
    followFilterState();
}

void TPayEmplForm::RestoreDefaultOrderingSBtnClick()
{
    // Clearing and adding are bracketed as one update, so the empty order in between is not taken
    // for a change of its own.
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("cdClientDoc"));
    ListQ->Ordering().EndUpdate();
    ListQ->ApplyOrdering();
}

// Reads the stored grid layout into a copy, puts this window's own column settings back over it,
// and then applies the result.
void TPayEmplForm::LoadSettings(const controls::XmlNode &Node)
{
    TPayCardForm::LoadSettings(Node);
    // The columns as buildGrid made them, copied before the stored layout is read.
    const std::vector<controls::TKivColumnDesc> own = ListG->layoutDesc().Columns;
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListG"));
    // A stored layout keeps the user's widths, order and visibility; what a
    // column chooses from, and within what, stays this window's own, so that
    // a layout stored by an older version brings back none of its faults.
    for (controls::TKivColumnDesc &c : layout.Columns) {
        // Columns are paired by field name without regard to case, since the order may be the
        // user's and no longer the one in buildGrid.
        const auto mine = std::find_if(own.begin(), own.end(), [&c](const controls::TKivColumnDesc &o) {
            return o.FieldName.compare(c.FieldName, Qt::CaseInsensitive) == 0;
        });
        // A column with no counterpart in this window has nothing to restore and stays as it was
        // loaded.
        if (mine == own.end())
            continue;
        c.Kind = mine->Kind;
        c.Reference = mine->Reference;
        c.ReferenceKind = mine->ReferenceKind;
        c.KeyFieldName = mine->KeyFieldName;
        c.Context = mine->Context;
        c.RefDirectInput = mine->RefDirectInput;
        c.RefValNoUse = mine->RefValNoUse;
        c.PickList = mine->PickList;
        c.ReadOnly = mine->ReadOnly;
    }
    // The grid is given the layout once, after the corrections, so it does not show the stored
    // settings in between.
    ListG->applyLayoutDesc(layout);
}

void TPayEmplForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing has to come before the base writes into the same node: done later it would drop the
    // base's settings, and left out it would let old entries stay beside the new ones.
    Node.clearChildren();
    TPayCardForm::SaveSettings(Node);
    // "ListG" is the name LoadSettings looks for, so the two must stay the same.
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
}

// Has to run before the document factory is asked for one of these types. A second call does no
// harm, as codes already registered are passed over.
void RegisterPayEmplDocs()
{
    registerPayEmplTypes(std::make_index_sequence<kPayEmplTypes.size()>{});
}

} // namespace payroll
