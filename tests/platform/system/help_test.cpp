/*
 * Checks the help calls in two ways. The fixture points the help folder at a temporary one and
 * records the opened pages in place of showing them; the later tests inspect the real help pages
 * on disk for missing files and broken links.
 */
#include "platform/system/help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    // A fatal assertion needs a function returning void, and it leaves only this function, not the
    // test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::setHelpFolder(dir.path());
        // The opener notes the local path and reports success, so no browser starts and the tests
        // can compare paths.
        sys::setHelpOpener([this](const QUrl &url) {
            opened.append(url.toLocalFile());
            return true;
        });
    }
    void TearDown() override
    {
        // The folder and the opener outlive the fixture, and the opener holds its this pointer, so
        // both are reset before it is destroyed.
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
    // Topic 7 has no page, so the contents open in its place and the call still returns 1. An
    // unknown command such as 99 opens nothing.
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

namespace {

QStringList helpLinks(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList links;
    // A link with a # part does not match, because the closing quote must follow the page name
    // directly.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)\""));
    for (const QRegularExpressionMatch &m : href.globalMatch(QString::fromUtf8(file.readAll())))
        links << m.captured(1);
    return links;
}

} // namespace

// The programs' own pages: the contents links every page there is, and
// every page exists and leads back to the contents.
TEST(HelpPagesTest, TheContentsAndThePagesLinkEachOther)
{
    for (const char *folderName : {ERP_ERPDESK_HELP, ERP_ASSETDESK_HELP}) {
        const QDir folder(QString::fromUtf8(folderName));
        SCOPED_TRACE(folder.path().toStdString());
        const QStringList linked = helpLinks(folder.filePath(QStringLiteral("index.html")));
        // An unreadable contents page also gives an empty list, so without this check the loop
        // below would pass with nothing tested.
        ASSERT_FALSE(linked.isEmpty());
        for (const QString &link : linked) {
            SCOPED_TRACE(link.toStdString());
            ASSERT_TRUE(QFileInfo::exists(folder.filePath(link)));
            EXPECT_TRUE(helpLinks(folder.filePath(link)).contains(QStringLiteral("index.html")));
        }
        // This is the opposite direction: a topic page on disk that the contents do not link would
        // be out of reach for the reader.
        const QStringList pages = folder.entryList({QStringLiteral("topic-*.html")}, QDir::Files);
        for (const QString &page : pages)
            EXPECT_TRUE(linked.contains(page)) << page.toStdString() << " is in no contents";
    }
}

TEST(HelpPagesTest, TheJournalsAndTheNamedWindowsHaveTheirPages)
{
    const QDir folder(QString::fromUtf8(ERP_ERPDESK_HELP));
    for (int topic :
         {1001, 1002, 2001, 1003, 1007, 1053, 1011, 1062, 1032, 1057, 28445, 1593, 1067, 1082, 1084, 1085, 1066, 1068})
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("topic-%1.html").arg(topic)))) << topic;
}
