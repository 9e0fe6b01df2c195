#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QTextDocument;

// RTF to and from a QTextDocument, the stored form of the rich-edit fields.
// The subset read and written: groups, the font and colour tables, paragraphs,
// line breaks, tabs, alignment, bold, italic, underline, strike-out, size,
// font and colour, 8-bit text in the document's code page, \u with \uc.
// Anything else is skipped; where that loses content (pictures, tables,
// objects, fields, unknown words that put text in) the result says so.
namespace controls {

struct RtfReadResult
{
    // False when content outside the subset was met and dropped.
    bool complete = true;
};

// True for stored text that is RTF rather than plain text.
[[nodiscard]] bool isRtf(QByteArrayView bytes);
// Replaces the document's content by what the RTF holds. Never throws on bad
// input: nesting and sizes are bounded, the rest is read as far as it goes.
RtfReadResult readRtf(QByteArrayView rtf, QTextDocument &document);
// Windows-1251 RTF that any RTF reader opens; 7-bit bytes only.
[[nodiscard]] QByteArray writeRtf(const QTextDocument &document);

} // namespace controls
