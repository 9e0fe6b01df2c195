/*
 * Converts between RTF bytes and a QTextDocument, keeping a small subset: fonts, sizes, colours,
 * basic character styles and paragraph alignment. Reading is one forward pass: text bytes gather
 * undecoded until a brace, a format change or a special character flushes them into the document
 * under the state then in force. Braces save and restore that state, which also says whether bytes
 * are text, table entries or to be dropped. Content known to be lost marks the result incomplete.
 * Writing walks the document twice, first to collect the font and colour tables, then to emit the
 * paragraphs that refer to them.
 */
#include "controls/rtf_document.h"

#include "shell/helpers/code_page_text.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace controls {
namespace {

// Hostile or broken texts must not exhaust the stack or memory.
constexpr int MaxDepth = 200;
// Caps the fonts and the colours separately; once a table is full, further entries are read past
// and not stored.
constexpr int MaxTableEntries = 4096;
// Letters past this are consumed but not kept. The longest word looked up, listoverridetable, has
// 17 letters, so a shortened word matches nothing.
constexpr int MaxWordLength = 32;
constexpr int MaxHalfPoints = 3276; // 1638 pt, as far as RTF readers go

// Where the bytes of the current group go: into the document, into a table entry, or nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

// What a group may change and its closing brace undoes. An opening brace pushes a copy and leaves
// the current state as it is, so an inner group starts with the outer settings, dest included.
struct State
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // In half points, as \fs gives it: 24 is 12 pt.
    int halfPoints = 24;
    int font = -1; // -1: the default font
    // Index into the colour table; 0 leaves the text without a colour of its own.
    int colour = 0;
    int uc = 1;
    Qt::Alignment align = Qt::AlignLeft;
    Dest dest = Dest::Text;
};

// An entry of the font table, stored under its \f number. The code page matters as much as the
// name: it decides how text bytes set in this font are decoded.
struct Font
{
    QString name;
    int codePage = 0; // 0: the document's
};

// Holds a view of the bytes and a reference to the document, so both must outlive it. It serves
// one text: run() does not reset the position, the tables or the state.
class Reader
{
public:
    Reader(QByteArrayView rtf, QTextDocument &document)
        : m_rtf(rtf)
        , m_document(document)
        , m_cursor(&document)
    {}

    RtfReadResult run()
    {
        // The old content goes first, even if the input then turns out empty or broken.
        m_document.clear();
        m_cursor = QTextCursor(&m_document);
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf[m_pos++];
            if (c == '{') {
                flush();
                // At the limit reading stops, but the text read so far stays in the document and
                // the result says it is incomplete.
                if (m_stack.size() >= MaxDepth) {
                    m_result.complete = false;
                    break;
                }
                m_stack.push_back(m_state);
                // The token right after the brace may turn the group into a skipped destination;
                // the same word later in the group may not. The flag is taken and cleared with the
                // next token.
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                // Must come before endGroup(), which restores the outer state: the waiting bytes
                // belong to the inner font, size and colour.
                flush();
                endGroup();
                continue;
            }
            const bool groupStart = m_groupStart;
            m_groupStart = false;
            if (c == '\\') {
                controlWord(groupStart);
                continue;
            }
            // Raw line ends merely wrap the RTF source; paragraphs come from \par or an escaped
            // line end.
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            textByte(c);
        }
        flush();
        if (!m_stack.empty()) // a text cut short: its last paragraph as it stood
            applyBlockFormat();
        return m_result;
    }

