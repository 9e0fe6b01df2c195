#pragma once

class QPrinter;

namespace report {

class PreparedReport;

// Prints prepared pages on a printer set up by the caller (QPrintDialog),
// the pages of the printer's range. Each page is printed at its own size
// from the paper's corner, or, when the user chose the paper in the page
// setup (keepPrinterPaper), fitted onto that paper keeping its proportions.
class ReportPrinter
{
public:
    // False when the printer could not be started.
    static bool print(const PreparedReport &report, QPrinter &printer, bool keepPrinterPaper = false);
};

} // namespace report
