/*
 * Leads an administrator through deleting a firm: FormShow checks rights and opens a second
 * connection, then the buttons switch triggers off, delete, and switch them on again. That
 * connection, m_work, runs the deletion's SQL, while the main one has its open work committed and
 * lends its parameters, user and attachment number. m_triggersOff ties the steps together:
 * SetTriggersOff sets the buttons by it, ExecBtnClick demands it, and closing is refused while it
 * is set. The deletion's transaction is apart from the trigger switches, so rolling it back leaves
 * the triggers off until ActivateBtnClick succeeds.
 */
#include "desk/delete_client_f.h"

#include "desk/login.h"

#include "controls/kiv_ref_edit.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/log_file.h"
#include "shell/services/store_vars.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace shell {

namespace {

// Shared by setDeleteClientRunner and ShowDeleteClient. Being a local static it is built on first
// use; while empty, the window runs as a plain modal dialog.
std::function<void(TDeleteClientF &)> &runner()
{
    static std::function<void(TDeleteClientF &)> run;
    return run;
}

ui::DialogService &dialogs()
{
    return ui::DialogService::instance();
}

// The clients the system itself relies on.
bool isFixedClient(int cdClient)
{
    // The range covers 1004, 1005 and 1006; 1003 is not in it and passes.
    return cdClient == 0 || cdClient == 1002 || (cdClient >= 1004 && cdClient <= 1006);
}

// Hides the wait window however the step ends.
struct WaitShown
{
    explicit WaitShown(const QString &text) { dialogs().ShowWait(text); }
    ~WaitShown() { dialogs().HideWait(); }
    WaitShown(const WaitShown &) = delete;
    WaitShown &operator=(const WaitShown &) = delete;
};

} // namespace

TDeleteClientF::TDeleteClientF(data::Connection &mainBase, QWidget *parent)
    : QDialog(parent)
    , m_mainBase(mainBase)
{
    setObjectName(QStringLiteral("DeleteClientF"));
    setWindowTitle(QStringLiteral("Удаление фирм (клиентов, подразделений)"));
    auto *layout = new QVBoxLayout(this);
    ClientRef = new controls::TKivRefEdit(this);
    ClientRef->setObjectName(QStringLiteral("ClientRef"));
    ClientRef->SetCaption(QStringLiteral("Клиент:"));
    ClientRef->SetReferenceName(QStringLiteral("ClientRef"));
    ClientRef->setMinimumWidth(360);
    layout->addWidget(ClientRef);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // QDialog lets Enter press an auto-default button; with this off, Enter in the client
        // field starts neither a deletion nor a trigger switch.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    DeactivateBtn = button("DeactivateBtn", "Деактивизировать триггера");
    ExecBtn = button("ExecBtn", "Удалить");
    ActivateBtn = button("ActivateBtn", "Активизировать триггера");
    layout->addLayout(buttons);

    auto *times = new QGridLayout;
    const auto timeEdit = [this, times](const char *name, const char *caption, int row) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        times->addWidget(label, row, 0);
        times->addWidget(edit, row, 1);
        return edit;
    };
    TimeFromE = timeEdit("TimeFromE", "Начало:", 0);
    TimeToE = timeEdit("TimeToE", "Окончание:", 1);
    layout->addLayout(times);

    CloseBtn = new QPushButton(QStringLiteral("В&ыход"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoDefault(false);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);

    ExecBtn->setEnabled(false);
    ActivateBtn->setEnabled(false);
    connect(DeactivateBtn, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { DeactivateBtnClick(); }, this); });
    connect(ActivateBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ActivateBtnClick(); }, this); });
    connect(ExecBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ExecBtnClick(); }, this); });
    connect(CloseBtn, &QPushButton::clicked, this, &TDeleteClientF::reject);
}

// Defined here because unique_ptr needs the complete Connection type to delete it, and the header
// only declares it.
TDeleteClientF::~TDeleteClientF() = default;

// Records the state and sets the buttons, without touching the database: either DeactivateBtn is
// enabled, or ExecBtn and ActivateBtn are. Callers must pass what the database really holds, since
// closing and deleting are decided by this flag.
void TDeleteClientF::SetTriggersOff(bool Off)
{
    m_triggersOff = Off;
    DeactivateBtn->setEnabled(!Off);
    ExecBtn->setEnabled(Off);
    ActivateBtn->setEnabled(Off);
}

