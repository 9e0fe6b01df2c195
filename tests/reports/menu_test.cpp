// Report menus built from modules in memory: the items and codes a module
// gives, removal, copying and the recent reports of the main window's menu.
#include "platform/report/module.h"
#include "reports/menu_generator.h"
#include "reports/report_cache.h"
#include "reports/report_crc.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The components go in as raw XML, so a caller has to pass well-formed elements; the order it
// gives them in is the order the report codes count from.
QByteArray moduleBody(const QString &components)
{
    return (QStringLiteral("<module version=\"1\">") + components + QStringLiteral("</module>")).toUtf8();
}

// The title is put in last, so a percent sign in it is not taken for a placeholder. Nothing is
// escaped, so name and title must hold no quotes or angle brackets. In the cases below tag 1 marks
// a dialog and tag 2 a printed report.
QString rep(const QString &name, int tag, const QString &title)
{
    return QStringLiteral("<report name=\"%1\" tag=\"%2\" title=\"%3\"/>").arg(name).arg(tag).arg(title);
}

// "caption=Tag/Hint" of each item, sub menus as "caption[...]".
QString describe(QWidget *menu)
{
    // An item without the tag or hint property reads as 0 and an empty string, so a hand-made item
    // comes out as "caption=0/".
    QStringList parts;
    for (QAction *item : menu->actions()) {
        if (item->menu())
            parts << item->text() + QLatin1Char('[') + describe(item->menu()) + QLatin1Char(']');
        else
            parts << QStringLiteral("%1=%2/%3")
                         .arg(item->text())
                         .arg(item->property(shell::kTagProperty).toInt())
                         .arg(item->property(shell::kHintProperty).toString());
    }
    return parts.join(QLatin1Char(' '));
}

TEST(ReportCrcTest, TheCatalogueChecksumOfKnownFiles)
{
    QTemporaryDir dir;
    // 40960 bytes are 160 full runs of the values 0 to 255, so every byte value goes through the
    // checksum.
    QByteArray counting(40960, 0);
    for (int i = 0; i < counting.size(); ++i)
        counting[i] = char(i % 256);
    const struct
    {
        QByteArray bytes;
        // The expected values are CRC-32 without the final inversion, read as a signed number. The
        // usual result for "123456789" is 0xCBF43926; its complement 0x340BC6D9 is 873187033.
        // Empty input leaves the starting register of all ones, which is -1.
        qint32 crc;
    } cases[] = {{QByteArray(), -1},
                 {QByteArray("123456789"), 873187033},
                 {QByteArray(16384, 0), 1420504441},
                 {counting, 1024028400}};
    for (const auto &c : cases) {
        // Each pass rewrites the same file. Truncate drops the bytes of the pass before, and the
        // close puts the buffered bytes on disk before the checksum opens the file by its path.
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(reports::ReportFileCRC32(path), c.crc) << c.bytes.size();
        EXPECT_EQ(reports::reportCrc32(c.bytes), c.crc) << c.bytes.size();
    }
}

TEST(ReportCacheTest, OnlyPlainNamesAndAFolderOfOurOwn)
{
    // Two dots are refused anywhere in the name, not just as a path step: "x..xml" fails as
    // "../x.xml" does. Both kinds of slash, control characters and the empty name fail as well.
    for (const char *bad : {"", "..", "../x.xml", "a/b.xml", "a\\b.xml", "x..xml", "tab\t.xml", "nl\n"})
        EXPECT_FALSE(reports::ReportCache::isPlainFileName(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"firm_list.xml", "Отчёт 1.dfm", ".hidden"})
        EXPECT_TRUE(reports::ReportCache::isPlainFileName(QString::fromUtf8(good))) << good;

    QTemporaryDir dir;
    // Neither "cache" nor "Reports" exists yet, so the constructor has to make both levels, the
    // last one open to its owner alone.
    const QString made = dir.filePath(QStringLiteral("cache/Reports"));
    reports::ReportCache cache(made);
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_THROW((void)cache.pathOf(QStringLiteral("../escape.xml")), std::exception);

    // A folder that already exists is checked, not repaired. Mode 0777 is refused, and so is 0720,
    // where only the group may write besides the owner.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0777), 0);
    EXPECT_THROW(reports::ReportCache{made}, std::exception);
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0720), 0);
    EXPECT_THROW(reports::ReportCache{made}, std::exception);
}

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override { generator = std::make_unique<reports::TMenuGenerator>(dir.path()); }

    // The module is gone when this returns, so an item can keep only what was copied into its
    // properties: the row's tag and the report code.
    void add(const QString &components, int tag, const QString &path = QString())
    {
        report::Module module;
        module.load(moduleBody(components));
        generator->AddModuleReportsToMenu(module, &menu, {}, tag, path);
    }

    QTemporaryDir dir;
    std::unique_ptr<reports::TMenuGenerator> generator;
    QMenu menu;
};

