/*
 * Lays out a banded report into prepared pages and resolves the names, assignments and function
 * calls used by its expressions and scripts. Report::prepare() runs the dialogs, decides how
 * TOTALPAGES is obtained and then drives a ReportRun once or twice. The run walks the master and
 * detail sources and puts bands at the cursor y, breaking pages as needed. During this the
 * evaluator calls back into Report, which reads the page number, line numbers, open sources and
 * aggregates from the run through m_run. m_run points to an object on the stack, so prepare()
 * clears it on every way out of a run.
 */
#include "platform/report/report.h"

#include "platform/report/band_source.h"
#include "platform/report/error.h"
#include "platform/report/function_library.h"
#include "platform/report/script_exp_list.h"
#include "platform/report/text_object.h"
#include "platform/report/text_template.h"
#include "platform/report/value.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QSet>

#include <cmath>
#include <limits>

namespace report {

namespace {

// The comparison is exact, so callers pass the name already in upper case.
bool isAggregate(const QString &upper)
{
    return upper == QLatin1String("SUM") || upper == QLatin1String("COUNT") || upper == QLatin1String("AVG")
           || upper == QLatin1String("MIN") || upper == QLatin1String("MAX");
}

// Guards against a report that would never end (a band taller than its page
// that keeps asking for a new page, a source that never reaches its end).
constexpr int kMaxPages = 100000;

// Thrown through the layout when stop() was called.
struct Stopped
{};

const QString kTotalPagesBracket = QStringLiteral("[TOTALPAGES]");

// A plain substring test: it also hits TOTALPAGES inside a longer name or a quoted text. Such a
// hit can at worst cause a second pass that was not needed.
bool mentionsTotal(const QString &text)
{
    return text.contains(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive);
}

// How a report's pages read TOTALPAGES: not at all, only as the bracket
// "[TOTALPAGES]" of text objects without a display format (filled in after
// the last page: those objects), or elsewhere (a second pass).
struct TotalPagesUse
{
    bool twoPasses = false;
    QSet<const ReportObject *> deferred;
};

// Decides before layout how the total is supplied. "[TOTALPAGES]" alone in an unformatted text can
// be replaced as text once the pages are counted; "[TOTALPAGES + 1]", a filter, a condition or a
// script needs the number while it is evaluated, which takes a second pass.
TotalPagesUse totalPagesUse(const std::vector<std::unique_ptr<ReportPage>> &pages)
{
    TotalPagesUse use;
    for (const auto &page : pages)
        for (const auto &band : page->bands) {
            if (mentionsTotal(band->filter) || mentionsTotal(band->condition))
                use.twoPasses = true;
            for (const auto &object : band->objects()) {
                if (mentionsTotal(object->script().source()))
                    use.twoPasses = true;
                const auto *text = dynamic_cast<const TextObject *>(object.get());
                if (!text) {
                    // Objects that are not texts have no template pieces to inspect, so a mention
                    // anywhere in their content asks for the second pass.
                    use.twoPasses = use.twoPasses || mentionsTotal(object->content());
                    continue;
                }
                bool bare = false;
                for (const TextTemplate::Piece &piece : text->textTemplate().pieces()) {
                    if (!piece.isExpression || !mentionsTotal(piece.text))
                        continue;
                    // A display format would be applied to the placeholder instead of the number,
                    // so a formatted text cannot wait for the total.
                    if (piece.text.trimmed().compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0
                        && text->displayFormat().isEmpty())
                        bare = true;
                    else
                        use.twoPasses = true;
                }
                if (bare)
                    use.deferred.insert(object.get());
            }
        }
    return use;
}

} // namespace

// The state of one preparation: page cursor, the records being printed and
// the aggregate accumulators. Lives on the stack of Report::prepare().
struct ReportRun
{
    // One running total for one aggregate call in one footer. Two footers with the same call have
    // an accumulator each, because they are reset at different moments.
    struct Accumulator
    {
        const Band *footer = nullptr;   // the band whose objects read it
        const Band *dataBand = nullptr; // the band whose records feed it
        QString key;                    // upper-cased call text
        QString function;
        Expression argument;
        double sum = 0;
        qint64 count = 0;
        QVariant min, max;

        void reset()
        {
            sum = 0;
            count = 0;
            min = max = QVariant();
        }
    };
    // A data band being printed, with its position. The last entry of the stack answers LINE# and
    // is the first asked for a field name without a prefix. The source is null for a master band
    // that prints once without data.
    struct Active
    {
        const Band *band;
        BandSource *source;
        int line;
    };

