/*
 * Asks the user for one date, or for a start and a stop date, in a modal window. SelectDate and
 * SelectPeriod copy the caller's values into a TKivDateDialog, whose Execute builds a
 * DateDialogForm on the stack, loads its panels, runs it and reads the panels back. The caller's
 * variables are written only after OK, so a cancelled dialog leaves them as they were.
 */
#include "controls/kiv_date_dialog.h"

#include "controls/kiv_date_panel.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace controls {

namespace {

class DateDialogForm : public QDialog
{
public:
    // Places everything by offsets from the panel's size, so the first panel is created before the
    // form is sized. With panels of 249 by 185 the one-date form is 269 by 253 and the period form
    // 518 by 283.
    DateDialogForm(bool period, QWidget *parent)
        : QDialog(parent)
        , m_period(period)
    {
        setObjectName(QStringLiteral("KivDateDialog"));
        setWindowTitle(period ? QStringLiteral("Период") : QStringLiteral("Дата"));
        const int left = 8;
        const int top = period ? 32 : 2;
        first = new TKivDatePanel(this);
        first->setObjectName(QStringLiteral("FirstPanel"));
        first->move(left, top);
        // The panels are as wide as the font needs; the dialog follows them.
        const int panelWidth = first->width();
        setFixedSize(2 * left + (period ? 2 * panelWidth : panelWidth) + 4, top + first->height() + 66);
        // The connection names QDialog::accept, but the call is virtual and lands in the override
        // below, so a double click in a period form passes the same order check as OK.
        connect(first, &TKivDatePanel::chosen, this, &QDialog::accept);
        if (period) {
            second = new TKivDatePanel(this);
            second->setObjectName(QStringLiteral("SecondPanel"));
            second->move(left + panelWidth + 4, top);
            connect(second, &TKivDatePanel::chosen, this, &QDialog::accept);
            caption(QStringLiteral("Начало периода"), first);
            caption(QStringLiteral("Окончание периода"), second);
        }
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OkBtn"));
        ok->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
        cancel->setObjectName(QStringLiteral("CancelBtn"));
        const int buttonTop = height() - 32;
        ok->setGeometry(left, buttonTop, 75, 25);
        cancel->setGeometry(left + 75 + 4, buttonTop, 75, 25);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }

    // Equal dates pass, which gives a period of one day. The early return skips QDialog::accept,
    // so exec keeps running.
    void accept() override
    {
        ui::guarded(
            [this] {
                if (m_period && second->GetDate() < first->GetDate()) {
                    ui::DialogService::instance().ErrorBox(QStringLiteral("Конец периода раньше его начала"));
                    return;
                }
                QDialog::accept();
            },
            this);
    }

    TKivDatePanel *first = nullptr;
    // Stays null in a one-date form, which is what Execute tests.
    TKivDatePanel *second = nullptr;

private:
    // The panel must already be in its place, and adjustSize must follow setFont, since both feed
    // the centring: a label 149 wide over a panel 249 wide at x 8 lands at x 58.
    void caption(const QString &text, const TKivDatePanel *panel)
    {
        auto *label = new QLabel(text, this);
        QFont bold = label->font();
        bold.setPointSize(12);
        bold.setBold(true);
        label->setFont(bold);
        label->adjustSize();
        label->move(panel->x() + (panel->width() - label->width()) / 2, 4);
    }

    bool m_period;
};

} // namespace

TKivDateDialog::TKivDateDialog(bool period)
    : m_period(period)
{}

bool TKivDateDialog::Execute(QWidget *parent)
{
    DateDialogForm form(m_period, parent);
    form.first->SetDate(FirstDate);
    if (form.second)
        form.second->SetDate(SecondDate);
    if (form.exec() != QDialog::Accepted)
        return false;
    FirstDate = form.first->GetDate();
    if (form.second)
        SecondDate = form.second->GetDate();
    return true;
}

bool SelectDate(double &date, QWidget *parent)
{
    TKivDateDialog dialog(false);
    dialog.FirstDate = date;
    if (!dialog.Execute(parent))
        return false;
    date = dialog.FirstDate;
    return true;
}

bool SelectPeriod(double &startDate, double &stopDate, QWidget *parent)
{
    TKivDateDialog dialog(true);
    dialog.FirstDate = startDate;
    dialog.SecondDate = stopDate;
    if (!dialog.Execute(parent))
        return false;
    startDate = dialog.FirstDate;
    stopDate = dialog.SecondDate;
    return true;
}

} // namespace controls
