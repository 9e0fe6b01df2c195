/*
 * Turns the XML text of the reference catalogue into a TCatalogueDefinition: a configured
 * TKivSQLList with its TCatalogueListDef for a list, and checked field pairs for a context. Load
 * puts a Reader over the text and walks the children of the root; the larger elements have a
 * function of their own, which checks and reads the attributes first and then consumes the
 * children up to the closing tag. That order matters: attributes belong to the start tag under the
 * reader, and the parent's loop goes on from the closing tag. The first violation throws
 * TCatalogueError, so a caller gets a whole definition or none.
 */
#include "views/catalogue/catalogue_loader.h"

#include "platform/data/quoting.h"
#include "views/catalogue/catalogue_hooks.h"
#include "views/kiv_sql_list.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <initializer_list>

namespace views {

namespace {

// Becomes part of the memento ID of a list without its own "memento" attribute, so a change here
// changes the ID of such lists.
const QString kMementoPrefix = QStringLiteral("Справочник: ");

// One element's attributes, checked against what the element may carry.
class Reader
{
public:
    Reader(const QString &text, const QString &source)
        : m_xml(text)
        , m_source(source)
    {}

    // Callers take only the name and the line number from here. Moving the reader goes through
    // nextChild or elementText, which check for XML errors after the step.
    QXmlStreamReader &xml() { return m_xml; }

    // Throws with source, line and element name. Without a line it reports where the reader stands
    // now; after a child loop that is the closing tag, so checks made there pass the line saved at
    // the start tag. Being noreturn, it lets value-returning functions end in it.
    [[noreturn]] void fail(const QString &reason, qint64 line = -1) const
    {
        const qint64 at = line >= 0 ? line : m_xml.lineNumber();
        const QString element = m_xml.name().isEmpty() ? QStringLiteral("?") : m_xml.name().toString();
        throw TCatalogueError(QStringLiteral("%1, строка %2, <%3>: %4").arg(m_source).arg(at).arg(element, reason));
    }

    // Refuses an attribute outside the given names, so a misspelt optional attribute is an error
    // and does not silently fall back to its default. An empty list means the element takes no
    // attributes.
    void allow(std::initializer_list<const char *> names)
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            bool known = false;
            for (const char *n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("неизвестный атрибут \"%1\"").arg(a.name().toString()));
        }
    }

