/*
 * Gives report controls their text-driven properties and acts on their description, a list of
 * name=value lines. A line can feed a query parameter from a property, tie a property to a session
 * value, or mark it for storing in XML. ControlEvent carries a change outwards: query parameters
 * first, then a reopened query, the session values and last the OnClick handler. LoadState and
 * LoadBindings carry values inwards under a lock, so that setting them does not start a report.
 */
#include "reports/param_control.h"

#include "controls/xml_node.h"
#include "desk/report_menus.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_parsing.h"
#include "platform/rtl/variant.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace reports {

namespace {

// m_align is an index into this list, so the order is part of its meaning: 3 is alLeft.
const QStringList &alignNames()
{
    static const QStringList names{QStringLiteral("alNone"), QStringLiteral("alTop"),   QStringLiteral("alBottom"),
                                   QStringLiteral("alLeft"), QStringLiteral("alRight"), QStringLiteral("alClient")};
    return names;
}

QString lineName(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

// Only the first equals sign divides the line: "Hint=a=b" gives "a=b", with spaces kept.
QString lineValue(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Folds away case and outer spaces, so the constants compared with the result must be in upper
// case.
QString binding(const QString &value)
{
    return value.trimmed().toUpper();
}

bool isGlobalName(const QString &value)
{
    const QString upper = binding(value);
    return upper == QLatin1String(kFirmGlb) || upper == QLatin1String(kStartDateGlb)
           || upper == QLatin1String(kStopDateGlb);
}

bool isStoredMark(const QString &value)
{
    return binding(value) == QString::fromUtf8(kStoredValue);
}

// Holds a control's lock for a scope, also when it is left by an exception.
class Locked
{
public:
    explicit Locked(TParamControl &control)
        : m_control(control)
    {
        m_control.Lock();
    }
    ~Locked() { m_control.Unlock(); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    TParamControl &m_control;
};

} // namespace

TParamControl::TParamControl(QWidget &widget)
    : m_widget(widget)
{}

TParamControl::~TParamControl() = default;

// A sideways cast from the Qt half of a control to this one; null, or an object of another kind,
// gives null.
TParamControl *TParamControl::of(QObject *object)
{
    return dynamic_cast<TParamControl *>(object);
}

data::Query *TParamControl::Query() const
{
    return m_query.data();
}

void TParamControl::SetQuery(data::Query *query)
{
    m_query = query;
}

QString TParamControl::boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Takes True and False in any case, with spaces around; "1" throws, although FeedQuery writes a
// Boolean that way.
bool TParamControl::parseBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw rtl::ConvertError(QStringLiteral("'%1' - недопустимое логическое значение").arg(text));
}

int TParamControl::parseInt(const QString &text)
{
    return rtl::strToInt(text);
}

// A subclass that adds a property has to extend this list, or PublishedName does not recognise it.
QStringList TParamControl::PublishedProperties() const
{
    return {QStringLiteral("Left"),    QStringLiteral("Top"),     QStringLiteral("Width"),
            QStringLiteral("Height"),  QStringLiteral("Align"),   QStringLiteral("Caption"),
            QStringLiteral("Enabled"), QStringLiteral("Visible"), QStringLiteral("Hint")};
}

// Gives the list's own spelling, so "left" becomes "Left" and callers can compare exactly. An
// unknown name gives an empty string, on which callers skip the line.
QString TParamControl::PublishedName(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const QString &published : PublishedProperties())
        if (published.compare(wanted, Qt::CaseInsensitive) == 0)
            return published;
    return {};
}

QString TParamControl::PropertyText(const QString &name) const
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Left"))
        return QString::number(m_widget.x());
    if (p == QLatin1String("Top"))
        return QString::number(m_widget.y());
    if (p == QLatin1String("Width"))
        return QString::number(m_widget.width());
    if (p == QLatin1String("Height"))
        return QString::number(m_widget.height());
    if (p == QLatin1String("Align"))
        return alignNames().at(m_align);
    if (p == QLatin1String("Enabled"))
        return boolText(m_widget.isEnabled());
    // A widget without a parent counts as hidden until shown, so there the remembered property
    // answers. isHidden ignores whether the surrounding window is showing.
    if (p == QLatin1String("Visible"))
        return boolText(m_widget.parentWidget() ? !m_widget.isHidden()
                                                : !m_widget.property("paramControlHidden").toBool());
    if (p == QLatin1String("Hint"))
        return m_widget.property(shell::kHintProperty).toString();
    return {};
}