// A code has two halves: the position of the dialog among the module's components, then that of
// the printed report, both from 0, with FF for no dialog. In the second case P1, D and P2 stand at
// 0, 1 and 2, so the dialog's own item is 0102 and P1 gives 0100. A cross builder takes a position
// too, hence 0002 for both items of the third case. New items go in at the front, so captions come
// out in reverse.
TEST_F(MenuTest, EachKindOfModuleGivesItsItemsAndCodes)
{
    const struct
    {
        const char *name;
        QString components;
        QString path;
        QString items;
    } cases[] = {
        {"a dialog and three titled printed reports",
         rep("D", 1, "Продажи") + rep("P1", 2, "По дням") + rep("P2", 2, "По товарам") + rep("P3", 2, "По клиентам"),
         QString(), "Продажи[По клиентам=7/0003 По товарам=7/0002 По дням=7/0001]"},
        {"an untitled printed report ends the dialog's items",
         rep("P1", 2, "Первый") + rep("D", 1, "Остатки") + rep("P2", 2, "") + rep("P3", 2, "Третий"), QString(),
         "Остатки=7/0102 Остатки[Первый=7/0100]"},
        {"a cross builder runs whatever printed report named the item",
         rep("D", 1, "Свод") + rep("P1", 2, "Итог") + QStringLiteral("<cross name=\"X\"/>") + rep("P2", 2, "Детали"),
         QString(), "Свод[Детали=7/0002 Итог=7/0002]"},
        {"printed reports only", rep("P1", 2, "Один") + rep("P2", 2, "Два"), QString(), "Два=7/FF01 Один=7/FF00"},
        {"a dialog alone runs itself", rep("D", 1, "Диалог"), QStringLiteral("Сервис\\"), "Сервис[Диалог=7/FF00]"},
    };
    for (const auto &c : cases) {
        menu.clear();
        // Clearing the menu removes actions but leaves submenus that are its children alive, and a
        // submenu left from the case before could be taken up again.
        for (QMenu *sub : menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            delete sub;
        add(c.components, 7, c.path);
        EXPECT_EQ(describe(&menu), c.items) << c.name;
    }
}

TEST_F(MenuTest, RowsOfOneRootShareASubmenuAndRemovalKeepsHandMadeItems)
{
    // Neither of these comes from a report: one item has no tag, and the separator is tagged -1.
    // The separator has no caption, so it is described as "=-1/".
    QAction *own = menu.addAction(QStringLiteral("Своё"));
    auto *mark = new QAction(&menu);
    mark->setSeparator(true);
    mark->setProperty(shell::kTagProperty, -1);
    menu.addAction(mark);
    add(rep("P", 2, "Первый"), 1, QStringLiteral("Склад\\"));
    add(rep("P", 2, "Второй"), 2, QStringLiteral("Склад\\"));
    add(rep("P", 2, "Верхний"), 3);
    EXPECT_EQ(describe(&menu), QStringLiteral("Верхний=3/FF00 Своё=0/ =-1/ Склад[Второй=2/FF00 Первый=1/FF00]"));

    // Only the report items go, those inside submenus included. The emptied submenu stays as
    // "Склад[]".
    generator->RemoveReportItems(&menu);
    EXPECT_EQ(describe(&menu), QStringLiteral("Своё=0/ =-1/ Склад[]"));
    EXPECT_EQ(menu.actions().first(), own);
    // A rebuild finds the submenu again.
    add(rep("P", 2, "Первый"), 1, QStringLiteral("Склад\\"));
    EXPECT_EQ(describe(&menu), QStringLiteral("Своё=0/ =-1/ Склад[Первый=1/FF00]"));
}

TEST_F(MenuTest, ACopyCarriesCaptionsTagsAndCodesAndReplacesTheLastCopy)
{
    add(rep("P", 2, "Первый"), 1, QStringLiteral("Склад\\"));
    add(rep("P", 2, "Верхний"), 3);
    QMenu copy;
    // This item was never in the source menu, so it must be gone after the first copy. The second
    // copy shows that items do not pile up.
    copy.addAction(QStringLiteral("старое"));
    generator->CopyReportMenu(&menu, &copy);
    EXPECT_EQ(describe(&copy), describe(&menu));
    generator->CopyReportMenu(&menu, &copy);
    EXPECT_EQ(describe(&copy), describe(&menu));
}

TEST_F(MenuTest, SortingByTagKeepsEqualTagsInOrder)
{
    // Both "б1" and "б2" have tag 2, and only a stable sort is sure to leave them in the order
    // they were added.
    for (const auto &[text, tag] : std::vector<std::pair<QString, int>>{{"в", 3}, {"а", 1}, {"б1", 2}, {"б2", 2}}) {
        QAction *a = menu.addAction(text);
        a->setProperty(shell::kTagProperty, tag);
    }
    reports::TMenuGenerator::SortMenuItemsByTag(&menu);
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"а", "б1", "б2", "в"}));
}

} // namespace
