#pragma once

#include "controls/kiv_filter_control.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace controls {

// A small panel that switches a grid query's condition filter off and on
// with two radio buttons and opens the conditions editor ("Условия"). It is
// always 212 by 36 pixels, disabled while no query is bound, and follows the
// query's filter switch (the query tells it).
class TKivFilterPanel : public TKivFilterControl
{
    Q_OBJECT

public:
    explicit TKivFilterPanel(QWidget *parent = nullptr);
    ~TKivFilterPanel() override;

    void UpdateState() override;

    [[nodiscard]] QSize sizeHint() const override { return {212, 36}; }

    QGroupBox *GroupBox = nullptr;
    QRadioButton *OffBtn = nullptr;
    QRadioButton *OnBtn = nullptr;
    QPushButton *ConditionsBtn = nullptr;

protected:
    [[nodiscard]] QWidget *boundControl(const TKivQuery &query) const override;
    void bindControl(TKivQuery &query, bool bind) override;

private:
    void switchFilter(bool on);
};

} // namespace controls
