#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Connection;
class DataSet;
} // namespace data
namespace sys {
class DbfTable;
}

// What the reference export and the dBase import share apart from their
// windows: stored definitions of RO_OPTIONS, their files, and the writing
// of a query's result as a text or dBase file.
namespace reports {

// One row of RO_OPTIONS: an export query (type 0) or a load (type 1).
struct TRoDefinition
{
    int key = 0;
    QString name;
    QString fileName;
    QString queryPath;
    int ord = 0;
    QString sql;
    int queryType = 0;
};

// Empty when a definition's Name and FileName are plain names (no "/",
// "\", "..", zero byte), else the refusal naming the definition.
[[nodiscard]] QString CheckDefinitionNames(const TRoDefinition &Definition);

// "03-clients(Клиенты^;Base;Refs;).blob": Ord (two digits at least),
// FileName, Name and the path with ";" for "\"; extension ".blob" or ".qim".
[[nodiscard]] QString DefinitionFileName(const TRoDefinition &Definition, const QString &Extension);
// The attributes a definition file's name carries; none, with the reason,
// for a name of another shape or with unsafe names. A ".qim" name's leading
// number is not used.
[[nodiscard]] std::optional<TRoDefinition> ParseDefinitionFileName(const QString &FileName, QString *Error);

// Replaces the definition of the same name, file and type by this one in
// one transaction: Is_There_Ref, the delete and the insert stand or fall
// together. The new key. throws data::Error (a refused write among them)
int StoreDefinition(data::Connection &Db, const TRoDefinition &Definition);
// Loads several definition files in one transaction; every name is checked
// before anything is written. throws rtl::Error naming the file; data::Error
void StoreDefinitionFiles(data::Connection &Db, const QStringList &Paths, int QueryType);

// The stored SQL with its markers: columns marked "#" (currency) and "&"
// (float) are listed by name without their alias and the markers become
// blanks.
struct TExportSql
{
    QString sql;
    QStringList currencyNames;
    QStringList floatNames;
};
[[nodiscard]] TExportSql GetSQL(const QString &Stored, QChar CurrencyMarker, QChar FloatMarker);

// A dBase column's name for a result field: the name when under 10
// characters, else its first 10 - d characters and its index (d digits).
[[nodiscard]] QString DbfColumnName(const QString &FieldName, int Index);
// The digits of a format picture: its length (less the point) and the
// digits after the point; "##############0.00" gives 17 and 2.
[[nodiscard]] int FormatPrecision(const QString &Picture, int *Scale);

// The result as a text file in 1251: a header of the quoted names, a line
// a row, fields joined by Separator, texts quoted with quotes inside
// doubled, dates in DateFormat; lines end in CR LF. Walks the set from its
// first row.
[[nodiscard]] QByteArray ExportQueryToText(data::DataSet &Query, const QString &DateFormat, QChar Quote,
                                           QChar Separator);
struct TDbfFormats
{
    QString currencyFormat = QStringLiteral("##############0.00");
    QString floatFormat = QStringLiteral("##############0.00##");
    int codePage = 866;
};
// The result as a dBase table; empty with the reason (a field type it
// cannot hold, naming field and type; a value that does not fit, naming row
// and field) before anything is written.
[[nodiscard]] QByteArray ExportQueryToDbf(data::DataSet &Query, const QStringList &CurrencyNames,
                                          const QStringList &FloatNames, const TDbfFormats &Formats, QString *Error);

// Writes the bytes to a temporary file of the folder and renames it over
// the path, so that a failure leaves the old file whole. throws rtl::Error
// "Не удалось записать файл <path>: <reason>"
void WriteFileReplacing(const QString &Path, const QByteArray &Bytes);

// The parameter that has no field of its name in the table, or names a memo
// field: the refusal, else empty.
[[nodiscard]] QString CheckLoadParams(const QStringList &Params, const sys::DbfTable &Table, const QString &File);

// One portion of a load: records From .. From + Count - 1 (all to the end
// when Count is 0) through the statement in one transaction, committed
// before it returns; a failing record rolls the portion back.
struct TLoadPortion
{
    int done = 0;          // records of the portion written
    int failedRecord = -1; // from 1 in the table's order; -1 when none failed
    QString error;         // the server's text of the failure
};
// throws data::Error when the statement does not prepare
[[nodiscard]] TLoadPortion LoadPortion(data::Connection &Db, const QString &Sql, const sys::DbfTable &Table, int From,
                                       int Count);

// A setting of section "RO_Params" (its default while no settings are open).
[[nodiscard]] QString RoSetting(const QString &Key, const QString &Default);

// A load's folder: an absolute one as it is, a relative one beside the
// program; none, with the refusal, for a Windows path.
[[nodiscard]] std::optional<QString> LoadFolder(const QString &QueryPath, QString *Error);

} // namespace reports
