/*
 * Moves through and edits a bound data set from a row of tool buttons. A click runs through
 * BtnClick, which first offers it to OnClick and then calls the data set. In the other direction,
 * TNavDataLink reports changes and the handlers recompute which buttons are enabled; ActiveChanged
 * is the entry point that runs the other two. The visible set steers the layout, the size hint and
 * the button that the keyboard acts on. One index ties together kButtons, TNavigateBtn and
 * m_buttons, so their orders must agree.
 */
#include "controls/my_db_navigator.h"

#include "controls/glyphs.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolButton>

namespace controls {

namespace {

// Serves both as the smallest width of the whole widget and as the smallest width per visible
// button in layoutButtons.
constexpr int kMinWidth = 20;
constexpr int kMinHeight = 18;

// A row's position is cast to TNavigateBtn, so reordering rows would attach icons and hints to the
// wrong actions. The hints are UTF-8, while names and glyph keys are read as Latin-1.
const struct
{
    const char *name;
    const char *glyph;
    const char *hint;
} kButtons[kNavigateBtnCount] = {
    {"nbFirst", "dbn_FIRST", "Первая запись"},        {"nbPrior", "dbn_PRIOR", "Предыдущая запись"},
    {"nbNext", "dbn_NEXT", "Следующая запись"},       {"nbLast", "dbn_LAST", "Последняя запись"},
    {"nbInsert", "dbn_INSERT", "Вставить запись"},    {"nbDelete", "dbn_DELETE", "Удалить запись"},
    {"nbEdit", "dbn_EDIT", "Редактировать запись"},   {"nbPost", "dbn_POST", "Применить изменения"},
    {"nbCancel", "dbn_CANCEL", "Отменить изменения"}, {"nbRefresh", "dbn_REFRESH", "Обновить набор данных"},
};

} // namespace

// Tells the navigator of the bound data set's activation, data and editing
// changes.
class TMyDBNavigator::TNavDataLink : public data::DataLink
{
public:
    explicit TNavDataLink(TMyDBNavigator &navigator)
        : m_navigator(navigator)
    {}

protected:
    void activeChanged() override { m_navigator.ActiveChanged(); }
    void dataSetChanged() override { m_navigator.DataChanged(); }
    void editingChanged() override { m_navigator.EditingChanged(); }
    // A new source may bring a data set in any state, so it is handled like an activation change.
    void dataSourceChanged() override { m_navigator.ActiveChanged(); }

private:
    TMyDBNavigator &m_navigator;
};

TMyDBNavigator::TMyDBNavigator(QWidget *parent)
    : QWidget(parent)
    , m_link(std::make_unique<TNavDataLink>(*this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMinWidth, kMinHeight);
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtons[i].name));
        // The navigator itself takes the focus, so arrow keys and Space reach keyPressEvent
        // instead of a single button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        if (hasGlyph(QString::fromLatin1(kButtons[i].glyph)))
            b->setIcon(QIcon(glyphByName(QString::fromLatin1(kButtons[i].glyph))));
        const auto which = static_cast<TNavigateBtn>(i);
        // The lambda copies which, because the loop variable is gone by the time of a click.
        connect(b, &QToolButton::clicked, this, [this, which] { ui::guarded([&] { BtnClick(which); }, this); });
        m_buttons[i] = b;
    }
    // This and the calls below index m_buttons, so they must follow the loop that fills it.
    applyHints();
    resize(241, 25);
    ActiveChanged();
}

// Defined here, where TNavDataLink is a complete type, as deleting it through a unique_ptr
// requires.
TMyDBNavigator::~TMyDBNavigator() = default;

data::DataSource *TMyDBNavigator::DataSource() const
{
    return m_link->dataSource();
}

void TMyDBNavigator::SetDataSource(data::DataSource *source)
{
    m_link->setDataSource(source);
    ActiveChanged();
}

void TMyDBNavigator::SetVisibleButtons(TButtonSet buttons)
{
    m_visible = buttons;
    for (int i = 0; i < kNavigateBtnCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(static_cast<TNavigateBtn>(i)));
    // If the focused button was just hidden, the focus index moves to the first visible one. With
    // an empty set it stays as it was.
    if (!m_visible.contains(static_cast<TNavigateBtn>(m_focused))) {
        for (int i = 0; i < kNavigateBtnCount; ++i) {
            if (m_visible.contains(static_cast<TNavigateBtn>(i))) {
                m_focused = i;
                break;
            }
        }
    }
    // sizeHint depends on the number of visible buttons, so a parent layout has to ask again.
    updateGeometry();
    layoutButtons();
}

