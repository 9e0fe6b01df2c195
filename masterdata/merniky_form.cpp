/*
 * Runs the dialog that takes strength, temperatures and tank numbers for a fixed set of measurers
 * and calculates spirit from them. The constructor loads the measurer volumes from settings and
 * lays out the fields; an event filter then fills in tank numbers as the user moves between them.
 * Calculate first takes over typed volumes into m_volumes, then passes Input() to CalculateSpirit
 * and keeps the outcome in m_result. A refusal is led back to its field by showRefusal, while OK
 * goes through done(), which closes only after a successful calculation.
 */
#include "masterdata/merniky_form.h"

#include "masterdata/merniky_form2.h"
#include "masterdata/spirit_dialog_p.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kSection = QStringLiteral("Merniky");
constexpr double kDefaultVolume = 100;

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Without session variables the settings are looked up for firm 0.
int sessionFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

// Setting names count from 1 while the code counts from 0: measurer 0 is stored under "N1",
// measurer 2 under "N3".
QString volumeKey(int i)
{
    return QStringLiteral("N%1").arg(i + 1);
}

QLineEdit *smallEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

// One string shared by all dialogs of this class and kept until the program ends. It is returned
// by reference because the event filter also writes through it; it starts empty.
QString &TMernikyForm::LastTank()
{
    static QString last;
    return last;
}

