#pragma once

#include <QString>

namespace accountingtest {

// A cost-posting file line: code, debit, analytic, credit, ledger line and
// sum at their fixed positions (the sum right-aligned in its 16).
inline QString costRow(const char *code, const char *debet, const char *credit, const char *pack, const char *sum,
                       const char *anl = "")
{
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(QString::fromUtf8(code), -2)
        .arg(QString::fromUtf8(debet), -4)
        .arg(QString::fromUtf8(anl), -5)
        .arg(QString::fromUtf8(credit), -4)
        .arg(QString::fromUtf8(pack), -4)
        .arg(QString::fromUtf8(sum), 16);
}

} // namespace accountingtest
