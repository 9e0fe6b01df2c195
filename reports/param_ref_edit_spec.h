#pragma once

#include "reports/param_control.h"
#include "reports/ref_edit_spec.h"

namespace reports {

// "СПРАВОЧНИК": a report reference edit whose change runs its report;
// RefName names the reference, Key is the key chosen.
class TParamRefEditSpec final : public TRefEditSpec, public TParamControl
{
    Q_OBJECT

public:
    explicit TParamRefEditSpec(QWidget *parent = nullptr);

    [[nodiscard]] QStringList PublishedProperties() const override;
    [[nodiscard]] QString PropertyText(const QString &name) const override;
    void SetPropertyText(const QString &name, const QString &text) override;

    void Change() override;
};

} // namespace reports
