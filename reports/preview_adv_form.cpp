/*
 * Shows a report or a cross report in a preview window and prepares it again as long as the
 * window's result asks for that. The entry functions lead to two loops, which put the passed
 * values into the global variables, prepare a separate dialog report first and then alternate
 * preparation and modal display. Pages reach the view while the preparation still runs, with
 * events processed in between, so some buttons are disabled meanwhile. The global variables are
 * shared by dialog, report and handler, and a snapshot of them lets the parameters be asked again.
 * The window's place is loaded when it is shown and stored when it closes.
 */
#include "reports/preview_adv_form.h"

#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/report/cross_print.h"
#include "platform/report/preview_actions.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "reports/report_run.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/log_file.h"
#include "views/form_placement.h"
#include "views/view_form.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace reports {

namespace {

const QString kCaption = QStringLiteral("Предварительный просмотр");
const QString kLayoutRoot = QStringLiteral("PREVIEW");

// Kept inside a function so that it is constructed at its first use, whatever the order in which
// static objects start. An empty runner means the real modal loop.
TPreviewAdvForm::ModalRunner &modalRunner()
{
    static TPreviewAdvForm::ModalRunner runner;
    return runner;
}

// Sets the names as globals and drops them from the reports' own variables,
// so that every report sees the values passed in.
void setNamedGlobals(const QStringList &names, const QVariantList &values,
                     std::initializer_list<report::Report *> reports)
{
    report::Variables &globals = report::globalVariables();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A name without a value gets an invalid QVariant: with the names A and B and the single
        // value 1, A becomes 1 and B is set to an invalid value. Surplus values are ignored.
        globals.set(names.at(i), values.value(i));
        for (report::Report *r : reports)
            if (r)
                r->variables().remove(names.at(i));
    }
}

// The builder's shower points at a window that lives only for one entry call.
struct ShowerReset
{
    report::TCrossPrintAdv &cross;
    ~ShowerReset() { cross.SetShower({}); }
};

// Returns false when a preparation does not succeed, and true once the window closes with a result
// other than kResultYes, which asks for another pass. With a replaced shower there is one pass and
// its answer is returned.
bool runReportLoop(TPreviewAdvForm &form, report::Report &report, bool beforeEachPreparation)
{
    for (;;) {
        // Taken before the handler and the preparation can change the globals; ShowReportDlg
        // returns to this state before it asks for the parameters again.
        form.SavedVariables = report::globalVariables();
        if (beforeEachPreparation && form.BeforePrepare)
            form.BeforePrepare(report);
        if (reportShowerReplaced())
            return showReport(report); // a test or the worker shows it its own way
        if (!form.prepareInView(report))
            return false;
        if (form.showModal() != TPreviewAdvForm::kResultYes)
            return true;
    }
}

bool runCrossLoop(TPreviewAdvForm &form, report::TCrossPrintAdv &cross)
{
    // Declared before a shower is set, so that each return and an exception too clear the one that
    // refers to form.
    const ShowerReset reset{cross};
    if (reportShowerReplaced()) {
        form.SavedVariables = report::globalVariables();
        cross.SetShower([](report::Report &r) { return showReport(r); });
        return cross.ShowReport();
    }
    // This shower only prepares the report in the view; the modal display follows after ShowReport
    // has returned. It stays set during showModal because ShowReportDlg calls ShowReport on the
    // same builder.
    cross.SetShower([&form](report::Report &r) { return form.prepareInView(r); });
    for (;;) {
        form.SavedVariables = report::globalVariables();
        if (!cross.ShowReport())
            return false;
        if (form.showModal() != TPreviewAdvForm::kResultYes)
            return true;
    }
}

