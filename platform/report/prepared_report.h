#pragma once

#include "platform/report/style.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QIODevice;

namespace report {

enum class PreparedKind { Text, Line, Rect, RoundRect, Picture, CheckBox };

// One object as it was printed: position on its page in millimetres, final
// text, look, and what the preview's click and hover events need (the
// object's name, its tag text and, for a parameter memo, its lines as they
// were at print time).
struct PreparedObject
{
    PreparedKind kind = PreparedKind::Text;
    QRectF rect; // millimetres from the page's top left corner
    QString name;
    QString text;
    QString tag;
    QStringList params;
    int font = 0; // index into PreparedReport::fonts()
    QColor textColor = Qt::black;
    QColor fillColor; // invalid: transparent
    QColor frameColor = Qt::black;
    int frame = FrameNone;
    double frameWidth = 0.2; // millimetres
    double radius = 0.0;     // rounded rectangle, millimetres
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool checked = false;
    QImage image;
};

struct PreparedPage
{
    QSizeF size{210.0, 297.0}; // millimetres
    bool landscape = false;
    QList<PreparedObject> objects;
};

// The pages a report prepared: what the preview shows, printing prints and
// export filters write. Saved and loaded as XML.
class PreparedReport
{
public:
    [[nodiscard]] int pageCount() const { return int(m_pages.size()); }
    [[nodiscard]] const PreparedPage &page(int index) const { return m_pages[index]; }
    [[nodiscard]] PreparedPage &page(int index) { return m_pages[index]; }
    [[nodiscard]] const QList<PreparedPage> &pages() const { return m_pages; }
    PreparedPage &addPage(QSizeF size, bool landscape);
    void clear();

    // The script-export lines as the preparation left them, empty when it
    // neither cleared nor added one: what the manual CSV export saves.
    [[nodiscard]] const QStringList &scriptLines() const { return m_scriptLines; }
    void setScriptLines(const QStringList &lines) { m_scriptLines = lines; }

    [[nodiscard]] const QList<FontSpec> &fonts() const { return m_fonts; }
    // The index of an equal font, added when new.
    int fontIndex(const FontSpec &font);

    // Page and object index of the next text object containing text (without
    // regard to case), searching from (page, object) exclusive onwards; false
    // when there is none.
    bool findText(const QString &text, int &page, int &object) const;
    // Every text of the page, top to bottom, left to right.
    [[nodiscard]] QStringList pageTexts(int page) const;

    bool save(QIODevice &device) const;
    // Throws report::Error for a file that is no saved report.
    void load(QIODevice &device);

private:
    QList<PreparedPage> m_pages;
    QList<FontSpec> m_fonts;
    QStringList m_scriptLines;
};

} // namespace report
