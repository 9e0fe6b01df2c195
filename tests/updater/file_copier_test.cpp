/*
 * Checks two parts of taking over an update, on real files in temporary folders: updateFile, which
 * replaces an older installed file and keeps it in a dated backup folder, and the source checks,
 * which list or refuse what other users could change. The copier tests share a fixture with fresh
 * paths and one fixed time, so backup names are known beforehand, and the ages given to the files
 * decide whether a copy is due. The kill tests run the copier in a child process and examine what
 * it left on disk. Tests that change owners need root's rights.
 */
#include "updater/file_copier.h"
#include "updater/trusted_source.h"

#include "tests/updater/update_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using updater::CopyStep;
using updater::updateFile;

// Both texts end in a space because the copier puts the quoted path straight after them;
// FailureNamesTheFileInQuotes compares the copy message as a whole.
const updater::CopyTexts Texts{QStringLiteral("Не удалось создать резервную копию файла "),
                               QStringLiteral("Не удалось скопировать файл ")};

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, and shows up in the
    // output of a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileCopierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a folder that was never created.
        ASSERT_TRUE(m_dir.isValid());
        source = m_dir.filePath(QStringLiteral("update/app.so"));
        target = m_dir.filePath(QStringLiteral("inst/")); // a target folder carries its delimiter
        QDir().mkpath(target);
    }
    // Files in the target folder other than the target and the backup folders.
    QStringList strayFiles() const
    {
        // Without QDir::Hidden the listing would leave out dot files, and a temporary file left
        // under such a name would go unnoticed.
        QStringList names = QDir(target).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("app.so"));
        return names;
    }

    QTemporaryDir m_dir;
    QString source;
    QString target;
    // Day and month differ, and day, month, hour and minute are single digits, so a swapped or
    // unpadded part would change the folder name the tests expect.
    const QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
};

TEST_F(FileCopierTest, OlderTargetIsReplacedAndKeptInTheBackupFolder)
{
    updatertest::writeFile(source, "new");
    updatertest::writeFile(target + QStringLiteral("app.so"), "old");
    // -3600 against the source's -60 makes the target the older of the two, which is what calls
    // for a replacement.
    updatertest::setAge(target + QStringLiteral("app.so"), -3600);
    updatertest::setAge(source, -60);
    ::chmod(QFile::encodeName(source).constData(), 0750);

    EXPECT_TRUE(updateFile(source, target, now, Texts));

    EXPECT_EQ(contents(target + QStringLiteral("app.so")), "new");
    EXPECT_EQ(contents(target + QStringLiteral("backup_04.03.2026_0905/app.so")), "old");
    const QFileInfo copied(target + QStringLiteral("app.so"));
    // The copy takes over the source's time. A later run then finds equal times and leaves the
    // file alone, the case the next test covers with -60 on both sides.
    EXPECT_EQ(copied.lastModified().toSecsSinceEpoch(), QFileInfo(source).lastModified().toSecsSinceEpoch());
    EXPECT_TRUE(copied.permissions() & QFile::ExeOwner) << "a program stays executable";
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u' ').toStdString();
}

TEST_F(FileCopierTest, TargetAsNewOrNewerIsLeftAloneWithoutBackup)
{
    // -60 equals the source's age and 0 is newer; neither may start a copy. Both files are written
    // anew in each round, so the second does not depend on the first.
    for (const int targetAge : {-60, 0}) {
        updatertest::writeFile(source, "new");
        updatertest::writeFile(target + QStringLiteral("app.so"), "kept");
        updatertest::setAge(source, -60);
        updatertest::setAge(target + QStringLiteral("app.so"), targetAge);
        EXPECT_FALSE(updateFile(source, target, now, Texts)) << targetAge;
        EXPECT_EQ(contents(target + QStringLiteral("app.so")), "kept");
        EXPECT_TRUE(QDir(target).entryList({QStringLiteral("backup_*")}, QDir::Dirs).isEmpty());
    }
}

