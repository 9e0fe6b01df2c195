/*
 * Checks the RTF reader and writer alone, then the edit control with its formatting panel, then
 * the edit bound to BLOB columns of a database table. Documents are compared through runsOf, which
 * flattens a QTextDocument to a string, so most expected texts are in that notation. The control
 * tests load text with readRtf straight into the edit's document. The database tests send it
 * through Post, Close and Open and compare what comes back. The last test installs its own
 * answerer in the shared dialog service and has to take it out again before it returns.
 */
#include "controls/ob_db_rich_edit.h"
#include "controls/ob_rich_edit_panel.h"
#include "controls/rtf_document.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// A document as runs of (text, format) so two documents compare by what a
// reader sees, whatever fragments Qt split them into.
QString runsOf(const QTextDocument &doc)
{
    QStringList runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Starts empty for every paragraph. A key carried over from the paragraph before would
        // make the first fragment join the ¶ entry instead of opening a run of its own.
        QString previous;
        QString text;
        const auto align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        runs << QStringLiteral("¶%1").arg(align == Qt::AlignRight     ? "r"
                                          : align == Qt::AlignHCenter ? "c"
                                          : align == Qt::AlignJustify ? "j"
                                                                      : "l");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString key;
            if (f.fontWeight() >= QFont::Bold)
                key += 'b';
            if (f.fontItalic())
                key += 'i';
            if (f.fontUnderline())
                key += 'u';
            if (f.fontStrikeOut())
                key += 's';
            // The size is added unconditionally, so a key is never empty and the first fragment
            // always differs from the empty previous key.
            key += QString::number(f.fontPointSize());
            // Colour appears only when the property is set. Text after \cf0 must therefore have no
            // foreground at all; explicit black would show as 12#000000 and fail the comparison.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                key += f.foreground().color().name();
            // Qt may split text at properties this key leaves out, such as the font family; equal
            // neighbours are joined so that such splits do not show.
            if (key == previous) {
                runs.last() += it.fragment().text();
            } else {
                runs << key + ':' + it.fragment().text();
                previous = key;
            }
        }
    }
    return runs.join(QLatin1Char('|'));
}

// Reads into a throwaway document. The completeness flag is passed on only when the caller asks
// for it.
QString read(const QByteArray &rtf, bool *complete = nullptr)
{
    QTextDocument doc;
    const RtfReadResult r = readRtf(rtf, doc);
    if (complete)
        *complete = r.complete;
    return runsOf(doc);
}

// Common start of the test texts: one Cyrillic font, and a colour table whose entry 0 is empty and
// entry 1 is red. The outer group is left open, so each text must supply the last closing brace.
const QByteArray Header = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;}";

} // namespace

