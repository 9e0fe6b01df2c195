/*
 * Reads a report module from XML into a list of components and writes such a list back as XML.
 * Loading empties the module, turns away old binary, oversized or control-character bodies, then
 * walks the elements with one stream reader shared by the Loader methods, each building one level
 * of the tree. Saving walks the same tree, and the element and attribute names it writes must stay
 * those the Loader reads. A fault during loading is raised as an exception and leaves the module
 * empty. Components find their data sources by name on request, so a source may be named before it
 * has been read.
 */
#include "platform/report/module.h"

#include "platform/report/band.h"
#include "platform/report/control_registry.h"
#include "platform/report/cross_print.h"
#include "platform/report/data_link.h"
#include "platform/report/error.h"
#include "platform/report/object_registry.h"
#include "platform/report/query_component.h"
#include "platform/report/report.h"
#include "platform/report/script.h"
#include "platform/report/text_template.h"
#include "platform/report/user_data_set.h"
#include "platform/report/value.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace report {

namespace {

// Bodies larger than this are refused before parsing.
constexpr qint64 kMaxBodySize = 64LL * 1024 * 1024;

// Pairs an XML element name with a component kind. The table is searched by name when loading and
// by kind when saving, so a new kind needs its row here to survive both directions.
struct ComponentElement
{
    const char *element;
    ComponentKind kind;
};

constexpr ComponentElement kElements[] = {
    {"report", ComponentKind::Report},      {"query", ComponentKind::Query},
    {"link", ComponentKind::DataLink},      {"userdataset", ComponentKind::UserDataSet},
    {"sqllist", ComponentKind::SqlList},    {"strings", ComponentKind::StringHolder},
    {"cross", ComponentKind::CrossBuilder}, {"images", ComponentKind::ImageList},
    {"marker", ComponentKind::Marker},
};

// A kind with no row in the table is written as marker, and would come back from the next load as
// a plain marker component.
const char *elementOf(ComponentKind kind)
{
    for (const ComponentElement &e : kElements)
        if (e.kind == kind)
            return e.element;
    return "marker";
}

QString writeValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isDateTime(v))
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

// Does not return, so callers need no else branch and typedValue may end without a return
// statement. The text names just the cause; load adds the line and column.
[[noreturn]] void bodyError(const QString &what)
{
    throw Error(what);
}

// Recursive reader over one shared stream. An element method is entered with the reader on its
// start tag and must leave it on the matching end tag, otherwise the elements that follow would be
// read at the wrong level. Attributes belong to the current start tag, so they have to be taken
// before any child or text is read.
class Loader
{
public:
    Loader(Module &module, QXmlStreamReader &reader)
        : m_module(module)
        , r(reader)
    {}

    void run()
    {
        if (!r.readNextStartElement())
            bodyError(r.hasError() ? r.errorString() : QStringLiteral("пустое описание"));
        if (r.name() != QLatin1String("module"))
            bodyError(QStringLiteral("ожидается элемент module, а не %1").arg(r.name()));
        // An absent version is accepted as 1.
        const QStringView version = r.attributes().value(QLatin1String("version"));
        if (!version.isEmpty() && version != QLatin1String("1"))
            bodyError(QStringLiteral("версия описания %1 не поддерживается").arg(version));
        while (r.readNextStartElement())
            component();
        // readNextStartElement returns false both at an end tag and on malformed XML, and the
        // nested loops in report, page, band and dialog do not tell the two apart. They simply
        // unwind, perhaps appending a half-read component, and this test then turns the fault into
        // an error, after which load clears the module.
        if (r.hasError())
            bodyError(r.errorString());
    }

private:
    QString attr(const char *name) const { return r.attributes().value(QLatin1String(name)).toString(); }

