/*
 * Asks for the standard parameters of an analytic and hands them on as named values, together with
 * a readable summary and the procedure that serves the chosen X axis. Edit gives the view the
 * descriptor XML and runs it; the form looks the procedure up there and refuses to be accepted
 * without one. StoreSelection moves the form's fields into the view's Values and ProcName, and
 * after a successful Execute Edit passes both on. The index of the X axis ties the combo box, the
 * descriptor nodes and the stored values together.
 */
#include "reports/analytic/analytic_param_set.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_ref_edit.h"
#include "controls/xml_node.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "reports/analytic/analytic_params.h"
#include "shell/services/store_vars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports::analytic {

namespace {

// Shared by the stored values and the summary, so both show a day alike, for example 05.03.2024.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The order carries meaning: the index is stored as cdFilteringMode and picks the descriptor node.
// It must match the suffixes in StandardDescriptor, so a further axis needs a name here, and a
// suffix and a higher loop bound there.
const QStringList &xAxisNames()
{
    static const QStringList names = {QStringLiteral("По дате"), QStringLiteral("По фирмам"),
                                      QStringLiteral("По клиентам"), QStringLiteral("По номенклатуре"),
                                      QStringLiteral("По менеджерам")};
    return names;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Keeps the day only; FillValues adds the hours it wants.
QString dateText(const controls::TKivDateEdit *edit)
{
    return rtl::dateOf(edit->GetDate()).toString(kDateFormat);
}

// A chosen reference: its text, or empty when its key is 0.
QString chosen(const controls::TKivRefEdit *edit)
{
    return edit->Key() != 0 ? edit->Text() : QString();
}

} // namespace

// Goes through dates, firm, client, goods and manager in turn. Within a subject the first filled
// field wins, from the narrowest to the widest, and the others are not mentioned.
QString StandardParamStr(const TStandardSummary &s)
{
    QString text = QStringLiteral("Дата с ") + quoted(s.fromDate) + QStringLiteral(" по ") + quoted(s.toDate)
                   + QLatin1Char(' ') + QStringLiteral(", разбиение ") + quoted(s.xAxis) + QStringLiteral("; ");
    // There is no wording for all firms, so the group is written whenever no firm is given. The
    // note on subdivisions belongs to a single firm and is left out for a group.
    if (!s.firm.isEmpty())
        text += QStringLiteral("Фирма: ") + quoted(s.firm)
                + (s.withChilds ? QStringLiteral(" (с подразделениями); ") : QStringLiteral(" (без подразделений); "));
    else
        text += QStringLiteral("Группировка фирм: ") + quoted(s.firmGroup) + QStringLiteral("; ");
    if (!s.client.isEmpty())
        text += QStringLiteral("Клиент: ") + quoted(s.client) + QStringLiteral("; ");
    else if (!s.clientGroup.isEmpty())
        text += QStringLiteral("Группировка клиентов: ") + quoted(s.clientGroup) + QStringLiteral("; ");
    else
        text += QStringLiteral("Все клиенты; ");
    // With both a subgroup and a group filled in, only the subgroup is named here, although
    // FillValues passes on both keys.
    if (!s.main.isEmpty())
        text += QStringLiteral("Номенклатура: ") + quoted(s.main) + QStringLiteral("; ");
    else if (!s.signSub.isEmpty())
        text += QStringLiteral("Подгруппа номенклатуры: ") + quoted(s.signSub) + QStringLiteral("; ");
    else if (!s.sign.isEmpty())
        text += QStringLiteral("Группа номенклатуры: ") + quoted(s.sign) + QStringLiteral("; ");
    else if (!s.mainGroup.isEmpty())
        text += QStringLiteral("Группировка номенклатуры: ") + quoted(s.mainGroup) + QStringLiteral("; ");
    else
        text += QStringLiteral("Вся номенклатура; ");
    if (!s.manager.isEmpty())
        text += QStringLiteral("Менеджер: ") + quoted(s.manager) + QStringLiteral("; ");
    else if (!s.managerGroup.isEmpty())
        text += QStringLiteral("Группа менеджеров: ") + quoted(s.managerGroup) + QStringLiteral("; ");
    else
        text += QStringLiteral("Все менеджеры; ");
    // The parts end in a semicolon and a blank, and these two characters are cut from the last
    // one. The manager part is written in every case, so there is always such an ending; a part
    // with a different ending would lose text.
    text.chop(2);
    return text;
}

TAnalyticParamSet::TAnalyticParamSet(Token token, const QString &params)
    : TView(token, params)
{}

std::unique_ptr<views::TViewForm> TAnalyticParamSet::FormClass()
{
    return std::make_unique<TAnalyticParamSetF>();
}

// Copies the form's state to the view, so that Edit can read it there without knowing the form.
// Without a form of the expected class, Values and ProcName stay as they were.
void TAnalyticParamSet::StoreSelection()
{
    auto *form = qobject_cast<TAnalyticParamSetF *>(Form());
    if (!form)
        return;
    form->FillValues(Values());
    ProcName = form->ProcedureOfMode();
}

// Returns false when the user gives up, and Values then keeps its former contents. On success
// Values is replaced by the view's values and the XML is passed on for storing.
bool TAnalyticParamSet::Edit(shell::TVariantMap &Values, controls::XmlNode &XML)
{
    auto view = views::TView::make<TAnalyticParamSet>(QStringLiteral("ID=-10000"));
    // Must be set before Execute: without the XML, ProcedureOfMode finds nothing and SetBtn would
    // refuse whatever axis is chosen. The view holds a plain pointer, so the document has to
    // outlive it, which it does as the view ends with this method.
    view->XML = &XML;
    if (!view->Execute())
        return false;
    // Filled first, because the next call takes these values along with the procedure name.
    Values.Assign(view->Values());
    StoreFunctionParams(XML, view->ProcName, Values);
    return true;
}

// ---------------------------------------------------------------------------

TAnalyticParamSetF::TAnalyticParamSetF(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("TAnalyticParamSetF"));
    setWindowTitle(QStringLiteral("Ввод параметров аналитики"));
    resize(620, 520);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto *period = new QHBoxLayout;
    FromDateE = new controls::TKivDateEdit(central);
    FromDateE->setObjectName(QStringLiteral("FromDateE"));
    ToDateE = new controls::TKivDateEdit(central);
    ToDateE->setObjectName(QStringLiteral("ToDateE"));
    PeriodBtn = new QPushButton(QStringLiteral("Установить период"), central);
    PeriodBtn->setObjectName(QStringLiteral("PeriodBtn"));
    period->addWidget(FromDateE);
    period->addWidget(new QLabel(QStringLiteral("по"), central));
    period->addWidget(ToDateE);
    period->addWidget(PeriodBtn);
    form->addRow(QStringLiteral("Дата с"), period);