// The order of steps counts: the plain variant empties the globals before the named values go in,
// a separate dialog report is prepared with those values, and only then does the loop take its
// first snapshot, which includes what the dialog left in the globals.
bool reportLoop(report::Report &report, report::Report *dialog, const QStringList &names, const QVariantList &values,
                const report::BeforePrepareHandler &beforePrepare, bool moduleVariant)
{
    TPreviewAdvForm form;
    // The module variant keeps the globals that are already there and only adds the named ones. It
    // also gives the window its layout key and, if the dialog is a separate report, the
    // DialogReport behind "Параметры".
    if (moduleVariant) {
        form.Module = report.module();
        form.LayoutKey = dialog ? dialog->title() : QString();
        form.DialogReport = dialog && dialog != &report ? dialog : nullptr;
    } else {
        report::globalVariables().clear();
    }
    form.Report = &report;
    form.BeforePrepare = beforePrepare;
    setNamedGlobals(names, values, {&report, dialog});
    // A dialog that does not succeed ends the call before the window is shown. A dialog that is
    // the report itself is left to the loop, or it would be prepared twice.
    if (dialog && dialog != &report && !dialog->prepare())
        return false;
    form.setCaptionFrom(&report, dialog);
    // Only the plain variant calls the handler before every preparation; the
    // module variant leaves it to "Параметры".
    return runReportLoop(form, report, !moduleVariant);
}

bool crossLoop(report::TCrossPrintAdv &cross, report::Report *dialog, const QStringList &names,
               const QVariantList &values, bool moduleVariant)
{
    // TargetReport is read further down, so the names are resolved first. It may still be null,
    // which the code below checks.
    cross.ResolveNames();
    TPreviewAdvForm form;
    form.setPageSetupVisible(false);
    if (moduleVariant) {
        form.Module = dialog ? dialog->module() : cross.module();
        form.LayoutKey = dialog ? dialog->title() : QString();
        form.DialogReport = dialog != cross.TargetReport ? dialog : nullptr;
    } else {
        report::globalVariables().clear();
    }
    form.CrossBuilder = &cross;
    form.Report = cross.TargetReport;
    setNamedGlobals(names, values, {dialog});
    if (dialog && dialog != cross.TargetReport && !dialog->prepare())
        return false;
    // The target's own variables of these names go only now, so that whatever stands there after
    // the dialog's preparation does not hide the globals.
    for (const QString &name : names)
        if (cross.TargetReport)
            cross.TargetReport->variables().remove(name);
    form.setCaptionFrom(cross.TargetReport, dialog);
    return runCrossLoop(form, cross);
}

} // namespace

