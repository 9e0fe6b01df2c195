#pragma once

#include "shell/services/installation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace apptest {

// Points the program at an installation file of the test's own with the
// connect user given, and applies it.
inline void useConnectUser(const QTemporaryDir &dir, const QString &user, const QString &password)
{
    const QString conf = dir.filePath(QStringLiteral("installation.conf"));
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Login]\nConnectUser = %1\nConnectPassword = %2\n").arg(user, password).toUtf8());
    file.close();
    qputenv("ERP_INSTALLATION_FILE", conf.toUtf8());
    ASSERT_TRUE(shell::ApplyInstallationSettings());
}

} // namespace apptest