    // Absent or blank text gives the fallback, which is not checked against the range. Text that
    // is no whole number or lies outside low to high stops the load instead of being clamped: a
    // dialog width of 30, with limits 50 and 4000, is an error and does not become 50.
    int intAttr(const char *name, int fallback, int low, int high) const
    {
        const QString text = attr(name).trimmed();
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok || v < low || v > high)
            bodyError(QStringLiteral("неверное значение \"%1\" атрибута %2").arg(text, QLatin1String(name)));
        return v;
    }

    double mmAttr(const char *name, double fallback) const
    {
        const QString text = attr(name);
        return text.trimmed().isEmpty() ? fallback : parseMillimetres(text, QLatin1String(name));
    }

    bool boolAttr(const char *name, bool fallback) const
    {
        const QString text = attr(name);
        return text.trimmed().isEmpty() ? fallback : parseBool(text, QLatin1String(name));
    }

    // Collects the element's own text; child elements go to onChild.
    QString mixed(const std::function<void(const QString &element)> &onChild)
    {
        // Pieces of text around the children are joined before trimming, so ab, a child and cd
        // give abcd. onChild is called on the child's start tag and must consume the child through
        // its end tag; otherwise that end tag would be taken for the parent's and the loop would
        // stop early.
        QString text;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isCharacters())
                text += r.text();
            else if (r.isStartElement())
                onChild(r.name().toString());
            else if (r.isEndElement())
                break;
        }
        if (r.hasError())
            bodyError(r.errorString());
        return text.trimmed();
    }

    void unknownChild(const QString &element, const QString &where)
    {
        bodyError(QStringLiteral("неизвестный элемент %1 в %2").arg(element, where));
    }

    // Creates the class that belongs to the kind, because the casts below and in writeComponent go
    // by kind() alone. The component joins the module only after it has been read, so until then a
    // lookup through the module does not find it.
    void component()
    {
        const QString element = r.name().toString();
        std::unique_ptr<Component> c;
        for (const ComponentElement &e : kElements) {
            if (element != QLatin1String(e.element))
                continue;
            switch (e.kind) {
            case ComponentKind::Report:
                c = std::make_unique<Report>(&m_module);
                break;
            case ComponentKind::Query:
                c = std::make_unique<QueryComponent>(&m_module);
                break;
            case ComponentKind::DataLink:
                c = std::make_unique<DataLink>(&m_module);
                break;
            case ComponentKind::UserDataSet:
                c = std::make_unique<UserDataSet>(&m_module);
                break;
            case ComponentKind::CrossBuilder:
                c = std::make_unique<TCrossPrintAdv>(&m_module);
                break;
            // SqlList, StringHolder, ImageList and Marker share the plain Component and are told
            // apart by the kind passed in.
            default:
                c = std::make_unique<Component>(e.kind, &m_module);
            }
        }
        if (!c)
            bodyError(QStringLiteral("неизвестный компонент %1").arg(element));
        c->setName(attr("name"));
        c->setTag(intAttr("tag", 0, -2147483647, 2147483647));
        c->setClassName(attr("class"));
        switch (c->kind()) {
        case ComponentKind::Report:
            report(static_cast<Report &>(*c));
            break;
        case ComponentKind::Query:
            query(static_cast<QueryComponent &>(*c));
            break;
        case ComponentKind::DataLink:
            static_cast<DataLink &>(*c).setTarget(attr("dataset"));
            r.skipCurrentElement();
            break;
        case ComponentKind::UserDataSet:
            static_cast<UserDataSet &>(*c).setCount(intAttr("count", 0, 0, 100000000));
            r.skipCurrentElement();
            break;
        case ComponentKind::CrossBuilder:
            // generic has to run first, so that the properties and column items are in the
            // component when ReadDescription is called.
            generic(*c);
            static_cast<TCrossPrintAdv &>(*c).ReadDescription();
            break;
        default:
            generic(*c);
        }
        m_module.append(std::move(c));
    }

    // Values are stored as text under their names as written, without a type check. The skip list
    // holds the names that the caller reads itself; keeping those as properties too would make
    // save write them a second time.
    void keepAttributes(Variables &target, std::initializer_list<const char *> skip)
    {
        for (const QXmlStreamAttribute &a : r.attributes()) {
            bool skipped = false;
            for (const char *s : skip)
                if (a.name() == QLatin1String(s))
                    skipped = true;
            if (!skipped)
                target.set(a.name().toString(), a.value().toString());
        }
    }

    // A line, image, column or item is accepted only under the kind that owns it; under another
    // kind it falls through to the unknown-element error. Loose text between the children is
    // dropped.
    void generic(Component &c)
    {
        keepAttributes(c.properties(), {"name", "tag", "class"});
        (void)mixed([&](const QString &child) {
            if (child == QLatin1String("line") && c.kind() == ComponentKind::StringHolder) {
                c.lines() << r.readElementText();
            } else if (child == QLatin1String("image") && c.kind() == ComponentKind::ImageList) {
                // Line breaks within the encoded text do not matter, since fromBase64 skips
                // characters outside its alphabet.
                c.images() << QByteArray::fromBase64(r.readElementText().trimmed().toLatin1());
            } else if ((child == QLatin1String("column") && c.kind() == ComponentKind::CrossBuilder)
                       || (child == QLatin1String("item") && c.kind() == ComponentKind::SqlList)) {
                Variables item;
                keepAttributes(item, {});
                c.items().push_back(item);
                r.skipCurrentElement();
            } else if (child == QLatin1String("property")) {
                // The name is copied first because readElementText moves the reader off the start
                // tag that carries it.
                const QString name = attr("name");
                c.properties().set(name, r.readElementText());
            } else {
                unknownChild(child, QLatin1String(elementOf(c.kind())));
            }
        });
    }

    // The SQL may stand in three places, and the last one applied wins: the sql attribute, then a
    // sql child element, then the element's own text. The own text is known only once mixed has
    // returned, so it overrides the child wherever it stands. Saving uses the child element form.
    void query(QueryComponent &q)
    {
        q.setSql(attr("sql"));
        keepAttributes(q.properties(), {"name", "tag", "class", "sql"});
        const QString text = mixed([&](const QString &child) {
            if (child == QLatin1String("param")) {
                QueryParam p;
                p.name = attr("name");
                p.type = attr("type");
                const QString value = r.readElementText();
                (void)TextTemplate(value); // a broken expression fails the load
                p.value = value;
                if (p.name.trimmed().isEmpty())
                    bodyError(QStringLiteral("параметр запроса %1 без имени").arg(q.name()));
                q.params() << p;
            } else if (child == QLatin1String("sql")) {
                q.setSql(r.readElementText());
            } else {
                unknownChild(child, QStringLiteral("query"));
            }
        });
        if (!text.isEmpty())
            q.setSql(text);
    }

    // An empty type means text, which is returned with its spaces, and null ignores the text
    // altogether. A value that does not fit its type stops the load instead of turning into 0 or
    // an empty date.
    static QVariant typedValue(const QString &type, const QString &text)
    {
        const QString t = type.trimmed().toLower();
        if (t.isEmpty() || t == QLatin1String("text"))
            return text;
        if (t == QLatin1String("null"))
            return nullValue();
        if (t == QLatin1String("integer")) {
            bool ok = false;
            const qlonglong v = text.trimmed().toLongLong(&ok);
            if (!ok)
                bodyError(QStringLiteral("неверное целое \"%1\"").arg(text));
            return v;
        }
        if (t == QLatin1String("float")) {
            bool ok = false;
            QString s = text.trimmed();
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            const double v = s.toDouble(&ok);
            if (!ok || !std::isfinite(v))
                bodyError(QStringLiteral("неверное число \"%1\"").arg(text));
            return v;
        }
        if (t == QLatin1String("boolean"))
            return parseBool(text, QStringLiteral("variable"));
        if (t == QLatin1String("date")) {
            // The ISO form comes first because writeValue produces it. A text such as 05.03.2024
            // fails there, matches the second form and becomes midnight of 5 March 2024.
            QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
                if (d.isValid())
                    dt = QDateTime(d, QTime(0, 0));
            }
            if (!dt.isValid())
                bodyError(QStringLiteral("неверная дата \"%1\"").arg(text));
            return dt;
        }
        bodyError(QStringLiteral("неизвестный тип переменной %1").arg(type));
    }

    // Variables, pages and dialogs may be mixed in any order. Each variable is converted as it is
    // read, so a bad value is reported near its own place in the body.
    void report(Report &rep)
    {
        rep.setTitle(attr("title"));
        while (r.readNextStartElement()) {
            const QString child = r.name().toString();
            if (child == QLatin1String("variable")) {
                const QString name = attr("name");
                const QString type = attr("type");
                if (name.trimmed().isEmpty())
                    bodyError(QStringLiteral("переменная без имени в отчёте %1").arg(rep.name()));
                rep.variables().set(name, typedValue(type, r.readElementText()));
            } else if (child == QLatin1String("page")) {
                page(rep);
            } else if (child == QLatin1String("dialog")) {
                dialog(rep);
            } else {
                unknownChild(child, QStringLiteral("report"));
            }
        }
    }

    void page(Report &rep)
    {
        auto p = std::make_unique<ReportPage>();
        p->name = attr("name");
        // Must be read before the size, whose defaults depend on it: without width and height a
        // landscape page is 297 by 210 mm and an upright one 210 by 297.
        p->landscape = boolAttr("landscape", false);
        p->width = mmAttr("width", p->landscape ? 297 : 210);
        p->height = mmAttr("height", p->landscape ? 210 : 297);
        p->marginLeft = mmAttr("marginLeft", 10);
        p->marginTop = mmAttr("marginTop", 10);
        p->marginRight = mmAttr("marginRight", 10);
        p->marginBottom = mmAttr("marginBottom", 10);
        // Some area must remain between the margins. On a page 210 mm wide, side margins of 100
        // and 110 add up to 210 and are refused, while 100 and 109 leave 1 mm and pass.
        if (p->width < 10 || p->height < 10 || p->marginTop + p->marginBottom >= p->height
            || p->marginLeft + p->marginRight >= p->width)
            bodyError(QStringLiteral("неверный размер страницы %1").arg(p->name));
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("band"))
                unknownChild(r.name().toString(), QStringLiteral("page"));
            band(*p);
        }
        rep.pages().push_back(std::move(p));
    }

    void band(ReportPage &p)
    {
        auto b = std::make_unique<Band>(bandKindFromName(attr("kind")));
        b->name = attr("name");
        b->height = mmAttr("height", 10);
        // A band may be as high as the whole page, margins included, and a height of 0 is allowed.
        if (b->height < 0 || b->height > p.height)
            bodyError(QStringLiteral("неверная высота полосы %1").arg(b->name));
        b->left = mmAttr("left", 0);
        b->width = mmAttr("width", 0);
        if (b->width < 0)
            bodyError(QStringLiteral("неверная ширина полосы %1").arg(b->name));
        // The name is stored without a lookup, since the component it refers to may come later in
        // the body.
        b->source = attr("source");
        // Filter and condition stay in the band as text. The two parses below drop their results;
        // they are there so that a syntax fault stops the load instead of surfacing when the band
        // is used.
        b->filter = attr("filter");
        b->condition = attr("condition");
        (void)Expression::parse(b->filter);
        (void)Expression::parse(b->condition);
        b->repeatOnNewPage = boolAttr("repeatOnNewPage", false);
        b->newPageAfter = boolAttr("newPageAfter", false);
        b->printOnFirstPage = boolAttr("printOnFirstPage", true);
        while (r.readNextStartElement())
            object(*b);
        p.bands.push_back(std::move(b));
    }

    // The class comes from the element name itself or, for an element called object, from its
    // class attribute. writeObject chooses between the same two forms, so the rule has to be
    // changed in both places.
    void object(Band &b)
    {
        QString className = r.name().toString();
        if (className == QLatin1String("object"))
            className = attr("class");
        std::unique_ptr<ReportObject> o = ObjectRegistry::create(className);
        if (!o)
            bodyError(QStringLiteral("неизвестный класс объекта %1").arg(className));
        // A starting rectangle, set before the attributes are applied so that a position or size
        // among them can override it.
        o->setRect(QRectF(0, 0, 20, 5));
        for (const QXmlStreamAttribute &a : r.attributes()) {
            // Only the generic form uses this attribute as the class name. On an element named
            // after its class, it goes to setProperty like the others.
            if (r.name() == QLatin1String("object") && a.name() == QLatin1String("class"))
                continue;
            if (!o->setProperty(a.name().toString(), a.value().toString()))
                bodyError(QStringLiteral("у объекта класса %1 нет свойства %2").arg(className, a.name()));
        }
        // A script is taken for every class. Any other child is offered to the object, and the
        // load fails if the object refuses it.
        const QString content = mixed([&](const QString &child) {
            const QString text = r.readElementText();
            if (child == QLatin1String("script"))
                o->setScript(text);
            else if (!o->addChild(child, text))
                unknownChild(child, className);
        });
        o->setContent(content);
        b.objects().push_back(std::move(o));
    }

    void dialog(Report &rep)
    {
        // In the report from the start: a control being read may look at
        // the controls read before it (a reference edit's context).
        rep.dialogs().push_back(std::make_unique<DialogPage>());
        // The pointer stays valid while the page is being filled, because the list holds an owning
        // pointer and the page itself does not move.
        DialogPage *d = rep.dialogs().back().get();
        d->name = attr("name");
        d->caption = attr("caption");
        d->width = intAttr("width", 320, 50, 4000);
        d->height = intAttr("height", 200, 50, 4000);
        while (r.readNextStartElement()) {
            // OnActivate is the one event a dialog page takes; an event of another name falls
            // through to the unknown-element error below.
            if (r.name() == QLatin1String("event") && attr("name") == QLatin1String("OnActivate")) {
                d->onActivate = Script::parse(r.readElementText());
                continue;
            }
            if (r.name() != QLatin1String("control"))
                unknownChild(r.name().toString(), QStringLiteral("dialog"));
            const QString className = attr("class");
            std::unique_ptr<DialogControl> c = ControlRegistry::create(className);
            if (!c)
                bodyError(QStringLiteral("неизвестный класс элемента диалога %1").arg(className));
            // The owner is set before the properties and the content, so that setters which need
            // the report or the neighbouring controls can reach them. The control itself joins the
            // page last, after all of its parts are in.
            c->setOwner(&rep, d);
            for (const QXmlStreamAttribute &a : r.attributes()) {
                if (a.name() == QLatin1String("class"))
                    continue;
                if (!c->setProperty(a.name().toString(), a.value().toString()))
                    bodyError(QStringLiteral("у элемента класса %1 нет свойства %2").arg(className, a.name()));
            }
            const QString content = mixed([&](const QString &child) {
                if (child != QLatin1String("event"))
                    unknownChild(child, className);
                const QString event = attr("name");
                c->setEventScript(event, r.readElementText());
            });
            c->setContent(content);
            d->controls().push_back(std::move(c));
        }
    }

    // Neither reference is owned. load keeps the reader alive longer than the loader, because it
    // still needs the reader's position for the error text.
    Module &m_module;
    QXmlStreamReader &r;
};

