/*
 * Asks the user for one date or, when Panel is shown, for the start and stop of a period. The
 * constructor builds both rows in one grid cell; the caller then sets the texts, picks the mode by
 * showing or hiding Panel, and runs Execute. Showing the dialog centres it and focuses the first
 * date edit, and after OK the dates are copied out. Whether Panel is hidden is the one piece of
 * state that both Execute and showEvent use to tell the modes apart.
 */
#include "views/enter_date_form.h"

#include "controls/kiv_date_edit.h"
#include "controls/kiv_edit_dt.h"
#include "platform/rtl/date_time.h"

#include <QDate>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace views {

// A QPointer turns null by itself when the dialog is destroyed, so test it before each use.
QPointer<QWidget> EnterDateForm;

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

controls::TKivDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *e = new controls::TKivDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Room for "dd.mm.yyyy" and the calendar button in any of our fonts.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 30);
    return e;
}

} // namespace

TEnterDateForm::TEnterDateForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EnterDateForm"));
    setWindowTitle(QStringLiteral("Ввод даты"));
    // This call replaces the whole set of flags, so Qt::Dialog has to be repeated here for the
    // form to stay a separate window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto *framed = new QVBoxLayout(Bevel1);
    framed->setContentsMargins(8, 6, 8, 6);

    Head = label(Bevel1, "Head", QStringLiteral("Head"));
    Head->setWordWrap(true);
    // With the height fixed, a heading that wraps beyond 53 pixels is cut off instead of
    // stretching the dialog.
    Head->setFixedHeight(53);
    Head->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    framed->addWidget(Head);

    // Stays empty in this class and takes no room; its place in the frame is fixed now so that
    // descendants can fill it after this constructor has run.
    m_extra = new QVBoxLayout;
    m_extra->setContentsMargins(0, 0, 0, 0);
    framed->addLayout(m_extra);

    // The period panel lies over the row of the single date: both share one
    // cell, the panel on top, so showing it hides the single date.
    auto *dateCell = new QGridLayout;
    dateCell->setContentsMargins(0, 0, 0, 0);
    auto *dateRow = new QWidget(Bevel1);
    dateRow->setObjectName(QStringLiteral("DateRow"));
    auto *dateRowLayout = new QHBoxLayout(dateRow);
    dateRowLayout->setContentsMargins(0, 0, 0, 0);
    DateLabel1 = label(dateRow, "DateLabel1", QStringLiteral("Дата отчета"));
    DateE = dateEdit(dateRow, "DateE");
    DateLabel1->setBuddy(DateE->edit());
    dateRowLayout->addWidget(DateLabel1);
    dateRowLayout->addStretch(1);
    dateRowLayout->addWidget(DateE);

    Panel = new QWidget(Bevel1);
    Panel->setObjectName(QStringLiteral("Panel"));
    // Without its own background the panel would let the single date row beneath show through.
    Panel->setAutoFillBackground(true);
    auto *panelLayout = new QHBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    DateLabel2 = label(Panel, "DateLabel2", QStringLiteral("C"));
    StartDateEdit = dateEdit(Panel, "StartDateEdit");
    Label1 = label(Panel, "Label1", QStringLiteral("По"));
    StopDateEdit = dateEdit(Panel, "StopDateEdit");
    DateLabel2->setBuddy(StartDateEdit->edit());
    Label1->setBuddy(StopDateEdit->edit());
    panelLayout->addWidget(DateLabel2);
    panelLayout->addWidget(StartDateEdit);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(StopDateEdit);
    // An explicit hide keeps Panel hidden when the dialog itself is shown, which makes the single
    // date the starting mode.
    Panel->hide();

    dateCell->addWidget(dateRow, 0, 0);
    // Panel covers dateRow because it was created later under the same parent; swapping the two
    // creations would put the single date on top.
    dateCell->addWidget(Panel, 0, 0);
    framed->addLayout(dateCell);
    framed->addStretch(1);
    root->addWidget(Bevel1, 1);

    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    root->addWidget(Bevel2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Only the single date gets a default; a caller that shows Panel should set StartDateEdit and
    // StopDateEdit itself.
    DateE->SetDate(rtl::toDate(QDate::currentDate()));
    setClientSize(278, 142);
}

TEnterDateForm::~TEnterDateForm() = default;

void TEnterDateForm::setClientSize(int width, int height)
{
    // The size the dialog was drawn for; the layout grows it when the
    // fonts of this desktop need more.
    resize(width, height);
}

void TEnterDateForm::SetTexts(const QString &Heading, const QString &DateCaption)
{
    Head->setText(Heading);
    DateLabel1->setText(DateCaption);
}

bool TEnterDateForm::Execute(double &Date1, double &Date2)
{
    if (exec() != QDialog::Accepted)
        return false;
    // isHidden, not isVisible: once exec returns the dialog is closed and none of its children is
    // visible, while isHidden still tells whether Panel itself was hidden.
    if (!Panel->isHidden()) {
        Date1 = StartDateEdit->GetDate();
        Date2 = StopDateEdit->GetDate();
    } else {
        Date1 = DateE->GetDate();
    }
    return true;
}

void TEnterDateForm::showEvent(QShowEvent *event)
{
    // The base class may position the dialog too, so it runs first and the centring below has the
    // last word.
    QDialog::showEvent(event);
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // For example, a 278 by 170 frame on a 1920 by 1040 area starting at 0, 0 is moved to 821,
        // 435. This happens at every showing, so a place the user dragged the dialog to is not
        // kept.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    (Panel->isHidden() ? DateE : StartDateEdit)->edit()->setFocus();
}

} // namespace views
