#include "controls/section_size_cache.h"

#include <QHash>
#include <QStyle>

namespace controls {

QSize knownSectionSize(const QHeaderView &header, int logical, const std::function<QSize()> &measure)
{
    // Never destroyed: a style may outlive the program's static objects.
    static auto *byStyle = new QHash<const QStyle *, QHash<QString, QSize>>;
    QStyle *style = header.style();
    auto sizes = byStyle->find(style);
    if (sizes == byStyle->end()) {
        // A later style may come to the same address.
        QObject::connect(style, &QObject::destroyed, [style] { byStyle->remove(style); });
        sizes = byStyle->insert(style, {});
    }
    // What the base class measures by: the font, the side, whether an
    // indicator is drawn (it is then measured on every section) and the text.
    QString key = header.font().key();
    key += QLatin1Char(header.orientation() == Qt::Horizontal ? 'h' : 'v');
    key += QLatin1Char(header.isSortIndicatorShown() ? 's' : '-');
    if (header.model())
        key += header.model()->headerData(logical, header.orientation()).toString();
    if (const auto known = sizes->constFind(key); known != sizes->cend())
        return *known;
    const QSize size = measure();
    sizes->insert(key, size);
    return size;
}

} // namespace controls
