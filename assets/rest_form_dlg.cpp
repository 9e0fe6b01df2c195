/*
 * Asks for the data of an opening-balance document and has a database procedure create it. The
 * choices in the three reference edits are copied into members as they change, and OK passes those
 * members, the date, the check box and the asset kind to the procedure. The kind must be set
 * before the dialog is run, as ShowRestFormDlg does; otherwise 0 is sent. Either outcome is
 * reported in a message and closes the dialog. Other code reaches the dialog by name through the
 * entry point registry.
 */
#include "assets/rest_form_dlg.h"

#include "assets/asset_common.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_ref_edit.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace assets {

TRestFormDlg::TRestFormDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RestFormDlg"));
    setWindowTitle(QStringLiteral("Остатки"));
    auto *layout = new QVBoxLayout(this);
    HeadLabel = new QLabel(QStringLiteral("Создание документа для начисления остатков"), this);
    HeadLabel->setObjectName(QStringLiteral("HeadLabel"));
    HeadLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(HeadLabel);
    auto *form = new QFormLayout;
    DateEdit = new controls::TKivDateEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    form->addRow(QStringLiteral("Дата начисления"), DateEdit);
    // Makes one reference edit. The captions are Cyrillic and so decoded as UTF-8, while object
    // and reference names are plain Latin.
    const auto refEdit = [this](const char *name, const char *caption, const char *reference) {
        auto *edit = new controls::TKivRefEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->SetCaption(QString::fromUtf8(caption));
        edit->SetReferenceName(QLatin1String(reference));
        return edit;
    };
    OSKindKivRE = refEdit("OSKindKivRE", "ВидОС ", "OSKindRef");
    FirmKivRE = refEdit("FirmKivRE", "Фирма (п/р) ", "FirmRef");
    EconomyKivRE = refEdit("EconomyKivRE", "Хоз.операция ", "EconomyRef");
    for (controls::TKivRefEdit *edit : {OSKindKivRE, FirmKivRE, EconomyKivRE})
        form->addRow(edit);
    // OkBtnClick reads these members and not the edits, so an edit without such a handler would
    // send its old key.
    OSKindKivRE->OnChange = [this](controls::TKivCustomRefEdit &) { m_cdEquipKind = OSKindKivRE->Key(); };
    FirmKivRE->OnChange = [this](controls::TKivCustomRefEdit &) { m_cdFirm = FirmKivRE->Key(); };
    EconomyKivRE->OnChange = [this](controls::TKivCustomRefEdit &) { m_cdEconomy = EconomyKivRE->Key(); };
    ShowChildCB = new QCheckBox(QStringLiteral("с подразделениями"), this);
    ShowChildCB->setObjectName(QStringLiteral("ShowChildCB"));
    form->addRow(ShowChildCB);
    layout->addLayout(form);
    WaitPanel = new QLabel(QStringLiteral("Выполняется проверка и создание документа..."), this);
    WaitPanel->setObjectName(QStringLiteral("WaitPanel"));
    WaitPanel->hide();
    layout->addWidget(WaitPanel);
    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("Ok"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The click goes through ui::guarded, as an exception must not travel through Qt's signal
    // delivery.
    connect(OkBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OkBtnClick(); }, this); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRestFormDlg::showEvent(QShowEvent *event)
{
    // Defaults are set on the first showing only, so hiding and showing the dialog again keeps
    // what the user entered. The flag is raised before FormShow, which is therefore not repeated
    // even if it fails.
    if (!m_shown) {
        m_shown = true;
        ui::guarded([this] { FormShow(); }, this);
    }
    QDialog::showEvent(event);
}

void TRestFormDlg::FormShow()
{
    const int firm = detail::sessionFirm();
    FirmKivRE->SetKey(firm);
    // Stored directly as well, so the session's firm is sent even if setting the key from code
    // doesn't fire OnChange.
    m_cdFirm = firm;
    ShowChildCB->setChecked(true);
    DateEdit->SetDate(rtl::toDate(QDate::currentDate()));
}

void TRestFormDlg::OkBtnClick()
{
    // Cleared first, so that after a failed attempt CreatedDocum doesn't return the document of an
    // earlier one.
    m_created = 0;
    WaitPanel->show();
    // Painted at once: the query below blocks the event loop, and an ordinary update would show
    // the panel when the work is already over.
    WaitPanel->repaint();
    try {
        std::unique_ptr<data::Query> q = detail::openQuery(
            QStringLiteral("select CDDOCUM from OS_CREATE_REST_DOCUM (:ONDATE, :CDCLIENTSELF, :SHOWCHILD, "
                           ":CDECONOMY, :CDEQUIPKIND, :CDSIGNINV)"),
            {{QStringLiteral("ONDATE"), rtl::dateOf(DateEdit->GetDate())},
             {QStringLiteral("CDCLIENTSELF"), m_cdFirm},
             {QStringLiteral("SHOWCHILD"), ShowChildCB->isChecked() ? 1 : 0},
             {QStringLiteral("CDECONOMY"), m_cdEconomy},
             // "Все" takes every equipment kind; a kind never chosen is 0.
             {QStringLiteral("CDEQUIPKIND"), m_cdEquipKind == -1 ? QVariant() : QVariant(m_cdEquipKind)},
             {QStringLiteral("CDSIGNINV"), m_kind}});
        // The procedure is selectable and answers with the new document's key in its first column;
        // no row is kept as 0.
        m_created = q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
    } catch (const std::exception &e) {
        // The panel is hidden before the message, which is modal and would otherwise stand over a
        // notice that work is still going on.
        WaitPanel->hide();
        ui::DialogService::instance().MessageDlg(QStringLiteral("Ошибка выполнения процедуры.\n\r Код ошибки: ")
                                                     + QString::fromUtf8(e.what()),
                                                 ui::MessageKind::Error, {ui::Button::Ok});
        // A failure closes the dialog too, so another attempt means opening it again and choosing
        // the values anew.
        reject();
        return;
    }
    WaitPanel->hide();
    ui::DialogService::instance().MessageDlg(QStringLiteral("Документ успешно создан"), ui::MessageKind::Information,
                                             {ui::Button::Ok});
    accept();
}

void ShowRestFormDlg(int Kind)
{
    // A local object, so its choices and the created document's key are gone when this returns.
    TRestFormDlg dialog;
    dialog.SetKind(Kind);
    dialog.exec();
}

void RegisterRestFormDlg()
{
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowRestFormDlg"), [](const QVariantList &args) {
        // A call without arguments gives kind 0 through the default of value().
        ShowRestFormDlg(args.value(0, 0).toInt());
        return QVariant();
    });
}

} // namespace assets
