/*
 * Writes prepared report pages to PDF, text, CSV, HTML and PNG, and keeps the list of filters that
 * the rest of the program picks from. PDF and PNG draw each page through PageRenderer at their own
 * resolution; text and CSV use only the text objects, regrouped into rows by position; HTML places
 * each object by its millimetre coordinates. The filters hold no state of an export, so one shared
 * instance serves repeated calls. The list and the after-export hook live in one registry behind
 * the static methods.
 */
#include "platform/report/export_filter.h"

#include "platform/report/page_renderer.h"
#include "platform/report/prepared_report.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace report {

ExportFilter::~ExportFilter() = default;

namespace {

// Text objects of a page grouped into rows by their top edge, each row left to right.
QList<QList<const PreparedObject *>> textRows(const PreparedPage &page)
{
    QList<const PreparedObject *> texts;
    for (const PreparedObject &o : page.objects)
        if (o.kind == PreparedKind::Text && !o.text.isEmpty())
            texts << &o;
    std::stable_sort(texts.begin(), texts.end(), [](const PreparedObject *a, const PreparedObject *b) {
        if (std::fabs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QList<QList<const PreparedObject *>> rows;
    double rowTop = -1e9;
    for (const PreparedObject *o : texts) {
        // Each top is compared with the row's first object, not the previous one, so a row cannot
        // drift down the page: after 10.0 and 10.4, a top of 10.8 starts a new row.
        if (rows.isEmpty() || std::fabs(o->rect.top() - rowTop) > 0.5) {
            rows.append(QList<const PreparedObject *>());
            rowTop = o->rect.top();
        }
        rows.last().append(o);
    }
    return rows;
}

bool writeText(const QString &fileName, const QString &text, QString &error)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed export
    // leaves an existing file as it was. A failed write also makes commit fail, which is why write
    // is not checked.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, file.errorString());
        return false;
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

class PdfExport final : public ExportFilter
{
public:
    QString name() const override { return QStringLiteral("pdf"); }
    QString description() const override { return QStringLiteral("Документ PDF"); }
    QString extension() const override { return QStringLiteral("pdf"); }

    bool write(const PreparedReport &report, const QString &fileName, QString &error) const override
    {
        // Opened only to learn whether the file can be created and, if not, the system's reason,
        // which the painter's failure below does not give. It empties an existing file.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, probe.errorString());
            return false;
        }
        probe.close();
        QPdfWriter writer(fileName);
        writer.setCreator(QStringLiteral("ЗИР"));
        writer.setResolution(1200);
        auto layoutFor = [](const PreparedPage &page) {
            // The page size already carries its own width and height, so the orientation stays
            // Portrait even for a wide page; Landscape would swap the sides.
            return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait,
                               QMarginsF(0, 0, 0, 0));
        };
        // Beginning to paint starts the first page, so its layout has to be set before that.
        if (report.pageCount() > 0)
            writer.setPageLayout(layoutFor(report.page(0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = QStringLiteral("Не удалось создать файл %1").arg(fileName);
            return false;
        }
        // Page coordinates are in millimetres: 1200 / 25.4 gives about 47.24 dots per mm, so a 210
        // mm width spans about 9921 dots.
        const double pxPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0) {
                // The layout applies from the next page on, so it is set before newPage.
                writer.setPageLayout(layoutFor(report.page(i)));
                writer.newPage();
            }
            PageRenderer::render(painter, report, i, pxPerMm);
        }
        painter.end();
        return true;
    }
};

class TextExport final : public ExportFilter
{
public:
    QString name() const override { return QStringLiteral("text"); }
    QString description() const override { return QStringLiteral("Текстовый файл"); }
    QString extension() const override { return QStringLiteral("txt"); }

    bool write(const PreparedReport &report, const QString &fileName, QString &error) const override
    {
        // One character column for every 2 mm of the page keeps columns apart.
        constexpr double mmPerColumn = 2.0;
        QString out;
        for (int p = 0; p < report.pageCount(); ++p) {
            if (p > 0)
                out += QLatin1Char('\f');
            for (const auto &row : textRows(report.page(p))) {
                QString line;
                for (const PreparedObject *o : row) {
                    // An object 40 mm from the left edge starts at column 20.
                    const int column = int(std::lround(o->rect.left() / mmPerColumn));
                    // Pads up to the column, or puts one space when the line is already past it:
                    // after a 25-character text at column 0, an object due at column 20 begins at
                    // 26. Neighbouring texts never run together, but later ones may shift right.
                    if (line.size() < column)
                        line += QString(column - line.size(), QLatin1Char(' '));
                    else if (!line.isEmpty())
                        line += QLatin1Char(' ');
                    // A line break inside a text would split the row, so it becomes a space.
                    line += QString(o->text).replace(QLatin1Char('\n'), QLatin1Char(' '));
                }
                out += line + QLatin1Char('\n');
            }
        }
        return writeText(fileName, out, error);
    }
};

class CsvExport final : public ExportFilter
{
public:
    explicit CsvExport(QChar delimiter)
        : m_delimiter(delimiter)
    {}
    QString name() const override { return QStringLiteral("csv"); }
    QString description() const override { return QStringLiteral("Таблица CSV"); }
    QString extension() const override { return QStringLiteral("csv"); }

    bool write(const PreparedReport &report, const QString &fileName, QString &error) const override
    {
        QString out;
        for (int p = 0; p < report.pageCount(); ++p) {
            for (const auto &row : textRows(report.page(p))) {
                QStringList cells;
                for (const PreparedObject *o : row) {
                    QString cell = o->text;
                    // Quotes are doubled and each cell is quoted, so 5" pipe becomes "5"" pipe",
                    // and delimiters or line breaks within a text stay in its cell.
                    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
                    cells << QLatin1Char('"') + cell + QLatin1Char('"');
                }
                // Empty texts were dropped by textRows, so they give no cell and rows may differ
                // in length.
                out += cells.join(m_delimiter) + QLatin1String("\r\n");
            }
        }
        return writeText(fileName, out, error);
    }

private:
    QChar m_delimiter;
};

class HtmlExport final : public ExportFilter
{
public:
    QString name() const override { return QStringLiteral("html"); }
    QString description() const override { return QStringLiteral("Страница HTML"); }
    QString extension() const override { return QStringLiteral("html"); }

    bool write(const PreparedReport &report, const QString &fileName, QString &error) const override
    {
        // The page is the origin for its absolutely placed objects. border-box keeps frames and
        // padding inside the given width, and pre-wrap keeps the line breaks of the texts.
        QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                                     "<style>.page{position:relative;margin:8mm auto;border:1px solid #999;"
                                     "background:#fff}.o{position:absolute;overflow:hidden;white-space:pre-wrap;"
                                     "box-sizing:border-box}</style></head><body>\n")
                          .arg(QFileInfo(fileName).completeBaseName().toHtmlEscaped());
        // QString::number ignores the user's locale, so 12.5 gives "12.50mm" with the point CSS
        // requires.
        auto mm = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); };
        for (const PreparedPage &page : report.pages()) {
            out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                       .arg(mm(page.size.width()), mm(page.size.height()));
            for (const PreparedObject &o : page.objects) {
                QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(mm(o.rect.left()), mm(o.rect.top()), mm(o.rect.width()), mm(o.rect.height()));
                if (o.kind == PreparedKind::Line) {
                    // The later height:0 overrides the height set above, leaving only the top
                    // border to draw the line.
                    style +=
                        QStringLiteral("border-top:%1 solid %2;height:0;").arg(mm(o.frameWidth), o.frameColor.name());
                    out += QStringLiteral("<div class=\"o\" style=\"%1\"></div>\n").arg(style);
                    continue;
                }
                if (o.kind == PreparedKind::Picture) {
                    if (o.image.isNull())
                        continue;
                    // The picture is embedded as base64 data, so the page needs no files beside
                    // it.
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    o.image.save(&buffer, "PNG");
                    out += QStringLiteral("<img class=\"o\" style=\"%1\" src=\"data:image/png;base64,%2\" alt=\"\">\n")
                               .arg(style, QString::fromLatin1(png.toBase64()));
                    continue;
                }
                if (o.kind == PreparedKind::CheckBox) {
                    out += QStringLiteral("<div class=\"o\" style=\"%1text-align:center\">%2</div>\n")
                               .arg(style, o.checked ? QStringLiteral("&#9745;") : QStringLiteral("&#9744;"));
                    continue;
                }
                // Lines, pictures and check boxes have left the loop by now, so fill and frame
                // apply to the remaining kinds only.
                if (o.fillColor.isValid())
                    style += QStringLiteral("background:%1;").arg(o.fillColor.name());
                const QString border = QStringLiteral("%1 solid %2").arg(mm(o.frameWidth), o.frameColor.name());
                if (o.frame & FrameLeft)
                    style += QStringLiteral("border-left:") + border + QLatin1Char(';');
                if (o.frame & FrameTop)
                    style += QStringLiteral("border-top:") + border + QLatin1Char(';');
                if (o.frame & FrameRight)
                    style += QStringLiteral("border-right:") + border + QLatin1Char(';');
                if (o.frame & FrameBottom)
                    style += QStringLiteral("border-bottom:") + border + QLatin1Char(';');
                if (o.kind == PreparedKind::Text) {
                    const FontSpec font = report.fonts().value(o.font);
                    style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;text-align:%4;padding:0 0.6mm;")
                                 .arg(font.family.toHtmlEscaped(), QString::number(font.size), o.textColor.name(),
                                      o.hAlign == HAlign::Right    ? QStringLiteral("right")
                                      : o.hAlign == HAlign::Center ? QStringLiteral("center")
                                                                   : QStringLiteral("left"));
                    if (font.bold)
                        style += QStringLiteral("font-weight:bold;");
                    if (font.italic)
                        style += QStringLiteral("font-style:italic;");
                }
                // Both values go in through one arg call, which does not search inserted text for
                // markers, so a text holding "%2" comes out unchanged.
                out += QStringLiteral("<div class=\"o\" style=\"%1\">%2</div>\n").arg(style, o.text.toHtmlEscaped());
            }
            out += QStringLiteral("</div>\n");
        }
        out += QStringLiteral("</body></html>\n");
        return writeText(fileName, out, error);
    }
};

