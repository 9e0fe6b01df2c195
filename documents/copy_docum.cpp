/*
 * Copies documents from one firm to another through the stored procedure COPY_DOCUM, or first
 * lists those that match. RunCopyDocum loops over RunCopyDocumOnce, which shows the parameter
 * dialog and then either runs the copy or opens the list, from where the copy can be started too.
 * One TCopyDocumParams travels through all of it and keeps the last input for the next round; in
 * it a key of 0 means no restriction, and Show also carries the user's cancel back to the loop.
 * The copy stays in an open transaction until the user confirms the reported counts.
 */
#include "documents/copy_docum.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "documents/grid_columns.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace documents {

namespace {

// The joins are inner ones, so a document whose type, firm or client code has no row in its
// reference is left out of the list. The text ends with a line break because CopyDocumListSql adds
// its WHERE directly.
const QString kCopyListColumns =
    QStringLiteral("SELECT D.cdDocum, D.DocNumber, D.DocDate, D.UserName, D.SummaDocum, D.NDS, D.NDS_P,\n"
                   "  S.Name SignDocum, C.Client Client, F.Client ClientSelf\n"
                   "FROM DocumRef D\n"
                   "JOIN SignDocumRef S ON S.cdSignDocum = D.cdSignDocum\n"
                   "JOIN ClientRef F ON F.cdClient = D.cdClientSelf\n"
                   "JOIN ClientRef C ON C.cdClient = D.cdClient\n");

// Offers the start or the end of the stored working period. Without StoreVars, or when its text is
// not a date, today is taken, so the dialog opens with a valid date in either case.
QDate copyPeriodDate(bool start)
{
    if (!shell::StoreVars)
        return QDate::currentDate();
    const std::optional<double> date =
        rtl::tryStrToDate(start ? shell::StoreVars->StartDate() : shell::StoreVars->StopDate());
    return date ? rtl::dateOf(*date) : QDate::currentDate();
}

controls::TKivRefEdit *copyRefEdit(QWidget *parent, const char *name, const QString &reference, int key)
{
    auto *e = new controls::TKivRefEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetReferenceName(reference);
    // The box lays its parts out itself and asks the form for no width: a
    // firm's or a document type's name shows whole.
    e->setMinimumWidth(420);
    // A key of 0 means nothing chosen: the box is left empty, which the form's captions explain as
    // "any".
    if (key != 0)
        e->SetKey(key);
    return e;
}

} // namespace

// The text begins with a space because it is put straight after a document or record number. Code
// 0 and codes not listed give an empty string, so the sentence simply ends at the number.
QString CopyDocumReason(int Code)
{
    switch (Code) {
    case -1:
        return QStringLiteral(" по причине: Ошибка редактирования нулевого кода");
    case -2:
        return QStringLiteral(" по причине: Нет заданного количества");
    case -3:
        return QStringLiteral(" по причине: Нет права");
    default:
        return {};
    }
}

// The counts are reported in any case; a second message follows when either error code is set.
// With DocumErrCode -3 and cdDocumErr 512 it ends in "№ 512 по причине: Нет права". With just
// MoveErrCode set, document 512 is named without a reason, and the Movelist record follows with
// its own.
QStringList CopyDocumMessages(const TCopyDocumResult &Result)
{
    QStringList messages{QStringLiteral("Было скопировано ") + QString::number(Result.DocumCount)
                         + QStringLiteral(" документов и ") + QString::number(Result.MoveCount)
                         + QStringLiteral(" записей Movelist'a")};
    if (Result.DocumErrCode != 0 || Result.MoveErrCode != 0) {
        QString stop = QStringLiteral(" Копирование было остановлено на документе № ")
                       + QString::number(Result.cdDocumErr) + CopyDocumReason(Result.DocumErrCode);
        if (Result.MoveErrCode != 0)
            stop += QStringLiteral(", записи Movelist'a № ") + QString::number(Result.cdMoveErr)
                    + CopyDocumReason(Result.MoveErrCode);
        messages << stop;
    }
    return messages;
}

