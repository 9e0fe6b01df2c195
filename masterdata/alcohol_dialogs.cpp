/*
 * Builds the common rows of dialogs on a grid of four columns: a period, a reference field and the
 * closing buttons. The widgets get the dialog as parent and are destroyed with it; the pointers
 * handed back are for access, not ownership. Object names are fixed or given by the caller, so
 * that each widget can be found by name.
 */
#include "masterdata/alcohol_dialog_p.h"

#include "controls/kiv_date_edit.h"
#include "controls/kiv_ref_edit.h"
#include "masterdata/alcohol_common.h"
#include "platform/rtl/date_time.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace masterdata::internal {

// Takes row 0, so a dialog's other rows start at 1. Whatever from and to pointed at before is
// overwritten.
void addPeriodRow(QDialog &dialog, QGridLayout *grid, const char *caption, controls::TKivDateEdit *&from,
                  controls::TKivDateEdit *&to)
{
    from = new controls::TKivDateEdit(&dialog);
    from->setObjectName(QStringLiteral("FromDateE"));
    to = new controls::TKivDateEdit(&dialog);
    to->setObjectName(QStringLiteral("ToDateE"));
    grid->addWidget(new QLabel(QString::fromUtf8(caption), &dialog), 0, 0);
    grid->addWidget(from, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("по"), &dialog), 0, 2);
    grid->addWidget(to, 0, 3);
    from->SetDate(rtl::toDate(sessionStartDate()));
    to->SetDate(rtl::toDate(sessionStopDate()));
}

controls::TKivRefEdit *addRefRow(QDialog &dialog, QGridLayout *grid, int row, const char *name, const char *caption,
                                 const char *reference)
{
    auto *edit = new controls::TKivRefEdit(&dialog);
    edit->setObjectName(QLatin1String(name));
    edit->SetReferenceName(QLatin1String(reference));
    grid->addWidget(new QLabel(QString::fromUtf8(caption), &dialog), row, 0);
    // One column for the caption and three for the edit line up with the four columns of the
    // period row.
    grid->addWidget(edit, row, 1, 1, 3);
    return edit;
}

QPushButton *makeButton(QDialog &dialog, const char *name, const char *caption)
{
    // Captions are decoded as UTF-8 because they may be Cyrillic; object names are read as Latin-1
    // and should stay plain ASCII.
    auto *button = new QPushButton(QString::fromUtf8(caption), &dialog);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Only Cancel is connected here. The caller connects OK itself, which lets it check the input
// before accepting.
void addOkCancel(QDialog &dialog, QGridLayout *grid, int row, int span, const char *okCaption, QPushButton *&ok,
                 QPushButton *&cancel)
{
    auto *buttons = new QHBoxLayout;
    ok = makeButton(dialog, "OkBtn", okCaption);
    ok->setDefault(true);
    cancel = makeButton(dialog, "CancelBtn", "Отмена");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, span);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

} // namespace masterdata::internal
