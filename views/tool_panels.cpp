/*
 * Shows and hides a window's tool panels from two menus and from a strip on each panel. The state
 * lives in dynamic properties on the panels, their children and the menu items, so a rebuild or a
 * later call finds it there. BuildPanelsMenu collects the panels through ToolPanels, replaces
 * their strips and makes the items. A menu click passes through toggle and a click on a strip's
 * "X" through HideStrip; both end in ShowPanel or HidePanel, which bring the check marks of both
 * menus into line. LoadPanelsState and SavePanelsState carry the same state between the panels and
 * a layout node.
 */
#include "views/tool_panels.h"

#include "controls/layout_store.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace views {
namespace {

// State the panels and menus carry between builds, shows and hides.
constexpr char kToolPanelsRecordedHeight[] = "erpPanelRecordedHeight";
// Set by HidePanel and cleared by ShowPanel. The widget stays visible as a line, so Qt's own
// visibility does not tell that the panel is hidden.
constexpr char kToolPanelsHidden[] = "erpPanelHidden";
// Set when HidePanel itself disabled the panel; one that was disabled before stays disabled after
// ShowPanel.
constexpr char kToolPanelsDisabled[] = "erpPanelDisabledByHide";
// The height limits are put aside because setFixedHeight(1) overwrites both.
constexpr char kToolPanelsMinHeight[] = "erpPanelMinHeight";
constexpr char kToolPanelsMaxHeight[] = "erpPanelMaxHeight";
// Marks the children HidePanel hid, so ShowPanel brings back those and leaves alone a child that
// was hidden already.
constexpr char kToolPanelsHiddenChild[] = "erpHiddenWithPanel";
// Marks the actions made here; items that others put into the same menu are neither removed nor
// checked.
constexpr char kToolPanelsItem[] = "erpPanelItem";
constexpr char kToolPanelsStripMargin[] = "erpPanelStripMargin";
constexpr char kToolPanelsButtonBound[] = "erpPanelsButtonBound";
// A widget of a class of its own that is a tool panel all the same.
constexpr char kToolPanelsMarker[] = "ToolPanel";
constexpr char kToolPanelsPopupName[] = "PanelsPopup";
constexpr int kToolPanelsStripWidth = 8;

// A missing "Tag" and one that is no integer both give 0, which means no tag.
int panelTag(const QObject *object)
{
    bool ok = false;
    const int tag = object->property(kPanelTagProperty).toInt(&ok);
    return ok ? tag : 0;
}

bool isHideStrip(const QObject *object)
{
    return panelTag(object) == kHideStripTag;
}

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The panel's menu items anywhere in its window: both menus carry one.
void checkItems(QWidget *panel, bool checked)
{
    // The match needs both tag and text, since several panels may share one tag. setChecked emits
    // toggled but not triggered, so the update does not run toggle again.
    QWidget *window = panel->window();
    const int tag = panelTag(panel);
    for (QAction *item : window->findChildren<QAction *>())
        if (item->property(kToolPanelsItem).toBool() && item->isCheckable() && panelTag(item) == tag
            && item->text() == panel->toolTip())
            item->setChecked(checked);
}

// The height the panel needs: a child aligned to its sides or filling it
// takes the height recorded while the panel was shown, any other its bottom
// and a 4-pixel margin. Hide strips never count.
int neededHeight(QWidget *panel)
{
    // With 40 recorded, a label at y 6 that is 20 high asks for 6 + 20 + 4 = 30, while a child
    // aligned alClient asks for 40; the panel then needs 40. With no children that count the
    // result is 0, and ShowPanel leaves the height alone.
    const int recorded = panel->property(kToolPanelsRecordedHeight).toInt();
    int height = 0;
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (isHideStrip(child) || child->isWindow())
            continue;
        const bool shown = !child->isHidden() || child->property(kToolPanelsHiddenChild).toBool();
        if (!shown)
            continue;
        const QString align = child->property("Align").toString();
        // The last test finds a child that fills the panel without an "Align": at y 0 and 40 high
        // its bottom() is 39, so 1 is added before comparing with 40. Without recorded > 1, a
        // panel with nothing recorded would take any child at its top for a filling one and count
        // it as 0.
        const bool aligned = align == QLatin1String("alLeft") || align == QLatin1String("alRight")
                             || align == QLatin1String("alClient")
                             || (recorded > 1 && child->y() <= 0 && child->geometry().bottom() + 1 >= recorded);
        height = std::max(height, aligned ? recorded : child->y() + child->height() + 4);
    }
    return height;
}

