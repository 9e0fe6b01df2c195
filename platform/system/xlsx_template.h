#pragma once

#include "platform/system/zip_package.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace sys {

// A spreadsheet template (.xlsx) filled by cell: texts are written as texts,
// numbers as numbers, and each cell keeps the style the template gave it;
// the result is a new package, the template itself is never written. An old
// binary workbook is refused, never misread.
class TXlsxTemplate
{
public:
    TXlsxTemplate();
    ~TXlsxTemplate();
    TXlsxTemplate(const TXlsxTemplate &) = delete;
    TXlsxTemplate &operator=(const TXlsxTemplate &) = delete;

    // Reads a template; false with a Russian reason in error when the bytes
    // are an old binary workbook, no zip, or no workbook with a sheet.
    bool Load(const QByteArray &bytes, QString *error);

    // Rows and columns count from 1 (at most 1 048 576 and 16 384); outside
    // them nothing is written. Both write into the first sheet.
    void SetText(int row, int column, const QString &text);
    void SetNumber(int row, int column, double value);

    // What a cell of the first sheet holds: its text, or its number as
    // text; empty for an empty cell.
    [[nodiscard]] QString CellText(int row, int column) const;
    [[nodiscard]] bool CellIsNumber(int row, int column) const;

    // The filled package; empty with the reason in error when it cannot be
    // written.
    [[nodiscard]] QByteArray Save(QString *error) const;

    // "A1" for row 1, column 1.
    [[nodiscard]] static QString CellName(int row, int column);

private:
    class Private;
    std::unique_ptr<Private> d;
};

// The message of a template stored in the old binary format.
[[nodiscard]] QString oldSpreadsheetTemplateText(const QString &what);

} // namespace sys
