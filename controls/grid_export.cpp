/*
 * Copies grid contents into a spreadsheet, and also runs a stored procedure over a query's rows
 * and picks the words a money label shows. Both exports take the same path: connect, put cells at
 * 1-based rows and columns, disconnect, and only then report the texts that were cut. Whatever
 * walks a TKivQuery holds a ControlsDisabled guard for the length of the walk. Database work gets
 * its connection from mainBase(), and failures reach the caller as exceptions.
 */
#include "controls/grid_export.h"

#include "controls/controls_disabled.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/money_label.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/report/evaluator.h"
#include "platform/report/expression.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_parsing.h"
#include "platform/system/excel.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QTableWidget>

#include <optional>

namespace controls {

namespace {

data::Connection &mainBase()
{
    // Looked up by name on each call, so no reference to the connection is kept between calls. A
    // missing connection throws, which lets callers use the result without a null check.
    data::Connection *connection = data::Connection::find(shell::kMainDatabase);
    if (!connection)
        throw data::Error(QStringLiteral("Нет соединения с базой данных ") + shell::kMainDatabase);
    return *connection;
}

struct ExportColumn
{
    QString title;
    // Stays null when the query has no field of the column's name. Such a column keeps its title
    // and its place, with blank cells below.
    data::Field *field = nullptr;
};

void putValue(sys::TExcel &excel, int row, int column, const data::Field *field)
{
    // Null values write nothing, so an empty field stays distinct from a zero or an empty text.
    if (!field || field->IsNull())
        return;
    using data::FieldType;
    switch (field->DataType()) {
    case FieldType::Float:
        excel.PutFloat(row, column, field->AsFloat());
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    // Booleans share the integer branch and arrive as numbers, not as words.
    case FieldType::Boolean:
        excel.PutInteger(row, column, field->AsInteger());
        break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // The date goes over as the field's floating-point value. PutDate rather than PutFloat is
        // what marks the cell as a date.
        excel.PutDate(row, column, field->AsFloat());
        break;
    case FieldType::String:
    case FieldType::Memo:
        excel.PutCell(row, column, field->AsString());
        break;
    // Field types without a branch above leave their cell blank and do not stop the export.
    default:
        break;
    }
}

// The whole text a number as the program writes one: a sign, digits and at
// most one decimal separator of those in force, nothing else (no blanks, no
// thousands, no exponent), so that "1 234" and "1234.5" under "," stay texts.
std::optional<double> gridExportNumber(const QString &text)
{
    // Read on each call, so a changed format setting applies to the next cell. With "," in force,
    // "-12,5" passes as three digits and one separator, while "1,2,3" fails at its second comma.
    const QChar separator = rtl::formatSettings().decimalSeparator;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == separator && !separatorSeen)
            separatorSeen = true;
        else
            return std::nullopt;
    }
    // Rejects the empty text, a lone sign and a lone separator, all of which get through the loop
    // without a digit.
    if (digits == 0)
        return std::nullopt;
    return rtl::tryStrToFloat(text);
}

// One box after the file has opened, naming the cells whose text was cut.
void tellCutCells(const sys::TExcel &excel)
{
    // An empty result means that nothing was cut, and no box appears then.
    const QString text = sys::CutCellsText(excel.CutCells());
    if (!text.isEmpty())
        ui::DialogService::instance().WarningBox(text);
}

} // namespace

QString ReplaceDoubleQuotes(const QString &s)
{
    QString result = s;
    result.replace(QLatin1Char('"'), QStringLiteral("''"));
    return result;
}