class PngExport final : public ExportFilter
{
public:
    QString name() const override { return QStringLiteral("png"); }
    QString description() const override { return QStringLiteral("Рисунки PNG (по странице)"); }
    QString extension() const override { return QStringLiteral("png"); }

    // One file per page: the name itself for a single page, else name_1.png, name_2.png...
    bool write(const PreparedReport &report, const QString &fileName, QString &error) const override
    {
        constexpr double dpi = 150.0;
        const double pxPerMm = dpi / 25.4;
        const QFileInfo info(fileName);
        for (int i = 0; i < report.pageCount(); ++i) {
            const QSizeF size = report.page(i).size;
            // Rounded up so that a partial last pixel is not cut off: 210 mm at 150 dpi is 1240.2
            // pixels and gives 1241.
            QImage image(int(std::ceil(size.width() * pxPerMm)), int(std::ceil(size.height() * pxPerMm)),
                         QImage::Format_RGB32);
            // Stored as dots per metre: 150 / 0.0254 rounds to 5906.
            image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
            // A new QImage has undefined pixels, so the paper must be painted before the page.
            image.fill(Qt::white);
            {
                // The block ends the painter before the image is saved; it must not be painting
                // any longer by then.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                PageRenderer::render(painter, report, i, pxPerMm);
            }
            // With three pages, out/list.v2.png gives out/list.v2_1.png to out/list.v2_3.png:
            // completeBaseName drops only the last suffix.
            const QString name = report.pageCount() == 1 ? fileName
                                                         : info.path() + QLatin1Char('/') + info.completeBaseName()
                                                               + QStringLiteral("_%1.png").arg(i + 1);
            if (!image.save(name, "PNG")) {
                // The export stops at the first page that fails; the files of earlier pages stay
                // on disk.
                error = QStringLiteral("Не удалось записать файл %1").arg(name);
                return false;
            }
        }
        return true;
    }
};