void writeComponent(QXmlStreamWriter &w, const Component &c);

// Attributes go first, then the text, then the child elements: the stream writer takes attributes
// only until something else has been written into the element.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    // The class name can serve as the element name if the registry knows it, if it is not the word
    // object, which the loader reads as the generic form, and if it has no space, which an XML
    // name cannot hold. Otherwise it travels in the class attribute.
    const bool registeredName = ObjectRegistry::contains(o.className())
                                && o.className().compare(QLatin1String("object"), Qt::CaseInsensitive) != 0;
    if (registeredName && !o.className().contains(QLatin1Char(' '))) {
        w.writeStartElement(o.className());
    } else {
        w.writeStartElement(QStringLiteral("object"));
        w.writeAttribute(QStringLiteral("class"), o.className());
    }
    for (const QString &name : o.propertyNames()) {
        if (isProperty(name, "Text") || isProperty(name, "Params"))
            continue;
        const QVariant v = o.property(name);
        const QString text = writeValue(v);
        if (!text.isEmpty())
            w.writeAttribute(name, text);
    }
    if (!o.content().isEmpty())
        w.writeCharacters(o.content());
    for (const auto &child : o.children())
        w.writeTextElement(child.first, child.second);
    if (!o.script().isEmpty())
        w.writeTextElement(QStringLiteral("script"), o.script().source());
    w.writeEndElement();
}

