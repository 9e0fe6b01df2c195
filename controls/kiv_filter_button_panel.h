#pragma once

#include "controls/kiv_filter_control.h"

namespace controls {

class TobSpeedButton;

enum TFilterButtonPanelLayout { kplHorizontal = 0, kplVertical = 1 };

// A pair of tool-bar buttons for a grid query's condition filter: one opens
// the conditions editor (and opens a closed query once they are confirmed),
// the other is a toggle whose down state is the filter switch. Laid out side
// by side (48 by 24) or one above the other (24 by 48).
class TKivFilterButtonPanel : public TKivFilterControl
{
    Q_OBJECT

public:
    explicit TKivFilterButtonPanel(QWidget *parent = nullptr);
    ~TKivFilterButtonPanel() override;

    void UpdateState() override;

    [[nodiscard]] TFilterButtonPanelLayout Layout() const { return m_layout; }
    void SetLayout(TFilterButtonPanelLayout layout);

    [[nodiscard]] QSize sizeHint() const override;

    // throws what the editor and the reopen throw
    void ConditionsBtnClick();
    // throws what switching the filter throws
    void FilterBtnClick();

    TobSpeedButton *ConditionsBtn = nullptr;
    TobSpeedButton *FilterBtn = nullptr;

protected:
    [[nodiscard]] QWidget *boundControl(const TKivQuery &query) const override;
    void bindControl(TKivQuery &query, bool bind) override;

private:
    void placeButtons();

    TFilterButtonPanelLayout m_layout = kplHorizontal;
};

} // namespace controls
