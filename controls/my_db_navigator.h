#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QToolButton;

namespace data {
class DataSource;
}

namespace controls {

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
constexpr int kNavigateBtnCount = 10;

// A set of navigator buttons, one bit per TNavigateBtn.
class TButtonSet
{
public:
    constexpr TButtonSet() = default;
    constexpr TButtonSet(std::initializer_list<TNavigateBtn> buttons)
    {
        for (TNavigateBtn b : buttons)
            m_bits |= bit(b);
    }
    [[nodiscard]] static constexpr TButtonSet all()
    {
        TButtonSet s;
        s.m_bits = (1u << kNavigateBtnCount) - 1;
        return s;
    }
    [[nodiscard]] constexpr bool contains(TNavigateBtn b) const { return (m_bits & bit(b)) != 0; }
    constexpr bool operator==(const TButtonSet &) const = default;

private:
    static constexpr unsigned bit(TNavigateBtn b) { return 1u << static_cast<unsigned>(b); }
    unsigned m_bits = 0;
};

// The navigator bar of the older list windows: ten buttons (first, prior,
// next, last, insert, delete, edit, post, cancel, refresh) sharing the width
// evenly, enabled from the bound data set's position and state. A click
// first raises OnClick, which may set CancelAction to keep the data set
// untouched; Left and Right move the focus between the shown buttons and
// Space clicks the focused one.
class TMyDBNavigator : public QWidget
{
    Q_OBJECT

public:
    using ClickHandler = std::function<void(TMyDBNavigator &, TNavigateBtn)>;

    explicit TMyDBNavigator(QWidget *parent = nullptr);
    ~TMyDBNavigator() override;

    [[nodiscard]] data::DataSource *DataSource() const;
    void SetDataSource(data::DataSource *source);
    [[nodiscard]] TButtonSet VisibleButtons() const { return m_visible; }
    void SetVisibleButtons(TButtonSet buttons);
    [[nodiscard]] QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);
    // Without alignment the width is cut to a multiple of the shown buttons;
    // aligned (in a layout), the pixels left over go to evenly spaced buttons.
    bool Aligned = false;

    bool CancelAction = false;
    bool ConfirmDelete = true;
    ClickHandler OnClick;

    [[nodiscard]] QToolButton *button(TNavigateBtn which) const { return m_buttons[static_cast<int>(which)]; }
    void BtnClick(TNavigateBtn which);
    [[nodiscard]] int focusedButton() const { return m_focused; }

    // Called by the data link.
    void ActiveChanged();
    void DataChanged();
    void EditingChanged();

    // Room for the shown buttons, 24 pixels each.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class TNavDataLink;
    void layoutButtons();
    void applyHints();

    std::array<QToolButton *, kNavigateBtnCount> m_buttons{};
    std::unique_ptr<TNavDataLink> m_link;
    TButtonSet m_visible = TButtonSet::all();
    QStringList m_hints;
    int m_focused = 0;
    bool m_layingOut = false;
};

} // namespace controls
