#include "views/view_form.h"

#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "platform/ui/window_ties.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/form_placement.h"
#include "views/show_help.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolBar>
#include <QWindow>

#include <vector>

namespace views {

namespace {

constexpr int kDefaultWidthMin = 200;
constexpr int kDefaultHeightMin = 100;

// A grid's in-place editor: the grid handles its keys (Esc cancels the edit).
bool isCellEditor(const QWidget *widget)
{
    for (const QWidget *p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// A control that handles Enter and Escape itself (a reference edit's key
// box) says so; the window's rules must not also act on them.
bool keepsEnterEscape(const QWidget *widget)
{
    return widget && widget->property("keepsEnterEscape").toBool();
}

// Grids (with their cell editors) and memos keep Enter and the arrow keys.
bool keepsNavigationKeys(const QWidget *widget)
{
    return qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget) || isCellEditor(widget);
}

} // namespace

QAbstractButton *TViewForm::makeSpeedButton(QWidget *parent, const QString &name, const QString &hint,
                                            const QString &glyph, bool toggles)
{
    auto *button = new controls::TobSpeedButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->GlyphParams().SetBmpName(glyph);
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(toggles);
    return button;
}

TViewForm::TViewForm(QWidget *parent)
    : QMainWindow(parent)
    , m_identity(std::make_unique<TViewIdentity>())
    , m_glbRec(std::make_unique<TGlbRec>())
{
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(QStringLiteral("ViewForm"));
    resize(560, 254);

    // The tool panel: Help and Close, 28 pixels high, sunk into the window.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SpeedBtnPanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedHeight(28);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->setSpacing(6);
    HelpContextBtn =
        makeSpeedButton(panel, QStringLiteral("HelpContextBtn"), QStringLiteral("Справка"), QStringLiteral("Help"));
    CloseBtn = makeSpeedButton(panel, QStringLiteral("CloseBtn"), QStringLiteral("Закрыть"), QStringLiteral("Exit"));
    panelLayout->addWidget(HelpContextBtn);
    panelLayout->addWidget(CloseBtn);
    panelLayout->addStretch(); // further buttons go before it (addSpeedButton)
    SpeedBtnPanel = panel;
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("SpeedBtnBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->addWidget(panel);
    addToolBar(Qt::TopToolBarArea, bar);

    QMenuBar *menu = menuBar();
    menu->setObjectName(QStringLiteral("MainMenu"));
    MainMI = menu->addMenu(QStringLiteral("Окно"));
    MainMI->setObjectName(QStringLiteral("MainMI"));
    CloseMI = MainMI->addAction(QStringLiteral("Закрыть"));
    CloseMI->setObjectName(QStringLiteral("CloseMI"));
    HelpMainMI = menu->addMenu(QStringLiteral("Справка"));
    HelpMainMI->setObjectName(QStringLiteral("HelpMainMI"));
    HelpMI = HelpMainMI->addAction(QStringLiteral("Справка"));
    HelpMI->setObjectName(QStringLiteral("HelpMI"));
    HelpMI->setShortcut(QKeySequence(Qt::Key_F1));
    HelpMI->setShortcutContext(Qt::WindowShortcut);

    connect(CloseBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CloseMIClick(); }, this); });
    connect(CloseMI, &QAction::triggered, this, [this] { ui::guarded([this] { CloseMIClick(); }, this); });
    connect(HelpContextBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { HelpMIClick(); }, this); });
    connect(HelpMI, &QAction::triggered, this, [this] { ui::guarded([this] { HelpMIClick(); }, this); });

    // Bound to the overrides of the actual class: they are called later,
    // once the object is whole.
    m_glbRec->TryToExit = [this] { return CanClose(); };
    m_glbRec->SaveCard = [this] { return Save(); };
    m_glbRec->ReopenDocument = [this] { RefreshData(); };

    applyMinimumSize();
    applyWindowSettings();
    // Key preview: the form sees every key of its controls first.
    qApp->installEventFilter(this);
    ui::ViewFormList::instance().add(this);
    m_designCaption = windowTitle();
}