    Report &report;
    const ReportPage *page = nullptr;
    PreparedPage *out = nullptr;
    int pageNumber = 0;
    int totalPages = 0;
    // One pass with TOTALPAGES: the objects whose "[TOTALPAGES]" waits for
    // the total, and where their prints are (page, object).
    const QSet<const ReportObject *> *deferredTotal = nullptr;
    // Indexes rather than pointers, because pages and their object lists keep growing until the
    // total is known.
    std::vector<std::pair<int, int>> pendingTotals;
    bool handsOver = false; // the pass whose pages are kept
    QElapsedTimer sinceHandedOver;
    double y = 0;
    bool pageHasData = false;
    std::vector<Active> active; // data bands being printed, outermost first
    // Headers to print again at the top of each new page, outer before inner. Master and detail
    // push and pop like a stack, so the master header comes back above the detail header.
    std::vector<const Band *> repeatHeaders;
    std::vector<Accumulator> accumulators;
    // The band whose objects are being evaluated. aggregate() uses it to find the right
    // accumulator; with null, or with a band that is no footer, it finds none and throws.
    const Band *printing = nullptr;
    // The cross columns printed in this pass over the page: a strip wider
    // than the paper is printed in slices of the columns that fit, each slice
    // with the rows again, so the columns past the edge land on pages of
    // their own instead of outside the paper.
    int crossFrom = 0;
    int crossTo = std::numeric_limits<int>::max();

    explicit ReportRun(Report &r)
        : report(r)
    {}

    // Called in the record and column loops, around band handlers and after handing pages over, so
    // a stop request takes effect in the middle of a page. The exception unwinds the whole layout
    // and prepare() turns it into a false result.
    void checkStop() const
    {
        if (report.m_stopRequested)
            throw Stopped{};
    }

    // The finished pages go to whoever shows them: after the first page, then
    // at most every interval, so that laying out is not slowed by showing.
    void handOverPages()
    {
        const int ready = report.m_prepared.pageCount();
        if (!handsOver || !report.m_pagesHandler || ready == 0)
            return;
        // The timer is invalid until the first hand-over, so the first finished page goes out at
        // once. It restarts after the handler returns, so the time the handler takes does not
        // count towards the interval.
        if (sinceHandedOver.isValid() && sinceHandedOver.elapsed() < Report::kPagesInterval)
            return;
        report.m_pagesHandler(ready);
        sinceHandedOver.start();
        checkStop();
    }

    // Runs after the last page, when the page count is final. Pages handed over before that still
    // contain the bracket text in the objects listed here.
    void fillInTotals()
    {
        const QString total = QString::number(report.m_prepared.pageCount());
        for (const auto &[pageIndex, objectIndex] : pendingTotals) {
            PreparedObject &o = report.m_prepared.page(pageIndex).objects[objectIndex];
            o.text.replace(kTotalPagesBracket, total);
        }
        pendingTotals.clear();
    }

    // A blank source name is allowed and gives null, which callers take as a band without data; a
    // name that cannot be found is an error.
    BandSource *sourceOf(const Band &band) const
    {
        if (band.source.trimmed().isEmpty())
            return nullptr;
        BandSource *s = report.findSource(band.source);
        if (!s)
            throw Error(QStringLiteral("Источник данных \"%1\" полосы %2 не найден").arg(band.source, band.name));
        return s;
    }

    // --- aggregates -------------------------------------------------------

    const Band *defaultDataBand(const Band &footer) const
    {
        const BandKind want = footer.kind() == BandKind::DetailFooter ? BandKind::DetailData : BandKind::MasterData;
        return page->findBand(want);
    }