// Runs the copy and lets the user judge it before it counts. The return value tells whether the
// copy was committed, which CopyBtnClick uses to decide on rereading its list.
bool RunCopyDocumProc(const TCopyDocumParams &Params)
{
    data::Connection &db = shell::DrugDataModule->MainBase();
    // Opened before the procedure runs, so that everything it writes can be taken back as one. It
    // stays open while the messages and the question below are on the screen.
    data::Transaction tr(db);
    data::StoredProc proc(db);
    proc.setStoredProcName(QStringLiteral("COPY_DOCUM"));
    proc.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(Params.cdDocum);
    proc.ParamByName(QStringLiteral("FROMDATE")).setAsDateTime(rtl::toDate(Params.FromDate));
    proc.ParamByName(QStringLiteral("TODATE")).setAsDateTime(rtl::toDate(Params.ToDate));
    proc.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(Params.cdClientSelf);
    proc.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(Params.cdClient);
    proc.ParamByName(QStringLiteral("CDSIGNDOCUM")).setAsInteger(Params.cdSignDocum);
    proc.ParamByName(QStringLiteral("CDCLIENTSELFTO")).setAsInteger(Params.cdClientSelfTo);
    proc.ParamByName(QStringLiteral("WHATTODO")).setAsInteger(Params.WhatToDo);
    proc.ParamByName(QStringLiteral("FLACTIVATEDOUT")).setAsInteger(Params.flActivatedOut);
    proc.ParamByName(QStringLiteral("CDDOCUMMORETHEN")).setAsInteger(0);
    proc.ExecProc();
    // The results are output parameters of the same procedure, so they can be read only after
    // ExecProc.
    const auto out = [&](const char *name) { return proc.ParamByName(QLatin1String(name)).AsInteger(); };
    TCopyDocumResult result;
    result.DocumCount = out("DOCUMCOUNT");
    result.MoveCount = out("MOVECOUNT");
    result.DocumErrCode = out("DOCUMERRCODE");
    result.cdDocumErr = out("CDDOCUMERR");
    result.MoveErrCode = out("MOVEERRCODE");
    result.cdMoveErr = out("CDMOVEERR");
    ui::DialogService &dialogs = ui::DialogService::instance();
    for (const QString &message : CopyDocumMessages(result))
        dialogs.ShowMessage(message);
    // Asked also when the procedure reported an error code: the messages above have told how far
    // it got, and the user decides whether that is kept. An answer other than Ok rolls everything
    // back.
    if (dialogs.MessageDlg(QStringLiteral("Сохранить изменения?"), ui::MessageKind::Plain,
                           {ui::Button::Ok, ui::Button::Cancel}, ui::Button::Ok)
        != ui::Button::Ok) {
        tr.rollback();
        return false;
    }
    tr.commit();
    return true;
}