TMernikyForm::TMernikyForm(const QString &Name, int cdMain, const QString &Obozn, QWidget *parent)
    : QDialog(parent)
    , m_name(Name)
{
    setObjectName(QStringLiteral("MernikyForm"));
    setWindowTitle(QStringLiteral("Ввод спирта по мерникам"));

    const int firm = sessionFirm();
    const QString today = todayText();
    shell::tDBIniFile *ini = shell::DBIni;
    for (int i = 0; i < kMeasurers; ++i) {
        // Two lookups in a row: the common section gives the fallback for the caller's own
        // section. With N2 = 150 in "Merniky" and nothing in "Merniky_" + Name, the second
        // measurer gets 150; with neither set it gets 100.
        const double common =
            ini ? ini->GetOptFloat(firm, 0, today, kSection, volumeKey(i), kDefaultVolume) : kDefaultVolume;
        m_volumes[static_cast<size_t>(i)] =
            ini ? ini->GetOptFloat(firm, 0, today, kSection + QStringLiteral("_") + Name, volumeKey(i), common)
                : common;
    }
    // Editing has to be switched on per name; without a settings store it stays off, as the
    // volumes could not be written back.
    m_editable = ini && ini->GetOptBool(firm, 0, today, kSection, QStringLiteral("EDIT_") + Name, false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Номенклатура:"), this));
    for (const auto &[text, name, stretch] :
         {std::tuple{QString::number(cdMain), "MainCodeEdit", 0}, std::tuple{Obozn, "OboznEdit", 1}}) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        internal::FitToText(*edit, text);
        top->addWidget(edit, stretch);
    }
    top->addWidget(new QLabel(QStringLiteral("Крепость"), this));
    StrengthEdit = smallEdit(QStringLiteral("StrengthEdit"), this);
    internal::FitToText(*StrengthEdit, internal::WidestStrength());
    top->addWidget(StrengthEdit);

    auto *grid = new QGridLayout;
    // Column 0 holds the captions, and measurer i takes columns 1 + 2i and 2 + 2i, so the third
    // one has 5 and 6. Row 0 is the heading, row 1 the volume, and the fillings start at row 2.
    for (int i = 0; i < kMeasurers; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Мерник"), this), 0, 1 + 2 * i);
        QLineEdit *volume = smallEdit(QStringLiteral("V%1Edit").arg(i + 1), this);
        volume->setText(rtl::floatToStr(m_volumes[static_cast<size_t>(i)]));
        volume->setReadOnly(!m_editable);
        // A volume that may not be changed is also skipped by the keyboard and greyed, so it does
        // not look like a field to fill in.
        volume->setFocusPolicy(m_editable ? Qt::StrongFocus : Qt::NoFocus);
        QPalette p = volume->palette();
        p.setColor(QPalette::Base, m_editable ? p.color(QPalette::Base) : p.color(QPalette::Button));
        volume->setPalette(p);
        VolumeEdits[static_cast<size_t>(i)] = volume;
        grid->addWidget(volume, 1, 1 + 2 * i);
        grid->addWidget(new QLabel(QStringLiteral("№ цист"), this), 1, 2 + 2 * i);
    }
    grid->addWidget(new QLabel(QStringLiteral("Объем"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Темпе-\nратура"), this), 0, 0);
    for (int j = 0; j < kRows; ++j) {
        grid->addWidget(new QLabel(QString::number(j + 1), this), 2 + j, 0);
        for (int i = 0; i < kMeasurers; ++i) {
            QLineEdit *t = smallEdit(QStringLiteral("T%1_%2").arg(i + 1).arg(j + 1), this);
            QLineEdit *n = smallEdit(QStringLiteral("N%1_%2").arg(i + 1).arg(j + 1), this);
            // The filter sees both fields of each pair: leaving a temperature may fill the tank
            // beside it, and leaving a tank records its number.
            t->installEventFilter(this);
            n->installEventFilter(this);
            TemperEdits[static_cast<size_t>(i)][static_cast<size_t>(j)] = t;
            TankEdits[static_cast<size_t>(i)][static_cast<size_t>(j)] = n;
            grid->addWidget(t, 2 + j, 1 + 2 * i);
            grid->addWidget(n, 2 + j, 2 + 2 * i);
        }
    }
    // Tab goes down a measurer's rows, temperature then tank.
    QWidget *previous = StrengthEdit;
    // Each call links the next field to the one before it, so the order of the calls is the tab
    // order.
    const auto chain = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (int i = 0; i < kMeasurers; ++i)
        if (m_editable)
            chain(VolumeEdits[static_cast<size_t>(i)]);
    for (int i = 0; i < kMeasurers; ++i)
        for (int j = 0; j < kRows; ++j) {
            chain(TemperEdits[static_cast<size_t>(i)][static_cast<size_t>(j)]);
            chain(TankEdits[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        }

    // Comes after the header and grid are complete, since it places both in the dialog's layout.
    // The remainder fields exist only from here on, which is why they get their filter and their
    // place in the tab order afterwards.
    const internal::SpiritDialogFoot foot = internal::buildSpiritDialog(*this, top, grid, [this] { CalcBtnClick(); });
    OstVolEdit = foot.OstVolEdit;
    OstTankEdit = foot.OstTankEdit;
    ReportMemo = foot.ReportMemo;
    CalcBtn = foot.CalcBtn;
    OkBtn = foot.OkBtn;
    CancelBtn = foot.CancelBtn;
    OstVolEdit->installEventFilter(this);
    OstTankEdit->installEventFilter(this);
    chain(OstVolEdit);
    chain(OstTankEdit);
    StrengthEdit->setFocus();
}

TMernikyForm::~TMernikyForm() = default;

// Reacts to a field being left with text in it. A tank's text becomes LastTank; a temperature or
// the remainder volume fills its own tank field, but only if that is still empty. After tank 7 in
// the first row, typing 20 as the second temperature and leaving it puts 7 beside it. False is
// returned so that the line edit still handles its own loss of focus.
bool TMernikyForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || edit->text().trimmed().isEmpty())
        return false;
    QLineEdit *pairedTank = edit == OstVolEdit ? OstTankEdit : nullptr;
    bool isTank = edit == OstTankEdit;
    for (size_t i = 0; i < kMeasurers; ++i)
        for (size_t j = 0; j < kRows; ++j) {
            if (TemperEdits[i][j] == edit)
                pairedTank = TankEdits[i][j];
            else if (TankEdits[i][j] == edit)
                isTank = true;
        }
    if (isTank)
        LastTank() = edit->text();
    else if (pairedTank && pairedTank->text().trimmed().isEmpty())
        pairedTank->setText(LastTank());
    return false;
}

// Volumes come from m_volumes, not from the edit fields, so Calculate must have read the fields
// first. All thirty rows are passed on, blank ones included, with measurer and row counted from 0;
// showRefusal uses the same numbers to find a field again.
TSpiritInput TMernikyForm::Input() const
{
    TSpiritInput input;
    input.StrictChecks = false;
    input.NotNumberText = QStringLiteral("Не число.");
    input.NoTankText = QStringLiteral("Цистерна не задана");
    input.Strength = StrengthEdit->text();
    input.Volumes.assign(m_volumes.begin(), m_volumes.end());
    for (int i = 0; i < kMeasurers; ++i)
        for (int j = 0; j < kRows; ++j)
            input.Fillings.push_back({i, j, TemperEdits[static_cast<size_t>(i)][static_cast<size_t>(j)]->text(),
                                      TankEdits[static_cast<size_t>(i)][static_cast<size_t>(j)]->text()});
    input.RemainderVolume = OstVolEdit->text();
    input.RemainderTank = OstTankEdit->text();
    return input;
}

void TMernikyForm::showRefusal(const TSpiritRefusal &refusal)
{
    QLineEdit *focus = nullptr;
    // Valid only for refusals that name both a measurer and a row. A refused volume carries row -1
    // and must not be looked up this way.
    const auto cell = [&refusal](const auto &edits) {
        return edits[static_cast<size_t>(refusal.Measurer)][static_cast<size_t>(refusal.Row)];
    };
    switch (refusal.Field) {
    case TSpiritField::Strength:
        focus = StrengthEdit;
        break;
    case TSpiritField::Volume:
        focus = VolumeEdits[static_cast<size_t>(refusal.Measurer)];
        break;
    case TSpiritField::Temperature:
        focus = cell(TemperEdits);
        break;
    case TSpiritField::Tank:
        focus = cell(TankEdits);
        break;
    case TSpiritField::RemainderVolume:
        focus = OstVolEdit;
        break;
    case TSpiritField::RemainderTank:
        focus = OstTankEdit;
        break;
    case TSpiritField::None:
        break;
    }
    // The focus moves before the message is shown, so the user is already at the field in
    // question.
    if (focus)
        focus->setFocus();
    ReportSpiritRefusal(refusal, this);
}

bool TMernikyForm::Calculate()
{
    // Typed volumes are checked before anything is calculated. The first one that is not a number
    // replaces m_result with a fresh result holding just the refusal, so Result() cannot still
    // show an earlier success.
    if (m_editable)
        for (int i = 0; i < kMeasurers; ++i) {
            const std::optional<double> v = typedNumber(VolumeEdits[static_cast<size_t>(i)]->text());
            if (!v) {
                m_result = TSpiritResult();
                m_result.Refusal = TSpiritRefusal{QStringLiteral("Не число."), TSpiritField::Volume, i, -1, false};
                showRefusal(*m_result.Refusal);
                return false;
            }
            m_volumes[static_cast<size_t>(i)] = *v;
        }
    m_result = CalculateSpirit(Input(), VolumeExpanceGet);
    if (m_result.Refusal)
        showRefusal(*m_result.Refusal);
    return m_result.ok();
}

// After a refusal the memo keeps the report of the last successful calculation.
void TMernikyForm::CalcBtnClick()
{
    if (Calculate())
        ReportMemo->setPlainText(SpiritReport(m_result).join(QLatin1Char('\n')));
}

// Writes to the caller's own section, dated today, and leaves the common "Merniky" volumes as they
// are. From then on this name has its own values and no longer follows the common ones.
void TMernikyForm::writeVolumes()
{
    if (!m_editable || !shell::DBIni)
        return;
    for (int i = 0; i < kMeasurers; ++i)
        shell::DBIni->SetOptFloat(sessionFirm(), 0, QString(), todayText(), QString(), 0, QString(), 0,
                                  kSection + QStringLiteral("_") + m_name, volumeKey(i),
                                  m_volumes[static_cast<size_t>(i)]);
}

// QDialog::accept() ends up here, so OK can be held back, while Cancel goes straight through. The
// calculation is repeated because fields may have changed since the last press of the calculate
// button. As ok starts out false, a calculation that is refused or does not finish leaves the
// dialog open.
void TMernikyForm::done(int r)
{
    if (r == QDialog::Accepted) {
        bool ok = false;
        ui::guarded(
            [&] {
                ok = Calculate();
                if (ok)
                    writeVolumes();
            },
            this);
        if (!ok)
            return;
    }
    QDialog::done(r);
}

} // namespace masterdata
