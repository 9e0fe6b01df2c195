/*
 * Keeps a report dialog's parameters as Name=expression lines and turns them into values on
 * request. setContent stores the trimmed, non-empty lines, and Refreshed evaluates them in the
 * owning report. The one context it fills is reused, so a later call overwrites the values an
 * earlier caller received by reference.
 */
#include "reports/fr_context.h"

#include "controls/ob_context.h"
#include "platform/report/report.h"
#include "platform/rtl/variant.h"

namespace reports {

TobFRContext::TobFRContext()
    : report::DialogControl(QString::fromLatin1(kClassName))
    , m_context(std::make_unique<controls::TobContext>())
{}

TobFRContext::~TobFRContext() = default;

void TobFRContext::setContent(const QString &content)
{
    m_lines.clear();
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            m_lines << trimmed;
    }
}

QString TobFRContext::content() const
{
    return m_lines.join(QLatin1Char('\n'));
}

controls::TobContext &TobFRContext::Refreshed()
{
    m_context->setObjectName(name());
    shell::TVariantMap &values = m_context->Values();
    values.Clear();
    const report::Report *owner = ownerReport();
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first sign splits: A=B=1 gives A the expression B=1, and =5 is skipped for want
        // of a name.
        if (eq <= 0)
            continue;
        const QString expression = line.mid(eq + 1).trimmed();
        const QVariant value = owner && !expression.isEmpty() ? owner->evaluate(expression) : QVariant(expression);
        values.SetValue(line.left(eq).trimmed(), rtl::Variant::fromQVariant(value));
    }
    return *m_context;
}

} // namespace reports
