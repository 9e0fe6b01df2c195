#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace core {
class InstallationSettings;
}

namespace data {
class Connection;
}

// The program body of erpdesk: the start mode from the command line, the
// login, the working context from the settings in the database, the firm
// check, the message loop and the blobs written back after it.
namespace shell {

enum class StartMode { ConnectDialog, CommandLineLogin, ReportWorker };
// Arguments counted without the program path.
[[nodiscard]] StartMode startModeFor(int argumentCount);

// What start-up puts into the working context and the ...Glb globals.
struct StartupGlobals
{
    QString title;
    QString startDate; // StoreVars' period, date texts
    QString stopDate;
    int cdClientSelf = 0;    // the current firm
    int cdClientSelfDep = 0; // the firm of the department
    int cdClientGroup = 0;
    bool VodkaModeGlb = false;
    int cdSignClientSelfGlb = 0;
    QString ClientSelfGlb;
    int cdMoneyDefaultGlb = 0;
    QVariant cdAccountClientGlb;
    QVariant cdAccountClientSelfGlb;
    int cdThingGroupGlb = 0;
    QString ThingGroupGlb;
    int cdClientSelfParentGlb = 0;
    QString AliasNameGlb;
    QString AccountGlb;
    QString BankGlb;
    int cdClientRoznicaGlb = 0;
    int cdClientStoreGlb = 0;
    int cdClientProductGlb = 0;
    QString ClientProductGlb;
    QString ClientGroupNameGlb;
};
[[nodiscard]] StartupGlobals &startupGlobals();

// Puts what start-up read into StoreVars (when InitializeGlobals made it) and
// the ...Glb globals that the rest of the program reads.
void PublishWorkingContext(const StartupGlobals &globals);

// A decimal integer or a conversion error (a Russian message).
[[nodiscard]] int strToInt(const QString &text);

// The report worker's message: lines "name=value"; the fourteen names are
// read in order into the globals. throws std::runtime_error for an integer
// name that is missing or not a decimal integer
void ReadWorkerMessage(const QString &text, StartupGlobals &globals);
// The worker's one message: the slot "ReportSlot" opened, one message read
// (waiting at most timeoutMs) and the slot closed again. Throws
// std::runtime_error saying what failed.
[[nodiscard]] QString ReadReportSlotMessage(int timeoutMs);

struct ClientInfo
{
    QString name;
    int sign = 0;
    int parent = 0;
};

struct MainAccount
{
    QVariant cdAccount;
    QString account;
    QString bank;
};

// The row the user chose in the firm list.
struct FirmChoice
{
    int cdClient = 0;
    int cdSignClient = 0;
    QString Client;
    QVariant cdAccount;
    int cdClientParent = 0;
};

// What start-up needs of the settings object, the data module and the client
// list. The database implementation is makeDatabaseServices().
class StartupServices
{
public:
    virtual ~StartupServices() = default;
    // tDBIniFile.Create and Open with the application key.
    virtual void openSettings(const QString &applicationKey) = 0;
    virtual void closeSettings() = 0;
    virtual QString getOptString(int firm, const QString &section, const QString &key, const QString &defaultValue) = 0;
    virtual void loadFormats(int firm) = 0;
    virtual void setOptString(int firm, int user, const QString &userName, const QString &section, const QString &key,
                              const QString &value) = 0;
    virtual std::optional<ClientInfo> getClientInfo(int client) = 0;
    virtual QString readClientGroupName(int group) = 0;
    virtual bool firmAllowed(int firm) = 0;
    virtual MainAccount getMainAccount(int firm) = 0;
    // The modal firm list on the current firm, with the reason it is shown
    // (empty when the user asked for it); none when the user closed it
    // without a choice.
    virtual std::optional<FirmChoice> chooseFirm(int currentFirm, const QString &reason) = 0;
    virtual void registerComputerName(const QString &name) = 0;

    bool readBool(int firm, const QString &section, const QString &key, bool defaultValue);
    int getOptInteger(int firm, const QString &section, const QString &key, int defaultValue);
};

[[nodiscard]] std::unique_ptr<StartupServices> makeDatabaseServices(data::Connection &database);

// The stored firm is used when its client sign is 3 or 4, the user has the
// right to it and it is not 0.
[[nodiscard]] bool firmIsUsable(int sign, bool allowed, int firm);
// Why start-up asks for a firm: the stored one's fault, in a sentence.
[[nodiscard]] QString firmPromptReason(int firm, int sign, bool allowed, const QString &name);

// The firm list until the user confirms a firm he has the right to (each
// refusal is said in an error box) or closes it (none).
[[nodiscard]] std::optional<FirmChoice> ChooseAllowedFirm(StartupServices &services, int currentFirm = 0,
                                                          const QString &reason = QString());

// The firm stored for every program (General/cdClient of the shared scope, 1
// when none).
[[nodiscard]] int ReadStoredFirm(StartupServices &services);
// The firm of the session from the stored one in globals.cdClientSelf: its
// name, sign and parent; the allowed choice when it is not usable (with the
// question whether to keep the choice as the default); then its main account.
// False when the user chose no firm.
bool SettleFirm(StartupServices &services, StartupGlobals &globals);

// Steps after the connection is open: settings, the firm and its check.
// False when the user chose no firm (the program is to end).
bool ReadWorkingContext(StartupServices &services, StartupGlobals &globals);

// After a new login from the main window: the settings opened anew on the
// new attachment, the firm check and the firm's settings as at start-up, the
// period kept. False (nothing published) when the user chose no firm.
bool ReloadWorkingContext(StartupServices &services, StartupGlobals &globals);

// What the program body drives of the main window, so that start-up needs
// no more of it: its controls off until the connection is open, then its
// caption and the commands the settings show, and the window shown. The main
// window implements it.
class StartupWindow
{
public:
    virtual ~StartupWindow() = default;
    virtual void EnableControls(bool enabled) = 0;
    virtual void UpdateCaption() = 0;
    virtual void FormActivate() = 0;
    virtual void showWindow() = 0;
};

// The parts of the program a test replaces.
struct ProgramParts
{
    std::function<bool(const QString &path, const QString &user, const QString &password)> login;
    std::function<bool()> connectDialog;
    std::function<bool()> connected;
    std::function<StartupServices &()> services;
    std::function<void()> saveBlobs;
    std::function<int()> messageLoop;
    // Waits at most timeoutMs for the worker's message. throws std::runtime_error
    std::function<QString(int timeoutMs)> readWorkerMessage;
    std::function<StartupWindow *()> createMainWindow;
};

// After each login: the price kinds, read anew on the new attachment.
void OpenPriceKinds(data::Connection &database);

// How long the report worker waits for its message: [Worker] MessageTimeout
// of the installation file, in seconds (60 when unset or not a positive
// number), in milliseconds.
[[nodiscard]] int workerMessageTimeoutMs(const core::InstallationSettings &settings);

// The body: 0 after a normal end; 1 when the login failed or was cancelled.
// The report worker (five arguments or more) has nobody to ask: it shows no
// box, every failure goes to the log and standard error, and it ends with 1.
int RunProgramBody(const QStringList &arguments, ProgramParts &parts);

// The dialogs' firm choice for the owner's lifetime: start-up's plain firm
// list over the services (none: no choice), unless a chooser was set before.
class PlainFirmChooser
{
public:
    explicit PlainFirmChooser(std::function<StartupServices *()> services);
    ~PlainFirmChooser();
    PlainFirmChooser(const PlainFirmChooser &) = delete;
    PlainFirmChooser &operator=(const PlainFirmChooser &) = delete;

private:
    bool m_installed = false;
};

} // namespace shell