    // Finds the aggregate calls in the footers' text objects before anything prints, because the
    // accumulators must exist when the first record is fed. It runs anew for every page template
    // and every slice, so rows printed again for a further slice are not added to the old totals.
    void collectAggregates()
    {
        accumulators.clear();
        for (const auto &band : page->bands) {
            switch (band->kind()) {
            case BandKind::MasterFooter:
            case BandKind::DetailFooter:
            case BandKind::GroupFooter:
            case BandKind::ReportSummary:
            case BandKind::PageFooter:
                break;
            default:
                continue; // aggregates elsewhere are errors when evaluated
            }
            for (const auto &object : band->objects()) {
                const auto *text = dynamic_cast<const TextObject *>(object.get());
                if (!text)
                    continue;
                for (const TextTemplate::Piece &piece : text->textTemplate().pieces()) {
                    if (!piece.isExpression)
                        continue;
                    piece.expression.forEachCall([&](const QString &name, const QStringList &args) {
                        const QString upper = name.toUpper();
                        if (!isAggregate(upper))
                            return;
                        Accumulator acc;
                        acc.footer = band.get();
                        acc.function = upper;
                        // The key must be built just as aggregate() builds it, for the two are
                        // matched as text. For example, sum with the arguments Price and Rows
                        // gives SUM(PRICE,ROWS).
                        acc.key = upper + QLatin1Char('(') + args.join(QLatin1Char(',')).toUpper() + QLatin1Char(')');
                        QString bandName;
                        // COUNT takes the band name as its first argument, the others as their
                        // second: COUNT(Rows) but SUM(Price,Rows).
                        if (upper == QLatin1String("COUNT")) {
                            bandName = args.value(0);
                        } else {
                            if (args.isEmpty())
                                throw Error(QStringLiteral("У функции %1 нет аргумента").arg(name));
                            acc.argument = Expression::parse(args[0]);
                            bandName = args.value(1);
                        }
                        // Without a band name a detail footer sums the detail rows, and every
                        // other footer sums the master rows.
                        acc.dataBand = defaultDataBand(*band);
                        if (!bandName.trimmed().isEmpty()) {
                            acc.dataBand = nullptr;
                            for (const auto &b : page->bands)
                                if (b->name.compare(bandName.trimmed(), Qt::CaseInsensitive) == 0)
                                    acc.dataBand = b.get();
                            if (!acc.dataBand)
                                throw Error(QStringLiteral("Полоса \"%1\" не найдена").arg(bandName));
                        }
                        // The same call written twice in one footer shares one accumulator. A
                        // second one would be fed for nothing, since aggregate() answers from the
                        // first match.
                        for (const Accumulator &a : accumulators)
                            if (a.footer == acc.footer && a.key == acc.key)
                                return;
                        accumulators.push_back(std::move(acc));
                    });
                }
            }
        }
    }

    void resetAccumulators(BandKind footerKind)
    {
        for (Accumulator &a : accumulators)
            if (a.footer->kind() == footerKind)
                a.reset();
    }

    // Feeds the current record to every accumulator of its band. It must run while the source
    // still stands on that record, and after the record's band is printed: if that band breaks the
    // page, the old page's footer must not include it and the new page's totals must already be
    // reset.
    void accumulate(const Band &dataBand)
    {
        for (Accumulator &a : accumulators) {
            if (a.dataBand != &dataBand)
                continue;
            // Counted before the blank check, so records whose value is blank count as well. With
            // 10, blank and 20 the sum is 30, the count 3 and AVG gives 10; MIN and MAX skip the
            // blank.
            ++a.count;
            if (a.function == QLatin1String("COUNT"))
                continue;
            const QVariant v = report.m_evaluator.evaluate(a.argument);
            if (isBlank(v))
                continue;
            a.sum += toNumber(v);
            if (!a.min.isValid() || compareValues(v, a.min) < 0)
                a.min = v;
            if (!a.max.isValid() || compareValues(v, a.max) > 0)
                a.max = v;
        }
    }

    // Reads the accumulator of the footer being printed and changes nothing, so a band evaluated
    // twice because of a page break gets the same result. Without fed records the results are 0,
    // and AVG avoids a division by zero.
    bool aggregate(const FunctionCall &call, QVariant &result) const
    {
        const QString upper = call.name().toUpper();
        QStringList args;
        for (int i = 0; i < call.argCount(); ++i)
            args << call.argText(i);
        const QString key = upper + QLatin1Char('(') + args.join(QLatin1Char(',')).toUpper() + QLatin1Char(')');
        for (const Accumulator &a : accumulators) {
            if (a.footer != printing || a.key != key)
                continue;
            if (upper == QLatin1String("SUM"))
                result = a.sum;
            else if (upper == QLatin1String("COUNT"))
                result = qlonglong(a.count);
            else if (upper == QLatin1String("AVG"))
                result = a.count ? a.sum / double(a.count) : 0.0;
            else if (upper == QLatin1String("MIN"))
                result = a.min.isValid() ? a.min : QVariant(0.0);
            else
                result = a.max.isValid() ? a.max : QVariant(0.0);
            return true;
        }
        throw Error(
            QStringLiteral("Функция %1 допустима только в подвале полосы данных и в итоге отчёта").arg(call.name()));
    }

    // --- layout ------------------------------------------------------------

    double pageBottom() const
    {
        double bottom = page->height - page->marginBottom;
        if (const Band *footer = page->findBand(BandKind::PageFooter))
            if (pageNumber > 1 || footer->printOnFirstPage)
                bottom -= footer->height;
        return bottom;
    }