    auto *step = new QHBoxLayout;
    IncrementE = new QLineEdit(QStringLiteral("1"), central);
    IncrementE->setObjectName(QStringLiteral("IncrementE"));
    IncrementE->setMaximumWidth(60);
    IncrementCB = new QComboBox(central);
    IncrementCB->setObjectName(QStringLiteral("IncrementCB"));
    // The position in this list is what FillValues stores as cdIncrement, so its order matters
    // beyond the screen.
    IncrementCB->addItems(IncrementNames());
    IncrementCB->setCurrentIndex(2);
    step->addWidget(IncrementE);
    step->addWidget(IncrementCB);
    step->addStretch();
    form->addRow(QStringLiteral("инкремент:"), step);

    XAxisCB = new QComboBox(central);
    XAxisCB->setObjectName(QStringLiteral("XAxisCB"));
    XAxisCB->addItems(xAxisNames());
    form->addRow(QStringLiteral("Ось X"), XAxisCB);

    // Makes one labelled reference field and adds it as the next row, so the order of the calls
    // below is the order on the screen. The captions are Russian and need fromUtf8; the reference
    // names are plain Latin.
    const auto ref = [&](QString name, const char *reference, const char *caption) {
        auto *edit = new controls::TKivRefEdit(central);
        edit->setObjectName(name);
        edit->SetReferenceName(QLatin1String(reference));
        edit->setMinimumHeight(24);
        form->addRow(QString::fromUtf8(caption), edit);
        return edit;
    };
    FirmE = ref(QStringLiteral("FirmE"), "FirmRef", "Фирма / Подразделение: ");
    // Firms are grouped by the same reference as clients, so this field and ClientGroupE differ
    // only in the value they are stored under.
    FirmGroupE = ref(QStringLiteral("FirmGroupE"), "ClientGroupRef", "Группировка фирм: ");
    ShowChildsCB = new QCheckBox(QStringLiteral("учитывать подразделения"), central);
    ShowChildsCB->setObjectName(QStringLiteral("ShowChildsCB"));
    ShowChildsCB->setChecked(true);
    form->addRow(QString(), ShowChildsCB);
    ClientE = ref(QStringLiteral("ClientE"), "ClientRef", "Клиент: ");
    ClientGroupE = ref(QStringLiteral("ClientGroupE"), "ClientGroupRef", "Группировка клиентов: ");
    MainE = ref(QStringLiteral("MainE"), "MainRef", "Номенклатура: ");
    SignSubE = ref(QStringLiteral("SignSubE"), "SignSubRef", "Подгруппа номенклатуры: ");
    SignE = ref(QStringLiteral("SignE"), "SignRef", "Группа номенклатуры: ");
    MainGroupE = ref(QStringLiteral("MainGroupE"), "MainGroupRef", "Группировка номенклатуры: ");
    ManagerE = ref(QStringLiteral("ManagerE"), "ManagerRef", "Менеджер: ");
    ManagerGroupE = ref(QStringLiteral("ManagerGroupE"), "ManagerGroupRef", "Группа менеджеров: ");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SetBtn = new QPushButton(QStringLiteral("Установить параметры"), central);
    SetBtn->setObjectName(QStringLiteral("SetBtn"));
    SetBtn->setDefault(true);
    buttons->addWidget(SetBtn);
    layout->addStretch();
    layout->addLayout(buttons);
    setCentralWidget(central);

