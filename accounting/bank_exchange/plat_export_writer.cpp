/*
 * Turns the rows of a payment-order query into the bytes of a bank-client text file, in one of
 * four record shapes. The Builder's constructor matches field lines to result columns once, notes
 * which forms of which columns will be read, and encodes the fixed texts. Each writeRow then
 * appends one record to a single buffer, which goes to the sink at 64 KB, and finish hands on what
 * is left. The order of calls is checkLayout, constructor, writeRow per row, finish: the record
 * writers index the columns a layout needs without testing for -1, so checkLayout must have
 * accepted the same names. The description is kept by reference and has to outlive the writer.
 */
#include "accounting/bank_exchange/plat_export_writer.h"

#include "accounting/bank_exchange/plat_export_description.h"
#include "core/code_page.h"
#include "shell/helpers/code_page_text.h"
#include "shell/helpers/text_utils.h"

#include <algorithm>
#include <array>
#include <string>

namespace accounting {

namespace {

// Layout words are compared exactly, letter case and blanks included, so "1 " is not "1". The last
// two words share one record shape and differ just in the word printed after "#n|".
const QString kPlatLayoutSber = QStringLiteral("Сбербанк");
const QString kPlatLayoutKeys = QStringLiteral("1");
const QString kPlatLayoutStart = QStringLiteral("2");
const QString kPlatLayoutAE = QStringLiteral("3");
const QString kPlatLayoutXE = QStringLiteral("PayDocRuXE");
constexpr char kPlatEol[] = "\r\n";
// The buffer is handed on when it holds this much.
constexpr qsizetype kPlatChunk = 64 * 1024;
// 1251 has no character at or above U+2200 ("™" is its last).
constexpr char16_t kPlatTableEnd = 0x2200;

// Cut to the width when longer, else blanks behind up to it.
QString platPadded(const QString &value, int width)
{
    // The width counts UTF-16 units: "INN" to 8 gets five blanks, while a value of exactly the
    // width takes the left() branch and comes back whole.
    return value.size() >= width ? value.left(width) : value + QString(width - value.size(), QLatin1Char(' '));
}

// The file's byte of every character below kPlatTableEnd, in 1251 and in
// 866 (the characters 866 lacks made plain first); -1 for none ("?").
struct PlatByteTables
{
    // short rather than char, so that -1 for "no byte" stays apart from the byte values 0..255.
    std::array<short, kPlatTableEnd> win{};
    std::array<short, kPlatTableEnd> dos{};