    // pending receives the indexes in objects of prints that wait for the total.
    void prepareObjects(const Band &band, double dx, QList<PreparedObject> &objects, double &height,
                        QList<qsizetype> &pending)
    {
        const Band *cross = page->findBand(BandKind::Cross);
        const bool crossing = cross && &band != cross && cross->width > 0;
        BandSource *crossSource = crossing ? sourceOf(*cross) : nullptr;
        auto inStrip = [&](const ReportObject &o) {
            return crossing && o.rect().left() >= cross->left - 1e-6
                   && o.rect().left() < cross->left + cross->width - 1e-6;
        };
        // Stretching objects that reach the band's bottom grow with the band,
        // so that the frames of a row grown by one wrapped cell stay one row.
        QList<qsizetype> toBottom;
        auto one = [&](const ReportObject &object, double offset) {
            // The script runs before the visibility test and before the content is evaluated, so
            // it can hide or change its own object for this very row. In the strip it runs again
            // for every column.
            if (!object.script().isEmpty())
                object.script().run(report.m_evaluator, [this](const QString &target, const QVariant &value) {
                    report.assign(target, value);
                });
            if (!object.isVisible())
                return;
            PreparedObject po;
            object.prepare(report.m_evaluator, report.m_prepared, po);
            // An object at top 2 that needs a height of 11 makes a band of height 5 grow to 13.
            height = qMax(height, po.rect.top() + object.requiredHeight(report.m_prepared, po));
            if (object.stretches()) {
                po.rect.setHeight(object.requiredHeight(report.m_prepared, po));
                if (object.rect().bottom() >= band.height - 1e-6)
                    toBottom.append(objects.size());
            }
            po.rect.translate(dx + offset, 0);
            if (deferredTotal && deferredTotal->contains(&object))
                pending.append(objects.size());
            objects.append(po);
        };
        for (const auto &object : band.objects())
            if (!inStrip(*object))
                one(*object, 0);
        if (crossing && crossSource) {
            // Opened again for each band that is printed, so that the columns can depend on the
            // current row.
            crossSource->open(report.m_evaluator);
            // While the strip prints, the cross band is the innermost active one: LINE# is the
            // column number, and unprefixed fields are looked up in the cross source first.
            active.push_back({cross, crossSource, 0});
            int column = 0;
            for (crossSource->first(); !crossSource->eof() && column < crossTo; crossSource->next(), ++column) {
                checkStop();
                if (column < crossFrom)
                    continue;
                active.back().line = column + 1;
                for (const auto &object : band.objects())
                    if (inStrip(*object))
                        one(*object, (column - crossFrom) * cross->width);
            }
            active.pop_back();
        } else if (crossing) {
            // A cross band without a source repeats nothing; its strip objects print once where
            // they were designed.
            for (const auto &object : band.objects())
                if (inStrip(*object))
                    one(*object, 0);
        }
        // Has to wait until every object is prepared, since only then is the band's final height
        // known. In a band grown to 13, a frame at top 2 becomes 11 high.
        for (const qsizetype at : toBottom) {
            QRectF &rect = objects[at].rect;
            rect.setHeight(qMax(rect.height(), height - rect.top()));
        }
    }

    // Prints a band at the cursor, breaking the page first when it does not fit.
    void printBand(const Band &band, bool allowBreak = true)
    {
        checkStop();
        // Called once per printed band, even when the page break below makes the band be evaluated
        // a second time.
        if (report.m_beginBand) {
            report.m_beginBand(band);
            checkStop(); // the handler may give up the report (a cancelled question)
        }
        const Band *saved = printing;
        printing = &band;
        QList<PreparedObject> objects;
        QList<qsizetype> pending;
        double height = band.height;
        const qsizetype exportLines = ScriptExpList().size();
        prepareObjects(band, page->marginLeft, objects, height, pending);
        printing = saved;
        // At y 270 a band of 12 would end at 282, past a bottom of 272, and moves to a new page. A
        // band alone on its page is not moved, as a fresh page would give it no more room; it is
        // printed even if it is too tall.
        if (allowBreak && pageHasData && y + height > pageBottom() + 1e-6) {
            newPage();
            // Evaluated again: PAGE# and the like belong to the new page. The
            // lines its scripts added to the export list go first, or the
            // row would be exported twice.
            if (ScriptExpList().size() > exportLines)
                TruncateScriptExp(exportLines);
            printing = &band;
            objects.clear();
            pending.clear();
            height = band.height;
            prepareObjects(band, page->marginLeft, objects, height, pending);
            printing = saved;
        }
        // Read after the possible break, so that it is the page the objects land on. The position
        // is taken before they are appended: with 12 objects already on the page, the print at 3
        // becomes object 15.
        const int pageIndex = report.m_prepared.pageCount() - 1;
        for (const qsizetype at : pending)
            pendingTotals.emplace_back(pageIndex, int(out->objects.size() + at));
        for (PreparedObject &o : objects) {
            o.rect.translate(0, y);
            out->objects.append(std::move(o));
        }
        y += height;
        pageHasData = true;
    }