TViewForm::~TViewForm()
{
    ui::ViewFormList::instance().remove(this);
    m_destroying = true;
    if (m_modalLoop)
        m_modalLoop->quit();
    m_glbRec.reset();
    m_identity.reset();
    m_dataSets.clear(); // the data sets belong to their owners
    if (m_ownsView && m_ownedView && !m_ownedView->Destroying())
        m_ownedView.reset();
    else
        (void)m_ownedView.release(); // already on its way: its own destruction frees it
    m_view = nullptr;
    // The window's widgets go before its queries: a query that went first
    // would hand each of its grids an empty model to lay out, just before
    // the grid itself is deleted.
    const QList<QWidget *> widgets = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::vector<QPointer<QWidget>> alive(widgets.begin(), widgets.end());
    for (QPointer<QWidget> &widget : alive)
        delete widget.data();
}

void TViewForm::addSpeedButton(QWidget *button)
{
    auto *layout = static_cast<QHBoxLayout *>(SpeedBtnPanel->layout());
    button->setParent(SpeedBtnPanel);
    layout->insertWidget(layout->count() - 1, button);
}

QMenu *TViewForm::createPopupMenu()
{
    return nullptr;
}

void TViewForm::applyMinimumSize()
{
    setMinimumSize(m_widthMin ? m_widthMin : kDefaultWidthMin, m_heightMin ? m_heightMin : kDefaultHeightMin);
}

void TViewForm::setWidthMin(int value)
{
    m_widthMin = value;
    applyMinimumSize();
}

void TViewForm::setHeightMin(int value)
{
    m_heightMin = value;
    applyMinimumSize();
}

void TViewForm::applyWindowSettings()
{
    ApplyWindowFrameSettings(*this);
}

void TViewForm::SetSelectMode(bool Value)
{
    if (m_selectMode == Value)
        return;
    m_selectMode = Value;
    UpdateActions();
}

void TViewForm::setModalResult(int value)
{
    m_modalResult = value;
    if (value != 0 && m_modalLoop && !m_closing)
        close();
}

void TViewForm::Init(bool, bool &) {}
void TViewForm::UpdateActions() {}

bool TViewForm::HasData()
{
    return false;
}

void TViewForm::RefreshData() {}

void TViewForm::Refresh(bool Notify)
{
    RefreshData();
    if (Notify)
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifySaved, ui::windowPayload(this));
}

bool TViewForm::IsModified()
{
    return false;
}

bool TViewForm::IsModifiedByUser()
{
    const controls::TKivQuery::UserChangesOnly only;
    return IsModified();
}

bool TViewForm::Save()
{
    return false;
}

void TViewForm::MarkDataUnchanged()
{
    for (controls::TKivQuery *q : findChildren<controls::TKivQuery *>())
        q->MarkUnchanged();
    DataMarkedUnchanged();
}

bool TViewForm::SaveAndRefresh()
{
    const bool saved = Save();
    if (saved)
        RefreshData();
    return saved;
}

bool TViewForm::SaveAndNotify(bool Notify)
{
    const bool saved = Save();
    if (saved)
        Refresh(Notify);
    return saved;
}

bool TViewForm::CanClose()
{
    if (!IsModifiedByUser())
        return true;
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Внимание! Были внесены изменения."), QStringLiteral("Сохранить изменения"),
        ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes: {
        const bool saved = Save();
        if (saved)
            Refresh(true);
        return saved;
    }
    case ui::Button::No:
        m_modalResult = 2;
        return true;
    default:
        return false;
    }
}

void TViewForm::LoadSettings(const controls::XmlNode &Node)
{
    m_storedLayout = Node.find(QStringLiteral("SIZE")) != nullptr;
    QRect g = geometry();
    controls::LoadFormSize(Node, g);
    if (g != geometry())
        setGeometry(g);
}

void TViewForm::SaveSettings(controls::XmlNode &Node)
{
    controls::SaveFormSize(Node, geometry());
}

void TViewForm::ViewChanged(TViewForm *) {}

void TViewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    switch (Message.code()) {
    case kNotifySaved: {
        const ui::WindowRef sender = ui::windowFromPayload(Message.payload());
        if (sender.id != reinterpret_cast<quintptr>(static_cast<QWidget *>(this)))
            ViewChanged(qobject_cast<TViewForm *>(sender.window.data()));
        break;
    }
    case kNotifyFocusTwin:
        if (m_focusPending) {
            m_focusPending = false;
            if (isMinimized())
                showNormal();
            raise();
            activateWindow();
        }
        break;
    default:
        break;
    }
}

void TViewForm::FormCloseQuery(bool &CanClose)
{
    CanClose = this->CanClose();
}

void TViewForm::FormClose(TCloseAction &Action)
{
    shell::PostToControl(ui::mainWindow(), ui::WM_VIEWNOTIFY, kNotifyClosed, ui::windowPayload(this));
    if (m_view) {
        try {
            SaveSettings(m_view->GetFormNode());
        } catch (...) {
            // the layout is a convenience; closing goes on
        }
    }
    Action = (m_view && m_view->HasResidentForm()) || m_modal ? TCloseAction::Hide : TCloseAction::Free;
}

void TViewForm::CloseMIClick()
{
    close();
}

void TViewForm::HelpMIClick()
{
    ShowHelp(sys::kHelpContext, m_view ? m_view->HelpContext() : 0);
}

void TViewForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            break;
        QWidget *active = focusWidget();
        if (active
            && (keepsNavigationKeys(active) || (Key != Qt::Key_Down && Key != Qt::Key_Up && keepsEnterEscape(active))))
            break;
        // The key was meant for the control just left; the next one must not
        // take it as its own (a combo box would change its value).
        if (focusNextPrevChild(Key != Qt::Key_Up))
            Key = 0;
        break;
    }
    default:
        break;
    }
}

bool TViewForm::FillsFreeArea() const
{
    return false;
}

void TViewForm::PlaceForShow(bool modal)
{
    if (!m_firstShowPending)
        return;
    // Owned by the main window, a window opens above it and goes with it,
    // and stays a window of its own (listed in "Окна", with its own caption
    // and buttons). Window managers minimise a secondary window (a dialog)
    // together with the window it belongs to, the whole program at once: a
    // window with a minimise button is therefore a plain window, kept above
    // the main window as one of the program's group. A modal window keeps
    // to the window it was asked from instead and has no minimise button:
    // minimised, it would leave a blocked program with nothing to click.
    if (QWidget *main = ui::mainWindow(); main && main != this && !parentWidget()) {
        Qt::WindowFlags flags = windowFlags();
        if ((flags & Qt::WindowType_Mask) != Qt::Tool) {
            const Qt::WindowFlags frame = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            flags = (flags & ~(Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint)) | frame
                    | (modal ? Qt::Dialog | Qt::WindowMaximizeButtonHint : Qt::Window | Qt::WindowMinMaxButtonsHint);
        }
        setParent(main, flags);
        winId();
        // Clicks on the main window's menus and panels raise it, never over
        // the windows opened from it.
        if (!modal && windowType() == Qt::Window)
            ui::keepAboveMainWindow(*this);
    }
    winId(); // the platform window first: placement needs its frame
    DetachFromOwner();
    PlaceWindow(*this, m_storedLayout, FillsFreeArea());
}

void TViewForm::DetachFromOwner()
{
    // Qt makes every owned window transient for its owner; a window manager
    // then keeps the two together, minimising included.
    if (windowType() == Qt::Window && parentWidget())
        if (QWindow *handle = windowHandle())
            handle->setTransientParent(nullptr);
}