void TDeleteClientF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The zero timer lets showing finish and the event loop take over before a question opens or
    // the window closes. With this as its context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Stays false when FormShow throws, so a failed preparation closes the window just as a
        // refusal does.
        bool stay = false;
        ui::guarded([this, &stay] { stay = FormShow(); }, this);
        if (!stay)
            done(QDialog::Rejected);
    });
}

bool TDeleteClientF::FormShow()
{
    if (!isAdminGroup()) {
        dialogs().ErrorBox(QStringLiteral("Удаление фирм доступно только администраторам"));
        return false;
    }
    const ui::Button answer = dialogs().MessageDlg(
        QStringLiteral("Внимание!!!\nДля выполнения данной операции необходимо произвести отключение всех "
                       "пользователей от БД.\nПродолжить?"),
        ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No}, ui::Button::No);
    if (answer != ui::Button::Yes)
        return false;
    // Work the main connection still holds open is kept, not lost.
    if (m_mainBase.InTransaction())
        m_mainBase.Commit();
    openWork();
    const DeleteClientChecks::TriggerStates states = DeleteClientChecks(*m_work).readTriggers();
    // The list is the older databases' triggers; this database keeps its
    // rests and links by its own, which the deletion leaves on. One line
    // says so, not one a trigger.
    if (!states.missing.isEmpty())
        WriteLog(QStringLiteral("Удаление фирм: переключаются триггеры, которые есть в базе данных (%1 из %2)")
                     .arg(states.present.size())
                     .arg(DeleteClientChecks::triggers().size()));
    m_triggers = states.present;
    // A trigger left off by an earlier run (a crash, a failed activation)
    // keeps the window off until all are on again.
    SetTriggersOff(!states.inactive.isEmpty());
    return true;
}

// The window's own attachment: the same login in the role that may switch
// triggers and see every attachment. The main connection never takes it.
void TDeleteClientF::openWork()
{
    // Kept so that othersRefuse can leave the program's own main connection out of the count.
    m_mainAttachment = DeleteClientChecks::attachmentId(m_mainBase);
    // Built in a local and moved to m_work at the end: if Open or ShareSessionUser throws, m_work
    // stays null and the button handlers do nothing.
    auto work = std::make_unique<data::Connection>();
    data::ConnectionParams params = m_mainBase.params();
    params.role = QStringLiteral("RDB$ADMIN");
    work->setParams(params);
    work->Open();
    // The database's own checks see the same user as the main connection.
    ShareSessionUser(m_mainBase, *work);
    m_work = std::move(work);
}

// Asks the database anew at each call, because somebody may attach while the window is open. An
// unknown count is refused too, and the refusal has already been shown when this returns true.
bool TDeleteClientF::othersRefuse()
{
    const QString refusal =
        DeleteClientChecks::attachmentsRefusal(DeleteClientChecks(*m_work).otherAttachments(m_mainAttachment));
    if (refusal.isEmpty())
        return false;
    dialogs().ErrorBox(refusal);
    return true;
}

void TDeleteClientF::runTriggerScript(bool active)
{
    const QString state = active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE");
    // Switching off is all or nothing; switching on goes trigger by trigger,
    // so that one failure leaves the others on.
    if (!active)
        m_work->StartTransaction();
    try {
        // A trigger name cannot be a statement parameter, so it is joined into the text: a name T
        // gives ALTER TRIGGER T INACTIVE.
        for (const QString &name : m_triggers)
            m_work->ExecSQL(QStringLiteral("ALTER TRIGGER ") + name + state);
        if (!active)
            m_work->Commit();
    } catch (...) {
        if (m_work->InTransaction())
            m_work->Rollback();
        throw;
    }
}

void TDeleteClientF::DeactivateBtnClick()
{
    if (m_work && !othersRefuse())
        switchTriggers(false);
}

// Does not ask about other users: the triggers must be able to come back on whoever is attached,
// or the window could not close.
void TDeleteClientF::ActivateBtnClick()
{
    if (m_work)
        switchTriggers(true);
}

void TDeleteClientF::switchTriggers(bool active)
{
    try {
        // wait lives inside the try, so the wait window is gone before the error box opens.
        const WaitShown wait(active ? QStringLiteral("Активация триггеров.")
                                    : QStringLiteral("Деактивация триггеров."));
        runTriggerScript(active);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Удаление фирм: ") + QString::fromUtf8(e.what()));
        dialogs().ErrorBox(active ? QStringLiteral("Ошибка при активации триггеров!!!")
                                  : QStringLiteral("Ошибка при деактивации триггеров!!!"));
        // A failure keeps the former state. After a failed activation active is true, so the
        // window stays locked with the triggers off; after a failed deactivation it is false and
        // the triggers count as on, their transaction having been rolled back.
        SetTriggersOff(active);
        return;
    }
    SetTriggersOff(!active);
}

