/*
 * Checks how an installation file turns into settings for the whole process: the coding of
 * passwords and the connect user. The fixture writes the file to a temporary directory and names
 * it in an environment variable; ApplyInstallationSettings then reads it, and the tests look at
 * the outcome through the settings and the string coding. Tests that compare codings take the
 * default result before applying the file, since the coding key is shared by the process.
 */
#include "shell/services/installation.h"

#include "core/installation_settings.h"
#include "core/string_scrambler.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class InstallationTest : public ::testing::Test
{
protected:
    void write(const QByteArray &text)
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("installation.conf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        qputenv("ERP_INSTALLATION_FILE", path.toLocal8Bit());
    }
    // The variable and the scrambler key outlive a test, so both are put back; otherwise the next
    // test would take a changed coding for the default.
    void TearDown() override
    {
        qunsetenv("ERP_INSTALLATION_FILE");
        core::setScramblerKey(core::ScramblerKey::defaults());
    }

    QTemporaryDir m_dir;
};

TEST_F(InstallationTest, TheFileSetsThePasswordCoding)
{
    const QString withDefaults = shell::EncodeString(QStringLiteral("Пароль"));
    // Cyrillic filler, as an administrator may write it (UTF-8 in the file).
    write("[Scrambler]\nKey = 258\nSymbols = 0123456789ABCDEF\nFiller = жзй\n");
    QString error;
    ASSERT_TRUE(shell::ApplyInstallationSettings(&error)) << error.toStdString();
    EXPECT_EQ(shell::EncodeString(QStringLiteral("abcd")), QStringLiteral("66636160"));
    const QString padded = shell::EncodeString(QStringLiteral("Пароль"), 40);
    // Seven filler characters or more would do no harm to decoding: the six letters are padded to
    // 40 and come back without the padding.
    EXPECT_EQ(padded.size(), 40);
    EXPECT_TRUE(padded.contains(QChar(u'ж')) || padded.contains(QChar(u'з')) || padded.contains(QChar(u'й')));
    EXPECT_EQ(shell::DecodeString(padded), QStringLiteral("Пароль"));
    EXPECT_NE(shell::EncodeString(QStringLiteral("Пароль")), withDefaults);
    // The file spells these names "Scrambler" and "Key", so they are found regardless of case.
    EXPECT_EQ(shell::installationSettings().value("scrambler", "key"), "258");
}

TEST_F(InstallationTest, UnusableValuesKeepTheDefaults)
{
    const QString withDefaults = shell::EncodeString(QStringLiteral("x"));
    // Three symbols where 16 are required: the call reports the error and the earlier coding stays
    // in force.
    write("[Scrambler]\nSymbols = ABC\n");
    QString error;
    EXPECT_FALSE(shell::ApplyInstallationSettings(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("16 символов"))) << error.toStdString();
    EXPECT_EQ(shell::EncodeString(QStringLiteral("x")), withDefaults);
    EXPECT_THROW((void)shell::DecodeString(QStringLiteral("KLM")), core::ScramblerError);
}

TEST_F(InstallationTest, SecretsAreNotTakenFromAFileOthersMayChange)
{
    const QString withDefaults = shell::EncodeString(QStringLiteral("x"));
    write("[Login]\nConnectUser = Connector\nConnectPassword = secret\n[Scrambler]\nKey = 258\n");
    const QByteArray path = qgetenv("ERP_INSTALLATION_FILE");
    const struct
    {
        const char *name;
        mode_t mode;
        uid_t owner;
    } cases[] = {{"group may write", 0620, 0}, {"everyone may write", 0606, 0}, {"another user's", 0600, 65534}};
    // Each case breaks one condition: write access for the group, write access for others, or a
    // foreign owner. Giving a file to another user needs root on Linux, so the test does too.
    for (const auto &c : cases) {
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        ASSERT_EQ(::chown(path.constData(), c.owner, 0), 0);
        QString error;
        EXPECT_FALSE(shell::ApplyInstallationSettings(&error)) << c.name;
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(path))) << c.name << ": " << error.toStdString();
        // Only the secrets are held back: the password is absent and the key is not applied, while
        // the connect user is still read.
        EXPECT_EQ(shell::installationSettings().value("Login", "ConnectPassword"), std::nullopt) << c.name;
        EXPECT_EQ(shell::installationSettings().value("Login", "ConnectUser"), "Connector") << c.name;
        EXPECT_EQ(shell::EncodeString(QStringLiteral("x")), withDefaults) << c.name;
    }
    ASSERT_EQ(::chown(path.constData(), 0, 0), 0);
    // The contents are unchanged, so the owner and mode alone decide that the password is now
    // accepted.
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    QString error;
    EXPECT_TRUE(shell::ApplyInstallationSettings(&error)) << "the group may read: " << error.toStdString();
    EXPECT_EQ(shell::installationSettings().value("Login", "ConnectPassword"), "secret");
}

} // namespace