    connect(PeriodBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { PeriodBtnClick(); }, this); });
    connect(SetBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SetBtnClick(); }, this); });
}

TAnalyticParamSetF::~TAnalyticParamSetF() = default;

// Sets the period before the user sees it. Opened on 17.03.2024 without stored dates, the form
// offers 01.03.2024 to 17.03.2024.
void TAnalyticParamSetF::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    const QDate today = QDate::currentDate();
    double from = rtl::toDate(QDate(today.year(), today.month(), 1));
    double to = rtl::toDate(today);
    // StoreVars may be null, and then the month's defaults stand and no firm is preset.
    if (shell::StoreVars) {
        // The two dates are taken separately: if the start can't be parsed, the first of the month
        // stays while a readable stop date is still used.
        if (const std::optional<double> d = rtl::tryStrToDate(shell::StoreVars->StartDate()))
            from = *d;
        if (const std::optional<double> d = rtl::tryStrToDate(shell::StoreVars->StopDate()))
            to = *d;
        FirmE->SetKey(shell::StoreVars->cdClientSelf());
    }
    FromDateE->SetDate(from);
    ToDateE->SetDate(to);
}

// The dialog works on copies, so the edits change only when a period is accepted, and then both
// together.
void TAnalyticParamSetF::PeriodBtnClick()
{
    double from = FromDateE->GetDate();
    double to = ToDateE->GetDate();
    if (controls::SelectPeriod(from, to, this)) {
        FromDateE->SetDate(from);
        ToDateE->SetDate(to);
    }
}

// Reads the name from the descriptor node of the chosen axis. With a descriptor from
// StandardDescriptor for Sales, index 1 gives Sales_by_firm. The result is empty without a view or
// XML, and also for a blank node, which is why it is trimmed.
QString TAnalyticParamSetF::ProcedureOfMode() const
{
    auto *view = dynamic_cast<TAnalyticParamSet *>(View());
    if (!view || !view->XML)
        return {};
    return NodeText(*view->XML, ModeNodeName(XAxisCB->currentIndex())).trimmed();
}

