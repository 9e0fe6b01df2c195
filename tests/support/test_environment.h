#pragma once

#include <QString>

namespace support {

// Where the build keeps what tests need. Paths are those of the build that
// compiled the test; the environment variables of the same names override.
QString sourceDir();            // the repository root
QString buildDir();             // the build folder
QString firebirdRoot();         // FIREBIRD: the project's Firebird root
QString testDatabaseTemplate(); // the database built from db/ for this build
int serverPort();               // the project's Firebird server on 127.0.0.1
QString serverUser();           // ERP_FB_TEST_USER, the server's test user
QString serverPassword();       // ERP_FB_TEST_PASSWORD
// "127.0.0.1/<port>:<path>", a database reached through the server.
QString serverDatabase(const QString &path);

// Sets FIREBIRD, FIREBIRD_LOCK and QT_QPA_PLATFORM for this process when they
// are not set, before anything loads the client library or a Qt platform.
void prepareEnvironment();

} // namespace support