// Builds the widgets and connections only. What depends on the caller, such as DialogReport and
// LayoutKey, is assigned after construction and is therefore first used in FormShow.
TPreviewAdvForm::TPreviewAdvForm(QWidget *parent)
    : QDialog(parent)
    , m_preview(new report::PreviewWidget(this))
    , m_actions(new report::PreviewActions(m_preview, this))
    , m_procMenu(new QMenu(this))
    , m_displayGroup(new QButtonGroup(this))
    , m_pageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("PreviewAdvForm"));
    setWindowTitle(kCaption);
    // Room for the whole tool bar and a page's width at a readable scale; a
    // smaller stored size grows to the tool bar when the window opens.
    resize(900, 700);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    CreateParams();

    // A tool bar: buttons that do not fit the window's width move behind its
    // extension arrow instead of keeping the window wide.
    auto *panel = m_panel = new QToolBar(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(33);
    panel->setMovable(false);

    m_zoomBtn = report::previewButton(panel, "ZoomBtn", QStringLiteral("100%"), QStringLiteral("Масштаб"));
    m_zoomBtn->setFixedWidth(53);
    auto *hundred =
        report::previewButton(panel, "HundredPercentZoomBtn", QStringLiteral("100%"), QStringLiteral("100%"));
    auto *whole =
        report::previewButton(panel, "WholePageZoomBtn", QStringLiteral("Целиком"), QStringLiteral("Страница целиком"));
    auto *width = report::previewButton(panel, "PageWidrhZoomBtn", QStringLiteral("Ширина"),
                                        QStringLiteral("По ширине страницы"));
    // The ids follow the list: 0 for 100%, 1 for the whole page, 2 for the page width. FormShow
    // checks the button with id 2, so a change of this order must be made there too.
    int id = 0;
    for (QToolButton *b : {hundred, whole, width}) {
        b->setCheckable(true);
        m_displayGroup->addButton(b, id++);
    }
    m_displayGroup->setExclusive(true);
    auto *first = report::previewButton(panel, "FirstPageBtn", QStringLiteral("|<"), QStringLiteral("Первая страница"));
    auto *prior =
        report::previewButton(panel, "PriorPageBtn", QStringLiteral("<"), QStringLiteral("Предыдущая страница"));
    auto *next = report::previewButton(panel, "NextPageBtn", QStringLiteral(">"), QStringLiteral("Следующая страница"));
    auto *last =
        report::previewButton(panel, "LastPageBtn", QStringLiteral(">|"), QStringLiteral("Последняя страница"));
    auto *open = report::previewButton(panel, "OpenBtn", QStringLiteral("Открыть"), QStringLiteral("Загрузить отчет"));
    auto *save =
        report::previewButton(panel, "SaveBtn", QStringLiteral("Сохранить"), QStringLiteral("Сохранить отчет"));
    auto *print = report::previewButton(panel, "PrintBtn", QStringLiteral("Печать"), QStringLiteral("Печать"));
    m_pageSetupBtn =
        report::previewButton(panel, "PageSetupBtn", QStringLiteral("Поля..."), QStringLiteral("Параметры страницы"));
    auto *find = report::previewButton(panel, "FindBtn", QStringLiteral("Поиск"), QStringLiteral("Поиск"));
    auto *close = report::previewButton(panel, "CloseBtn", QStringLiteral("Выход"), QStringLiteral("Выход"));
    m_dialogBtn = report::previewButton(panel, "DialogBtn", QStringLiteral("Параметры"), QStringLiteral("Параметры"));
    // Pictures where the desktop has a common one, so that the whole bar fits
    // a screen 800 pixels wide; the caption stays the button's text.
    const auto picture = [this](QToolButton *b, QStyle::StandardPixmap which) {
        b->setIcon(style()->standardIcon(which));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    picture(open, QStyle::SP_DialogOpenButton);
    picture(save, QStyle::SP_DialogSaveButton);
    picture(close, QStyle::SP_DialogCloseButton);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    // These buttons need the finished report, so updateActionsEnabled turns their actions off
    // during a preparation. Paging, zooming, searching and closing stay available.
    const QList<QWidget *> waitForPages{open, save, print, m_pageSetupBtn, m_dialogBtn};
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_zoomBtn, hundred, whole, width, first, prior, m_pageLabel, next, last, open,
                                          save, print, m_pageSetupBtn, find, m_dialogBtn, close}) {
        QAction *action = panel->addWidget(w);
        // A widget on a tool bar is shown, hidden, enabled and disabled
        // through its action (which passes its own state on to the widget).
        if (waitForPages.contains(w))
            m_waitForPages << action;
        // The 100% button shows what the page-width button shows: the scale
        // box is the one control that names a scale.
        if (w == hundred)
            action->setVisible(false);
        if (w == m_dialogBtn)
            m_dialogAction = action;
        else if (w == m_pageSetupBtn)
            m_pageSetupAction = action;
    }
    // Hidden until FormShow, when it is known whether there is a DialogReport to ask.
    m_dialogAction->setVisible(false);

    m_procMenu->setObjectName(QStringLiteral("ProcMenu"));
    auto *scales = new QActionGroup(m_procMenu);
    for (int percent : {200, 150, 120, 100, 75, 50, 25, 10}) {
        QAction *item = m_procMenu->addAction(QStringLiteral("%1%").arg(percent));
        // ZoomMIClick takes the percentage from here and not from the caption.
        item->setData(percent); // the item's Tag
        item->setCheckable(true);
        item->setChecked(percent == 100);
        scales->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { ui::guarded([&] { ZoomMIClick(item); }, this); });
    }
    // The control's own display items: hidden before every popup.
    m_procMenu->addSeparator();
    for (const QString &text : {QStringLiteral("По ширине страницы"), QStringLiteral("Страница целиком"),
                                QStringLiteral("Две страницы"), QStringLiteral("Редактировать страницу")})
        m_hiddenItems << m_procMenu->addAction(text);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_preview, 1);

    using Mode = report::PreviewWidget::ZoomMode;
    connect(m_zoomBtn, &QToolButton::clicked, this, [this] { ui::guarded([this] { ZoomBtnClick(); }, this); });
    connect(hundred, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(Mode::PageWidth); });
    connect(width, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(Mode::PageWidth); });
    connect(whole, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(Mode::WholePage); });
    connect(first, &QToolButton::clicked, m_preview, &report::PreviewWidget::firstPage);
    connect(prior, &QToolButton::clicked, m_preview, &report::PreviewWidget::priorPage);
    connect(next, &QToolButton::clicked, m_preview, &report::PreviewWidget::nextPage);
    connect(last, &QToolButton::clicked, m_preview, &report::PreviewWidget::lastPage);
    connect(open, &QToolButton::clicked, this, [this] {
        ui::guarded([this] { m_actions->load(); }, this);
        // The loaded report may have another number of pages than the one shown before.
        updatePageLabel();
    });
    connect(save, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->save(); }, this); });
    connect(print, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->print(); }, this); });
    connect(m_pageSetupBtn, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { m_actions->pageSetup(); }, this); });
    connect(find, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->find(); }, this); });
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_dialogBtn, &QToolButton::clicked, this, [this] { ui::guarded([this] { ShowReportDlg(); }, this); });
    connect(m_preview, &report::PreviewWidget::pageChanged, this, &TPreviewAdvForm::updatePageLabel);
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] { ui::guarded([this] { m_actions->find(); }, this); });
    auto *findAgain = new QShortcut(QKeySequence::FindNext, this);
    connect(findAgain, &QShortcut::activated, this, [this] { ui::guarded([this] { m_actions->findNext(); }, this); });
    updatePageLabel();
}

