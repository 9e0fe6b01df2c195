#pragma once

#include "platform/report/style.h"

#include <QList>
#include <QString>

#include <memory>

namespace report {

class BandSource;
class Report;

// A table report built in code from a column list over a data source (the
// original engine's table printing, which grid printing uses): title,
// column header repeated on every page, one row per record, a footer row,
// a page-number footer, margins, orientation and fonts. Columns wider than
// the paper are narrowed in proportion (fixed ones only when the others
// cannot make room), and long cell texts wrap, so that nothing is clipped.
class TableReport
{
public:
    struct Column
    {
        QString field; // source field name
        QString title;
        double width = 30; // millimetres
        HAlign align = HAlign::Left;
        QString format; // display format of numbers and dates
        QString footer; // literal text of the footer row
        // The width holds the column's values on one line (numbers, dates):
        // a table wider than the paper narrows the other columns first.
        bool fixed = false;
        // The narrowest a wrapping column may become: its longest word, which
        // cannot wrap. 0 lets it give way down to a third of its width.
        double minWidth = 0;
    };

    QString title;
    QList<Column> columns;
    QString pageFooter = QStringLiteral("[PAGE#]"); // a text with bracketed expressions
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 20;
    bool headerOnEveryPage = true;
    bool printFooter = true;
    FontSpec titleFont{QStringLiteral("DejaVu Sans"), 12, true};
    FontSpec headerFont{QStringLiteral("DejaVu Sans"), 9, true};
    FontSpec bodyFont{QStringLiteral("DejaVu Sans"), 9};
    FontSpec footerFont{QStringLiteral("DejaVu Sans"), 9, true};

    // A report over source (not owned; it must outlive the report), ready to prepare.
    [[nodiscard]] std::unique_ptr<Report> build(BandSource &source) const;

    // A text that prints literally even when it holds brackets.
    [[nodiscard]] static QString literal(const QString &text);
};

} // namespace report
