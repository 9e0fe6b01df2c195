#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace accounting {

struct PlatExportDescription;

// One value of the export query's result: its text (as read), its display
// text (the description's format applied) and, for NDS and NDS_P, its number.
struct PlatExportCell
{
    QString text;
    QString display;
    double number = 0;
};

// The export query's result, fetched: the result fields' names and the rows
// in the query's order.
struct PlatExportTable
{
    QStringList names;
    QList<QList<PlatExportCell>> rows;

    // The column of a result field, matched in any letter case; -1 when none.
    [[nodiscard]] int indexOf(const QString &name) const;
};

// The bytes of a bank-client exchange file in one of the five layouts, from
// the description's field lines and the query's rows: values converted to 866
// unless the description says WIN, lines ending in CR LF.
class PlatExportWriter
{
public:
    // Empty when the layout is known and the result has the fields it needs;
    // otherwise the refusal ("Неизвестный формат выгрузки «1 »").
    [[nodiscard]] static QString checkLayout(const QString &layout, const QStringList &names);
    // The file's bytes; call checkLayout first (an unknown layout gives none).
    [[nodiscard]] static QByteArray write(const QString &layout, const PlatExportDescription &description,
                                          const PlatExportTable &table);
};

} // namespace accounting
