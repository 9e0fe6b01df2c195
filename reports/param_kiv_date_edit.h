#pragma once

#include "controls/kiv_date_edit.h"
#include "reports/param_control.h"

namespace reports {

// "ДАТА": a date edit whose committed date (Enter, leaving it, the
// calendar) runs its report; Date and Text are the date in the short date
// format, Caption its tool tip.
class TParamKivDateEdit final : public controls::TKivDateEdit, public TParamControl
{
    Q_OBJECT

public:
    explicit TParamKivDateEdit(QWidget *parent = nullptr);

    [[nodiscard]] QStringList PublishedProperties() const override;
    [[nodiscard]] QString PropertyText(const QString &name) const override;
    void SetPropertyText(const QString &name, const QString &text) override;

    void Change() override;
};

} // namespace reports
