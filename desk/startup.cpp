/*
 * Carries the program from its command line to a running message loop, or to one report printed
 * without windows. RunProgramBody picks the mode from the number of arguments, gets a connection
 * through ProgramParts, opens the settings and fills the single StartupGlobals object.
 * PublishWorkingContext then copies that object into StoreVars and the globals the rest of the
 * program reads. Database questions go through StartupServices, so settings must be opened before
 * any option is read. The firm is settled last in reading the context, and without a usable firm
 * the message loop does not run.
 */
#include "desk/startup.h"

#include "core/installation_settings.h"
#include "desk/exception_hook.h"
#include "desk/login.h"
#include "desk/report_menus.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/system/mail_slot.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/installation.h"
#include "shell/services/log_file.h"
#include "shell/services/session_user.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>

namespace shell {

namespace {

// Start-up, the report worker and ReloadWorkingContext all open the settings under this one key,
// so they read the same set.
const QString kApplicationKey = QStringLiteral("ZOBRAN");
// Passed where a firm number is expected, for settings needed before the working firm is known:
// the stored firm itself and the client group.
constexpr int kSharedScope = 1004;

QString today()
{
    return rtl::dateToStr(rtl::toDate(QDate::currentDate()));
}

// Finds a value in "name=value" lines. The first matching line wins, the name is compared without
// regard to case, and only the first '=' separates, so "BankGlb=A=B" gives "A=B". A line starting
// with '=' has no name and is skipped. A missing name gives the same empty string as an empty
// value.
QString lookUp(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// The database's own answers to what start-up asks: the settings through the
// program's settings object DBIni (it picks the row for the session's user),
// the clients and rights through the data module.
class DatabaseServices : public StartupServices
{
public:
    explicit DatabaseServices(data::Connection &database)
        : m_database(database)
    {}

    void openSettings(const QString &applicationKey) override { CreateDBIni().Open(applicationKey, m_database.name()); }
    void closeSettings() override { FreeDBIni(); }

    QString getOptString(int firm, const QString &section, const QString &key, const QString &defaultValue) override
    {
        // The date is taken anew for each call, so a program left running past midnight asks with
        // the new day.
        return settings().GetOptString(firm, 0, today(), section, key, defaultValue);
    }

    void loadFormats(int firm) override
    {
        settings().LoadDateFormat(firm);
        settings().LoadDecimalSeparator(firm);
    }

    void setOptString(int firm, int user, const QString &userName, const QString &section, const QString &key,
                      const QString &value) override
    {
        settings().SetOptString(firm, user, userName, today(), QString(), 0, QString(), 0, section, key, value);
    }

    std::optional<ClientInfo> getClientInfo(int client) override
    {
        ClientInfo info;
        // Turns the success flag and output parameters into one optional, so a caller cannot use
        // the fields of a client that was not found.
        if (!GetClientInfo(client, info.name, info.sign, info.parent))
            return std::nullopt;
        return info;
    }

    QString readClientGroupName(int group) override
    {
        QString name;
        return ReadClientGroupName(group, name) ? name : QStringLiteral("Нет");
    }

    bool firmAllowed(int firm) override { return FirmAllowed(firm); }

    MainAccount getMainAccount(int firm) override
    {
        MainAccount account;
        // A firm without a main account gives account 0 and empty texts rather than an error,
        // which lets SettleFirm assign the result without a check.
        if (!GetMainAccount(firm, account.cdAccount, account.account, account.bank))
            return MainAccount{QVariant(0), QString(), QString()};
        return account;
    }

    // The firms list of the master data once it has filled the firm choice;
    // a plain modal list of the firms and warehouses in a program without it.
    std::optional<FirmChoice> chooseFirm(int currentFirm, const QString &reason) override
    {
        // A chooser that comes back here (start-up's own plain list, filled
        // into the hook) gets the plain list, not itself again.
        static bool choosing = false;
        // The flag breaks a loop. With the plain list in the hook, a call here goes to
        // views::ChooseFirm, from there to the lambda of PlainFirmChooser and back into this
        // method. The second entry finds choosing set and falls through to the list below. The
        // reason text is shown only by that list; the hook is not given it.
        if (views::HasFirmChooser() && !choosing) {
            choosing = true;
            // Clears the flag on every way out, an exception from the chooser included; a flag
            // left set would bypass the registered chooser from then on.
            struct Reset
            {
                ~Reset() { choosing = false; }
            } reset;
            const std::optional<views::ChosenFirm> chosen = views::ChooseFirm(currentFirm, nullptr);
            if (!chosen)
                return std::nullopt;
            return FirmChoice{chosen->cdClient, chosen->cdSignClient, chosen->ClientName, chosen->cdAccount,
                              chosen->cdClientParent};
        }
        data::Query query(m_database);
        // Signs 3 and 4 are the same two that firmIsUsable accepts, and client 0 is left out
        // because it stands for no firm there. Rights are not filtered here; ChooseAllowedFirm
        // checks them after the choice.
        query.setSQL(QStringLiteral("select cdClient, cdSignClient, Client, cdClientParent from ClientRef "
                                    "where cdSignClient in (3, 4) and cdClient <> 0 order by Client"));
        query.Open();
        // Runs parallel to the list widget: row n of the list is rows[n]. Sorting or filtering the
        // widget alone would return the wrong firm.
        std::vector<FirmChoice> rows;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("FirmChoiceForm"));
        dialog.setWindowTitle(QStringLiteral("Выбор фирмы (склада)"));
        auto *list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("FirmList"));
        // On the firm the user works with, so that Enter keeps it.
        int current = 0;
        for (; !query.Eof(); query.Next()) {
            // The account stays empty while the list is filled and is looked up after the dialog
            // for the chosen firm only, which saves a lookup for each row.
            rows.push_back(FirmChoice{query.Fields(0)->AsInteger(), query.Fields(1)->AsInteger(),
                                      query.Fields(2)->AsString(), QVariant(), query.Fields(3)->AsInteger()});
            list->addItem(rows.back().Client);
            if (rows.back().cdClient == currentFirm)
                current = static_cast<int>(rows.size()) - 1;
        }
        query.Close();
        if (!rows.empty())
            list->setCurrentRow(current);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        auto *layout = new QVBoxLayout(&dialog);
        if (!reason.isEmpty()) {
            auto *why = new QLabel(reason, &dialog);
            why->setObjectName(QStringLiteral("ReasonLabel"));
            why->setWordWrap(true);
            layout->addWidget(why);
        }
        layout->addWidget(list);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
        // An empty list has current row -1, so pressing OK on it counts as a cancel and rows.at is
        // not reached.
        if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
            return std::nullopt;
        FirmChoice choice = rows.at(static_cast<size_t>(list->currentRow()));
        choice.cdAccount = getMainAccount(choice.cdClient).cdAccount;
        return choice;
    }