    // The 866 table is reached through 1251: character to 1251 byte, then that byte to its 866
    // one. A character without a 1251 byte is therefore -1 in both tables.
    PlatByteTables()
    {
        std::array<char, 256> dosOf{};
        // An int counter, because a char could not reach 256 and the loop would not end.
        for (int b = 0; b < 256; ++b) {
            const char one = static_cast<char>(b);
            const std::string dos = core::winToDosPlain(std::string_view(&one, 1));
            // One byte is kept per character, so the padding counted in characters holds for the
            // encoded text. An empty conversion leaves the byte as it was.
            dosOf[static_cast<size_t>(b)] = dos.empty() ? one : dos.front();
        }
        for (char16_t c = 0; c < kPlatTableEnd; ++c) {
            const int b = core::win1251ByteOf(c);
            win[c] = static_cast<short>(b);
            // The step through unsigned char matters where char is signed: byte 0x80 would
            // otherwise be stored as -128 and read as "no byte".
            dos[c] = b < 0 ? short(-1) : static_cast<short>(static_cast<unsigned char>(dosOf[static_cast<size_t>(b)]));
        }
    }
};

// Built on the first call and kept until the program ends, so a Builder can hold a bare pointer
// into one of the tables.
const PlatByteTables &platByteTables()
{
    static const PlatByteTables tables;
    return tables;
}

// The table's row over the columns of a table's row.
class PlatTableRow final : public PlatExportRow
{
public:
    // Refers to the cells without copying them, so an object of this class must not outlive its
    // row. The column is not range-checked: a row needs a cell for each result name.
    explicit PlatTableRow(const QList<PlatExportCell> &cells)
        : m_cells(cells)
    {}
    [[nodiscard]] QStringView display(int column) const override { return m_cells[column].display; }
    [[nodiscard]] QStringView text(int column) const override { return m_cells[column].text; }
    [[nodiscard]] double number(int column) const override { return m_cells[column].number; }

private:
    const QList<PlatExportCell> &m_cells;
};

// The first match wins when the query returns two columns whose names differ in case alone.
int platIndexOf(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Holds the state of one file: the prepared per-field lists, the buffer, the record count and the
// sink's refusal. The lists run parallel to the description's field lines, so index f means the
// same line in each list its layout fills.
class PlatExportWriter::Builder
{
public:
    // Five layout words map to these four shapes; the Numbered one serves two of them.
    enum class Layout { Sber, Keys, Start, Numbered };
    // What the numbered layout does with a field line's value.
    enum class StartField { Plain, Memo, SendKpp, SendInn, RecvKpp, RecvInn, City };

    // Does the name lookups and the encoding of fixed texts here, so that writing a row needs no
    // search by name. The names are used during construction alone, while the description is read
    // again for each row.
    Builder(const QString &layout, const PlatExportDescription &description, const QStringList &names, Sink sink)
        : m_description(description)
        , m_sink(std::move(sink))
        , m_bytes(description.toDos() ? platByteTables().dos.data() : platByteTables().win.data())
        , m_use(static_cast<size_t>(names.size()))
    {
        if (layout == kPlatLayoutSber)
            m_layout = Layout::Sber;
        else if (layout == kPlatLayoutKeys)
            m_layout = Layout::Keys;
        else if (layout == kPlatLayoutStart)
            m_layout = Layout::Start;
        else
            m_layout = Layout::Numbered;
        // Read by the numbered layout alone, as the word after the record number.
        m_kind = layout == kPlatLayoutAE ? "PayDocRuAE" : "PayDocRuXE";
        for (const ExportFieldLine &field : description.fields) {
            // A name the query lacks gives -1: the fixed-width layout prints the name itself as
            // literal text, the other shapes leave the whole line out.
            const int column = platIndexOf(names, field.name);
            m_columns << column;
            // "$" is blanks in the fixed-width layout whatever the query holds.
            const bool literal = column < 0 || (m_layout == Layout::Sber && field.name == QLatin1String("$"));
            if (!literal)
                m_use[static_cast<size_t>(column)].display = true;
            // Literals are encoded once, through toWin1251 and not through m_bytes. "$" with width
            // 5 becomes five blanks; a field taken from the query gets an empty placeholder to
            // keep the indexes in step.
            if (m_layout == Layout::Sber) {
                m_literals << (field.name == QLatin1String("$")
                                   ? QByteArray(field.width, ' ')
                                   : (literal ? shell::toWin1251(platPadded(field.name, field.width)) : QByteArray()));
                m_literal << literal;
            }
        }
        // Marks one form of a column as read and returns the column's index. These columns are
        // needed by the layout itself, whether or not a field line names them.
        const auto reads = [&](const char *name, bool PlatExportColumnUse::*what) {
            const int column = platIndexOf(names, QLatin1String(name));
            if (column >= 0)
                m_use[static_cast<size_t>(column)].*what = true;
            return column;
        };
        if (m_layout == Layout::Keys) {
            m_chargeColumn = reads("CHARGE_KBK", &PlatExportColumnUse::text);
            for (const ExportFieldLine &field : description.fields) {
                // The field's name keeps the letter case of the description, although it is
                // matched to the query in any case.
                m_keys << shell::toWin1251(field.name) + '=';
                m_isCharge << (field.name.compare(QLatin1String("IS_CHARGE"), Qt::CaseInsensitive) == 0);
            }
        } else if (m_layout == Layout::Start) {
            m_sendInnColumn = reads("SENDINN", &PlatExportColumnUse::text);
            m_recvInnColumn = reads("RECVINN", &PlatExportColumnUse::text);
            m_vatRateColumn = reads("NDS_P", &PlatExportColumnUse::text);
            m_keyColumn = reads("cdDocum", &PlatExportColumnUse::text);
            // NDS_P is read in two forms: its text goes to the NALPROC line, its number into the
            // VAT wording.
            reads("NDS_P", &PlatExportColumnUse::number);
            m_vatColumn = reads("NDS", &PlatExportColumnUse::number);
            prepareStart();
        }
        // A record of every field at its widest fits behind a full piece.
        m_out.reserve(kPlatChunk + 64 * 1024);
    }

    // Complete once the constructor is done, so the caller can ask before the first row and fetch
    // just the marked forms.
    [[nodiscard]] const std::vector<PlatExportColumnUse> &columnUse() const { return m_use; }
    [[nodiscard]] int rows() const { return m_rows; }

    // A true result can mean that the record is still waiting in the buffer. A refusal by the sink
    // sticks in m_failed, so the answer of finish is the one that covers the whole file.
    bool writeRow(const PlatExportRow &row)
    {
        if (m_rows == 0)
            header();
        // Counted before the record is written, because the numbered layout prints m_rows: the
        // first record is "#1|".
        ++m_rows;
        switch (m_layout) {
        case Layout::Sber:
            writeSber(row);
            break;
        case Layout::Keys:
            writeKeys(row);
            break;
        case Layout::Start:
            writeStart(row);
            break;
        case Layout::Numbered:
            writeNumbered(row);
            break;
        }
        // The sink is called here once the buffer holds 65536 bytes or more; at 65535 the record
        // stays for a later piece. The test comes after a full record, so pieces end on record
        // borders.
        return m_out.size() < kPlatChunk || flush();
    }

    // To be called once, after the last row. While m_rows is 0 each call writes the header again.
    bool finish()
    {
        if (m_rows == 0)
            header();
        return flush();
    }

private:
    void header()
    {
        if (m_layout == Layout::Keys)
            line("Content-Type=doc/payment");
    }

    // After a refusal the sink is not called again, and the refused piece is dropped rather than
    // retried. An empty buffer counts as success without a call.
    bool flush()
    {
        if (m_failed)
            return false;
        if (!m_out.isEmpty() && !m_sink(m_out))
            m_failed = true;
        m_out.resize(0); // the buffer's memory is kept for the next piece
        return !m_failed;
    }

    // Appends a value in the file's code page; a character 1251 lacks
    // becomes "?".
    void appendEncoded(QStringView text) { appendEncoded(text, m_bytes); }

    // The same through a table of bytes (the file's, or 1251's for the
    // texts that stay in it).
    void appendEncoded(QStringView text, const short *bytes)
    {
        // Written in place: a byte at a time through append costs more than
        // the encoding itself over a file of thousands of orders.
        const qsizetype start = m_out.size();
        // Room for one byte per UTF-16 unit is the most the text can need; the truncate at the end
        // gives back what surrogate pairs did not use.
        m_out.resize(start + text.size());
        char *to = m_out.data() + start;
        const char16_t *from = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = from[i];
            // The range test must come before the lookup, as the table ends at kPlatTableEnd.
            // Surrogates lie above it, so they come out as -1, and a lone one also becomes a
            // single "?".
            int b = c < kPlatTableEnd ? bytes[c] : -1;
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(from[i + 1]))
                ++i; // one character outside the code page
            if (b < 0)
                b = '?';
            *to++ = static_cast<char>(b);
        }
        // A surrogate pair is one character and one byte.
        m_out.truncate(to - m_out.constData());
    }