// Entered with the start tag just opened by writeComponent, so the title has to be written before
// the first child element.
void writeReport(QXmlStreamWriter &w, const Report &rep)
{
    if (!rep.title().isEmpty())
        w.writeAttribute(QStringLiteral("title"), rep.title());
    const Variables &vars = rep.variables();
    for (int i = 0; i < vars.count(); ++i) {
        const QVariant v = vars.valueAt(i);
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), vars.nameAt(i));
        // The type written here decides how typedValue reads the text back. Double is tested
        // before the general numeric case: typed as integer, a value of 2.5 would fail the next
        // load.
        QString type = QStringLiteral("text");
        if (isNull(v))
            type = QStringLiteral("null");
        else if (v.typeId() == QMetaType::Bool)
            type = QStringLiteral("boolean");
        else if (v.typeId() == QMetaType::Double)
            type = QStringLiteral("float");
        else if (isNumeric(v))
            type = QStringLiteral("integer");
        else if (isDateTime(v))
            type = QStringLiteral("date");
        w.writeAttribute(QStringLiteral("type"), type);
        // A null variable has no text; typedValue restores it from the type alone.
        if (!isNull(v))
            w.writeCharacters(writeValue(v));
        w.writeEndElement();
    }
    for (const auto &d : rep.dialogs()) {
        w.writeStartElement(QStringLiteral("dialog"));
        w.writeAttribute(QStringLiteral("name"), d->name);
        w.writeAttribute(QStringLiteral("caption"), d->caption);
        w.writeAttribute(QStringLiteral("width"), QString::number(d->width));
        w.writeAttribute(QStringLiteral("height"), QString::number(d->height));
        if (!d->onActivate.isEmpty()) {
            w.writeStartElement(QStringLiteral("event"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("OnActivate"));
            w.writeCharacters(d->onActivate.source());
            w.writeEndElement();
        }
        for (const auto &c : d->controls()) {
            w.writeStartElement(QStringLiteral("control"));
            w.writeAttribute(QStringLiteral("class"), c->className());
            for (const QString &name : c->propertyNames()) {
                // The date travels as Text in the short date format; items as the content.
                if (isProperty(name, "Items") || isProperty(name, "Date"))
                    continue;
                const QString text = writeValue(c->property(name));
                if (!text.isEmpty())
                    w.writeAttribute(name, text);
            }
            if (!c->content().isEmpty())
                w.writeCharacters(c->content());
            for (const QString &event : c->eventNames()) {
                w.writeStartElement(QStringLiteral("event"));
                w.writeAttribute(QStringLiteral("name"), event);
                w.writeCharacters(c->eventScript(event)->source());
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const auto &p : rep.pages()) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("name"), p->name);
        w.writeAttribute(QStringLiteral("width"), QString::number(p->width));
        w.writeAttribute(QStringLiteral("height"), QString::number(p->height));
        w.writeAttribute(QStringLiteral("landscape"), p->landscape ? QStringLiteral("true") : QStringLiteral("false"));
        w.writeAttribute(QStringLiteral("marginLeft"), QString::number(p->marginLeft));
        w.writeAttribute(QStringLiteral("marginTop"), QString::number(p->marginTop));
        w.writeAttribute(QStringLiteral("marginRight"), QString::number(p->marginRight));
        w.writeAttribute(QStringLiteral("marginBottom"), QString::number(p->marginBottom));
        for (const auto &b : p->bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("kind"), bandKindName(b->kind()));
            w.writeAttribute(QStringLiteral("name"), b->name);
            w.writeAttribute(QStringLiteral("height"), QString::number(b->height));
            // Other kinds leave these two out and come back with the loader's default of 0 for
            // both.
            if (b->kind() == BandKind::Cross) {
                w.writeAttribute(QStringLiteral("left"), QString::number(b->left));
                w.writeAttribute(QStringLiteral("width"), QString::number(b->width));
            }
            // Leaves out empty texts. The loader reads an absent attribute as an empty text, so
            // the band comes back the same.
            auto opt = [&w](const char *name, const QString &value) {
                if (!value.isEmpty())
                    w.writeAttribute(QLatin1String(name), value);
            };
            opt("source", b->source);
            opt("filter", b->filter);
            opt("condition", b->condition);
            // The flags are written only where they differ from what Loader::band assumes for an
            // absent attribute: false for these two, true for printOnFirstPage. A default changed
            // there must be changed here as well.
            if (b->repeatOnNewPage)
                w.writeAttribute(QStringLiteral("repeatOnNewPage"), QStringLiteral("true"));
            if (b->newPageAfter)
                w.writeAttribute(QStringLiteral("newPageAfter"), QStringLiteral("true"));
            if (!b->printOnFirstPage)
                w.writeAttribute(QStringLiteral("printOnFirstPage"), QStringLiteral("false"));
            for (const auto &o : b->objects())
                writeObject(w, *o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
}

// The casts are unchecked and rely on kind() matching the concrete class, as it does for
// components built by the Loader. A tag of 0 and an empty class are omitted, being what the loader
// assumes when they are absent.
void writeComponent(QXmlStreamWriter &w, const Component &c)
{
    w.writeStartElement(QLatin1String(elementOf(c.kind())));
    w.writeAttribute(QStringLiteral("name"), c.name());
    if (c.tag() != 0)
        w.writeAttribute(QStringLiteral("tag"), QString::number(c.tag()));
    if (!c.className().isEmpty())
        w.writeAttribute(QStringLiteral("class"), c.className());
    switch (c.kind()) {
    case ComponentKind::Report:
        writeReport(w, static_cast<const Report &>(c));
        break;
    case ComponentKind::Query: {
        const auto &q = static_cast<const QueryComponent &>(c);
        // Has to precede the sql and param elements, since attributes cannot follow child content.
        for (int i = 0; i < q.properties().count(); ++i)
            w.writeAttribute(q.properties().nameAt(i), writeValue(q.properties().valueAt(i)));
        if (!q.sql().isEmpty())
            w.writeTextElement(QStringLiteral("sql"), q.sql());
        for (const QueryParam &p : q.params()) {
            w.writeStartElement(QStringLiteral("param"));
            w.writeAttribute(QStringLiteral("name"), p.name);
            if (!p.type.isEmpty())
                w.writeAttribute(QStringLiteral("type"), p.type);
            w.writeCharacters(toText(p.value));
            w.writeEndElement();
        }
        break;
    }
    case ComponentKind::DataLink:
        w.writeAttribute(QStringLiteral("dataset"), static_cast<const DataLink &>(c).target());
        break;
    case ComponentKind::UserDataSet:
        w.writeAttribute(QStringLiteral("count"), QString::number(static_cast<const UserDataSet &>(c).count()));
        break;
    default:
        // Names that cannot be attributes (from <property name="...">) stay elements.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
        // Positions of the properties that cannot be attributes. They wait for a second pass
        // because the first child element closes the list of attributes.
        QList<int> asElements;
        for (int i = 0; i < c.properties().count(); ++i) {
            const QString name = c.properties().nameAt(i);
            // These three are already attributes of the component itself. A property of the same
            // name written as an attribute would repeat it, which is not well-formed XML.
            const bool reserved =
                name == QLatin1String("name") || name == QLatin1String("tag") || name == QLatin1String("class");
            if (plainName.match(name).hasMatch() && !reserved)
                w.writeAttribute(name, writeValue(c.properties().valueAt(i)));
            else
                asElements << i;
        }
        for (int i : asElements) {
            w.writeStartElement(QStringLiteral("property"));
            w.writeAttribute(QStringLiteral("name"), c.properties().nameAt(i));
            w.writeCharacters(writeValue(c.properties().valueAt(i)));
            w.writeEndElement();
        }
        for (const QString &line : c.lines())
            w.writeTextElement(QStringLiteral("line"), line);
        for (const Variables &item : c.items()) {
            w.writeStartElement(c.kind() == ComponentKind::SqlList ? QStringLiteral("item") : QStringLiteral("column"));
            for (int i = 0; i < item.count(); ++i)
                w.writeAttribute(item.nameAt(i), writeValue(item.valueAt(i)));
            w.writeEndElement();
        }
        for (const QByteArray &image : c.images())
            w.writeTextElement(QStringLiteral("image"), QString::fromLatin1(image.toBase64()));
    }
    w.writeEndElement();
}

} // namespace

QString legacyBodyMessage()
{
    return QStringLiteral("Отчёт сохранён в старом двоичном формате, который эта версия программы не читает. "
                          "Отчёт нужно создать заново.");
}

Module::Module() = default;

Module::~Module() = default;

bool Module::isLegacyBinary(const QByteArray &body)
{
    // The original stored modules as binary component streams; their
    // signature, or control bytes where XML has none, marks them.
    if (body.startsWith("TPF0") || body.startsWith("\xFF\x0A"))
        return true;
    // Looks at the first 256 bytes at most. Codes 0x09 to 0x0D pass, so tabs and line ends do not
    // mark a body as binary, while a zero byte does. A control byte further on is left to load,
    // which reports its position.
    const qsizetype n = qMin<qsizetype>(body.size(), 256);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c < 0x09 || (c > 0x0D && c < 0x20))
            return true;
    }
    return false;
}

