#include "platform/report/table_report.h"

#include "platform/report/band.h"
#include "platform/report/report.h"
#include "platform/report/text_object.h"

namespace report {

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

QString fieldReference(const QString &field)
{
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("[Table.\"%1\"]").arg(quoted);
}

} // namespace

std::unique_ptr<Report> TableReport::build(BandSource &source) const
{
    auto report = std::make_unique<Report>();
    report->setName(QStringLiteral("TableReport"));
    report->setTitle(title);
    report->setTag(2);
    report->addSource(QStringLiteral("Table"), &source);

    auto page = std::make_unique<ReportPage>();
    page->landscape = landscape;
    page->width = landscape ? 297 : 210;
    page->height = landscape ? 210 : 297;
    page->marginLeft = marginLeft;
    page->marginTop = marginTop;
    page->marginRight = marginRight;
    page->marginBottom = marginBottom;
    const double printable = page->width - marginLeft - marginRight;
    double fixedTotal = 0;
    double freeTotal = 0;
    for (const Column &c : columns)
        (c.fixed ? fixedTotal : freeTotal) += qMax(1.0, c.width);
    // The wrapping columns give way first, down to a third of their width;
    // only then does every column shrink alike.
    double fixedScale = 1.0;
    double freeScale = 1.0;
    if (fixedTotal + freeTotal > printable) {
        if (freeTotal > 0 && fixedTotal + freeTotal / 3 <= printable) {
            freeScale = (printable - fixedTotal) / freeTotal;
        } else {
            fixedScale = freeScale = printable / (fixedTotal + freeTotal);
        }
    }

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
        const double w = qMax(1.0, c.width) * (c.fixed ? fixedScale : freeScale);
        header->objects().push_back(cell(QStringLiteral("Header%1").arg(i + 1), x, w, kRowHeight + 1, literal(c.title),
                                         headerFont, HAlign::Center, true));
        auto b = cell(QStringLiteral("Cell%1").arg(i + 1), x, w, kRowHeight, fieldReference(c.field), bodyFont, c.align,
                      true);
        b->setProperty(QStringLiteral("Format"), c.format);
        body->objects().push_back(std::move(b));
        footer->objects().push_back(cell(QStringLiteral("Footer%1").arg(i + 1), x, w, kRowHeight, literal(c.footer),
                                         footerFont, c.align, true));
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
        auto t = cell(QStringLiteral("PageNumber"), 0, printable, 5, pageFooter, bodyFont, HAlign::Right, false);
        t->setProperty(QStringLiteral("Frame"), QStringLiteral("none"));
        band->objects().push_back(std::move(t));
        page->bands.push_back(std::move(band));
    }
    report->pages().push_back(std::move(page));
    return report;
}

} // namespace report
