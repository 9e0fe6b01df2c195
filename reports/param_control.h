#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace data {
class Query;
}
namespace controls {
class XmlNode;
}

namespace reports {

// What the report parameter controls of a tool panel share (the kinds of
// "Вид": TParamButton, TParamSpeedButton, TParamCheckBox, TParamRefEditSpec,
// TParamKivDateEdit): the description lines of their string holder, the
// lock that keeps their event from running a report, the query they feed,
// their published properties as texts, the bindings to the session's firm
// and period, and their state in a window's layout node.
//
// Published properties, in order: Left, Top, Width, Height, Align (alNone …
// alClient), Caption, Enabled, Visible, Hint (the report code), then each
// kind's own. Booleans read "True"/"False".
class TParamControl
{
public:
    explicit TParamControl(QWidget &widget);
    virtual ~TParamControl();
    TParamControl(const TParamControl &) = delete;
    TParamControl &operator=(const TParamControl &) = delete;

    // The report parameter control a widget is, or null.
    [[nodiscard]] static TParamControl *of(QObject *object);

    [[nodiscard]] QWidget &widget() const { return m_widget; }

    QString DescriptionName;
    QStringList Description;
    // The handler the event runs once the query is fed (the report's run).
    std::function<void()> OnClick;

    [[nodiscard]] int LockCount() const { return m_lockCount; }
    void Lock() { ++m_lockCount; }
    void Unlock() { m_lockCount = m_lockCount > 0 ? m_lockCount - 1 : 0; }

    [[nodiscard]] data::Query *Query() const;
    void SetQuery(data::Query *query);

    // The published property of that name in the class's spelling (names
    // compared without regard to case), or empty.
    [[nodiscard]] QString PublishedName(const QString &name) const;
    [[nodiscard]] virtual QStringList PublishedProperties() const;
    // The property's value as text; Tag and Parent have none.
    [[nodiscard]] virtual QString PropertyText(const QString &name) const;
    // throws rtl::ConvertError for a text the property does not take
    virtual void SetPropertyText(const QString &name, const QString &text);
    // A property set at creation: a text beginning with "@" is taken
    // without it. The conversion error names the line ("; Неверный
    // параметр Name=value").
    void SetFromDescription(const QString &name, const QString &text);

    // The description's value of the line (names without regard to case).
    [[nodiscard]] std::optional<QString> DescriptionValue(const QString &name) const;

    // The event: feed the query; unless locked, the bound session values
    // take the control's values (a refused firm or a text that is no date
    // throws and nothing changes), then the handler runs.
    void ControlEvent();
    // Each description line naming a parameter of the query and a published
    // property gives the parameter that property's text (a Boolean as 1 or
    // 0); true when a parameter changed.
    bool FeedQuery();

    // The layout node's child named by "Узел" keeps the properties marked
    // "ХРАНИМОЕ". Loading holds the lock: the query is fed, no report runs
    // and no session value changes.
    void SaveState(controls::XmlNode &node) const;
    void LoadState(const controls::XmlNode &node);
    // The properties bound to the session's firm and period take its values
    // (under the lock: no report runs); a control shows them once made.
    void LoadBindings();

    // Places the control on the panel: after a tool bar's or a box
    // layout's own widgets (Width and Height fixing its size), else at Left
    // and Top.
    void AttachTo(QWidget &panel);

protected:
    // The text of a Boolean property.
    [[nodiscard]] static QString boolText(bool value);
    // throws rtl::ConvertError
    [[nodiscard]] static bool parseBool(const QString &text);
    [[nodiscard]] static int parseInt(const QString &text);

private:
    [[nodiscard]] QString nodeName() const;
    void updateGlobals();

    QWidget &m_widget;
    QPointer<data::Query> m_query;
    int m_lockCount = 0;
    int m_align = 0;
    bool m_fixedWidth = false;
    bool m_fixedHeight = false;
};

// The names a description line's value binds a property to.
inline constexpr char kFirmGlb[] = "CDCLIENTSELFGLB";
inline constexpr char kStartDateGlb[] = "STARTDATEGLB";
inline constexpr char kStopDateGlb[] = "STOPDATEGLB";
inline constexpr char kStoredValue[] = "ХРАНИМОЕ";
inline constexpr char kNodeLine[] = "Узел";

} // namespace reports