// Clears first, so a failed load never leaves the former components behind. The binary test
// precedes the others so that an old module gets the message about creating the report anew, not a
// complaint about a single character.
void Module::load(const QByteArray &body)
{
    clear();
    if (isLegacyBinary(body))
        throw Error(legacyBodyMessage());
    if (body.size() > kMaxBodySize)
        throw Error(QStringLiteral("Описание отчёта слишком велико"));
    // XML admits no control characters but tab and line ends; the reader lets
    // some through, so they are refused here.
    for (qsizetype i = 0; i < body.size(); ++i) {
        // The cast matters where char is signed: bytes from 0x80 up, as in Cyrillic UTF-8 text,
        // would be negative there and count as less than 0x20.
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            throw Error(QStringLiteral("Описание отчёта повреждено (позиция %1): недопустимый символ с кодом %2")
                            .arg(i + 1)
                            .arg(int(c)));
    }
    QXmlStreamReader reader(body);
    try {
        // Components read before a fault are already in the module, hence the clear in both
        // handlers. An Error is raised again with the reader's line and column; other exceptions
        // pass on unchanged.
        Loader(*this, reader).run();
    } catch (const Error &e) {
        clear();
        throw Error(QStringLiteral("Описание отчёта повреждено (строка %1, позиция %2): %3")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(e.message()));
    } catch (...) {
        clear();
        throw;
    }
}

