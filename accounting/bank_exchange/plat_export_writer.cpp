#include "accounting/bank_exchange/plat_export_writer.h"

#include "accounting/bank_exchange/plat_export_description.h"
#include "core/code_page.h"
#include "shell/helpers/code_page_text.h"
#include "shell/helpers/text_utils.h"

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
    {
        for (const ExportFieldLine &field : description.fields)
            m_columns << table.indexOf(field.name);
    }

    // The bytes of a value in the file's code page.
    [[nodiscard]] QByteArray encoded(const QString &text) const
    {
        QByteArray bytes = shell::toWin1251(text);
        if (!m_description.toDos())
            return bytes;
        const std::string dos =
            core::winToDosPlain(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        return QByteArray(dos.data(), static_cast<qsizetype>(dos.size()));
    }

    // A field line's value: the display text cut to 255.
    [[nodiscard]] QString value(const QList<PlatExportCell> &row, int field) const
    {
        return row[m_columns[field]].display.left(PlatExportDescription::kMaxText);
    }

    [[nodiscard]] const PlatExportCell &cell(const QList<PlatExportCell> &row, const QString &name) const
    {
        return row[m_table.indexOf(name)];
    }

    void line(const QByteArray &bytes)
    {
        m_out += bytes;
        m_out += kPlatEol;
    }

    void writeSber()
    {
        for (const QList<PlatExportCell> &row : m_table.rows) {
            QByteArray bytes;
            for (int f = 0; f < m_columns.size(); ++f) {
                const ExportFieldLine &field = m_description.fields[f];
                if (field.name == QLatin1String("$"))
                    bytes += QByteArray(field.width, ' ');
                else if (m_columns[f] >= 0)
                    bytes += encoded(platPadded(value(row, f), field.width));
                else
                    bytes += shell::toWin1251(platPadded(field.name, field.width));
            }
            line(bytes);
        }
    }

    void writeKeys()
    {
        line("Content-Type=doc/payment");
        for (const QList<PlatExportCell> &row : m_table.rows) {
            line({});
            const bool charge = !cell(row, QStringLiteral("CHARGE_KBK")).text.trimmed().isEmpty();
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] < 0)
                    continue;
                const ExportFieldLine &field = m_description.fields[f];
                QString v = value(row, f);
                if (field.name.compare(QLatin1String("IS_CHARGE"), Qt::CaseInsensitive) == 0)
                    v = charge ? QStringLiteral("1") : QStringLiteral("0");
                line(shell::toWin1251(field.name) + '=' + encoded(platPadded(v, field.width)));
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

    void writeStart()
    {
        for (const QList<PlatExportCell> &row : m_table.rows) {
            QString sendInn, sendKpp, recvInn, recvKpp;
            splitInn(cell(row, QStringLiteral("SENDINN")).text, sendInn, sendKpp);
            splitInn(cell(row, QStringLiteral("RECVINN")).text, recvInn, recvKpp);
            const QString vat =
                shell::NDSTextOf(cell(row, QStringLiteral("NDS_P")).number, cell(row, QStringLiteral("NDS")).number);
            line("%START01");
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] < 0)
                    continue;
                const ExportFieldLine &field = m_description.fields[f];
                const QString name = field.name.toUpper();
                QString v = value(row, f);
                if (name == QLatin1String("MEMO")) {
                    const QString options = field.options.toUpper();
                    const QString before =
                        options.contains(QLatin1String("NOCRBNDS")) ? QString() : QStringLiteral("\r\r\n\r\r\n");
                    const QString after =
                        options.contains(QLatin1String("NOCRANDS")) ? QString() : QStringLiteral("\r\n");
                    // Latin H and C around the Cyrillic Д, as the bank's program expects.
                    v = (v + before + (vat.isEmpty() ? QStringLiteral("HДC не облагается") : vat) + after)
                            .left(PlatExportDescription::kMaxText);
                } else if (name == QLatin1String("SENDKPP") && v.isEmpty() && !sendKpp.isEmpty()) {
                    v = sendKpp;
                } else if (name == QLatin1String("SENDINN") && !sendInn.isEmpty()) {
                    v = sendInn;
                } else if (name == QLatin1String("RECVKPP") && v.isEmpty() && !recvKpp.isEmpty()) {
                    v = recvKpp;
                } else if (name == QLatin1String("RECVINN") && !recvInn.isEmpty()) {
                    v = recvInn;
                } else if (name == QLatin1String("RECVCITY") || name == QLatin1String("SENDCITY")) {
                    const qsizetype point = v.indexOf(QLatin1Char('.'));
                    if (point >= 0 && point < v.size() - 1)
                        v = v.mid(point + 1).trimmed();
                }
                const QString label = field.name.size() >= 8 ? field.name : platPadded(field.name, 8);
                line(shell::toWin1251(label) + ": " + encoded(platPadded(v, field.width)));
            }
            line("NALTYPE : 4 ");
            line("NALPROC : " + shell::toWin1251(platPadded(cell(row, QStringLiteral("NDS_P")).text, 4)));
            line("SENDTYPE: 2 ");
            line("STATUS  : 4 ");
            line("NUMOPER : 0         ");
            line("DOCTYPE : 0 ");
            line("F_NUMBER: " + shell::toWin1251(cell(row, QStringLiteral("cdDocum")).text));
            line("%END01  ");
        }
    }

    void writeNumbered(const QByteArray &kind)
    {
        int number = 0;
        for (const QList<PlatExportCell> &row : m_table.rows) {
            line('#' + QByteArray::number(++number) + '|' + kind);
            for (int f = 0; f < m_columns.size(); ++f) {
                if (m_columns[f] >= 0)
                    line(encoded(platPadded(value(row, f), m_description.fields[f].width)));
            }
            line(";end");
        }
    }

    [[nodiscard]] QByteArray bytes() const { return m_out; }

private:
    const PlatExportDescription &m_description;
    const PlatExportTable &m_table;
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
