/*
 * Runs the slot server and the send function against each other in one process, through a socket
 * whose folder is worked out from the environment. The fixture points XDG_RUNTIME_DIR at a
 * temporary folder before each test and puts the former value back afterwards, so slot paths must
 * be asked for after SetUp. The server is expected to report failure by throwing MailSlotError,
 * the sender by returning false.
 */
#include "platform/system/mail_slot.h"

#include "core/code_page.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets its own runtime folder so that tests running side by side
// never share a slot.
class MailSlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        m_saved = qEnvironmentVariable("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved.toUtf8()); }

    QTemporaryDir m_runtime;
    QString m_saved;
};

TEST_F(MailSlotTest, AMessageSentToTheSlotIsReadWholeAndTheSocketGoesOnClose)
{
    sys::MailSlotServer server;
    server.Open(QStringLiteral("ReportSlot"));
    const QString path = sys::mailSlotPath(QStringLiteral("ReportSlot"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The mask keeps three bits, so the owner's rights do not matter here, but group read, other
    // read or other execute fails the check.
    EXPECT_EQ(QFileInfo(sys::mailSlotFolder()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
              QFile::Permissions());

    // Windows-1251 as a conforming sender writes it; the text ends at the
    // first zero byte and its last line needs no line break.
    const QString sent = QStringLiteral("StartDateGlb=01.02.2026\r\nClientSelfGlb=ООО «Ромашка»\r\nBankGlb=Сбербанк");
    QByteArray message = QByteArray::fromStdString(core::utf8ToWin1251(sent.toStdString()));
    // The explicit length of 5 takes in the zero byte and the four letters; without it the literal
    // would count as empty and nothing would be appended.
    message += QByteArray("\0Junk", 5);
    ASSERT_TRUE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), message));
    QString text;
    server.ReadMessage(60000, text);
    EXPECT_EQ(text.toStdString(), sent.toStdString());

    // text still holds the previous message, so finding it empty proves that the empty message was
    // delivered and replaced it.
    ASSERT_TRUE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), QByteArray()));
    server.ReadMessage(60000, text);
    EXPECT_TRUE(text.isEmpty());

    server.Close();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), "x"));
}

TEST_F(MailSlotTest, LimitsAndFailuresGiveTheSlotsMessages)
{
    sys::MailSlotServer server;
    QString text;
    try {
        server.ReadMessage(0, text);
        // FAIL ends the test at once, so a read that does not throw cannot slip through.
        FAIL() << "reading a closed slot";
    } catch (const sys::MailSlotError &e) {
        EXPECT_STREQ(e.what(), "TMailSlotServer: Ошибка сбора информации!");
    }

    for (const QString &bad :
         {QStringLiteral("../x"), QStringLiteral(""), QStringLiteral(".hidden"), QStringLiteral("a/b")}) {
        try {
            server.Open(bad);
            FAIL() << bad.toStdString();
        } catch (const sys::MailSlotError &e) {
            EXPECT_STREQ(e.what(), "TMailSlotServer: Ошибка создания канала !");
        }
    }

    // The same object opens normally after four refused names, so a failed Open leaves it usable.
    server.Open(QStringLiteral("ReportSlot"));
    // The limit is inclusive. The send returns before this thread starts reading, so the slot has
    // to hold a message of full size until then.
    EXPECT_TRUE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), QByteArray(sys::kMaxMailSlotMessage, 'a')));
    server.ReadMessage(1000, text);
    EXPECT_EQ(text.size(), sys::kMaxMailSlotMessage);
    // The sender refuses an over-long message, so nothing arrives.
    EXPECT_FALSE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), QByteArray(sys::kMaxMailSlotMessage + 1, 'a')));
    // With nothing waiting the read throws, which keeps "no message" distinct from an empty
    // message.
    EXPECT_THROW(server.ReadMessage(0, text), sys::MailSlotError);
}

TEST_F(MailSlotTest, AFolderOthersCanOpenIsRefused)
{
    const QString folder = m_runtime.path() + QStringLiteral("/zir-slots");
    // The folder exists with mode 0777 before either end looks at it; chmod is needed because the
    // umask cuts the mode of a new folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    sys::MailSlotServer server;
    EXPECT_THROW(server.Open(QStringLiteral("ReportSlot")), sys::MailSlotError);
    EXPECT_FALSE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), "x"));
}

TEST_F(MailSlotTest, WithoutARuntimeFolderTheSlotsLiveInTheUsersOwnCacheFolder)
{
    // A folder of the old fallback name, taken first and open to all, is not used.
    const QString squatted = QDir::tempPath() + QStringLiteral("/zir-slots-%1").arg(::getuid());
    // Remembered so that the clean-up removes the folder only if this test created it.
    const bool made = QDir().mkdir(squatted);
    ::chmod(QFile::encodeName(squatted).constData(), 0777);
    const QString savedCache = qEnvironmentVariable("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", (m_runtime.path() + QStringLiteral("/cache")).toUtf8());

    const QString folder = sys::mailSlotFolder();
    EXPECT_EQ(folder, m_runtime.path() + QStringLiteral("/cache/zir-slots"));
    struct stat st
    {};
    // lstat does not follow a symbolic link, so the mode checked is that of the entry itself. The
    // mask drops the file type bits.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    sys::MailSlotServer server;
    server.Open(QStringLiteral("ReportSlot"));
    EXPECT_TRUE(sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), "x"));

    // A cache folder others may write is refused.
    ::chmod(QFile::encodeName(m_runtime.path() + QStringLiteral("/cache")).constData(), 0777);
    // The slot folder itself still has mode 0700; the call throws because of its parent, where
    // others could rename or replace it.
    EXPECT_THROW((void)sys::mailSlotFolder(), sys::MailSlotError);

    qputenv("XDG_CACHE_HOME", savedCache.toUtf8());
    if (made)
        QDir().rmdir(squatted);
}

} // namespace