    // Kept in the per-user key/value store, bound as a parameter.
    void registerComputerName(const QString &name) override
    {
        data::Query query(m_database);
        query.setSQL(QStringLiteral("execute procedure Set_Ini_Val('ZOBRAN', 'Computer', 'Name', :CompName)"));
        query.ParamByName(QStringLiteral("CompName")).setAsString(name);
        try {
            query.ExecSQL();
        } catch (const std::exception &e) {
            // The name only helps administrators see who works where: its
            // failure must not stop the program, but it is not hidden either.
            WriteLog(QStringLiteral("Имя компьютера не записано: ") + QString::fromUtf8(e.what()));
        }
    }

private:
    tDBIniFile &settings()
    {
        // DBIni exists only between openSettings and closeSettings. A read outside that span is a
        // programming error and is reported as such instead of dereferencing null.
        if (!DBIni)
            throw std::logic_error("settings read before they were opened");
        return *DBIni;
    }

    // Held by reference and not owned: the connection must outlive this object, also when it was
    // made through makeDatabaseServices.
    data::Connection &m_database;
};

} // namespace

// The thresholds are tested from the largest down, since five arguments would also pass the test
// for three. So 0 to 2 arguments give the connect dialog, 3 or 4 a direct login, and 5 or more a
// report worker.
StartMode startModeFor(int argumentCount)
{
    if (argumentCount >= 5)
        return StartMode::ReportWorker;
    if (argumentCount >= 3)
        return StartMode::CommandLineLogin;
    return StartMode::ConnectDialog;
}

// One object for the whole process, made on the first call; the interactive start and the report
// worker fill the same one.
StartupGlobals &startupGlobals()
{
    static StartupGlobals globals;
    return globals;
}

