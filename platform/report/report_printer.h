#pragma once

class QPrinter;

namespace report {

class PreparedReport;

// Prints prepared pages on a printer set up by the caller (QPrintDialog):
// each page full size from the paper's corner, pages fromPage..toPage
// (1-based, 0 for all) as the printer's range says.
class ReportPrinter
{
public:
    // False when the printer could not be started.
    static bool print(const PreparedReport &report, QPrinter &printer);
};

} // namespace report