void TAnalyticParamSetF::SetBtnClick()
{
    // The error comes before the modal result is set, so the form stays open and another axis can
    // be chosen.
    if (ProcedureOfMode().isEmpty())
        throw rtl::Error(QStringLiteral("Для режима \"") + XAxisCB->currentText()
                         + QStringLiteral("\" функция аналитики не описана"));
    setModalResult(1);
}

// Writes the fields under the names the analytic's parameters go by. The reference keys are
// written whether chosen or not; key 0 stands for no choice, as in chosen.
void TAnalyticParamSetF::FillValues(shell::TVariantMap &values) const
{
    bool isNumber = false;
    int increment = IncrementE->text().trimmed().toInt(&isNumber);
    // On failure toInt gives 0, so the step is put back to 1: "2" gives 2, while an empty field or
    // "1.5" gives 1.
    if (!isNumber)
        increment = 1;
    // The times stretch the period over whole days: 01.03.2024 to 05.03.2024 ends at 05.03.2024
    // 23:59:59, so the last day is included.
    values.SetValue(QStringLiteral("FromDate"), dateText(FromDateE) + QStringLiteral(" 00:00:00"));
    values.SetValue(QStringLiteral("ToDate"), dateText(ToDateE) + QStringLiteral(" 23:59:59"));
    values.SetValue(QStringLiteral("Increment"), increment);
    values.SetValue(QStringLiteral("cdIncrement"), IncrementCB->currentIndex());
    // The axis is stored twice, as the index and as the caption shown to the user.
    values.SetValue(QStringLiteral("cdFilteringMode"), XAxisCB->currentIndex());
    values.SetValue(QStringLiteral("FilteringMode"), XAxisCB->currentText());
    values.SetValue(QStringLiteral("cdClientSelf"), FirmE->Key());
    values.SetValue(QStringLiteral("cdClientSelfGroup"), FirmGroupE->Key());
    values.SetValue(QStringLiteral("flShowChilds"), ShowChildsCB->isChecked() ? 1 : 0);
    values.SetValue(QStringLiteral("cdClient"), ClientE->Key());
    values.SetValue(QStringLiteral("cdClientGroup"), ClientGroupE->Key());
    values.SetValue(QStringLiteral("cdMain"), MainE->Key());
    values.SetValue(QStringLiteral("cdSignSub"), SignSubE->Key());
    values.SetValue(QStringLiteral("cdSign"), SignE->Key());
    values.SetValue(QStringLiteral("cdMainGroup"), MainGroupE->Key());
    values.SetValue(QStringLiteral("cdManager"), ManagerE->Key());
    values.SetValue(QStringLiteral("cdManagerGroup"), ManagerGroupE->Key());
    // The same lookup that StoreSelection makes for ProcName, so the two agree as long as the axis
    // isn't changed in between.
    values.SetValue(QStringLiteral("FuncName"), ProcedureOfMode());
    TStandardSummary s;
    s.fromDate = dateText(FromDateE);
    s.toDate = dateText(ToDateE);
    s.xAxis = XAxisCB->currentText();
    // The summary needs texts, not keys. Going through chosen keeps out text left in a field whose
    // key is 0, so the summary names only what the keys above really select.
    s.firm = chosen(FirmE);
    s.withChilds = ShowChildsCB->isChecked();
    s.firmGroup = chosen(FirmGroupE);
    s.client = chosen(ClientE);
    s.clientGroup = chosen(ClientGroupE);
    s.main = chosen(MainE);
    s.signSub = chosen(SignSubE);
    s.sign = chosen(SignE);
    s.mainGroup = chosen(MainGroupE);
    s.manager = chosen(ManagerE);
    s.managerGroup = chosen(ManagerGroupE);
    values.SetValue(QStringLiteral("ParamStr"), StandardParamStr(s));
}

} // namespace reports::analytic