    // Appends a value cut to the width when longer, else with blanks
    // behind up to it.
    void appendPadded(QStringView text, int width)
    {
        // "044" to width 5 gives "044" and two blanks; width 0 writes nothing.
        appendEncoded(text.left(width));
        if (text.size() < width)
            m_out.append(width - text.size(), ' ');
    }

    // A field line's value: the display text cut to 255.
    [[nodiscard]] QStringView value(const PlatExportRow &row, int field) const
    {
        // The column must not be -1, so callers pass over unmatched or literal lines first.
        return row.display(m_columns[field]).left(PlatExportDescription::kMaxText);
    }

    void line(QByteArrayView bytes)
    {
        m_out += bytes;
        m_out += kPlatEol;
    }

    // One line per row with nothing between the fields: a reader tells them apart by width alone,
    // so changing one width moves each field behind it.
    void writeSber(const PlatExportRow &row)
    {
        for (int f = 0; f < m_columns.size(); ++f) {
            if (m_literal[f])
                m_out += m_literals[f];
            else
                appendPadded(value(row, f), m_description.fields[f].width);
        }
        m_out += kPlatEol;
    }

    // A record is an empty line followed by "name=value" lines, so the empty line is what
    // separates it from the header or the record before.
    void writeKeys(const PlatExportRow &row)
    {
        line({});
        // The query's own IS_CHARGE value is not printed. CHARGE_KBK with anything but blanks in
        // it gives "1", otherwise "0", padded to the field's width: width 3 gives "IS_CHARGE=1  ".
        const bool charge = !row.text(m_chargeColumn).trimmed().isEmpty();
        for (int f = 0; f < m_columns.size(); ++f) {
            if (m_columns[f] < 0)
                continue;
            m_out += m_keys[f];
            if (m_isCharge[f])
                appendPadded(charge ? u"1" : u"0", m_description.fields[f].width);
            else
                appendPadded(value(row, f), m_description.fields[f].width);
            m_out += kPlatEol;
        }
    }

