#pragma once

#include <QString>

#include <functional>
#include <memory>

// The spreadsheet link: cells put one by one into one sheet, which
// Disconnect writes as a new .xlsx file in the user's cache folder (never
// over an existing file) and opens with the desktop's spreadsheet program.
// Cells are typed: texts stay texts (a text "=1+1" is no formula), numbers
// and dates are numbers, dates shown in the short date format in force.
namespace sys {

class TExcel
{
public:
    TExcel();
    ~TExcel(); // drops an unwritten sheet
    TExcel(const TExcel &) = delete;
    TExcel &operator=(const TExcel &) = delete;

    // Starts an empty sheet when none is open.
    void Connect();
    // Writes and opens the sheet when one is open; throws std::runtime_error
    // "Excel cannot be lunched", a line break and the file's path when the
    // file cannot be written or opened.
    void Disconnect();
    [[nodiscard]] bool Connected() const;
    // The file the last Disconnect wrote.
    [[nodiscard]] QString fileName() const { return m_fileName; }

    // Fraction digits PutFloat shows.
    int Decimals = 2;

    // Rows and columns count from 1; a cell outside the sheet (or before
    // Connect: "Excel not connected") throws std::runtime_error.
    void PutCell(int row, int column, const QString &text);
    void PutFloat(int row, int column, double value);
    void PutInteger(int row, int column, int value);
    // date: days since 1899-12-30
    void PutDate(int row, int column, double date);

private:
    class Private;
    std::unique_ptr<Private> d; // keeps libxlsxwriter out of the includers
    QString m_fileName;
};

// What opens a written file; by default the desktop's program for it. Tests
// replace it. nullptr restores the default.
void setSpreadsheetOpener(std::function<bool(const QString &path)> opener);
// Opens a written file with that opener; false when it could not.
bool OpenSpreadsheet(const QString &path);
// The folder the files go to (the user's cache folder by default).
[[nodiscard]] QString spreadsheetFolder();
void setSpreadsheetFolder(const QString &folder);

} // namespace sys