    // A fresh page with the cursor at its top margin.
    void openPage()
    {
        if (++pageNumber > kMaxPages)
            throw Error(QStringLiteral("Отчёт превысил %1 страниц").arg(kMaxPages));
        // The page before is finished: nothing writes to it any more, so a
        // copy the handler takes stays whole.
        out = nullptr;
        handOverPages();
        out = &report.m_prepared.addPage(QSizeF(page->width, page->height), page->landscape);
        y = page->marginTop;
        pageHasData = false;
        resetAccumulators(BandKind::PageFooter);
    }

    // The headers print without breaking, so printBand() cannot start another page while this loop
    // runs.
    void startPage()
    {
        openPage();
        if (const Band *header = page->findBand(BandKind::PageHeader))
            if (pageNumber > 1 || header->printOnFirstPage)
                printBand(*header, false);
        for (const Band *h : repeatHeaders)
            printBand(*h, false);
        // Headers do not count as data. Otherwise a first row too tall for the page would break
        // again and leave a page holding nothing but headers.
        pageHasData = false;
    }

    void finishPage()
    {
        const Band *footer = page->findBand(BandKind::PageFooter);
        if (!footer || !(pageNumber > 1 || footer->printOnFirstPage))
            return;
        y = page->height - page->marginBottom - footer->height;
        printBand(*footer, false);
    }

    // The old page's footer must print first, because opening the next page resets the page
    // footer's accumulators.
    void newPage()
    {
        finishPage();
        startPage();
    }

    bool passes(const Band &band) const
    {
        return band.filter.trimmed().isEmpty() || toBool(report.m_evaluator.evaluate(band.filter));
    }

    void printDetail(const Band &master)
    {
        (void)master;
        const Band *detail = page->findBand(BandKind::DetailData);
        if (!detail)
            return;
        BandSource *source = sourceOf(*detail);
        if (!source)
            return;
        // Opened once per master record while the master is active, so parameters that name master
        // fields follow the current record.
        source->open(report.m_evaluator);
        resetAccumulators(BandKind::DetailFooter);
        const Band *header = page->findBand(BandKind::DetailHeader);
        bool any = false;
        active.push_back({detail, source, 0});
        for (source->first(); !source->eof(); source->next()) {
            checkStop();
            if (!passes(*detail))
                continue;
            // The header waits for the first record that passes the filter, so a master record
            // without such details prints neither detail header nor footer.
            if (!any) {
                any = true;
                if (header) {
                    printBand(*header);
                    // Registered only after it was printed: if printing it breaks the page, it
                    // would otherwise appear twice on the new page.
                    if (header->repeatOnNewPage)
                        repeatHeaders.push_back(header);
                }
            }
            // Only records that passed the filter are numbered, so LINE# has no gaps.
            ++active.back().line;
            printBand(*detail);
            accumulate(*detail);
        }
        active.pop_back();
        // Removed before the footer prints, so a footer that moves to a new page does not bring
        // the header with it.
        if (any && header && header->repeatOnNewPage)
            repeatHeaders.pop_back();
        if (any)
            if (const Band *footer = page->findBand(BandKind::DetailFooter))
                printBand(*footer);
    }

    void printMaster()
    {
        const Band *master = page->findBand(BandKind::MasterData);
        if (!master)
            return;
        BandSource *source = sourceOf(*master);
        resetAccumulators(BandKind::MasterFooter);
        const Band *header = page->findBand(BandKind::MasterHeader);
        if (header) {
            printBand(*header);
            if (header->repeatOnNewPage)
                repeatHeaders.push_back(header);
        }
        const Band *groupHeader = page->findBand(BandKind::GroupHeader);
        const Band *groupFooter = page->findBand(BandKind::GroupFooter);
        QVariant groupValue;
        bool inGroup = false;
        auto record = [&]() {
            if (groupHeader && !groupHeader->condition.trimmed().isEmpty()) {
                const QVariant v = report.m_evaluator.evaluate(groupHeader->condition);
                // For the values A, A, B the group header prints before the first and third
                // records, and the footer before the second header. At that moment the source
                // already stands on the B record, but the accumulators still hold only the A
                // records, because they are fed after the row is printed.
                if (!inGroup || compareValues(v, groupValue) != 0) {
                    if (inGroup && groupFooter)
                        printBand(*groupFooter);
                    // Must come after the footer that reads the finished group and before the new
                    // group's first record is fed.
                    resetAccumulators(BandKind::GroupFooter);
                    printBand(*groupHeader);
                    groupValue = v;
                    inGroup = true;
                }
            }
            ++active.back().line;
            printBand(*master);
            accumulate(*master);
            printDetail(*master);
        };
        if (!source) {
            // A master band without a source prints once.
            active.push_back({master, nullptr, 0});
            record();
        } else {
            source->open(report.m_evaluator);
            active.push_back({master, source, 0});
            bool first = true;
            for (source->first(); !source->eof(); source->next()) {
                checkStop();
                if (!passes(*master))
                    continue;
                // The break comes before every printed record except the first, so three records
                // give two breaks and no empty page at the end.
                if (!first && master->newPageAfter)
                    newPage();
                first = false;
                record();
            }
        }
        active.pop_back();
        if (inGroup && groupFooter)
            printBand(*groupFooter);
        if (header && header->repeatOnNewPage)
            repeatHeaders.pop_back();
        if (const Band *footer = page->findBand(BandKind::MasterFooter))
            printBand(*footer);
    }

