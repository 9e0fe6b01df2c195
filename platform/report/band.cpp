/*
 * Maps band kinds to the names a report body uses and finds bands on a page.
 */
#include "platform/report/band.h"

#include "platform/report/error.h"

namespace report {

namespace {

struct KindName
{
    BandKind kind;
    const char *name;
};

// Read in both directions, so each kind needs a row here: without it bandKindName gives an empty
// string and bandKindFromName throws for its name.
constexpr KindName kKindNames[] = {
    {BandKind::ReportTitle, "reportTitle"},
    {BandKind::ReportSummary, "reportSummary"},
    {BandKind::PageHeader, "pageHeader"},
    {BandKind::PageFooter, "pageFooter"},
    {BandKind::MasterHeader, "masterHeader"},
    {BandKind::MasterData, "masterData"},
    {BandKind::MasterFooter, "masterFooter"},
    {BandKind::DetailHeader, "detailHeader"},
    {BandKind::DetailData, "detailData"},
    {BandKind::DetailFooter, "detailFooter"},
    {BandKind::GroupHeader, "groupHeader"},
    {BandKind::GroupFooter, "groupFooter"},
    {BandKind::Cross, "cross"},
};

} // namespace

QString bandKindName(BandKind kind)
{
    for (const KindName &k : kKindNames)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

BandKind bandKindFromName(const QString &name)
{
    for (const KindName &k : kKindNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.kind;
    throw Error(QStringLiteral("Неизвестный вид полосы \"%1\"").arg(name));
}

Band::Band(BandKind kind)
    : m_kind(kind)
{}

// The first band of that kind in the order of bands, null if there is none. The page keeps
// ownership, so the pointer is good only as long as the band.
Band *ReportPage::findBand(BandKind kind) const
{
    for (const auto &b : bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

} // namespace report