// After done there is nothing left to do here, since FormClose has already given up the layout
// node.
TPreviewAdvForm::~TPreviewAdvForm()
{
    FormClose(); // a window freed while shown still keeps its layout
}

// Lays the report out and shows its pages as they arrive, opening the window with the first one.
// On false the window may already be visible with part of the pages. It must not be entered again
// while it runs, because the pages handler and m_preparing serve one preparation at a time.
bool TPreviewAdvForm::prepareInView(report::Report &report)
{
    bool first = true;
    // The handler refers to the local variable first, so it must not outlive this call; Reset
    // removes it on every way out, an exception included.
    report.setPagesHandler([this, &report, &first](int) {
        if (first) {
            // Pages of an earlier preparation ("Параметры") are replaced.
            showPrepared(report);
            first = false;
        } else {
            m_preview->updatePreparedReport(report.preparedReport());
            updatePageLabel();
        }
        if (!isVisible()) {
            // Modal from now on, as the window will be once the pages are all there.
            m_blocker = std::make_unique<report::EarlierWindowsBlocker>(this);
            // Shown only when a page has arrived, so a preparation that fails before that leaves
            // no empty window on the screen. FormShow runs from within this call.
            show();
        }
        Q_EMIT pagesArrived(m_preview->pageCount());
        // Lets the window paint and the user turn pages or close it between two pages. Slots
        // therefore run in the middle of report.prepare, with this function still on the stack.
        QCoreApplication::processEvents();
    });
    m_preparing = &report;
    updateActionsEnabled();
    struct Reset
    {
        TPreviewAdvForm &form;
        report::Report &report;
        ~Reset()
        {
            report.setPagesHandler({});
            form.m_preparing = nullptr;
            form.updateActionsEnabled();
        }
    } reset{*this, report};
    if (!report.prepare())
        return false;
    // The handler was not called, so the view does not have this preparation's result yet.
    if (first) {
        showPrepared(report);
    } else {
        // The totals are in; the page the user turned to stays in view.
        m_preview->updatePreparedReport(report.preparedReport());
        updatePageLabel();
    }
    return true;
}

