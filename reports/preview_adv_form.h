#pragma once

#include "platform/report/preview_entries.h"
#include "platform/report/variables.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace controls {
class XmlNode;
}
namespace report {
class EarlierWindowsBlocker;
class Module;
class PreviewActions;
class PreviewWidget;
class Report;
class TCrossPrintAdv;
} // namespace report

namespace reports {

// The program's own preview of reports that come with a dialog report
// ("Предварительный просмотр"): navigation, scales, find, page setup, print,
// load and save over the engine's preview control, and "Параметры", which
// runs the dialog again from the last answers and rebuilds the report in
// place. Its size and position are kept per user and dialog title.
class TPreviewAdvForm final : public QDialog
{
    Q_OBJECT

public:
    // Modal result that makes the entry procedures prepare and show again.
    static constexpr int kResultYes = 6;

    explicit TPreviewAdvForm(QWidget *parent = nullptr);
    ~TPreviewAdvForm() override;

    report::Module *Module = nullptr;
    report::Report *DialogReport = nullptr;
    report::Report *Report = nullptr;
    report::TCrossPrintAdv *CrossBuilder = nullptr;
    report::BeforePrepareHandler BeforePrepare;
    report::Variables SavedVariables;
    QString LayoutKey;

    [[nodiscard]] report::PreviewWidget *frPreview() const { return m_preview; }
    [[nodiscard]] report::PreviewActions *actions() const { return m_actions; }

    // Shows the report's prepared pages; its handlers answer the clicks.
    void showPrepared(report::Report &report);
    // Prepares the report into the window: the window shows once the first
    // page is laid out and takes input while the rest follow; print, save,
    // load, page setup and "Параметры" wait until the last page. Closing the
    // window stops the preparation. False: stopped or cancelled.
    bool prepareInView(report::Report &report);
    [[nodiscard]] bool isPreparing() const { return m_preparing != nullptr; }
    // The caption rule: the report's title, else the dialog's, else none.
    void setCaptionFrom(const report::Report *report, const report::Report *dialog);

    // The cross-table variants have no page setup.
    void setPageSetupVisible(bool visible);
    // Whether the tool bar offers these buttons (a narrow window may keep
    // them behind its extension arrow).
    [[nodiscard]] bool pageSetupOffered() const;
    [[nodiscard]] bool dialogOffered() const;
    void ShowReportDlg();
    void ZoomBtnClick();
    void ZoomMIClick(QAction *item);
    [[nodiscard]] QMenu *ProcMenu() const { return m_procMenu; }

    // How the window is shown modally; tests replace it (empty: execPreview).
    using ModalRunner = std::function<int(TPreviewAdvForm &)>;
    static void setModalRunner(ModalRunner runner);
    int showModal();

    void done(int result) override;

Q_SIGNALS:
    // Pages laid out so far arrived in the window while preparing.
    void pagesArrived(int pageCount);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void CreateParams();
    void updatePageLabel();
    void updateActionsEnabled();

    report::PreviewWidget *m_preview;
    report::PreviewActions *m_actions;
    QMenu *m_procMenu;
    QToolButton *m_zoomBtn;
    QToolButton *m_dialogBtn;
    QToolButton *m_pageSetupBtn;
    QButtonGroup *m_displayGroup;
    QLabel *m_pageLabel;
    QToolBar *m_panel = nullptr;
    QAction *m_dialogAction = nullptr;
    QAction *m_pageSetupAction = nullptr;
    QList<QAction *> m_waitForPages; // off while the report is laid out
    report::Report *m_preparing = nullptr;
    std::unique_ptr<report::EarlierWindowsBlocker> m_blocker;
    QList<QAction *> m_hiddenItems; // the menu's non-percentage items
    std::unique_ptr<controls::XmlNode> m_layoutParser;
    bool m_shownOnce = false;
};

// The four entries (report, cross table; module and plain variants). They
// return false when nothing was shown (a cancelled dialog, a failed or
// stopped preparation).
bool PreviewAdvReport(report::Report &report, report::Report *dialog, const QStringList &names,
                      const QVariantList &values, const report::BeforePrepareHandler &beforePrepare);
bool PreviewAdvCrossReport(report::TCrossPrintAdv &cross, report::Report *dialog, const QStringList &names,
                           const QVariantList &values);
bool PreviewAdvModuleReport(report::Report &report, report::Report *dialog, const QStringList &names,
                            const QVariantList &values, const report::BeforePrepareHandler &beforePrepare);
bool PreviewAdvModuleCrossReport(report::TCrossPrintAdv &cross, report::Report *dialog, const QStringList &names,
                                 const QVariantList &values);

// Directs report::PreviewReport and report::PreviewCrossReport to this window.
void InstallPreviewAdvForm();

} // namespace reports
