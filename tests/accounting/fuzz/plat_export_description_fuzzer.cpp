/*
 * Parses arbitrary bytes as an export description and, if they are accepted, writes a two-row
 * table in five layouts. The table mixes fixed columns with ones named by the description, so
 * input reaches the writer both as layout and as data. A refusal ends the run normally.
 */
#include "accounting/bank_exchange/plat_export_description.h"
#include "accounting/bank_exchange/plat_export_writer.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// A description file is edited by hand: any bytes must give a description
// or a refusal; a description taken must write every layout without a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    const auto description = accounting::PlatExportDescription::parse(bytes, QStringLiteral("f.txt"), error);
    if (!description)
        return 0;
    if (description->fields.size() > accounting::PlatExportDescription::kMaxFields)
        __builtin_trap();
    accounting::PlatExportTable table;
    table.names = {QStringLiteral("SENDINN"), QStringLiteral("RECVINN"), QStringLiteral("NDS_P"),
                   QStringLiteral("NDS"),     QStringLiteral("cdDocum"), QStringLiteral("CHARGE_KBK"),
                   QStringLiteral("MEMO"),    QStringLiteral("SENDCITY")};
    QList<accounting::PlatExportCell> row;
    for (const QString &name : table.names)
        row << accounting::PlatExportCell{name + QStringLiteral("/."), QStringLiteral("«—» ") + name, 20};
    for (const auto &field : description->fields) {
        // Names and cells grow together to keep the row aligned with its columns. A repeated name
        // is added once, and names of 16 or more characters stay out, so the writer also meets
        // fields without a column.
        if (table.indexOf(field.name) < 0 && field.name.size() < 16) {
            table.names << field.name;
            row << accounting::PlatExportCell{field.options, field.options, 0};
        }
    }
    table.rows << row << row;
    // The output is dropped: only a fault matters here.
    for (const char16_t *layout : {u"Сбербанк", u"1", u"2", u"3", u"PayDocRuXE"})
        (void)accounting::PlatExportWriter::write(QString::fromUtf16(layout), *description, table);
    return 0;
}
