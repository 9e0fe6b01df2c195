/*
 * Moves query definitions between files and the RO_Options table, exports the rows of a query as
 * delimited text or a dBase table, and loads dBase records back through a parameterised statement.
 * A definition's order, names and tree path travel in its file name, which DefinitionFileName
 * builds and ParseDefinitionFileName takes apart; the SQL is the file's content. GetSQL strips the
 * markers from stored SQL and collects upper-cased field names, the form in which ExportQueryToDbf
 * looks up its currency and float columns. Storing and loading run in transactions, so a batch is
 * kept whole or not at all.
 */
#include "reports/exchange/ref_exchange.h"

#include "core/code_page.h"
#include "platform/data/connection.h"
#include "platform/data/data_set.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/field_type.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/system/dbf_table.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Two dots are refused anywhere in the name, not only as a whole path step. An empty name passes;
// CheckDefinitionNames tests the file name for that separately.
bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0))
           && !name.contains(QLatin1String(".."));
}

QByteArray win1251(const QString &text)
{
    return QByteArray::fromStdString(core::utf8ToWin1251(text.toStdString()));
}

// Day 0 is 30 December 1899. The fraction is the time of day and is cut off, so 1.75 gives 31
// December 1899.
QDate dateOf(double days)
{
    return QDate(1899, 12, 30).addDays(qint64(std::floor(days)));
}

QString timeTextOf(double days)
{
    const double fraction = days - std::floor(days);
    // Rounding to whole seconds can reach 86400 just before midnight; the remainder turns that
    // into 00:00:00 instead of 24:00:00. A fraction of 0.75 gives 64800 seconds, printed as
    // 18:00:00.
    const int seconds = int(std::lround(fraction * 86400.0)) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The platform's name of a field type that has no dBase column.
QString typeName(data::FieldType type)
{
    switch (type) {
    case data::FieldType::BigInt:
        return QStringLiteral("ftLargeint");
    case data::FieldType::Memo:
        return QStringLiteral("ftMemo");
    case data::FieldType::Blob:
        return QStringLiteral("ftBlob");
    default:
        return QStringLiteral("ftUnknown");
    }
}

} // namespace

// An empty result means the names are fit for use. The query path is not examined, since it may
// hold separators.
QString CheckDefinitionNames(const TRoDefinition &Definition)
{
    if (!isPlainName(Definition.fileName) || !isPlainName(Definition.name) || Definition.fileName.trimmed().isEmpty())
        return QStringLiteral("Определение «%1»: имя и файл должны быть простыми именами, без «/», «\\» и «..»")
            .arg(Definition.name);
    return {};
}

// Order 3, file "Goods", name "Goods list", path "A\B" and extension ".blob" give "03-Goods(Goods
// list^A;B).blob". Both kinds of slash become ";", because neither may stand in a file name.
QString DefinitionFileName(const TRoDefinition &Definition, const QString &Extension)
{
    QString path = Definition.queryPath;
    path.replace(QLatin1Char('\\'), QLatin1Char(';'));
    path.replace(QLatin1Char('/'), QLatin1Char(';'));
    // The three texts go into one arg call, which replaces them in a single pass; in separate
    // calls a "%3" inside a name would be taken for a place marker.
    return QStringLiteral("%1-%2(%3^%4)")
               .arg(Definition.ord, 2, 10, QLatin1Char('0'))
               .arg(Definition.fileName, Definition.name, path)
           + Extension;
}