    [[nodiscard]] bool has(const char *name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    // The default stands in only for an absent attribute; one written as "" gives the empty
    // string.
    [[nodiscard]] QString text(const char *name, const QString &def = QString()) const
    {
        return has(name) ? m_xml.attributes().value(QLatin1String(name)).toString() : def;
    }
    // Blank counts as absent here: a value of spaces only is refused, and what is returned is
    // trimmed and not empty.
    [[nodiscard]] QString required(const char *name) const
    {
        const QString value = text(name).trimmed();
        if (value.isEmpty())
            fail(QStringLiteral("не задан атрибут \"%1\"").arg(QLatin1String(name)));
        return value;
    }
    // Only the exact words "yes" and "no" pass; "true", "1", "Yes" or an empty value is an error,
    // not the default.
    [[nodiscard]] bool flag(const char *name, bool def = false) const
    {
        if (!has(name))
            return def;
        const QString value = text(name);
        if (value == QLatin1String("yes"))
            return true;
        if (value == QLatin1String("no"))
            return false;
        fail(QStringLiteral("атрибут \"%1\" должен быть \"yes\" или \"no\"").arg(QLatin1String(name)));
    }
    // The default is returned only when the attribute is absent. An empty, non-numeric or
    // int-overflowing value is refused, since toInt reports failure for it.
    [[nodiscard]] int number(const char *name, int def) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const int value = text(name).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("атрибут \"%1\" должен быть целым числом").arg(QLatin1String(name)));
        return value;
    }
    // A plain identifier, or empty when the attribute is absent.
    [[nodiscard]] QString identifier(const char *name, bool mustHave = false) const
    {
        // Without mustHave a blank attribute passes as empty, the same as an absent one. Callers
        // that want "absent is fine, blank is not" test has() first and then ask with mustHave.
        const QString value = mustHave ? required(name) : text(name).trimmed();
        if (!value.isEmpty())
            checkIdentifier(value, name);
        return value;
    }
    // Dotted names ("C.cdClient") and a table with its alias ("ClientRef C"):
    // each part a plain identifier.
    [[nodiscard]] QString qualified(const char *name) const
    {
        // The value is cut at spaces and then at dots, and each piece is checked: "ClientRef  C"
        // gives "ClientRef" and "C", "C.cdClient" gives "C" and "cdClient". The result goes into
        // SQL text, so the check must stay ahead of its use. Repeated spaces are collapsed in what
        // is returned.
        const QString value = required(name);
        for (const QString &word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            for (const QString &part : word.split(QLatin1Char('.')))
                checkIdentifier(part, name);
        return value.simplified();
    }
    void checkIdentifier(const QString &value, const char *name) const
    {
        if (!data::isPlainIdentifier(value))
            fail(QStringLiteral("\"%1\" в атрибуте \"%2\" не является именем").arg(value, QLatin1String(name)));
    }
    // The element's text; a nested element is refused.
    [[nodiscard]] QString elementText()
    {
        // Leaves the reader on the element's closing tag, so its attributes have to be read before
        // this call. A nested element becomes a reader error, which checkXml then throws.
        const QString value = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkXml();
        return value;
    }
    void checkXml() const
    {
        if (m_xml.hasError())
            throw TCatalogueError(
                QStringLiteral("%1, строка %2: %3").arg(m_source).arg(m_xml.lineNumber()).arg(m_xml.errorString()));
    }
    // Next child element of the current one; false at its end.
    bool nextChild()
    {
        // False comes back both at the closing tag and on broken XML; checkXml separates the two,
        // otherwise a damaged document would look like an element that simply ended. Character
        // data between child elements is skipped.
        const bool more = m_xml.readNextStartElement();
        checkXml();
        return more;
    }
    // Also a step of reading, not just a check: it moves the reader to the closing tag, from where
    // the parent's loop finds the next sibling. An element without children still has to be
    // finished this way.
    void noChildren()
    {
        if (nextChild())
            fail(QStringLiteral("вложенный элемент не допускается"));
    }
    [[noreturn]] void unknownElement() const { fail(QStringLiteral("неизвестный элемент")); }

private:
    QXmlStreamReader m_xml;
    // Used only as the place name in error messages; nothing is read from it.
    QString m_source;
};