// Fills the controls from Params, so a repeated round starts with the previous input. Params() is
// the way back; a new field needs a line in both, or it loses its value between rounds.
TCopyDocumDialog::TCopyDocumDialog(const TCopyDocumParams &Params, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyDocumDialog"));
    setWindowTitle(QStringLiteral("Копирование документов"));
    auto *layout = new QVBoxLayout(this);
    auto *modes = new QHBoxLayout;
    CopyRB = new QRadioButton(QStringLiteral("Скопировать"), this);
    CopyRB->setObjectName(QStringLiteral("CopyRB"));
    ShowRB = new QRadioButton(QStringLiteral("Показать документы"), this);
    ShowRB->setObjectName(QStringLiteral("ShowRB"));
    (Params.Show == 1 ? ShowRB : CopyRB)->setChecked(true);
    modes->addWidget(CopyRB);
    modes->addWidget(ShowRB);
    layout->addLayout(modes);
    auto *form = new QFormLayout;
    const auto dateEdit = [&](const char *name, const QDate &date) {
        auto *e = new QDateEdit(date, this);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    };
    FromDateE = dateEdit("FromDateE", Params.FromDate);
    ToDateE = dateEdit("ToDateE", Params.ToDate);
    form->addRow(QStringLiteral("С"), FromDateE);
    form->addRow(QStringLiteral("По"), ToDateE);
    FirmE = copyRefEdit(this, "FirmE", QStringLiteral("FirmRef"), Params.cdClientSelf);
    ClientE = copyRefEdit(this, "ClientE", QStringLiteral("ClientRef"), Params.cdClient);
    SignDocumE = copyRefEdit(this, "SignDocumE", QStringLiteral("SignDocumRef"), Params.cdSignDocum);
    FirmToE = copyRefEdit(this, "FirmToE", QStringLiteral("FirmRef"), Params.cdClientSelfTo);
    form->addRow(QStringLiteral("Из фирмы (пусто: любой)"), FirmE);
    form->addRow(QStringLiteral("Клиент (пусто: любой)"), ClientE);
    form->addRow(QStringLiteral("Тип документа (пусто: любой)"), SignDocumE);
    form->addRow(QStringLiteral("В фирму"), FirmToE);
    HeadersOnlyCB = new QCheckBox(QStringLiteral("Только заголовки"), this);
    HeadersOnlyCB->setObjectName(QStringLiteral("HeadersOnlyCB"));
    HeadersOnlyCB->setChecked(Params.WhatToDo == 1);
    ActivatedOutCB = new QCheckBox(QStringLiteral("Расходные в своём состоянии"), this);
    ActivatedOutCB->setObjectName(QStringLiteral("ActivatedOutCB"));
    ActivatedOutCB->setChecked(Params.flActivatedOut == 1);
    form->addRow(HeadersOnlyCB);
    form->addRow(ActivatedOutCB);
    DocumE = new QLineEdit(QString::number(Params.cdDocum), this);
    DocumE->setObjectName(QStringLiteral("DocumE"));
    // Limits typing to digits that fit a non-negative int, up to 2147483647, the range Params()
    // can read back with toInt.
    DocumE->setValidator(new QIntValidator(0, 2147483647, DocumE));
    form->addRow(QStringLiteral("Код документа (0: все)"), DocumE);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    // accept is virtual, so Ok reaches the override below with its checks, although the base class
    // is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TCopyDocumParams TCopyDocumDialog::Params() const
{
    TCopyDocumParams p;
    p.Show = ShowRB->isChecked() ? 1 : 0;
    p.FromDate = FromDateE->date();
    p.ToDate = ToDateE->date();
    p.cdClientSelf = FirmE->Key();
    p.cdClient = ClientE->Key();
    p.cdSignDocum = SignDocumE->Key();
    p.cdClientSelfTo = FirmToE->Key();
    p.WhatToDo = HeadersOnlyCB->isChecked() ? 1 : 0;
    p.flActivatedOut = ActivatedOutCB->isChecked() ? 1 : 0;
    // An emptied field gives 0 from toInt, the same as a typed 0: all documents.
    p.cdDocum = DocumE->text().trimmed().toInt();
    return p;
}

// Closes the dialog only when the input can be used. Each refusal returns without calling the base
// accept, so the dialog stays open with what was typed.
void TCopyDocumDialog::accept()
{
    const TCopyDocumParams p = Params();
    ui::DialogService &dialogs = ui::DialogService::instance();
    // The two checks on the target firm concern copying and are skipped when the documents are
    // only to be shown.
    if (p.Show == 0 && p.cdClientSelfTo == 0) {
        dialogs.ErrorBox(QStringLiteral("Не задана фирма, в которую копировать"));
        return;
    }
    // An empty source firm is 0 and the target is known not to be 0 by now, so "from any firm"
    // passes; 7 to 7 is refused.
    if (p.Show == 0 && p.cdClientSelfTo == p.cdClientSelf) {
        dialogs.ErrorBox(QStringLiteral("Фирма, в которую копировать, совпадает с исходной"));
        return;
    }
    // Equal dates are allowed and mean a period of one day. This applies to both modes.
    if (p.FromDate > p.ToDate) {
        dialogs.ErrorBox(QStringLiteral("Начало периода позже его конца"));
        return;
    }
    QDialog::accept();
}

// A document code overrides all the other conditions, the period included. Otherwise the period is
// fixed and a condition is added per key that is not 0: with cdSignDocum 5 and no firm or client,
// a single AND on the type is added. Values go in as named parameters, which TCopyDocumListDialog
// has to set.
QString CopyDocumListSql(const TCopyDocumParams &Params)
{
    if (Params.cdDocum != 0)
        return kCopyListColumns + QStringLiteral("WHERE D.cdDocum = :cdDocum\nORDER BY D.DocDate, D.cdDocum");
    QString sql = kCopyListColumns + QStringLiteral("WHERE D.DocDate BETWEEN :FromDate AND :ToDate AND D.cdDocum <> 0");
    if (Params.cdSignDocum != 0)
        sql += QStringLiteral("\n  AND D.cdSignDocum = :cdSignDocum");
    if (Params.cdClientSelf != 0)
        sql += QStringLiteral("\n  AND D.cdClientSelf = :cdClientSelf");
    if (Params.cdClient != 0)
        sql += QStringLiteral("\n  AND D.cdClient = :cdClient");
    return sql + QStringLiteral("\nORDER BY D.DocDate, D.cdDocum");
}

TCopyDocumListDialog::TCopyDocumListDialog(const TCopyDocumParams &Params, QWidget *parent)
    : QDialog(parent)
    , m_params(Params)
{
    setObjectName(QStringLiteral("CopyDocumL"));
    setWindowTitle(QStringLiteral("Документы для копирования"));
    resize(900, 500);
    ListQ = new controls::TKivQuery(shell::DrugDataModule->MainBase(), this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setSQL(CopyDocumListSql(Params));
    // The same tests as in CopyDocumListSql, and they must stay the same: a parameter exists in
    // the query only if its condition was written, and one that was written must get a value.
    if (Params.cdDocum != 0) {
        ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Params.cdDocum);
    } else {
        ListQ->ParamByName(QStringLiteral("FromDate")).setAsDateTime(rtl::toDate(Params.FromDate));
        ListQ->ParamByName(QStringLiteral("ToDate")).setAsDateTime(rtl::toDate(Params.ToDate));
        if (Params.cdSignDocum != 0)
            ListQ->ParamByName(QStringLiteral("cdSignDocum")).setAsInteger(Params.cdSignDocum);
        if (Params.cdClientSelf != 0)
            ListQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(Params.cdClientSelf);
        if (Params.cdClient != 0)
            ListQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(Params.cdClient);
    }
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("Копировать"), this);
    copy->setObjectName(QStringLiteral("EditBtn"));
    // The guard keeps an exception from the database inside the click, as Qt doesn't support
    // exceptions leaving a slot.
    connect(copy, &QPushButton::clicked, this, [this] { ui::guarded([this] { CopyBtnClick(); }, this); });
    auto *del = new QPushButton(QStringLiteral("Удалить"), this);
    del->setObjectName(QStringLiteral("DelBtn"));
    connect(del, &QPushButton::clicked, this, [this] { ui::guarded([this] { DelBtnClick(); }, this); });
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(copy);
    bar->addWidget(del);
    bar->addStretch();
    bar->addWidget(close);
    layout->addLayout(bar);
    ListGR = new controls::TKivDBGrid(this);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    // The field names are those of the select list, aliases included: SIGNDOCUM, CLIENTSELF and
    // CLIENT are the joined names, not codes. Renaming an alias there means changing it here.
    ListGR->SetColumns(gridColumns({
        {"CDDOCUM", "Код", "", true, true},
        {"DOCNUMBER", "№ Док", "", true, true},
        {"DOCDATE", "Дата", "", true, true},
        {"SIGNDOCUM", "Тип док", "", true, true},
        {"CLIENTSELF", "Реквиз", "", true, true},
        {"CLIENT", "Клиент", "", true, true},
        {"SUMMADOCUM", "Сумма", ",0.00", true, true},
        {"NDS", "НДС", ",0.00", true, true},
        {"NDS_P", "НДС%", "", true, true},
        {"USERNAME", "Создал", "", true, true},
    }));
    layout->addWidget(ListGR, 1);
    // Opened last, with all parameters set and the grid already attached. An error here leaves the
    // constructor, and the guard in RunCopyDocum takes it.
    ListQ->Open();
}

