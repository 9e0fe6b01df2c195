#pragma once

#include <QString>
#include <QVariant>

class QTableWidget;
class QWidget;

namespace controls {

class TKivQuery;
class TMoneyLabel;

// Copies the grid's visible columns (titles in row 1) and every row of its
// data set into a new spreadsheet; floats and integers go as numbers, dates
// as dates, texts as texts. Throws "Ошибка! Сетка должна быть типа
// TKivDBGrid" for another widget; nothing for a grid without an open data set.
void ExportKivDBGridToExcel(QWidget *grid);
// Every cell of a table widget: cell (column c, row r) to spreadsheet row
// r + 1, column c + 1; a text that is wholly a number in the program's format
// (sign, digits, the decimal separator in force) as a number, any other as
// text. Both exports name the cells whose text was cut to a cell's limit in
// one box once the file has opened.
void ExportStringGridToExcel(QTableWidget *grid);
// S with every double quote replaced by two apostrophes.
[[nodiscard]] QString ReplaceDoubleQuotes(const QString &s);

// Runs MOVELISTHOWMANY_FILL on DURVABASE for every row of query with the
// row's integer values of the three fields; afterwards, also after a failure,
// the query is reopened on the key field's remembered value.
void FillPriceList(TKivQuery &query, const QString &keyField, const QString &clientSelfField,
                   const QString &manufacturerField);

// The label's unit and fraction words for a unit keyword (ЧИСЛО, ТОННЫ,
// РУБЛИ, in any case, blank meaning ЧИСЛО) or an expression giving a currency
// code, whose words come from MONEYREF on DURVABASE.
void SetMoneyLabelUnits(TMoneyLabel &label, const QVariant &money);

} // namespace controls