// Copies one way, from the start-up object to the places the program reads. A later change to g
// has no effect there until this is called again. Without StoreVars its title, dates and client
// numbers are skipped, while the plain globals are still set.
void PublishWorkingContext(const StartupGlobals &g)
{
    if (StoreVars) {
        StoreVars->Title = g.title;
        StoreVars->SetStartDate(g.startDate);
        StoreVars->SetStopDate(g.stopDate);
        StoreVars->SetcdClientSelf(g.cdClientSelf);
        StoreVars->SetcdClientGroup(g.cdClientGroup);
        StoreVars->SetcdClientFirm(g.cdClientSelfDep);
    }
    VodkaModeGlb = g.VodkaModeGlb;
    cdSignClientSelfGlb = g.cdSignClientSelfGlb;
    ClientSelfGlb = g.ClientSelfGlb;
    cdMoneyDefaultGlb = g.cdMoneyDefaultGlb;
    cdAccountClientGlb = rtl::Variant::fromQVariant(g.cdAccountClientGlb);
    cdAccountClientSelfGlb = rtl::Variant::fromQVariant(g.cdAccountClientSelfGlb);
    cdThingGroupGlb = g.cdThingGroupGlb;
    ThingGroupGlb = g.ThingGroupGlb;
    cdClientSelfParentGlb = g.cdClientSelfParentGlb;
    AliasNameGlb = g.AliasNameGlb;
    AccountGlb = g.AccountGlb;
    BankGlb = g.BankGlb;
    cdClientRoznicaGlb = g.cdClientRoznicaGlb;
    cdClientStoreGlb = g.cdClientStoreGlb;
    cdClientProductGlb = g.cdClientProductGlb;
    ClientProductGlb = g.ClientProductGlb;
    ClientGroupNameGlb = g.ClientGroupNameGlb;
}

// Strict on purpose of its callers: surrounding blanks are dropped, so " 7 " gives 7, but empty
// text, "12a" or a number too large for int throws with the text quoted.
int strToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(QStringLiteral("«%1» не является целым числом").arg(text).toStdString());
    return value;
}

// Fills the context from the message instead of the settings. A missing text key leaves an empty
// string, but a missing number throws through strToInt. Fields are assigned one by one, so after a
// throw g is partly filled and must not be published.
void ReadWorkerMessage(const QString &text, StartupGlobals &g)
{
    // "\r\n" stands first in the pattern so that a Windows line end counts as one break and not
    // two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    auto str = [&](const char *name) { return lookUp(lines, QLatin1String(name)); };
    auto num = [&](const char *name) { return strToInt(lookUp(lines, QLatin1String(name))); };
    g.startDate = str("StartDateGlb");
    g.stopDate = str("StopDateGlb");
    g.cdClientSelf = num("cdClientSelfGlb");
    g.cdClientSelfDep = g.cdClientSelf;
    g.cdSignClientSelfGlb = num("cdSignClientSelfGlb");
    g.ClientSelfGlb = str("ClientSelfGlb");
    g.cdMoneyDefaultGlb = num("cdMoneyDefaultGlb");
    g.cdAccountClientGlb = num("cdAccountClientGlb");
    g.cdAccountClientSelfGlb = num("cdAccountClientSelfGlb");
    g.cdThingGroupGlb = num("cdThingGroupGlb");
    g.ThingGroupGlb = str("ThingGroupGlb");
    g.cdClientSelfParentGlb = num("cdClientSelfParentGlb");
    g.AliasNameGlb = str("AliasNameGlb");
    g.AccountGlb = str("AccountGlb");
    g.BankGlb = str("BankGlb");
}

