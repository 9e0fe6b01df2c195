/*
 * Saves and loads window geometry, grid columns, fonts, drawing rules and a query's ordering,
 * conditions, totals and filter switch as XML nodes. SaveGridLayout and LoadGridLayout bring the
 * grid parts together, and the smaller pairs must agree on element and attribute names. Loading is
 * lenient about absence, so a missing element or attribute leaves the target as it was, but a
 * present value that should be a whole number and is not throws std::invalid_argument. Lists are
 * replaced rather than merged, and an open query is closed while its layout is loaded and then
 * opened once.
 */
#include "controls/layout_store.h"

#include "controls/kiv_query.h"
#include "controls/xml_node.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace controls {

namespace {

// Blanks around the number are accepted, so " 12 " gives 12. Empty text is not a number and throws
// like any other bad text, so a damaged value is not taken for 0.
int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("\"%1\" не является целым числом").arg(text).toStdString());
    return value;
}

// Any number other than 0 is true, so both "1" and "-1" switch on.
bool toBool(const QString &text)
{
    return toInt(text) != 0;
}

// Sets "target" from the attribute when it is present.
void readInt(const XmlNode &n, const char *name, int &target)
{
    // The attribute is tested first because the target's present value serves as the default;
    // reading a missing one through toInt would throw.
    const QString key = QString::fromLatin1(name);
    if (n.hasAttribute(key))
        target = toInt(n.attribute(key));
}

void readBool(const XmlNode &n, const char *name, bool &target)
{
    const QString key = QString::fromLatin1(name);
    if (n.hasAttribute(key))
        target = toBool(n.attribute(key));
}

void readText(const XmlNode &n, const char *name, QString &target)
{
    const QString key = QString::fromLatin1(name);
    if (n.hasAttribute(key))
        target = n.attribute(key);
}

QString indexed(const char *name, int i)
{
    // The index starts at 0 in the callers, so the first column is "COLUMN0".
    return QString::fromLatin1(name) + QString::number(i);
}

// The count of a list node, or nothing when the node or its count is missing.
std::optional<int> listCount(const XmlNode *list, const char *attribute)
{
    // No count and a count of 0 differ for the loaders: the first leaves the present list alone,
    // the second empties it.
    if (!list || !list->hasAttribute(QString::fromLatin1(attribute)))
        return std::nullopt;
    return toInt(list->attribute(QString::fromLatin1(attribute)));
}

// Ties each switch's element name to its member and to the value used when that element alone is
// missing. Saving and loading both walk this table, so a new switch needs just one more row.
const struct
{
    const char *name;
    bool GridLayoutDesc::*flag;
    bool otherwise;
} switches[] = {
    {"IncSearch", &GridLayoutDesc::IncSearch, true},
    {"ShowZeroes", &GridLayoutDesc::ShowZeroes, true},
    {"RowSelect", &GridLayoutDesc::RowSelect, false},
    {"AlwaysShowSelection", &GridLayoutDesc::AlwaysShowSelection, false},
    {"RowLines", &GridLayoutDesc::RowLines, true},
    {"ColLines", &GridLayoutDesc::ColLines, true},
};

} // namespace

void WriteXmlString(XmlNode &node, const QString &name, const QString &text)
{
    // The former child goes first, so writing the same name again replaces the text instead of
    // adding a second element.
    node.remove(name);
    node.add(name)->setText(text);
}

QString ReadXmlString(const XmlNode &node, const QString &name, const QString &otherwise)
{
    const XmlNode *n = node.find(name);
    return n ? n->text() : otherwise;
}

void WriteXmlInt(XmlNode &node, const QString &name, int value)
{
    WriteXmlString(node, name, QString::number(value));
}

// The default covers only a missing element; one that is present with empty or non-numeric text
// throws.
int ReadXmlInt(const XmlNode &node, const QString &name, int otherwise)
{
    const XmlNode *n = node.find(name);
    return n ? toInt(n->text()) : otherwise;
}

