#pragma once

#include <QColor>
#include <QString>

// Appearance values shared by report objects and prepared pages.
namespace report {

enum class HAlign { Left, Right, Center, Justify };
enum class VAlign { Top, Center, Bottom };

// Frame lines of an object, as bits.
enum FrameLine : int { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontSpec
{
    // Fonts with Cyrillic letters that every installation has.
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// Parsers of the body's attribute texts; each throws report::Error for a bad text.
[[nodiscard]] HAlign parseHAlign(const QString &text);
[[nodiscard]] VAlign parseVAlign(const QString &text);
[[nodiscard]] int parseFrame(const QString &text);
[[nodiscard]] QColor parseColor(const QString &text);
[[nodiscard]] double parseMillimetres(const QString &text, const QString &what);
[[nodiscard]] bool parseBool(const QString &text, const QString &what);
[[nodiscard]] QString hAlignName(HAlign align);
[[nodiscard]] QString vAlignName(VAlign align);
[[nodiscard]] QString frameName(int frame);

} // namespace report
