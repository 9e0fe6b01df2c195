#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <vector>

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

// One row of the export query as the writer reads it, columns in the order
// of the names the writer was given. The views stay valid until the writer
// is handed the next row; only the columns the writer says it reads are
// asked for.
class PlatExportRow
{
public:
    virtual ~PlatExportRow() = default;
    // The display text (the description's format applied).
    [[nodiscard]] virtual QStringView display(int column) const = 0;
    // The text as read.
    [[nodiscard]] virtual QStringView text(int column) const = 0;
    // The value as a number (NDS and NDS_P).
    [[nodiscard]] virtual double number(int column) const = 0;
};

// What the writer reads of a result column.
struct PlatExportColumnUse
{
    bool display = false;
    bool text = false;
    bool number = false;
};

// The bytes of a bank-client exchange file in one of the five layouts, from
// the description's field lines and the query's rows: values converted to 866
// unless the description says WIN, lines ending in CR LF. Rows are written as
// they come, through one buffer handed to the sink in pieces, so that a file
// of thousands of orders is never held whole.
class PlatExportWriter
{
public:
    // Takes the bytes written so far; false when they could not be written.
    using Sink = std::function<bool(QByteArrayView bytes)>;

    // Empty when the layout is known and the result has the fields it needs;
    // otherwise the refusal ("Неизвестный формат выгрузки «1 »").
    [[nodiscard]] static QString checkLayout(const QString &layout, const QStringList &names);
    // The file's bytes; call checkLayout first (an unknown layout gives none).
    [[nodiscard]] static QByteArray write(const QString &layout, const PlatExportDescription &description,
                                          const PlatExportTable &table);

    // A writer of a layout checkLayout took, for a result of these names.
    PlatExportWriter(const QString &layout, const PlatExportDescription &description, const QStringList &names,
                     Sink sink);
    ~PlatExportWriter();
    PlatExportWriter(const PlatExportWriter &) = delete;
    PlatExportWriter &operator=(const PlatExportWriter &) = delete;

    // Per result column, what the layout reads of it.
    [[nodiscard]] const std::vector<PlatExportColumnUse> &columnUse() const;
    // Writes one record (the layout's header before the first); false when
    // the sink refused the bytes.
    [[nodiscard]] bool writeRow(const PlatExportRow &row);
    // Hands the rest to the sink; a file of no rows gets the header alone.
    [[nodiscard]] bool finish();
    [[nodiscard]] int rows() const;

private:
    class Builder;
    std::unique_ptr<Builder> m_builder;
};

} // namespace accounting