private:
    void endGroup()
    {
        // A font name may be closed by its group's brace without the usual semicolon.
        if (m_state.dest == Dest::FontTable && m_fontName.size())
            finishFont();
        if (m_stack.empty())
            return; // an extra closing brace: ignored
        // The paragraph takes the properties in force where its group ends,
        // the document's last one included.
        if (m_state.dest == Dest::Text)
            applyBlockFormat();
        const Dest inner = m_state.dest;
        // As dest is part of the state, this also ends a skipped group or a table without further
        // bookkeeping.
        m_state = m_stack.back();
        m_stack.pop_back();
        if (inner == Dest::FontTable && m_state.dest != Dest::FontTable)
            m_fontName.clear();
    }

    void textByte(char c)
    {
        switch (m_state.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (c == ';')
                finishFont();
            else if (m_fontName.size() < 256)
                m_fontName.append(c);
            return;
        case Dest::ColorTable:
            // Each semicolon closes one entry. An entry without any control word, usually the
            // first, is stored as an invalid QColor, which keeps its index occupied and means the
            // default colour.
            if (c == ';' && m_colours.size() < MaxTableEntries) {
                m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colourSet = false;
            }
            return;
        case Dest::Text:
            break;
        }
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        m_pending.append(c);
    }

    // Files the gathered name under the current font number and clears it, also when the table is
    // full, so that the next name starts empty.
    void finishFont()
    {
        if (m_fonts.size() < MaxTableEntries) {
            Font &font = m_fonts[m_fontIndex];
            font.name = decode(m_fontName, m_fontCodePage).trimmed();
            font.codePage = m_fontCodePage;
        }
        m_fontName.clear();
    }

    // Reads what follows a backslash: a single symbol, or a word of letters with an optional
    // signed number and one optional space. For example, "\fs28 Hi" gives the word fs with 28, and
    // the text goes on at H.
    void controlWord(bool groupStart)
    {
        if (m_pos >= m_rtf.size())
            return;
        const char first = m_rtf[m_pos];
        if (!isLetter(first)) {
            ++m_pos;
            controlSymbol(first, groupStart);
            return;
        }
        QByteArray word;
        while (m_pos < m_rtf.size() && isLetter(m_rtf[m_pos])) {
            if (word.size() < MaxWordLength)
                word.append(m_rtf[m_pos]);
            ++m_pos;
        }
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_rtf.size() && isDigit(m_rtf[m_pos])) {
            hasParam = true;
            // Growth stops here, well before the 64-bit number could overflow. The remaining
            // digits are still consumed, or they would show up as text.
            if (param < 1'000'000'000)
                param = param * 10 + (m_rtf[m_pos] - '0');
            ++m_pos;
        }
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word
        const int value = int(negative ? -param : param);
        apply(word, hasParam, value, groupStart);
    }

    void controlSymbol(char symbol, bool groupStart)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            textByte(symbol);
            return;
        // A byte in hex: "\'c0" gives 12 * 16 + 0 = 192. It goes through textByte(), so it can be
        // part of a font name or count as a fallback character, and is decoded later with its
        // neighbours. A pair with a bad digit is consumed and dropped.
        case '\'': {
            if (m_pos + 2 > m_rtf.size())
                return;
            const int hi = hexValue(m_rtf[m_pos]);
            const int lo = hexValue(m_rtf[m_pos + 1]);
            m_pos += 2;
            if (hi >= 0 && lo >= 0)
                textByte(char(hi * 16 + lo));
            return;
        }
        case '*':
            // An ignorable destination: nothing of it is in our subset.
            if (groupStart) {
                flush();
                m_state.dest = Dest::Skip;
                // Once the group is skipped, apply() ignores its words, so a picture has to be
                // noticed here by looking ahead.
                if (m_rtf.sliced(m_pos).startsWith("\\shppict"))
                    m_result.complete = false;
            }
            return;
        case '~':
            insertChar(QChar(0x00A0));
            return;
        case '_':
            insertChar(QChar(0x2011));
            return;
        case '-': // optional hyphen: nothing to show
            return;
        // With an escaped CR LF the CR makes the paragraph and run() drops the LF, so only one
        // paragraph results.
        case '\r':
        case '\n': // an escaped line end is a paragraph
            apply("par", false, 0, false);
            return;
        default:
            return;
        }
    }

    void apply(const QByteArray &word, bool hasParam, int value, bool groupStart)
    {
        // A switch without a number turns on: \b and \b1 are bold, \b0 is not.
        const bool on = !hasParam || value != 0;
        // Inside a skipped group words change nothing, not even the code page or the default font.
        if (m_state.dest == Dest::Skip)
            return;
        if (m_state.dest == Dest::ColorTable) {
            // Any word marks the entry as a real colour, so "\red0\green0\blue0;" is black and not
            // the default. A component that is not named stays 0.
            m_colourSet = true;
            if (word == "red")
                m_red = qBound(0, value, 255);
            else if (word == "green")
                m_green = qBound(0, value, 255);
            else if (word == "blue")
                m_blue = qBound(0, value, 255);
            return;
        }
        if (m_state.dest == Dest::FontTable) {
            if (word == "f") {
                // The next font starts while a name is still open: file that one under the old
                // number before the number changes.
                if (m_fontName.size())
                    finishFont();
                m_fontIndex = value;
                m_fontCodePage = 0;
            } else if (word == "fcharset") {
                // Character set 204 is Cyrillic, hence Windows-1251; any other leaves the font to
                // the document's code page.
                m_fontCodePage = value == 204 ? 1251 : 0;
            } else if (groupStart && isSkippedDestination(word)) {
                m_state.dest = Dest::Skip;
            }
            return;
        }
        // Text destination.
        if (word == "ansicpg") {
            m_codePage = value;
        } else if (word == "deff") {
            m_defaultFont = value;
        } else if (word == "fonttbl") {
            flush();
            m_state.dest = Dest::FontTable;
            m_fontName.clear();
        } else if (word == "colortbl") {
            flush();
            m_state.dest = Dest::ColorTable;
            m_colours.clear();
            m_colourSet = false;
        } else if (word == "par") {
            // The order matters: the waiting text goes into the paragraph being closed, that
            // paragraph takes its alignment, and only then does the new one begin.
            flush();
            applyBlockFormat();
            m_cursor.insertBlock();
        } else if (word == "line") {
            insertChar(QChar::LineSeparator);
        } else if (word == "tab") {
            insertChar(QLatin1Char('\t'));
        } else if (word == "pard") {
            // Alignment words need no flush, since alignment is applied to the whole paragraph
            // when it or a text group ends.
            m_state.align = Qt::AlignLeft;
        } else if (word == "plain") {
            flushAnd([&] {
                m_state.bold = m_state.italic = m_state.underline = m_state.strike = false;
                m_state.halfPoints = 24;
                m_state.font = -1;
                m_state.colour = 0;
            });
        } else if (word == "ql") {
            m_state.align = Qt::AlignLeft;
        } else if (word == "qr") {
            m_state.align = Qt::AlignRight;
        } else if (word == "qc") {
            m_state.align = Qt::AlignHCenter;
        } else if (word == "qj") {
            m_state.align = Qt::AlignJustify;
        } else if (word == "b") {
            flushAnd([&] { m_state.bold = on; });
        } else if (word == "i") {
            flushAnd([&] { m_state.italic = on; });
        } else if (word == "ul") {
            flushAnd([&] { m_state.underline = on; });
        } else if (word == "ulnone") {
            flushAnd([&] { m_state.underline = false; });
        } else if (word == "strike") {
            flushAnd([&] { m_state.strike = on; });
        } else if (word == "fs") {
            // A size of zero, a negative one or a missing number leaves the current size as it
            // was.
            if (hasParam && value > 0)
                flushAnd([&] { m_state.halfPoints = qMin(value, MaxHalfPoints); });
        } else if (word == "f") {
            flushAnd([&] { m_state.font = value; });
        } else if (word == "cf") {
            flushAnd([&] { m_state.colour = qMax(0, value); });
        } else if (word == "uc") {
            m_state.uc = qBound(0, value, 10);
        } else if (word == "u") {
            // RTF writes the code unit as a signed 16-bit number, so those above 32767 arrive
            // negative: -3 becomes 65533, which is U+FFFD.
            insertChar(QChar(char16_t(value < 0 ? value + 65536 : value)));
            m_ucSkip = m_state.uc;
        } else if (const QChar symbol = symbolOf(word); !symbol.isNull()) {
            insertChar(symbol);
        } else if (isLostContent(word)) {
            // Words such as cell, row or page are only noted, and the text around them stays. The
            // same goes for field: its visible result is kept as plain text, while its fldinst
            // part is skipped.
            m_result.complete = false;
            if (groupStart && isLostDestination(word)) {
                flush();
                m_state.dest = Dest::Skip;
            }
        } else if (groupStart && isSkippedDestination(word)) {
            flush();
            m_state.dest = Dest::Skip;
        }
        // Any other word only formats in ways this editor does not keep.
    }

    // Text still waiting was written under the old format, and the font also picks its code page,
    // so it must be inserted before the change is made.
    template <class F>
    void flushAnd(F change)
    {
        flush();
        change();
    }

    // Inserts a character that is already Unicode. The waiting bytes go in first, or they would
    // end up after it. In the tables and skipped groups it does nothing.
    void insertChar(QChar c)
    {
        if (m_state.dest != Dest::Text)
            return;
        flush();
        m_cursor.insertText(QString(c), charFormat());
    }

    // Decodes the waiting bytes in one piece and inserts them with the current format. The font's
    // own code page wins over the document's. Bytes wait only for the text destination, so calling
    // this anywhere else is harmless.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        int codePage = m_codePage;
        const int font = m_state.font < 0 ? m_defaultFont : m_state.font;
        if (const auto it = m_fonts.constFind(font); it != m_fonts.constEnd() && it->codePage)
            codePage = it->codePage;
        m_cursor.insertText(decode(m_pending, codePage), charFormat());
        m_pending.clear();
    }

    QString decode(const QByteArray &bytes, int codePage) const
    {
        // Zero comes from a font with no character set of its own when its name is decoded. Any
        // code page other than 1251 is read as Latin-1.
        if (codePage == 0)
            codePage = m_codePage;
        if (codePage == 1251)
            return shell::fromWin1251(bytes);
        return QString::fromLatin1(bytes);
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat f;
        f.setFontWeight(m_state.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(m_state.italic);
        f.setFontUnderline(m_state.underline);
        f.setFontStrikeOut(m_state.strike);
        f.setFontPointSize(m_state.halfPoints / 2.0);
        const int font = m_state.font < 0 ? m_defaultFont : m_state.font;
        if (const auto it = m_fonts.constFind(font); it != m_fonts.constEnd() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        // An index outside the table, or an entry stored as the default colour, leaves the
        // foreground unset.
        if (m_state.colour > 0 && m_state.colour < int(m_colours.size()) && m_colours[m_state.colour].isValid())
            f.setForeground(m_colours[m_state.colour]);
        return f;
    }

    // Sets the alignment of the paragraph the cursor is in. It may run several times for one
    // paragraph, as each text group closes and again at \par; the last call wins.
    void applyBlockFormat()
    {
        QTextBlockFormat f = m_cursor.blockFormat();
        f.setAlignment(m_state.align);
        m_cursor.setBlockFormat(f);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A null character means that the word is no symbol, and apply() goes on to its later cases.
    static QChar symbolOf(const QByteArray &word)
    {
        static const QHash<QByteArray, char16_t> symbols = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},  {"lquote", 0x2018},  {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
        };
        const auto it = symbols.constFind(word);
        return it == symbols.constEnd() ? QChar() : QChar(*it);
    }
    // Destinations that hold no text of the document.
    static bool isSkippedDestination(const QByteArray &word)
    {
        static const QList<QByteArray> words = {
            "stylesheet", "info",     "listtable", "listoverridetable", "rsidtbl", "revtbl",  "filetbl",  "xmlnstbl",
            "fldinst",    "pgdsctbl", "author",    "operator",          "title",   "subject", "keywords", "comment"};
        return words.contains(word);
    }
    // Content this editor cannot keep: saving would lose it.
    static bool isLostContent(const QByteArray &word)
    {
        static const QList<QByteArray> words = {
            "pict",    "object",   "shp",        "shppict",   "nonshppict", "field",   "trowd",   "cell",
            "row",     "intbl",    "nestcell",   "header",    "footer",     "headerl", "headerr", "footerl",
            "footerr", "footnote", "annotation", "bkmkstart", "chftn",      "page"};
        return words.contains(word);
    }
    // Of those, the destinations whose text we do not show.
    static bool isLostDestination(const QByteArray &word)
    {
        static const QList<QByteArray> words = {"pict",    "object",   "shp",       "shppict", "nonshppict",
                                                "header",  "footer",   "headerl",   "headerr", "footerl",
                                                "footerr", "footnote", "annotation"};
        return words.contains(word);
    }

    QByteArrayView m_rtf;
    qsizetype m_pos = 0;
    QTextDocument &m_document;
    QTextCursor m_cursor;
    RtfReadResult m_result;
    State m_state;
    std::vector<State> m_stack;
    bool m_groupStart = false;
    int m_ucSkip = 0;
    // Text bytes not yet decoded. Whatever changes the character format or inserts into the
    // document has to flush them first.
    QByteArray m_pending;
    // Holds until \ansicpg names another.
    int m_codePage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    // Number, code page and name of the font being read. They are kept outside the state, so
    // braces inside the font table do not reset them.
    int m_fontIndex = 0;
    int m_fontCodePage = 0;
    QByteArray m_fontName;
    std::vector<QColor> m_colours;
    bool m_colourSet = false;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
};

// Text of the writer: 7-bit as is, Cyrillic as \'hh, the rest as \uN?.
void appendText(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\').append(char(u));
        } else if (u == '\t') {
            // The space ends the control word; without it, letters that follow would be read as
            // part of the word.
            out.append("\\tab ");
        } else if (u == QChar::LineSeparator || u == '\n') {
            out.append("\\line ");
        } else if (u == 0x00A0) {
            out.append("\\~");
        } else if (u < 0x80) {
            // Other control characters are dropped.
            if (u >= 0x20)
                out.append(char(u));
        } else {
            const QByteArray b = shell::toWin1251(QString(c));
            if (b.size() == 1 && b[0] != '?') {
                out.append(QByteArray("\\'") + QByteArray::number(uchar(b[0]), 16).rightJustified(2, '0'));
            } else {
                out.append("\\u").append(QByteArray::number(qint16(u))).append('?');
            }
        }
    }
}

