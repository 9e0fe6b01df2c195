/*
 * Runs a modal dialog that has the database put default operations on the documents of a period.
 * The constructor seeds the editors from the session's period and the settings, and SetBtnClick
 * reads them back as the parameters of one selectable procedure. The first value the procedure
 * returns decides which of three messages the user sees. A run leaves the dialog open, so the user
 * can change the fields and start another. Callers reach it by name through the entry-point
 * registry, which works once RegisterSetEconDef has been called.
 */
#include "accounting/set_econ_def_form.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_ref_edit.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace accounting {

namespace {

const QString kSection = QStringLiteral("SetEconDef");
const QString kCaption = QStringLiteral("Диалог");

// The presets of the installation the dialog was made for, unless the
// settings name others.
int preset(const char *key, int fallback)
{
    // Without a settings object the fallback is the answer, so preset("cdSignDocum", 28) gives 28
    // and the dialog still opens filled.
    return shell::DBIni ? shell::DBIni->ReadInteger(kSection, QLatin1String(key), fallback) : fallback;
}

} // namespace

TSetEconDefForm::TSetEconDefForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SetEconDefForm"));
    setWindowTitle(QStringLiteral("Установка хоз. опер. по умолчанию"));
    auto *grid = new QGridLayout(this);
    FromDateE = new controls::TKivDateEdit(this);
    FromDateE->setObjectName(QStringLiteral("FromDateE"));
    ToDateE = new controls::TKivDateEdit(this);
    ToDateE->setObjectName(QStringLiteral("ToDateE"));
    grid->addWidget(new QLabel(QStringLiteral("Период с"), this), 0, 0);
    grid->addWidget(FromDateE, 0, 1);
    grid->addWidget(ToDateE, 0, 2);
    // Takes the member pointer by reference, so the new editor is stored in the form itself. The
    // caption is decoded as UTF-8 because it is Cyrillic; the names are plain Latin. The editor
    // spans columns 1 and 2 to line up with the two dates above it.
    const auto ref = [&](controls::TKivRefEdit *&edit, const char *name, const char *caption, const char *reference,
                         int row) {
        edit = new controls::TKivRefEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->SetReferenceName(QLatin1String(reference));
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
    };
    ref(ClientSelfRE, "ClientSelfRE", "Подразделение 1", "FirmRef", 1);
    ref(ClientSelf2RE, "ClientSelf2RE", "Подразделение 2", "FirmRef", 2);
    ref(SignDocumRE, "SignDocumRE", "Тип документа", "SignDocumRef", 3);
    ref(SignDocum2RE, "SignDocum2RE", "Тип документа 2", "SignDocumRef", 4);
    auto *buttons = new QHBoxLayout;
    SetBtn = new QPushButton(QStringLiteral("Проставить хоз. опер."), this);
    SetBtn->setObjectName(QStringLiteral("SetBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch(1);
    buttons->addWidget(SetBtn);
    buttons->addWidget(CloseBtn);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // With no session variables the period is left as the date editors start out, and the user has
    // to enter it.
    if (shell::StoreVars) {
        FromDateE->SetDate(detail::toDays(detail::sessionDate(shell::StoreVars->StartDate())));
        ToDateE->SetDate(detail::toDays(detail::sessionDate(shell::StoreVars->StopDate())));
    }
    ClientSelfRE->SetKey(preset("cdClientSelf", 3020));
    ClientSelf2RE->SetKey(preset("cdClientSelf2", 3021));
    SignDocumRE->SetKey(preset("cdSignDocum", 28));
    SignDocum2RE->SetKey(preset("cdSignDocum2", 2));

    // The click goes through ui::guarded, as an exception must not travel back into Qt's signal
    // dispatch. The bool result is dropped here; it matters to direct callers.
    connect(SetBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SetBtnClick(); }, this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for whole dates and the firms' and types' names.
    resize(std::max(sizeHint().width(), 560), sizeHint().height());
}

TSetEconDefForm::~TSetEconDefForm() = default;

// Checks the input, runs the procedure, then reports. True means that the procedure was run, not
// that it succeeded: a run that returns no row shows an error and still gives true.
bool TSetEconDefForm::SetBtnClick()
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Key 0 stands for an empty field. One department is enough, and the other then goes to the
    // procedure as 0. The document types are passed on unchecked, so both may be 0.
    if (ClientSelfRE->Key() == 0 && ClientSelf2RE->Key() == 0) {
        dialogs.MessageBox(kCaption, QStringLiteral("Должно быть задано хотя бы одно подразделение"),
                           ui::MessageKind::Warning, {ui::Button::Ok});
        return false;
    }
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Query q(db);
    q.setSQL(QStringLiteral("select flOK from SET_ECONOMYDEFS (:FromDate, :ToDate, :cdClientSelf, :cdClientSelf2, "
                            ":cdSignDocum, :cdSignDocum2) order by flOK"));
    q.ParamByName(QStringLiteral("FromDate")).setValue(detail::fromDays(FromDateE->GetDate()), data::FieldType::Date);
    q.ParamByName(QStringLiteral("ToDate")).setValue(detail::fromDays(ToDateE->GetDate()), data::FieldType::Date);
    q.ParamByName(QStringLiteral("cdClientSelf")).setValue(ClientSelfRE->Key());
    q.ParamByName(QStringLiteral("cdClientSelf2")).setValue(ClientSelf2RE->Key());
    q.ParamByName(QStringLiteral("cdSignDocum")).setValue(SignDocumRE->Key());
    q.ParamByName(QStringLiteral("cdSignDocum2")).setValue(SignDocum2RE->Key());
    // Both results live outside the lambda because the message is chosen after the transaction has
    // ended.
    bool rows = false;
    int made = 0;
    // The procedure writes operations: it runs in a transaction of its own.
    detail::inTransaction(db, [&] {
        // Opened as a select, since the procedure hands back rows. The first row alone is read,
        // and with the ascending order that is the smallest flOK: rows 3 and 5 would give 3.
        q.Open();
        rows = q.Active() && !q.IsEmpty();
        if (rows)
            made = q.FieldByName(QStringLiteral("FLOK"))->AsInteger();
        // The cursor is closed while its transaction is still running, after the value has been
        // copied out.
        q.Close();
    });
    // A run over documents that have their operations already must not read as if it did something.
    QString text;
    // No row at all counts as a failure. A count of 12 is reported as 12 operations made, while 0
    // falls through to the last text.
    if (!rows)
        text = QStringLiteral("При простановке хоз. опер. произошла ошибка.");
    else if (made > 0)
        text = QStringLiteral("Простановка хоз. опер. произошла. Проставлено хоз. операций: %1.").arg(made);
    else
        text = QStringLiteral("Проставлять нечего: за период нет документов без хоз. операций, к которым подходят "
                              "хоз. операции по умолчанию.");
    dialogs.MessageBox(kCaption, text, rows ? ui::MessageKind::Information : ui::MessageKind::Error, {ui::Button::Ok});
    return true;
}

void RunSetEconDefReport()
{
    // The form lives on the stack without a parent; exec blocks until it is closed, and its child
    // widgets go with it on return.
    TSetEconDefForm form;
    form.exec();
}

void RegisterSetEconDef()
{
    // The registry wants a callable with arguments and a result, so the arguments are ignored and
    // an empty variant is returned.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("RunSetEconDefReport"), [](const QVariantList &) {
        RunSetEconDefReport();
        return QVariant();
    });
}

} // namespace accounting
