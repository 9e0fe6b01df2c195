#pragma once

#include <QFont>

class QPainter;

namespace report {

class PreparedReport;
struct FontSpec;
struct PreparedObject;

// Draws prepared pages onto any paint device (screen, printer, PDF, image):
// the page's top left corner at the painter's origin, pixelsPerMm device
// pixels for each millimetre.
class PageRenderer
{
public:
    static void render(QPainter &painter, const PreparedReport &report, int page, double pixelsPerMm,
                       int highlightObject = -1);
    // The font to draw a font description at this scale on the painter's device.
    [[nodiscard]] static QFont deviceFont(const FontSpec &fontSpec, double pixelsPerMm, double deviceDpi);
    // Inner margin of text inside its box, millimetres.
    static constexpr double kTextInset = 0.6;
};

} // namespace report
