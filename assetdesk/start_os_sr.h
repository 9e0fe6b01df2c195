#pragma once

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QToolBar;

namespace controls {
class XmlNode;
}

namespace shell {
class MenuCommands;
class StartupServices;
class WindowList;
} // namespace shell

// The fixed-asset client's main window: a strip at the top of the screen with
// the menu, the status bar (version, working period, user), the tool bar and
// one button panel per asset kind (registers, document journals, reports).
namespace assetdesk {

class TStartOs_Sr : public QMainWindow
{
    Q_OBJECT

public:
    explicit TStartOs_Sr(QWidget *parent = nullptr);
    ~TStartOs_Sr() override;

    // The caption, the period text and the firm label from the session.
    void ReInitCaption();
    // Both dates into the context and "Рабочий период: <start> - <stop>".
    void SetPeriod(const QDate &start, const QDate &stop);
    bool CloseAllWindows();
    [[nodiscard]] static QString captionFor(const QDate &today, const QString &firm, const QString &databasePath);
    [[nodiscard]] QDate periodStart() const;
    // The asset kind of the last kind button (0 fixed, 2 low-value, 1 intangible).
    [[nodiscard]] int menuAssetKind() const { return m_menuAssetKind; }
    // The asset kind of the panel whose button was pressed last.
    void chooseKind(int kind);
    // The commands of the menu items and buttons (assetdesk's command rows).
    [[nodiscard]] shell::MenuCommands &commands() const { return *m_commands; }

    QMenu *WindowsMI = nullptr;
    QMenu *MenuDocs = nullptr;
    QMenu *RefMenu = nullptr;
    QMenu *RefMenuMC = nullptr;
    QMenu *RefMenuNA = nullptr;
    QMenu *ReferenceMenu = nullptr;
    QMenu *PanelsMI = nullptr;
    QDateEdit *StartDateE = nullptr;
    QDateEdit *StopDateE = nullptr;
    QLabel *CurrentClientLb = nullptr;
    QToolBar *MainSBP = nullptr;
    QToolBar *OSP = nullptr;
    QToolBar *MCP = nullptr;
    QToolBar *NAP = nullptr;

    // Start-up's services (settings, firm list, rights); none before the login.
    void setStartupServices(std::function<shell::StartupServices *()> services) { m_startup = std::move(services); }

    void RebuildReportMenus();
    void SelectPeriodClick();
    void FirmSelectClick();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createMenus();
    void createBars();
    void createHiddenPanels();
    void createCommands();
    QToolBar *makePanel(const char *name, int tag, const QString &title, const QString &hint);
    QAbstractButton *addButton(QToolBar *bar, const QString &name, const QString &text, const QString &hint);
    void popUpAtMouse(int kind, QMenu *menu);
    void FormShow();
    void FormClose();
    void PanelsResize();

    std::function<shell::StartupServices *()> m_startup;
    std::unique_ptr<controls::XmlNode> m_layout;
    shell::WindowList *m_windows = nullptr;
    shell::MenuCommands *m_commands = nullptr;
    QLabel *m_panels[4] = {};
    int m_menuAssetKind = 0;
    bool m_resizing = false;
};

} // namespace assetdesk
