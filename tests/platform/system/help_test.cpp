#include "platform/system/help.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::setHelpFolder(dir.path());
        sys::setHelpOpener([this](const QUrl &url) {
            opened.append(url.toLocalFile());
            return true;
        });
    }
    void TearDown() override
    {
        sys::setHelpFolder(QString());
        sys::setHelpOpener(nullptr);
    }

    QTemporaryDir dir;
    QStringList opened;
};

} // namespace

TEST_F(HelpTest, WithoutPagesEveryCommandDoesNothing)
{
    EXPECT_EQ(sys::CallHtmlHelp(sys::kHelpContents, 0), 0);
    EXPECT_EQ(sys::CallHtmlHelp(sys::kHelpContext, 2001), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HelpTest, TopicsOpenTheirPageOrTheContents)
{
    touch(dir.filePath(QStringLiteral("index.html")));
    touch(dir.filePath(QStringLiteral("topic-2001.html")));
    EXPECT_EQ(sys::CallHtmlHelp(sys::kHelpContext, 2001), 1);
    EXPECT_EQ(sys::CallHtmlHelp(sys::kHelpContext, 7), 1);
    EXPECT_EQ(sys::CallHtmlHelp(sys::kHelpContents, 0), 1);
    EXPECT_EQ(sys::CallHtmlHelp(99, 0), 0);
    EXPECT_EQ(opened,
              (QStringList{dir.filePath(QStringLiteral("topic-2001.html")), dir.filePath(QStringLiteral("index.html")),
                           dir.filePath(QStringLiteral("index.html"))}));
}

TEST(HelpFolderTest, IsNamedAfterTheProgramBesideIt)
{
    EXPECT_TRUE(sys::helpFolder().endsWith(QStringLiteral("/platform_system_test-help")))
        << sys::helpFolder().toStdString();
}
