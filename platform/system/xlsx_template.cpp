/*
 * Fills and reads cells of a workbook's first sheet by editing the sheet's XML tree in memory.
 * Load unpacks the package, follows the relationships from the workbook to the sheet part and
 * parses it. The setters and readers then reach their cells through findCell, and Save puts the
 * serialized tree into a copy of the package. Until a Load has succeeded the setters do nothing
 * and the readers and Save give empty results.
 */
#include "platform/system/xlsx_template.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>

#include <optional>

namespace sys {

namespace {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
const QByteArray OleSignature = QByteArray::fromHex("d0cf11e0a1b11ae1");

// The column number of a cell name's letters ("C7" gives 3); 0 without any.
int columnOf(const QString &ref)
{
    // The letters are base-26 digits running from 1 to 26, without a zero: "AB7" gives 1 * 26 + 2
    // = 28 and stops at the 7.
    int column = 0;
    for (const QChar ch : ref) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
        // Checked after each letter, so a long run of letters ends here before the number can
        // overflow.
        if (column > MaxColumns)
            return 0;
    }
    return column;
}

// Resolves a relationship target against the folder "xl/".
QString partPath(const QString &target)
{
    // A leading slash counts from the package root, while entry names carry no such slash.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "../a.xml" gives "a.xml". A
    // ".." with nothing left to remove is dropped.
    QString path = QStringLiteral("xl/") + target;
    // "xl/../x" and "./" forms stay within the package.
    QStringList parts;
    for (const QString &p : path.split(QLatin1Char('/'))) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String(".") && !p.isEmpty())
            parts.append(p);
    }
    return parts.join(QLatin1Char('/'));
}

// The element's local name whatever prefix it carries.
QString localName(const QDomElement &e)
{
    // The documents are parsed without namespace processing, so the tag name still holds the
    // prefix: "x:row" gives "row".
    const QString tag = e.tagName();
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    return colon < 0 ? tag : tag.mid(colon + 1);
}

QDomElement firstChild(const QDomElement &parent, const QString &name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == name)
            return e;
    return {};
}

} // namespace

QString oldSpreadsheetTemplateText(const QString &what)
{
    return QStringLiteral("Шаблон %1 хранится в формате, который эта версия не читает (нужен .xlsx)").arg(what);
}

// State of one successfully loaded template. Load fills it completely before the outer class takes
// it over, so the other methods never see a half-read one.
class TXlsxTemplate::Private
{
public:
    ZipPackage package;
    // Entry name of the sheet inside the package; Save stores the edited tree under the same name.
    QString sheetPath;
    QDomDocument sheet;
    QString prefix; // "x:" when the sheet's elements carry one
    // Kept in file order, because a cell of type "s" holds only a position in this list.
    QStringList sharedStrings;

    QDomElement sheetData() const { return firstChild(sheet.documentElement(), QStringLiteral("sheetData")); }

    // A new element needs the sheet's own prefix, or it would fall outside the namespace of its
    // neighbours.
    QDomElement make(const QString &name) { return sheet.createElement(prefix + name); }