void TDeleteClientF::ExecBtnClick()
{
    if (!m_work || !m_triggersOff)
        return;
    const int cdClient = ClientRef->Key();
    // Key 0 with no text means nothing was chosen and ends silently; key 0 with a text goes on to
    // the refusal below.
    if (cdClient == 0 && ClientRef->Text().isEmpty())
        return;
    if (isFixedClient(cdClient)) {
        dialogs().ErrorBox(QStringLiteral("Этот клиент нужен системе, удалить его нельзя."));
        return;
    }
    if (StoreVars && cdClient == StoreVars->cdClientSelf()) {
        dialogs().ErrorBox(QStringLiteral("Текущую фирму удалить нельзя."));
        return;
    }
    // Asked again although deactivation asked before: the triggers may have been off for long,
    // even since an earlier run.
    if (othersRefuse())
        return;

    data::Query kind(*m_work);
    kind.setSQL(QStringLiteral("select S.SignClient, C.cdSignClient, C.cdClientParent from ClientRef C "
                               "join SignClientRef S on S.cdSignClient = C.cdSignClient where C.cdClient = :K"));
    kind.ParamByName(QStringLiteral("K")).setAsInteger(cdClient);
    kind.Open();
    // The join is an inner one, so a client whose cdSignClient has no row in SignClientRef also
    // ends here.
    if (kind.IsEmpty()) {
        dialogs().ErrorBox(QStringLiteral("Клиент не найден."));
        return;
    }
    QString message = QStringLiteral("Удаляется ") + kind.Fields(0)->AsString().toLower() + QLatin1Char('\n');
    // Only for cdSignClient 4 does the message get the parent's name, on a line between the kind
    // and the client's own text.
    if (kind.Fields(1)->AsInteger() == 4) {
        data::Query parent(*m_work);
        parent.setSQL(QStringLiteral("select Client from ClientRef where cdClient = :K"));
        parent.ParamByName(QStringLiteral("K")).setAsInteger(kind.Fields(2)->AsInteger());
        parent.Open();
        if (!parent.IsEmpty())
            message += parent.Fields(0)->AsString() + QLatin1Char('\n');
    }
    kind.Close();
    message += ClientRef->Text();

    // One transaction of the window's own: an error anywhere rolls it back,
    // so nothing stays half deleted or holds locks.
    m_work->StartTransaction();
    try {
        {
            const WaitShown wait(message);
            data::StoredProc proc(*m_work);
            proc.setStoredProcName(QStringLiteral("DELETE_CLIENT"));
            proc.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(cdClient);
            TimeFromE->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
            proc.ExecProc();
            TimeToE->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        }
        // The deletion is still uncommitted here, and its transaction stays open while the
        // question waits. Any answer but Yes rolls it back.
        if (dialogs().Confirm(QStringLiteral("Удаление прошло успешно!!!\nСохранить результаты?")) == ui::Button::Yes) {
            const WaitShown wait(QStringLiteral("Изменения сохраняются."));
            m_work->Commit();
        } else {
            const WaitShown wait(QStringLiteral("Изменения откатываются."));
            m_work->Rollback();
        }
    } catch (const std::exception &e) {
        if (m_work->InTransaction())
            m_work->Rollback();
        WriteLog(QStringLiteral("Удаление фирм: ") + QString::fromUtf8(e.what()));
        dialogs().ErrorBox(QStringLiteral("Удаление не выполнено, изменения отменены.\n")
                           + QString::fromUtf8(e.what()));
    }
}

void TDeleteClientF::FormCloseQuery(bool &CanClose)
{
    CanClose = !m_triggersOff;
    if (!CanClose)
        dialogs().ShowMessage(QStringLiteral("Сначала активизируйте триггеры!!!"));
}

// Esc and CloseBtn both come through here, so neither can close the window while the triggers are
// off.
void TDeleteClientF::reject()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        QDialog::reject();
}

// Asks before the base class does, since QDialog::closeEvent calls reject, which would ask again.
// Refusing here ignores the event and shows the message once.
void TDeleteClientF::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void ShowDeleteClient()
{
    if (!DrugDataModule)
        throw std::logic_error("the firm deletion needs the data module");
    TDeleteClientF form(DrugDataModule->MainBase());
    if (runner())
        runner()(form);
    else
        form.exec();
}

void setDeleteClientRunner(std::function<void(TDeleteClientF &)> run)
{
    runner() = std::move(run);
}

} // namespace shell
