/*
 * Copies a database template into a new temporary folder and makes the copy writable, so a test
 * can change it while the template stays as built.
 */
#include "tests/support/temporary_database.h"

#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace support {

TemporaryDatabase::TemporaryDatabase()
    : TemporaryDatabase(testDatabaseTemplate())
{}

TemporaryDatabase::TemporaryDatabase(const QString &templatePath)
    : m_dir(QDir::tempPath() + QStringLiteral("/erp-test-XXXXXX"))
{
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    // ADD_FAILURE records the failure but does not leave the constructor, hence the return after
    // it. The object still exists then, and the test goes on with it.
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "cannot create a temporary folder: " << m_dir.errorString().toStdString();
        return;
    }
    if (!QFile::copy(templatePath, m_path)) {
        ADD_FAILURE() << "cannot copy the test database " << templatePath.toStdString() << " (is the build complete?)";
        return;
    }
    // QFile::copy keeps the template's permissions; the engine needs to write.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace support