// Unknown names, and Caption, fall through without an error; a text that does not convert throws
// before the widget is touched.
void TParamControl::SetPropertyText(const QString &name, const QString &text)
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Left")) {
        m_widget.move(parseInt(text), m_widget.y());
    } else if (p == QLatin1String("Top")) {
        m_widget.move(m_widget.x(), parseInt(text));
    } else if (p == QLatin1String("Width")) {
        m_widget.resize(std::max(0, parseInt(text)), m_widget.height());
        // Remembered so that AttachTo can pin the width, which a layout would otherwise choose
        // itself.
        m_fixedWidth = true;
    } else if (p == QLatin1String("Height")) {
        m_widget.resize(m_widget.width(), std::max(0, parseInt(text)));
        m_fixedHeight = true;
    } else if (p == QLatin1String("Align")) {
        const QString t = text.trimmed();
        qsizetype found = -1;
        for (qsizetype i = 0; i < alignNames().size() && found < 0; ++i)
            if (alignNames().at(i).compare(t, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw rtl::ConvertError(QStringLiteral("'%1' - недопустимое значение выравнивания").arg(text));
        m_align = int(found);
    } else if (p == QLatin1String("Enabled")) {
        m_widget.setEnabled(parseBool(text));
    } else if (p == QLatin1String("Visible")) {
        // Before the control has a parent, setVisible(true) would make it a window.
        m_widget.setProperty("paramControlHidden", !parseBool(text));
        if (m_widget.parentWidget())
            m_widget.setVisible(parseBool(text));
    } else if (p == QLatin1String("Hint")) {
        m_widget.setProperty(shell::kHintProperty, text);
    }
}

// One leading @ is dropped, so "@@x" sets "@x". An error is raised again with the name and text
// added, to show which line caused it.
void TParamControl::SetFromDescription(const QString &name, const QString &text)
{
    const QString literal = text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
    try {
        SetPropertyText(name, literal);
    } catch (const rtl::Error &e) {
        throw rtl::ConvertError(QString::fromUtf8(e.what()) + QStringLiteral("; Неверный параметр ") + name
                                + QLatin1Char('=') + text);
    }
}

// The first line of that name wins. No such line gives nullopt, while a line without an equals
// sign gives an empty string.
std::optional<QString> TParamControl::DescriptionValue(const QString &name) const
{
    for (const QString &line : Description)
        if (lineName(line).compare(name, Qt::CaseInsensitive) == 0)
            return lineValue(line);
    return std::nullopt;
}

// Here a line reads parameter=property, the reverse of the session lines: with "p=Checked" a
// ticked box sets parameter p to 1. Returns true only if some parameter got a different text.
bool TParamControl::FeedQuery()
{
    if (Description.isEmpty() || !m_query)
        return false;
    bool changed = false;
    for (const QString &line : Description) {
        data::Param *param = m_query->params().FindParam(lineName(line));
        if (!param)
            continue;
        const QString property = PublishedName(lineValue(line));
        if (property.isEmpty() || property == QLatin1String("Hint"))
            continue;
        QString text = PropertyText(property);
        // A Boolean reaches SQL as 1 or 0.
        if (text == QLatin1String("True") || text == QLatin1String("False"))
            text = text == QLatin1String("True") ? QStringLiteral("1") : QStringLiteral("0");
        // Writing equal text would count as a change and make ControlEvent reopen the query for
        // nothing.
        if (param->AsString() != text) {
            param->setAsString(text);
            changed = true;
        }
    }
    return changed;
}

// Here a line reads property=global name. The bound properties are collected with their texts,
// then checked, then written to the session.
void TParamControl::updateGlobals()
{
    struct Binding
    {
        QString property;
        QString glb;
        QString text;
    };
    std::vector<Binding> bindings;
    for (const QString &line : Description) {
        const QString property = PublishedName(lineName(line));
        if (property.isEmpty() || !isGlobalName(lineValue(line)))
            continue;
        bindings.push_back({property, binding(lineValue(line)), PropertyText(property)});
    }
    // Everything is checked before anything changes: a refused firm or a
    // text that is no date leaves the session as it was.
    for (const Binding &b : bindings) {
        if (b.glb == QLatin1String(kFirmGlb)) {
            const std::optional<int> firm = rtl::tryStrToInt(b.text);
            if (!firm)
                throw rtl::ConvertError(QStringLiteral("Неверный формат св-ва для глобального параметра"));
            if (!shell::FirmAllowed(*firm)) {
                QString name;
                shell::GetClientName(*firm, name);
                // The control goes back to the firm the session works in.
                if (shell::StoreVars) {
                    // Setting the property can raise ControlEvent again; the lock lets that feed
                    // the query but keeps it from the session and the report.
                    const Locked locked(*this);
                    SetPropertyText(b.property, QString::number(shell::StoreVars->cdClientSelf()));
                }
                // The throw also leaves ControlEvent before OnClick, so no report runs for the
                // refused firm.
                throw rtl::Error(QStringLiteral("Нет права работать с фирмой «%1»").arg(name.trimmed()));
            }
        } else if (!rtl::tryStrToDate(b.text)) {
            // isGlobalName lets three names through, so what is not the firm is a start or stop
            // date.
            throw rtl::ConvertError(QStringLiteral("Неверный формат св-ва для глобального параметра"));
        }
    }
    if (!shell::StoreVars)
        return;
    for (const Binding &b : bindings) {
        if (b.glb == QLatin1String(kFirmGlb)) {
            const int firm = rtl::strToInt(b.text);
            if (firm == shell::StoreVars->cdClientSelf())
                continue;
            // The firm typed is the one worked for, as one chosen: the
            // windows that take the firm of the department (the payroll
            // calculation) take it too.
            shell::StoreVars->SetcdClientSelf(firm);
            shell::StoreVars->SetcdClientFirm(firm);
            QString name;
            int sign = 0;
            int parent = 0;
            // When the lookup fails, the previous name, sign and parent stay.
            if (shell::GetClientInfo(firm, name, sign, parent)) {
                shell::ClientSelfGlb = name;
                shell::cdSignClientSelfGlb = sign;
                shell::cdClientSelfParentGlb = parent;
            }
            QVariant account;
            QString accountText;
            QString bank;
            if (shell::GetMainAccount(firm, account, accountText, bank))
                shell::cdAccountClientSelfGlb = rtl::Variant::fromQVariant(account);
        } else if (b.glb == QLatin1String(kStartDateGlb)) {
            shell::StoreVars->SetStartDate(b.text);
        } else {
            shell::StoreVars->SetStopDate(b.text);
        }
    }
}

// An exception at one step skips those after it, so a report does not start on values that failed
// a check.
void TParamControl::ControlEvent()
{
    // Feeding comes before the lock test: a locked control keeps its parameters current without
    // reopening the query or running anything.
    const bool changed = FeedQuery();
    if (m_lockCount > 0)
        return;
    // The list shows what its parameters now ask for, and so do its reports.
    if (changed && m_query && m_query->State() == data::DataSetState::Browse) {
        // New parameters take effect when the query runs again. One that is not being browsed is
        // left as it is.
        m_query->Close();
        m_query->Open();
    }
    // The session takes the control's values before the report reads them.
    updateGlobals();
    if (OnClick)
        OnClick();
}

// Upper case makes saving and loading agree on the name however the description spells it. Empty
// means the control is not stored.
QString TParamControl::nodeName() const
{
    const std::optional<QString> node = DescriptionValue(QString::fromUtf8(kNodeLine));
    return node ? node->trimmed().toUpper() : QString();
}

void TParamControl::SaveState(controls::XmlNode &node) const
{
    const QString name = nodeName();
    if (Description.isEmpty() || name.isEmpty())
        return;
    controls::XmlNode *child = node.add(name);
    for (const QString &line : Description) {
        const QString property = PublishedName(lineName(line));
        if (!property.isEmpty() && isStoredMark(lineValue(line)))
            child->setAttribute(property, PropertyText(property));
    }
}

void TParamControl::LoadState(const controls::XmlNode &node)
{
    const Locked locked(*this);
    const QString name = nodeName();
    // No name or no saved child skips only the stored values; the bindings below still load.
    if (const controls::XmlNode *child = name.isEmpty() ? nullptr : node.find(name)) {
        for (const QString &line : Description) {
            const QString property = PublishedName(lineName(line));
            if (property.isEmpty() || !isStoredMark(lineValue(line)) || !child->hasAttribute(property))
                continue;
            SetFromDescription(property, child->attribute(property));
        }
    }
    // Bindings go last, so where a property has both kinds of line the session's value stands.
    LoadBindings();
}

// The reverse of updateGlobals: session values go into the properties. With no session store the
// properties keep their values.
void TParamControl::LoadBindings()
{
    if (!shell::StoreVars)
        return;
    const Locked locked(*this);
    for (const QString &line : Description) {
        const QString property = PublishedName(lineName(line));
        if (property.isEmpty())
            continue;
        const QString glb = binding(lineValue(line));
        if (glb == QLatin1String(kFirmGlb))
            SetPropertyText(property, QString::number(shell::StoreVars->cdClientSelf()));
        else if (glb == QLatin1String(kStartDateGlb))
            SetPropertyText(property, shell::StoreVars->StartDate());
        else if (glb == QLatin1String(kStopDateGlb))
            SetPropertyText(property, shell::StoreVars->StopDate());
    }
}

// Handles three hosts: a toolbar, a panel with a box layout, and free placement. The widget gets a
// Qt parent, which then owns it.
void TParamControl::AttachTo(QWidget &panel)
{
    const bool hidden = m_widget.property("paramControlHidden").toBool();
    if (auto *bar = qobject_cast<QToolBar *>(&panel)) {
        if (m_fixedWidth)
            m_widget.setFixedWidth(m_widget.width());
        if (m_fixedHeight)
            m_widget.setFixedHeight(m_widget.height());
        QAction *action = bar->addWidget(&m_widget);
        // A toolbar governs its widgets through their actions, so hiding the widget itself would
        // not do.
        action->setVisible(!hidden);
        return;
    }
    if (auto *box = qobject_cast<QBoxLayout *>(panel.layout())) {
        if (m_fixedWidth)
            m_widget.setFixedWidth(m_widget.width());
        if (m_fixedHeight)
            m_widget.setFixedHeight(m_widget.height());
        // Before a stretch that closes the panel's own buttons.
        int at = box->count();
        // With three items, the last a stretch, the index drops from 3 to 2 and the control lands
        // ahead of the stretch.
        if (at > 0 && box->itemAt(at - 1)->spacerItem())
            --at;
        box->insertWidget(at, &m_widget);
        m_widget.setVisible(!hidden);
        return;
    }
    // setParent moves the widget to 0, 0 and hides it, so position and visibility are set again
    // after it.
    const QPoint position = m_widget.pos();
    m_widget.setParent(&panel);
    m_widget.move(position);
    m_widget.setVisible(!hidden);
}

} // namespace reports