// Undoes DefinitionFileName: the first "-" ends the order, the first "(" ends the file name and
// the first "^" after it ends the name. The sql member stays empty, as the file itself is not
// opened here.
std::optional<TRoDefinition> ParseDefinitionFileName(const QString &FileName, QString *Error)
{
    const QString base = QFileInfo(FileName).fileName();
    const auto fail = [&](const QString &why) -> std::optional<TRoDefinition> {
        if (Error)
            *Error = QStringLiteral("Файл «%1»: %2").arg(base, why);
        return std::nullopt;
    };
    const int dot = int(base.lastIndexOf(QLatin1Char('.')));
    if (dot < 0 || !base.left(dot).endsWith(QLatin1Char(')')))
        return fail(QStringLiteral("имя не вида «Порядок-Файл(Имя^Путь).blob»"));
    // One character short of the dot, which drops the closing bracket just tested for.
    const QString stem = base.left(dot - 1);
    const int dash = int(stem.indexOf(QLatin1Char('-')));
    const int open = int(stem.indexOf(QLatin1Char('(')));
    const int caret = open < 0 ? -1 : int(stem.indexOf(QLatin1Char('^'), open));
    if (dash < 0 || open < dash || caret < 0)
        return fail(QStringLiteral("имя не вида «Порядок-Файл(Имя^Путь).blob»"));
    TRoDefinition d;
    const bool qim = base.mid(dot).compare(QLatin1String(".qim"), Qt::CaseInsensitive) == 0;
    bool ok = true;
    d.ord = stem.left(dash).toInt(&ok);
    // A .qim file may have anything before the dash and then gets order 0; for other extensions a
    // number is required.
    if (!ok && !qim)
        return fail(QStringLiteral("«%1» перед «-» не число").arg(stem.left(dash)));
    if (!ok)
        d.ord = 0;
    d.fileName = stem.mid(dash + 1, open - dash - 1);
    d.name = stem.mid(open + 1, caret - open - 1);
    d.queryType = qim ? 1 : 0;
    // A tree path of the export, a folder of this machine for a load.
    d.queryPath = stem.mid(caret + 1).replace(QLatin1Char(';'), qim ? QLatin1Char('/') : QLatin1Char('\\'));
    if (const QString why = CheckDefinitionNames(d); !why.isEmpty())
        return fail(why);
    return d;
}

namespace {

// The replacement inside the caller's transaction.
int storeIn(data::Connection &Db, const TRoDefinition &Definition)
{
    // Checked here as well as on parsing, because StoreDefinition can be given a definition that
    // never was a file name.
    if (const QString why = CheckDefinitionNames(Definition); !why.isEmpty())
        throw rtl::Error(why);
    data::Query q(Db);
    q.setSQL(QStringLiteral("select fl, cdRO_Options from Is_There_Ref (:Name, :FileName, :QueryType)"));
    q.ParamByName(QStringLiteral("Name")).setAsString(Definition.name);
    q.ParamByName(QStringLiteral("FileName")).setAsString(Definition.fileName);
    q.ParamByName(QStringLiteral("QueryType")).setAsInteger(Definition.queryType);
    q.Open();
    // The key column is read only when the flag is 1; no row, or another flag, counts as a new
    // definition.
    const bool exists = !q.IsEmpty() && q.Fields(0)->AsInteger() == 1;
    const int old = exists ? q.Fields(1)->AsInteger() : 0;
    q.Close();
    // A replacement is a delete followed by an insert under a newly drawn key, so the old key no
    // longer leads to the definition. Callers have to use the returned one.
    if (exists) {
        data::Query del(Db);
        del.setSQL(QStringLiteral("delete from RO_Options where cdRO_Options = :Key"));
        del.ParamByName(QStringLiteral("Key")).setAsInteger(old);
        del.ExecSQL();
    }
    const int key = shell::NextKey(QStringLiteral("RO_OPTIONS"));
    data::Query ins(Db);
    ins.setSQL(QStringLiteral("insert into RO_Options (cdRO_Options, Name, FileName, QueryPath, Ord, B, Query_Type) "
                              "values (:Key, :Name, :FileName, :QueryPath, :Ord, :B, :QueryType)"));
    ins.ParamByName(QStringLiteral("Key")).setAsInteger(key);
    ins.ParamByName(QStringLiteral("Name")).setAsString(Definition.name);
    ins.ParamByName(QStringLiteral("FileName")).setAsString(Definition.fileName);
    ins.ParamByName(QStringLiteral("QueryPath")).setAsString(Definition.queryPath);
    ins.ParamByName(QStringLiteral("Ord")).setAsInteger(Definition.ord);
    ins.ParamByName(QStringLiteral("B")).setAsMemo(Definition.sql);
    ins.ParamByName(QStringLiteral("QueryType")).setAsInteger(Definition.queryType);
    ins.ExecSQL();
    return key;
}

} // namespace

int StoreDefinition(data::Connection &Db, const TRoDefinition &Definition)
{
    // The commit is reached only after storeIn has returned, so the delete and the insert take
    // effect together.
    data::Transaction tr(Db);
    const int key = storeIn(Db, Definition);
    tr.commit();
    return key;
}