// Four digits in the order bold, italic, underline, strikeout: a bold underlined font gives
// "1010". StrToFontStyle reads them by the same positions.
QString FontStyleToStr(const FontDesc &font)
{
    QString s;
    for (const bool on : {font.bold, font.italic, font.underline, font.strikeOut})
        s += QLatin1Char(on ? '1' : '0');
    return s;
}

void StrToFontStyle(const QString &text, FontDesc &font)
{
    // Text shorter than four characters is allowed and missing positions count as off, so "1"
    // means bold only. All four flags are overwritten in any case.
    const auto at = [&](int i) { return i < text.size() && text[i] == QLatin1Char('1'); };
    font.bold = at(0);
    font.italic = at(1);
    font.underline = at(2);
    font.strikeOut = at(3);
}

void SaveFont(XmlNode &node, const QString &name, const FontDesc &font)
{
    // Adds the element without removing a former one, so the node must not already hold a font of
    // this name. SaveGridLayout clears its node first, and each drawing rule gets a new node.
    XmlNode *n = node.add(name);
    n->setText(font.name);
    n->setAttribute(QStringLiteral("Color"), font.color);
    n->setAttribute(QStringLiteral("Size"), font.size);
    n->setAttribute(QStringLiteral("Style"), FontStyleToStr(font));
}

void LoadFont(const XmlNode &node, const QString &name, FontDesc &font)
{
    const XmlNode *n = node.find(name);
    if (!n)
        return;
    // An empty name would leave the font without a family, so the present one is kept; longer
    // names are cut to 255 characters.
    if (!n->text().isEmpty())
        font.name = n->text().left(255);
    readInt(*n, "Color", font.color);
    readInt(*n, "Size", font.size);
    if (n->hasAttribute(QStringLiteral("Style")))
        StrToFontStyle(n->attribute(QStringLiteral("Style")), font);
}

void SaveFormSize(XmlNode &node, const QRect &geometry)
{
    node.remove(QStringLiteral("SIZE"));
    XmlNode *n = node.add(QStringLiteral("SIZE"));
    n->setAttribute(QStringLiteral("Left"), geometry.left());
    n->setAttribute(QStringLiteral("Top"), geometry.top());
    n->setAttribute(QStringLiteral("Width"), geometry.width());
    n->setAttribute(QStringLiteral("Height"), geometry.height());
}

void LoadFormSize(const XmlNode &node, QRect &geometry)
{
    const XmlNode *n = node.find(QStringLiteral("SIZE"));
    if (!n)
        return;
    // The four values are gathered first because QRect keeps its edges: moving the left one alone
    // would change the width. It also means a malformed number throws before geometry is touched.
    int left = geometry.left(), top = geometry.top(), width = geometry.width(), height = geometry.height();
    readInt(*n, "Left", left);
    readInt(*n, "Top", top);
    readInt(*n, "Width", width);
    readInt(*n, "Height", height);
    geometry = QRect(left, top, width, height);
}