int TViewForm::execModal()
{
    m_modalResult = 0;
    const QPointer<TViewForm> self(this);
    // The window the choice was asked from takes the keyboard back: without
    // a window manager nobody else hands it over, and the keys would go to
    // whatever window lies under the pointer.
    const QPointer<QWidget> caller = QApplication::activeWindow();
    const auto giveBack = [&] {
        if (caller && caller != self && caller->isVisible() && (!self || !self->isVisible())) {
            caller->raise();
            caller->activateWindow();
        }
    };
    PlaceForShow(true);
    // Above the window it was asked from: a click there must not bury the
    // window that blocks it.
    if (windowType() == Qt::Dialog)
        ui::keepAboveOwner(*this, ui::modalOwner(this, caller));
    setWindowModality(Qt::ApplicationModal);
    show();
    if (isVisible()) {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (!self) {
            giveBack();
            return 2; // destroyed while shown: as cancelled
        }
        m_modalLoop = nullptr;
    }
    setWindowModality(Qt::NonModal);
    giveBack();
    return m_modalResult;
}

bool TViewForm::event(QEvent *event)
{
    if (event->type() == ui::ViewNotifyEvent::eventType()) {
        const auto *notify = static_cast<const ui::ViewNotifyEvent *>(event);
        if (notify->message() == ui::WM_VIEWNOTIFY)
            ui::guarded([&] { WMViewNotify(*notify); }, this);
    }
    return QMainWindow::event(event);
}

bool TViewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: a key reaches the window first and only then the control
    // with the focus (the window finds that control after this filter, so a
    // focus moved here is honoured). Watching the window, not the widgets,
    // sees each key once: on its way up through a control's parents it
    // passes the application's filters again.
    if (event->type() != QEvent::KeyPress || !windowHandle() || watched != windowHandle())
        return false;
    if (const QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    int code = key->key();
    ui::guarded([&] { KeyDown(code, key->modifiers()); }, this);
    return code == 0;
}

void TViewForm::keyPressEvent(QKeyEvent *event)
{
    // Controls that use Esc themselves (a cell editor, a grid giving up the
    // row being edited, a reference edit's key box, an open drop-down) take
    // it before it comes up here.
    if (event->key() == Qt::Key_Escape
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        event->accept();
        ui::guarded([this] { CloseMIClick(); }, this);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TViewForm::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    bool canClose = true;
    TCloseAction action = TCloseAction::None;
    ui::guarded(
        [&] {
            FormCloseQuery(canClose);
            if (canClose)
                FormClose(action);
        },
        this);
    m_closing = false;
    if (!canClose || action == TCloseAction::None) {
        event->ignore();
        return;
    }
    if (m_modal && m_modalResult == 0)
        m_modalResult = 2; // a modal window closed by other means is cancelled
    event->accept();
    if (action == TCloseAction::Free)
        deleteLater();
}

void TViewForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    DetachFromOwner(); // before the platform window maps: its hints are sent then
    m_firstShowPending = false;
}

void TViewForm::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
}

void TViewForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A caption set before the window first shows is no news to the main
    // window: it lists the window from code 1, with the caption it has then.
    if (event->type() == QEvent::WindowTitleChange && !m_firstShowPending)
        shell::PostToControl(ui::mainWindow(), ui::WM_VIEWNOTIFY, kNotifyCaption, ui::windowPayload(this));
}

// The small caption and the window's own button among the running programs
// are settings of the firm. Qt's nearest equivalent of both at once is the
// tool window, which has no button of its own: a window gets it only when
// the taskbar button is switched off (the small caption alone has no
// portable equivalent and is left to the window manager).
void ApplyWindowFrameSettings(QWidget &window)
{
    if (!shell::DBIni || !shell::DrugDataModule || !shell::DrugDataModule->MainBase().Connected())
        return;
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    const QString today = rtl::dateToStr(rtl::toDate(QDate::currentDate()));
    const int small =
        shell::DBIni->GetOptInteger(firm, 0, today, QStringLiteral("General"), QStringLiteral("SmallWindowHeader"), 1);
    const int taskBar =
        shell::DBIni->GetOptInteger(firm, 0, today, QStringLiteral("General"), QStringLiteral("TaskBarWindowsShow"), 1);
    if (small != 0 && taskBar == 0)
        window.setWindowFlag(Qt::Tool, true);
}

} // namespace views
