#pragma once

#include "reports/param_control.h"

#include <QPushButton>

namespace reports {

// "КНОПКА" (and a description without a known "Вид"): a push button whose
// click runs its report.
class TParamButton final : public QPushButton, public TParamControl
{
    Q_OBJECT

public:
    explicit TParamButton(QWidget *parent = nullptr);

    [[nodiscard]] QString PropertyText(const QString &name) const override;
    void SetPropertyText(const QString &name, const QString &text) override;
};

} // namespace reports