void SaveColumns(XmlNode &node, const std::vector<TKivColumnDesc> &columns)
{
    XmlNode *list = node.add(QStringLiteral("COLUMNS"));
    // The loader relies on this count and on names numbered from 0, not on the order of the child
    // nodes.
    list->setAttribute(QStringLiteral("COUNT"), static_cast<int>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TKivColumnDesc &c = columns[i];
        XmlNode *n = list->add(indexed("COLUMN", static_cast<int>(i)));
        n->setAttribute(QStringLiteral("FIELDNAME"), c.FieldName);
        n->setAttribute(QStringLiteral("ALIGNMENT"), static_cast<int>(c.Alignment));
        n->setAttribute(QStringLiteral("WIDTH"), c.Width);
        n->setAttribute(QStringLiteral("READONLY"), c.ReadOnly);
        n->setAttribute(QStringLiteral("KEYFIELDNAME"), c.KeyFieldName);
        n->setAttribute(QStringLiteral("VISIBLE"), c.Visible);
        n->setAttribute(QStringLiteral("PRINTABLE"), c.Printable);
        n->setAttribute(QStringLiteral("DROPDOWNROWS"), c.DropDownRows);
        // Every line gets its own line end, the last one too: A and B become "A\r\nB\r\n".
        // LoadColumns counts on that closing line end.
        QString pick;
        for (const QString &line : c.PickList)
            pick += line + QLatin1String("\r\n");
        n->setAttribute(QStringLiteral("PICKLIST"), pick);
        // Written only when set; the loader takes a missing attribute as the column's default.
        if (!c.Reference.isEmpty())
            n->setAttribute(QStringLiteral("REFERENCE"), c.Reference);
        if (!c.ReferenceKind.isEmpty())
            n->setAttribute(QStringLiteral("REFERENCEKIND"), c.ReferenceKind);
        n->setAttribute(QStringLiteral("KIND"), static_cast<int>(c.Kind));
        if (!c.Context.isEmpty())
            n->setAttribute(QStringLiteral("CONTEXT"), c.Context);
        n->add(QStringLiteral("TITLECAPTION"))->setText(c.TitleCaption);
        n->add(QStringLiteral("DISPLAYFORMAT"))->setText(c.DisplayFormat);
        n->setAttribute(QStringLiteral("REFDIRECTINPUT"), c.RefDirectInput);
        n->setAttribute(QStringLiteral("REFVALNOUSE"), c.RefValNoUse);
    }
}

// Each column starts from the defaults of TKivColumnDesc, and attributes that are present override
// them. Without a COLUMNS node and its count, the columns passed in are kept.
void LoadColumns(const XmlNode &node, std::vector<TKivColumnDesc> &columns)
{
    const XmlNode *list = node.find(QStringLiteral("COLUMNS"));
    const std::optional<int> count = listCount(list, "COUNT");
    if (!count)
        return;
    columns.clear();
    for (int i = 0; i < *count; ++i) {
        const XmlNode *n = list->find(indexed("COLUMN", i));
        // A gap in the numbering is skipped, so there may be fewer columns than the count says.
        if (!n)
            continue;
        TKivColumnDesc &c = columns.emplace_back();
        readText(*n, "FIELDNAME", c.FieldName);
        // Read as a plain number and converted only within 0 to 2: a stored 5 leaves the default
        // alignment instead of producing an invalid enum value.
        int alignment = static_cast<int>(c.Alignment);
        readInt(*n, "ALIGNMENT", alignment);
        if (alignment >= 0 && alignment <= 2)
            c.Alignment = static_cast<ColumnAlignment>(alignment);
        readInt(*n, "WIDTH", c.Width);
        readBool(*n, "READONLY", c.ReadOnly);
        readBool(*n, "VISIBLE", c.Visible);
        readBool(*n, "PRINTABLE", c.Printable);
        if (n->hasAttribute(QStringLiteral("PICKLIST"))) {
            QString pick = n->attribute(QStringLiteral("PICKLIST"));
            pick.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // "A\r\nB\r\n" becomes "A\nB\n" and splits into A, B and an empty piece, which is
            // dropped. Only one is removed, so an empty last line of the list itself survives; an
            // empty attribute gives an empty list.
            c.PickList = pick.split(QLatin1Char('\n'));
            if (!c.PickList.isEmpty() && c.PickList.back().isEmpty())
                c.PickList.removeLast();
        }
        readText(*n, "KEYFIELDNAME", c.KeyFieldName);
        readInt(*n, "DROPDOWNROWS", c.DropDownRows);
        readText(*n, "REFERENCE", c.Reference);
        readText(*n, "REFERENCEKIND", c.ReferenceKind);
        // Guarded like the alignment, here with 0 to 3 as the valid range.
        int kind = static_cast<int>(c.Kind);
        readInt(*n, "KIND", kind);
        if (kind >= 0 && kind <= 3)
            c.Kind = static_cast<ColumnKind>(kind);
        readText(*n, "CONTEXT", c.Context);
        readBool(*n, "REFDIRECTINPUT", c.RefDirectInput);
        readBool(*n, "REFVALNOUSE", c.RefValNoUse);
        c.TitleCaption = ReadXmlString(*n, QStringLiteral("TITLECAPTION"), c.TitleCaption);
        c.DisplayFormat = ReadXmlString(*n, QStringLiteral("DISPLAYFORMAT"), c.DisplayFormat);
    }
}

