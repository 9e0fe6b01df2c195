#pragma once

#include "platform/report/report_object.h"

#include <QString>

#include <memory>
#include <vector>

namespace report {

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    GroupHeader,
    GroupFooter,
    Cross,
};

// The body's name of a band kind ("masterData"), and back; throws
// report::Error for an unknown name.
[[nodiscard]] QString bandKindName(BandKind kind);
[[nodiscard]] BandKind bandKindFromName(const QString &name);

// A horizontal strip of a report page printed once, per page or per record of
// its data source; a cross band is a vertical strip repeated across the page
// for each record of its source.
class Band
{
public:
    explicit Band(BandKind kind);

    [[nodiscard]] BandKind kind() const { return m_kind; }
    QString name;
    double height = 10.0;         // millimetres
    double left = 0.0;            // cross bands: the strip's left edge on the page
    double width = 0.0;           // cross bands: the strip's width
    QString source;               // data bands and cross bands: the data source's name
    QString filter;               // data bands: records where this is false are skipped
    QString condition;            // group header: a new group starts when its value changes
    bool repeatOnNewPage = false; // headers: printed again at the top of each new page
    bool newPageAfter = false;    // data bands: a page break after each record
    bool printOnFirstPage = true; // page header and footer

    [[nodiscard]] std::vector<std::unique_ptr<ReportObject>> &objects() { return m_objects; }
    [[nodiscard]] const std::vector<std::unique_ptr<ReportObject>> &objects() const { return m_objects; }

private:
    BandKind m_kind;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

// One report page: paper size, orientation, margins and its bands.
struct ReportPage
{
    QString name;
    double width = 210.0; // millimetres, as the page is printed (landscape pages are wider)
    double height = 297.0;
    bool landscape = false;
    double marginLeft = 10.0, marginTop = 10.0, marginRight = 10.0, marginBottom = 10.0;
    std::vector<std::unique_ptr<Band>> bands;

    [[nodiscard]] Band *findBand(BandKind kind) const;
};

} // namespace report
