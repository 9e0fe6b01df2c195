// Adds or replaces report bodies in a database's report catalogue.
//
//   report-catalogue [--user U] [--password P] DATABASE KEY GROUP TYPE ROOT POSITION FILE [NAME]
//   report-catalogue [--user U] [--password P] DATABASE --list LIST
//   report-catalogue --functions
//
// A list holds one report a line, fields separated by "|":
// KEY|GROUP|TYPE|ROOT|POSITION|FILE|NAME (FILE relative to the list's folder;
// lines starting with "#" are remarks). A report in several groups takes one
// line a group. A body the clients would refuse (malformed, old binary, a
// file name that is not plain) is refused here, nothing written.
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/error.h"
#include "platform/report/module.h"
#include "platform/rtl/date_time.h"
#include "reports/dialog_controls.h"
#include "reports/report_cache.h"
#include "reports/report_crc.h"
#include "reports/report_functions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

struct Entry
{
    int key = 0;
    QString group;
    int type = 0;
    QString root;
    int position = 0;
    QString file;
    QString name;
};

int toInt(const QString &text, const char *what)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("%1: не число «%2»").arg(QLatin1String(what), text).toStdString());
    return value;
}

void load(data::Connection &db, const Entry &e)
{
    const QString fileName = QFileInfo(e.file).fileName();
    if (!reports::ReportCache::isPlainFileName(fileName))
        throw std::runtime_error(QStringLiteral("Недопустимое имя файла отчёта «%1»").arg(fileName).toStdString());
    QFile file(e.file);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Файл %1 не прочитан: %2").arg(e.file, file.errorString()).toStdString());
    const QByteArray body = file.readAll();
    report::Module probe;
    probe.load(body); // throws report::Error for what the clients refuse
    const qint32 crc = reports::ReportFileCRC32(e.file);

    db.StartTransaction();
    try {
        data::Query q(db);
        q.setSQL(QStringLiteral("update or insert into REPORTS (CDON, FILENAME, FILEDATE, CRC32, REPORTNAME, "
                                "REPORTBODY, FILESIZE) values (:CDON, :FILENAME, :FILEDATE, :CRC32, :REPORTNAME, "
                                ":REPORTBODY, :FILESIZE) matching (CDON)"));
        q.ParamByName(QStringLiteral("CDON")).setAsInteger(e.key);
        q.ParamByName(QStringLiteral("FILENAME")).setAsString(fileName);
        q.ParamByName(QStringLiteral("FILEDATE")).setAsDateTime(rtl::toDateTime(QFileInfo(e.file).lastModified()));
        q.ParamByName(QStringLiteral("CRC32")).setAsInteger(crc);
        q.ParamByName(QStringLiteral("REPORTNAME")).setAsString(e.name.left(100));
        q.ParamByName(QStringLiteral("REPORTBODY")).setAsBlob(body);
        q.ParamByName(QStringLiteral("FILESIZE")).setAsInteger(int(body.size()));
        q.ExecSQL();
        if (!e.group.isEmpty()) {
            data::Query g(db);
            g.setSQL(
                QStringLiteral("update or insert into REPORT_GROUPS (CDON, GROUPNAME, REPORTTYPE, ROOTMENU, POSIT) "
                               "values (:CDON, :GROUPNAME, :REPORTTYPE, :ROOTMENU, :POSIT) "
                               "matching (GROUPNAME, REPORTTYPE, CDON)"));
            g.ParamByName(QStringLiteral("CDON")).setAsInteger(e.key);
            g.ParamByName(QStringLiteral("GROUPNAME")).setAsString(e.group);
            g.ParamByName(QStringLiteral("REPORTTYPE")).setAsInteger(e.type);
            g.ParamByName(QStringLiteral("ROOTMENU")).setAsString(e.root);
            g.ParamByName(QStringLiteral("POSIT")).setAsInteger(e.position);
            g.ExecSQL();
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

// The bodies go in under keys of their own: the catalogue's key generator is
// moved past the highest, so that a report the program adds later never
// takes the key of one loaded here.
void keepKeysPastCatalogue(data::Connection &db)
{
    db.StartTransaction();
    try {
        data::Query q(db);
        q.setSQL(QStringLiteral("select coalesce(max(CDON), 0) - gen_id(GEN_REPORTS, 0) from REPORTS"));
        q.Open();
        const qint64 behind = q.Fields(0)->AsLargeInt();
        q.Close();
        if (behind > 0) {
            q.setSQL(QStringLiteral("select gen_id(GEN_REPORTS, %1) from RDB$DATABASE").arg(behind));
            q.Open();
            q.Close();
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

std::vector<Entry> readList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Список %1 не прочитан: %2").arg(path, file.errorString()).toStdString());
    const QDir folder = QFileInfo(path).absoluteDir();
    std::vector<Entry> entries;
    QTextStream in(&file);
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 6)
            throw std::runtime_error(QStringLiteral("%1:%2: нужно KEY|GROUP|TYPE|ROOT|POSITION|FILE|NAME")
                                         .arg(path)
                                         .arg(number)
                                         .toStdString());
        Entry e{toInt(f[0], "KEY"),      f[1].trimmed(),
                toInt(f[2], "TYPE"),     f[3],
                toInt(f[4], "POSITION"), folder.filePath(f[5].trimmed()),
                f.value(6).trimmed()};
        // A key is one body: a second file under it would silently replace
        // the first, and every group of the first would run the second.
        for (const Entry &seen : entries)
            if (seen.key == e.key && seen.file != e.file)
                throw std::runtime_error(QStringLiteral("%1:%2: ключ %3 уже занят файлом %4")
                                             .arg(path)
                                             .arg(number)
                                             .arg(e.key)
                                             .arg(QFileInfo(seen.file).fileName())
                                             .toStdString());
        entries.push_back(std::move(e));
    }
    return entries;
}

int usage()
{
    std::fputs("usage: report-catalogue [--user U] [--password P] DATABASE KEY GROUP TYPE ROOT POSITION FILE [NAME]\n"
               "       report-catalogue [--user U] [--password P] DATABASE --list LIST\n"
               "       report-catalogue --functions\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Bodies with the program's dialog controls load as the clients load them.
    reports::RegisterReportDialogControls();
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--functions")}) {
        // The report designer's function list: category, name, signature and
        // explanation, one function a line.
        for (const reports::FunctionDescription &d : reports::FunctionDescriptions())
            std::printf("%s\t%s\t%s\n", qPrintable(d.category), qPrintable(d.name), qPrintable(d.text));
        return 0;
    }
    data::ConnectionParams params;
    while (args.size() >= 2
           && (args.front() == QLatin1String("--user") || args.front() == QLatin1String("--password"))) {
        (args.front() == QLatin1String("--user") ? params.user : params.password) = args.at(1);
        args = args.mid(2);
    }
    if (args.size() < 3)
        return usage();
    try {
        std::vector<Entry> entries;
        if (args.at(1) == QLatin1String("--list")) {
            entries = readList(args.at(2));
        } else {
            if (args.size() < 8)
                return usage();
            entries.push_back({toInt(args.at(1), "KEY"), args.at(2), toInt(args.at(3), "TYPE"), args.at(4),
                               toInt(args.at(5), "POSITION"), args.at(6), args.value(7)});
        }
        params.database = args.at(0);
        data::Connection db(QStringLiteral("CATALOGUE"));
        db.setParams(params);
        db.Open();
        for (const Entry &e : entries) {
            try {
                load(db, e);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "report-catalogue: %s: %s\n", qPrintable(e.file), error.what());
                return 1;
            }
        }
        keepKeysPastCatalogue(db);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "report-catalogue: %s\n", error.what());
        return 1;
    }
}
