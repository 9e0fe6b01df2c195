/*
 * Declares a bar of data-set buttons and the small bit set that says which of them are shown and
 * which perform their action. The TobNavigateBtn values serve both as bit positions in the set and
 * as indexes into m_btns, so the enum, the mask in all() and the array size have to change
 * together. Buttons and BtnWidth decide the layout, while the data source and the action settings
 * are forwarded to the buttons.
 */
#pragma once

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

namespace data {
class DataSource;
}

namespace controls {

class TobSpeedButton;

// The order matters: each value is also a row number in the implementation's button table, so a
// new value needs its row at the same place.
enum class TobNavigateBtn {
    btInsert,
    btAppend,
    btEdit,
    btEditSpeed,
    btPost,
    btDelete,
    btFirst,
    btPrior,
    btNext,
    btLast,
    btCancel,
    btRefresh
};

// A set of navigator buttons, one bit per TobNavigateBtn.
class TobNavigateButtonSet
{
public:
    constexpr TobNavigateButtonSet() = default;
    // Repeated buttons do no harm, as each one only sets its bit: {btInsert, btEdit} gives 1 | 4 =
    // 5.
    constexpr TobNavigateButtonSet(std::initializer_list<TobNavigateBtn> buttons)
    {
        for (TobNavigateBtn b : buttons)
            m_bits |= bit(b);
    }
    [[nodiscard]] static constexpr TobNavigateButtonSet all()
    {
        TobNavigateButtonSet s;
        // The twelve low bits, 4095 in all, from btInsert (bit 0) to btRefresh (bit 11).
        s.m_bits = (1u << 12) - 1;
        return s;
    }
    [[nodiscard]] constexpr bool contains(TobNavigateBtn b) const { return (m_bits & bit(b)) != 0; }
    // Returns a changed copy and leaves this set as it is; taking out a button that is not in the
    // set changes nothing.
    [[nodiscard]] constexpr TobNavigateButtonSet without(TobNavigateBtn b) const
    {
        TobNavigateButtonSet s = *this;
        s.m_bits &= ~bit(b);
        return s;
    }
    constexpr bool operator==(const TobNavigateButtonSet &) const = default;

private:
    static constexpr unsigned bit(TobNavigateBtn b) { return 1u << static_cast<unsigned>(b); }
    unsigned m_bits = 0;
};

// A bar of twelve data-aware tool-bar buttons, one per data-set action,
// showing the chosen ones side by side; each click also raises the
// navigator's handler for that button, and DoDBAction says which buttons
// perform their action.
class TobDBNavigator : public QWidget
{
    Q_OBJECT

public:
    using ClickHandler = std::function<void(TobSpeedButton *sender)>;

    explicit TobDBNavigator(QWidget *parent = nullptr);
    ~TobDBNavigator() override;

    [[nodiscard]] data::DataSource *DataSource() const;
    void SetDataSource(data::DataSource *source);
    [[nodiscard]] TobNavigateButtonSet Buttons() const { return m_buttons; }
    void SetButtons(TobNavigateButtonSet buttons);
    [[nodiscard]] QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints) { m_hints = hints; }
    [[nodiscard]] QStringList GlyphNames() const { return m_glyphNames; }
    void SetGlyphNames(const QStringList &names) { m_glyphNames = names; }
    [[nodiscard]] int BtnWidth() const { return m_btnWidth; }
    void SetBtnWidth(int width);
    [[nodiscard]] bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool confirm);
    [[nodiscard]] bool OnClickBeforeDBAction() const { return m_onClickBefore; }
    void SetOnClickBeforeDBAction(bool before);
    [[nodiscard]] TobNavigateButtonSet DoDBAction() const { return m_doDBAction; }
    void SetDoDBAction(TobNavigateButtonSet buttons);

    // Not null once the constructor has run. The array access is unchecked, so which must be one
    // of the enum's values.
    [[nodiscard]] TobSpeedButton *button(TobNavigateBtn which) const;

    // EditClick serves both edit buttons.
    ClickHandler FirstClick, PriorClick, NextClick, LastClick, InsertClick, AppendClick, DeleteClick, EditClick,
        PostClick, RefreshClick, CancelClick;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();
    void buttonClicked(TobNavigateBtn which);

    // Indexed by TobNavigateBtn. The buttons are Qt children of the navigator and are deleted with
    // it.
    std::array<TobSpeedButton *, 12> m_btns{};
    TobNavigateButtonSet m_buttons = TobNavigateButtonSet::all();
    TobNavigateButtonSet m_doDBAction = TobNavigateButtonSet::all();
    QStringList m_hints;
    QStringList m_glyphNames;
    // Pixels for each shown button; SetBtnWidth keeps it at 20 or more.
    int m_btnWidth = 24;
    bool m_confirmDelete = false;
    bool m_onClickBefore = false;
    bool m_layingOut = false;
};

} // namespace controls