// Only a panel really on screen is measured: one in a window not yet shown has no settled height,
// and the 1-pixel line of a hidden panel must not replace the height to restore.
void recordHeight(QWidget *panel)
{
    if (PanelShown(panel) && panel->isVisible() && panel->height() > 1)
        panel->setProperty(kToolPanelsRecordedHeight, panel->height());
}

// The strip at a panel's left edge: two raised bevels and a small bold "X"
// whose click hides the panel. Laid over a panel that is no tool bar, it
// follows the panel's height.
class HideStrip final : public QFrame
{
public:
    HideStrip(QWidget *panel, QWidget *parent)
        : QFrame(parent)
        , m_panel(panel)
    {
        setObjectName(panel->objectName() + QStringLiteral("HideStrip"));
        // removeStrips and neededHeight know the strip by this tag, and IsToolPanel refuses it
        // although it is a frame with a hint.
        setProperty(kPanelTagProperty, kHideStripTag);
        setFrameShape(QFrame::NoFrame);
        setFixedWidth(kToolPanelsStripWidth);
        const QString hint = QStringLiteral("Скрыть панель \"%1\"").arg(panel->toolTip());
        setToolTip(hint);
        for (QFrame *&bevel : m_bevels) {
            bevel = new QFrame(this);
            bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            bevel->setLineWidth(1);
        }
        m_x = new QLabel(QStringLiteral("X"), this);
        m_x->setObjectName(QStringLiteral("HideStripX"));
        QFont font = m_x->font();
        font.setPointSize(6);
        font.setBold(true);
        m_x->setFont(font);
        m_x->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_x->setToolTip(hint);
        m_x->setCursor(Qt::PointingHandCursor);
        // A label has no clicked signal, so the release of the left button is caught in
        // eventFilter.
        m_x->installEventFilter(this);
    }

    // Hides the panel, as a click on the "X" does.
    void hidePanel()
    {
        if (m_panel)
            HidePanel(m_panel);
    }

protected:
    // Serves two watched objects: the "X", and the panel when addStrip installed the strip as its
    // filter. The click is consumed; the panel's resize is only observed and goes on to the panel.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_x && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            hidePanel();
            return true;
        }
        if (watched == m_panel && event->type() == QEvent::Resize)
            setGeometry(0, 0, kToolPanelsStripWidth, m_panel->height());
        return QFrame::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        m_bevels[0]->setGeometry(0, 0, 4, height());
        m_bevels[1]->setGeometry(4, 0, 4, height());
        m_x->setGeometry(0, 0, kToolPanelsStripWidth, 10);
        m_x->raise();
    }

private:
    QPointer<QWidget> m_panel;
    QFrame *m_bevels[2] = {};
    QLabel *m_x = nullptr;
};

// Both loops run over copies of the lists, so deleting inside them is allowed. Deleting a strip
// also ends its event filter on the panel.
void removeStrips(QWidget *panel)
{
    if (auto *bar = qobject_cast<QToolBar *>(panel)) {
        for (QAction *action : bar->actions())
            if (QWidget *widget = bar->widgetForAction(action); widget && isHideStrip(widget))
                delete action; // the tool bar's widget action owns the strip
    }
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (isHideStrip(child))
            delete child;
}