void TMyDBNavigator::SetHints(const QStringList &hints)
{
    m_hints = hints;
    applyHints();
}

void TMyDBNavigator::applyHints()
{
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        // A missing or empty entry falls back to the built-in hint, so a caller can replace single
        // hints by leaving the others empty.
        const QString own = i < m_hints.size() ? m_hints.at(i) : QString();
        m_buttons[i]->setToolTip(own.isEmpty() ? QString::fromUtf8(kButtons[i].hint) : own);
    }
}

void TMyDBNavigator::BtnClick(TNavigateBtn which)
{
    // The handler runs even without an active data set. CancelAction is read after it, so the
    // handler can set the flag to suppress the built-in action; nothing here resets it.
    if (OnClick)
        OnClick(*this, which);
    if (CancelAction)
        return;
    // Fetched only after OnClick, since the handler may have changed the source or closed the data
    // set.
    data::DataSet *ds = m_link->dataSet();
    if (!ds || !ds->Active())
        return;
    switch (which) {
    case TNavigateBtn::nbFirst:
        ds->First();
        break;
    case TNavigateBtn::nbPrior:
        ds->Prior();
        break;
    case TNavigateBtn::nbNext:
        ds->Next();
        break;
    case TNavigateBtn::nbLast:
        ds->Last();
        break;
    case TNavigateBtn::nbInsert:
        ds->Insert();
        break;
    case TNavigateBtn::nbDelete:
        // With ConfirmDelete off, the short-circuit skips the question altogether.
        if (!ConfirmDelete
            || ui::DialogService::instance().MessageDlg(QStringLiteral("Удалить запись?"),
                                                        ui::MessageKind::Confirmation,
                                                        {ui::Button::Ok, ui::Button::Cancel})
                   != ui::Button::Cancel)
            ds->Delete();
        break;
    case TNavigateBtn::nbEdit:
        ds->Edit();
        break;
    case TNavigateBtn::nbPost:
        ds->Post();
        break;
    case TNavigateBtn::nbCancel:
        ds->Cancel();
        break;
    case TNavigateBtn::nbRefresh:
        // Rereads by reopening; EditingChanged keeps this button disabled for queries.
        ds->Close();
        ds->Open();
        break;
    }
}

void TMyDBNavigator::ActiveChanged()
{
    // Without an active data set every button goes off. Otherwise both calls below are needed,
    // because each sets a different half of the buttons.
    if (!isEnabled() || !m_link->active()) {
        for (QToolButton *b : m_buttons)
            b->setEnabled(false);
        return;
    }
    DataChanged();
    EditingChanged();
}

void TMyDBNavigator::DataChanged()
{
    const data::DataSet *ds = m_link->dataSet();
    const bool on = isEnabled() && m_link->active() && ds;
    // The on test comes first and guards the pointer, as ds may be null when it is false.
    const bool atStart = on && ds->Bof();
    const bool atEnd = on && ds->Eof();
    button(TNavigateBtn::nbFirst)->setEnabled(on && !atStart);
    button(TNavigateBtn::nbPrior)->setEnabled(on && !atStart);
    button(TNavigateBtn::nbNext)->setEnabled(on && !atEnd);
    button(TNavigateBtn::nbLast)->setEnabled(on && !atEnd);
    // Set here and not in EditingChanged because it depends on whether the data set has records.
    button(TNavigateBtn::nbDelete)->setEnabled(on && ds->CanModify() && !ds->IsEmpty());
}

