/*
 * Turns three flat row sets (rests, incoming, outgoing) into one table with a column per item and
 * a row per partner, plus totals and the closing rest. Build does all the work: it collects the
 * columns, fixes the row indexes, writes the captions in the same order and then fills and sums
 * the numbers. The accessors read what the last Build left behind. Captions and numbers live in
 * separate containers that are tied together by row index alone.
 */
#include "masterdata/bottle_move_matrix.h"

#include "platform/rtl/errors.h"

#include <algorithm>
#include <map>

namespace masterdata {

namespace {

// The partners of the movement rows in the order they first come, each with
// its row index.
std::map<int, int> bottlePartnerRows(const std::vector<TBottleMoveRow> &rows, int first, const QString &prefix,
                                     std::vector<QString> &captions)
{
    // The index is worked out before the insertion, and a known partner is not inserted again.
    // With first = 1 and partners 7, 9, 7 the result is 7 at row 1, 9 at row 2 and two captions.
    std::map<int, int> index;
    for (const TBottleMoveRow &r : rows)
        if (index.emplace(r.cdClient, first + int(index.size())).second)
            captions.push_back(prefix + r.Client);
    return index;
}

} // namespace

void TBottleMoveMatrix::Build(const std::vector<TBottleMoveRow> &Rests, const std::vector<TBottleMoveRow> &Incoming,
                              const std::vector<TBottleMoveRow> &Outgoing)
{
    m_rows.clear();
    m_columns.clear();
    // An item present in just one of the sets still gets its column. Items are told apart by name,
    // so rows with equal Obozn share a column whatever their cdMain.
    for (const auto *set : {&Rests, &Incoming, &Outgoing})
        for (const TBottleMoveRow &r : *set)
            m_columns << r.Obozn;
    m_columns.sort();
    m_columns.removeDuplicates();

    std::vector<QString> suppliers;
    const std::map<int, int> inRows = bottlePartnerRows(Incoming, 1, QStringLiteral("Приход от "), suppliers);
    // With two suppliers and three receivers: start 0, suppliers 1 to 2, incoming total 3,
    // receivers 4 to 6, outgoing total 7, end 8.
    m_incomingTotal = 1 + int(suppliers.size());
    std::vector<QString> receivers;
    const std::map<int, int> outRows =
        bottlePartnerRows(Outgoing, m_incomingTotal + 1, QStringLiteral("Расход на "), receivers);
    m_outgoingTotal = m_incomingTotal + 1 + int(receivers.size());

    // The push order must match the indexes computed above, since nothing else links a caption to
    // its numbers.
    m_rows.push_back({QStringLiteral("Отстаток на начало"), true});
    for (const QString &c : suppliers)
        m_rows.push_back({c, false});
    m_rows.push_back({QStringLiteral("Всего прихода"), true});
    for (const QString &c : receivers)
        m_rows.push_back({c, false});
    m_rows.push_back({QStringLiteral("Всего расхода"), true});
    m_rows.push_back({QStringLiteral("Отстаток на конец"), true});

    const int columns = int(m_columns.size());
    // Without any input rows the four fixed captions remain, but the number array is empty.
    if (columns == 0) {
        m_values.SetSize(0, 0);
        return;
    }
    // Both sizes are narrowed to 16 bits, so neither may exceed 65535.
    m_values.SetSize(std::uint16_t(m_rows.size()), std::uint16_t(columns));
    m_values.Fill(0);
    const auto column = [this](const QString &obozn) { return int(m_columns.indexOf(obozn)); };
    for (const TBottleMoveRow &r : Rests)
        m_values.SetItem(0, column(r.Obozn), r.HowMany);
    for (const TBottleMoveRow &r : Incoming)
        m_values.SetItem(inRows.at(r.cdClient), column(r.Obozn), r.HowMany);
    for (const TBottleMoveRow &r : Outgoing)
        m_values.SetItem(outRows.at(r.cdClient), column(r.Obozn), r.HowMany);
    // The sums have to run before the end row, which is built from them.
    m_values.SumInto(1, m_incomingTotal - 1, m_incomingTotal);
    m_values.SumInto(m_incomingTotal + 1, m_outgoingTotal - 1, m_outgoingTotal);
    const int end = EndRow();
    // The end row takes two steps: start plus incoming, then that result minus outgoing. A start
    // of 10 with 5 in and 3 out gives 15, then 12.
    m_values.Combine(0, m_incomingTotal, 1, 1, end);
    m_values.Combine(end, m_outgoingTotal, 1, -1, end);
}

QStringList TBottleMoveMatrix::RowCaptions() const
{
    QStringList out;
    for (const Row &r : m_rows)
        out << r.Caption;
    return out;
}

QString TBottleMoveMatrix::RowCaption(int row) const
{
    // The vector's index operator does not check its range, so the test must come first.
    if (row < 0 || row >= RowCount())
        throw rtl::RangeError(QStringLiteral("ERangeError in TBottleMoveMatrix"));
    return m_rows[std::size_t(row)].Caption;
}

bool TBottleMoveMatrix::RowBold(int row) const
{
    if (row < 0 || row >= RowCount())
        throw rtl::RangeError(QStringLiteral("ERangeError in TBottleMoveMatrix"));
    return m_rows[std::size_t(row)].Bold;
}

} // namespace masterdata
