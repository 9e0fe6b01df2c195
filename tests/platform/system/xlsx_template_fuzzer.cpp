// Random bytes for the spreadsheet template reader: a refusal or a filled
// package, never a crash, an overrun or a hang.
#include "platform/system/xlsx_template.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    sys::TXlsxTemplate sheet;
    QString error;
    if (sheet.Load(bytes, &error)) {
        sheet.SetText(23, 53, QStringLiteral("текст"));
        sheet.SetNumber(1, 1, 1.5);
        (void)sheet.CellText(2, 2);
        (void)sheet.Save(&error);
    }
    return 0;
}