void TMyDBNavigator::EditingChanged()
{
    const data::DataSet *ds = m_link->dataSet();
    const bool canModify = isEnabled() && m_link->active() && ds && ds->CanModify();
    // Includes canModify, so Post and Cancel stay off for a data set that cannot be modified. Edit
    // goes off while editing is under way.
    const bool editing = canModify && ds->isEditing();
    button(TNavigateBtn::nbInsert)->setEnabled(canModify);
    button(TNavigateBtn::nbEdit)->setEnabled(canModify && !editing);
    button(TNavigateBtn::nbPost)->setEnabled(editing);
    button(TNavigateBtn::nbCancel)->setEnabled(editing);
    // The program's lists are queries, which the navigator does not refresh.
    button(TNavigateBtn::nbRefresh)
        ->setEnabled(isEnabled() && m_link->active() && ds && !qobject_cast<const data::Query *>(ds));
}

QSize TMyDBNavigator::sizeHint() const
{
    int count = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i)
        count += m_visible.contains(static_cast<TNavigateBtn>(i)) ? 1 : 0;
    // Counts at least one button so that an empty set still gives a usable width.
    return {std::max(count, 1) * 24, 25};
}

QSize TMyDBNavigator::minimumSizeHint() const
{
    return sizeHint();
}

void TMyDBNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt also sends this when a parent is enabled or disabled. Recomputing restores the states
    // that follow from the data set.
    if (event->type() == QEvent::EnabledChange)
        ActiveChanged();
}

void TMyDBNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TMyDBNavigator::layoutButtons()
{
    // The resize below can send a resizeEvent that calls this method again; the flag stops that
    // recursion.
    if (m_layingOut)
        return;
    m_layingOut = true;
    int count = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i)
        count += m_visible.contains(static_cast<TNavigateBtn>(i)) ? 1 : 0;
    // Leaves early because the width is divided by count below. The buttons are parked just past
    // the right edge.
    if (count == 0) {
        for (QToolButton *b : m_buttons)
            b->setGeometry(width() + 1, 0, kMinWidth, height());
        m_layingOut = false;
        return;
    }
    // The widget grows if its visible buttons would fall below the minimum width. Unless Aligned
    // is set, the width is then cut to a multiple of count: 241 with ten buttons becomes 240, or
    // 24 each.
    int w = std::max(width(), count * kMinWidth);
    const int h = std::max(height(), kMinHeight);
    if (!Aligned)
        w -= w % count;
    if (w != width() || h != height())
        resize(w, h);
    const int each = w / count;
    const int extra = w - each * count;
    // The extra pixels go one each to evenly spaced buttons.
    const int step = extra > 0 ? count / extra : 0;
    int x = 0;
    int shown = 0;
    int given = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        QToolButton *b = m_buttons[i];
        if (!m_visible.contains(static_cast<TNavigateBtn>(i))) {
            b->setGeometry(w + 1, 0, each, h);
            continue;
        }
        int bw = each;
        // The given test caps the handout: at width 243 the step is 3 and positions 0, 3, 6 and 9
        // qualify, but only three pixels are left over, so the last gets none.
        if (given < extra && step > 0 && shown % step == 0) {
            ++bw;
            ++given;
        }
        b->setGeometry(x, 0, bw, h);
        x += bw;
        // Counts visible buttons only, so hidden ones do not disturb the spacing of the extra
        // pixels.
        ++shown;
    }
    m_layingOut = false;
}

void TMyDBNavigator::keyPressEvent(QKeyEvent *event)
{
    // Skips hidden buttons and does not wrap around: with no visible button further that way, the
    // index stays put. Disabled buttons can still be reached.
    auto move = [this](int direction) {
        for (int i = m_focused + direction; i >= 0 && i < kNavigateBtnCount; i += direction) {
            if (m_visible.contains(static_cast<TNavigateBtn>(i))) {
                m_focused = i;
                update();
                return;
            }
        }
    };
    switch (event->key()) {
    case Qt::Key_Left:
        move(-1);
        break;
    case Qt::Key_Right:
        move(1);
        break;
    case Qt::Key_Space:
        // click() emits the same signal as the mouse, so keyboard use also passes through OnClick
        // and CancelAction.
        if (m_buttons[m_focused]->isEnabled())
            m_buttons[m_focused]->click();
        break;
    default:
        // Other keys go to the base class, and the early return keeps them from being accepted
        // below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TMyDBNavigator::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    // The focused button is drawn by its child; the rectangle goes over it.
    QPainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Follows m_focused, the button that Space would click, inset by 3 pixels on each side; this
    // is why move calls update().
    option.rect = m_buttons[m_focused]->geometry().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
}

} // namespace controls
