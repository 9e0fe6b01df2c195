/*
 * Keeps a QButtonGroup whose ids are the item indexes, so the checked id is the ItemIndex and -1
 * means no choice. SetItems rebuilds the buttons and placeItems arranges them in the grid by id.
 * User clicks and the reset button end in click(), which raises OnClick, while SetItemIndex called
 * from code changes the choice silently.
 */
#include "controls/ob_radio_group.h"

#include "controls/ob_speed_button.h"
#include "platform/ui/guarded.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace controls {

TobRadioGroup::TobRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
    , m_reset(new TobSpeedButton(this))
{
    new QGridLayout(this);
    m_reset->setObjectName(QStringLiteral("ResetBtn"));
    // Placed by hand outside the grid layout, so arranging the items does not move it.
    m_reset->setGeometry(0, 0, 8, 8);
    m_reset->setIconSize(QSize(6, 6));
    m_reset->GlyphParams().SetBmpName(QStringLiteral("SmallCross"));
    m_reset->setToolTip(QStringLiteral("Сбросить выбор"));
    m_reset->raise();
    m_reset->OnClick = [this] {
        SetItemIndex(-1);
        click();
    };
    connect(m_group, &QButtonGroup::idClicked, this, [this] { ui::guarded([this] { click(); }, this); });
}

TobRadioGroup::~TobRadioGroup() = default;

void TobRadioGroup::SetItems(const QStringList &items)
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    // New buttons start unchecked, so replacing the items also clears the choice.
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), this);
        m_group->addButton(radio, i);
    }
    placeItems();
    // New child widgets stack above older ones, so the reset button has to be brought back to the
    // front.
    m_reset->raise();
}

void TobRadioGroup::SetColumns(int columns)
{
    m_columns = std::max(columns, 1);
    placeItems();
}

void TobRadioGroup::placeItems()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    const QList<QAbstractButton *> buttons = m_group->buttons();
    // Rounded up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows, so items 0 to 2 fill the
    // first column and items 3 and 4 the second.
    const int rows = (int(buttons.size()) + m_columns - 1) / m_columns;
    for (QAbstractButton *b : buttons)
        grid->removeWidget(b);
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(m_group->button(i), i % std::max(rows, 1), i / std::max(rows, 1));
}

int TobRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

// An index without a button, -1 included, clears the choice.
void TobRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group never lets its last button go by itself.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

void TobRadioGroup::click()
{
    if (OnClick)
        OnClick();
}

} // namespace controls
