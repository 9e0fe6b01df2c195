/*
 * Composes an employee's payslip as text 70 columns wide, and saves and shows payroll text files.
 * FillPayslip loads the data, BuildPayslip lays it out without database or dialogs, and
 * SavePayslipToFile runs the whole path: ask for a file, fill, double the lines side by side,
 * write, show. A line starts as an empty frame and the texts are then laid over it by column, so
 * where two overlap the later one wins.
 */
#include "payroll/payslip.h"

#include "payroll/print_one_calc_list_dm.h"
#include "payroll/simple_memo_form.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/wait_form.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cmath>

namespace payroll {

namespace {

// The column numbers used below (35, 36, 58, 67, 69 and others) are laid out for this width and
// have to change with it.
constexpr int kWidth = 70;

// Overwrites the line from a column on (columns count from 1); what would
// pass the line's end is cut.
void put(QString &line, int column, const QString &text)
{
    // The column must be 1 or more, as only the right end is bounded here. A long text may cover
    // the closing bar in column 70 but never lengthens the line.
    for (int i = 0; i < text.size() && column - 1 + i < line.size(); ++i)
        line[column - 1 + i] = text.at(i);
}

QString framed()
{
    return QLatin1Char('|') + QString(kWidth - 2, QLatin1Char(' ')) + QLatin1Char('|');
}

QString centred(QString line, const QString &text)
{
    // A text of 10 characters starts at 35 - 5 = 30 and ends at 39.
    put(line, 35 - text.size() / 2, text);
    return line;
}

// A text ending at column 67.
QString rightAligned(QString line, const QString &text, int endColumn = 67)
{
    put(line, endColumn - text.size() + 1, text);
    return line;
}

QString money(double value)
{
    // The point whatever the session's separator; no "-0.00".
    const double rounded = std::round(value * 100) / 100;
    // A value such as -0.001 rounds to minus zero, which equals 0 and is replaced by a plain one.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

QString padRight(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// Cuts at the front, keeping the last characters, where padRight keeps the first.
QString padLeft(const QString &text, int width)
{
    return text.size() > width ? text.right(width) : text.rightJustified(width, QLatin1Char(' '));
}

QString daysText(const std::optional<double> &days)
{
    if (!days)
        return QString();
    // The general format drops trailing zeros: 21 days print as "21", ten and a half as "10.5". No
    // days at all leave the column blank, unlike 0, which prints.
    return QString::number(*days, 'g', 10);
}

QString rowLine(const PayslipRow &row)
{
    QString line = framed();
    // Days take columns 2-5, the code 6-9, the name 10-53 and the sum 54-64. The headings in
    // BuildPayslip are spaced to match.
    put(line, 2,
        padRight(daysText(row.days), 4) + padRight(row.codePay, 4) + padRight(row.kindOfPay, 44)
            + padLeft(money(row.summaPay), 11));
    return line;
}

// Two cells around a bar in column 36, their amounts ending at 35 and 69. The longest left title
// fills columns 2-23, which leaves 12 columns for its amount. A null right title leaves that half
// blank and its value unused.
QString cellsLine(const char *left, double leftValue, const char *right, double rightValue)
{
    QString line = framed();
    put(line, 2, QString::fromUtf8(left));
    line = rightAligned(line, money(leftValue), 35);
    put(line, 36, QStringLiteral("|"));
    if (right) {
        put(line, 37, QString::fromUtf8(right));
        line = rightAligned(line, money(rightValue), 69);
    }
    return line;
}

} // namespace

QString PayslipMonth(const QDate &date)
{
    static const char *const months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                         "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Must come before the lookup: an invalid date has month 0 and would index before the table.
    if (!date.isValid())
        return QString();
    return QString::fromUtf8(months[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.year())
           + QStringLiteral(" г.");
}

// The rows must come with all those of type 10 first, since the accrued part ends at the first row
// of another type and everything after it counts as deducted. Without rows the result is the
// single blank line, which callers must expect.
QStringList BuildPayslip(const PayslipData &data)
{
    QStringList lines;
    lines << QString(kWidth, QLatin1Char(' '));
    if (data.rows.empty())
        return lines;

    QString line = centred(QString(kWidth, QLatin1Char('-')), data.firm);
    // Fills columns 60-69 after the firm's name is in place, so it covers the end of a long name.
    if (data.contract)
        put(line, 60, QStringLiteral("(контракт)"));
    lines << line;
    line = framed();
    put(line, 2, QStringLiteral("Таб. номер ") + data.tabNom);
    lines << rightAligned(line, data.client);
    lines << centred(framed(), QStringLiteral("Расчетный листок за ") + PayslipMonth(data.monthDate));
    QString place = QStringLiteral("Цех: ") + data.clientWhere + QStringLiteral("; ");
    // A section that is blank or reads "Нет" is left out of the line.
    if (data.uchastok.trimmed() != QStringLiteral("Нет") && !data.uchastok.trimmed().isEmpty())
        place += QStringLiteral("Участок: ") + data.uchastok + QStringLiteral("; ");
    place += QStringLiteral("Категория: ") + data.categ;
    line = framed();
    put(line, 2, place);
    lines << line;
    // Kinds other than 1 and 2 add no text, but the line is printed even if only such kinds are
    // present. The width of 66 from column 2 ends the text at column 67, like the right-aligned
    // lines.
    if (!data.dependants.empty()) {
        QString text;
        for (const auto &[kind, count] : data.dependants) {
            if (kind == 1)
                text += QStringLiteral(" Иждевенцев: %1;").arg(count);
            else if (kind == 2)
                text += QStringLiteral(" Иждевенцев льготников: %1;").arg(count);
        }
        line = framed();
        put(line, 2, padLeft(text, 66));
        lines << line;
    }
    lines << centred(framed(), QStringLiteral("----- НАЧИСЛЕНО: -----"));
    line = framed();
    put(line, 2, QStringLiteral("Дни ВО  Наименование"));
    put(line, 58, QStringLiteral("Сумма     "));
    lines << line;

    std::size_t i = 0;
    double accrued = 0;
    // The index lives on after this loop: the deductions below start where it stopped, so no row
    // is printed twice or lost.
    for (; i < data.rows.size() && data.rows[i].cdTypeOfPay == 10; ++i) {
        lines << rowLine(data.rows[i]);
        accrued += data.rows[i].summaPay;
    }
    line = framed();
    put(line, 53, QString(15, QLatin1Char('-')));
    lines << line;
    // The three blanks at the end bring the amount back from column 67 to 64, right under the sums
    // of the rows.
    lines << rightAligned(framed(), QStringLiteral("Итого начислено : ") + money(accrued) + QStringLiteral("   "));
    lines << centred(framed(), QStringLiteral("----- УДЕРЖАНО: -----"));
    line = framed();
    put(line, 2, QStringLiteral("    ВО  Наименование"));
    put(line, 58, QStringLiteral("Сумма     "));
    lines << line;
    double deducted = 0;
    for (; i < data.rows.size(); ++i) {
        lines << rowLine(data.rows[i]);
        deducted += data.rows[i].summaPay;
    }
    line = framed();
    put(line, 53, QString(15, QLatin1Char('-')));
    lines << line;
    lines << rightAligned(framed(), QStringLiteral("Итого удержано : ") + money(deducted) + QStringLiteral("   "));
    line = framed();
    // Deductions are subtracted, so their rows are expected with positive sums. The totals add
    // unrounded values and are rounded only in print.
    put(line, 2, QStringLiteral(" ----- К ВЫДАЧЕ :      ") + money(accrued - deducted) + QStringLiteral(" ----- "));
    lines << line;
    lines << framed();
    lines << centred(framed(), QStringLiteral(" --- Накопительно с начала года на данном предприятии --- "));
    // These totals come ready with the data and are not derived from the rows above.
    const PayslipTotals &t = data.totals;
    lines << cellsLine("Начислено", t.Nachisl, "НДФЛ 13%", t.Tax_13);
    lines << cellsLine("в т.ч. необлагаем НДФЛ", t.Tax_Free, "Матер.выгода", t.Mater_Profit);
    lines << cellsLine("в т.ч. мат. помощь", t.Mater_Help, "НДФЛ 35%", t.Tax_35);
    lines << cellsLine("Стандарт.вычеты", t.Tax_Lgot, nullptr, 0);
    lines << cellsLine("Др.облаг.суммы", t.Add_Tax_Base, nullptr, 0);
    lines << cellsLine("Итого облаг.сумма", t.Total_Tax_Base, "Совок.год.доход", t.Total_Income);
    lines << QString(kWidth, QLatin1Char('-'));
    return lines;
}

// Two copies of a 70-column line with the 3-character divider make 143 columns.
QStringList DoublePayslip(const QStringList &lines)
{
    QStringList doubled;
    doubled.reserve(lines.size());
    for (const QString &l : lines)
        doubled << l + QStringLiteral(" | ") + l;
    return doubled;
}

namespace {

bool savePayrollBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an earlier file at this path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + QFileInfo(path).absoluteFilePath()
                     + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString Dos866Printable(const QString &line)
{
    // 866 has no quotation marks of its own: the firm's «name» would print
    // as box-drawing signs.
    QString text = line;
    // Each mark is replaced by exactly one character, so the columns of the frame do not shift.
    for (const QChar quote : {QChar(0x00AB), QChar(0x00BB), QChar(0x201E), QChar(0x201C), QChar(0x201D)})
        text.replace(quote, QLatin1Char('"'));
    return text;
}

bool WritePayrollFile(const QString &path, const QStringList &lines, QString *error)
{
    return WritePayrollFile(path, lines, PayrollFileCodePage::Dos866, error);
}

bool WritePayrollFile(const QString &path, const QStringList &lines, PayrollFileCodePage codePage, QString *error)
{
    QByteArray bytes;
    // Only 866 lines have their quotation marks replaced and are cut to 255 characters, which a
    // doubled payslip of 143 stays under; 1251 has those marks and its lines go out whole. The
    // last line gets its line end too.
    for (const QString &l : lines)
        bytes += (codePage == PayrollFileCodePage::Dos866 ? shell::toDos866(Dos866Printable(l).left(255))
                                                          : shell::toWin1251(l))
                 + QByteArrayLiteral("\r\n");
    return savePayrollBytes(path, bytes, error);
}

// Appends to Lines without clearing it, so several payslips can be gathered in one list. An
// employee without rows adds one blank line and no warning.
void FillPayslip(QStringList &Lines, int cdPeriod, int cdEmployee, int cdClientSelf, int cdClientFirm,
                 const QDate &MonthDate)
{
    TPrintOneCalcListDM dm;
    const PayslipData data = dm.Load(cdPeriod, cdEmployee, cdClientSelf, cdClientFirm, MonthDate);
    Lines << BuildPayslip(data);
    if (data.rows.empty())
        return;
    const QString who = QStringLiteral("Таб. номер ") + data.tabNom + QLatin1Char(' ') + data.client;
    const auto report = [&who](double delta, const char *text) {
        // A difference of up to 1.00 either way is tolerated, with a slack for floating point:
        // 1.00 stays silent, 1.01 and -1.01 warn.
        if (std::abs(delta) <= 1 + 1e-9)
            return;
        // The payslips print under a wait window: the warning must not come
        // up hidden behind it.
        ui::DialogService &dialogs = ui::DialogService::instance();
        QWidget *wait = dialogs.isWaiting() ? dialogs.waitForm() : nullptr;
        const bool shown = wait && wait->isVisible();
        if (shown)
            wait->hide();
        dialogs.MessageDlg(who + QLatin1Char('\r') + QString::fromUtf8(text) + QString::number(delta, 'f', 2).trimmed(),
                           ui::MessageKind::Warning, {ui::Button::Ok});
        // The wait window may have been closed or replaced while the message was up, so the old
        // pointer is used only if it is still the current one. A window that was not visible
        // before stays hidden.
        if (shown && dialogs.waitForm() == wait) {
            wait->show();
            wait->repaint();
        }
    };
    // The two taxes are checked separately, so one payslip can bring up two messages.
    report(data.totals.DeltaTax13, "Ошика расчета НДФЛ 13% c нач.года на сумму: ");
    report(data.totals.DeltaTax35, "Ошика расчета НДФЛ 35% c нач.года на сумму: ");
}

// A configured viewer is started without waiting for it. If none is set or it fails to start, the
// text opens in a memo window, which decodes the file as 866 whatever page it was written in; a
// file that cannot be opened shows as an empty memo.
void ShowPayrollFile(const QString &path, const QString &caption)
{
    const QString viewer =
        shell::DBIni
            ? shell::DBIni->ReadString(QStringLiteral("Payroll"), QStringLiteral("TextViewer"), QString()).trimmed()
            : QString();
    // The file is one argument: a path with blanks reaches the program whole.
    if (!viewer.isEmpty() && QProcess::startDetached(viewer, {path}))
        return;
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = shell::fromDos866(file.readAll());
    auto *memo = new TSimpleMemoForm();
    // The form has no parent and show returns at once, so it has to free itself when closed.
    memo->setAttribute(Qt::WA_DeleteOnClose);
    memo->setWindowTitle(caption);
    memo->SetText(text);
    memo->show();
}

std::optional<QString> AskPayrollOutputFile(const QString &caption)
{
    ui::FileRequest request;
    request.save = true;
    request.caption = caption;
    request.filter = QStringLiteral("Текстовые файлы (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.folder =
        shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("Payroll"), QStringLiteral("OutputFolder"), QString())
                     : QString();
    std::optional<QString> path = ui::DialogService::instance().AskFile(request);
    // An empty path counts as no choice, so callers have one case to test.
    if (path && path->isEmpty())
        return std::nullopt;
    return path;
}

// The path is asked for first, so backing out loads nothing. An empty result means either that no
// file was chosen or that writing failed, and only the failure shows a message. An employee
// without rows still gets a file, with one blank doubled line.
QString SavePayslipToFile(int cdPeriod, int cdEmployee, int cdClientSelf, int cdClientFirm, const QDate &MonthDate)
{
    const std::optional<QString> path = AskPayrollOutputFile(QStringLiteral("Расчетный лист"));
    if (!path)
        return QString();
    QStringList lines;
    FillPayslip(lines, cdPeriod, cdEmployee, cdClientSelf, cdClientFirm, MonthDate);
    QString error;
    if (!WritePayrollFile(*path, DoublePayslip(lines), &error)) {
        ui::DialogService::instance().ErrorBox(error);
        return QString();
    }
    ShowPayrollFile(*path, QStringLiteral("Расчетный лист"));
    return *path;
}

} // namespace payroll
