/*
 * Drives the update window through its child widgets and checks what it shows, what it writes to
 * its settings file and what it reports. The fixture keeps the settings file and the log in a
 * temporary folder, and makeForm() sends the form's messages into a list for comparison. The last
 * tests call loadSettings and settingsFilePath directly, on files and folders whose permissions
 * they set first.
 */
#include "updater/update_form.h"
#include "updater/update_settings.h"

#include "tests/updater/update_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using updater::TUpdateForm;

class UpdateFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ini = m_dir.filePath(QStringLiteral("updater.ini"));
        options.executorPath = updatertest::executorPath();
        options.logFilePath = m_dir.filePath(QStringLiteral("updater.upd"));
    }
    std::unique_ptr<TUpdateForm> makeForm()
    {
        auto form = std::make_unique<TUpdateForm>(ini, options);
        // The handler writes to the fixture, so a form must not outlive it; the tests hold theirs
        // in local pointers. The prefix E: or I: keeps the kind of message in the compared text.
        form->setMessageHandler([this](TUpdateForm::MessageKind kind, const QString &text) {
            messages << (kind == TUpdateForm::MessageKind::Error ? QStringLiteral("E:") : QStringLiteral("I:")) + text;
        });
        return form;
    }
    // Looks the field up by its object name and gives null when there is none, so renaming a
    // widget in the form breaks these tests.
    QLineEdit *edit(TUpdateForm &form, const char *name) { return form.findChild<QLineEdit *>(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QString ini;
    updater::UpdateOptions options;
    QStringList messages;
};

TEST_F(UpdateFormTest, PathsComeFromTheSettingsFileAndGoBackOnClose)
{
    {
        // The inner block matters: QSettings writes its values out when it is destroyed, and the
        // form must find them in the file.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Main/BasePath"), QStringLiteral("/data/ЗИР.fdb"));
        s.setValue(QStringLiteral("Main/UpdatePath"), QStringLiteral("/media/update"));
        s.setValue(QStringLiteral("Admin/Password"), QStringLiteral("kept"));
    }
    auto form = makeForm();
    ASSERT_TRUE(edit(*form, "BasePathE") && edit(*form, "SourcePathE") && edit(*form, "FireBirdPathE")
                && edit(*form, "instDirE"));
    EXPECT_EQ(edit(*form, "BasePathE")->text(), QStringLiteral("/data/ЗИР.fdb"));
    EXPECT_EQ(edit(*form, "SourcePathE")->text(), QStringLiteral("/media/update"));
    EXPECT_EQ(edit(*form, "FireBirdPathE")->text(), QString());
    edit(*form, "instDirE")->setText(QStringLiteral("/opt/zir"));
    // Destroying the form is what saves the paths, so it has to come before the file is read
    // again.
    form.reset();

    const QSettings s(ini, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Main/InstDir")).toString(), QStringLiteral("/opt/zir"));
    EXPECT_EQ(s.value(QStringLiteral("Main/BasePath")).toString(), QStringLiteral("/data/ЗИР.fdb"));
    // The password is not among the form's fields, and saving the paths must leave it in place.
    EXPECT_EQ(s.value(QStringLiteral("Admin/Password")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(QFile::permissions(ini) & (QFile::ReadGroup | QFile::ReadOther), 0) << "the file may hold a password";
}

TEST_F(UpdateFormTest, MissingSettingsFileGivesEmptyPathsAndIsWrittenOnClose)
{
    auto form = makeForm();
    EXPECT_EQ(edit(*form, "BasePathE")->text(), QString());
    form.reset();
    EXPECT_TRUE(QFile::exists(ini));
}

TEST_F(UpdateFormTest, RunEndsWithTheVerdictAndAFailureWithItsCauseFirst)
{
    auto form = makeForm();
    // With all four paths empty there is nothing to do, and such a run counts as a success.
    form->findChild<QToolButton *>(QStringLiteral("UpdateBtn"))->click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Обновление завершено"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("I:Обновление завершено успешено")});

    messages.clear();
    const QString update = m_dir.filePath(QStringLiteral("update"));
    // Writing a file creates the folder as well. Mode 0777 then lets any user change it, which is
    // the reason the run is refused.
    updatertest::writeFile(update + QStringLiteral("/x"), "x");
    ::chmod(QFile::encodeName(update).constData(), 0777);
    edit(*form, "SourcePathE")->setText(update);
    edit(*form, "instDirE")->setText(m_dir.filePath(QStringLiteral("inst")));
    form->findChild<QToolButton *>(QStringLiteral("UpdateBtn"))->click();
    // One error box: the cause first, the verdict after it; the title says it failed. The box lists what was
    // refused.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("E:Обновление не выполняется"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Папку обновления \"%1\" может изменять").arg(update)))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\n\nОбновление завершено с ошибкой!!!")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Обновление завершено с ошибкой"));
}

TEST_F(UpdateFormTest, WindowIsNotResizable)
{
    auto form = makeForm();
    form->show();
    // Equal minimum and maximum sizes leave the window no room to be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->findChild<QToolButton *>(QStringLiteral("CloseBtn"))->toolTip(), QStringLiteral("Закрыть"));
}

TEST(UpdateSettings, PasswordIsTakenOnlyFromAFileOthersCannotRead)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("updater.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Admin/Password"), QStringLiteral("secret"));
        s.setValue(QStringLiteral("Admin/User"), QStringLiteral("UPDADMIN"));
    }
    ::chmod(QFile::encodeName(ini).constData(), 0644);
    // With mode 0644 others can read the file, so the password is dropped and the flag tells of
    // it. The same file with mode 0600 gives the password, which shows that the permissions alone
    // decide.
    updater::UpdateSettings loose = updater::loadSettings(ini);
    EXPECT_TRUE(loose.passwordIgnored);
    EXPECT_EQ(loose.adminPassword, QString());
    ::chmod(QFile::encodeName(ini).constData(), 0600);
    updater::UpdateSettings tight = updater::loadSettings(ini);
    EXPECT_FALSE(tight.passwordIgnored);
    EXPECT_EQ(tight.adminPassword, QStringLiteral("secret"));
    EXPECT_EQ(tight.adminUser, QStringLiteral("UPDADMIN"));
}

TEST(UpdateSettings, FileIsReadAndWrittenAtTheSamePlace)
{
    QTemporaryDir dir;
    // The file does not exist yet, and the path is still the one beside the program.
    EXPECT_EQ(updater::settingsFilePath(dir.path()), dir.filePath(QStringLiteral("updater.ini")));
    const QString readOnly = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(readOnly);
    // Has to be written before the folder becomes read-only. The write permission is given back at
    // the end so that QTemporaryDir can delete the folder.
    updatertest::writeFile(readOnly + QStringLiteral("/updater.ini"), "[Main]\n");
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    EXPECT_EQ(updater::settingsFilePath(readOnly), readOnly + QStringLiteral("/updater.ini"))
        << "an existing file beside the program is used even where the folder is read-only";
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

} // namespace
