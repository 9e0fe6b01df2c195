/*
 * The constructor cuts the text into literal and expression pieces and parses the expressions
 * once, so evaluate() can run repeatedly by walking the pieces in order. An unclosed bracket
 * therefore surfaces when the template is built, not when it is evaluated.
 */
#include "platform/report/text_template.h"

#include "platform/report/error.h"
#include "platform/report/evaluator.h"
#include "platform/report/format.h"

namespace report {

TextTemplate::TextTemplate(const QString &text)
{
    QString literal;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A "]" with no open bracket before it is ordinary text.
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // Find the matching bracket, skipping quoted texts inside the expression.
        int depth = 0, j = i;
        // Null outside quotes, otherwise the character that opened the quoted text, so brackets
        // inside it do not count: ['a]b'] ends at its last bracket.
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        // An unclosed quote ends here too, because it swallows the closing bracket.
        if (j >= n)
            throw Error(QStringLiteral("Незакрытая скобка \"[\" в тексте \"%1\"").arg(text));
        if (!literal.isEmpty()) {
            m_pieces.append(Piece{false, literal, {}});
            literal.clear();
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        m_pieces.append(Piece{true, inner, Expression::parse(inner)});
        // Leaves i on the closing bracket for ++i to step over: in "A[B]C" i goes from 1 to 3, and
        // reading resumes at "C".
        i = j;
    }
    if (!literal.isEmpty())
        m_pieces.append(Piece{false, literal, {}});
}

bool TextTemplate::hasExpressions() const
{
    for (const Piece &p : m_pieces)
        if (p.isExpression)
            return true;
    return false;
}

QString TextTemplate::evaluate(const Evaluator &evaluator, const QString &format) const
{
    QString out;
    for (const Piece &p : m_pieces) {
        if (!p.isExpression)
            out += p.text;
        else
            out += formatValue(evaluator.evaluate(p.expression), format);
    }
    return out;
}

} // namespace report