void addStrip(QWidget *panel)
{
    if (auto *bar = qobject_cast<QToolBar *>(panel)) {
        // In a bar with no actions value(0) is null and the strip is appended; otherwise it goes
        // before the first action.
        bar->insertWidget(bar->actions().value(0), new HideStrip(panel, bar));
        return;
    }
    auto *strip = new HideStrip(panel, panel);
    // Over the panel's left edge; its own controls move right to make room.
    if (QLayout *layout = panel->layout(); layout && !panel->property(kToolPanelsStripMargin).toBool()) {
        // A left margin of 9 becomes 17. A rebuild deletes the strip but leaves the margin, and
        // the property keeps the next strip from widening it to 25.
        QMargins margins = layout->contentsMargins();
        margins.setLeft(margins.left() + kToolPanelsStripWidth);
        layout->setContentsMargins(margins);
        panel->setProperty(kToolPanelsStripMargin, true);
    }
    panel->installEventFilter(strip);
    strip->setGeometry(0, 0, kToolPanelsStripWidth, std::max(panel->height(), 1));
    strip->raise();
    // Qt does not show a child added to a parent that is already visible, so the strip is shown
    // explicitly.
    if (!panel->isHidden())
        strip->show();
}

// Qt flips a checkable item before it emits triggered, so isChecked is already the state the user
// wants. Panels sharing the tag change together, whichever of their items was clicked.
void toggle(QWidget *form, QAction *item)
{
    const int tag = panelTag(item);
    for (QWidget *panel : ToolPanels(form)) {
        if (tag == kShowAllPanelsTag)
            ShowPanel(panel);
        else if (tag == kHideAllPanelsTag)
            HidePanel(panel);
        else if (panelTag(panel) == tag)
            item->isChecked() ? ShowPanel(panel) : HidePanel(panel);
    }
}

QAction *addItem(QMenu *menu, QWidget *form, const QString &text, int tag, bool checkable, bool checked)
{
    auto *item = new QAction(text, menu);
    item->setProperty(kPanelTagProperty, tag);
    item->setProperty(kToolPanelsItem, true);
    if (checkable) {
        item->setCheckable(true);
        item->setChecked(checked);
    }
    menu->addAction(item);
    // The item is the connection's context, so deleting it in a rebuild ends the connection; the
    // guarded pointer covers a form that goes first.
    QPointer<QWidget> window(form);
    QObject::connect(item, &QAction::triggered, item, [window, item] {
        if (window)
            toggle(window, item);
    });
    return item;
}

void addCommands(QMenu *menu, QWidget *form)
{
    addItem(menu, form, QStringLiteral("Показать все"), kShowAllPanelsTag, false, false);
    addItem(menu, form, QStringLiteral("Скрыть все"), kHideAllPanelsTag, false, false);
    // Tag 0 places the separator after the commands at -2 and -1 and before panels with positive
    // tags.
    QAction *separator = menu->addSeparator();
    separator->setProperty(kPanelTagProperty, 0);
    separator->setProperty(kToolPanelsItem, true);
}

// Looks for the menu by caption without "&", then by object name, and adds one only when both
// fail, so a second build finds the first one's menu.
QMenu *panelsItem(QMenuBar *mainMenu)
{
    for (QAction *top : mainMenu->actions())
        if (top->menu() && withoutMnemonic(top->text()) == QStringLiteral("Панели"))
            return top->menu();
    if (auto *named = mainMenu->findChild<QMenu *>(QStringLiteral("PanelsMI")))
        return named;
    QMenu *menu = mainMenu->addMenu(QStringLiteral("Панели"));
    menu->setObjectName(QStringLiteral("PanelsMI"));
    return menu;
}

void removeOwnItems(QMenu *menu)
{
    for (QAction *item : menu->actions())
        if (item->property(kToolPanelsItem).toBool()) {
            menu->removeAction(item);
            // removeAction only detaches an item; it is deleted just when this menu owns it.
            if (item->parent() == menu)
                delete item;
        }
}

void bindButton(QWidget *form, QAbstractButton *button, QMenu *popup)
{
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        // The tool button's own menu opens below its lower-left corner.
        tool->setMenu(popup);
        tool->setPopupMode(QToolButton::InstantPopup);
        return;
    }
    if (button->property(kToolPanelsButtonBound).toBool())
        return;
    // The connection is made once per button, as every build calls this and a second one would
    // open the popup twice. The popup is looked up by name at the click.
    button->setProperty(kToolPanelsButtonBound, true);
    QPointer<QWidget> window(form);
    QObject::connect(button, &QAbstractButton::clicked, button, [window, button] {
        if (!window)
            return;
        if (auto *menu = window->findChild<QMenu *>(QLatin1String(kToolPanelsPopupName), Qt::FindDirectChildrenOnly))
            menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });
}

} // namespace

