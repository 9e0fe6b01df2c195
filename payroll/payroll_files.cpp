/*
 * Turns payroll sums into the lines of three text files: a comparison file, a bank card file and
 * an advance analysis. The reading functions select over the main connection through one shared
 * helper that hands back plain variants; the line builders format such data without touching the
 * database. Nothing is written to disk here, the lines go back to the caller. Comparison and bank
 * sums stay unrounded in their groups and are rounded to kopecks only when a line is built, so
 * that is also where zero and tiny sums drop out.
 */
#include "payroll/payroll_files.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"
#include "shell/helpers/text_utils.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"

#include <QDate>
#include <QDir>

#include <cmath>

namespace payroll {

namespace {

double payfilesKopecks(double value)
{
    return std::round(value * 100) / 100;
}

// Doubles are taken apart from the other types because QVariant's own text has a point in every
// session, while this file follows the session's separator.
QString payfilesFieldText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return rtl::floatToStr(value.toDouble());
    return value.toString();
}

// The rows of one select, each column as a variant; on the main connection.
std::vector<std::vector<QVariant>> payfilesRows(const QString &sql, const shell::Bindings &bindings)
{
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(sql);
    shell::bindAll(q, bindings);
    q.Open();
    std::vector<std::vector<QVariant>> rows;
    for (; !q.Eof(); q.Next()) {
        std::vector<QVariant> row;
        // A Null becomes an invalid variant, which later reads as an empty text or as 0, so
        // callers need no Null test of their own.
        for (int i = 0; i < q.FieldCount(); ++i)
            row.push_back(q.Fields(i)->IsNull() ? QVariant() : q.Fields(i)->Value());
        rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// The condition is pasted in after "and", so one with an "or" in it must bring its own brackets;
// values go through the bindings. The left join keeps an employee without an EmployeeRef row, with
// an empty number, while a missing ClientRef or KindOfPayRef row drops the pay. The fields are
// filled by column position, so the select list and the row indexes must change together.
std::vector<PayrollCodeSum> payfilesCodeSums(const QString &where, const shell::Bindings &bindings)
{
    std::vector<PayrollCodeSum> groups;
    for (const std::vector<QVariant> &row :
         payfilesRows(QStringLiteral("select E.TabNom, C.Client, K.CodePay, sum(R.SummaPay) from PayRoll R "
                                     "join ClientRef C on C.cdClient = R.cdClient "
                                     "left join EmployeeRef E on E.cdClient = R.cdClient "
                                     "join KindOfPayRef K on K.cdKindOfPay = R.cdKindOfPay "
                                     "where R.cdTypeOfPay in (0, 10) and ")
                          + where + QStringLiteral(" group by 1, 2, 3 order by 1, 2, 3"),
                      bindings))
        groups.push_back(
            {row[0].toString().trimmed(), row[1].toString(), row[2].toString().trimmed(), row[3].toDouble()});
    return groups;
}

// The bank takes the name in capitals, "Ё" among them (the session's
// upper-casing leaves "ё" as it is).
QString payfilesUpperName(const QString &name)
{
    return shell::UpperCaseRus(name).replace(QChar(0x0451), QChar(0x0401));
}

} // namespace

QString ComparisonTitleOfSubdivision(const QString &subdivision)
{
    return QStringLiteral("ТЕКСТОВЫЙ ФАЙЛ ИТОГОВЫХ РАСЧЕТОВ по ") + subdivision + QStringLiteral(" цеху");
}

QString ComparisonTitleOfFirm()
{
    return QStringLiteral("ТЕКСТОВЫЙ ФАЙЛ ИТОГОВЫХ РАСЧЕТОВ ");
}

// The title and the structure line come out even when there are no groups. Each line ends with a
// semicolon after the sum, which leaves the fifth column of the structure line empty: number 17,
// code 208 and sum 1500.5 end in "208;1500,50;" under a decimal comma.
QStringList ComparisonFileLines(const QString &title, const std::vector<PayrollCodeSum> &groups)
{
    QStringList lines{title, QStringLiteral("Структура файла: Таб.№ ; ФИО ; В/О ; Сумма ; Код исходной базы")};
    for (const PayrollCodeSum &g : groups) {
        // A sum of single rows that cancel out is no sum, whatever the
        // floating point leaves of it.
        const double summa = payfilesKopecks(g.summa);
        // Only zero is skipped; a negative sum stays in the file, unlike in the bank file.
        if (summa == 0)
            continue;
        lines << g.tabNom + QLatin1Char(';') + g.client + QLatin1Char(';') + g.codePay + QLatin1Char(';')
                     + rtl::formatFloat(u"0.00", summa) + QLatin1Char(';');
    }
    return lines;
}

// Splits at the first two blanks. "ПЕТРОВ ИВАН СЕРГЕЕВИЧ" has them at 6 and 11, giving "ИВАН" and
// "СЕРГЕЕВИЧ", of which the first letters are kept. With two words the second one fills the last
// place and the first initial stays empty: "ПЕТРОВ ИВАН" gives "ПЕТРОВ . И.". Words after the
// third have no effect.
QString BankNameOf(const QString &upperName)
{
    const int first = upperName.indexOf(QLatin1Char(' '));
    const QString surname = first < 0 ? QString() : upperName.left(first);
    const int second = first < 0 ? -1 : upperName.indexOf(QLatin1Char(' '), first + 1);
    const QString middle = first < 0 ? QString() : upperName.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const QString last = second >= 0 ? upperName.mid(second + 1) : first >= 0 ? middle : upperName;
    const QString firstInitial = second >= 0 ? middle.left(1) : QString();
    return surname + QLatin1Char(' ') + firstInitial + QStringLiteral(". ") + last.left(1) + QLatin1Char('.');
}

QStringList BankFileLines(const std::vector<PayrollBankSum> &groups)
{
    // A copy of the session's settings, so that the point set on it applies to these lines alone.
    rtl::FormatSettings point = rtl::formatSettings();
    point.decimalSeparator = QLatin1Char('.');
    const QString gap(8, QLatin1Char(' '));
    QStringList lines;
    for (const PayrollBankSum &g : groups) {
        const double summa = payfilesKopecks(g.summa);
        // The slack of 1e-9 lets through a kopeck that floating point left a hair under 0.01. The
        // test is on the unrounded sum, so 0.007 is left out although it would round to 0.01.
        // Negative sums are left out too.
        if (g.summa < 0.01 - 1e-9 || summa <= 0)
            continue;
        lines << g.account + gap + rtl::formatFloat(u"0.00", summa, point) + gap
                     + BankNameOf(payfilesUpperName(g.client));
    }
    return lines;
}

QStringList AdvanceFileLines(const std::vector<std::vector<QVariant>> &rows)
{
    // The column widths 7, 45, 6, 17 and 17 are repeated in the row lines below; change both
    // together or the columns part from their titles.
    QStringList lines{QStringLiteral("Ошибки при создании аванса!"),
                      shell::PadCenter(QStringLiteral("Таб.N"), 7) + shell::PadCenter(QStringLiteral("ФИО"), 45)
                          + shell::PadCenter(QStringLiteral("Цех"), 6)
                          + shell::PadCenter(QStringLiteral("Плановый аванс"), 17)
                          + shell::PadCenter(QStringLiteral("Фактический аванс"), 17)};
    for (const std::vector<QVariant> &row : rows) {
        // A row with fewer than five values gives empty columns instead of reading past its end.
        const auto text = [&row](std::size_t i) { return i < row.size() ? payfilesFieldText(row[i]) : QString(); };
        lines << shell::PadCenter(text(0), 7) + shell::PadRight(text(1), 45) + shell::PadCenter(text(2), 6)
                     + shell::PadLeft(text(3), 17) + shell::PadLeft(text(4), 17);
    }
    return lines;
}

QString AdvanceFileName(const QString &folder, int cdClientFirm, const QDate &day)
{
    return QDir(folder).filePath(
        QStringLiteral("avans%1_от_%2.txt").arg(cdClientFirm).arg(day.toString(QStringLiteral("dd.MM.yyyy"))));
}

std::vector<PayrollCodeSum> ReadDocumentCodeSums(int cdDocum)
{
    return payfilesCodeSums(QStringLiteral("R.cdDocum = :D"), {{QStringLiteral("D"), cdDocum}});
}

// Takes the firm itself and its direct children, one level deep. The brackets keep the "or" from
// letting in other periods or types of pay.
std::vector<PayrollCodeSum> ReadFirmCodeSums(int cdClientFirm, int cdPeriod)
{
    return payfilesCodeSums(QStringLiteral("R.cdPeriod = :P and (R.cdClientSelf = :F or R.cdClientSelf in (select "
                                           "S.cdClient from ClientRef S where S.cdClientParent = :F))"),
                            {{QStringLiteral("P"), cdPeriod}, {QStringLiteral("F"), cdClientFirm}});
}

// Every tag other than 0 and 1 selects kind 943. The kinds can be joined into the SQL text because
// they come from the fixed lists here; the firm and the period are bound. Only rows with a nonzero
// Payed count.
std::vector<PayrollBankSum> ReadBankSums(int cdClientFirm, int cdPeriod, int tag)
{
    const QString kinds = tag == 0   ? QStringLiteral("208, 934")
                          : tag == 1 ? QStringLiteral("214")
                                     : QStringLiteral("943");
    std::vector<PayrollBankSum> groups;
    for (const std::vector<QVariant> &row : payfilesRows(
             QStringLiteral("select E.TabNom, E.AccMaestro, C.Client, sum(R.SummaPay) from PayRoll R "
                            "join ClientRef C on C.cdClient = R.cdClient "
                            "left join EmployeeRef E on E.cdClient = R.cdClient "
                            "where R.cdPeriod = :P and R.Payed <> 0 and R.cdKindOfPay in (")
                 + kinds
                 + QStringLiteral(") and (R.cdClientSelf = :F or R.cdClientSelf in (select S.cdClient from "
                                  "ClientRef S where S.cdClientParent = :F)) group by 1, 2, 3 order by 1, 2, 3"),
             {{QStringLiteral("P"), cdPeriod}, {QStringLiteral("F"), cdClientFirm}})) {
        // The database groups by the name as stored, and the upper-casing comes after, so "Петров"
        // with 100 and "ПЕТРОВ" with 50 arrive as two rows and leave as one group of 150. Each row
        // is compared with the last group only, which relies on the order by number, account and
        // name.
        PayrollBankSum g{row[0].toString().trimmed(), row[1].toString().trimmed(), payfilesUpperName(row[2].toString()),
                         row[3].toDouble()};
        // Names that differ only in case are one employee's group.
        if (!groups.empty() && groups.back().tabNom == g.tabNom && groups.back().account == g.account
            && groups.back().client == g.client)
            groups.back().summa += g.summa;
        else
            groups.push_back(g);
    }
    return groups;
}

// The columns are selected in the order AdvanceFileLines prints them, by position.
std::vector<std::vector<QVariant>> ReadAdvanceAnalysis(int cdClientFirm, int cdPeriod)
{
    return payfilesRows(QStringLiteral("select tabnom, client, shop, valuedp, summapay from "
                                       "TMP_ANLZ_CDL_AND_PAYROLL (:F, :P, 1016) order by shop, tabnom"),
                        {{QStringLiteral("F"), cdClientFirm}, {QStringLiteral("P"), cdPeriod}});
}

} // namespace payroll