void StoreDefinitionFiles(data::Connection &Db, const QStringList &Paths, int QueryType)
{
    // Every file is parsed and read before the transaction starts. A bad name or an unreadable
    // file at the end of the list therefore stops the batch before the database is touched.
    QList<TRoDefinition> definitions;
    for (const QString &path : Paths) {
        QString error;
        std::optional<TRoDefinition> d = ParseDefinitionFileName(path, &error);
        if (!d)
            throw rtl::Error(error);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw rtl::Error(QStringLiteral("Не удалось прочитать файл %1").arg(path));
        // Stored SQL is kept in 1251, byte for byte as the files carry it.
        d->sql = QString::fromStdString(core::win1251ToUtf8(f.readAll().toStdString()));
        // The caller's type overrides the one derived from the extension.
        d->queryType = QueryType;
        definitions << *d;
    }
    data::Transaction tr(Db);
    for (const TRoDefinition &d : definitions)
        storeIn(Db, d);
    tr.commit();
}

// A marker stands in front of a column reference, which runs to the next comma on the same line;
// only the part after its last dot is kept. With "#" as the currency marker, "select #d.Price,
// d.Name" adds "PRICE" to currencyNames and leaves "select  d.Price, d.Name". A null marker
// switches its search off.
TExportSql GetSQL(const QString &Stored, QChar CurrencyMarker, QChar FloatMarker)
{
    TExportSql result;
    QStringList lines = Stored.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        for (const auto &[marker, names] : {std::pair<QChar, QStringList *>{CurrencyMarker, &result.currencyNames},
                                            {FloatMarker, &result.floatNames}}) {
            if (marker.isNull())
                continue;
            qsizetype at = line.indexOf(marker);
            while (at >= 0) {
                const qsizetype comma = line.indexOf(QLatin1Char(','), at + 1);
                QString reference = comma < 0 ? QString() : line.mid(at + 1, comma - at - 1).trimmed();
                reference = reference.mid(reference.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
                names->append(reference.toUpper());
                // The marker becomes a space rather than being removed, so positions in the line
                // do not shift and the search can go on from the next character.
                line[at] = QLatin1Char(' ');
                at = line.indexOf(marker, at + 1);
            }
        }
    }
    result.sql = lines.join(QLatin1Char('\n'));
    return result;
}

// Keeps names within the ten characters of a dBase column. Names of ten or more end in the column
// index, which helps to tell apart long names with the same beginning: "DocumentNumber" at index
// 12 becomes "Document12". Exactly ten characters are changed too: "CustomerId" at 3 becomes
// "CustomerI3".
QString DbfColumnName(const QString &FieldName, int Index)
{
    if (FieldName.size() < 10)
        return FieldName;
    const QString digits = QString::number(Index);
    return FieldName.left(10 - digits.size()) + digits;
}

// Counts characters of the pattern, whatever they are, leaving out the first point: "#####0.00"
// gives precision 8 and scale 2. Without a point the scale is 0.
int FormatPrecision(const QString &Picture, int *Scale)
{
    const qsizetype point = Picture.indexOf(QLatin1Char('.'));
    if (Scale)
        *Scale = point < 0 ? 0 : int(Picture.size() - (point + 1));
    return int(Picture.size()) - (point < 0 ? 0 : 1);
}

// The first line holds the field names. Texts and memos are quoted even when null, while other
// types stand bare and leave an empty cell for null. Each line, the last included, ends in CR LF.
// The query is left at its end.
QByteArray ExportQueryToText(data::DataSet &Query, const QString &DateFormat, QChar Quote, QChar Separator)
{
    const QString quote = Quote.isNull() ? QStringLiteral("\"") : QString(Quote);
    const QString separator = Separator.isNull() ? QStringLiteral(";") : QString(Separator);
    // Takes the text by value because replace works in place. A quote inside the text is doubled,
    // so a"b becomes "a""b".
    const auto quoted = [&](QString text) { return quote + text.replace(quote, quote + quote) + quote; };
    QByteArray out;
    QStringList cells;
    for (int i = 0; i < Query.FieldCount(); ++i)
        cells << quoted(Query.Fields(i)->FieldName());
    out += win1251(cells.join(separator) + QStringLiteral("\r\n"));
    Query.First();
    while (!Query.Eof()) {
        cells.clear();
        for (int i = 0; i < Query.FieldCount(); ++i) {
            const data::Field *f = Query.Fields(i);
            const data::FieldType type = f->DataType();
            if (type == data::FieldType::String || type == data::FieldType::Memo)
                cells << quoted(f->IsNull() ? QString() : f->AsString());
            else if (data::isDateTimeType(type))
                cells << (f->IsNull() ? QString() : rtl::formatDateTime(DateFormat, f->AsDateTime()));
            else
                cells << (f->IsNull() ? QString() : f->AsString());
        }
        out += win1251(cells.join(separator) + QStringLiteral("\r\n"));
        Query.Next();
    }
    return out;
}