void ExportKivDBGridToExcel(QWidget *widget)
{
    // The cast also gives null for a null widget, so that case throws the same error as a widget
    // of the wrong class.
    auto *grid = qobject_cast<TKivDBGrid *>(widget);
    if (!grid)
        throw std::runtime_error(QStringLiteral("Ошибка! Сетка должна быть типа TKivDBGrid").toStdString());
    // Checked before the spreadsheet is connected, so a closed query does not leave an empty one
    // behind.
    TKivQuery *query = grid->query();
    if (!query || !query->Active())
        return;
    std::vector<ExportColumn> columns;
    // A grid without column descriptions falls back to the query's visible fields in field order.
    // Otherwise the grid's own columns decide both the order and which fields appear.
    if (grid->Columns().empty()) {
        for (int i = 0; i < query->FieldCount(); ++i)
            if (query->Fields(i)->Visible())
                columns.push_back({query->Fields(i)->DisplayLabel(), query->Fields(i)});
    } else {
        for (const TKivColumnDesc &column : grid->Columns()) {
            if (!column.Visible)
                continue;
            data::Field *field = query->FindField(column.FieldName);
            QString title = column.TitleCaption;
            // The column's own caption wins; the field's label only fills in for an empty one.
            if (title.isEmpty() && field)
                title = field->DisplayLabel();
            columns.push_back({title, field});
        }
    }
    sys::TExcel excel;
    excel.Connect();
    for (size_t c = 0; c < columns.size(); ++c)
        excel.PutCell(1, int(c) + 1, columns[c].title);
    {
        // The inner block ends the guard before Disconnect, so the controls are not held while the
        // spreadsheet is finished.
        ControlsDisabled off(*query);
        // Row 1 holds the titles, so the first record lands in row 2 and the tenth in row 11.
        int row = 2;
        for (query->First(); !query->Eof(); query->Next(), ++row)
            for (size_t c = 0; c < columns.size(); ++c)
                putValue(excel, row, int(c) + 1, columns[c].field);
    }
    excel.Disconnect();
    tellCutCells(excel);
}

void ExportStringGridToExcel(QTableWidget *grid)
{
    if (!grid)
        return;
    sys::TExcel excel;
    excel.Connect();
    // Only the cells are copied, not the table's header captions. A cell that was never given an
    // item yields null and stays blank.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (const QTableWidgetItem *item = grid->item(r, c)) {
                const QString text = item->text();
                if (const std::optional<double> number = gridExportNumber(text))
                    excel.PutNumber(r + 1, c + 1, *number);
                else
                    excel.PutCell(r + 1, c + 1, text);
            }
    excel.Disconnect();
    tellCutCells(excel);
}

void FillPriceList(TKivQuery &query, const QString &keyField, const QString &clientSelfField,
                   const QString &manufacturerField)
{
    // Declared outside the lambda because the catch block needs it too. It stays invalid when the
    // query is closed or empty.
    QVariant remembered;
    const auto fill = [&] {
        ControlsDisabled off(query);
        // The key must be read before First() below moves the cursor off the current row.
        if (query.Active() && !query.IsEmpty())
            remembered = query.FieldByName(keyField)->AsInteger();
        data::StoredProc proc(mainBase());
        proc.setStoredProcName(QStringLiteral("MOVELISTHOWMANY_FILL"));
        // Prepared once for the whole walk; each row then only changes parameter values. A failure
        // here or in mainBase() also ends in the catch block, so the query is reopened even if no
        // row was processed.
        proc.Prepare();
        for (query.First(); !query.Eof(); query.Next()) {
            proc.ParamByName(QStringLiteral("CDMAINFROM")).setValue(query.FieldByName(keyField)->AsInteger());
            proc.ParamByName(QStringLiteral("CDCLIENTSELFFROM"))
                .setValue(query.FieldByName(clientSelfField)->AsInteger());
            proc.ParamByName(QStringLiteral("CDMANUFACTURERIN"))
                .setValue(query.FieldByName(manufacturerField)->AsInteger());
            proc.ParamByName(QStringLiteral("F")).setValue(0);
            proc.ExecProc();
            proc.Close();
        }
    };
    try {
        // The guard inside the lambda is gone by the time either reopening runs, since unwinding
        // destroys it before the catch block is entered.
        fill();
    } catch (...) {
        // The rows filled before the failure keep their prices: the list is
        // read anew all the same, and the fill's own error is the one reported.
        try {
            shell::ReopenAndLocateValue(query, keyField, remembered);
        } catch (const std::exception &error) {
            qWarning("reopening the price list after a failed fill failed: %s", error.what());
        }
        // The inner handler has finished by now, so this rethrows the fill's exception and not the
        // logged one.
        throw;
    }
    shell::ReopenAndLocateValue(query, keyField, remembered);
}

