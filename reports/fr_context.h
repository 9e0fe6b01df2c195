#pragma once

#include "platform/report/dialog_control.h"

#include <memory>

namespace controls {
class TobContext;
}

namespace reports {

// The non-visual parameter context of a report dialog ("frContext"): lines
// Name=expression, each evaluated in its report when a reference edit that
// names it asks its reference, so that one edit's key reaches another's list
// (cdClientSelf=FirmE.cdVal).
class TobFRContext final : public report::DialogControl
{
public:
    static constexpr char kClassName[] = "frContext";

    TobFRContext();
    ~TobFRContext() override;

    [[nodiscard]] bool isVisual() const override { return false; }
    void setContent(const QString &content) override;
    [[nodiscard]] QString content() const override;

    // The context with its values evaluated now. throws what an expression throws
    [[nodiscard]] controls::TobContext &Refreshed();
    [[nodiscard]] controls::TobContext &Context() const { return *m_context; }

protected:
    QWidget *makeWidget(QWidget *, const std::function<void(const QString &)> &) override { return nullptr; }

private:
    QStringList m_lines;
    std::unique_ptr<controls::TobContext> m_context;
};

} // namespace reports
