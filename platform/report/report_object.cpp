/*
 * Keeps the state shared by objects on a band and reaches it by property name. property() and
 * setProperty() map the same names to the same members, and prepare() copies the geometry, tag,
 * frame and fill into the printed form, from which requiredHeight() then reads. The script,
 * method, content and child hooks here are defaults for derived classes to override.
 */
#include "platform/report/report_object.h"

#include "platform/report/error.h"
#include "platform/report/prepared_report.h"
#include "platform/report/value.h"

namespace report {

ReportObject::ReportObject(QString className)
    : m_className(std::move(className))
{}

ReportObject::~ReportObject() = default;

// Parsing finishes before the assignment, so when the text is faulty and parse() throws, the
// object keeps its previous script.
void ReportObject::setScript(const QString &source)
{
    m_script = Script::parse(source);
}

QVariant ReportObject::property(const QString &name) const
{
    if (isProperty(name, "Name"))
        return m_name;
    if (isProperty(name, "Left"))
        return m_rect.left();
    if (isProperty(name, "Top"))
        return m_rect.top();
    if (isProperty(name, "Width"))
        return m_rect.width();
    if (isProperty(name, "Height"))
        return m_rect.height();
    if (isProperty(name, "Visible"))
        return m_visible;
    if (isProperty(name, "Tag"))
        return m_tag;
    if (isProperty(name, "Frame"))
        return frameName(m_frame);
    if (isProperty(name, "FrameWidth"))
        return m_frameWidth;
    if (isProperty(name, "FrameColor"))
        return m_frameColor.name();
    // An invalid colour means no fill and is given as empty text, because QColor::name() would
    // return black for it.
    if (isProperty(name, "FillColor"))
        return m_fillColor.isValid() ? m_fillColor.name() : QString();
    return {};
}

// Each branch goes through the text form of the value, except a real boolean for Visible, which is
// taken directly. False means that no name matched and nothing changed.
bool ReportObject::setProperty(const QString &name, const QVariant &value)
{
    const QString text = toText(value);
    // moveLeft() and moveTop() shift the rectangle and keep its size, where setLeft() would move
    // one edge and change the width. Negative sizes become 0 and the frame width is held between 0
    // and 50, so 80 is stored as 50. An unreadable frame colour falls back to black.
    if (isProperty(name, "Name"))
        m_name = text;
    else if (isProperty(name, "Left"))
        m_rect.moveLeft(parseMillimetres(text, name));
    else if (isProperty(name, "Top"))
        m_rect.moveTop(parseMillimetres(text, name));
    else if (isProperty(name, "Width"))
        m_rect.setWidth(qMax(0.0, parseMillimetres(text, name)));
    else if (isProperty(name, "Height"))
        m_rect.setHeight(qMax(0.0, parseMillimetres(text, name)));
    else if (isProperty(name, "Visible"))
        m_visible = value.typeId() == QMetaType::Bool ? value.toBool() : parseBool(text, name);
    else if (isProperty(name, "Tag"))
        m_tag = text;
    else if (isProperty(name, "Frame"))
        m_frame = parseFrame(text);
    else if (isProperty(name, "FrameWidth"))
        m_frameWidth = qBound(0.0, parseMillimetres(text, name), 50.0);
    else if (isProperty(name, "FrameColor"))
        m_frameColor = parseColor(text).isValid() ? parseColor(text) : QColor(Qt::black);
    else if (isProperty(name, "FillColor"))
        m_fillColor = parseColor(text);
    else
        return false;
    return true;
}

// The names that property() and setProperty() answer to; a property added to those two belongs
// here as well.
QStringList ReportObject::propertyNames() const
{
    return {QStringLiteral("Name"),       QStringLiteral("Left"),     QStringLiteral("Top"),
            QStringLiteral("Width"),      QStringLiteral("Height"),   QStringLiteral("Visible"),
            QStringLiteral("Tag"),        QStringLiteral("Frame"),    QStringLiteral("FrameWidth"),
            QStringLiteral("FrameColor"), QStringLiteral("FillColor")};
}

bool ReportObject::callMethod(const QString &, const FunctionCall &, QVariant &)
{
    return false;
}

// Blank content is accepted, so whitespace between the tags of an element does no harm; other text
// is refused here.
void ReportObject::setContent(const QString &content)
{
    if (!content.trimmed().isEmpty())
        throw Error(QStringLiteral("Объект %1 класса %2 не содержит текста").arg(m_name, m_className));
}

bool ReportObject::addChild(const QString &, const QString &)
{
    return false;
}

// Neither the visible flag nor the script is looked at here; both are left to the caller.
void ReportObject::prepare(const Evaluator &, PreparedReport &, PreparedObject &out) const
{
    out.rect = m_rect;
    out.name = m_name;
    out.tag = m_tag;
    out.frame = m_frame;
    out.frameWidth = m_frameWidth;
    out.frameColor = m_frameColor;
    out.fillColor = m_fillColor;
}

double ReportObject::requiredHeight(const PreparedReport &, const PreparedObject &out) const
{
    // Taken from the printed form and not from m_rect, so a height changed after prepare() counts.
    return out.rect.height();
}

} // namespace report
