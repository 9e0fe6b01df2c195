#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace controls {

class TobSpeedButton;

// A captioned group of radio buttons, one per item, with ItemIndex the
// checked one (-1 none) and a small reset button at its top-left corner that
// clears the choice; the user's choice and the reset both raise OnClick.
// The items fill Columns columns (1 unless set), each from the top down.
class TobRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TobRadioGroup(QWidget *parent = nullptr);
    ~TobRadioGroup() override;

    [[nodiscard]] QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    [[nodiscard]] int ItemIndex() const;
    void SetItemIndex(int index);
    [[nodiscard]] TobSpeedButton *ResetButton() const { return m_reset; }
    [[nodiscard]] int Columns() const { return m_columns; }
    void SetColumns(int columns);

    std::function<void()> OnClick;

private:
    void click();
    void placeItems();

    QStringList m_items;
    QButtonGroup *m_group;
    TobSpeedButton *m_reset;
    int m_columns = 1;
};

} // namespace controls