// The field name itself is the element name, and the order of the children is the order of
// sorting, so no count or index is stored.
void SaveOrdering(XmlNode &node, const TKivOrderingList &ordering)
{
    XmlNode *list = node.add(QStringLiteral("ORDERING"));
    for (int i = 0; i < ordering.Count(); ++i)
        list->add(ordering.GetFieldName(i))->setAttribute(QStringLiteral("DESC"), ordering.GetDescending(i));
}

void LoadOrdering(const XmlNode &node, TKivOrderingList &ordering)
{
    const XmlNode *list = node.find(QStringLiteral("ORDERING"));
    if (!list)
        return;
    // Clearing and refilling happen inside one update bracket. Both ways out must call EndUpdate,
    // or the list would stay in its updating state after a malformed DESC.
    ordering.BeginUpdate();
    try {
        ordering.Clear();
        for (int i = 0; i < list->childCount(); ++i) {
            const XmlNode *n = list->child(i);
            bool descending = false;
            // A missing DESC means ascending.
            readBool(*n, "DESC", descending);
            ordering.Add(n->name(), descending);
        }
    } catch (...) {
        ordering.EndUpdate();
        throw;
    }
    ordering.EndUpdate();
}

// The condition's value is the node's text, while field, operator kind and flags are attributes.
void SaveConditions(XmlNode &node, const TKivConditions &conditions)
{
    XmlNode *list = node.add(QStringLiteral("CONDITIONS"));
    list->setAttribute(QStringLiteral("COUNT"), conditions.Count());
    for (int i = 0; i < conditions.Count(); ++i) {
        const TKivCondition *c = conditions.GetItem(i);
        XmlNode *n = list->add(indexed("COND", i));
        n->setAttribute(QStringLiteral("FIELDNAME"), c->FieldName());
        n->setAttribute(QStringLiteral("KIND"), c->Kind());
        n->setAttribute(QStringLiteral("CONSIDERCASE"), c->ConsiderCase());
        n->setAttribute(QStringLiteral("ISNUMERIC"), c->IsNumeric());
        n->setAttribute(QStringLiteral("ISDATETIME"), c->IsDateTime());
        n->setText(c->Value());
    }
}

void LoadConditions(const XmlNode &node, TKivConditions &conditions)
{
    const XmlNode *list = node.find(QStringLiteral("CONDITIONS"));
    const std::optional<int> count = listCount(list, "COUNT");
    if (!count)
        return;
    // Opened only once the count is known to be there, so the early return needs no EndUpdate.
    conditions.BeginUpdate();
    try {
        conditions.Clear();
        for (int i = 0; i < *count; ++i) {
            const XmlNode *n = list->find(indexed("COND", i));
            if (!n)
                continue;
            TKivCondition *c = conditions.Add();
            QString field;
            readText(*n, "FIELDNAME", field);
            c->SetFieldName(field);
            int kind = 0;
            readInt(*n, "KIND", kind);
            c->SetKind(kind); // a kind outside the operator table is ignored
            // readBool leaves its target alone when the attribute is missing, so the flag is reset
            // before each read; otherwise one setting would carry over into the next.
            bool flag = false;
            readBool(*n, "CONSIDERCASE", flag);
            c->SetConsiderCase(flag);
            flag = false;
            readBool(*n, "ISNUMERIC", flag);
            c->SetIsNumeric(flag);
            flag = false;
            readBool(*n, "ISDATETIME", flag);
            c->SetIsDateTime(flag);
            c->SetValue(n->text());
        }
    } catch (...) {
        conditions.EndUpdate();
        throw;
    }
    conditions.EndUpdate();
}