void Module::loadFile(const QString &path)
{
    // Needed here as well, because a file that cannot be opened or is too large throws before load
    // is reached.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл отчёта %1: %2").arg(path, file.errorString()));
    // Tested before readAll, so that an oversized file is not drawn into memory. load repeats the
    // test for bodies that come from elsewhere.
    if (file.size() > kMaxBodySize)
        throw Error(QStringLiteral("Описание отчёта слишком велико"));
    load(file.readAll());
}

// Components are written in list order. find takes the first of several equal names, so keeping
// the order makes a reloaded module resolve them the same way.
QByteArray Module::save() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("module"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (const auto &c : m_components)
        writeComponent(w, *c);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Destroys the components, so pointers obtained earlier from component, find, reports or
// findSource must not be used afterwards. The data set resolver is kept.
void Module::clear()
{
    m_components.clear();
}

// An index out of range gives null. The module keeps ownership of what is returned.
Component *Module::component(int index) const
{
    return index >= 0 && index < count() ? m_components[size_t(index)].get() : nullptr;
}

// Compares without regard to case. append does not refuse duplicate names, and the first in the
// list hides the later ones.
Component *Module::find(const QString &name) const
{
    for (const auto &c : m_components)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Compares addresses, not names, so it tells apart components that share a name; -1 means the
// component is not in this module.
int Module::indexOf(const Component *component) const
{
    for (size_t i = 0; i < m_components.size(); ++i)
        if (m_components[i].get() == component)
            return int(i);
    return -1;
}

// The component must not be null. A report is given a resolver that captures this module, so the
// module must stay at its address while the report can ask for sources. The returned reference
// survives later appends, because growing the vector moves the owning pointers and not the
// components.
Component &Module::append(std::unique_ptr<Component> component)
{
    if (component->kind() == ComponentKind::Report)
        static_cast<Report &>(*component).setSourceResolver([this](const QString &name) { return findSource(name); });
    m_components.push_back(std::move(component));
    return *m_components.back();
}

std::vector<Report *> Module::reports() const
{
    std::vector<Report *> out;
    for (const auto &c : m_components)
        if (c->kind() == ComponentKind::Report)
            out.push_back(static_cast<Report *>(c.get()));
    return out;
}

// Queries lose their SQL but stay in the list with their names and parameters. A save after this
// call writes them without a sql element, so the result must not replace the full body.
void Module::stripForMenu()
{
    for (const auto &c : m_components) {
        if (c->kind() == ComponentKind::Report)
            static_cast<Report &>(*c).clearForMenu();
        else if (c->kind() == ComponentKind::Query)
            static_cast<QueryComponent &>(*c).setSql(QString());
    }
}

// A component of the module comes before the outside resolver. One that is found but cannot supply
// rows, such as a marker, ends the search with null. Passing the asking component keeps it from
// being given itself as its source.
BandSource *Module::findSource(const QString &name, const Component *asking) const
{
    if (Component *c = find(name); c && c != asking) {
        switch (c->kind()) {
        // Casting to the concrete class first lets the compiler convert the pointer to its
        // BandSource part.
        case ComponentKind::Query:
            return static_cast<QueryComponent *>(c);
        case ComponentKind::DataLink:
            return static_cast<DataLink *>(c);
        case ComponentKind::UserDataSet:
            return static_cast<UserDataSet *>(c);
        default:
            return nullptr;
        }
    }
    // Only a dotted name goes outside: Form1.Query1 is passed to the resolver if one is set, while
    // a plain Query1 that the module lacks gives null.
    if (name.contains(QLatin1Char('.')) && m_dataSetResolver)
        return m_dataSetResolver(name);
    return nullptr;
}

} // namespace report