    // How many cross columns fit between the strip's left edge and the right
    // margin (at least one), and how many there are: 0 and 0 without a strip.
    std::pair<int, int> crossFit() const
    {
        const Band *cross = page->findBand(BandKind::Cross);
        if (!cross || cross->width <= 0)
            return {0, 0};
        BandSource *source = sourceOf(*cross);
        if (!source)
            return {0, 0};
        int count = 0;
        // This runs before any record is active, so a query whose parameters need the current row
        // can fail here and still work during printing.
        try {
            source->open(report.m_evaluator);
            for (source->first(); !source->eof(); source->next())
                ++count;
        } catch (const Error &) {
            // Columns that depend on the row being printed cannot be
            // counted ahead: the strip is printed as it comes.
            return {0, 0};
        }
        const double room = page->width - page->marginLeft - page->marginRight - cross->left;
        // A page 210 wide with side margins of 10 and a strip starting at 40 leaves 150; columns
        // of 20 then fit 7 times. The small addition keeps a quotient that rounding left just
        // under a whole number from losing a column.
        const int fit = qMax(1, int(std::floor(room / cross->width + 1e-6)));
        return {fit, count};
    }

    void run()
    {
        for (const auto &p : report.m_pages) {
            page = p.get();
            const auto [fit, columns] = crossFit();
            // Rounded up: 16 columns with 7 per slice give (16 + 6) / 7 = 3 slices, starting at
            // columns 0, 7 and 14, the last with two columns. When the count is unknown there is
            // one slice without limits.
            const int slices = fit > 0 && columns > fit ? (columns + fit - 1) / fit : 1;
            for (int slice = 0; slice < slices; ++slice) {
                crossFrom = slices > 1 ? slice * fit : 0;
                crossTo = slices > 1 ? crossFrom + fit : std::numeric_limits<int>::max();
                runPage();
            }
        }
        crossFrom = 0;
        crossTo = std::numeric_limits<int>::max();
    }

