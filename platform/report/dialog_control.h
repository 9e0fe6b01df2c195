#pragma once

#include "platform/report/script.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace report {

class DialogPage;
class FunctionCall;
class Report;

// A control of a dialog page (the original engine's dialog controls):
// geometry in pixels, properties by name without regard to case, scripts on
// its events. While its dialog is shown it has a live widget and reads and
// writes it; afterwards it keeps the values the user left, so the report
// reads them as Edit1.Text. Add-in controls derive from it and register in
// ControlRegistry.
class DialogControl
{
public:
    explicit DialogControl(QString className);
    virtual ~DialogControl();
    DialogControl(const DialogControl &) = delete;
    DialogControl &operator=(const DialogControl &) = delete;

    [[nodiscard]] const QString &className() const { return m_className; }
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The report and dialog page holding the control (null until it is put
    // on a page): add-ins find their page's other controls and evaluate in
    // their report through them.
    void setOwner(Report *report, DialogPage *page)
    {
        m_report = report;
        m_page = page;
    }
    [[nodiscard]] Report *ownerReport() const { return m_report; }
    [[nodiscard]] DialogPage *ownerPage() const { return m_page; }
    [[nodiscard]] QRect geometry() const { return m_geometry; }
    void setGeometry(const QRect &rect) { m_geometry = rect; }

    // Unknown names: property() gives an empty value, setProperty() false.
    [[nodiscard]] virtual QVariant property(const QString &name) const;
    virtual bool setProperty(const QString &name, const QVariant &value);
    [[nodiscard]] virtual QStringList propertyNames() const;
    virtual bool callMethod(const QString &method, const FunctionCall &call, QVariant &result);

    // Non-visual controls give no widget.
    [[nodiscard]] virtual bool isVisual() const { return true; }
    // Builds the live widget; fire is called with the event's name ("OnClick").
    QWidget *createWidget(QWidget *parent, const std::function<void(const QString &event)> &fire);
    // Copies the live widget's state into the control (also before the dialog goes).
    virtual void captureWidget() const {}
    [[nodiscard]] QWidget *widget() const { return m_widget; }

    // The modal result a click of this control closes its dialog with (0: none).
    [[nodiscard]] virtual int modalResult() const { return 0; }

    void setEventScript(const QString &event, const QString &source); // throws report::Error
    [[nodiscard]] const Script *eventScript(const QString &event) const;
    [[nodiscard]] QStringList eventNames() const;

    // The element text of the body (items of a list, lines of a memo).
    virtual void setContent(const QString &content);
    [[nodiscard]] virtual QString content() const { return {}; }

protected:
    virtual QWidget *makeWidget(QWidget *parent, const std::function<void(const QString &event)> &fire) = 0;
    bool m_enabled = true;
    bool m_visible = true;

private:
    QString m_className;
    QString m_name;
    QRect m_geometry{0, 0, 100, 24};
    QHash<QString, Script> m_events; // upper-cased event name
    QStringList m_eventNames;
    QPointer<QWidget> m_widget;
    Report *m_report = nullptr;
    DialogPage *m_page = nullptr;
};

} // namespace report
