/*
 * Assembles a one-page report layout from a column list: an optional title, a header, a data row,
 * a footer row and an optional page footer. The column widths are first fitted to the space
 * between the margins. One loop then places the header, data and footer cells of a column at the
 * same position and width, so that the three rows line up. Data cells refer to the source by the
 * name it is registered under, while titles and footer texts are protected from being evaluated.
 */
#include "platform/report/table_report.h"

#include "platform/report/band.h"
#include "platform/report/report.h"
#include "platform/report/text_object.h"

#include <algorithm>

namespace report {

// A text without an opening bracket is returned as it is. Otherwise it becomes a quoted string
// inside an expression, with its quotes doubled: a[1]'s turns into ['a[1]''s'].
QString TableReport::literal(const QString &text)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("['%1']").arg(quoted);
}

namespace {

constexpr double kRowHeight = 5.0;

// The cell starts at the top of its band and has a full frame; callers that want none reset Frame
// afterwards. With stretch set, the height is a minimum that a wrapped text may exceed.
std::unique_ptr<TextObject> cell(const QString &name, double left, double width, double height, const QString &text,
                                 const FontSpec &font, HAlign align, bool stretch)
{
    auto o = std::make_unique<TextObject>();
    o->setName(name);
    o->setRect(QRectF(left, 0, width, height));
    o->setText(text);
    o->setFont(font);
    o->setProperty(QStringLiteral("Align"), hAlignName(align));
    o->setProperty(QStringLiteral("VAlign"), QStringLiteral("center"));
    o->setProperty(QStringLiteral("Frame"), QStringLiteral("all"));
    o->setProperty(QStringLiteral("Stretch"), stretch);
    return o;
}

// Quotes in the field name are doubled so that they do not end the name early: a"b gives
// [Table."a""b"].
QString fieldReference(const QString &field)
{
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("[Table.\"%1\"]").arg(quoted);
}

// The wrapping columns give way first, each down to its floor (its longest
// word, or a third of its width), in proportion to their widths; when even
// the floors leave no room for the figures, every column shrinks alike from
// there and the fonts follow, so that each word still prints whole.
QList<double> columnWidths(const QList<TableReport::Column> &columns, double printable)
{
    QList<double> widths;
    QList<double> floors;
    double fixedTotal = 0;
    double freeTotal = 0;
    for (const TableReport::Column &c : columns) {
        // A wrapping column with minWidth 12 has the floor 12; with minWidth 0 and width 30 it has
        // 10. Fixed columns get 0, as their floor is not used.
        const double floor = c.fixed ? 0.0 : (c.minWidth > 0 ? qMax(1.0, c.minWidth) : qMax(1.0, c.width) / 3);
        // The starting width is at least the floor, so narrowing always begins at or above it.
        const double w = std::max({1.0, c.width, floor});
        widths << w;
        floors << floor;
        (c.fixed ? fixedTotal : freeTotal) += w;
    }
    if (fixedTotal + freeTotal <= printable)
        return widths;
    double floorTotal = 0;
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].fixed)
            floorTotal += floors[i];
    // With 190 printable, 150 fixed and floors of 100, the scale is 190 / 250 = 0.76, and a fixed
    // column of 50 becomes 38.
    if (fixedTotal + floorTotal > printable) {
        const double scale = printable / (fixedTotal + floorTotal);
        for (int i = 0; i < columns.size(); ++i)
            widths[i] = (columns[i].fixed ? widths[i] : floors[i]) * scale;
        return widths;
    }
    // Columns that reach their floor stay there; the rest share what is left.
    QList<bool> atFloor(columns.size(), false);
    // Each pass shares the remaining room among the columns not yet at their floor. Widths 60 and
    // 140 with floors 50 and 20 in a room of 100 first give 30 and 70; the first column is pinned
    // at 50, and the next pass gives the second 50. A repeat needs a newly pinned column, so the
    // loop ends.
    for (bool settled = false; !settled;) {
        settled = true;
        double room = printable - fixedTotal;
        double shrinking = 0;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].fixed)
                continue;
            if (atFloor[i])
                room -= floors[i];
            else
                shrinking += std::max({1.0, columns[i].width, floors[i]});
        }
        // Once no column is left to shrink the divisor would be zero.
        const double scale = shrinking > 0 ? room / shrinking : 1.0;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].fixed || atFloor[i])
                continue;
            const double w = std::max({1.0, columns[i].width, floors[i]}) * scale;
            if (w < floors[i]) {
                atFloor[i] = true;
                settled = false;
            }
            widths[i] = w;
        }
    }
    // A pinned column still holds the too narrow width of the pass that pinned it, so its floor is
    // written now.
    for (int i = 0; i < columns.size(); ++i)
        if (atFloor[i])
            widths[i] = floors[i];
    return widths;
}

} // namespace

