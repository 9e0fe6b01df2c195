/*
 * Shows the program icon, the product title and the version in a fixed-size dialog. ShowAboutBox
 * builds the box and either runs it modally or hands it to a runner stored beforehand by
 * setAboutBoxRunner. The constructor leaves the two text labels empty; showEvent fills them
 * through FormShow on each showing, so they follow StoreVars at that moment.
 */
#include "desk/about_box.h"

#include "shell/services/store_vars.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

namespace {

// A local static is built on the first call, so it does not depend on the order in which other
// globals are initialised. An empty function means the normal modal run.
std::function<void(TAboutBox &)> &runner()
{
    static std::function<void(TAboutBox &)> run;
    return run;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);

    auto *programIcon = new QLabel(panel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    QIcon icon = QApplication::windowIcon();
    // With no application icon set, the style's computer icon keeps the label from staying blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    programIcon->setPixmap(icon.pixmap(32, 32));

    auto *productCaption = new QLabel(QStringLiteral("Продукт:"), panel);
    productCaption->setObjectName(QStringLiteral("ProductName"));
    ProductL = new QLabel(panel);
    ProductL->setObjectName(QStringLiteral("ProductL"));
    SysVerL = new QLabel(panel);
    SysVerL->setObjectName(QStringLiteral("SysVerL"));

    auto *grid = new QGridLayout(panel);
    grid->addWidget(programIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(productCaption, 0, 1);
    grid->addWidget(ProductL, 0, 2);
    grid->addWidget(SysVerL, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

void TAboutBox::FormShow()
{
    // Without StoreVars the version stays 0 and the title empty, and the box still opens.
    rtl::Variant version(0);
    QString title;
    if (StoreVars) {
        // The application's key, as the main window's status bar reads it.
        const QString app = qApp && !qApp->objectName().isEmpty() ? qApp->objectName() : QStringLiteral("ZIR");
        (void)StoreVars->Versions.Find(app, version);
        title = StoreVars->Title;
    }
    SysVerL->setText(QStringLiteral("Версия: ") + version.toString());
    ProductL->setText(title);
    // The box was sized before the texts came: it grows to show them whole.
    if (layout())
        layout()->activate();
    adjustSize();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // A runner that does not show the box has to call FormShow itself to get the texts.
    FormShow();
    QDialog::showEvent(event);
}

void ShowAboutBox(QWidget *parent)
{
    // The box lives on the stack, so a runner must be done with it before it returns.
    TAboutBox box(parent);
    if (runner())
        runner()(box);
    else
        box.exec();
}

void setAboutBoxRunner(std::function<void(TAboutBox &)> run)
{
    // An empty function brings back the modal exec.
    runner() = std::move(run);
}

} // namespace shell
