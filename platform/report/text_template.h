#pragma once

#include "platform/report/expression.h"

#include <QList>
#include <QString>

namespace report {

class Evaluator;

// Splits a text object's text into literal pieces and "[expression]" pieces
// (brackets nest: "[IF([A] > 0, 'x', 'y')]" is one piece) and evaluates it:
// each bracketed value is formatted through format when not empty.
class TextTemplate
{
public:
    struct Piece
    {
        bool isExpression = false;
        QString text;
        Expression expression;
    };
    TextTemplate() = default;
    explicit TextTemplate(const QString &text); // throws report::Error
    [[nodiscard]] QString evaluate(const Evaluator &evaluator, const QString &format = {}) const;
    [[nodiscard]] const QList<Piece> &pieces() const { return m_pieces; }
    [[nodiscard]] bool hasExpressions() const;

private:
    QList<Piece> m_pieces;
};

} // namespace report
