/*
 * Runs a report's SQL query through the executor its module supplies and exposes the resulting
 * cursor row by row. Parameter values are stored as text templates and worked out afresh for each
 * open or execSql, then converted to their declared types. Navigation and field access go to
 * m_cursor, which is empty until a successful open and again after close.
 */
#include "platform/report/query_component.h"

#include "platform/report/error.h"
#include "platform/report/expression.h"
#include "platform/report/module.h"
#include "platform/report/value.h"
#include "platform/rtl/date_parsing.h"

namespace report {

QueryExecutor::~QueryExecutor() = default;

QueryComponent::QueryComponent(Module *module)
    : Component(ComponentKind::Query, module)
{}

QueryComponent::~QueryComponent() = default;

// Names match without regard to case and only the first match is set; false means that no
// parameter has that name.
bool QueryComponent::setParam(const QString &name, const QString &value)
{
    for (QueryParam &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Quoted so that brackets in the value stay literal text.
            QString literal = value;
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            // The value becomes a quoted expression: O'Neil is stored as ['O''Neil'].
            p.value = QStringLiteral("['%1']").arg(literal);
            return true;
        }
    }
    return false;
}

QList<QueryParam> QueryComponent::evaluatedParams(const Evaluator *context) const
{
    QList<QueryParam> out;
    for (const QueryParam &p : m_params) {
        // Works on a copy, so the template in m_params stays intact for the next run.
        QueryParam e = p;
        const QString text = toText(p.value);
        const TextTemplate tmpl(text);
        const auto &pieces = tmpl.pieces();
        // A value that is one expression is evaluated directly; text mixed with expressions goes
        // through the template as a whole.
        if (context && pieces.size() == 1 && pieces[0].isExpression)
            e.value = context->evaluate(pieces[0].expression); // keeps the value's type
        else if (context)
            e.value = tmpl.evaluate(*context);
        else
            e.value = tmpl.evaluate(Evaluator());
        // Type names are compared in lower case, and a value of a type not listed below passes
        // through unconverted.
        const QString type = p.type.toLower();
        if (!isBlank(e.value)) {
            if (type == QLatin1String("integer"))
                e.value = qlonglong(toInteger(e.value));
            else if (type == QLatin1String("float"))
                e.value = toNumber(e.value);
            else if (type == QLatin1String("text"))
                e.value = toText(e.value);
            else if (type == QLatin1String("date") && !isDateTime(e.value)) {
                const auto days = rtl::tryStrToDate(toText(e.value));
                if (!days)
                    throw Error(QStringLiteral("Параметр %1 запроса %2: \"%3\" не является датой")
                                    .arg(p.name, name(), toText(e.value)));
                e.value = daysToDateTime(*days);
            }
        } else if (type == QLatin1String("integer") || type == QLatin1String("float")
                   || type == QLatin1String("date")) {
            // A blank number or date is sent as null; for other types the blank value is kept.
            e.value = nullValue();
        }
        out << e;
    }
    return out;
}

QueryExecutor &QueryComponent::executor() const
{
    // A query without a module fails the same way as a module without an executor, so callers can
    // rely on the reference.
    QueryExecutor *ex = module() ? module()->queryExecutor() : nullptr;
    if (!ex)
        throw Error(QStringLiteral("Запрос %1: нет подключения к базе данных").arg(name()));
    return *ex;
}

void QueryComponent::open(const Evaluator &context)
{
    // The cursor is replaced only once the executor has returned, so an exception leaves the
    // earlier one in place.
    m_cursor = executor().open(m_sql, evaluatedParams(&context));
}

void QueryComponent::openPlain()
{
    // Without a context the templates are evaluated by a default-constructed Evaluator.
    m_cursor = executor().open(m_sql, evaluatedParams(nullptr));
}

void QueryComponent::close()
{
    m_cursor.reset();
}

void QueryComponent::execSql(const Evaluator &context)
{
    // Runs the statement without touching an open cursor.
    executor().execute(m_sql, evaluatedParams(&context));
}

void QueryComponent::first()
{
    if (m_cursor)
        m_cursor->first();
}

void QueryComponent::next()
{
    if (m_cursor)
        m_cursor->next();
}

bool QueryComponent::eof() const
{
    // A closed query counts as finished, so a loop that runs until eof ends at once.
    return !m_cursor || m_cursor->eof();
}

QStringList QueryComponent::fieldNames() const
{
    return m_cursor ? m_cursor->fieldNames() : QStringList();
}

bool QueryComponent::fieldValue(const QString &fieldName, QVariant &value) const
{
    // With no cursor open, value is left as the caller passed it.
    if (!m_cursor)
        return false;
    return m_cursor->fieldValue(fieldName, value);
}

} // namespace report
