/*
 * Looks up paths, server settings and credentials at each call, the environment first and a
 * compiled-in value second, and fills in the process variables the libraries read.
 */
#include "tests/support/test_environment.h"

#include <cstdlib>

namespace support {
namespace {

QString fromEnv(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    // A variable set to an empty string counts as unset here, while setDefault() leaves even an
    // empty one as it is.
    return QString::fromLocal8Bit(value && *value ? value : fallback);
}

void setDefault(const char *name, const char *value)
{
    setenv(name, value, 0); // 0: an explicit setting of the caller wins
}

} // namespace

QString sourceDir()
{
    return fromEnv("ERP_SOURCE_DIR", ERP_SOURCE_DIR);
}
QString buildDir()
{
    return fromEnv("ERP_BUILD_DIR", ERP_BUILD_DIR);
}
QString firebirdRoot()
{
    return fromEnv("FIREBIRD", ERP_FIREBIRD_ROOT_DIR);
}
QString testDatabaseTemplate()
{
    return fromEnv("ERP_TEST_DATABASE", ERP_TEST_DATABASE_FILE);
}

int serverPort()
{
    bool ok = false;
    const int port = fromEnv("ERP_FB_PORT", "").toInt(&ok);
    // The empty fallback fails to parse, so an unset variable and a text such as "30x" both end at
    // the compiled-in port.
    return ok ? port : ERP_FB_SERVER_PORT;
}

QString serverUser()
{
    return fromEnv("ERP_FB_TEST_USER", "ERPTEST");
}
QString serverPassword()
{
    return fromEnv("ERP_FB_TEST_PASSWORD", "erptest");
}

QString serverDatabase(const QString &path)
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(serverPort()).arg(path);
}

void prepareEnvironment()
{
    setDefault("FIREBIRD", ERP_FIREBIRD_ROOT_DIR);
    setDefault("FIREBIRD_LOCK", ERP_FIREBIRD_LOCK_DIR);
    setDefault("QT_QPA_PLATFORM", "offscreen");
}

} // namespace support