// The first family named by the format, or the fallback. Both passes of writeRtf() use it, so that
// the second finds every family the first one listed.
QString familyOf(const QTextCharFormat &f, const QString &fallback)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return fallback;
}

} // namespace

// Looks only at the opening bytes; leading blanks or a byte order mark make the answer false.
bool isRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

RtfReadResult readRtf(QByteArrayView rtf, QTextDocument &document)
{
    return Reader(rtf, document).run();
}

QByteArray writeRtf(const QTextDocument &document)
{
    const QString defaultFamily = document.defaultFont().family();
    // A default font sized in pixels has no point size (Qt returns -1), so 12 pt stands in.
    const double defaultSize = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12.0;
    // The default family is entry 0, which is what \deff0 in the header refers to.
    QStringList fonts{defaultFamily};
    QList<QColor> colours;
    // The tables precede the text in RTF, so all families and colours are collected before
    // anything is written.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = familyOf(f, defaultFamily);
            if (!fonts.contains(family))
                fonts.append(family);
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!colours.contains(c))
                    colours.append(c);
            }
        }
    }
    QByteArray out("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i) {
        out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset204 ");
        appendText(out, fonts[i]);
        out.append(";}");
    }
    // The lone semicolon is entry 0, the default colour, so the first collected colour becomes
    // entry 1.
    out.append("}{\\colortbl;");
    for (const QColor &c : colours)
        out.append(QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue()).toLatin1());
    out.append("}\n");
    bool firstBlock = true;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        // \par separates paragraphs and does not follow the last one; otherwise each save and load
        // would add an empty paragraph at the end.
        if (!firstBlock)
            out.append("\\par\n");
        firstBlock = false;
        // Clears the alignment carried over from the paragraph before.
        out.append("\\pard");
        const Qt::Alignment align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignRight)
            out.append("\\qr");
        else if (align & Qt::AlignHCenter)
            out.append("\\qc");
        else if (align & Qt::AlignJustify)
            out.append("\\qj");
        else
            out.append("\\ql");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const double size = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize;
            // \plain resets the character format, so each fragment names just the styles it has
            // and none has to be switched off.
            out.append("\\plain\\f").append(QByteArray::number(fonts.indexOf(familyOf(f, defaultFamily))));
            // Half points again: 10.5 pt is written as 21.
            out.append("\\fs").append(QByteArray::number(qRound(size * 2)));
            if (f.fontWeight() >= QFont::Bold)
                out.append("\\b");
            if (f.fontItalic())
                out.append("\\i");
            if (f.fontUnderline())
                out.append("\\ul");
            if (f.fontStrikeOut())
                out.append("\\strike");
            // One more than the list position, because of the default entry at 0. Without a colour
            // nothing is written, as \plain has already gone back to the default.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                out.append("\\cf").append(QByteArray::number(colours.indexOf(f.foreground().color()) + 1));
            // Ends the last control word; the reader swallows it, so it does not become text.
            out.append(' ');
            appendText(out, fragment.text());
        }
    }
    out.append("}");
    return out;
}

} // namespace controls