struct Registry
{
    std::vector<std::shared_ptr<ExportFilter>> filters{std::make_shared<PdfExport>(), std::make_shared<TextExport>(),
                                                       std::make_shared<CsvExport>(QLatin1Char(';')),
                                                       std::make_shared<HtmlExport>(), std::make_shared<PngExport>()};
    ExportFilters::AfterExport afterExport;
};

Registry &registry()
{
    // Built on first use, so filters can be added even while other static objects are being
    // initialised.
    static Registry r;
    return r;
}

} // namespace

void ExportFilters::add(std::shared_ptr<ExportFilter> filter)
{
    if (!filter)
        return;
    auto &filters = registry().filters;
    for (auto &f : filters) {
        // A filter with a known name takes the old one's place in the list, so names stay unique
        // without regard to case and the order is kept.
        if (f->name().compare(filter->name(), Qt::CaseInsensitive) == 0) {
            f = std::move(filter);
            return;
        }
    }
    filters.push_back(std::move(filter));
}

std::vector<std::shared_ptr<ExportFilter>> ExportFilters::all()
{
    // Returns a copy sharing the filters, so a caller's list stays usable when add() changes the
    // registry.
    return registry().filters;
}

std::shared_ptr<ExportFilter> ExportFilters::find(const QString &name)
{
    for (const auto &f : registry().filters)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void ExportFilters::setAfterExport(AfterExport hook)
{
    registry().afterExport = std::move(hook);
}

bool ExportFilters::exportReport(const ExportFilter &filter, const PreparedReport &report, const QString &fileName,
                                 QString &error)
{
    if (!filter.write(report, fileName, error))
        return false;
    // An empty hook is skipped, so setting one turns the notification off.
    if (registry().afterExport)
        registry().afterExport(fileName);
    return true;
}

std::shared_ptr<ExportFilter> ExportFilters::csv(QChar delimiter)
{
    // Not registered here. Its name is "csv" as well, so passing it to add() would replace the
    // default one.
    return std::make_shared<CsvExport>(delimiter);
}

} // namespace report
