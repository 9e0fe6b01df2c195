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

const QString kPlatLayoutSber = QStringLiteral("Сбербанк");
const QString kPlatLayoutKeys = QStringLiteral("1");
const QString kPlatLayoutStart = QStringLiteral("2");
const QString kPlatLayoutAE = QStringLiteral("3");
const QString kPlatLayoutXE = QStringLiteral("PayDocRuXE");
constexpr char kPlatEol[] = "\r\n";

// Cut to the width when longer, else blanks behind up to it.
QString platPadded(const QString &value, int width)
{
    return value.size() >= width ? value.left(width) : value + QString(width - value.size(), QLatin1Char(' '));
}

class PlatFileBuilder
{
public:
    PlatFileBuilder(const PlatExportDescription &description, const PlatExportTable &table)
        : m_description(description)
        , m_table(table)
        , m_dos(description.toDos())
    {
        for (const ExportFieldLine &field : description.fields)
            m_columns << table.indexOf(field.name);
        // The 866 byte of every 1251 byte, the characters 866 lacks made
        // plain first: one look-up a character instead of a copy a value.
        for (int b = 0; b < 256; ++b) {
            const char one = static_cast<char>(b);
            const std::string dos = core::winToDosPlain(std::string_view(&one, 1));
            m_dosOf[static_cast<size_t>(b)] = dos.empty() ? one : dos.front();
        }
    }