    // INN/KPP written together as "INN/KPP": both parts when the slash is
    // there and is not the last character.
    static void splitInn(QStringView text, QStringView &inn, QStringView &kpp)
    {
        // "123/45" gives "123" and "45"; "123" and "123/" leave both parts empty, which tells
        // writeStart to keep the field's own value. The parts are views into the given text and
        // last no longer than it does.
        inn = {};
        kpp = {};
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        if (slash >= 0 && slash < text.size() - 1) {
            inn = text.left(slash);
            kpp = text.mid(slash + 1);
        }
    }

    // Runs once from the constructor and adds one entry per field line to each list, matched or
    // not, so the indexes agree with m_columns.
    void prepareStart()
    {
        for (const ExportFieldLine &field : m_description.fields) {
            const QString name = field.name.toUpper();
            StartField kind = StartField::Plain;
            if (name == QLatin1String("MEMO"))
                kind = StartField::Memo;
            else if (name == QLatin1String("SENDKPP"))
                kind = StartField::SendKpp;
            else if (name == QLatin1String("SENDINN"))
                kind = StartField::SendInn;
            else if (name == QLatin1String("RECVKPP"))
                kind = StartField::RecvKpp;
            else if (name == QLatin1String("RECVINN"))
                kind = StartField::RecvInn;
            else if (name == QLatin1String("RECVCITY") || name == QLatin1String("SENDCITY"))
                kind = StartField::City;
            m_startKinds << kind;
            // Short names are padded so that the colons line up: "MEMO" becomes "MEMO    : ". The
            // size test is needed because platPadded would cut a longer name to 8.
            const QString label = field.name.size() >= 8 ? field.name : platPadded(field.name, 8);
            m_labels << shell::toWin1251(label) + ": ";
            // The two switches are looked for anywhere in the option text, in any letter case.
            // NOCRBNDS drops the breaks before the VAT wording, NOCRANDS the one after it; entries
            // for fields other than MEMO are not read.
            const QString options = field.options.toUpper();
            m_memoBefore << (options.contains(QLatin1String("NOCRBNDS")) ? QString() : QStringLiteral("\r\r\n\r\r\n"));
            m_memoAfter << (options.contains(QLatin1String("NOCRANDS")) ? QString() : QStringLiteral("\r\n"));
        }
    }

