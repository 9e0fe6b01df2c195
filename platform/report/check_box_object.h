#pragma once

#include "platform/report/evaluator.h"
#include "platform/report/expression.h"
#include "platform/report/report_object.h"

namespace report {

// A check box whose tick is an expression evaluated at print time.
class CheckBoxObject final : public ReportObject
{
public:
    CheckBoxObject();

    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    [[nodiscard]] QStringList propertyNames() const override;
    void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const override;

private:
    QString m_valueText;
    Expression m_value;
};

} // namespace report