TEST_F(FileCopierTest, MissingTargetIsCopiedWithoutBackup)
{
    updatertest::writeFile(source, "new");
    EXPECT_TRUE(updateFile(source, target, now, Texts));
    EXPECT_EQ(contents(target + QStringLiteral("app.so")), "new");
    // NoDotAndDotDot is needed because "." and ".." would otherwise be listed; an empty list means
    // that no backup folder was made, not even an empty one.
    EXPECT_TRUE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(FileCopierTest, SecondReplacementInOneMinuteKeepsBothOldFiles)
{
    updatertest::writeFile(target + QStringLiteral("app.so"), "v1");
    updatertest::setAge(target + QStringLiteral("app.so"), -3600);
    updatertest::writeFile(source, "v2");
    updatertest::setAge(source, -1800);
    ASSERT_TRUE(updateFile(source, target, now, Texts));
    // Writing the source again gives it the current time, newer than the -1800 the target took
    // over from v2, so a second replacement is due without setAge.
    updatertest::writeFile(source, "v3");
    ASSERT_TRUE(updateFile(source, target, now, Texts));
    EXPECT_EQ(contents(target + QStringLiteral("backup_04.03.2026_0905/app.so")), "v1");
    // Both runs use the same time and so the same backup folder. The name app.so is taken by v1
    // there, and v2 gets a number instead of overwriting it.
    EXPECT_EQ(contents(target + QStringLiteral("backup_04.03.2026_0905/app.so (2)")), "v2");
    EXPECT_EQ(contents(target + QStringLiteral("app.so")), "v3");
}

TEST_F(FileCopierTest, FailureNamesTheFileInQuotes)
{
    updatertest::writeFile(source, "new");
    const QString missing = m_dir.filePath(QStringLiteral("no-such-folder/"));
    try {
        updateFile(source, missing, now, Texts);
        FAIL() << "copying into a missing folder succeeded";
    } catch (const std::runtime_error &e) {
        // The message names the file that was to be written, the target folder plus the source's
        // file name, and not the source path.
        EXPECT_EQ(QString::fromStdString(e.what()), Texts.copyFailure + QStringLiteral("\"%1app.so\"").arg(missing));
    }
}

// A process killed anywhere in a replacement leaves the target old or new, never
// partial, and a new target always has its backup.
class FileCopierKillTest : public FileCopierTest, public ::testing::WithParamInterface<CopyStep>
{};

TEST_P(FileCopierKillTest, TargetIsOldOrNewWithItsBackup)
{
    const QByteArray oldBytes(3 << 20, 'o'); // several chunks
    // The new content differs in fill byte and is 17 bytes longer, 3145745 against 3145728, so a
    // cut or mixed file equals neither. The odd length also makes the last chunk an uneven one.
    const QByteArray newBytes((3 << 20) + 17, 'n');
    updatertest::writeFile(target + QStringLiteral("app.so"), oldBytes);
    updatertest::setAge(target + QStringLiteral("app.so"), -3600);
    updatertest::writeFile(source, newBytes);
    updatertest::setAge(source, -60);

    const CopyStep killAt = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or the remaining tests would run twice. It
    // leaves by _exit, which skips destructors, so its copy of m_dir does not delete the folder
    // the parent is about to examine.
    if (child == 0) {
        try {
            updateFile(source, target, now, Texts, [killAt](CopyStep step) {
                // SIGKILL cannot be caught, so no clean-up code of the copier runs. A step
                // reported several times, as for a file of several chunks, kills at its first
                // report.
                if (step == killAt)
                    ::raise(SIGKILL);
            });
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the step was reached: a child that finished or threw before it would have exited
    // with 0, and the checks below would say nothing about an interruption.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const QByteArray after = contents(target + QStringLiteral("app.so"));
    ASSERT_TRUE(after == oldBytes || after == newBytes) << "a partial target of " << after.size() << " bytes";
    const QString backup = target + QStringLiteral("backup_04.03.2026_0905/app.so");
    // Once the new bytes are in place, the backup is the only copy of the old ones, so it must
    // exist and be complete.
    if (after == newBytes) {
        EXPECT_EQ(contents(backup), oldBytes);
    }
    // With the old target still in place a backup may or may not exist yet, depending on the step;
    // if it does, half a file is not acceptable.
    if (QFileInfo::exists(backup)) {
        EXPECT_EQ(contents(backup), oldBytes) << "a backup is whole";
    }

    // the next run completes the replacement and clears what the killed one left
    EXPECT_EQ(updateFile(source, target, now, Texts), after == oldBytes);
    // Holds for both outcomes: an old target was replaced by this second run, and a new one was
    // left alone because its time equals the source's.
    EXPECT_EQ(contents(target + QStringLiteral("app.so")), newBytes);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u' ').toStdString();
}

// One test for each point of interruption: during the copying, with the temporary file complete,
// with the backup made, and after the replacement.
INSTANTIATE_TEST_SUITE_P(Steps, FileCopierKillTest,
                         ::testing::Values(CopyStep::ChunkWritten, CopyStep::TemporaryComplete, CopyStep::BackupMade,
                                           CopyStep::Replaced));

TEST(TrustedSource, FolderOrFileOthersMayWriteIsRefused)
{
    QTemporaryDir dir;
    const QString update = dir.filePath(QStringLiteral("update"));
    updatertest::writeFile(update + QStringLiteral("/Scripts/1.upd"), "x");
    updatertest::writeFile(update + QStringLiteral("/app"), "x");
    ::chmod(QFile::encodeName(update).constData(), 0755);
    ::chmod(QFile::encodeName(update + QStringLiteral("/Scripts")).constData(), 0755);
    ::chmod(QFile::encodeName(update + QStringLiteral("/Scripts/1.upd")).constData(), 0644);
    ::chmod(QFile::encodeName(update + QStringLiteral("/app")).constData(), 0755);
    // This update has no UDF folder. Naming it all the same shows that an absent subfolder is no
    // reason to refuse.
    const QStringList subFolders{QStringLiteral("Scripts"), QStringLiteral("UDF")};
    EXPECT_NO_THROW(updater::requireTrustedUpdate(update, subFolders));

    // Each case loosens one item: 0775 and 0664 add write permission for the group, 0757 for
    // everyone else. The restore mode is put back afterwards, so the next case has a single bad
    // item again.
    const struct
    {
        QString path;
        mode_t mode;
        mode_t restore;
    } cases[] = {{update, 0775, 0755},
                 {update + QStringLiteral("/Scripts"), 0757, 0755},
                 {update + QStringLiteral("/Scripts/1.upd"), 0664, 0644},
                 {update + QStringLiteral("/app"), 0757, 0755}};
    for (const auto &c : cases) {
        ::chmod(QFile::encodeName(c.path).constData(), c.mode);
        try {
            updater::requireTrustedUpdate(update, subFolders);
            ADD_FAILURE() << "accepted " << c.path.toStdString();
        } catch (const std::runtime_error &e) {
            // The quotes are part of the search because the update folder's path is also the
            // beginning of the other paths: "…/update" with its closing quote does not match
            // "…/update/app".
            EXPECT_NE(QString::fromStdString(e.what()).indexOf(QLatin1Char('"') + c.path + QLatin1Char('"')), -1)
                << e.what();
        }
        ::chmod(QFile::encodeName(c.path).constData(), c.restore);
    }
}

// A sound update folder inside a folder another user may write can be
// swapped between the check and the copy: every folder above it up to "/",
// along the path as given and the path its links lead to, must be ours or
// root's and writable by no one else unless sticky.
TEST(TrustedSource, AFolderAboveTheUpdateThatOthersMayChangeIsRefused)
{
    QTemporaryDir dir;
    // This extra level between the temporary folder and the update can change its mode and owner
    // while the update itself stays as it is.
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString update = open + QStringLiteral("/update");
    const QStringList subFolders{QStringLiteral("Scripts")};
    updatertest::writeFile(update + QStringLiteral("/Scripts/1.upd"), "x");
    for (const QString &path : {open, update, update + QStringLiteral("/Scripts")})
        ::chmod(QFile::encodeName(path).constData(), 0755);
    ::chmod(QFile::encodeName(update + QStringLiteral("/Scripts/1.upd")).constData(), 0644);
    // The starting point must be an empty list, which also requires the folders above dir, up to
    // the root, to pass. Whatever is listed later then comes from this test's own changes.
    EXPECT_EQ(updater::untrustedItems(update, subFolders), QStringList());

    const QString writable =
        QStringLiteral("Папку \"%1\", в которой лежит папка обновления, может изменять не только её владелец")
            .arg(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_EQ(updater::untrustedItems(update, subFolders), QStringList{writable});
    EXPECT_THROW(updater::requireTrustedUpdate(update, subFolders), std::runtime_error);
    ::chmod(QFile::encodeName(open).constData(), 0775);
    // Write permission for the group alone is enough, and gives the same text as 0777.
    EXPECT_EQ(updater::untrustedItems(update, subFolders), QStringList{writable});
    ::chmod(QFile::encodeName(open).constData(), 01777);
    // In a sticky folder an entry can be renamed or removed only by its owner, the folder's owner
    // or root, so others cannot swap the update although they may create files beside it.
    EXPECT_EQ(updater::untrustedItems(update, subFolders), QStringList()) << "a sticky folder, as /tmp";

    ::chmod(QFile::encodeName(open).constData(), 0755);
    // Giving a folder away takes root's rights; under an ordinary user the assertion ends the test
    // here. The mode is back at 0755, so the owner is the only objection left.
    ASSERT_EQ(::chown(QFile::encodeName(open).constData(), 65534, 65534), 0);
    EXPECT_EQ(updater::untrustedItems(update, subFolders),
              QStringList{QStringLiteral("Папка \"%1\", в которой лежит папка обновления, принадлежит другому "
                                         "пользователю")
                              .arg(open)});
    ::chown(QFile::encodeName(open).constData(), 0, 0);

    // Reached through a link: the folders along the link's own path and
    // along the path it leads to both count.
    const QString links = dir.filePath(QStringLiteral("links"));
    QDir().mkpath(links);
    ::chmod(QFile::encodeName(links).constData(), 0755);
    // QFile::link takes the file pointed to first and the link's own name second.
    ASSERT_TRUE(QFile::link(update, links + QStringLiteral("/update")));
    EXPECT_EQ(updater::untrustedItems(links + QStringLiteral("/update"), subFolders), QStringList());
    ::chmod(QFile::encodeName(links).constData(), 0777);
    // Only the folder holding the link is open to others now. Whoever can write there could point
    // the link elsewhere, even though the real path is in order.
    EXPECT_EQ(updater::untrustedItems(links + QStringLiteral("/update"), subFolders),
              QStringList{QStringLiteral("Папку \"%1\", в которой лежит папка обновления, может изменять не только её "
                                         "владелец")
                              .arg(links)});
    ::chmod(QFile::encodeName(links).constData(), 0755);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // The reverse case: the link's folder is closed and the real one open. The message names the
    // real folder, although the update was given by its link.
    EXPECT_EQ(updater::untrustedItems(links + QStringLiteral("/update"), subFolders), QStringList{writable});
    ::chmod(QFile::encodeName(open).constData(), 0755);
}

TEST(TrustedSource, ForeignOwnersPipesAndLinksOutOfTheFolderAreRefusedTogether)
{
    QTemporaryDir dir;
    const QString update = dir.filePath(QStringLiteral("update"));
    const QStringList subFolders{QStringLiteral("Scripts"), QStringLiteral("UDF")};
    updatertest::writeFile(update + QStringLiteral("/Scripts/1.upd"), "x");
    updatertest::writeFile(update + QStringLiteral("/app"), "x");
    // Lies beside the update folder and not in it, as the target for a link that leads out.
    updatertest::writeFile(dir.filePath(QStringLiteral("elsewhere")), "x");
    for (const QString &path : {update, update + QStringLiteral("/Scripts")})
        ::chmod(QFile::encodeName(path).constData(), 0755);
    ASSERT_TRUE(QFile::link(update + QStringLiteral("/app"), update + QStringLiteral("/Scripts/inside.upd")));
    EXPECT_EQ(updater::untrustedItems(update, subFolders), QStringList()) << "a link inside the folder is its target";

    const auto path = [&](const char *relative) { return update + QLatin1Char('/') + QLatin1String(relative); };
    ASSERT_EQ(::chown(QFile::encodeName(path("Scripts/1.upd")).constData(), 65534, 65534), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), path("Scripts/out.upd")));
    // A link to nothing is reported as leading out of the folder, judged by where it points and
    // not by whether something is there.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere"), path("dangling")));
    QDir().mkpath(path("UDF"));
    ASSERT_EQ(::chown(QFile::encodeName(path("UDF")).constData(), 65534, 65534), 0);
    // Written by the test itself, so it has the right owner and does not appear in the list; only
    // the UDF folder around it does.
    updatertest::writeFile(path("UDF/lib.so"), "x");
    // The order counts: first the entries directly in the update folder, then those of Scripts,
    // then UDF, following subFolders. All five come from one call, so a user can put everything
    // right in one go.
    const QStringList expected{
        QStringLiteral("Ссылка \"%1\" ведёт за пределы папки обновления").arg(path("dangling")),
        QStringLiteral("\"%1\" не является обычным файлом").arg(path("pipe")),
        QStringLiteral("Файл обновления \"%1\" принадлежит другому пользователю").arg(path("Scripts/1.upd")),
        QStringLiteral("Ссылка \"%1\" ведёт за пределы папки обновления").arg(path("Scripts/out.upd")),
        QStringLiteral("Папка обновления \"%1\" принадлежит другому пользователю").arg(path("UDF"))};
    EXPECT_EQ(updater::untrustedItems(update, subFolders), expected);

    // With the update folder itself in foreign hands, the list has that one entry. The five items
    // inside are still there but are no longer listed.
    ASSERT_EQ(::chown(QFile::encodeName(update).constData(), 65534, 65534), 0);
    EXPECT_EQ(updater::untrustedItems(update, subFolders),
              QStringList{QStringLiteral("Папка обновления \"%1\" принадлежит другому пользователю").arg(update)});
    ::chown(QFile::encodeName(update).constData(), 0, 0);
}

} // namespace