// Trims each line and drops blank ones at both ends, while blank lines in the middle stay: "\n
// select a\n\n  from b\n" gives "select a", "", "from b". Text of white space only gives an empty
// list, which callers use as the test for an empty statement.
QStringList lines(const QString &text)
{
    QStringList result = text.split(QLatin1Char('\n'));
    for (QString &line : result)
        line = line.trimmed();
    while (!result.isEmpty() && result.first().isEmpty())
        result.removeFirst();
    while (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// Maps the spelling in the XML to a source, case-sensitively. It accepts the full set for
// whichever attribute is asked; which sources make sense for that attribute is checked by param.
TCatalogueSource source(Reader &r, const char *name, TCatalogueSource def)
{
    if (!r.has(name))
        return def;
    static const std::pair<const char *, TCatalogueSource> names[] = {
        {"code", TCatalogueSource::Code},   {"value", TCatalogueSource::Value},
        {"today", TCatalogueSource::Today}, {"todayEnd", TCatalogueSource::TodayEnd},
        {"firm", TCatalogueSource::Firm},   {"periodStop", TCatalogueSource::PeriodStop},
        {"kept", TCatalogueSource::Kept},   {"zero", TCatalogueSource::Zero}};
    const QString value = r.text(name);
    for (const auto &[text, kind] : names)
        if (value == QLatin1String(text))
            return kind;
    r.fail(QStringLiteral("неизвестный источник \"%1\"").arg(value));
}

TCatalogueParam param(Reader &r)
{
    r.allow({"name", "from", "source", "ifNull", "without"});
    TCatalogueParam p;
    p.Name = r.identifier("name", true);
    // The context name defaults to the parameter's own name. A bare name="cdClient" therefore
    // gives From "cdClient", Source Code, IfNull Kept and Without Zero.
    p.From = r.has("from") ? r.identifier("from", true) : p.Name;
    p.Source = source(r, "source", TCatalogueSource::Code);
    if (p.Source == TCatalogueSource::Zero)
        r.fail(QStringLiteral("источник \"zero\" допустим только без контекста"));
    // Kept is what an absent ifNull gives; apart from it only the two "today" sources pass the
    // check below.
    p.IfNull = source(r, "ifNull", TCatalogueSource::Kept);
    if (p.IfNull != TCatalogueSource::Kept && p.IfNull != TCatalogueSource::Today
        && p.IfNull != TCatalogueSource::TodayEnd)
        r.fail(QStringLiteral("ifNull: допустимы \"today\" и \"todayEnd\""));
    // The default depends on the source: a code falls back to Zero when there is no context, the
    // other sources to Kept. Code and Value are then refused because both would need the very
    // context that is absent.
    p.Without =
        source(r, "without", p.Source == TCatalogueSource::Code ? TCatalogueSource::Zero : TCatalogueSource::Kept);
    if (p.Without == TCatalogueSource::Code || p.Without == TCatalogueSource::Value)
        r.fail(QStringLiteral("без контекста значение не берется из контекста"));
    r.noChildren();
    return p;
}

TCatalogueReceive receive(Reader &r)
{
    r.allow({"name", "field", "value", "type"});
    TCatalogueReceive v;
    v.Name = r.identifier("name", true);
    // The presence of "value" decides the form, not its content: value="" with type text is a
    // valid fixed empty string. With type="integer" the QVariant holds an int, so "5" is stored as
    // the number 5.
    if (r.has("value")) {
        if (r.has("field"))
            r.fail(QStringLiteral("одновременно \"field\" и \"value\""));
        v.Fixed = true;
        const QString type = r.text("type", QStringLiteral("text"));
        if (type == QLatin1String("integer"))
            v.Value = r.number("value", 0);
        else if (type == QLatin1String("text"))
            v.Value = r.text("value");
        else
            r.fail(QStringLiteral("неизвестный тип \"%1\"").arg(type));
    } else {
        if (r.has("type"))
            r.fail(QStringLiteral("\"type\" допустим только с \"value\""));
        // Without "field" the row's field has the same name as the context value it fills.
        v.Field = r.has("field") ? r.identifier("field", true) : v.Name;
    }
    r.noChildren();
    return v;
}

TCatalogueText text(Reader &r)
{
    r.allow({"table", "column", "key", "condition", "zeroTest", "field", "required", "rows", "hook"});
    TCatalogueText t;
    t.ZeroTest = r.flag("zeroTest");
    t.Required = r.text("required");
    t.Field = r.identifier("field");
    const QString rows = r.text("rows", QStringLiteral("one"));
    if (rows != QLatin1String("one") && rows != QLatin1String("any"))
        r.fail(QStringLiteral("rows: допустимы \"one\" и \"any\""));
    t.AnyRow = rows == QLatin1String("any");
    // Saved while the reader is on the start tag; the checks after the child loop would otherwise
    // report the line of the closing tag.
    const qint64 line = r.xml().lineNumber();
    if (r.has("hook")) {
        t.Kind = TCatalogueTextKind::Hook;
        t.Hook = r.text("hook");
        // The name is resolved here only to prove that it exists, so a wrong one fails at load and
        // not when a text is first asked for. The definition keeps the name, not the function.
        if (!catalogueGetValueHook(t.Hook))
            r.fail(QStringLiteral("неизвестный обработчик \"%1\"").arg(t.Hook));
    } else if (r.has("table") || r.has("column") || r.has("key")) {
        // One of the three attributes is enough to choose this way, and then qualified demands all
        // three.
        t.Kind = TCatalogueTextKind::Generic;
        const QString table = r.qualified("table");
        const QString column = r.qualified("column");
        const QString key = r.qualified("key");
        const QString condition = r.text("condition");
        // The statement keeps :code as the placeholder for the key. A condition is appended after
        // a space with no joining word, so it must bring its own: "and isActive = 1" gives "...
        // where cdClient = :code and isActive = 1".
        t.SQL = QStringLiteral("select %1 from %2 where %3 = :code").arg(column, table, key);
        if (!condition.trimmed().isEmpty())
            t.SQL += QLatin1Char(' ') + condition.trimmed();
    }
    while (r.nextChild()) {
        // A view into the reader's own data, not a copy, so it is compared before a branch moves
        // the reader on.
        const auto name = r.xml().name();
        if (name == QLatin1String("sql")) {
            if (t.Kind != TCatalogueTextKind::None && t.Kind != TCatalogueTextKind::Select)
                r.fail(QStringLiteral("<sql> вместе с table/column/key или hook"));
            r.allow({});
            t.Kind = TCatalogueTextKind::Select;
            t.SQL = lines(r.elementText()).join(QLatin1Char('\n'));
        } else if (name == QLatin1String("fixed")) {
            // Kind Fixed is let through so that several <fixed> elements can add to one map of
            // texts.
            if (t.Kind != TCatalogueTextKind::None && t.Kind != TCatalogueTextKind::Fixed)
                r.fail(QStringLiteral("<fixed> вместе с другим способом"));
            r.allow({"code"});
            t.Kind = TCatalogueTextKind::Fixed;
            const int code = r.number("code", 0);
            // number gives 0 for an absent code, so has() is needed to tell that from an explicit
            // code="0". Both tests come before elementText, which leaves the start tag and its
            // attributes behind.
            if (!r.has("code") || t.Texts.count(code))
                r.fail(QStringLiteral("код не задан или повторяется"));
            t.Texts[code] = r.elementText();
        } else if (name == QLatin1String("param")) {
            t.Params.push_back(param(r));
        } else if (name == QLatin1String("receive")) {
            t.Receives.push_back(receive(r));
        } else {
            r.unknownElement();
        }
    }
    // These checks wait for the end of the loop because children come in any order: a <param> may
    // stand before the <sql> that permits it.
    if (t.Kind == TCatalogueTextKind::None)
        r.fail(QStringLiteral("не задан способ: table/column/key, <sql>, <fixed> или hook"), line);
    if (t.Kind == TCatalogueTextKind::Select && t.SQL.isEmpty())
        r.fail(QStringLiteral("пустой <sql>"), line);
    // A generated select and fixed texts take neither parameters nor receives; a <sql> select and
    // a hook may have them.
    if ((t.Kind == TCatalogueTextKind::Generic || t.Kind == TCatalogueTextKind::Fixed)
        && (!t.Params.empty() || !t.Receives.empty()))
        r.fail(QStringLiteral("<param> и <receive> допустимы только с <sql>"), line);
    return t;
}

TCatalogueChoice choice(Reader &r)
{
    r.allow({"none", "key", "keepCode", "text", "cancel", "required", "hook", "captionHook", "locate"});
    TCatalogueChoice c;
    c.Present = true;
    c.None = r.flag("none");
    // A choice marked "none" is still Present, which keeps it distinct from a list with no
    // <choice> at all. The nextChild call refuses nested elements and at the same time moves the
    // reader to the closing tag before the early return.
    if (c.None) {
        for (const char *other : {"key", "keepCode", "text", "cancel", "required", "hook", "captionHook"})
            if (r.has(other))
                r.fail(QStringLiteral("\"none\" не сочетается с \"%1\"").arg(QLatin1String(other)));
        if (r.nextChild())
            r.fail(QStringLiteral("\"none\" не допускает вложенных элементов"));
        return c;
    }
    if (r.has("key"))
        c.KeyField = r.identifier("key", true);
    c.KeepCode = r.flag("keepCode");
    c.Locate = r.flag("locate");
    // The two contradict each other: "key" names the field that gives the new code, "keepCode"
    // leaves the code as it is.
    if (c.KeepCode && r.has("key"))
        r.fail(QStringLiteral("одновременно \"key\" и \"keepCode\""));
    if (r.has("text"))
        c.TextField = r.identifier("text", true);
    const QString cancel = r.text("cancel", QStringLiteral("keep"));
    if (cancel != QLatin1String("keep") && cancel != QLatin1String("clear"))
        r.fail(QStringLiteral("cancel: допустимы \"keep\" и \"clear\""));
    // An absent "cancel" means "keep", so clearing has to be asked for explicitly.
    c.ClearOnCancel = cancel == QLatin1String("clear");
    c.Required = r.text("required");
    if (r.has("hook")) {
        c.Hook = r.text("hook");
        if (!catalogueInputValueHook(c.Hook))
            r.fail(QStringLiteral("неизвестный обработчик \"%1\"").arg(c.Hook));
    }
    if (r.has("captionHook")) {
        c.CaptionHook = r.text("captionHook");
        if (!catalogueCaptionHook(c.CaptionHook))
            r.fail(QStringLiteral("неизвестный обработчик \"%1\"").arg(c.CaptionHook));
    }
    while (r.nextChild()) {
        const auto name = r.xml().name();
        if (name == QLatin1String("param"))
            c.Params.push_back(param(r));
        else if (name == QLatin1String("receive"))
            c.Receives.push_back(receive(r));
        else
            r.unknownElement();
    }
    return c;
}

TCatalogueEmpty empty(Reader &r)
{
    r.allow({"code", "text", "accept", "byText", "hook"});
    TCatalogueEmpty e;
    e.Present = true;
    e.Code = r.number("code", 0);
    e.Text = r.text("text", e.Text);
    // Acceptance is the default here, unlike most flags in this loader, which default to "no".
    e.Accept = r.flag("accept", true);
    e.ByText = r.flag("byText");
    if (r.has("hook")) {
        e.Hook = r.text("hook");
        if (!catalogueZeroValueHook(e.Hook))
            r.fail(QStringLiteral("неизвестный обработчик \"%1\"").arg(e.Hook));
    }
    while (r.nextChild()) {
        if (r.xml().name() != QLatin1String("receive"))
            r.unknownElement();
        TCatalogueReceive v = receive(r);
        // Only receives with a literal value pass; one that names a row field, even by default
        // through its own name, is refused.
        if (!v.Fixed)
            r.fail(QStringLiteral("пустое значение задает контексту только значения (value)"));
        e.Receives.push_back(v);
    }
    return e;
}

controls::TKivColumnDesc column(Reader &r)
{
    r.allow({"field", "title", "width", "align", "visible", "printable", "readOnly", "format", "kind", "reference",
             "key", "context", "directInput", "pick"});
    controls::TKivColumnDesc c;
    c.FieldName = r.identifier("field", true);
    c.TitleCaption = r.text("title", c.FieldName);
    // The descriptor's own initial width serves as the default, so it is set in one place only.
    c.Width = r.number("width", c.Width);
    const QString align = r.text("align", QStringLiteral("left"));
    if (align == QLatin1String("left"))
        c.Alignment = controls::ColumnAlignment::Left;
    else if (align == QLatin1String("right"))
        c.Alignment = controls::ColumnAlignment::Right;
    else if (align == QLatin1String("center"))
        c.Alignment = controls::ColumnAlignment::Center;
    else
        r.fail(QStringLiteral("неизвестное выравнивание \"%1\"").arg(align));
    c.Visible = r.flag("visible", true);
    c.Printable = r.flag("printable", true);
    c.ReadOnly = r.flag("readOnly");
    c.DisplayFormat = r.text("format");
    const QString kind = r.text("kind", QStringLiteral("simple"));
    if (kind == QLatin1String("simple")) {
        c.Kind = controls::ColumnKind::Simple;
    } else if (kind == QLatin1String("reference")) {
        c.Kind = controls::ColumnKind::Reference;
        // A reference column must name both its reference and its key field; the context is
        // optional and may be dotted.
        c.Reference = r.identifier("reference", true);
        c.KeyFieldName = r.identifier("key", true);
        if (r.has("context"))
            c.Context = r.qualified("context");
        c.RefDirectInput = r.flag("directInput");
    } else if (kind == QLatin1String("boolean")) {
        c.Kind = controls::ColumnKind::Boolean;
    } else if (kind == QLatin1String("pick")) {
        c.Kind = controls::ColumnKind::PickList;
        // The list is cut at "|" and empty parts are kept: "a||b" gives three items, the middle
        // one empty. Only the ends of the whole value are trimmed, so spaces around an inner "|"
        // stay in the items.
        c.PickList = r.required("pick").split(QLatin1Char('|'));
    } else {
        r.fail(QStringLiteral("неизвестный вид колонки \"%1\"").arg(kind));
    }
    // allow accepts these attributes on a column of whatever kind, so the combinations are checked
    // here, once the kind is known.
    if (c.Kind != controls::ColumnKind::Reference && (r.has("reference") || r.has("key") || r.has("context")))
        r.fail(QStringLiteral("reference/key/context допустимы только у колонки kind=\"reference\""));
    if (c.Kind != controls::ColumnKind::PickList && r.has("pick"))
        r.fail(QStringLiteral("pick допустим только у колонки kind=\"pick\""));
    r.noChildren();
    return c;
}

// An absent attribute is read as "vkNone"; the spelling is compared exactly, case included.
TViewKind viewKind(Reader &r)
{
    static const std::pair<const char *, TViewKind> names[] = {
        {"vkNone", TViewKind::vkNone},       {"vkDocument", TViewKind::vkDocument},
        {"vkSQLList", TViewKind::vkSQLList}, {"vkInvCard", TViewKind::vkInvCard},
        {"vkClient", TViewKind::vkClient},   {"vkDocument117", TViewKind::vkDocument117}};
    const QString value = r.text("viewKind", QStringLiteral("vkNone"));
    for (const auto &[text, kind] : names)
        if (value == QLatin1String(text))
            return kind;
    r.fail(QStringLiteral("неизвестный вид просмотра \"%1\"").arg(value));
}

// Builds one list and its definition and adds both to out. The sets hold the upper-cased names met
// so far in the document, so "Client" and "CLIENT" collide; list names and reference names are
// kept apart, and one may equal the other.
void list(Reader &r, TCatalogueDefinition &out, QSet<QString> &names, QSet<QString> &references)
{
    r.allow({"name", "reference", "registered", "caption", "memento", "keyField", "database", "saveAfterPost",
             "editBtnCaption", "selectBtn", "autoCalcFields", "calcFields", "viewKind", "viewField", "addFields"});
    const qint64 line = r.xml().lineNumber();
    TCatalogueListDef def;
    def.Line = static_cast<int>(line);
    def.Name = r.identifier("name", true);
    def.Reference = r.has("reference") ? r.identifier("reference", true) : def.Name;
    def.Registered = r.flag("registered");
    if (names.contains(def.Name.toUpper()))
        r.fail(QStringLiteral("повторное имя списка \"%1\"").arg(def.Name));
    if (references.contains(def.Reference.toUpper()))
        r.fail(QStringLiteral("повторное имя справочника \"%1\"").arg(def.Reference));
    names.insert(def.Name.toUpper());
    references.insert(def.Reference.toUpper());

    // Owned here until it is handed to out, so a failure in between destroys the half-configured
    // list.
    auto sqlList = std::make_unique<TKivSQLList>();
    TKivSQLList &l = *sqlList;
    l.setObjectName(def.Name);
    l.ReferenceNameValue = def.Reference;
    const QString caption = r.text("caption");
    l.SetFormCaption(caption);
    def.Caption = caption;
    // With the caption "Банки" and no "memento" the ID is "Справочник: Банки". Changing such a
    // caption changes the ID too, and two lists with the same caption share it unless one sets
    // "memento".
    l.SetMementoID(r.text("memento", kMementoPrefix + caption));
    l.SetKeyField(r.identifier("keyField"));
    l.SetDatabaseName(r.text("database", QStringLiteral("DURVABASE")));
    l.SetSaveAfterPost(r.flag("saveAfterPost"));
    l.SetEditBtnCaption(r.text("editBtnCaption", QStringLiteral("Редактировать")));
    l.SelectBtnEnabled = r.flag("selectBtn");
    l.SetAutoCalcFields(r.flag("autoCalcFields"));
    l.SetViewKind(viewKind(r));
    l.SetViewField(r.identifier("viewField"));
    l.SetAddFieldsTable(r.identifier("addFields"));
    if (r.has("calcFields")) {
        def.CalcFields = r.text("calcFields");
        if (!catalogueCalcFieldsHook(def.CalcFields))
            r.fail(QStringLiteral("неизвестный обработчик \"%1\"").arg(def.CalcFields));
    }

    bool hasSelect = false;
    bool hasText = false;
    QStringList ordering;
    QStringList defaults;
    std::vector<controls::TKivColumnDesc> columns;
    while (r.nextChild()) {
        const auto name = r.xml().name();
        // Shared by the four SQL elements, which differ only in the setter that receives the
        // lines. They take no attributes and must not be empty.
        const auto statement = [&](void (TKivSQLList::*set)(const QStringList &)) {
            r.allow({});
            const QStringList text = lines(r.elementText());
            if (text.isEmpty())
                r.fail(QStringLiteral("пустой оператор"));
            (l.*set)(text);
        };
        if (name == QLatin1String("select")) {
            if (hasSelect)
                r.fail(QStringLiteral("второй <select>"));
            hasSelect = true;
            statement(&TKivSQLList::SetSQL);
        } else if (name == QLatin1String("insert")) {
            statement(&TKivSQLList::SetInsertSQL);
        } else if (name == QLatin1String("modify")) {
            statement(&TKivSQLList::SetModifySQL);
        } else if (name == QLatin1String("delete")) {
            statement(&TKivSQLList::SetDeleteSQL);
        } else if (name == QLatin1String("order")) {
            r.allow({"field"});
            const QString field = r.required("field");
            // "cdTypeOfPay desc": the field, then at most the direction.
            const QStringList words = field.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // required has returned a trimmed value that is not empty, so there is a first word.
            // "cdTypeOfPay   DESC" becomes "cdTypeOfPay DESC"; a third word or another second word
            // is refused.
            r.checkIdentifier(words.first(), "field");
            if (words.size() > 2
                || (words.size() == 2 && words.at(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) != 0
                    && words.at(1).compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0))
                r.fail(QStringLiteral("порядок: имя поля и, может быть, asc или desc"));
            ordering << words.join(QLatin1Char(' '));
            r.noChildren();
        } else if (name == QLatin1String("default")) {
            r.allow({});
            const QString value = r.elementText().trimmed();
            const int eq = value.indexOf(QLatin1Char('='));
            // Catches both a text without "=" (-1) and one that starts with it (0). Only the first
            // "=" separates, so the expression may contain more of them; the name before it is
            // checked and the text is stored whole.
            if (eq <= 0)
                r.fail(QStringLiteral("значение по умолчанию пишется \"поле=выражение\""));
            r.checkIdentifier(value.left(eq).trimmed(), "default");
            defaults << value;
        } else if (name == QLatin1String("column")) {
            columns.push_back(column(r));
        } else if (name == QLatin1String("text")) {
            if (hasText)
                r.fail(QStringLiteral("второй <text>"));
            hasText = true;
            def.Text = text(r);
        } else if (name == QLatin1String("choice")) {
            if (def.Choice.Present)
                r.fail(QStringLiteral("второй <choice>"));
            def.Choice = choice(r);
        } else if (name == QLatin1String("empty")) {
            if (def.Empty.Present)
                r.fail(QStringLiteral("второй <empty>"));
            def.Empty = empty(r);
        } else {
            r.unknownElement();
        }
    }
    if (!hasSelect)
        r.fail(QStringLiteral("у списка \"%1\" нет <select>").arg(def.Name), line);
    l.SetDefaultOrderingList(ordering);
    l.SetDefaultValues(defaults);
    l.SetColumns(columns);
    // The rights follow from the statements given, read back from the list, so this must come
    // after the child loop. With only <modify> the list is writable, Edit and Save are on, New and
    // Delete off. A view kind other than vkNone turns Edit on even for a read-only list.
    const bool insert = !l.InsertSQL().isEmpty();
    const bool modify = !l.ModifySQL().isEmpty();
    const bool remove = !l.DeleteSQL().isEmpty();
    l.SetReadOnly(!(insert || modify || remove));
    l.SetNewBtnEnabled(insert);
    l.SetEditBtnEnabled(modify || l.ViewKind() != TViewKind::vkNone);
    l.SetDelBtnEnabled(remove);
    l.SetSaveBtnEnabled(insert || modify || remove);
    // The two vectors grow together, so Lists[i] belongs to Defs[i]; a push to one without the
    // other would shift the pairs that follow.
    out.Lists.push_back(std::move(sqlList));
    out.Defs.push_back(std::move(def));
}

// Context names are compared without case too, but in a set of their own, so a context may have
// the name of a list.
void context(Reader &r, TCatalogueDefinition &out, QSet<QString> &names)
{
    r.allow({"name", "fields"});
    TCatalogueContextDef c;
    c.Name = r.identifier("name", true);
    if (names.contains(c.Name.toUpper()))
        r.fail(QStringLiteral("повторное имя контекста \"%1\"").arg(c.Name));
    names.insert(c.Name.toUpper());
    // Pairs are separated by ";" and empty ones are skipped, so "cdClient=cdFirm;" with a trailing
    // separator gives one pair. Both sides of "=" have to be plain identifiers.
    for (const QString &pair : r.required("fields").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            r.fail(QStringLiteral("поля контекста пишутся \"поле=имя\""));
        r.checkIdentifier(pair.left(eq).trimmed(), "fields");
        r.checkIdentifier(pair.mid(eq + 1).trimmed(), "fields");
        c.Fields << pair.trimmed();
    }
    r.noChildren();
    out.Contexts.push_back(c);
}

} // namespace

TCatalogueDefinition TCatalogueLoader::Load(const QString &text, const QString &source)
{
    Reader r(text, source);
    TCatalogueDefinition out;
    // Text that is empty or not XML already fails inside nextChild with the parser's message; this
    // one is for well-formed text with another root.
    if (!r.nextChild() || r.xml().name() != QLatin1String("catalogue"))
        r.fail(QStringLiteral("ожидается корневой элемент <catalogue>"));
    r.allow({});
    // These live for one Load call, so names must be unique within a document, not between
    // documents.
    QSet<QString> names;
    QSet<QString> references;
    QSet<QString> contexts;
    while (r.nextChild()) {
        if (r.xml().name() == QLatin1String("list"))
            list(r, out, names, references);
        else if (r.xml().name() == QLatin1String("context"))
            context(r, out, contexts);
        else
            r.unknownElement();
    }
    return out;
}

QString TCatalogueLoader::BuiltInSource()
{
    // The ":/" prefix is a Qt resource path: the description is looked up among the program's
    // resources, not on disk.
    return QStringLiteral(":/catalogue/reference_catalogue.xml");
}

QString TCatalogueLoader::BuiltInText()
{
    QFile file(BuiltInSource());
    if (!file.open(QIODevice::ReadOnly))
        throw TCatalogueError(QStringLiteral("Нет описания справочников \"%1\"").arg(BuiltInSource()));
    // The bytes are decoded as UTF-8 before the XML reader sees them, so the resource has to be
    // saved in UTF-8 whatever its XML declaration says.
    return QString::fromUtf8(file.readAll());
}

} // namespace views
