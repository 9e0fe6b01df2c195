/*
 * Asks for a price in a unit of the user's choice and gives it back per the item's own unit. The
 * dialog keeps the price for the shown unit together with that unit's ratio; changing the unit
 * rescales the price, and Result divides the ratio out again. PriceDialogUnit picks the unit to
 * start with, and InputPriceWithUnit wraps the whole exchange for callers.
 */
#include "masterdata/input_sum_ed_ism_form.h"

#include "masterdata/list_form_helpers_p.h"
#include "masterdata/msh_new.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <optional>

namespace masterdata {

namespace {

using internal::fieldFloat;
using internal::fieldInt;
using internal::fieldText;

// A typed number in either decimal separator; empty reads as 0.
std::optional<double> typedNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// Chooses the unit the dialog opens with: the first one listed for the item that differs from its
// own. With own unit 5 and rows 5, then 7 at ratio 10, the result is unit 7 at ratio 10. Throws if
// there is no data module.
PriceUnit PriceDialogUnit(int cdMain, int cdMsh)
{
    if (!shell::DrugDataModule)
        throw std::logic_error("the price dialog needs the data module");
    PriceUnit unit;
    unit.cdMsh = cdMsh;
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral("select cdMsh, Msh, Ratio from mshmayref (:M)"));
    q.ParamByName(QStringLiteral("M")).setAsInteger(cdMain);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        if (fieldInt(q, "CDMSH") == cdMsh) {
            // Only the name is kept from the item's own row, for use if no other unit follows.
            unit.Msh = fieldText(q, "MSH");
            continue;
        }
        unit.cdMsh = fieldInt(q, "CDMSH");
        unit.Msh = fieldText(q, "MSH");
        unit.Ratio = fieldFloat(q, "RATIO");
        return unit;
    }
    // No other unit: the item's own at ratio 1.
    unit.cdMsh = cdMsh;
    unit.Ratio = 1;
    return unit;
}

// The ratio says how many item units one chosen unit holds, so 60 at ratio 12 is 5 each. Zero or
// less is refused before the division.
double PricePerItemUnit(double price, double ratio)
{
    if (ratio <= 0)
        throw rtl::Error(QStringLiteral("Неверный коэффициент пересчета: %1").arg(ratio));
    return price / ratio;
}

TInputSumEdIsmForm::TInputSumEdIsmForm(int cdMain, int cdMsh, double price, QWidget *parent)
    : QDialog(parent)
    , m_cdMain(cdMain)
{
    setObjectName(QStringLiteral("InputSumEdIsmForm"));
    setWindowTitle(QStringLiteral("Цена"));
    auto *form = new QFormLayout(this);
    auto *unitRow = new QHBoxLayout;
    EdIsmE = new QLineEdit(this);
    EdIsmE->setObjectName(QStringLiteral("EdIsmE"));
    EdIsmE->setReadOnly(true);
    unitRow->addWidget(EdIsmE, 1);
    auto *ellipsis = new QToolButton(this);
    ellipsis->setObjectName(QStringLiteral("EdIsmBtn"));
    ellipsis->setText(QStringLiteral("..."));
    unitRow->addWidget(ellipsis);
    form->addRow(QStringLiteral("Единица изм."), unitRow);
    PriceE = new QLineEdit(this);
    PriceE->setObjectName(QStringLiteral("PriceE"));
    // Lets eventFilter see the keys typed in the price before the field does.
    PriceE->installEventFilter(this);
    form->addRow(QStringLiteral("Цена"), PriceE);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(ellipsis, &QToolButton::clicked, this, [this] { ui::guarded([this] { ChooseUnit(); }, this); });
    connect(PriceE, &QLineEdit::textEdited, this,
            [this](const QString &text) { ui::guarded([this, &text] { PriceEdited(text); }, this); });

    const PriceUnit unit = PriceDialogUnit(cdMain, cdMsh);
    // The incoming price is per item unit, that is at ratio 1. Both fields must be set before
    // SetUnit, which scales from them: 5 opens as 60.00 in a unit of ratio 12.
    m_price = price;
    m_ratio = 1;
    SetUnit(unit.cdMsh, unit.Msh, unit.Ratio);
}

// Switches the unit while keeping the price per item unit. From 60 at ratio 12 to ratio 6 gives 60
// * 6 / 12 = 30, still 5 each. A bad ratio throws before any field changes, so the former unit and
// price remain.
void TInputSumEdIsmForm::SetUnit(int cdMsh, const QString &Msh, double ratio)
{
    if (ratio <= 0)
        throw rtl::Error(QStringLiteral("Неверный коэффициент пересчета: %1").arg(ratio));
    m_price = m_price * ratio / m_ratio;
    m_ratio = ratio;
    m_cdMsh = cdMsh;
    EdIsmE->setText(Msh);
    ShowPrice();
}

// Lets the user pick one of the item's units. Cancelling or a unit key of 0 changes nothing, and a
// ratio that is not a number is passed as 0, which SetUnit refuses.
void TInputSumEdIsmForm::ChooseUnit()
{
    auto units = views::TView::make<TMshNew>(QString(), m_cdMain, m_cdMsh);
    if (!units->Execute())
        return;
    shell::TVariantMap &values = units->Values();
    const int cdMsh = values.GetValue(QStringLiteral("cdMsh")).toInt();
    if (cdMsh == 0)
        return;
    SetUnit(cdMsh, values.GetValue(QStringLiteral("Msh")).toString(),
            typedNumber(values.GetValue(QStringLiteral("Ratio")).toString()).value_or(0));
}

// Rounds only the text; m_price keeps its full precision, so 3.333 shows as 3.33 and is still
// returned as 3.333 if left untouched. setText does not emit textEdited, so PriceEdited is not
// called again.
void TInputSumEdIsmForm::ShowPrice()
{
    PriceE->setText(QString::number(m_price, 'f', 2));
}

// Runs on each change by the user, so m_price is current without a separate step on accept. An
// emptied field counts as 0.
void TInputSumEdIsmForm::PriceEdited(const QString &text)
{
    // Not a number: the last valid price comes back.
    if (const std::optional<double> value = typedNumber(text))
        m_price = *value;
    else
        ShowPrice();
}

double TInputSumEdIsmForm::Result() const
{
    return PricePerItemUnit(m_price, m_ratio);
}

// Ctrl+Enter in the price opens the unit choice. Returning true ends the key's handling there, so
// the field does not get it as well.
bool TInputSumEdIsmForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PriceE && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            ui::guarded([this] { ChooseUnit(); }, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Price is both input and output, per item unit, and is written only when the dialog is accepted.
// On cancel, or if an exception leaves the dialog, it keeps its value.
bool InputPriceWithUnit(double &Price, int cdMain, int cdMsh)
{
    TInputSumEdIsmForm dialog(cdMain, cdMsh, Price);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Price = dialog.Result();
    return true;
}

} // namespace masterdata