bool IsToolPanel(const QWidget *widget)
{
    if (!widget || widget->isWindow())
        return false;
    const int tag = panelTag(widget);
    if (tag == 0 || tag == kHideStripTag || widget->toolTip().isEmpty())
        return false;
    if (widget->property(kToolPanelsMarker).toBool() || qobject_cast<const QToolBar *>(widget)
        || qobject_cast<const QGroupBox *>(widget))
        return true;
    // Controls of every kind carry a "Tag" too (report parameter controls,
    // report buttons); only plain containers and frames are panels.
    const QMetaObject *meta = widget->metaObject();
    // The class is compared exactly, not by a cast: labels and scroll areas derive from QFrame and
    // would pass a cast.
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

QList<QWidget *> ToolPanels(QWidget *form)
{
    QList<QWidget *> panels;
    if (!form)
        return panels;
    for (QWidget *widget : form->findChildren<QWidget *>())
        if (widget->window() == form->window() && IsToolPanel(widget))
            panels.append(widget);
    return panels;
}

bool PanelShown(const QWidget *panel)
{
    if (!panel || panel->property(kToolPanelsHidden).toBool())
        return false;
    // A tool bar keeps the widgets it holds hidden until it lays them out:
    // there the widget's action and the bar say whether it is meant to show.
    const QWidget *shown = panel;
    if (auto *bar = qobject_cast<const QToolBar *>(panel->parentWidget()))
        for (QAction *action : bar->actions())
            if (bar->widgetForAction(action) == panel) {
                if (!action->isVisible())
                    return false;
                shown = bar;
                break;
            }
    // isVisibleTo asks whether the panel would show once its window does, so the answer also holds
    // before the window opens.
    return shown->isVisibleTo(shown->window());
}

void BuildPanelsMenu(QWidget *form, QMenuBar *mainMenu, bool addHideStrips, QAbstractButton *panelsButton)
{
    if (!form)
        return;
    // The popup is reused, because the button may already hold it as its menu.
    auto *popup = form->findChild<QMenu *>(QLatin1String(kToolPanelsPopupName), Qt::FindDirectChildrenOnly);
    if (!popup) {
        popup = new QMenu(form);
        popup->setObjectName(QLatin1String(kToolPanelsPopupName));
    }
    removeOwnItems(popup);
    addCommands(popup, form);
    if (panelsButton)
        bindButton(form, panelsButton, popup);
    QMenu *menu = mainMenu ? panelsItem(mainMenu) : nullptr;
    if (menu) {
        removeOwnItems(menu);
        addCommands(menu, form);
    }
    for (QWidget *panel : ToolPanels(form)) {
        // A hidden panel keeps the height it had when last shown.
        recordHeight(panel);
        removeStrips(panel);
        if (addHideStrips)
            addStrip(panel);
        // ShowPanel runs here only for a panel on screen, to fit its height. The check state is
        // read first and also covers panels whose window is not open yet.
        const bool shown = PanelShown(panel);
        if (shown && panel->isVisible())
            ShowPanel(panel);
        addItem(popup, form, panel->toolTip(), panelTag(panel), true, shown);
        if (menu)
            addItem(menu, form, panel->toolTip(), panelTag(panel), true, shown);
    }
    // Sorting moves the commands to the top. Items others placed in the menu without a tag count
    // as 0 and land between the commands and the panels.
    SortMenuItemsByTag(popup);
    if (menu)
        SortMenuItemsByTag(menu);
}

void ShowPanel(QWidget *panel)
{
    if (!panel)
        return;
    const bool wasHidden = panel->property(kToolPanelsHidden).toBool();
    if (wasHidden) {
        // The limits must come back before any resize below, or the fixed height of 1 would clamp
        // it.
        panel->setMinimumHeight(panel->property(kToolPanelsMinHeight).toInt());
        panel->setMaximumHeight(panel->property(kToolPanelsMaxHeight).toInt());
        for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->property(kToolPanelsHiddenChild).toBool()) {
                child->setProperty(kToolPanelsHiddenChild, QVariant());
                child->show();
            }
        if (panel->property(kToolPanelsDisabled).toBool()) {
            panel->setProperty(kToolPanelsDisabled, QVariant());
            panel->setEnabled(true);
        }
        panel->setProperty(kToolPanelsHidden, QVariant());
    }
    panel->setVisible(true);
    // Inside a layout resize would not last, as the layout sets the geometry; there a panel
    // without its own layout gets a fixed height instead.
    const bool inLayout = panel->parentWidget() && panel->parentWidget()->layout()
                          && panel->parentWidget()->layout()->indexOf(panel) >= 0;
    if (panel->layout() || qobject_cast<QToolBar *>(panel)) {
        // The layout knows what the controls need; a recorded height that is
        // more still counts where no outer layout decides.
        const int height = std::max(panel->property(kToolPanelsRecordedHeight).toInt(), panel->sizeHint().height());
        if (!inLayout && height > 0)
            panel->resize(panel->width(), height);
    } else if (const int height = neededHeight(panel); height > 0) {
        if (inLayout)
            panel->setFixedHeight(height);
        else
            panel->resize(panel->width(), height);
    }
    // Runs even when the panel was shown already, since the click may have changed the check mark.
    checkItems(panel, true);
}