    // Writes one record between %START01 and %END01. The INN texts are split before the loop
    // because the KPP lines need the second half, whatever order the description lists the fields
    // in.
    void writeStart(const PlatExportRow &row)
    {
        QStringView sendInn, sendKpp, recvInn, recvKpp;
        splitInn(row.text(m_sendInnColumn), sendInn, sendKpp);
        splitInn(row.text(m_recvInnColumn), recvInn, recvKpp);
        // Worked out once per record from the numeric forms; an empty result means the no-VAT
        // wording is used in MEMO.
        const QString vat = shell::NDSTextOf(row.number(m_vatRateColumn), row.number(m_vatColumn));
        line("%START01");
        for (int f = 0; f < m_columns.size(); ++f) {
            if (m_columns[f] < 0)
                continue;
            QStringView v = value(row, f);
            switch (m_startKinds[f]) {
            case StartField::Memo:
                // Latin H and C around the Cyrillic Д, as the bank's program expects.
                m_memo.resize(0); // its memory is kept for the next record
                // The display value, breaks and VAT wording are joined first and cut to 255
                // afterwards: a memo of 200 characters with the default 6 in front leaves 49 for
                // the wording. The view into m_memo holds until the next MEMO line refills it, and
                // it is written out before that.
                m_memo.append(v).append(m_memoBefore[f]);
                m_memo.append(vat.isEmpty() ? QStringLiteral("HДC не облагается") : vat).append(m_memoAfter[f]);
                v = QStringView(m_memo).left(PlatExportDescription::kMaxText);
                break;
            case StartField::SendKpp:
                // For KPP the query's own value wins, and the part behind the slash fills in just
                // when that value is empty.
                if (v.isEmpty() && !sendKpp.isEmpty())
                    v = sendKpp;
                break;
            case StartField::SendInn:
                // For INN it is the other way round: the part before the slash replaces the value,
                // since the field itself would still show "INN/KPP".
                if (!sendInn.isEmpty())
                    v = sendInn;
                break;
            case StartField::RecvKpp:
                if (v.isEmpty() && !recvKpp.isEmpty())
                    v = recvKpp;
                break;
            case StartField::RecvInn:
                if (!recvInn.isEmpty())
                    v = recvInn;
                break;
            case StartField::City: {
                // Drops a prefix such as "г.": "г. Тверь" becomes "Тверь". A point at the very end
                // is no prefix, and "Тверь." stays as it is.
                const qsizetype point = v.indexOf(QLatin1Char('.'));
                if (point >= 0 && point < v.size() - 1)
                    v = v.mid(point + 1).trimmed();
                break;
            }
            case StartField::Plain:
                break;
            }
            m_out += m_labels[f];
            appendPadded(v, m_description.fields[f].width);
            m_out += kPlatEol;
        }
        line("NALTYPE : 4 ");
        // The rate and the key stay in 1251 whatever the file's code page.
        m_out += "NALPROC : ";
        // Exactly four places: "20" is written with two blanks behind it, a longer rate is cut.
        // The key below is neither cut nor padded.
        const QStringView rate = row.text(m_vatRateColumn);
        appendEncoded(rate.left(4), platByteTables().win.data());
        if (rate.size() < 4)
            m_out.append(4 - rate.size(), ' ');
        m_out += kPlatEol;
        line("SENDTYPE: 2 ");
        line("STATUS  : 4 ");
        line("NUMOPER : 0         ");
        line("DOCTYPE : 0 ");
        m_out += "F_NUMBER: ";
        appendEncoded(row.text(m_keyColumn), platByteTables().win.data());
        m_out += kPlatEol;
        line("%END01  ");
    }

    // The values carry no names, so their meaning rests on the order of the field lines. A line
    // whose field the query lacks is left out, and those after it move up.
    void writeNumbered(const PlatExportRow &row)
    {
        line('#' + QByteArray::number(m_rows) + '|' + m_kind);
        for (int f = 0; f < m_columns.size(); ++f) {
            if (m_columns[f] < 0)
                continue;
            appendPadded(value(row, f), m_description.fields[f].width);
            m_out += kPlatEol;
        }
        line(";end");
    }

