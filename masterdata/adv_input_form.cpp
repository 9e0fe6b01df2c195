/*
 * Works out a weight per cubic metre from a number of pieces and their total weight.
 * InputQuantityBySize reads the size of one piece from the item's attributes and, if that
 * succeeds, runs the dialog with it. Leaving the pieces field refreshes the displayed volume, but
 * the check and the final figures are made in done(), from the typed texts. The caller then gets
 * the weight, the density and the kilogram unit through the output parameters.
 */
#include "masterdata/adv_input_form.h"

#include "masterdata/spirit_calculation.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace masterdata {

namespace {

// The unit code InputQuantityBySize hands back in cdMsh.
constexpr int kKilogram = 166;

} // namespace

// Multiplies attributes 1 to 3, one query each: 2, 0.5 and 0.1 give 0.1 m³. The first one that is
// missing or unreadable ends the loop, since a product of the remaining sizes would be
// meaningless. A size of 0 is still a number, so the result can be 0; done() then refuses the
// volume.
std::optional<double> PieceVolume(int cdMain)
{
    double volume = 1;
    for (int code = 1; code <= 3; ++code) {
        QVariant value;
        shell::SelectValue(QStringLiteral("select AL.ValueStr from AttrList AL where (AL.cdMain = :cdMain) and "
                                          "(AL.cdAttr = :cdAttr)"),
                           value, {{QStringLiteral("cdMain"), cdMain}, {QStringLiteral("cdAttr"), code}});
        const std::optional<double> size = typedNumber(value.isNull() ? QString() : value.toString());
        if (!size)
            return std::nullopt;
        volume *= *size;
    }
    return volume;
}

TAdvInputForm::TAdvInputForm(double PieceVolume, QWidget *parent)
    : QDialog(parent)
    , m_pieceVolume(PieceVolume)
{
    setObjectName(QStringLiteral("AdvInputForm"));
    setWindowTitle(QStringLiteral("Введите параметры"));
    PiecesEdit = new QLineEdit(QStringLiteral("0"), this);
    PiecesEdit->setObjectName(QStringLiteral("PiecesEdit"));
    KgEdit = new QLineEdit(QStringLiteral("0"), this);
    KgEdit->setObjectName(QStringLiteral("KgEdit"));
    VolumeEdit = new QLineEdit(QStringLiteral("0"), this);
    VolumeEdit->setObjectName(QStringLiteral("VolumeEdit"));
    // The volume is derived, never typed: the field takes no input and no focus, and the button
    // colour as its background shows that.
    VolumeEdit->setReadOnly(true);
    VolumeEdit->setFocusPolicy(Qt::NoFocus);
    QPalette p = VolumeEdit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    VolumeEdit->setPalette(p);
    // Routes the field's focus events through eventFilter, which is how PiecesExit gets called.
    PiecesEdit->installEventFilter(this);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // As the default button it also answers Enter, which can confirm the dialog while the focus is
    // still in the pieces field. The displayed volume may then be behind the typed count, so
    // done() does not rely on it.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ШТ"), PiecesEdit);
    form->addRow(QStringLiteral("КГ"), KgEdit);
    form->addRow(QStringLiteral("М3"), VolumeEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(PiecesEdit, KgEdit);
    setTabOrder(KgEdit, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    PiecesEdit->setFocus();
}

TAdvInputForm::~TAdvInputForm() = default;

bool TAdvInputForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on afterwards, so the edit still handles its own loss of focus.
    if (watched == PiecesEdit && event->type() == QEvent::FocusOut)
        ui::guarded([this] { PiecesExit(); }, this);
    return QDialog::eventFilter(watched, event);
}

// On an unreadable count the volume field keeps its previous text; the user is warned but may go
// on, as done() checks the count again.
void TAdvInputForm::PiecesExit()
{
    const std::optional<double> pieces = typedNumber(PiecesEdit->text());
    if (!pieces) {
        ui::DialogService::instance().MessageBox(QStringLiteral("Ошибка"),
                                                 QStringLiteral("Неверно введено количество штук"),
                                                 ui::MessageKind::Error, {ui::Button::Ok});
        return;
    }
    VolumeEdit->setText(rtl::floatToStr(*pieces * m_pieceVolume));
}

// Both accept() and reject() end here. Returning before QDialog::done keeps the dialog open with
// the typed texts, which is how a wrong entry is held back; a cancel skips the checks and stores
// nothing.
void TAdvInputForm::done(int r)
{
    if (r == QDialog::Accepted) {
        const std::optional<double> weight = typedNumber(KgEdit->text());
        const std::optional<double> pieces = typedNumber(PiecesEdit->text());
        // An unreadable count becomes a volume of 0, so one test covers it, a count of 0 and a
        // piece without volume, and also protects the division below.
        const double volume = pieces ? *pieces * m_pieceVolume : 0;
        if (!weight || volume == 0) {
            ui::DialogService::instance().MessageBox(QStringLiteral("Ошибка"),
                                                     QStringLiteral("Неверно введено количество или нулевой объем"),
                                                     ui::MessageKind::Error, {ui::Button::Ok});
            return;
        }
        m_weight = *weight;
        // For example, 500 kg over 2 m³ gives 250 kg per m³.
        m_weightPerM3 = *weight / volume;
    }
    QDialog::done(r);
}

bool InputQuantityBySize(double &Kg, double &KgPerM3, int &cdMsh, int cdMain)
{
    const std::optional<double> size = PieceVolume(cdMain);
    if (!size) {
        ui::DialogService::instance().MessageBox(
            QStringLiteral("Ошибка"),
            QStringLiteral("Неверно задано один или несколько параметров - длина(1), ширина(2), толщина(3)"),
            ui::MessageKind::Error, {ui::Button::Ok});
        return false;
    }
    TAdvInputForm form(*size);
    const bool confirmed = form.exec() == QDialog::Accepted;
    // The outputs are written after a cancel too, with the weights still at their initial 0, so
    // the caller must look at the returned flag before using them.
    Kg = form.Weight();
    KgPerM3 = form.WeightPerM3();
    cdMsh = kKilogram;
    return confirmed;
}

} // namespace masterdata
