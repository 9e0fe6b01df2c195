#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The spreadsheet link: cells put one by one into one sheet, which
// Disconnect writes as a new .xlsx file in the user's cache folder (never
// over an existing file) and opens with the desktop's spreadsheet program.
// Cells are typed: texts stay texts (a text "=1+1" is no formula), numbers
// and dates are numbers, dates shown in the short date format in force. A
// text longer than a cell holds (kMaxCellText) is cut there, so that the
// rest of the export still goes; CutCells names the cells cut.
namespace sys {

// What one cell of the sheet holds, in UTF-16 units.
inline constexpr int kMaxCellText = 32767;

// Where a text was cut.
struct TCellRef
{
    int row = 0;
    int column = 0;
    bool operator==(const TCellRef &) const = default;
};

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
    // with a Russian message naming the folder or file when the file cannot be
    // written, or the written file when no program opens it.
    void Disconnect();
    [[nodiscard]] bool Connected() const;
    // The file the last Disconnect wrote.
    [[nodiscard]] QString fileName() const { return m_fileName; }
    // The cells whose text PutCell cut to kMaxCellText, in the order put.
    [[nodiscard]] const std::vector<TCellRef> &CutCells() const { return m_cutCells; }

    // Fraction digits PutFloat shows.
    int Decimals = 2;

    // Rows and columns count from 1; a cell outside the sheet (or before
    // Connect: "Excel not connected") throws std::runtime_error.
    void PutCell(int row, int column, const QString &text);
    void PutFloat(int row, int column, double value);
    // A number in the general format (as many digits as it has).
    void PutNumber(int row, int column, double value);
    void PutInteger(int row, int column, int value);
    // date: days since 1899-12-30
    void PutDate(int row, int column, double date);

private:
    class Private;
    std::unique_ptr<Private> d; // keeps libxlsxwriter out of the includers
    QString m_fileName;
    std::vector<TCellRef> m_cutCells;
};

// "Текст ячейки R5C3 обрезан до 32 767 знаков", a line a cell; empty when
// none was cut.
[[nodiscard]] QString CutCellsText(const std::vector<TCellRef> &cells);

// What opens a written file; by default the desktop's program for it. Tests
// replace it. nullptr restores the default.
void setSpreadsheetOpener(std::function<bool(const QString &path)> opener);
// Opens a written file with that opener; false when it could not.
bool OpenSpreadsheet(const QString &path);
// The folder the files go to (the user's cache folder by default).
[[nodiscard]] QString spreadsheetFolder();
void setSpreadsheetFolder(const QString &folder);

} // namespace sys