// Copies by the parameters the list was made with, so the row the user stands on makes no
// difference. After a commit the list is read again, since the new documents may fall under its
// conditions; after a rollback nothing has changed and it is left alone.
void TCopyDocumListDialog::CopyBtnClick()
{
    if (!RunCopyDocumProc(m_params))
        return;
    // Remembered before the query is reopened, to return to the same document. An empty list gives
    // an invalid value, as there is no row to read.
    const QVariant here = ListQ->IsEmpty() ? QVariant() : ListQ->FieldByName(QStringLiteral("cdDocum"))->Value();
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("cdDocum"), here);
}

// Unlike the copy, this concerns the current row alone. The first test keeps the key from being
// read when there is no row.
void TCopyDocumListDialog::DelBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    shell::DeleteDocum(ListQ->FieldByName(QStringLiteral("cdDocum"))->AsInteger(), true, ListQ);
}

// Params goes in as the dialog's starting values and comes out as what the user entered. The
// result tells that the dialog was accepted, not that something was copied: a copy rolled back at
// the question also gives true.
bool RunCopyDocumOnce(TCopyDocumParams &Params)
{
    TCopyDocumDialog dialog(Params);
    if (dialog.exec() != QDialog::Accepted) {
        // Marks the cancel for RunCopyDocum, which looks at Show and not at the result. The other
        // fields keep their values.
        Params.Show = -1;
        return false;
    }
    // Stored before the work starts, so the input survives an exception from the copy and is
    // offered again.
    Params = dialog.Params();
    if (Params.Show == 0) {
        RunCopyDocumProc(Params);
    } else if (Params.Show == 1) {
        TCopyDocumListDialog list(Params);
        list.exec();
    }
    return true;
}

// Starts from the working period and goes round until the dialog is cancelled or the repeat
// question is declined. params lives outside the loop, which is what carries the entries from one
// round to the next.
void RunCopyDocum()
{
    TCopyDocumParams params;
    params.FromDate = copyPeriodDate(true);
    params.ToDate = copyPeriodDate(false);
    for (;;) {
        // A failed copy is shown and rolled back; the user may still repeat.
        ui::guarded([&] { RunCopyDocumOnce(params); }, nullptr);
        // Tested before the question, so a cancelled dialog ends at once. After a failed copy Show
        // still holds 0 from the dialog, and the question is asked.
        if (params.Show == -1)
            return;
        if (ui::DialogService::instance().MessageDlg(QStringLiteral("Хотите повторить?"), ui::MessageKind::Plain,
                                                     {ui::Button::Ok, ui::Button::Cancel}, ui::Button::Ok)
            != ui::Button::Ok)
            return;
    }
}

} // namespace documents