// Works in two passes: the columns are derived from the field types and checked first, then the
// writer pulls the rows. A field type without a dBase counterpart refuses the whole export with
// empty bytes, before a record is read.
QByteArray ExportQueryToDbf(data::DataSet &Query, const QStringList &CurrencyNames, const QStringList &FloatNames,
                            const TDbfFormats &Formats, QString *Error)
{
    QList<sys::DbfField> columns;
    for (int i = 0; i < Query.FieldCount(); ++i) {
        const data::Field *f = Query.Fields(i);
        sys::DbfField c;
        c.name = DbfColumnName(f->FieldName(), i).toUpper();
        switch (f->DataType()) {
        case data::FieldType::String:
            c.type = 'C';
            // A character column holds at most 254 bytes, and a field reporting size 0 still needs
            // a width of 1.
            c.length = std::clamp(f->Size(), 1, 254);
            break;
        case data::FieldType::SmallInt:
            // Six places fit "-32768"; the eleven of Integer below fit "-2147483648".
            c = {c.name, 'N', 6, 0};
            break;
        case data::FieldType::Integer:
            c = {c.name, 'N', 11, 0};
            break;
        case data::FieldType::Float: {
            const QString upper = f->FieldName().toUpper();
            // The lists are searched by the full upper-cased field name, not by the shortened
            // column name. A field in both lists takes the currency format.
            const QString *picture = CurrencyNames.contains(upper) ? &Formats.currencyFormat
                                     : FloatNames.contains(upper)  ? &Formats.floatFormat
                                                                   : nullptr;
            c.type = 'N';
            if (picture) {
                c.length = std::clamp(FormatPrecision(*picture, &c.decimals), 1, 20);
                // The width has to hold the point and a digit before it. "0.00" gives length 3 and
                // scale 2, so the scale is lowered to 1.
                if (c.decimals >= c.length - 1)
                    c.decimals = std::max(0, c.length - 2);
            } else {
                c.length = 20;
                c.decimals = 6;
            }
            break;
        }
        case data::FieldType::Date:
        case data::FieldType::DateTime:
            // A dBase date has no time, so a DateTime loses its time of day here; a Time goes out
            // as eight characters of text, hh:mm:ss.
            c = {c.name, 'D', 8, 0};
            break;
        case data::FieldType::Time:
            c = {c.name, 'C', 8, 0};
            break;
        case data::FieldType::Boolean:
            c = {c.name, 'L', 1, 0};
            break;
        default:
            if (Error)
                *Error = QStringLiteral("Поле «%1»: тип %2 в таблицу dBase не выгружается")
                             .arg(f->FieldName(), typeName(f->DataType()));
            return {};
        }
        columns << c;
    }
    if (const QString why = sys::DbfWriter::CheckFields(columns); !why.isEmpty()) {
        if (Error)
            *Error = why;
        return {};
    }
    // The rows are read once, in order; the writer asks for them in order.
    Query.First();
    const int count = Query.RecordCount();
    // Row 0 is read from wherever the query stands, so it must be back on the first record after
    // the count.
    Query.First();
    int at = 0;
    return sys::DbfWriter::Write(
        columns, count,
        [&](int row, QList<QVariant> &values) {
            // The variable at is the number of the record the query stands on. It only moves
            // forward, so row 0 takes no step and each following row takes one.
            while (at < row && !Query.Eof()) {
                Query.Next();
                ++at;
            }
            for (int i = 0; i < Query.FieldCount(); ++i) {
                const data::Field *f = Query.Fields(i);
                if (f->IsNull()) {
                    values << QVariant();
                    continue;
                }
                switch (f->DataType()) {
                case data::FieldType::Date:
                case data::FieldType::DateTime:
                    values << dateOf(f->AsDateTime());
                    break;
                case data::FieldType::Time:
                    values << timeTextOf(f->AsDateTime());
                    break;
                default:
                    values << f->Value();
                }
            }
        },
        Formats.codePage, Error);
}

// QSaveFile leaves an existing file untouched until commit succeeds, so a failed write does not
// destroy the earlier content.
void WriteFileReplacing(const QString &Path, const QByteArray &Bytes)
{
    QSaveFile out(Path);
    if (!out.open(QIODevice::WriteOnly) || out.write(Bytes) != Bytes.size() || !out.commit())
        throw rtl::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(Path, out.errorString()));
}