void SaveAggregates(XmlNode &node, const TAggregates &aggregates)
{
    XmlNode *list = node.add(QStringLiteral("AGGREGATES"));
    list->setAttribute(QStringLiteral("COUNT"), aggregates.Count());
    for (int i = 0; i < aggregates.Count(); ++i)
        list->add(indexed("AGGREGATE", i))->setAttribute(QStringLiteral("FIELDNAME"), aggregates.Get(i));
}

void LoadAggregates(const XmlNode &node, TAggregates &aggregates)
{
    const XmlNode *list = node.find(QStringLiteral("AGGREGATES"));
    const std::optional<int> count = listCount(list, "COUNT");
    if (!count)
        return;
    QStringList names;
    for (int i = 0; i < *count; ++i) {
        // Unlike the columns and conditions, a gap ends the list here: with AGGREGATE0 and
        // AGGREGATE2 stored, only the first is read.
        const XmlNode *n = list->find(indexed("AGGREGATE", i));
        if (!n)
            break;
        // Names are normalised before use, so " amount " becomes "AMOUNT", and blank ones are
        // dropped.
        const QString name = n->attribute(QStringLiteral("FIELDNAME")).trimmed().toUpper();
        if (!name.isEmpty())
            names << name;
    }
    // one recomputation for the whole list
    aggregates.setItems(names);
}

// Each rule keeps its condition as the node's text and its font as a child element, even when
// DefaultFont is set, so the chosen font is not lost.
void SaveDrawConditions(XmlNode &node, const std::vector<TKivDrawConditionDesc> &rules)
{
    XmlNode *list = node.add(QStringLiteral("DrawConditions"));
    list->setAttribute(QStringLiteral("Count"), static_cast<int>(rules.size()));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const TKivDrawConditionDesc &r = rules[i];
        XmlNode *n = list->add(indexed("DrawCond", static_cast<int>(i)));
        n->setText(r.Condition);
        n->setAttribute(QStringLiteral("BackGround"), r.BackGround);
        n->setAttribute(QStringLiteral("DefaultBackGround"), r.DefaultBackGround);
        n->setAttribute(QStringLiteral("DefaultFont"), r.DefaultFont);
        n->setAttribute(QStringLiteral("Comment"), r.Comment);
        SaveFont(*n, QStringLiteral("Font"), r.Font);
    }
}

// Replaces the rules only when the list and its count are present. Missing numbers are skipped,
// and absent attributes keep the defaults of a new TKivDrawConditionDesc.
void LoadDrawConditions(const XmlNode &node, std::vector<TKivDrawConditionDesc> &rules)
{
    const XmlNode *list = node.find(QStringLiteral("DrawConditions"));
    const std::optional<int> count = listCount(list, "Count");
    if (!count)
        return;
    rules.clear();
    for (int i = 0; i < *count; ++i) {
        const XmlNode *n = list->find(indexed("DrawCond", i));
        if (!n)
            continue;
        TKivDrawConditionDesc &r = rules.emplace_back();
        r.Condition = n->text();
        readInt(*n, "BackGround", r.BackGround);
        readBool(*n, "DefaultBackGround", r.DefaultBackGround);
        readBool(*n, "DefaultFont", r.DefaultFont);
        readText(*n, "Comment", r.Comment);
        LoadFont(*n, QStringLiteral("Font"), r.Font);
    }
}

void SaveQueryLayout(XmlNode &node, TKivQuery *query)
{
    if (!query)
        return;
    // The query's object name is its element name, so loading finds the layout only while that
    // name stays the same. The filter switch lies beside this element, not inside it, and is
    // removed separately.
    node.remove(query->objectName());
    node.remove(QStringLiteral("SQLFILTERED"));
    XmlNode *q = node.add(query->objectName());
    SaveOrdering(*q, query->Ordering());
    SaveConditions(*q, query->Conditions());
    SaveAggregates(*q, query->Aggregates());
    node.add(QStringLiteral("SQLFILTERED"))->setText(QString::fromLatin1(query->SQLFiltered() ? "1" : "0"));
}