    // Finds a cell by relying on rows and cells standing in ascending order: each search stops at
    // the first larger one, which is also the place to insert before. Without create the tree
    // stays untouched and a missing cell gives a null element. The element returned is a handle
    // into the tree, so changing it changes the sheet.
    QDomElement findCell(int row, int column, bool create)
    {
        QDomElement data = sheetData();
        if (data.isNull())
            return {};
        QDomElement rowElement;
        QDomElement before;
        for (QDomElement r = data.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            if (localName(r) != QLatin1String("row"))
                continue;
            const int n = r.attribute(QStringLiteral("r")).toInt();
            if (n == row) {
                rowElement = r;
                break;
            }
            // With rows 1, 2 and 5 and row 3 wanted, the search stops at 5 and the new row goes
            // before it. If no larger row exists, it is appended.
            if (n > row) {
                before = r;
                break;
            }
        }
        if (rowElement.isNull()) {
            if (!create)
                return {};
            rowElement = make(QStringLiteral("row"));
            rowElement.setAttribute(QStringLiteral("r"), row);
            before.isNull() ? data.appendChild(rowElement) : data.insertBefore(rowElement, before);
        }
        const QString ref = CellName(row, column);
        QDomElement cellBefore;
        for (QDomElement c = rowElement.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (localName(c) != QLatin1String("c"))
                continue;
            const QString r = c.attribute(QStringLiteral("r"));
            if (r == ref)
                return c;
            // Columns are compared as numbers because text order differs: "AA1" sorts before "B1",
            // yet it is column 27 against 2.
            if (columnOf(r) > column) {
                cellBefore = c;
                break;
            }
        }
        if (!create)
            return {};
        QDomElement cell = make(QStringLiteral("c"));
        cell.setAttribute(QStringLiteral("r"), ref);
        // A row's own style goes to a new cell of it, as the program would.
        if (rowElement.hasAttribute(QStringLiteral("s"))
            && rowElement.attribute(QStringLiteral("customFormat")) == QLatin1String("1"))
            cell.setAttribute(QStringLiteral("s"), rowElement.attribute(QStringLiteral("s")));
        cellBefore.isNull() ? rowElement.appendChild(cell) : rowElement.insertBefore(cell, cellBefore);
        // The row's column span, when it names one, must take the cell in.
        rowElement.removeAttribute(QStringLiteral("spans"));
        return cell;
    }

    // Removes the cell's value, formula or inline text but leaves its "r" and "s" attributes,
    // which hold its place and its style.
    static void clear(QDomElement &cell)
    {
        while (!cell.firstChild().isNull())
            cell.removeChild(cell.firstChild());
        // A leftover type would change the meaning of the next value: a number under "s" would be
        // read as a shared string position.
        cell.removeAttribute(QStringLiteral("t"));
    }
};

TXlsxTemplate::TXlsxTemplate() = default;
TXlsxTemplate::~TXlsxTemplate() = default;

QString TXlsxTemplate::CellName(int row, int column)
{
    // Takes the last letter first. Column 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1 gives "A",
    // so "AB". Subtracting 1 makes column 26 a plain "Z", as 25 / 26 ends the loop.
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool TXlsxTemplate::Load(const QByteArray &bytes, QString *error)
{
    // Dropped first, so after a failed Load nothing is loaded, not even the previous template.
    d.reset();
    const auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("Шаблон повреждён и не читается: ") + why;
        return false;
    };
    // Tested before the zip reader, which would report such a workbook only as no zip archive.
    if (bytes.startsWith(OleSignature)) {
        if (error)
            *error = oldSpreadsheetTemplateText(QStringLiteral("формы"));
        return false;
    }
    QString why;
    std::optional<ZipPackage> package = ZipPackage::read(bytes, &why);
    if (!package)
        return fail(why);
    auto p = std::make_unique<Private>();
    p->package = std::move(*package);

    // The first sheet of the workbook, through its relationship.
    QDomDocument workbook;
    // A missing entry comes back as empty bytes, which do not parse, so absent and malformed parts
    // both end here.
    if (!workbook.setContent(p->package.entry(QStringLiteral("xl/workbook.xml"))))
        return fail(QStringLiteral("нет книги (xl/workbook.xml)"));
    const QDomElement sheets = firstChild(workbook.documentElement(), QStringLiteral("sheets"));
    const QDomElement first = sheets.isNull() ? QDomElement() : firstChild(sheets, QStringLiteral("sheet"));
    if (first.isNull())
        return fail(QStringLiteral("в книге нет листов"));
    QString relId;
    const QDomNamedNodeMap attrs = first.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        // The prefix of the relationship namespace is the file's choice, so any "…:id" is
        // accepted; "sheetId" has no colon and does not match.
        if (a.name() == QLatin1String("r:id") || a.name().endsWith(QLatin1String(":id")))
            relId = a.value();
    }
    QDomDocument rels;
    if (!rels.setContent(p->package.entry(QStringLiteral("xl/_rels/workbook.xml.rels"))))
        return fail(QStringLiteral("нет связей книги"));
    // The whole list is walked, since the sheet and the shared strings may come in either order.
    // Shared strings are optional: without them the list stays empty.
    for (QDomElement r = rels.documentElement().firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        if (r.attribute(QStringLiteral("Id")) == relId)
            p->sheetPath = partPath(r.attribute(QStringLiteral("Target")));
        if (r.attribute(QStringLiteral("Type")).endsWith(QLatin1String("/sharedStrings"))) {
            QDomDocument shared;
            if (shared.setContent(p->package.entry(partPath(r.attribute(QStringLiteral("Target")))))) {
                // Every item is added, even an empty one, to keep the positions right. text()
                // joins the pieces of an item split into differently formatted runs.
                for (QDomElement si = shared.documentElement().firstChildElement(); !si.isNull();
                     si = si.nextSiblingElement())
                    p->sharedStrings.append(si.text());
            }
        }
    }
    if (p->sheetPath.isEmpty() || !p->package.has(p->sheetPath))
        return fail(QStringLiteral("нет первого листа"));
    if (!p->sheet.setContent(p->package.entry(p->sheetPath)))
        return fail(QStringLiteral("лист не читается"));
    // "x:worksheet" gives the prefix "x:", colon included, ready to be put before a name.
    const QString rootTag = p->sheet.documentElement().tagName();
    const qsizetype colon = rootTag.indexOf(QLatin1Char(':'));
    p->prefix = colon < 0 ? QString() : rootTag.left(colon + 1);
    // The setters depend on this check: with sheetData present, findCell always returns a cell
    // when asked to create one.
    if (p->sheetData().isNull())
        return fail(QStringLiteral("на листе нет данных"));
    d = std::move(p);
    return true;
}

