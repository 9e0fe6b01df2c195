#pragma once

#include "desk/startup.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace controls {
class XmlNode;
}

namespace shell {

class MenuCommands;
class WindowList;

// What the main window needs of the program around it. Empty members are
// skipped: before the login, in tests, in programs without a database.
struct MainWindowServices
{
    // Settings, the firm list and the firm rights (start-up's services).
    std::function<StartupServices *()> startup;
    // The connect dialog; true when the connection is open afterwards.
    std::function<bool()> connectDialog;
    // The own organisation's name (LoadOwnFirmName).
    std::function<void()> loadOwnFirmName;
    // The period dialog: true and the dates replaced on OK.
    std::function<bool(QWidget *parent, QDate &start, QDate &stop)> choosePeriod;
    // Ends the session (the connection closed) when a new login chose no firm.
    std::function<void()> logout;
};

// The application's main window: menus, tool bar and tool panels, the status
// bar with the version, the working period and the user, the menu "Окна"
// that lists the open view windows (kept from their notifications), the
// working period, the firm change, logging in again and its own layout per
// user in the blob store.
class TMainMenuForm : public QMainWindow, public StartupWindow
{
    Q_OBJECT

public:
    explicit TMainMenuForm(QWidget *parent = nullptr);
    ~TMainMenuForm() override;

    void setServices(MainWindowServices services);
    void showWindow() override { show(); }

    // The commands of the menu items and buttons (the command table).
    [[nodiscard]] MenuCommands &commands() const { return *m_commands; }
    // Disabled with this tool tip: an item whose window is not in this build.
    [[nodiscard]] static QString unavailableHint();
    // False for an item of the command table whose command is unavailable now.
    [[nodiscard]] static bool hasCommand(const QObject *item);

    // Every top-level menu and the controls of the tool bar and of the tool
    // panels; the exit, help, about and panels commands and the re-login
    // button stay enabled in every case. Disabled means logged out: the
    // caption and the status bar then name no firm and no user.
    void EnableControls(bool enabled) override;
    [[nodiscard]] bool loggedIn() const { return m_loggedIn; }
    // The context's period as date texts and the status bar's period text.
    void SetPeriod(const QDate &start, const QDate &stop);
    // The caption with the firm and today's date, then the context's period again.
    void UpdateCaption() override;
    // Closes the listed windows from the last; false at the first one that refuses.
    bool CloseAllWindows();
    [[nodiscard]] QString GetLayoutName() const { return QStringLiteral("Главное окно"); }

    // "ЗИР: Организация - <firm> (<weekday>, <day> <month> <year> года)[ [<path>]]",
    // the month in the genitive, as Russian writes it after a day number.
    [[nodiscard]] static QString captionFor(const QDate &today, const QString &firm, const QString &databasePath);

    // The commands behind the buttons and menu items.
    void SelectPeriodClick();
    void PeriodPMClick(int tag);
    void FirmSelectClick();
    void ReloginClick();
    void ShowMainForm();
    // The report menus built anew from the catalogue.
    void RebuildReportMenus();
    // On activation: the menu items that settings show or hide, the arrow cursor.
    void FormActivate() override;
    // A recently run report at the top of "Отчёты".
    QAction *InsertRecentReport(const QString &caption, int tag, const QString &hint);

    // The show-all flag of client lists and the active-only flag of goods
    // lists, read when the window is shown.
    int flClientShowDef = 1;
    int flMainShowDef = 1;

    QMenu *ReportsMI = nullptr;
    QMenu *PanelsMI = nullptr;
    QMenu *WindowsMI = nullptr;
    QMenu *ReportMnu = nullptr;
    QMenu *PeriodPM = nullptr;
    QToolBar *MainSBP = nullptr;
    QToolBar *QuickRepStartP = nullptr;
    QToolBar *StoreP = nullptr;
    QToolBar *BuhP = nullptr;
    QToolBar *KassaP = nullptr;
    QToolBar *PaymentP = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    void createPanels();
    QToolBar *makePanel(const char *name, int tag, const QString &hint);
    QAbstractButton *addButton(QToolBar *bar, const QString &name, const QString &text, const QString &hint);
    QAction *mainFormItem() const;
    void createCommands();
    void showAbout();
    void showSession();
    void showHelp();

    void copyReportsMenu();
    void FormShow();
    void readLayout();
    void RestoreLayout(controls::XmlNode &root);
    void removeRecentReports();
    void storeLayout();
    void FormClose();
    bool FormCloseQuery();
    void PanelsResize();

    MainWindowServices m_services;
    MenuCommands *m_commands = nullptr;
    std::unique_ptr<controls::XmlNode> m_layout;
    QAction *m_closeAll = nullptr;
    QAction *m_windowsSeparator = nullptr;
    WindowList *m_windows = nullptr;
    QPointer<QAction> m_reportsMark;
    QLabel *m_panels[4] = {};
    bool m_resizing = false;
    bool m_loggedIn = true;
};

} // namespace shell
