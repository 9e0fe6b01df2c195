/*
 * Drives a grid query's condition filter from two tool-bar buttons. Clicks go to the query, and
 * UpdateState brings the query's filter switch back to the toggle. The base class keeps the
 * binding to the query and reaches the query's own property through boundControl and bindControl.
 * Without a query the panel is disabled and clicks do nothing.
 */
#include "controls/kiv_filter_button_panel.h"

#include "controls/kiv_query.h"
#include "controls/ob_speed_button.h"
#include "platform/ui/guarded.h"

namespace controls {

namespace {
constexpr int ButtonSize = 24;
// one group of its own, so that the toggle raises no other window button
constexpr int FilterGroup = 999;
} // namespace

TKivFilterButtonPanel::TKivFilterButtonPanel(QWidget *parent)
    : TKivFilterControl(parent)
{
    ConditionsBtn = new TobSpeedButton(this);
    ConditionsBtn->setObjectName(QStringLiteral("ConditionsBtn"));
    ConditionsBtn->SetDoDBAction(false);
    ConditionsBtn->GlyphParams().SetBmpName(QStringLiteral("FilterSelect"));
    ConditionsBtn->setToolTip(QStringLiteral("Условия"));
    FilterBtn = new TobSpeedButton(this);
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    FilterBtn->SetDoDBAction(false);
    FilterBtn->GlyphParams().SetBmpName(QStringLiteral("ApplyFilter"));
    FilterBtn->SetGroupIndex(FilterGroup);
    FilterBtn->SetAllowAllUp(true);
    FilterBtn->setToolTip(QStringLiteral("Отбор"));
    for (TobSpeedButton *b : {ConditionsBtn, FilterBtn})
        b->setFixedSize(ButtonSize, ButtonSize);
    ConditionsBtn->OnClick = [this] { ConditionsBtnClick(); };
    FilterBtn->OnClick = [this] { FilterBtnClick(); };
    // Needs both buttons, so it comes after they are created; the same holds for UpdateState.
    placeButtons();
    UpdateState();
}

TKivFilterButtonPanel::~TKivFilterButtonPanel()
{
    // Must happen here: unbinding calls boundControl and bindControl, which are pure virtual in
    // the base class and gone once its destructor runs.
    unbind();
}

QWidget *TKivFilterButtonPanel::boundControl(const TKivQuery &query) const
{
    return query.FilterButtons();
}

void TKivFilterButtonPanel::bindControl(TKivQuery &query, bool bind)
{
    query.SetFilterButtons(bind ? this : nullptr);
}

QSize TKivFilterButtonPanel::sizeHint() const
{
    return m_layout == kplVertical ? QSize(ButtonSize, 2 * ButtonSize) : QSize(2 * ButtonSize, ButtonSize);
}

void TKivFilterButtonPanel::SetLayout(TFilterButtonPanelLayout layout)
{
    if (layout == m_layout)
        return;
    // Stored before placing, because sizeHint and the toggle's position are worked out from it.
    m_layout = layout;
    placeButtons();
}

void TKivFilterButtonPanel::placeButtons()
{
    setFixedSize(sizeHint());
    ConditionsBtn->move(0, 0);
    FilterBtn->move(m_layout == kplVertical ? QPoint(0, ButtonSize) : QPoint(ButtonSize, 0));
}

void TKivFilterButtonPanel::UpdateState()
{
    // While unbinding, the buttons are about to go and are left alone.
    if (destroying())
        return;
    setEnabled(Query() != nullptr);
    if (Query())
        FilterBtn->SetDown(Query()->SQLFiltered());
}

void TKivFilterButtonPanel::ConditionsBtnClick()
{
    if (!Query())
        return;
    if (Query()->EditConditions() && !Query()->Active())
        Query()->Open();
    if (Query()) // the editor's window may have taken the query with it
        FilterBtn->SetDown(Query()->SQLFiltered());
}

void TKivFilterButtonPanel::FilterBtnClick()
{
    if (!Query())
        return;
    try {
        Query()->SetFiltered(FilterBtn->Down());
    } catch (...) {
        // The click has already moved the button; this sets it back to what the query reports
        // before the error goes on.
        UpdateState();
        throw;
    }
}

} // namespace controls
