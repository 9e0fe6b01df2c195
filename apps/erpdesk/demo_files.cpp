// Build-time tool for the demo's files beside the program:
//   erp_demo_files pack FOLDER PACKAGE   packs a template kept as its parts
//   erp_demo_files dbf TEXT TABLE         a dBase table (866) of text columns
//                                         from a ";" separated UTF-8 file whose
//                                         first line names the fields
// The template folders and the text file are what a review reads; the
// packages and the table are what the programs open.
#include "platform/system/dbf_table.h"
#include "platform/system/zip_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "erp_demo_files: %s\n", text.toLocal8Bit().constData());
    return 1;
}

int writeFile(const QString &target, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(target));
    return 0;
}

int pack(const QString &folder, const QString &target)
{
    const QDir root(folder);
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    names.sort();
    sys::ZipPackage package;
    for (const QString &name : names) {
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        package.setEntry(name, f.readAll());
    }
    QString error;
    const QByteArray bytes = package.write(&error);
    if (bytes.isEmpty())
        return fail(error);
    return writeFile(target, bytes);
}

int dbf(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(source));
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(';'));
    if (rows.isEmpty())
        return fail(QStringLiteral("%1 has no header").arg(source));
    QList<sys::DbfField> fields;
    for (const QString &name : rows.first())
        fields.append({name.trimmed(), 'C', 1, 0});
    rows.removeFirst();
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < fields.size() && i < row.size(); ++i)
            fields[i].length = std::max(fields[i].length, int(row.at(i).size()));
    QString error;
    const QByteArray bytes = sys::DbfWriter::Write(
        fields, int(rows.size()),
        [&](int r, QList<QVariant> &values) {
            for (qsizetype i = 0; i < fields.size(); ++i)
                values << QVariant(rows.at(r).value(i));
        },
        866, &error);
    if (bytes.isEmpty())
        return fail(error);
    return writeFile(target, bytes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("pack"))
        return pack(args.at(2), args.at(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("dbf"))
        return dbf(args.at(2), args.at(3));
    return fail(QStringLiteral("usage: erp_demo_files pack FOLDER PACKAGE | dbf TEXT TABLE"));
}