void LoadQueryLayout(const XmlNode &node, TKivQuery *query)
{
    if (!query)
        return;
    if (const XmlNode *q = node.find(query->objectName())) {
        LoadOrdering(*q, query->Ordering());
        LoadConditions(*q, query->Conditions());
        LoadAggregates(*q, query->Aggregates());
    }
    // The filter is switched last, after ordering, conditions and totals are in place, since
    // SetFiltered rebuilds the statement. Without the element the filter stays as it is.
    if (node.find(QStringLiteral("SQLFILTERED")))
        query->SetFiltered(ReadXmlInt(node, QStringLiteral("SQLFILTERED"), 0) != 0);
}

// Everything under the node is dropped first, so it must belong to this grid alone. The savers
// called below can then add elements without looking for old ones.
void SaveGridLayout(XmlNode &node, const GridLayoutDesc &grid, TKivQuery *query)
{
    node.clearChildren();
    SaveColumns(node, grid.Columns);
    SaveQueryLayout(node, query);
    SaveDrawConditions(node, grid.DrawConditions);
    // Fonts are written only when the grid has its own; LoadGridLayout takes their presence as the
    // sign of that.
    if (!grid.ParentFont) {
        SaveFont(node, QStringLiteral("GRIDFONT"), grid.Font);
        SaveFont(node, QStringLiteral("GRIDTITLEFONT"), grid.TitleFont);
    }
    for (const auto &s : switches)
        WriteXmlInt(node, QString::fromLatin1(s.name), grid.*s.flag ? 1 : 0);
}

// An open query is closed for the whole load, so the steps below do not each fetch the rows again;
// rebuildAndReopen leaves a closed query closed.
void LoadGridLayout(const XmlNode &node, GridLayoutDesc &grid, TKivQuery *query)
{
    const bool reopen = query && query->Active();
    if (reopen)
        query->Close();
    try {
        LoadColumns(node, grid.Columns);
        LoadDrawConditions(node, grid.DrawConditions);
        // Either font is enough to end the use of the parent's. With neither stored, ParentFont
        // stays as passed in.
        if (node.find(QStringLiteral("GRIDFONT")) || node.find(QStringLiteral("GRIDTITLEFONT")))
            grid.ParentFont = false;
        LoadFont(node, QStringLiteral("GRIDFONT"), grid.Font);
        LoadFont(node, QStringLiteral("GRIDTITLEFONT"), grid.TitleFont);
        // A grid's layout is always written with all its switches; a node with none of them was never
        // stored, and the grid keeps the switches its window gave it (lines edited in place stay editable).
        const bool stored = std::any_of(std::begin(switches), std::end(switches),
                                        [&](const auto &s) { return node.find(QString::fromLatin1(s.name)); });
        // If at least one switch is stored, the missing ones take the table's default: with only
        // RowSelect present, IncSearch becomes true. Here only 1 means on, unlike readBool, which
        // takes any non-zero number.
        if (stored)
            for (const auto &s : switches)
                grid.*s.flag = ReadXmlInt(node, QString::fromLatin1(s.name), s.otherwise ? 1 : 0) == 1;
        LoadQueryLayout(node, query);
    } catch (...) {
        // The rows come back even after a failed load, with whatever part of the layout was
        // already taken over. If this Open throws as well, its exception replaces the first.
        if (reopen && !query->Active())
            query->Open();
        throw;
    }
    if (reopen && !query->Active())
        query->Open();
}

void SaveGridLayoutNode(XmlNode &node, const GridLayoutDesc &grid, TKivQuery *query, const QString &name)
{
    // Reuses the grid's existing node, so repeated saves do not pile up copies under one parent.
    SaveGridLayout(*node.findOrAdd(name), grid, query);
}

void LoadGridLayoutNode(const XmlNode &node, GridLayoutDesc &grid, TKivQuery *query, const QString &name)
{
    // Without a node of that name neither the grid nor the query is touched, and the query is not
    // closed.
    if (const XmlNode *n = node.find(name))
        LoadGridLayout(*n, grid, query);
}

} // namespace controls