    // Appends a value in the file's code page; a character 1251 lacks
    // becomes "?".
    void appendEncoded(QByteArray &out, QStringView text) const
    {
        // Written in place: a byte at a time through append costs more than
        // the encoding itself over a file of thousands of orders.
        const qsizetype start = out.size();
        out.resize(start + text.size());
        char *to = out.data() + start;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            int b = c;
            if (c >= 0x80) {
                if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
                    ++i; // one character outside the code page
                b = QChar::isSurrogate(c) ? -1 : core::win1251ByteOf(c);
                if (b < 0)
                    b = '?';
            }
            const char byte = static_cast<char>(b);
            *to++ = m_dos ? m_dosOf[static_cast<unsigned char>(byte)] : byte;
        }
        // A surrogate pair is one character and one byte.
        out.truncate(to - out.constData());
    }

    // Appends a value cut to the width when longer, else with blanks
    // behind up to it.
    void appendPadded(QByteArray &out, QStringView text, int width) const
    {
        appendEncoded(out, text.left(width));
        if (text.size() < width) {
            const qsizetype end = out.size();
            out.resize(end + width - text.size());
            std::fill(out.data() + end, out.data() + out.size(), ' ');
        }
    }

    // A field line's value: the display text cut to 255.
    [[nodiscard]] QStringView value(const QList<PlatExportCell> &row, int field) const
    {
        return QStringView(row[m_columns[field]].display).left(PlatExportDescription::kMaxText);
    }

    void line(const QByteArray &bytes)
    {
        m_out += bytes;
        m_out += kPlatEol;
    }

    void writeSber()
    {
        // A field line naming no result field is its own text.
        QList<QByteArray> literals;
        for (int f = 0; f < m_columns.size(); ++f) {
            const ExportFieldLine &field = m_description.fields[f];
            literals << (field.name == QLatin1String("$") ? QByteArray(field.width, ' ')
                                                          : shell::toWin1251(platPadded(field.name, field.width)));
        }
        for (const QList<PlatExportCell> &row : m_table.rows) {
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] >= 0 && m_description.fields[f].name != QLatin1String("$"))
                    appendPadded(m_out, value(row, f), m_description.fields[f].width);
                else
                    m_out += literals[f];
            }
            m_out += kPlatEol;
        }
    }

    void writeKeys()
    {
        line("Content-Type=doc/payment");
        QList<QByteArray> keys;
        QList<bool> isCharge;
        for (const ExportFieldLine &field : m_description.fields) {
            keys << shell::toWin1251(field.name) + '=';
            isCharge << (field.name.compare(QLatin1String("IS_CHARGE"), Qt::CaseInsensitive) == 0);
        }
        const int chargeColumn = m_table.indexOf(QStringLiteral("CHARGE_KBK"));
        for (const QList<PlatExportCell> &row : m_table.rows) {
            line({});
            const bool charge = !row[chargeColumn].text.trimmed().isEmpty();
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] < 0)
                    continue;
                m_out += keys[f];
                if (isCharge[f])
                    appendPadded(m_out, charge ? u"1" : u"0", m_description.fields[f].width);
                else
                    appendPadded(m_out, value(row, f), m_description.fields[f].width);
                m_out += kPlatEol;
            }
        }
    }

    // INN/KPP written together as "INN/KPP": both parts when the slash is
    // there and is not the last character.
    static void splitInn(const QString &text, QString &inn, QString &kpp)
    {
        inn.clear();
        kpp.clear();
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        if (slash >= 0 && slash < text.size() - 1) {
            inn = text.left(slash);
            kpp = text.mid(slash + 1);
        }
    }

    // What the numbered layout does with a field line's value.
    enum class StartField { Plain, Memo, SendKpp, SendInn, RecvKpp, RecvInn, City };

    void writeStart()
    {
        QList<StartField> kinds;
        QList<QByteArray> labels;
        QList<QString> memoBefore, memoAfter;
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
            kinds << kind;
            const QString label = field.name.size() >= 8 ? field.name : platPadded(field.name, 8);
            labels << shell::toWin1251(label) + ": ";
            const QString options = field.options.toUpper();
            memoBefore << (options.contains(QLatin1String("NOCRBNDS")) ? QString() : QStringLiteral("\r\r\n\r\r\n"));
            memoAfter << (options.contains(QLatin1String("NOCRANDS")) ? QString() : QStringLiteral("\r\n"));
        }
        const int sendInnColumn = m_table.indexOf(QStringLiteral("SENDINN"));
        const int recvInnColumn = m_table.indexOf(QStringLiteral("RECVINN"));
        const int vatRateColumn = m_table.indexOf(QStringLiteral("NDS_P"));
        const int vatColumn = m_table.indexOf(QStringLiteral("NDS"));
        const int keyColumn = m_table.indexOf(QStringLiteral("cdDocum"));
        for (const QList<PlatExportCell> &row : m_table.rows) {
            QString sendInn, sendKpp, recvInn, recvKpp;
            splitInn(row[sendInnColumn].text, sendInn, sendKpp);
            splitInn(row[recvInnColumn].text, recvInn, recvKpp);
            const QString vat = shell::NDSTextOf(row[vatRateColumn].number, row[vatColumn].number);
            line("%START01");
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] < 0)
                    continue;
                QStringView v = value(row, f);
                QString memo;
                switch (kinds[f]) {
                case StartField::Memo:
                    // Latin H and C around the Cyrillic Д, as the bank's program expects.
                    memo = (v.toString() + memoBefore[f] + (vat.isEmpty() ? QStringLiteral("HДC не облагается") : vat)
                            + memoAfter[f])
                               .left(PlatExportDescription::kMaxText);
                    v = memo;
                    break;
                case StartField::SendKpp:
                    if (v.isEmpty() && !sendKpp.isEmpty())
                        v = sendKpp;
                    break;
                case StartField::SendInn:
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
                    const qsizetype point = v.indexOf(QLatin1Char('.'));
                    if (point >= 0 && point < v.size() - 1)
                        v = v.mid(point + 1).trimmed();
                    break;
                }
                case StartField::Plain:
                    break;
                }
                m_out += labels[f];
                appendPadded(m_out, v, m_description.fields[f].width);
                m_out += kPlatEol;
            }
            line("NALTYPE : 4 ");
            line("NALPROC : " + shell::toWin1251(platPadded(row[vatRateColumn].text, 4)));
            line("SENDTYPE: 2 ");
            line("STATUS  : 4 ");
            line("NUMOPER : 0         ");
            line("DOCTYPE : 0 ");
            line("F_NUMBER: " + shell::toWin1251(row[keyColumn].text));
            line("%END01  ");
        }
    }

    void writeNumbered(const QByteArray &kind)
    {
        int number = 0;
        for (const QList<PlatExportCell> &row : m_table.rows) {
            line('#' + QByteArray::number(++number) + '|' + kind);
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] < 0)
                    continue;
                appendPadded(m_out, value(row, f), m_description.fields[f].width);
                m_out += kPlatEol;
            }
            line(";end");
        }
    }

    [[nodiscard]] QByteArray bytes() const { return m_out; }

private:
    const PlatExportDescription &m_description;
    const PlatExportTable &m_table;
    const bool m_dos;
    std::array<char, 256> m_dosOf{};
    QList<int> m_columns; // per field line, its result column or -1
    QByteArray m_out;
};

} // namespace

int PlatExportTable::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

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
    const PlatExportTable probe{names, {}};
    for (const QString &name : needs) {
        if (probe.indexOf(name) < 0)
            return QStringLiteral("Формат выгрузки «%1»: в запросе нет поля %2").arg(layout, name);
    }
    return {};
}

QByteArray PlatExportWriter::write(const QString &layout, const PlatExportDescription &description,
                                   const PlatExportTable &table)
{
    if (!checkLayout(layout, table.names).isEmpty())
        return {};
    PlatFileBuilder builder(description, table);
    if (layout == kPlatLayoutSber)
        builder.writeSber();
    else if (layout == kPlatLayoutKeys)
        builder.writeKeys();
    else if (layout == kPlatLayoutStart)
        builder.writeStart();
    else
        builder.writeNumbered(layout == kPlatLayoutAE ? "PayDocRuAE" : "PayDocRuXE");
    return builder.bytes();
}

} // namespace accounting
