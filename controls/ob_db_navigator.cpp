/*
 * Builds the bar from one fixed table: the constructor makes a TobSpeedButton per row, gives it
 * its action and wires its click back to the navigator. Data source, delete confirmation, click
 * order and the choice of acting buttons are passed down to the buttons; the navigator itself
 * never touches a data set. A click runs through buttonClicked, which finds the handler member in
 * the same table. Changes to the shown buttons, their width or the bar's size end in
 * layoutButtons, which also fixes the bar's own width.
 */
#include "controls/ob_db_navigator.h"

#include "controls/ob_speed_button.h"

namespace controls {

namespace {

// Lower limit in pixels for the bar's width and height and for the width of a shown button.
constexpr int kMinimum = 20;

struct ButtonDesc
{
    TobNavigateBtn button;
    TobSBAction action;
    const char *name;
    const char *hint;
    const char *glyph;
    TobDBNavigator::ClickHandler TobDBNavigator::*handler;
};

// Rows must stay in the order of TobNavigateBtn, since buttonClicked indexes the table by the enum
// value: btPost is 4 and so is its row. The row order is also the order on screen from left to
// right.
const ButtonDesc kButtons[12] = {
    {TobNavigateBtn::btInsert, TobSBAction::sbaInsert, "btInsert", "Вставить", "New", &TobDBNavigator::InsertClick},
    {TobNavigateBtn::btAppend, TobSBAction::sbaAppend, "btAppend", "Добавить", "New", &TobDBNavigator::AppendClick},
    {TobNavigateBtn::btEdit, TobSBAction::sbaEdit, "btEdit", "Редактировать", "Edit", &TobDBNavigator::EditClick},
    {TobNavigateBtn::btEditSpeed, TobSBAction::sbaEditSpeed, "btEditSpeed", "Редактировать (фиксируемый)", "Edit",
     &TobDBNavigator::EditClick},
    {TobNavigateBtn::btPost, TobSBAction::sbaPost, "btPost", "Сохранить изменения", "Save", &TobDBNavigator::PostClick},
    {TobNavigateBtn::btDelete, TobSBAction::sbaDelete, "btDelete", "Удалить", "Delete", &TobDBNavigator::DeleteClick},
    {TobNavigateBtn::btFirst, TobSBAction::sbaFirst, "btFirst", "Первая строка", "First", &TobDBNavigator::FirstClick},
    {TobNavigateBtn::btPrior, TobSBAction::sbaPrior, "btPrior", "Предыдущая строка", "Prior",
     &TobDBNavigator::PriorClick},
    {TobNavigateBtn::btNext, TobSBAction::sbaNext, "btNext", "Следующая строка", "NextList",
     &TobDBNavigator::NextClick},
    {TobNavigateBtn::btLast, TobSBAction::sbaLast, "btLast", "Последняя строка", "Last", &TobDBNavigator::LastClick},
    {TobNavigateBtn::btCancel, TobSBAction::sbaCancel, "btCancel", "Отменить изменения", "Cancel",
     &TobDBNavigator::CancelClick},
    {TobNavigateBtn::btRefresh, TobSBAction::sbaRefresh, "btRefresh", "Перечитать", "Refresh",
     &TobDBNavigator::RefreshClick},
};

} // namespace

TobDBNavigator::TobDBNavigator(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(kMinimum, kMinimum);
    for (const ButtonDesc &d : kButtons) {
        auto *b = new TobSpeedButton(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setToolTip(QString::fromUtf8(d.hint));
        b->GlyphParams().SetBmpName(QString::fromLatin1(d.glyph));
        b->DataAware().SetAction(d.action);
        b->setEnabled(false); // until the data link enables it
        const TobNavigateBtn which = d.button;
        // The click carries the enum value and not the handler, so a handler assigned or replaced
        // after construction is still found.
        b->OnClick = [this, which] { buttonClicked(which); };
        m_btns[static_cast<size_t>(d.button)] = b;
    }
    resize(width(), 24);
    // Needs every slot of m_btns filled, as layoutButtons dereferences each one.
    layoutButtons();
}

TobDBNavigator::~TobDBNavigator() = default;

TobSpeedButton *TobDBNavigator::button(TobNavigateBtn which) const
{
    return m_btns[static_cast<size_t>(which)];
}

data::DataSource *TobDBNavigator::DataSource() const
{
    // SetDataSource gives all buttons the same source, so the first one answers for the bar.
    return m_btns[0]->DataAware().DataSource();
}

void TobDBNavigator::SetDataSource(data::DataSource *source)
{
    if (source == DataSource())
        return;
    // Each button's link lets go of a freed source by itself.
    for (TobSpeedButton *b : m_btns)
        b->DataAware().SetDataSource(source);
}

void TobDBNavigator::SetButtons(TobNavigateButtonSet buttons)
{
    if (buttons == m_buttons)
        return;
    m_buttons = buttons;
    layoutButtons();
}

void TobDBNavigator::SetBtnWidth(int width)
{
    // Narrower values are raised: 10 becomes 20.
    m_btnWidth = std::max(width, kMinimum);
    layoutButtons();
}

void TobDBNavigator::SetConfirmDelete(bool confirm)
{
    if (confirm == m_confirmDelete)
        return;
    m_confirmDelete = confirm;
    button(TobNavigateBtn::btDelete)->DataAware().SetConfirmDelete(confirm);
}

void TobDBNavigator::SetOnClickBeforeDBAction(bool before)
{
    if (before == m_onClickBefore)
        return;
    m_onClickBefore = before;
    for (TobSpeedButton *b : m_btns)
        b->SetOnClickBeforeDBAction(before);
}

void TobDBNavigator::SetDoDBAction(TobNavigateButtonSet buttons)
{
    if (buttons == m_doDBAction)
        return;
    m_doDBAction = buttons;
    // Each button is told yes or no, so one left out of the new set is switched off and not merely
    // skipped.
    for (const ButtonDesc &d : kButtons)
        button(d.button)->SetDoDBAction(buttons.contains(d.button));
}

void TobDBNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TobDBNavigator::layoutButtons()
{
    // setFixedWidth and resize below can raise resizeEvent, which calls this method again; the
    // flag makes the nested call return at once.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int h = std::max(height(), kMinimum);
    int x = 0;
    for (const ButtonDesc &d : kButtons) {
        TobSpeedButton *b = button(d.button);
        const bool shown = m_buttons.contains(d.button);
        b->setVisible(shown);
        // A hidden button takes no width, so the next shown one closes the gap: Insert, Edit and
        // Post at 24 pixels stand at x = 0, 24 and 48, and the bar becomes 72 wide. With no button
        // shown the bar keeps kMinimum.
        const int w = shown ? m_btnWidth : 0;
        b->setGeometry(x, 0, w, h);
        x += w;
    }
    // A fixed width, so that a tool-bar layout gives the navigator exactly
    // the room of its shown buttons.
    setFixedWidth(std::max(x, kMinimum));
    resize(std::max(x, kMinimum), h);
    m_layingOut = false;
}

void TobDBNavigator::buttonClicked(TobNavigateBtn which)
{
    // The row holds a pointer to member, applied here to this navigator. An unset handler is
    // skipped, since calling an empty std::function throws.
    const ClickHandler &handler = this->*kButtons[static_cast<size_t>(which)].handler;
    if (handler)
        handler(button(which));
}

} // namespace controls