// Reports the first parameter without a usable column; an empty result means that all of them can
// be bound.
QString CheckLoadParams(const QStringList &Params, const sys::DbfTable &Table, const QString &File)
{
    for (const QString &p : Params) {
        const int index = Table.fieldIndex(p);
        if (index < 0)
            return QStringLiteral("В таблице «%1» нет поля «%2» для параметра запроса").arg(File, p);
        if (Table.fields().at(index).type == 'M')
            return QStringLiteral("Поле «%1» таблицы «%2» — примечание (memo), его значения не читаются").arg(p, File);
    }
    return {};
}

// Runs the statement once per record from From (counted from 0) in one transaction; a Count of 0
// or less means up to the last record. One refused record undoes the whole portion: with From 100
// and Count 50, a failure at index 120 gives failedRecord 121 and done 0.
TLoadPortion LoadPortion(data::Connection &Db, const QString &Sql, const sys::DbfTable &Table, int From, int Count)
{
    TLoadPortion result;
    const int end = Count <= 0 ? Table.recordCount() : std::min(Table.recordCount(), From + Count);
    data::Transaction tr(Db);
    data::Query q(Db);
    q.setSQL(Sql);
    q.Prepare();
    // Columns are resolved once, not per record. The pointers lead to the query's own parameters,
    // so its SQL must not be set again while they are in use. An index of -1 may be stored here,
    // but the check below throws before it is used.
    std::vector<std::pair<data::Param *, int>> bound;
    QStringList names;
    for (data::Param &p : q.params()) {
        bound.emplace_back(&p, Table.fieldIndex(p.Name()));
        names << p.Name();
    }
    if (const QString why = CheckLoadParams(names, Table, QStringLiteral("dbf")); !why.isEmpty())
        throw rtl::Error(why);
    for (int r = From; r < end; ++r) {
        for (auto &[param, field] : bound) {
            const sys::DbfField &f = Table.fields().at(field);
            const QVariant &v = Table.value(r, field);
            // The parameter takes the field's type, as the platform's driver did.
            data::FieldType type = data::FieldType::String;
            // Nine digits always fit a 32-bit integer and ten may not, so wider whole numbers are
            // passed as Float.
            if (f.type == 'N' && f.decimals == 0)
                type = f.length <= 9 ? data::FieldType::Integer : data::FieldType::Float;
            else if (f.type == 'N' || f.type == 'F')
                type = data::FieldType::Float;
            else if (f.type == 'D')
                type = data::FieldType::Date;
            else if (f.type == 'L')
                type = data::FieldType::Boolean;
            // An empty value is sent as null but keeps its type. Dates are sent as a count of days
            // from 30 December 1899, matching dateOf.
            if (!v.isValid())
                param->setValue(QVariant(), type);
            else if (type == data::FieldType::Date)
                param->setValue(double(QDate(1899, 12, 30).daysTo(v.toDate())), type);
            else
                param->setValue(v, type);
        }
        try {
            q.ExecSQL();
        } catch (const data::Error &e) {
            result.failedRecord = r + 1;
            // The database's own refusal says what is wrong with the record;
            // the engine's words around it say nothing to the user.
            result.error = e.isDatabaseException() && !e.exceptionMessage().trimmed().isEmpty()
                               ? e.exceptionMessage().trimmed()
                               : QString::fromUtf8(e.what());
            result.done = 0;
            tr.rollback();
            return result;
        }
        ++result.done;
    }
    tr.commit();
    return result;
}

// Falls back to Default also while no DBIni object exists.
QString RoSetting(const QString &Key, const QString &Default)
{
    return shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("RO_Params"), Key, Default) : Default;
}

// A second character ":" or a backslash anywhere marks a Windows path, which is refused.
// ParseDefinitionFileName gives "/" only to .qim names, so the nested path of another file ends
// here too. A relative path is taken from the program's own folder, not the current directory.
std::optional<QString> LoadFolder(const QString &QueryPath, QString *Error)
{
    const QString path = QueryPath.trimmed();
    if ((path.size() >= 2 && path.at(1) == QLatin1Char(':')) || path.contains(QLatin1Char('\\'))) {
        if (Error)
            *Error = QStringLiteral("Путь «%1» записан для Windows: укажите папку этой машины").arg(QueryPath);
        return std::nullopt;
    }
    if (QDir::isAbsolutePath(path))
        return path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

} // namespace reports
