/*
 * Asks for the day, evening and night hours of a time-sheet cell and turns them into the key of a
 * day sign. OK sends the three texts through HoursText, which checks and joins them; the joined
 * text and the double-pay mark go to a database procedure, and the key it answers is kept in
 * cdDaySign before the dialog is accepted. ShowInputHours wraps this in a modal call, and the
 * registered entry point answers the same key to callers that know only its name.
 */
#include "payroll/input_hours_form.h"

#include "controls/kiv_query.h"
#include "payroll/payroll_common.h"
#include "platform/data/field.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace payroll {

namespace {

// A number of hours of a day: digits with at most two decimals after "." or
// ",", not above 24.
std::optional<QString> hoursValue(const QString &typed)
{
    QString text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("0");
    // The pattern lets through 0 to 99 and the limit of 24 is checked on the number: "24,00" gives
    // "24", while "24.5", "-1" and "8." are refused.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,2}([.,][0-9]{1,2})?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value > 24)
        return std::nullopt;
    // "08" and "8.0" are the sign of "8".
    return QString::number(value, 'g', 4);
}

} // namespace

TInputHoursForm::TInputHoursForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputHoursForm"));
    setWindowTitle(QStringLiteral("Введите кол-во часов"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    const auto edit = [this, form](const char *name, const char *caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Five characters hold the longest number allowed, such as "23.75".
        e->setMaxLength(5);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    DayHE = edit("DayHE", "Дневных");
    EveningHE = edit("EveningHE", "Вечерних");
    NightHE = edit("NightHE", "Ночных");
    layout->addLayout(form);
    DoublePayCB = new QCheckBox(QStringLiteral("Двойная оплата в выходные"), this);
    DoublePayCB->setObjectName(QStringLiteral("DoublePayCB"));
    layout->addWidget(DoublePayCB);
    auto *buttons = new QHBoxLayout();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OKBtnClick(); }, this); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The position tells the kind of hours, so only trailing zeros are dropped: 8, 2, 0 gives "8/2",
// but 0, 0, 1 gives "0/0/1". A missing result has two causes, and only wrong input writes error;
// it is not cleared here, so the caller has to pass it in empty.
std::optional<QString> TInputHoursForm::HoursText(const QString &day, const QString &evening, const QString &night,
                                                  QString *error)
{
    // hoursValue brings "00" and "0,0" to "0", which is why comparing texts with zero is enough
    // below.
    const std::optional<QString> d = hoursValue(day), e = hoursValue(evening), n = hoursValue(night);
    if (!d || !e || !n) {
        if (error)
            *error = QStringLiteral("Неверное количество часов");
        return std::nullopt;
    }
    const QString zero = QStringLiteral("0");
    if (*d == zero && *e == zero && *n == zero)
        return std::nullopt;
    if (*e == zero && *n == zero)
        return *d;
    if (*n == zero)
        return *d + QLatin1Char('/') + *e;
    return *d + QLatin1Char('/') + *e + QLatin1Char('/') + *n;
}

void TInputHoursForm::OKBtnClick()
{
    QString error;
    const std::optional<QString> text = HoursText(DayHE->text(), EveningHE->text(), NightHE->text(), &error);
    if (!text) {
        // All three empty: the dialog stays as it is.
        if (!error.isEmpty())
            ui::DialogService::instance().ErrorBox(error);
        return;
    }
    controls::TKivQuery *q = detail::newQuery(this, "Get_Or_Create_DaySignQ");
    q->setSQL(QStringLiteral(
        "select cdDaySign from Get_Or_Create_DaySign (:Hours_Str_In, :Sign_Double_Pay) order by cdDaySign"));
    q->ParamByName(QStringLiteral("Hours_Str_In")).setValue(*text);
    q->ParamByName(QStringLiteral("Sign_Double_Pay")).setValue(DoublePayCB->isChecked() ? 1 : 0);
    int sign = 0;
    // The database may make the sign: its row is kept once the dialog closes.
    detail::inOwnTransaction(q->connection(), [&] {
        q->Open();
        sign = detail::fieldInt(*q, "CDDAYSIGN");
        q->Close();
    });
    q->deleteLater();
    // Without a key the dialog stays open and cdDaySign keeps its value.
    if (sign == 0)
        return;
    cdDaySign = sign;
    accept();
}

bool ShowInputHours(int &cdDaySign)
{
    TInputHoursForm form;
    const bool ok = form.exec() == QDialog::Accepted;
    // Cancelling overwrites the caller's variable with 0, so a former sign has to be kept
    // elsewhere.
    cdDaySign = ok ? form.cdDaySign : 0;
    return ok;
}

void RegisterInputHours()
{
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowInputHours"), [](const QVariantList &) {
        int sign = 0;
        ShowInputHours(sign);
        return QVariant(sign);
    });
}

} // namespace payroll
