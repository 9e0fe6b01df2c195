#pragma once

#include <QString>
#include <QTemporaryDir>

namespace support {

// A private copy of the test database (schema and demo rows, forced writes
// off) in a temporary folder, removed with the object. Copying the prebuilt
// template costs milliseconds where building the schema would cost seconds.
class TemporaryDatabase
{
public:
    // Copies the template; a failure is a failed test (ADD_FAILURE) and leaves
    // path() naming a file that does not exist.
    TemporaryDatabase();
    explicit TemporaryDatabase(const QString &templatePath);
    TemporaryDatabase(const TemporaryDatabase &) = delete;
    TemporaryDatabase &operator=(const TemporaryDatabase &) = delete;

    // Absolute path of the database file, for the embedded engine.
    [[nodiscard]] QString path() const { return m_path; }
    // The folder the database lies in, free for the test's other files.
    [[nodiscard]] QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace support