    void runPage()
    {
        repeatHeaders.clear();
        collectAggregates();
        resetAccumulators(BandKind::ReportSummary);
        const Band *title = page->findBand(BandKind::ReportTitle);
        // The title comes before the first page header.
        openPage();
        if (title)
            printBand(*title, false);
        if (const Band *header = page->findBand(BandKind::PageHeader))
            if (header->printOnFirstPage)
                printBand(*header, false);
        // A title counts as data, so a first row that does not fit below it may move to the next
        // page; a page header alone does not.
        pageHasData = title != nullptr;
        printMaster();
        if (const Band *summary = page->findBand(BandKind::ReportSummary))
            printBand(*summary);
        finishPage();
    }
};

Report::Report(Module *module)
    : Component(ComponentKind::Report, module)
{
    // Both resolvers capture this, so the evaluator must not be used after the report is gone.
    m_evaluator.setNameResolver([this](const QString &name, QVariant &value) { return resolveName(name, value); });
    m_evaluator.setFunctionResolver(
        [this](const FunctionCall &call, QVariant &result) { return resolveFunction(call, result); });
}

Report::~Report() = default;

// Registered sources and handlers are left in place; only the pages, dialogs, variables and
// prepared output go.
void Report::clearForMenu()
{
    m_pages.clear();
    m_dialogs.clear();
    m_variables.clear();
    m_prepared.clear();
}

// Stored under the upper-cased name, so a later source whose name differs only in case replaces
// the earlier one. The bare pointer is handed out again by findSource(), so the source must stay
// alive as long as the report may use it.
void Report::addSource(const QString &name, BandSource *source)
{
    m_sources.insert(name.toUpper(), source);
}

BandSource *Report::findSource(const QString &name) const
{
    const auto it = m_sources.constFind(name.trimmed().toUpper());
    if (it != m_sources.constEnd())
        return *it;
    // Registered sources win; the resolver is asked only for names not found among them and gets
    // the name trimmed but in its own case.
    return m_sourceResolver ? m_sourceResolver(name.trimmed()) : nullptr;
}

QVariant Report::evaluate(const QString &text) const
{
    return m_evaluator.evaluate(text);
}

// If several objects share a name, the first in page and band order is found, with or without the
// index. While the index is filled it is the only place searched.
ReportObject *Report::findObject(const QString &name) const
{
    // Names resolve for every value printed: while preparing, through an index.
    if (!m_objectIndex.isEmpty())
        return m_objectIndex.value(name.toUpper());
    for (const auto &page : m_pages)
        for (const auto &band : page->bands)
            for (const auto &object : band->objects())
                if (object->name().compare(name, Qt::CaseInsensitive) == 0)
                    return object.get();
    return nullptr;
}

DialogControl *Report::findControl(const QString &name) const
{
    for (const auto &dialog : m_dialogs)
        if (DialogControl *c = dialog->findControl(name))
            return c;
    return nullptr;
}

QDialog *Report::currentDialog() const
{
    for (const auto &dialog : m_dialogs)
        if (dialog->window())
            return dialog->window();
    return nullptr;
}

int Report::pageNumber() const
{
    return m_run ? m_run->pageNumber : 0;
}

// A dotted target must name an object or a control, objects first, and anything else is an error.
// A plain name changes the report's own variable if there is one and otherwise goes to the global
// variables, so a misspelled name raises no error here.
void Report::assign(const QString &target, const QVariant &value)
{
    const int dot = int(target.indexOf(QLatin1Char('.')));
    if (dot > 0) {
        const QString head = target.left(dot), property = target.mid(dot + 1);
        if (ReportObject *o = findObject(head)) {
            if (!o->setProperty(property, value))
                throw Error(QStringLiteral("У объекта %1 нет свойства %2").arg(head, property));
            return;
        }
        if (DialogControl *c = findControl(head)) {
            if (!c->setProperty(property, value))
                throw Error(QStringLiteral("У элемента %1 нет свойства %2").arg(head, property));
            return;
        }
        throw Error(QStringLiteral("Объект \"%1\" не найден").arg(head));
    }
    if (m_variables.contains(target))
        m_variables.set(target, value);
    else
        globalVariables().set(target, value);
}

// The order decides who wins when names collide: built-in names, dotted names, report variables,
// global variables, fields of the active bands and last the value handler. A variable therefore
// hides a field of the same name unless the field is written with its source.
bool Report::resolveName(const QString &name, QVariant &value) const
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("PAGE#")) {
        value = qlonglong(pageNumber());
        return true;
    }
    if (upper == QLatin1String("TOTALPAGES")) {
        // The bracket text stands in for the number during a single pass; fillInTotals() replaces
        // it later. In a two-pass run the total of the first pass is returned instead, and that is
        // 0 during the first pass itself.
        if (m_run && m_run->deferredTotal) {
            value = kTotalPagesBracket; // filled in after the last page
            return true;
        }
        value = qlonglong(m_run ? m_run->totalPages : m_prepared.pageCount());
        return true;
    }
    if (upper == QLatin1String("LINE#")) {
        value = qlonglong(m_run && !m_run->active.empty() ? m_run->active.back().line : 0);
        return true;
    }
    if (upper == QLatin1String("DATE")) {
        value = QDateTime(QDate::currentDate(), QTime(0, 0));
        return true;
    }
    if (upper == QLatin1String("TIME")) {
        value = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        return true;
    }
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot > 0) {
        const QString head = name.left(dot);
        QString rest = name.mid(dot + 1);
        // A field name may be quoted: Master."Unit Price" looks up Unit Price.
        if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')))
            rest = rest.mid(1, rest.size() - 2);
        if (const ReportObject *o = findObject(head)) {
            value = o->property(rest);
            return true;
        }
        if (const DialogControl *c = findControl(head)) {
            value = c->property(rest);
            return true;
        }
        // Once the source is known, a missing field is an error and is not looked up further. A
        // prefix that matches nothing falls through to the variables and handlers below.
        if (const BandSource *s = findSource(head)) {
            if (s->fieldValue(rest, value))
                return true;
            throw Error(QStringLiteral("В источнике данных %1 нет поля %2").arg(head, rest));
        }
    }
    if (m_variables.lookup(name, value))
        return true;
    if (globalVariables().lookup(name, value))
        return true;
    if (m_run) {
        // From the innermost band outwards: a cross field hides a detail field, and a detail field
        // hides a master field of the same name.
        for (auto it = m_run->active.rbegin(); it != m_run->active.rend(); ++it)
            if (it->source && it->source->fieldValue(name, value))
                return true;
    }
    if (m_valueHandler && m_valueHandler(name, value))
        return true;
    return false;
}