// The default travels as "1" or "0", so an unset key goes through the same parsing as a stored
// one. "True" or " да " gives true, "2" gives true, "0" gives false, and other text that is no
// number gives the default.
bool StartupServices::readBool(int firm, const QString &section, const QString &key, bool defaultValue)
{
    const QString value = getOptString(firm, section, key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
    const QString v = value.trimmed().toUpper();
    if (v == QLatin1String("TRUE") || v == QLatin1String("ДА"))
        return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : defaultValue;
}

// Forgiving where strToInt is strict: a stored text that is not an integer gives the default
// instead of stopping the start.
int StartupServices::getOptInteger(int firm, const QString &section, const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = getOptString(firm, section, key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

std::unique_ptr<StartupServices> makeDatabaseServices(data::Connection &database)
{
    return std::make_unique<DatabaseServices>(database);
}

// All three conditions are needed. Sign 3 with the right to the firm passes, but the same firm
// without the right fails, and number 0 fails whatever the other two say.
bool firmIsUsable(int sign, bool allowed, int firm)
{
    return (sign == 3 || sign == 4) && allowed && firm != 0;
}

// Gives the first obstacle in order. The missing firm comes first because the other messages quote
// its name. For example, firm 5 with sign 2 and no right is reported as neither firm nor
// warehouse. An empty result means no obstacle, and the plain list then shows no reason label.
QString firmPromptReason(int firm, int sign, bool allowed, const QString &name)
{
    if (firm == 0 || name.isEmpty())
        return QStringLiteral("Фирма по умолчанию не задана или не найдена. Выберите фирму.");
    if (sign != 3 && sign != 4)
        return QStringLiteral("«%1» не фирма и не склад. Выберите фирму.").arg(name);
    if (!allowed)
        return QStringLiteral("Нет права работать с фирмой по умолчанию «%1». Выберите фирму.").arg(name);
    return QString();
}

std::optional<FirmChoice> ChooseAllowedFirm(StartupServices &s, int currentFirm, const QString &reason)
{
    // The list shows every firm; the right to work with one is the user's own.
    std::optional<FirmChoice> choice;
    // Repeats until the user picks a permitted firm or cancels. A refused pick shows an error and
    // opens the choice again on the same current firm; a cancel ends the loop with an empty
    // optional.
    while ((choice = s.chooseFirm(currentFirm, reason)) && !s.firmAllowed(choice->cdClient))
        ui::DialogService::instance().ErrorBox(QStringLiteral("Нет права работать с фирмой «%1»").arg(choice->Client));
    return choice;
}

// Reads the scope, section and key that SettleFirm writes when the user keeps a choice as the
// default. An unset key means firm 1; a stored text that is no integer throws.
int ReadStoredFirm(StartupServices &s)
{
    return strToInt(
        s.getOptString(kSharedScope, QStringLiteral("General"), QStringLiteral("cdClient"), QStringLiteral("1")));
}

// Checks the firm in g and, if it cannot be used, has the user choose another. False means the
// user cancelled: g then still names the unusable firm, so callers must look at the result before
// letting work begin.
bool SettleFirm(StartupServices &s, StartupGlobals &g)
{
    // Cleared first so that a client not found fails firmIsUsable instead of passing with the sign
    // left by an earlier reading.
    g.cdSignClientSelfGlb = 0;
    const std::optional<ClientInfo> storedFirm = s.getClientInfo(g.cdClientSelf);
    if (const auto &firm = storedFirm) {
        g.ClientSelfGlb = firm->name;
        g.cdSignClientSelfGlb = firm->sign;
        g.cdClientSelfParentGlb = firm->parent;
    }

    bool chosen = true;
    const bool allowed = s.firmAllowed(g.cdClientSelf);
    if (!firmIsUsable(g.cdSignClientSelfGlb, allowed, g.cdClientSelf)) {
        if (const auto choice = ChooseAllowedFirm(s, g.cdClientSelf,
                                                  firmPromptReason(g.cdClientSelf, g.cdSignClientSelfGlb, allowed,
                                                                   storedFirm ? storedFirm->name : QString()))) {
            g.cdClientSelf = choice->cdClient;
            g.cdSignClientSelfGlb = choice->cdSignClient;
            g.ClientSelfGlb = choice->Client;
            g.cdAccountClientSelfGlb = choice->cdAccount;
            g.cdClientSelfParentGlb = choice->cdClientParent;
            // A question, answered yes or no.
            const ui::Button answer = ui::DialogService::instance().MessageDlg(
                QStringLiteral("Выбирать в дальнейшем данную фирму (склад) по умолчанию?"),
                ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::Yes);
            if (answer == ui::Button::Yes)
                s.setOptString(kSharedScope, cdClientUserGlb, CurrentUserFullName(), QStringLiteral("General"),
                               QStringLiteral("cdClient"), QString::number(choice->cdClient));
        } else {
            chosen = false;
        }
    }

    // Runs for a stored and a chosen firm alike and replaces the account taken from the choice, so
    // the account, its number and its bank come from the same lookup.
    const MainAccount account = s.getMainAccount(g.cdClientSelf);
    g.cdAccountClientSelfGlb = account.cdAccount;
    g.AccountGlb = account.account;
    g.BankGlb = account.bank;
    return chosen;
}

// Needs the settings open. The stored firm is read early because the money, format and client
// settings below are looked up by its number. A malformed firm, group or money number throws, and
// the return value is that of SettleFirm.
bool ReadWorkingContext(StartupServices &s, StartupGlobals &g)
{
    g.VodkaModeGlb = s.readBool(0, QStringLiteral("General"), QStringLiteral("VODKA"), false);
    g.cdClientSelf = ReadStoredFirm(s);
    // Copied before SettleFirm runs, so it keeps the stored firm when the user chooses another for
    // cdClientSelf.
    g.cdClientSelfDep = g.cdClientSelf;
    g.cdClientGroup = strToInt(
        s.getOptString(kSharedScope, QStringLiteral("General"), QStringLiteral("cdClientGroup"), QStringLiteral("0")));

    g.cdMoneyDefaultGlb = strToInt(s.getOptString(g.cdClientSelf, QStringLiteral("General"),
                                                  QStringLiteral("cdMoneyDefault"), QStringLiteral("1")));
    s.loadFormats(g.cdClientSelf);
    // These three clients are optional, so an unset or malformed number becomes 0 instead of an
    // exception.
    g.cdClientRoznicaGlb =
        s.getOptInteger(g.cdClientSelf, QStringLiteral("GENERAL"), QStringLiteral("cdClientRoznica"), 0);
    g.cdClientStoreGlb = s.getOptInteger(g.cdClientSelf, QStringLiteral("GENERAL"), QStringLiteral("cdClientStore"), 0);
    g.cdClientProductGlb =
        s.getOptInteger(g.cdClientSelf, QStringLiteral("GENERAL"), QStringLiteral("cdClientProduct"), 0);

    if (const auto product = s.getClientInfo(g.cdClientProductGlb)) {
        g.ClientProductGlb = product->name;
    } else {
        // A number whose client does not exist is reset together with its name, so the two cannot
        // disagree.
        g.cdClientProductGlb = 0;
        g.ClientProductGlb = QStringLiteral("Нет");
    }

    g.ClientGroupNameGlb = s.readClientGroupName(g.cdClientGroup);
    return SettleFirm(s, g);
}

// Reads the context again while the program runs. If no usable firm is settled, it returns before
// publishing, so the program's globals are not overwritten from g.
bool ReloadWorkingContext(StartupServices &s, StartupGlobals &g)
{
    s.openSettings(kApplicationKey);
    if (StoreVars) {
        // ReadWorkingContext does not touch the dates. Without taking the current ones back from
        // StoreVars, publishing would return the user's period to the one g held before.
        g.startDate = StoreVars->StartDate();
        g.stopDate = StoreVars->StopDate();
    }
    if (!ReadWorkingContext(s, g))
        return false;
    PublishWorkingContext(g);
    return true;
}

namespace {

// A worker's failure: in its log and on standard error, whichever of them works.
void reportWorkerFailure(const QString &text)
{
    // Standard error is written and flushed before the log is tried, so the text is out even if
    // the log throws. That exception stops here, since this function is also called from the
    // worker's own catch block.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    try {
        WriteLog(text);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

// Instead of the boxes, while the worker runs: what they would have said is a
// failure to report, and each question takes its default answer.
class WorkerAnswerer : public ui::DialogAnswerer
{
public:
    // Remembers the answerer in force and takes its place for the life of the object; the
    // destructor puts the old one back. Such objects must therefore end in the reverse order of
    // their making.
    WorkerAnswerer()
        : m_previous(ui::DialogService::instance().answerer())
    {
        ui::DialogService::instance().setAnswerer(this);
    }
    ~WorkerAnswerer() override { ui::DialogService::instance().setAnswerer(m_previous); }
    // A copy would restore the previous answerer at its own end, while the original was still
    // meant to be in place.
    WorkerAnswerer(const WorkerAnswerer &) = delete;
    WorkerAnswerer &operator=(const WorkerAnswerer &) = delete;

    ui::Button message(const ui::MessageRequest &request) override
    {
        reportWorkerFailure(request.text);
        // The default button wins, then the first one offered, then Ok for a message without
        // buttons. No path waits for a person.
        if (request.defaultButton != ui::Button::None)
            return request.defaultButton;
        return request.buttons.isEmpty() ? ui::Button::Ok : request.buttons.front();
    }
    std::optional<QString> input(const ui::InputRequest &request) override
    {
        reportWorkerFailure(request.prompt);
        // There is no sensible default for typed input, so the request is reported and gets no
        // value.
        return std::nullopt;
    }

private:
    ui::DialogAnswerer *m_previous;
};

// Runs one report and turns the outcome into the exit code: 0 once ReportClick returns, 1 for a
// refusal or an exception. The login comes first, then the message with the context, then the
// settings and the check of the right to the firm.
int RunReportWorker(const QStringList &arguments, ProgramParts &parts)
{
    StartupGlobals &g = startupGlobals();
    // Made before the login, so a message raised while connecting is already reported instead of
    // shown.
    WorkerAnswerer answerer;
    // Counts from 1 over a list that starts at 0, and cuts each value to 255 characters. An absent
    // argument gives an empty string.
    auto arg = [&](int i) { return arguments.value(i - 1).left(255); };
    try {
        if (!parts.login(arg(1), arg(2), arg(3))) {
            reportWorkerFailure(QStringLiteral("Отчёт не выполнен: не удалось подключиться к базе данных"));
            return 1;
        }
        ReadWorkerMessage(parts.readWorkerMessage(workerMessageTimeoutMs(installationSettings())), g);
        // The fourth argument is the catalogue key and the fifth the hint, so "17" here becomes
        // the sender's "Tag" below.
        const int report = strToInt(arguments.value(3));
        PublishWorkingContext(g);
        StartupServices &services = parts.services();
        services.openSettings(kApplicationKey);
        // Declared right after the settings are opened, so the early returns and exceptions below
        // close them too.
        struct CloseSettings
        {
            StartupServices &services;
            ~CloseSettings() { services.closeSettings(); }
        } closeSettings{services};
        // A message names the firm to work for: one the user has no right to
        // is refused, whoever sent it.
        if (!services.firmAllowed(g.cdClientSelf)) {
            reportWorkerFailure(QStringLiteral("Отчёт не выполнен: нет права на фирму %1").arg(g.cdClientSelf));
            return 1;
        }
        // Without this check MenuGenerator would hand out the built-in catalogue, which knows no
        // reports, and the worker could end with 0 having printed nothing.
        if (!ReportCatalogueRegistered()) {
            reportWorkerFailure(QStringLiteral("Отчёт %1 (%2) не выполнен: модуль отчётов недоступен")
                                    .arg(arguments.value(3), arguments.value(4)));
            return 1;
        }
        // The catalogue itself is the sender: no window, so an empty report
        // context and no recent item.
        QObject catalogue;
        catalogue.setObjectName(QStringLiteral("MenuGenerator"));
        catalogue.setProperty(kTagProperty, report);
        catalogue.setProperty(kHintProperty, arguments.value(4));
        // The report is found through the two properties set above, so they must be in place
        // before the call. Errors propagate to the catch below and become exit code 1.
        MenuGenerator().ReportClick(&catalogue);
        return 0;
    } catch (const std::exception &e) {
        reportWorkerFailure(QStringLiteral("Отчёт не выполнен: %1").arg(userErrorText(QString::fromUtf8(e.what()))));
        return 1;
    }
}

} // namespace

// Waits for one message in the slot and returns its text. A failed read is rethrown with the wait
// in seconds, 60000 giving 60, so the worker's report tells how long it waited. Opening stands
// outside the try, so its error passes unchanged.
QString ReadReportSlotMessage(int timeoutMs)
{
    sys::MailSlotServer slot;
    slot.Open(QStringLiteral("ReportSlot"));
    QString text;
    try {
        slot.ReadMessage(timeoutMs, text);
    } catch (const sys::MailSlotError &e) {
        throw std::runtime_error(QStringLiteral("сообщение не получено (ожидание до %1 с): %2")
                                     .arg(timeoutMs / 1000)
                                     .arg(QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    slot.Close();
    return text;
}

int workerMessageTimeoutMs(const core::InstallationSettings &settings)
{
    // Used for a missing, non-numeric, zero, negative or too large setting. "90" gives 90000 ms,
    // while "0" and "86401" both give 60000.
    constexpr int kDefaultSeconds = 60;
    bool ok = false;
    const int seconds = QString::fromStdString(settings.value("Worker", "MessageTimeout", "")).toInt(&ok);
    // at most a day, so that the milliseconds fit
    return (ok && seconds > 0 && seconds <= 86400 ? seconds : kDefaultSeconds) * 1000;
}

// The order matters: the connection comes before the services, the services before the settings,
// and the settings before the context. Returns 1 when no connection is made, otherwise the message
// loop's result, or 0 if the user chose no firm.
int RunProgramBody(const QStringList &arguments, ProgramParts &parts)
{
    StartupGlobals &g = startupGlobals();
    WriteLog(QStringLiteral("\r\n\r\nStarting app Virta\r\n"));
    g.title = QStringLiteral("ЗИР: Организация");
    setBaseTitle(g.title);
    ui::DialogService::instance().setApplicationTitle(g.title);
    if (qApp)
        qApp->setObjectName(QStringLiteral("ZIR"));

    const StartMode mode = startModeFor(static_cast<int>(arguments.size()));
    // Branches off before the main window is created, so a worker has no window.
    if (mode == StartMode::ReportWorker)
        return RunReportWorker(arguments, parts);
    StartupWindow *mainWindow = parts.createMainWindow();

    auto arg = [&](int i) { return arguments.value(i - 1).left(255); };
    if (mode != StartMode::ConnectDialog && !parts.login(arg(1), arg(2), arg(3))) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Не удалось подключиться к базе данных"));
        return 1;
    }

    // The controls stay disabled until a connection exists, because the window is already there
    // while the connect dialog runs.
    if (mainWindow)
        mainWindow->EnableControls(false);
    // After a command-line login the connection is there and the dialog is skipped. In dialog mode
    // a cancelled dialog ends the program.
    if (!parts.connected() && !parts.connectDialog())
        return 1;
    g.startDate = today();
    g.stopDate = g.startDate;
    if (mainWindow)
        mainWindow->EnableControls(true);

    StartupServices &services = parts.services();
    services.openSettings(kApplicationKey);
    const bool chosen = ReadWorkingContext(services, g);
    // Done even without a chosen firm; only the window and the message loop depend on the choice.
    PublishWorkingContext(g);
    services.registerComputerName(QSysInfo::machineHostName().left(255));
    int result = 0;
    if (chosen) {
        if (mainWindow) {
            mainWindow->UpdateCaption();
            // The commands a setting shows were decided before the settings
            // were open; without this they appear only once the window is
            // activated again (never, where no window manager activates it).
            mainWindow->FormActivate();
            mainWindow->showWindow();
        }
        result = parts.messageLoop();
    }
    // The connection is asked for again, as it may have been lost during the message loop. Saving
    // comes before the settings are closed.
    if (parts.connected())
        parts.saveBlobs();
    services.closeSettings();
    return result;
}

// Closing and opening again runs the query anew, so its rows reflect the current data. Does
// nothing while the query does not exist.
void OpenPriceKinds(data::Connection &)
{
    if (!PriceKindsQuery)
        return;
    PriceKindsQuery->Close();
    PriceKindsQuery->Open();
}

// Fills the firm chooser hook only when it is empty, so a chooser registered earlier keeps its
// place. The services come through a function called at each choice, so they may be created after
// this object.
PlainFirmChooser::PlainFirmChooser(std::function<StartupServices *()> services)
{
    // It goes with its owner, since it reaches the services.
    if (views::HasFirmChooser())
        return;
    views::SetFirmChooser(
        [services = std::move(services)](int currentFirm, QWidget *) -> std::optional<views::ChosenFirm> {
            StartupServices *s = services();
            // With no services at the moment of the choice, the answer is the same as a cancel.
            if (!s)
                return std::nullopt;
            const std::optional<FirmChoice> choice = s->chooseFirm(currentFirm, QString());
            if (!choice)
                return std::nullopt;
            return views::ChosenFirm{choice->cdClient, choice->cdSignClient, choice->Client, choice->cdAccount,
                                     choice->cdClientParent};
        });
    // Set only on the path that filled the hook, which is how the destructor knows whether the
    // hook is its own to clear.
    m_installed = true;
}

PlainFirmChooser::~PlainFirmChooser()
{
    // Without the flag, an object that installed nothing would remove a chooser registered by
    // someone else.
    if (m_installed)
        views::SetFirmChooser({});
}

} // namespace shell
