#pragma once

#include "reports/param_control.h"

#include <QWidget>

namespace controls {
class TobSpeedButton;
}

namespace reports {

// "ИКОНКА": a borderless panel covered by a tool-bar button with a picture
// (from the program's pictures by "BmpName", or from the module's image
// list by "ImageList" and "ImageIndex"); the inner button's click calls the
// bound handler directly. Flat, GroupIndex and Down are the inner button's.
class TParamSpeedButton final : public QWidget, public TParamControl
{
    Q_OBJECT

public:
    explicit TParamSpeedButton(QWidget *parent = nullptr);

    [[nodiscard]] controls::TobSpeedButton *Button() const { return m_button; }

    [[nodiscard]] QStringList PublishedProperties() const override;
    [[nodiscard]] QString PropertyText(const QString &name) const override;
    void SetPropertyText(const QString &name, const QString &text) override;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    controls::TobSpeedButton *m_button;
};

} // namespace reports