void HidePanel(QWidget *panel)
{
    if (!panel)
        return;
    // Saving the state again for a hidden panel would store 1 as both limits, and ShowPanel could
    // then never restore the height.
    if (!panel->property(kToolPanelsHidden).toBool()) {
        // Must come before the hidden mark is set, because recordHeight skips a panel that
        // PanelShown reports as hidden.
        recordHeight(panel);
        panel->setProperty(kToolPanelsMinHeight, panel->minimumHeight());
        panel->setProperty(kToolPanelsMaxHeight, panel->maximumHeight());
        // A tool bar lays its buttons out itself and would show them again:
        // disabled, it lets neither Tab nor a click reach them.
        if (!qobject_cast<QToolBar *>(panel))
            for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (!child->isWindow() && !child->isHidden()) {
                    child->setProperty(kToolPanelsHiddenChild, true);
                    child->hide();
                }
        if (panel->isEnabled()) {
            panel->setProperty(kToolPanelsDisabled, true);
            panel->setEnabled(false);
        }
        panel->setProperty(kToolPanelsHidden, true);
    }
    panel->setVisible(true);
    panel->setFixedHeight(1);
    checkItems(panel, false);
}

void LoadPanelsState(QWidget *form, const controls::XmlNode &node)
{
    for (QWidget *panel : ToolPanels(form)) {
        const bool shown = PanelShown(panel);
        const bool wanted =
            controls::ReadXmlInt(node, panel->objectName() + QStringLiteral("_Visible"), shown ? 1 : 0) == 1;
        // A panel already in the wanted state is not resized; only its check marks are brought
        // into line.
        if (wanted == shown)
            checkItems(panel, shown);
        else if (wanted)
            ShowPanel(panel);
        else
            HidePanel(panel);
    }
}

void SavePanelsState(QWidget *form, controls::XmlNode &node)
{
    // PanelShown is asked rather than the widget, so a panel kept as a line is stored as 0.
    for (QWidget *panel : ToolPanels(form))
        controls::WriteXmlInt(node, panel->objectName() + QStringLiteral("_Visible"), PanelShown(panel) ? 1 : 0);
}

void SortMenuItemsByTag(QWidget *menu)
{
    if (!menu)
        return;
    QList<QAction *> items = menu->actions();
    std::stable_sort(items.begin(), items.end(),
                     [](const QAction *a, const QAction *b) { return panelTag(a) < panelTag(b); });
    // Removing an action does not delete it, so the same objects are added again in their new
    // order.
    for (QAction *item : items)
        menu->removeAction(item);
    menu->addActions(items);
}

} // namespace views
