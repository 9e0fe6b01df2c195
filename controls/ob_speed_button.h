#pragma once

#include "controls/image_list.h"
#include "platform/data/data_source.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace controls {

class TobDataAware;
class TobSpeedButton;

// What a data-aware tool-bar button does to its data set (ordinal 0-11).
enum class TobSBAction {
    sbaFirst,
    sbaPrior,
    sbaNext,
    sbaLast,
    sbaInsert,
    sbaEdit,
    sbaPost,
    sbaRefresh,
    sbaDelete,
    sbaCancel,
    sbaEditSpeed,
    sbaAppend
};

// Where a button's picture comes from: a stored glyph by name, or a picture
// of an image list, which wins while the list lives.
class TobGlyphParams
{
public:
    explicit TobGlyphParams(TobSpeedButton *button);

    [[nodiscard]] QString BmpName() const { return m_bmpName; }
    // throws GlyphNotFound for a name the program holds no picture of
    void SetBmpName(const QString &name);
    [[nodiscard]] TImageList *ImageList() const { return m_imageList; }
    void SetImageList(TImageList *list);
    [[nodiscard]] int ImageNum() const { return m_imageNum; }
    void SetImageNum(int index);

    // Blank names leave the glyph as it is.
    void LoadBmpGlyph();

private:
    friend class TobSpeedButton;
    void copyFromList();
    void listDestroyed();

    TobSpeedButton *m_button;
    QString m_bmpName;
    QPointer<TImageList> m_imageList;
    int m_imageNum = 0;
};

// The button's listener of its data source.
class TobSPDataLink final : public data::DataLink
{
public:
    explicit TobSPDataLink(TobDataAware *owner)
        : m_owner(owner)
    {}
    ~TobSPDataLink() override { m_owner = nullptr; }

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void editingChanged() override;

private:
    [[nodiscard]] bool listening() const;
    TobDataAware *m_owner;
};

// The data source a button acts on, the action, and the enabling rules.
class TobDataAware
{
public:
    explicit TobDataAware(TobSpeedButton *button);
    ~TobDataAware();

    [[nodiscard]] data::DataSource *DataSource() const { return m_link.dataSource(); }
    void SetDataSource(data::DataSource *source);
    [[nodiscard]] TobSBAction Action() const { return m_action; }
    void SetAction(TobSBAction action);
    [[nodiscard]] bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    // Enabled (and for the edit toggle, Down) from the data set's state.
    void UpdateEnabled();
    [[nodiscard]] TobSpeedButton *button() const { return m_button; }
    [[nodiscard]] const TobSPDataLink &link() const { return m_link; }

    // Performs the action on the data set. throws what the data set throws
    void perform();

private:
    friend class TobSPDataLink;
    void editingChanged();

    TobSpeedButton *m_button;
    TobSPDataLink m_link{this};
    TobSBAction m_action = TobSBAction::sbaFirst;
    bool m_confirmDelete = false;
};

// The tool-bar button of nearly every window: a flat button without focus
// whose glyph comes from a stored picture by name or from an image list,
// which, bound to a data source, performs one data-set action on click and
// keeps itself enabled (or, as an edit toggle, down) in step with the data
// set. Buttons of one parent with the same GroupIndex are down one at a time.
class TobSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TobSpeedButton(QWidget *parent = nullptr);
    ~TobSpeedButton() override;

    [[nodiscard]] TobGlyphParams &GlyphParams() { return *m_glyphParams; }
    [[nodiscard]] TobDataAware &DataAware() { return *m_dataAware; }
    [[nodiscard]] bool OnClickBeforeDBAction() const { return m_onClickBefore; }
    void SetOnClickBeforeDBAction(bool before) { m_onClickBefore = before; }
    [[nodiscard]] bool DoDBAction() const { return m_doDBAction; }
    void SetDoDBAction(bool perform) { m_doDBAction = perform; }

    [[nodiscard]] int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    [[nodiscard]] bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }
    [[nodiscard]] bool Down() const { return isChecked(); }
    // Down raises the other buttons of its group on the same parent.
    void SetDown(bool down);

    void setGlyph(const QPixmap &glyph);
    [[nodiscard]] QPixmap glyph() const { return m_glyph; }

    // The click: OnClick and the data-set action in the order
    // OnClickBeforeDBAction asks. throws what the action throws; OnClick
    // after the action then does not run.
    virtual void Click();

    // The button's own handler (the form's OnClick).
    std::function<void()> OnClick;

    void setVisible(bool visible) override;

protected:
    void nextCheckState() override;

private:
    std::unique_ptr<TobDataAware> m_dataAware;
    std::unique_ptr<TobGlyphParams> m_glyphParams;
    QPixmap m_glyph;
    bool m_onClickBefore = false;
    bool m_doDBAction = true;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
};

} // namespace controls
