/*
 * Extends a text object with an ordered list of parameter lines, each a template. Loading, the
 * Params property and script calls all edit that one list, and preparing evaluates it into the
 * output beside the text.
 */
#include "platform/report/param_memo.h"

#include "platform/report/error.h"
#include "platform/report/prepared_report.h"
#include "platform/report/text_template.h"
#include "platform/report/value.h"

namespace report {

ParamMemo::ParamMemo()
    : TextObject(QStringLiteral("parammemo"))
{}

void ParamMemo::addNamedParam(const QString &name, const QString &value)
{
    // The "=" belongs to the prefix, so "cd" does not match "cdDocum=5". A match ignores case and
    // is replaced in place, taking the new spelling: "cddocum" with 7 gives "cddocum=7". Only the
    // first match changes.
    const QString prefix = name + QLatin1Char('=');
    for (QString &line : m_params) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    m_params << prefix + value;
}

QVariant ParamMemo::property(const QString &name) const
{
    if (isProperty(name, "Params"))
        return m_params.join(QLatin1Char('\n'));
    return TextObject::property(name);
}

bool ParamMemo::setProperty(const QString &name, const QVariant &value)
{
    if (isProperty(name, "Params")) {
        const QString text = toText(value);
        // Splitting an empty string would give one empty line, hence the separate case for no
        // parameters.
        m_params = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        return true;
    }
    return TextObject::setProperty(name, value);
}

QStringList ParamMemo::propertyNames() const
{
    return TextObject::propertyNames() << QStringLiteral("Params");
}

bool ParamMemo::callMethod(const QString &method, const FunctionCall &call, QVariant &result)
{
    const QString m = method.toUpper();
    if (m == QLatin1String("ADDPARAM")) {
        // Appends the line as given, without looking for an earlier one of the same name.
        m_params << toText(call.arg(0));
    } else if (m == QLatin1String("ADDNAMEDPARAM")) {
        addNamedParam(toText(call.arg(0)), toText(call.arg(1)));
    } else if (m == QLatin1String("CLEARPARAMS")) {
        m_params.clear();
    } else {
        return TextObject::callMethod(method, call, result);
    }
    result = QVariant();
    return true;
}

bool ParamMemo::addChild(const QString &element, const QString &text)
{
    if (element != QLatin1String("param"))
        return false;
    // Checked here so that a broken line fails the load, not the print.
    (void)TextTemplate(text);
    m_params << text;
    return true;
}

QList<QPair<QString, QString>> ParamMemo::children() const
{
    QList<QPair<QString, QString>> out;
    for (const QString &p : m_params)
        out.append({QStringLiteral("param"), p});
    return out;
}

void ParamMemo::prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const
{
    TextObject::prepare(evaluator, prepared, out);
    // Drops results already in the output object. The stored templates stay unevaluated, so each
    // preparation works from the evaluator it is given.
    out.params.clear();
    for (const QString &line : m_params)
        out.params << TextTemplate(line).evaluate(evaluator);
}

} // namespace report