// Without this, a click on "Параметры" handled by processEvents would start a second preparation
// inside the first.
void TPreviewAdvForm::updateActionsEnabled()
{
    for (QAction *a : m_waitForPages)
        a->setEnabled(!m_preparing);
}

// Applies to all preview windows of the process until an empty runner is set. The runner's return
// value counts as the window's result, so kResultYes makes the loops prepare once more.
void TPreviewAdvForm::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

int TPreviewAdvForm::showModal()
{
    if (modalRunner())
        return modalRunner()(*this);
    // The blocker made with the first page is handed on, so that modality continues from the
    // preparation; it is null if no preparation opened the window.
    return report::execPreview(*this, m_blocker.get());
}

void TPreviewAdvForm::showPrepared(report::Report &report)
{
    // Actions and view must get the same report, so that printing or page setup concerns the pages
    // on display.
    m_actions->setReport(&report);
    m_preview->setReport(&report);
    m_preview->setPreparedReport(report.preparedReport());
    updatePageLabel();
}

// The report's title is preferred and the dialog's is the substitute; if both are blank the
// present title stays. A report titled "Sales" gives "Предварительный просмотр - Sales".
void TPreviewAdvForm::setCaptionFrom(const report::Report *report, const report::Report *dialog)
{
    if (report && !report->title().trimmed().isEmpty())
        setWindowTitle(kCaption + QStringLiteral(" - ") + report->title());
    else if (dialog && !dialog->title().trimmed().isEmpty())
        setWindowTitle(kCaption + QStringLiteral(" - ") + dialog->title());
}

void TPreviewAdvForm::setPageSetupVisible(bool visible)
{
    m_pageSetupAction->setVisible(visible);
}

bool TPreviewAdvForm::pageSetupOffered() const
{
    return m_pageSetupAction->isVisible();
}

bool TPreviewAdvForm::dialogOffered() const
{
    return m_dialogAction->isVisible();
}

// Asks for the parameters again from inside the open window. The globals go back to the snapshot,
// the dialog is prepared, its outcome becomes the new snapshot, and then the report is laid out
// anew. If the dialog does not succeed, the pages on display stay, with the globals already set
// back.
void TPreviewAdvForm::ShowReportDlg()
{
    if (!DialogReport)
        return;
    report::globalVariables() = SavedVariables;
    if (!DialogReport->prepare())
        return;
    SavedVariables = report::globalVariables();
    // The shower set by runCrossLoop leads this call back to prepareInView, so the new pages
    // appear in this same window.
    if (CrossBuilder) {
        CrossBuilder->ShowReport();
        return;
    }
    if (!Report)
        return;
    // For the module variant the handler runs here and not in the loop. It comes after the
    // snapshot, so what it changes in the globals is not carried over to the next round of
    // parameters.
    if (BeforePrepare)
        BeforePrepare(*Report);
    prepareInView(*Report);
}

void TPreviewAdvForm::ZoomBtnClick()
{
    for (QAction *item : m_hiddenItems)
        item->setVisible(false);
    // The point (0, height) puts the menu right under the button. popup returns at once, and the
    // choice arrives through the item's triggered signal.
    m_procMenu->popup(m_zoomBtn->mapToGlobal(QPoint(0, m_zoomBtn->height())));
}

void TPreviewAdvForm::ZoomMIClick(QAction *item)
{
    const int percent = item->data().toInt();
    m_preview->setZoomPercent(percent);
    // A click has already checked the item; a direct call has not, and the action group then
    // unchecks the former one.
    item->setChecked(true);
    m_zoomBtn->setText(QStringLiteral("%1%").arg(percent));
}

void TPreviewAdvForm::CreateParams()
{
    views::ApplyWindowFrameSettings(*this);
}

void TPreviewAdvForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The layout node exists from FormShow to FormClose, so a repeated show event in between, as
    // after minimising, does not place the window again.
    if (!m_layoutParser)
        ui::guarded([this] { FormShow(); }, this);
}

namespace {

constexpr int kMinimumPageHeight = 400;

// Returns this window's frame widths, or those of the visible main window while its own are zero,
// or else no margins. A client area at (108, 131) in a frame at (100, 100) gives 8 on the left and
// 31 on top.
QMargins frameMarginsGuess(const QWidget &window)
{
    const auto of = [](const QWidget &w) {
        const QRect frame = w.frameGeometry(), client = w.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    const QMargins own = of(window);
    if (!own.isNull())
        return own;
    const QWidget *main = ui::mainWindow();
    return main && main != &window && main->isVisible() ? of(*main) : QMargins();
}

} // namespace

void TPreviewAdvForm::FormShow()
{
    // Set before the loading, which may throw: it marks the window as shown, and it is the empty
    // layout used when nothing is stored or the text cannot be parsed.
    m_layoutParser = std::make_unique<controls::XmlNode>(kLayoutRoot);
    try {
        const QString text = shell::KivMementoList().Load(LayoutKey);
        if (!text.isEmpty())
            if (auto loaded = controls::XmlNode::fromXml(shell::toWin1251(text)))
                m_layoutParser = std::move(loaded);
    } catch (const std::exception &e) {
        // the layout is a convenience: the window opens at its default size
        shell::WriteLog(QStringLiteral("Размер окна просмотра не прочитан: %1").arg(QString::fromUtf8(e.what())));
    }
    // The layout keeps the frame's corner and the inner size. The frame the
    // window manager adds is not known before the first show: the main
    // window's stands in for it, so that the title bar lands where it was.
    const QMargins margins = frameMarginsGuess(*this);
    // A left edge that no real window has marks the rectangle as unset. If LoadFormSize leaves it
    // unchanged, there is no stored layout and the default geometry is used.
    const QRect unset(QPoint(std::numeric_limits<int>::min(), 0), size());
    QRect stored = unset;
    controls::LoadFormSize(*m_layoutParser, stored);
    const bool storedLayout = stored != unset;
    // A stored 900 by 700 at (100, 100) with margins 8, 31, 8, 8 becomes a frame of 916 by 739. If
    // the placement leaves that frame alone, removing the margins gives a client area of 900 by
    // 700 at (108, 131).
    const QRect frame =
        storedLayout ? QRect(stored.topLeft(), stored.size().grownBy(margins)) : geometry().marginsAdded(margins);
    const views::PlacementRule rule = views::PlacementRuleFor(*this, ui::mainWindow());
    m_dialogAction->setVisible(DialogReport != nullptr);
    if (rule.screen.isValid()) {
        // Every button of the tool bar in sight and a page below it, even
        // when an earlier run left the window small.
        const QSize need(m_panel->sizeHint().width(), m_panel->height() + kMinimumPageHeight);
        // The placement works on whole frames while setGeometry takes the inner area, hence the
        // margins added to need and removed at the end. The bar's 33 pixels and 400 for the page
        // make a needed inner height of 433.
        setGeometry(views::GrowToShowWhole(views::PlaceFrame(rule, frame, storedLayout, false), need.grownBy(margins),
                                           rule.screen)
                        .marginsRemoved(margins));
    }
    // setChecked does not emit clicked, so the zoom mode has to be set separately.
    m_displayGroup->button(2)->setChecked(true);
    m_preview->setZoomMode(report::PreviewWidget::ZoomMode::PageWidth);
    ui::postViewNotify(ui::mainWindow(), ui::WM_VIEWNOTIFY, views::kNotifyShown, ui::windowPayload(this));
}

void TPreviewAdvForm::FormClose()
{
    // No node means that FormShow has not run or that the layout was stored already; then nothing
    // is written and no closing notice is sent.
    if (!m_layoutParser)
        return;
    // Taking the node out first makes a later call return at once, even if storing fails, so done
    // followed by the destructor stores the layout a single time.
    const std::unique_ptr<controls::XmlNode> parser = std::move(m_layoutParser);
    // The loaded content is dropped, so the node holds just the size written next.
    parser->clearChildren();
    // The same mixture that FormShow reads: the corner of the frame with the size of the inner
    // area.
    controls::SaveFormSize(*parser, QRect(frameGeometry().topLeft(), size()));
    try {
        const QByteArray bytes = parser->toXml();
        shell::KivMementoList().Store(LayoutKey, shell::fromWin1251(bytes));
    } catch (const std::exception &e) {
        shell::WriteLog(QStringLiteral("Размер окна просмотра не сохранён: %1").arg(QString::fromUtf8(e.what())));
    }
    ui::postViewNotify(ui::mainWindow(), ui::WM_VIEWNOTIFY, views::kNotifyClosed, ui::windowPayload(this));
}

// The buttons, Escape and the title bar's close button, which QDialog turns into reject, all end
// here. During a preparation this runs from processEvents, so prepareInView finishes only after
// the window has closed.
void TPreviewAdvForm::done(int result)
{
    // Closed while the pages are laid out: the rest is not wanted.
    if (m_preparing)
        m_preparing->stop();
    // Comes before QDialog::done hides the window, while its frame can still be measured.
    ui::guarded([this] { FormClose(); }, this);
    QDialog::done(result);
}

void TPreviewAdvForm::keyPressEvent(QKeyEvent *event)
{
    // FormKeyDown: the preview control's own keys first, Escape closes.
    if (event->key() == Qt::Key_Escape) {
        done(QDialog::Rejected);
        return;
    }
    // QDialog's own key handling is not called, so Enter goes to the preview and does not press a
    // default button.
    QCoreApplication::sendEvent(m_preview, event);
}

void TPreviewAdvForm::updatePageLabel()
{
    // currentPage counts from 0: the first of five pages reads "Страница 1 из 5", and an empty
    // view reads "Страница 0 из 0".
    m_pageLabel->setText(QStringLiteral("Страница %1 из %2")
                             .arg(m_preview->pageCount() ? m_preview->currentPage() + 1 : 0)
                             .arg(m_preview->pageCount()));
}

bool PreviewAdvReport(report::Report &report, report::Report *dialog, const QStringList &names,
                      const QVariantList &values, const report::BeforePrepareHandler &beforePrepare)
{
    return reportLoop(report, dialog, names, values, beforePrepare, false);
}

bool PreviewAdvCrossReport(report::TCrossPrintAdv &cross, report::Report *dialog, const QStringList &names,
                           const QVariantList &values)
{
    return crossLoop(cross, dialog, names, values, false);
}

bool PreviewAdvModuleReport(report::Report &report, report::Report *dialog, const QStringList &names,
                            const QVariantList &values, const report::BeforePrepareHandler &beforePrepare)
{
    return reportLoop(report, dialog, names, values, beforePrepare, true);
}

bool PreviewAdvModuleCrossReport(report::TCrossPrintAdv &cross, report::Report *dialog, const QStringList &names,
                                 const QVariantList &values)
{
    return crossLoop(cross, dialog, names, values, true);
}

void InstallPreviewAdvForm()
{
    // Only the two plain entries are handed to the engine; the module variants have to be called
    // by name.
    report::setPreviewEntries({&PreviewAdvReport, &PreviewAdvCrossReport});
    // The engine's own preview opens where journals and cards do; this
    // window places itself from its stored layout when it is shown.
    report::setPreviewPlacement([](QWidget &window) {
        if (!qobject_cast<TPreviewAdvForm *>(&window)) {
            // winId creates the native window, so that PlaceWindow has one to work with before the
            // first show.
            window.winId();
            views::PlaceWindow(window, false, false);
        }
    });
}

} // namespace reports
