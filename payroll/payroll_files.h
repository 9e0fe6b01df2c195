#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace payroll {

// One group of a comparison file: an employee's sum over a code.
struct PayrollCodeSum
{
    QString tabNom;
    QString client;
    QString codePay;
    double summa = 0;
};

// The comparison file of a statement document or of a whole firm: the title,
// the structure line, then "tabnom;name;code;sum;" per group whose sum, in
// kopecks, is not 0. The sums use the session's decimal separator.
[[nodiscard]] QStringList ComparisonFileLines(const QString &title, const std::vector<PayrollCodeSum> &groups);
[[nodiscard]] QString ComparisonTitleOfSubdivision(const QString &subdivision);
[[nodiscard]] QString ComparisonTitleOfFirm();

// One group of the bank card file: an employee's card account, upper-cased
// name and fixed sum.
struct PayrollBankSum
{
    QString tabNom;
    QString account;
    QString client;
    double summa = 0;
};

// The bank card file's lines (before the 866 conversion): account, 8 blanks,
// the sum with a point, 8 blanks, "SURNAME I. P." for each group whose sum
// rounds to at least a kopeck. The session's separator is left alone.
[[nodiscard]] QStringList BankFileLines(const std::vector<PayrollBankSum> &groups);
// "ПЕТРОВ И. С." of "ПЕТРОВ ИВАН СЕРГЕЕВИЧ"; a one-word name is taken for
// the patronymic, as the bank's format reads it.
[[nodiscard]] QString BankNameOf(const QString &upperName);

// The advance-analysis file: its title and 92-character header, then one
// line per row of tabnom, client, shop, planned and calculated advance
// (Null as empty, numbers in general format with the session's separator).
[[nodiscard]] QStringList AdvanceFileLines(const std::vector<std::vector<QVariant>> &rows);
// The file's name in the folder: "avans<firm>_от_<dd.mm.yyyy>.txt".
[[nodiscard]] QString AdvanceFileName(const QString &folder, int cdClientFirm, const QDate &day);

// Reading the groups from the database (the main connection).
// throws data::Error
[[nodiscard]] std::vector<PayrollCodeSum> ReadDocumentCodeSums(int cdDocum);
[[nodiscard]] std::vector<PayrollCodeSum> ReadFirmCodeSums(int cdClientFirm, int cdPeriod);
// Tag 0 the advance (208, 934), 1 the efficiency premium (214), 2 the
// second half (943).
[[nodiscard]] std::vector<PayrollBankSum> ReadBankSums(int cdClientFirm, int cdPeriod, int tag);
[[nodiscard]] std::vector<std::vector<QVariant>> ReadAdvanceAnalysis(int cdClientFirm, int cdPeriod);

} // namespace payroll