void SetMoneyLabelUnits(TMoneyLabel &label, const QVariant &money)
{
    // Kept as given for the evaluator; only the copy in keyword is trimmed, upper-cased and
    // unquoted.
    const QString text = money.toString();
    QString keyword = text.trimmed().toUpper();
    // One matching pair of quotes is dropped, so 'рубли' counts as РУБЛИ. The length test keeps a
    // lone quote mark from being taken as both ends of a pair.
    if (keyword.size() >= 2
        && ((keyword.startsWith(QLatin1Char('\'')) && keyword.endsWith(QLatin1Char('\'')))
            || (keyword.startsWith(QLatin1Char('"')) && keyword.endsWith(QLatin1Char('"')))))
        keyword = keyword.mid(1, keyword.size() - 2).trimmed();
    // The evaluator answers an unknown name with an empty value, so the
    // keywords are taken from the text itself before it is evaluated.
    QVariant value;
    if (keyword != QStringLiteral("ЧИСЛО") && keyword != QStringLiteral("ТОННЫ") && keyword != QStringLiteral("РУБЛИ")
        && !keyword.isEmpty()) {
        value = report::Evaluator().evaluate(text);
        // The result is matched against the keywords again, so an expression may yield ТОННЫ as
        // well as a code. An empty result falls into the ЧИСЛО branch.
        keyword = value.toString().trimmed().toUpper();
    }
    if (keyword.isEmpty() || keyword == QStringLiteral("ЧИСЛО")) {
        label.PointItem1 = QStringLiteral("сотая");
        label.PointItem2To4 = label.PointItemOver4 = QStringLiteral("сотых");
        label.LargeFirstLetter = true;
        label.SetLowCount(2);
        // All three count forms are the same joining word, so it does not vary with the whole
        // part.
        label.SetItem1(QStringLiteral("и"));
        label.SetItem2To4(QStringLiteral("и"));
        label.SetItemOver4(QStringLiteral("и"));
        return;
    }
    if (keyword == QStringLiteral("ТОННЫ")) {
        label.PointItem1 = label.PointItem2To4 = label.PointItemOver4 = QStringLiteral("кг.");
        label.LargeFirstLetter = false;
        // A kilogram is a thousandth of a tonne, hence three places here against two for kopecks:
        // 1.25 tonnes has 250 кг. as its fraction.
        label.SetLowCount(3);
        label.SetGender(TGender::gdFemale);
        label.SetItem1(QStringLiteral("тонна"));
        label.SetItem2To4(QStringLiteral("тонны"));
        label.SetItemOver4(QStringLiteral("тонн"));
        return;
    }
    if (keyword == QStringLiteral("РУБЛИ")) {
        label.PointItem1 = QStringLiteral("копейка");
        label.PointItem2To4 = QStringLiteral("копейки");
        label.PointItemOver4 = QStringLiteral("копеек");
        label.LargeFirstLetter = true;
        label.SetLowCount(2);
        // a label used for tonnes before must not say "одна рубль"
        label.SetGender(TGender::gdMale);
        label.SetItem1(QStringLiteral("рубль"));
        label.SetItem2To4(QStringLiteral("рубля"));
        label.SetItemOver4(QStringLiteral("рублей"));
        return;
    }
    bool ok = false;
    // Only a whole number is accepted: a result of 3 looks up cdMoney 3, while "abc" or "1.5"
    // throws.
    const int code = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw data::Error(QStringLiteral("'%1' не является кодом валюты").arg(value.toString()));
    data::Query q(mainBase());
    q.setSQL(QStringLiteral("select Item1, Item2To4, ItemOver4, PointItem1, PointItem2To4, PointItemOver4 "
                            "from MoneyRef where cdMoney = :cdMoney"));
    q.ParamByName(QStringLiteral("cdMoney")).setValue(code);
    q.Open();
    const bool found = !q.IsEmpty();
    // The index is the column's place in the select list: 0 to 2 are the unit words, 3 to 5 the
    // fraction words. Reordering the list means changing the calls below. An unknown code blanks
    // all six words and raises no error.
    const auto word = [&](int i) { return found ? q.Fields(i)->AsString() : QString(); };
    label.PointItem1 = word(3);
    label.PointItem2To4 = word(4);
    label.PointItemOver4 = word(5);
    label.LargeFirstLetter = true;
    label.SetItem1(word(0));
    label.SetItem2To4(word(1));
    label.SetItemOver4(word(2));
}

} // namespace controls
