#pragma once

#include "platform/report/script.h"
#include "platform/report/style.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class Evaluator;
class FunctionCall;
class PreparedReport;
struct PreparedObject;

// An object placed on a band (the original engine's views): position and size
// in millimetres relative to the band, frame, fill, a tag text for drill-down
// and a script run before it prints. Properties are read and written by name
// without regard to case, so scripts, the body loader and add-ins all reach
// them the same way. Add-in classes derive from it and register in
// ObjectRegistry.
class ReportObject
{
public:
    explicit ReportObject(QString className);
    virtual ~ReportObject();
    ReportObject(const ReportObject &) = delete;
    ReportObject &operator=(const ReportObject &) = delete;

    [[nodiscard]] const QString &className() const { return m_className; }
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    [[nodiscard]] QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect) { m_rect = rect; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    [[nodiscard]] const QString &tag() const { return m_tag; }
    [[nodiscard]] const Script &script() const { return m_script; }
    void setScript(const QString &source); // throws report::Error

    // Unknown names: property() gives an empty value, setProperty() false.
    // A value of the wrong kind throws report::Error.
    [[nodiscard]] virtual QVariant property(const QString &name) const;
    virtual bool setProperty(const QString &name, const QVariant &value);
    [[nodiscard]] virtual QStringList propertyNames() const;
    // Script methods (Memo1.ADDPARAM('x')); false when the object has none of that name.
    virtual bool callMethod(const QString &method, const FunctionCall &call, QVariant &result);

    // The element text of the body (a memo's text, a picture's data).
    virtual void setContent(const QString &content);
    [[nodiscard]] virtual QString content() const { return {}; }
    // A child element of the body other than <script>; false when unknown.
    virtual bool addChild(const QString &element, const QString &text);
    // Children written back when a module is saved.
    [[nodiscard]] virtual QList<QPair<QString, QString>> children() const { return {}; }

    // Fills out with the printed form, rect relative to the band. The base
    // fills geometry, frame and tag.
    virtual void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const;
    // Height the printed form needs (stretching objects grow the band).
    [[nodiscard]] virtual double requiredHeight(const PreparedReport &prepared, const PreparedObject &out) const;
    [[nodiscard]] virtual bool stretches() const { return false; }

protected:
    int m_frame = FrameNone;
    double m_frameWidth = 0.2;
    QColor m_frameColor = Qt::black;
    QColor m_fillColor;

private:
    QString m_className;
    QString m_name;
    QRectF m_rect;
    bool m_visible = true;
    QString m_tag;
    Script m_script;
};

// Case-insensitive comparison of a property name with a literal.
[[nodiscard]] inline bool isProperty(const QString &name, const char *literal)
{
    return name.compare(QLatin1String(literal), Qt::CaseInsensitive) == 0;
}

} // namespace report