std::unique_ptr<Report> TableReport::build(BandSource &source) const
{
    auto report = std::make_unique<Report>();
    report->setName(QStringLiteral("TableReport"));
    report->setTitle(title);
    report->setTag(2);
    // The name must match the body band's source and the one in fieldReference. The report does
    // not own the source.
    report->addSource(QStringLiteral("Table"), &source);

    auto page = std::make_unique<ReportPage>();
    page->landscape = landscape;
    page->width = landscape ? 297 : 210;
    page->height = landscape ? 210 : 297;
    page->marginLeft = marginLeft;
    page->marginTop = marginTop;
    page->marginRight = marginRight;
    page->marginBottom = marginBottom;
    // With the default margins this is 190 mm upright and 277 mm in landscape.
    const double printable = page->width - marginLeft - marginRight;
    const QList<double> widths = columnWidths(columns, printable);
    if (!title.isEmpty()) {
        auto band = std::make_unique<Band>(BandKind::ReportTitle);
        band->name = QStringLiteral("Title");
        band->height = 10;
        auto t = cell(QStringLiteral("TitleMemo"), 0, printable, 8, literal(title), titleFont, HAlign::Center, true);
        t->setProperty(QStringLiteral("Frame"), QStringLiteral("none"));
        band->objects().push_back(std::move(t));
        page->bands.push_back(std::move(band));
    }

    auto header = std::make_unique<Band>(BandKind::MasterHeader);
    header->name = QStringLiteral("Header");
    header->height = kRowHeight + 1;
    header->repeatOnNewPage = headerOnEveryPage;
    auto body = std::make_unique<Band>(BandKind::MasterData);
    body->name = QStringLiteral("Body");
    body->height = kRowHeight;
    body->source = QStringLiteral("Table");
    auto footer = std::make_unique<Band>(BandKind::MasterFooter);
    footer->name = QStringLiteral("Footer");
    footer->height = kRowHeight;
    bool anyFooter = false;
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        const double w = widths[i];
        header->objects().push_back(cell(QStringLiteral("Header%1").arg(i + 1), x, w, kRowHeight + 1, literal(c.title),
                                         headerFont, HAlign::Center, true));
        auto b = cell(QStringLiteral("Cell%1").arg(i + 1), x, w, kRowHeight, fieldReference(c.field), bodyFont, c.align,
                      true);
        // Only data cells get the display format; header and footer cells hold finished text.
        b->setProperty(QStringLiteral("Format"), c.format);
        body->objects().push_back(std::move(b));
        footer->objects().push_back(cell(QStringLiteral("Footer%1").arg(i + 1), x, w, kRowHeight, literal(c.footer),
                                         footerFont, c.align, true));
        // The footer cells are built in any case, but the band is added only when some column has
        // a footer text, so no row of empty frames is printed.
        anyFooter = anyFooter || !c.footer.isEmpty();
        x += w;
    }
    page->bands.push_back(std::move(header));
    page->bands.push_back(std::move(body));
    if (printFooter && anyFooter)
        page->bands.push_back(std::move(footer));
    if (!pageFooter.isEmpty()) {
        auto band = std::make_unique<Band>(BandKind::PageFooter);
        band->name = QStringLiteral("PageFooter");
        band->height = 6;
        // The text is passed without literal() so that its bracketed expressions, such as the page
        // number, are evaluated.
        auto t = cell(QStringLiteral("PageNumber"), 0, printable, 5, pageFooter, bodyFont, HAlign::Right, false);
        t->setProperty(QStringLiteral("Frame"), QStringLiteral("none"));
        band->objects().push_back(std::move(t));
        page->bands.push_back(std::move(band));
    }
    report->pages().push_back(std::move(page));
    return report;
}

} // namespace report