bool Report::resolveFunction(const FunctionCall &call, QVariant &result)
{
    const QString upper = call.name().toUpper();
    // Inside a run the aggregate names are taken before any library; outside a run they pass on to
    // the libraries and the user function like other names.
    if (m_run && isAggregate(upper))
        return m_run->aggregate(call, result);
    const int dot = int(upper.indexOf(QLatin1Char('.')));
    if (dot > 0) {
        const QString head = call.name().left(dot), method = call.name().mid(dot + 1);
        if (ReportObject *o = findObject(head)) {
            if (o->callMethod(method, call, result))
                return true;
            throw Error(QStringLiteral("У объекта %1 нет метода %2").arg(head, method));
        }
        if (DialogControl *c = findControl(head)) {
            if (c->callMethod(method, call, result))
                return true;
            throw Error(QStringLiteral("У элемента %1 нет метода %2").arg(head, method));
        }
    }
    if (FunctionLibraries::dispatch(call, this, result))
        return true;
    if (m_userFunction && m_userFunction(call, result))
        return true;
    return false;
}

bool Report::prepare()
{
    // Preparing again from inside its own preparation would pull the pages
    // from under the run in progress.
    if (m_run)
        throw Error(QStringLiteral("Отчёт %1 уже строится").arg(name()));
    m_stopRequested = false;
    // The dialogs' scripts count: a report may clear the list there.
    const std::uint64_t scriptStamp = ScriptExpStamp();
    for (const auto &dialog : m_dialogs) {
        const int result = dialog->run(
            m_evaluator, [this](const QString &t, const QVariant &v) { assign(t, v); }, m_dialogRunner);
        // A dialog that is not accepted ends the preparation before m_prepared is cleared.
        if (!DialogPage::accepts(result))
            return false;
    }

    const TotalPagesUse totalUse = totalPagesUse(m_pages);
    const bool needsTotal = totalUse.twoPasses;

    const QHash<QString, ReportObject *> outerIndex = m_objectIndex;
    m_objectIndex.clear();
    for (const auto &page : m_pages)
        for (const auto &band : page->bands)
            for (const auto &object : band->objects())
                if (!m_objectIndex.contains(object->name().toUpper()))
                    m_objectIndex.insert(object->name().toUpper(), object.get());
    // Puts the previous index back on every way out, including exceptions; a stale index would
    // hide objects from later lookups.
    struct IndexReset
    {
        QHash<QString, ReportObject *> &index;
        QHash<QString, ReportObject *> saved;
        ~IndexReset() { index = saved; }
    } indexReset{m_objectIndex, outerIndex};
    int total = 0;
    // With two passes the first is only laid out to count the pages: if it gives 12, TOTALPAGES is
    // 12 in the second, whose pages are kept. Queries and object scripts run in both passes.
    for (int pass = needsTotal ? 0 : 1; pass < 2; ++pass) {
        ReportRun run(*this);
        run.totalPages = total;
        run.handsOver = pass == 1;
        // Placeholders are used only if one pass is enough; with two, the second already knows the
        // number. run keeps a pointer into totalUse, which outlives it.
        if (!needsTotal && !totalUse.deferred.isEmpty())
            run.deferredTotal = &totalUse.deferred;
        m_prepared.clear();
        m_run = &run;
        try {
            run.run();
            run.fillInTotals();
        } catch (const Stopped &) {
            m_run = nullptr;
            m_prepared.clear();
            return false;
        } catch (...) {
            // Incomplete pages are dropped before the error goes on, and m_run is cleared so that
            // the report can be prepared again.
            m_run = nullptr;
            m_prepared.clear();
            throw;
        }
        m_run = nullptr;
        total = m_prepared.pageCount();
    }
    if (m_prepared.fonts().isEmpty())
        m_prepared.fontIndex(FontSpec());
    // Its own lines only: what an earlier report or a grid print left is
    // not this report's.
    m_prepared.setScriptLines(ScriptExpStamp() != scriptStamp ? ScriptExpList() : QStringList());
    return true;
}

void Report::objectClicked(const PreparedObject &object) const
{
    if (m_objectClick)
        m_objectClick(object);
}

bool Report::mouseOverObject(const PreparedObject &object) const
{
    return m_mouseOver ? m_mouseOver(object) : false;
}

void Report::printed() const
{
    if (m_print)
        m_print();
}

} // namespace report
