#pragma once

#include "reports/param_control.h"

#include <QCheckBox>

namespace reports {

// "ФЛАЖОК": a check box whose click runs its report; Checked feeds a query
// parameter as 1 or 0.
class TParamCheckBox final : public QCheckBox, public TParamControl
{
    Q_OBJECT

public:
    explicit TParamCheckBox(QWidget *parent = nullptr);

    [[nodiscard]] QStringList PublishedProperties() const override;
    [[nodiscard]] QString PropertyText(const QString &name) const override;
    // Checked changed from the program acts as a click: it feeds the query
    // and, unlocked, runs the report.
    void SetPropertyText(const QString &name, const QString &text) override;
};

} // namespace reports
