/*
 * Saves grid layouts and window sizes into a tree of XmlNode objects, turns the tree into text and
 * back, and checks that nothing is lost or doubled on the way. A sample grid set apart from the
 * defaults feeds the round trip and the check that an empty node changes nothing. The other tests
 * build small nodes by hand to pin how absent switches, short style strings and malformed input
 * are read.
 */
#include "controls/layout_store.h"
#include "controls/xml_node.h"

#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace controls;

namespace {

// RowSelect is true and ColLines false here, the reverse of what a load gives a missing switch, so
// a switch lost on the way shows up as a difference.
GridLayoutDesc sampleGrid()
{
    GridLayoutDesc g;
    TKivColumnDesc name;
    name.FieldName = QStringLiteral("NAME");
    name.Width = 120;
    name.TitleCaption = QStringLiteral("Наименование");
    name.PickList = {QStringLiteral("да"), QStringLiteral("нет")};
    name.Kind = ColumnKind::PickList;
    name.Context = QStringLiteral("Other.ctx");
    TKivColumnDesc sum;
    sum.FieldName = QStringLiteral("SUMMA");
    sum.Alignment = ColumnAlignment::Right;
    sum.DisplayFormat = QStringLiteral("# ##0.00");
    sum.Visible = false;
    g.Columns = {name, sum};
    TKivDrawConditionDesc rule;
    rule.Condition = QStringLiteral("SUMMA < 0");
    rule.BackGround = -2147483643; // a system colour, stored signed
    rule.DefaultBackGround = false;
    rule.Comment = QStringLiteral("Минус");
    rule.Font.bold = rule.Font.underline = true;
    g.DrawConditions = {rule};
    // SaveGridLayout writes no GRIDFONT node while ParentFont is true, so the font below can be
    // stored only with false.
    g.ParentFont = false;
    g.Font.name = QStringLiteral("Arial");
    g.Font.size = 10;
    g.RowSelect = true;
    g.ColLines = false;
    return g;
}

} // namespace

TEST(LayoutStoreTest, SavesIdenticallyTwiceAndLoadsBack)
{
    XmlNode root(QStringLiteral("FORM"));
    const GridLayoutDesc grid = sampleGrid();
    SaveGridLayoutNode(root, grid, nullptr, QStringLiteral("Grid1"));
    SaveFormSize(root, QRect(10, 20, 300, 200));
    const QByteArray once = root.toXml();
    // The second save has to replace the nodes of the first: appending would leave four children
    // under the root instead of two and change the text.
    SaveGridLayoutNode(root, grid, nullptr, QStringLiteral("Grid1"));
    SaveFormSize(root, QRect(10, 20, 300, 200));
    EXPECT_EQ(root.toXml(), once);
    EXPECT_EQ(root.childCount(), 2);

    // stored as Windows-1251 text with its declaration
    EXPECT_TRUE(once.startsWith("<?xml version=\"1.0\" encoding=\"Win1251\"?>"));
    EXPECT_TRUE(once.contains("\xcd\xe0\xe8\xec\xe5\xed\xee\xe2\xe0\xed\xe8\xe5")); // Наименование
    const std::unique_ptr<XmlNode> read = XmlNode::fromXml(once);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toXml(), once);

    GridLayoutDesc loaded;
    LoadGridLayoutNode(*read, loaded, nullptr, QStringLiteral("Grid1"));
    EXPECT_EQ(loaded, grid);
    QRect size;
    LoadFormSize(*read, size);
    EXPECT_EQ(size, QRect(10, 20, 300, 200));
}

TEST(LayoutStoreTest, NodeNeverStoredKeepsTheGridsSwitches)
{
    // a window whose grid edits its lines in place has search off; with no stored layout it stays so
    for (const bool search : {false, true}) {
        // IncSearch reads as true when it is missing, so the pass with false is the one that
        // catches a load resetting the grid from an empty node.
        GridLayoutDesc g = sampleGrid();
        g.ParentFont = true;
        g.IncSearch = search;
        const GridLayoutDesc before = g;
        LoadGridLayout(XmlNode(QStringLiteral("Grid1")), g, nullptr);
        EXPECT_EQ(g, before) << search;
    }
    GridLayoutDesc g = sampleGrid();
    g.ParentFont = true;
    XmlNode saved(QStringLiteral("Grid1"));
    SaveGridLayout(saved, g, nullptr);
    EXPECT_EQ(saved.find(QStringLiteral("GRIDFONT")), nullptr);
}

TEST(LayoutStoreTest, StoredLayoutMissingASwitchTakesItsDefault)
{
    // a layout stored by an older version may lack some switches: those read as their defaults
    const struct
    {
        const char *present;
        bool GridLayoutDesc::*missing;
        bool expected;
    } cases[] = {
        {"RowSelect", &GridLayoutDesc::IncSearch, true},  {"RowSelect", &GridLayoutDesc::ShowZeroes, true},
        {"IncSearch", &GridLayoutDesc::RowSelect, false}, {"IncSearch", &GridLayoutDesc::AlwaysShowSelection, false},
        {"IncSearch", &GridLayoutDesc::RowLines, true},   {"IncSearch", &GridLayoutDesc::ColLines, true},
    };
    for (const auto &c : cases) {
        GridLayoutDesc g;
        // The switch starts opposite to the expected value, so only an assignment by the load can
        // pass. In the first case IncSearch starts false, the node holds just RowSelect=0, and
        // IncSearch must come out true. The one stored value matters too: an empty node would
        // leave the grid as it was.
        g.*c.missing = !c.expected;
        XmlNode node(QStringLiteral("Grid1"));
        WriteXmlInt(node, QString::fromLatin1(c.present), 0);
        LoadGridLayout(node, g, nullptr);
        EXPECT_EQ(g.*c.missing, c.expected) << c.present;
    }
}

TEST(LayoutStoreTest, FontStylesAndBadNumbers)
{
    const std::pair<const char *, const char *> styles[] = {
        {"1010", "1010"}, {"01", "0100"}, {"", "0000"}, {"1111", "1111"}};
    // Text shorter than four places is filled up on the right with zeros: 01 sets the second place
    // and comes back as 0100.
    for (const auto &[text, expected] : styles) {
        FontDesc f;
        StrToFontStyle(QString::fromLatin1(text), f);
        EXPECT_EQ(FontStyleToStr(f), QString::fromLatin1(expected)) << text;
    }

    XmlNode n(QStringLiteral("Grid1"));
    WriteXmlString(n, QStringLiteral("RowSelect"), QStringLiteral("x"));
    GridLayoutDesc g;
    // A value that is present but not a number throws; the fallback given to ReadXmlInt stands in
    // for an absent name.
    EXPECT_THROW(LoadGridLayout(n, g, nullptr), std::invalid_argument);
    EXPECT_EQ(ReadXmlInt(n, QStringLiteral("None"), 5), 5);

    EXPECT_EQ(XmlNode::fromXml("<a><b></a>"), nullptr);
}