void TXlsxTemplate::SetText(int row, int column, const QString &text)
{
    if (!d || row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        return;
    QDomElement cell = d->findCell(row, column, true);
    Private::clear(cell);
    // The text is stored in the cell itself, so the shared strings, which other cells may use,
    // need no change.
    cell.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    QDomElement is = d->make(QStringLiteral("is"));
    QDomElement t = d->make(QStringLiteral("t"));
    // Without this, a reader may drop spaces at the start or end of the text.
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t.appendChild(d->sheet.createTextNode(text));
    is.appendChild(t);
    cell.appendChild(is);
}

void TXlsxTemplate::SetNumber(int row, int column, double value)
{
    if (!d || row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        return;
    QDomElement cell = d->findCell(row, column, true);
    Private::clear(cell);
    QDomElement v = d->make(QStringLiteral("v"));
    // Written with a decimal point whatever the locale. Fifteen significant digits hide binary
    // rounding: 0.1 + 0.2 is stored as 0.3.
    v.appendChild(d->sheet.createTextNode(QString::number(value, 'g', 15)));
    cell.appendChild(v);
}

QString TXlsxTemplate::CellText(int row, int column) const
{
    if (!d)
        return {};
    const QDomElement cell = d->findCell(row, column, false);
    if (cell.isNull())
        return {};
    const QString type = cell.attribute(QStringLiteral("t"));
    if (type == QLatin1String("inlineStr"))
        return firstChild(cell, QStringLiteral("is")).text();
    const QString v = firstChild(cell, QStringLiteral("v")).text();
    // Here the value is a position from 0, so "3" means the fourth shared string; a position past
    // the end gives an empty text.
    if (type == QLatin1String("s"))
        return d->sharedStrings.value(v.toInt());
    return v;
}

// A cell without a type attribute is numeric by default, so the value element is required too: a
// cell that has only a style is not a number.
bool TXlsxTemplate::CellIsNumber(int row, int column) const
{
    if (!d)
        return false;
    const QDomElement cell = d->findCell(row, column, false);
    return !cell.isNull()
           && (cell.attribute(QStringLiteral("t")).isEmpty()
               || cell.attribute(QStringLiteral("t")) == QLatin1String("n"))
           && !firstChild(cell, QStringLiteral("v")).isNull();
}

QByteArray TXlsxTemplate::Save(QString *error) const
{
    if (!d) {
        if (error)
            *error = QStringLiteral("Шаблон не загружен");
        return {};
    }
    // Working on a copy leaves the loaded template as it was, so it can be filled further and
    // saved again. The indent of -1 adds no whitespace to the XML.
    ZipPackage package = d->package;
    package.setEntry(d->sheetPath, d->sheet.toByteArray(-1));
    return package.write(error);
}

} // namespace sys