    // A reference, not a copy: field widths are read from it until the last row is written.
    const PlatExportDescription &m_description;
    Sink m_sink;
    const short *m_bytes; // the file's byte of a character, -1 for none
    std::vector<PlatExportColumnUse> m_use;
    Layout m_layout = Layout::Sber;
    QByteArray m_kind;
    QList<int> m_columns; // per field line, its result column or -1
    // Filled for the fixed-width layout alone; the lists below likewise belong to the one layout
    // that reads them.
    QList<QByteArray> m_literals;
    QList<bool> m_literal;
    QList<QByteArray> m_keys;
    QList<bool> m_isCharge;
    QList<StartField> m_startKinds;
    QList<QByteArray> m_labels;
    QList<QString> m_memoBefore, m_memoAfter;
    QString m_memo;
    // These stay -1 in layouts that do not use them. In the layouts that do, they index the row
    // directly.
    int m_chargeColumn = -1;
    int m_sendInnColumn = -1;
    int m_recvInnColumn = -1;
    int m_vatRateColumn = -1;
    int m_vatColumn = -1;
    int m_keyColumn = -1;
    int m_rows = 0;
    bool m_failed = false;
    QByteArray m_out;
};

int PlatExportTable::indexOf(const QString &name) const
{
    return platIndexOf(names, name);
}

// Reports the first missing field alone. Needs are listed for the two layouts that read columns
// beyond the field lines; the others can do with any result.
QString PlatExportWriter::checkLayout(const QString &layout, const QStringList &names)
{
    QStringList needs;
    if (layout == kPlatLayoutKeys)
        needs = {QStringLiteral("CHARGE_KBK")};
    else if (layout == kPlatLayoutStart)
        needs = {QStringLiteral("SENDINN"), QStringLiteral("RECVINN"), QStringLiteral("NDS_P"), QStringLiteral("NDS"),
                 QStringLiteral("cdDocum")};
    else if (layout != kPlatLayoutSber && layout != kPlatLayoutAE && layout != kPlatLayoutXE)
        return QStringLiteral("Неизвестный формат выгрузки «%1»").arg(layout);
    for (const QString &name : needs) {
        if (platIndexOf(names, name) < 0)
            return QStringLiteral("Формат выгрузки «%1»: в запросе нет поля %2").arg(layout, name);
    }
    return {};
}

// Empty bytes can mean a refused layout, but also a table of no rows in a layout without a header,
// so checkLayout is what tells them apart.
QByteArray PlatExportWriter::write(const QString &layout, const PlatExportDescription &description,
                                   const PlatExportTable &table)
{
    if (!checkLayout(layout, table.names).isEmpty())
        return {};
    QByteArray bytes;
    PlatExportWriter writer(layout, description, table.names, [&bytes](QByteArrayView piece) {
        // Grown by halves: an append reallocates to the exact size.
        if (bytes.capacity() < bytes.size() + piece.size())
            bytes.reserve(std::max(bytes.size() + piece.size(), bytes.capacity() * 3 / 2));
        bytes += piece;
        return true;
    });
    // The temporary row object lives until writeRow returns, which is long enough because the
    // writer keeps no view between rows. The results are ignored since this sink always returns
    // true.
    for (const QList<PlatExportCell> &row : table.rows)
        (void)writer.writeRow(PlatTableRow(row));
    (void)writer.finish();
    return bytes;
}

PlatExportWriter::PlatExportWriter(const QString &layout, const PlatExportDescription &description,
                                   const QStringList &names, Sink sink)
    : m_builder(std::make_unique<Builder>(layout, description, names, std::move(sink)))
{}

// Defined here, where Builder is complete, because unique_ptr cannot delete an incomplete type. It
// does not flush: without finish the buffered tail is lost.
PlatExportWriter::~PlatExportWriter() = default;

const std::vector<PlatExportColumnUse> &PlatExportWriter::columnUse() const
{
    return m_builder->columnUse();
}

bool PlatExportWriter::writeRow(const PlatExportRow &row)
{
    return m_builder->writeRow(row);
}

bool PlatExportWriter::finish()
{
    return m_builder->finish();
}

// Counts the records formatted, including those whose bytes the sink refused.
int PlatExportWriter::rows() const
{
    return m_builder->rows();
}

} // namespace accounting