TEST(RtfDocumentTest, StoredTextsReadToTheirTextAndFormatsAndWriteBackEqual)
{
    const struct
    {
        QByteArray rtf;
        QString runs;
    } cases[] = {
        {Header + "\\fs20 plain \\b bold\\b0  \\i it\\i0  \\ul under\\ulnone  \\strike st\\strike0}",
         "¶l|10:plain |b10:bold|10: |i10:it|10: |u10:under|10: |s10:st"},
        {Header + "\\fs24 {\\fs40 big}\\cf1 red\\cf0 x}", "¶l|20:big|12#ff0000:red|12:x"},
        {Header + "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "¶l|12:Привет"},
        {Header + "\xcf\xf0\xe8\xe2\xe5\xf2}", "¶l|12:Привет"},
        {Header + "\\uc1\\u8364?\\u-3937? \\uc2\\u1046??x}", QStringLiteral("¶l|12:€\uF09F Жx")},
        {Header + "\\pard\\qc one\\par\\pard\\qr two\\par three\\line four\\tab five}",
         QStringLiteral("¶c|12:one|¶r|12:two|¶r|12:three\u2028four\tfive")},
        {Header + "{\\*\\generator Writer 1.0;}{\\stylesheet{\\s0 Normal;}}text}", "¶l|12:text"},
        {"{\\rtf1\\ansi a\\{b\\}c\\\\d}", "¶l|12:a{b}c\\d"},
    };
    for (const auto &c : cases) {
        bool complete = false;
        EXPECT_EQ(read(c.rtf, &complete), c.runs) << c.rtf.constData();
        EXPECT_TRUE(complete) << c.rtf.constData();
        QTextDocument doc;
        readRtf(c.rtf, doc);
        const QByteArray written = writeRtf(doc);
        EXPECT_TRUE(written.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl"));
        // Cyrillic has to leave the writer as escapes for this to hold. The uchar cast matters
        // where char is signed: 0xCF would be negative there and pass the comparison.
        for (const char byte : written)
            ASSERT_LT(uchar(byte), 0x80) << "the writer's output is 7-bit";
        // Only the visible runs must survive the round trip. The bytes may differ from the source,
        // because the writer chooses its own header and control words.
        EXPECT_EQ(read(written), c.runs) << written.constData();
    }
}

// Pictures, tables, fields and nested picture groups must clear the complete flag, while the text
// around them is still delivered.
TEST(RtfDocumentTest, ContentOutsideTheSubsetIsReportedAndTheRestShown)
{
    const QByteArray cases[] = {
        Header + "before{\\pict\\pngblip 89504e47}after}",
        Header + "\\trowd\\cellx1000 a\\cell\\row}",
        Header + "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
        Header + "{\\*\\shppict{\\pict 00}}x}",
    };
    for (const QByteArray &rtf : cases) {
        bool complete = true;
        const QString runs = read(rtf, &complete);
        EXPECT_FALSE(complete) << rtf.constData();
        EXPECT_FALSE(runs.contains("89504e47")) << "picture data is not text";
    }
    // Text on both sides of the dropped picture has the same format, so it ends up in one run.
    EXPECT_TRUE(read(cases[0]).endsWith("12:beforeafter"));
    // Of a field, the result text is kept and the instruction is not shown.
    EXPECT_TRUE(read(cases[2]).endsWith("12:link"));
}

TEST(RtfDocumentTest, HostileTextsEndWithoutHarm)
{
    bool complete = true;
    read(QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "x", &complete);
    EXPECT_FALSE(complete) << "nesting is bounded";
    // No result is expected here. Numbers too large for an int, a \' without hex digits, surplus
    // closing braces and a final lone backslash only have to let the reader return.
    read("{\\rtf1 \\fs999999999999999 \\u99999999999 \\' \\uc999 }}}}} \\", &complete);
    // A negative size is ignored and the text keeps the default of 12 points.
    EXPECT_EQ(read("{\\rtf1 \\fs-5 a}"), "¶l|12:a");
    EXPECT_FALSE(isRtf("plain text"));
    EXPECT_TRUE(isRtf("{\\rtf1}"));
}

namespace {

class RichEditTest : public ::testing::Test
{
protected:
    // Selects only the characters from "from" up to but not including "to", in spite of the name.
    // The anchor stays at "from" and the cursor ends at "to".
    void selectAll(TobDBRichEdit &edit, int from, int to)
    {
        QTextCursor c = edit.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    // QTextCursor reports the format of the character before its position, except at the start of
    // a block. Position 1 is thus the first letter and position 4 the fourth.
    static QTextCharFormat formatAt(TobDBRichEdit &edit, int position)
    {
        QTextCursor c(edit.document());
        c.setPosition(position);
        return c.charFormat();
    }
};

} // namespace

TEST_F(RichEditTest, TheBoldButtonFollowsAndChangesOnlyTheSelection)
{
    TobDBRichEdit edit;
    TobRichEditPanel panel;
    edit.setRichEditPanel(&panel);
    ASSERT_EQ(panel.Edit(), &edit);
    // The document now holds "bold plain": positions 0 to 4 enclose the bold word, and the plain
    // one starts at 5.
    readRtf(Header + "\\b bold\\b0  plain}", *edit.document());
    int changes = 0;
    edit.OnSelectionChange = [&](TobDBRichEdit &) { ++changes; };
    // Style buttons are numbered from 1.
    QAbstractButton *bold = panel.styleButton(1);
    ASSERT_EQ(bold->text(), QStringLiteral("Ж"));
    EXPECT_EQ(panel.styleButton(2)->text(), QStringLiteral("К"));
    EXPECT_EQ(panel.styleButton(3)->text(), QStringLiteral("П"));

    selectAll(edit, 0, 2);
    EXPECT_TRUE(bold->isChecked());
    EXPECT_GT(changes, 0);
    bold->click(); // up: the two selected letters lose bold
    EXPECT_LT(formatAt(edit, 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(edit, 4).fontWeight(), QFont::Bold) << "the rest of the word stays bold";
    // Positions 6 to 8 enclose "la" inside "plain", where nothing is bold.
    selectAll(edit, 6, 8);
    EXPECT_FALSE(bold->isChecked());
}

TEST_F(RichEditTest, TheSizeBoxTakesAnyIntegerAndRefusesOtherText)
{
    TobDBRichEdit edit;
    TobRichEditPanel panel;
    edit.setRichEditPanel(&panel);
    edit.setPlainText(QStringLiteral("текст"));
    ASSERT_EQ(panel.sizeBox()->count(), 16);
    EXPECT_EQ(panel.sizeBox()->itemText(0), "8");
    selectAll(edit, 0, 5);
    panel.sizeBox()->setEditText("30");
    // Typing into the box changes nothing by itself; Return commits it. The key goes to the inner
    // line edit, which is the widget that receives typing in an editable combo box.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.sizeBox()->lineEdit(), &enter);
    EXPECT_EQ(formatAt(edit, 3).fontPointSize(), 30);

    panel.sizeBox()->setEditText("3x");
    // Called directly, so the ConvertError reaches the check without having to cross Qt's event
    // delivery. The size applied before must remain.
    EXPECT_THROW(panel.ApplySize(), rtl::ConvertError);
    EXPECT_EQ(formatAt(edit, 3).fontPointSize(), 30);
}

TEST_F(RichEditTest, APanelServesOneEditAndEitherSideMayGoFirst)
{
    // The first edit and the panel are on the heap so that each can be destroyed in the middle of
    // the test, while the second edit lives to the end.
    auto first = std::make_unique<TobDBRichEdit>();
    TobDBRichEdit second;
    auto panel = std::make_unique<TobRichEditPanel>();
    first->setRichEditPanel(panel.get());
    // Attaching the panel to another edit has to release the first one on both sides: the panel
    // points to the new edit and the old edit to no panel.
    second.setRichEditPanel(panel.get());
    EXPECT_EQ(panel->Edit(), &second);
    EXPECT_EQ(first->RichEditPanel(), nullptr);

    // Case one: the edit goes first. The panel must forget it, and applying a style or clicking a
    // button then has to do nothing instead of reaching a destroyed edit.
    first->setRichEditPanel(panel.get());
    first.reset();
    EXPECT_EQ(panel->Edit(), nullptr);
    EXPECT_NO_THROW(panel->ApplyStyle(1, true));
    panel->styleButton(1)->click();

    // Case two: the panel goes first, and the edit must drop its pointer to it.
    second.setRichEditPanel(panel.get());
    panel.reset();
    EXPECT_EQ(second.RichEditPanel(), nullptr);
    int changes = 0;
    second.OnSelectionChange = [&](TobDBRichEdit &) { ++changes; };
    second.setPlainText("x");
    second.selectAll();
    EXPECT_EQ(changes, 0) << "without a panel only the edit's own handling runs";
}

namespace {

// Gives each test a table with a binary BLOB, a text BLOB and one row with id 1 whose two columns
// start as null.
class DBRichEditTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("RTFTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        m_db->ExecSQL("create table notes (id integer not null primary key, body blob sub_type 0, "
                      "memo blob sub_type 1)");
        m_db->ExecSQL("insert into notes values (1, null, null)");
    }
    // Queries and data sources are locals of the test bodies, so they are gone before the
    // connection is released here.
    void TearDown() override { m_db.reset(); }

    // Reads through a query of its own, so it shows what reached the table and not what the live
    // query has in its buffer. The column name is pasted into the SQL, so pass only fixed names.
    QVariant stored(const char *column)
    {
        data::Query q(*m_db);
        q.setSQL(QStringLiteral("select %1 from notes where id = 1").arg(column));
        q.Open();
        return q.Fields(0)->Value();
    }

    std::unique_ptr<data::Connection> m_db;
};

} // namespace

TEST_F(DBRichEditTest, BlobAndTextFieldsRoundTripThroughTheDatabase)
{
    data::Query q(*m_db);
    q.setSQL("select id, body, memo from notes");
    q.setRequestLive(true);
    q.Open();
    data::DataSource source(&q, nullptr);
    for (const char *column : {"BODY", "MEMO"}) {
        TobDBRichEdit edit;
        edit.setDataSource(&source);
        edit.setDataField(column);
        q.Edit();
        // Clearing the flag before loading and setting it afterwards leaves the document marked as
        // modified, whatever readRtf does to the flag.
        edit.document()->setModified(false);
        readRtf(Header + "\\b Жирный\\b0  и \\i курсив}", *edit.document());
        edit.document()->setModified(true);
        q.Post();
        const QString expected = runsOf(*edit.document());

        TobDBRichEdit again;
        // Reopening makes the second edit show what the database returned.
        q.Close();
        q.Open();
        again.setDataSource(&source);
        again.setDataField(column);
        EXPECT_EQ(runsOf(*again.document()), expected) << column;
        EXPECT_FALSE(again.partlyRead());
    }
}

TEST_F(DBRichEditTest, APartlyReadTextStaysByteForByteUnlessTheUserAgrees)
{
    const QByteArray original = Header + "before{\\pict\\pngblip 0011}after}";
    {
        data::Query w(*m_db);
        w.setSQL("update notes set body = :b where id = 1");
        // Bound as a parameter, so the RTF needs no quoting inside the SQL text.
        w.ParamByName("b").setValue(original);
        w.ExecSQL();
    }
    data::Query q(*m_db);
    q.setSQL("select id, body from notes");
    q.setRequestLive(true);
    q.Open();
    data::DataSource source(&q, nullptr);
    // With auto edit on, an accepted key press can take the query into Edit state by itself.
    source.setAutoEdit(true);
    TobDBRichEdit edit;
    edit.setDataSource(&source);
    edit.setDataField("BODY");
    ASSERT_TRUE(edit.partlyRead());
    EXPECT_TRUE(edit.isReadOnly());

    ui::ScriptedAnswerer answers;
    ui::DialogService::instance().setAnswerer(&answers);
    answers.answer(ui::Button::No);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(&edit, &key);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messageTexts().front().startsWith("Текст содержит оформление"));
    EXPECT_TRUE(edit.isReadOnly());
    QCoreApplication::sendEvent(&edit, &key);
    EXPECT_EQ(answers.messages().size(), 1u) << "asked once";
    // Posting after a refusal must leave the column's bytes alone. Writing the document back would
    // lose the picture that the reader dropped.
    q.Edit();
    q.Post();
    EXPECT_EQ(stored("body").toByteArray(), original) << "saved unedited";

    // Loading the record again withdraws the earlier refusal, so the next key press asks once
    // more.
    q.Close();
    q.Open();
    answers.answer(ui::Button::Yes);
    QCoreApplication::sendEvent(&edit, &key);
    EXPECT_EQ(answers.messages().size(), 2u);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    q.Post();
    const QByteArray written = stored("body").toByteArray();
    // After consent the column receives the writer's own RTF, which no longer matches the stored
    // original.
    EXPECT_NE(written, original);
    EXPECT_TRUE(isRtf(written));
    // The answerer is a local object, so the service must let go of it before the test returns.
    ui::DialogService::instance().setAnswerer(nullptr);
}
