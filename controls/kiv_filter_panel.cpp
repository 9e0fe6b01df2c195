/*
 * Shows a query's filter switch as a pair of radio buttons and passes clicks on to the query. A
 * click runs switchFilter, and UpdateState then sets the buttons from what the query reports, not
 * from what was clicked. Binding and unbinding are left to the base class. Errors from the query
 * are caught by ui::guarded at each click handler.
 */
#include "controls/kiv_filter_panel.h"

#include "controls/kiv_query.h"
#include "platform/ui/guarded.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace controls {

TKivFilterPanel::TKivFilterPanel(QWidget *parent)
    : TKivFilterControl(parent)
{
    // the size is fixed: windows laid out around it rely on it
    setFixedSize(212, 36);
    GroupBox = new QGroupBox(QStringLiteral("Отбор"), this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBox->setGeometry(0, 0, 212, 36);
    OffBtn = new QRadioButton(QStringLiteral("Отключен"), GroupBox);
    OffBtn->setObjectName(QStringLiteral("OffBtn"));
    OffBtn->setGeometry(8, 15, 73, 15);
    OnBtn = new QRadioButton(QStringLiteral("Включен"), GroupBox);
    OnBtn->setObjectName(QStringLiteral("OnBtn"));
    OnBtn->setGeometry(80, 15, 65, 15);
    ConditionsBtn = new QPushButton(QStringLiteral("Условия"), this);
    ConditionsBtn->setObjectName(QStringLiteral("ConditionsBtn"));
    ConditionsBtn->setGeometry(152, 8, 57, 25);
    // Uses clicked, not toggled: setChecked in UpdateState emits toggled but not clicked, so
    // showing the state does not switch the filter again.
    connect(OffBtn, &QRadioButton::clicked, this, [this] { ui::guarded([this] { switchFilter(false); }, this); });
    connect(OnBtn, &QRadioButton::clicked, this, [this] { ui::guarded([this] { switchFilter(true); }, this); });
    connect(ConditionsBtn, &QPushButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                if (TKivQuery *query = Query())
                    query->EditConditions();
            },
            this);
    });
    UpdateState();
}

TKivFilterPanel::~TKivFilterPanel()
{
    // Done while boundControl and bindControl of this class can still be called.
    unbind();
}

QWidget *TKivFilterPanel::boundControl(const TKivQuery &query) const
{
    return query.FilterPanel();
}

void TKivFilterPanel::bindControl(TKivQuery &query, bool bind)
{
    query.SetFilterPanel(bind ? this : nullptr);
}

void TKivFilterPanel::UpdateState()
{
    if (destroying())
        return;
    setEnabled(Query() != nullptr);
    // Checking one button clears the other, as both share GroupBox as their parent.
    if (Query())
        (Query()->SQLFiltered() ? OnBtn : OffBtn)->setChecked(true);
}

void TKivFilterPanel::switchFilter(bool on)
{
    if (!Query())
        return;
    try {
        Query()->SetFiltered(on);
    } catch (...) {
        UpdateState(); // the query switched its filter off
        throw;
    }
    UpdateState();
}

} // namespace controls
