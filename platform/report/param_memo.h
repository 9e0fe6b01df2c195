#pragma once

#include "platform/report/text_object.h"

namespace report {

// A text object carrying a list of Name=Value parameters for drill-down. The
// lines may hold bracketed expressions; the printed object keeps them as
// evaluated at print time. Scripts change the list with ADDPARAM(value),
// ADDNAMEDPARAM(name, value) and CLEARPARAMS().
class ParamMemo final : public TextObject
{
public:
    ParamMemo();

    [[nodiscard]] const QStringList &params() const { return m_params; }
    void setParams(const QStringList &params) { m_params = params; }
    void addNamedParam(const QString &name, const QString &value);

    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    [[nodiscard]] QStringList propertyNames() const override;
    bool callMethod(const QString &method, const FunctionCall &call, QVariant &result) override;
    bool addChild(const QString &element, const QString &text) override;
    [[nodiscard]] QList<QPair<QString, QString>> children() const override;
    void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const override;

private:
    QStringList m_params;
};

} // namespace report
