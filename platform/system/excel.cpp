/*
 * Gathers cells in memory and turns them into an .xlsx file only when the sheet is disconnected.
 * Connect starts an empty sheet, the Put methods check the position and store a typed value, and
 * Disconnect claims a new file, writes the cells through libxlsxwriter and hands the path to the
 * opener. The opener and the folder are shared by the whole process, while the cells belong to one
 * TExcel object.
 */
#include "platform/system/excel.h"

#include "platform/rtl/format_settings.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <variant>

namespace sys {

namespace {

// The sheet's limits (1 048 576 rows, 16 384 columns).
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> open = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

QString &folderSetting()
{
    static QString folder;
    return folder;
}

// The original pattern syntax names minutes "n"; the spreadsheet's formats
// take "m" after an hour for them, as the original's "mm" after an hour.
std::string spreadsheetDateFormat()
{
    QString pattern = rtl::formatSettings().shortDateFormat;
    pattern.replace(QLatin1Char('n'), QLatin1Char('m'));
    return pattern.toStdString();
}

// A numeric cell; kind picks the display format when Disconnect writes it and never changes the
// value.
struct Number
{
    double value;
    int kind; // 0 integer or general, 1 float, 2 date
};
using Cell = std::variant<QString, Number>;

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

class TExcel::Private
{
public:
    // Keyed by row, then column, both from 1: a second put to a position replaces the first, and
    // Disconnect walks the cells row by row.
    std::map<std::pair<int, int>, Cell> cells;
};

TExcel::TExcel() = default;
// Defined here because unique_ptr can delete Private only where that type is complete.
TExcel::~TExcel() = default;

bool TExcel::Connected() const
{
    return d != nullptr;
}

// An open sheet keeps its cells and its cut list; the list is cleared only with a new sheet, so it
// can still be read after Disconnect.
void TExcel::Connect()
{
    if (d)
        return;
    d = std::make_unique<Private>();
    m_cutCells.clear();
}

QString spreadsheetFolder()
{
    if (!folderSetting().isEmpty())
        return folderSetting();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/spreadsheets");
}

void setSpreadsheetFolder(const QString &folder)
{
    folderSetting() = folder;
}

void setSpreadsheetOpener(std::function<bool(const QString &)> open)
{
    opener() = open ? std::move(open)
                    : [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

bool OpenSpreadsheet(const QString &path)
{
    return opener()(path);
}

void TExcel::Disconnect()
{
    if (!d)
        return;
    // Taken out of the object first, so a throw below leaves it disconnected; the cells are then
    // gone and must be put again after a new Connect.
    const std::unique_ptr<Private> sheet = std::move(d);
    const QString folder = spreadsheetFolder();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Не удалось создать папку %1").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A name of its own, claimed before the library writes it, so that no
    // earlier export is ever overwritten.
    const QString stem =
        QStringLiteral("export-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path;
    // Tries the plain stem, then the endings -1 to -999, and gives up with the error below.
    for (int n = 0; path.isEmpty() && n < 1000; ++n) {
        const QString candidate =
            folder + QLatin1Char('/') + stem + (n ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".xlsx");
        QFile claim(candidate);
        // NewOnly fails on an existing file, so checking the name and taking it are one step. The
        // empty file stays for the library to fill.
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            path = candidate;
    }
    if (path.isEmpty())
        fail(QStringLiteral("Не удалось создать файл в папке %1").arg(folder));
    m_fileName = path;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book) {
        QFile::remove(path);
        fail(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, spreadsheetDateFormat().c_str());
    lxw_format *floatFormat = workbook_add_format(book);
    // Decimals 2 gives "0.00"; zero or less gives "0", without a point; above 30 the count stops
    // at 30.
    const std::string digits = Decimals > 0 ? "0." + std::string(size_t(std::min(Decimals, 30)), '0') : "0";
    format_set_num_format(floatFormat, digits.c_str());
    bool written = ws != nullptr;
    for (const auto &[at, cell] : sheet->cells) {
        if (!written)
            break;
        // The library counts from 0, so R1C1 goes to row 0, column 0.
        const lxw_row_t row = lxw_row_t(at.first - 1);
        const lxw_col_t column = lxw_col_t(at.second - 1);
        lxw_error error = LXW_NO_ERROR;
        if (const QString *text = std::get_if<QString>(&cell)) {
            const QByteArray utf8 = text->toUtf8();
            error = utf8.isEmpty() ? LXW_NO_ERROR : worksheet_write_string(ws, row, column, utf8.constData(), nullptr);
        } else {
            const Number &number = std::get<Number>(cell);
            lxw_format *format = number.kind == 2 ? dateFormat : number.kind == 1 ? floatFormat : nullptr;
            error = worksheet_write_number(ws, row, column, number.value, format);
        }
        written = error == LXW_NO_ERROR;
    }
    // Runs even after a failed cell, because closing both writes the file and frees the workbook
    // with its formats.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!written || !closed) {
        // Half a sheet is no export.
        QFile::remove(path);
        fail(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    // The finished file stays on disk when nothing opens it, and the message says where it is.
    if (!opener()(path))
        fail(QStringLiteral("Таблица записана в файл %1, но открыть её нечем: не установлена программа для файлов "
                            ".xlsx")
                 .arg(path));
}

namespace {
// The Put methods call this before they touch d, which is null while no sheet is open. Both limits
// are inclusive: row 1048576 passes, 1048577 throws.
void checkCell(bool connected, int row, int column)
{
    if (!connected)
        throw std::runtime_error(QStringLiteral("Таблица для выгрузки не начата").toStdString());
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw std::runtime_error(QStringLiteral("Ячейка R%1C%2 вне листа").arg(row).arg(column).toStdString());
}
} // namespace

void TExcel::PutCell(int row, int column, const QString &text)
{
    checkCell(Connected(), row, column);
    if (text.size() <= kMaxCellText) {
        d->cells[{row, column}] = text;
        return;
    }
    // Never half a surrogate pair at the cut.
    const qsizetype keep = text.at(kMaxCellText - 1).isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText;
    // When unit 32767 is the first half of a pair, 32766 units are kept, otherwise all 32767.
    d->cells[{row, column}] = text.left(keep);
    const TCellRef at{row, column};
    // A cell cut more than once is listed once, at its first place.
    if (std::find(m_cutCells.begin(), m_cutCells.end(), at) == m_cutCells.end())
        m_cutCells.push_back(at);
}

void TExcel::PutNumber(int row, int column, double value)
{
    checkCell(Connected(), row, column);
    d->cells[{row, column}] = Number{value, 0};
}

QString CutCellsText(const std::vector<TCellRef> &cells)
{
    // A long list would outgrow the screen: the first ones and a count.
    constexpr size_t shown = 10;
    QStringList lines;
    for (size_t i = 0; i < cells.size() && i < shown; ++i)
        lines << QStringLiteral("Текст ячейки R%1C%2 обрезан до 32 767 знаков").arg(cells[i].row).arg(cells[i].column);
    // Twelve cut cells give ten lines and a last one counting the other 2.
    if (cells.size() > shown)
        lines << QStringLiteral("и ещё ячеек: %1").arg(cells.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

// The value is kept in full; Decimals is read only in Disconnect, so its value then applies to
// every float cell of the sheet.
void TExcel::PutFloat(int row, int column, double value)
{
    checkCell(Connected(), row, column);
    d->cells[{row, column}] = Number{value, 1};
}

void TExcel::PutInteger(int row, int column, int value)
{
    checkCell(Connected(), row, column);
    d->cells[{row, column}] = Number{double(value), 0};
}

void TExcel::PutDate(int row, int column, double date)
{
    checkCell(Connected(), row, column);
    d->cells[{row, column}] = Number{date, 2};
}

} // namespace sys
