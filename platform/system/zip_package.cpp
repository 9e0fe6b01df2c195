/*
 * Unpacks a zip archive from memory into named entries and packs such entries into a new archive,
 * through libzip. Reading takes two passes: the first checks the count, sizes and names from the
 * directory, and the second unpacks. The order of names and the bytes by name are separate fields;
 * read and setEntry add a new name to both, and write relies on that when it looks up each name in
 * turn.
 */
#include "platform/system/zip_package.h"

#include <zip.h>

#include <list>

namespace sys {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString zipErrorText(zip_error_t *err)
{
    return QStringLiteral("не zip-архив (%1)").arg(QString::fromUtf8(zip_error_strerror(err)));
}

const QString mimetypeName = QStringLiteral("mimetype");

} // namespace

bool ZipPackage::isSafeName(const QString &name)
{
    // The test of the second character refuses drive forms such as "C:x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Only a whole piece counts as climbing: "a/../b" is refused, while "a..b" passes.
    const QStringList pieces = name.split(QLatin1Char('/'));
    return !pieces.contains(QStringLiteral(".."));
}

std::optional<ZipPackage> ZipPackage::read(const QByteArray &bytes, QString *error)
{
    zip_error_t err;
    zip_error_init(&err);
    // The source only borrows the bytes (the 0 means they are not freed), so they must outlive the
    // archive; each path below closes it before returning.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    if (!source) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return std::nullopt;
    }
    // Once opened, the archive owns the source and zip_discard frees both. Only a failed open
    // leaves the source to be freed here.
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!archive) {
        setError(error, zipErrorText(&err));
        zip_source_free(source);
        zip_error_fini(&err);
        return std::nullopt;
    }
    zip_error_fini(&err);
    ZipPackage package;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > MaxEntries) {
        setError(error, QStringLiteral("в архиве больше %1 файлов").arg(MaxEntries));
        zip_discard(archive);
        return std::nullopt;
    }
    // The sizes the directory claims are summed before anything is unpacked;
    // the reads below stop at each claimed size, so the claim is the bound.
    zip_uint64_t unpacked = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // libzip marks which fields it could fill in; without a name and a size the entry could
        // not be checked.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE)) {
            setError(error, QStringLiteral("не читается файл архива № %1").arg(i + 1));
            zip_discard(archive);
            return std::nullopt;
        }
        // The single size is tested before it is added, so the sum cannot wrap: a claimed size
        // near 2^64 would otherwise turn the total into a small number.
        if (st.size > zip_uint64_t(MaxUnpackedSize) || (unpacked += st.size) > zip_uint64_t(MaxUnpackedSize)) {
            setError(error, QStringLiteral("в распакованном виде больше 64 МиБ"));
            zip_discard(archive);
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!isSafeName(name)) {
            setError(error, QStringLiteral("недопустимое имя файла в архиве «%1»").arg(name));
            zip_discard(archive);
            return std::nullopt;
        }
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE)) {
            setError(error, QStringLiteral("не читается файл архива № %1").arg(i + 1));
            zip_discard(archive);
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(st.name);
        // The buffer may start uninitialized because an entry that does not fill it completely is
        // refused below.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file) {
            setError(error, QStringLiteral("не читается файл архива «%1» (%2)")
                                .arg(name, QString::fromUtf8(zip_strerror(archive))));
            zip_discard(archive);
            return std::nullopt;
        }
        zip_int64_t got = 0;
        // One zip_fread may return less than was asked, so it is repeated; 0 (early end) or -1
        // (error) leaves got short of the size.
        while (got < zip_int64_t(st.size)) {
            const zip_int64_t n = zip_fread(file, data.data() + got, st.size - zip_uint64_t(got));
            if (n <= 0)
                break;
            got += n;
        }
        const bool whole = got == zip_int64_t(st.size);
        zip_fclose(file);
        if (!whole) {
            setError(error, QStringLiteral("не читается файл архива «%1»").arg(name));
            zip_discard(archive);
            return std::nullopt;
        }
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        // If a name occurs twice, it keeps its first place in the order and takes the bytes of the
        // last one.
        if (!package.has(name))
            package.m_order.append(name);
        package.m_entries[name] = data;
    }
    zip_discard(archive);
    return package;
}

QByteArray ZipPackage::entry(const QString &name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? QByteArray() : it->second;
}

void ZipPackage::setEntry(const QString &name, const QByteArray &bytes)
{
    // Replacing an entry keeps its place; only a new name goes to the end.
    if (!has(name))
        m_order.append(name);
    m_entries[name] = bytes;
}

QByteArray ZipPackage::write(QString *error) const
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!target) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return {};
    }
    // Closing or discarding the archive drops its own reference to the target. This extra one
    // keeps the buffer alive, so that the finished bytes can be read from it.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &err);
    if (!archive) {
        setError(error, zipErrorText(&err));
        zip_source_free(target);
        zip_error_fini(&err);
        return {};
    }
    zip_error_fini(&err);
    bool ok = true;
    // Reordered in a copy: "a", "mimetype", "b" is written as "mimetype", "a", "b", while names()
    // stays the same.
    QStringList order = m_order;
    if (order.removeOne(mimetypeName))
        order.prepend(mimetypeName);
    for (const QString &name : order) {
        const QByteArray &data = m_entries.at(name);
        // The data is borrowed again and read only in zip_close, so it must refer to the bytes in
        // m_entries and not to a temporary copy.
        zip_source_t *s = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index =
            s ? zip_file_add(archive, utf8.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0
            || (name == mimetypeName && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)) {
            // A successful zip_file_add hands the source to the archive, so it is freed here only
            // when the add itself failed, not when setting the compression did.
            if (s && index < 0)
                zip_source_free(s);
            setError(error, QStringLiteral("файл «%1» не добавлен в архив (%2)")
                                .arg(name, QString::fromUtf8(zip_strerror(archive))));
            ok = false;
            break;
        }
    }
    if (!ok) {
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    // The compressing and writing happen here, so errors in the data can appear this late. A
    // failed close leaves the archive open, and it still has to be discarded.
    if (zip_close(archive) != 0) {
        setError(error, QStringLiteral("архив не записан (%1)").arg(QString::fromUtf8(zip_strerror(archive))));
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    QByteArray result;
    zip_stat_t st;
    // The target now holds the finished archive; its size is known only after the close.
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        result.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(target, result.data(), st.size);
        zip_source_close(target);
        if (n != zip_int64_t(st.size)) {
            setError(error, QStringLiteral("записанный архив не читается"));
            result.clear();
        }
    } else {
        setError(error, QStringLiteral("записанный архив не читается"));
    }
    zip_source_free(target);
    return result;
}

} // namespace sys
