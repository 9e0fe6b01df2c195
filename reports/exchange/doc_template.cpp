#include "reports/exchange/doc_template.h"

#include "platform/system/zip_package.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace reports {

namespace {

// Deeper than any word processor nests its parts; the walks below recurse.
constexpr int MaxDepth = 256;

const QString odfTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString odfTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString wordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// The parts are kept as they were written (prefixes, namespace declarations,
// spacing-only text): the word processors read prefixes inside attribute
// values (mc:Ignorable) and the blanks between runs are the document's text.
struct Node
{
    enum class Kind { Element, Text, Comment, Instruction };
    Kind kind = Kind::Element;
    QString name; // the element's qualified name, or the instruction's target
    std::vector<std::pair<QString, QString>> attributes;
    QString text; // text, comment or instruction data
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    [[nodiscard]] QString attribute(const QString &n) const
    {
        for (const auto &[key, value] : attributes)
            if (key == n)
                return value;
        return {};
    }
    void setAttribute(const QString &n, const QString &v)
    {
        for (auto &[key, value] : attributes)
            if (key == n) {
                value = v;
                return;
            }
        attributes.emplace_back(n, v);
    }
    Node *append(std::unique_ptr<Node> child)
    {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
    [[nodiscard]] int indexOf(const Node *child) const
    {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == child)
                return int(i);
        return -1;
    }
};

std::unique_ptr<Node> makeNode(Node::Kind kind, const QString &name = {}, const QString &text = {})
{
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->name = name;
    n->text = text;
    return n;
}

std::unique_ptr<Node> cloneNode(const Node &n)
{
    auto c = std::make_unique<Node>();
    c->kind = n.kind;
    c->name = n.name;
    c->attributes = n.attributes;
    c->text = n.text;
    for (const auto &child : n.children)
        c->append(cloneNode(*child));
    return c;
}

struct XmlPart
{
    QString versionText;
    bool standalone = false;
    std::unique_ptr<Node> root; // the document node: its children are the top level
    QByteArray original;
    bool changed = false;
};

// None with the reason when the bytes are no well-formed XML, declare a
// document type (whose entities could expand without bound) or nest too deep.
std::optional<XmlPart> parseXml(const QByteArray &bytes, QString *why)
{
    XmlPart part;
    part.original = bytes;
    part.root = makeNode(Node::Kind::Element);
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    Node *current = part.root.get();
    int depth = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            part.versionText = r.documentVersion().toString();
            part.standalone = r.isStandaloneDocument();
            break;
        case QXmlStreamReader::DTD:
            *why = QStringLiteral("объявление типа документа (DOCTYPE) не допускается");
            return std::nullopt;
        case QXmlStreamReader::EntityReference:
            *why = QStringLiteral("ссылка на сущность «%1» не допускается").arg(r.name().toString());
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDepth) {
                *why = QStringLiteral("слишком глубокая вложенность элементов");
                return std::nullopt;
            }
            auto e = makeNode(Node::Kind::Element, r.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : r.namespaceDeclarations()) {
                const QString key =
                    ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString();
                e->setAttribute(key, ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &a : r.attributes())
                e->setAttribute(a.qualifiedName().toString(), a.value().toString());
            current = current->append(std::move(e));
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            if (!current->children.empty() && current->children.back()->kind == Node::Kind::Text)
                current->children.back()->text += r.text();
            else
                current->append(makeNode(Node::Kind::Text, {}, r.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            current->append(makeNode(Node::Kind::Comment, {}, r.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            current->append(makeNode(Node::Kind::Instruction, r.processingInstructionTarget().toString(),
                                     r.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    if (r.hasError()) {
        *why = QStringLiteral("строка %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return std::nullopt;
    }
    return part;
}

void writeNode(QXmlStreamWriter &w, const Node &n)
{
    switch (n.kind) {
    case Node::Kind::Text:
        if (!n.text.isEmpty()) // a run emptied by a fill stays an empty element
            w.writeCharacters(n.text);
        return;
    case Node::Kind::Comment:
        w.writeComment(n.text);
        return;
    case Node::Kind::Instruction:
        w.writeProcessingInstruction(n.name, n.text);
        return;
    case Node::Kind::Element:
        break;
    }
    if (n.children.empty())
        w.writeEmptyElement(n.name);
    else
        w.writeStartElement(n.name);
    for (const auto &[key, value] : n.attributes)
        w.writeAttribute(key, value);
    for (const auto &child : n.children)
        writeNode(w, *child);
    if (!n.children.empty())
        w.writeEndElement();
}

QByteArray serialize(const XmlPart &part)
{
    if (!part.changed)
        return part.original;
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(false);
    w.writeStartDocument(part.versionText.isEmpty() ? QStringLiteral("1.0") : part.versionText, part.standalone);
    for (const auto &child : part.root->children)
        writeNode(w, *child);
    w.writeEndDocument();
    return bytes;
}

Node *firstElement(const Node &root)
{
    for (const auto &c : root.children)
        if (c->kind == Node::Kind::Element)
            return c.get();
    return nullptr;
}

// The prefix (with its colon) the part's root gives a namespace, else the
// usual one.
QString prefixOf(const XmlPart &part, const QString &uri, const QString &usual)
{
    if (const Node *root = firstElement(*part.root))
        for (const auto &[key, value] : root->attributes) {
            if (value != uri)
                continue;
            if (key == QLatin1String("xmlns"))
                return QString();
            if (key.startsWith(QLatin1String("xmlns:")))
                return key.mid(6) + QLatin1Char(':');
        }
    return usual + QLatin1Char(':');
}

// Text a value may bring into XML: line ends as "\n", no other control
// characters, which XML 1.0 cannot carry.
QString cleanValue(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            if (c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out.append(c);
    return out;
}

// One part's filling: which names are paragraphs, rows and text runs.
class PartFiller
{
public:
    PartFiller(XmlPart &part, TDocTemplate::Format format, TTemplateData &data)
        : m_part(part)
        , m_data(data)
    {
        if (format == TDocTemplate::Format::Odt) {
            const QString text = prefixOf(part, odfTextNs, QStringLiteral("text"));
            m_paragraphs = {text + QLatin1String("p"), text + QLatin1String("h")};
            m_row = prefixOf(part, odfTableNs, QStringLiteral("table")) + QLatin1String("table-row");
            m_lineBreak = text + QLatin1String("line-break");
        } else {
            const QString w = prefixOf(part, wordNs, QStringLiteral("w"));
            m_paragraphs = {w + QLatin1String("p")};
            m_row = w + QLatin1String("tr");
            m_textRun = w + QLatin1String("t");
            m_lineBreak = w + QLatin1String("br");
        }
    }

    void fill() { walk(*m_part.root, false); }

private:
    [[nodiscard]] bool isParagraph(const Node &n) const
    {
        return n.kind == Node::Kind::Element && m_paragraphs.contains(n.name);
    }
    [[nodiscard]] bool isRow(const Node &n) const { return n.kind == Node::Kind::Element && n.name == m_row; }

    // The text nodes of a paragraph in order, without those of paragraphs
    // nested in it (notes, text boxes), which are paragraphs of their own.
    void collect(Node &n, std::vector<Node *> &segments) const
    {
        for (const auto &c : n.children) {
            if (c->kind == Node::Kind::Text) {
                if (m_textRun.isEmpty() || n.name == m_textRun)
                    segments.push_back(c.get());
            } else if (c->kind == Node::Kind::Element && !isParagraph(*c)) {
                collect(*c, segments);
            }
        }
    }
    [[nodiscard]] static QString joined(const std::vector<Node *> &segments)
    {
        QString text;
        for (const Node *s : segments)
            text += s->text;
        return text;
    }

    // The paragraphs that belong to a row itself, not to rows nested in it.
    void rowParagraphs(Node &n, std::vector<Node *> &out) const
    {
        for (const auto &c : n.children) {
            if (c->kind != Node::Kind::Element || isRow(*c))
                continue;
            if (isParagraph(*c))
                out.push_back(c.get());
            rowParagraphs(*c, out);
        }
    }
    // The first "(_#…)" of a row's own paragraphs; null when it has none.
    [[nodiscard]] QString hashPlaceholder(Node &row) const
    {
        std::vector<Node *> paragraphs;
        rowParagraphs(row, paragraphs);
        for (Node *p : paragraphs) {
            std::vector<Node *> segments;
            collect(*p, segments);
            const QString text = joined(segments);
            const int start = text.indexOf(QLatin1String("(_#"));
            if (start < 0)
                continue;
            const int end = text.indexOf(QLatin1Char(')'), start + 3);
            if (end > start)
                return text.mid(start, end - start + 1);
        }
        return {};
    }

    void walk(Node &n, bool inRow)
    {
        for (size_t i = 0; i < n.children.size(); ++i) {
            Node &c = *n.children[i];
            if (c.kind != Node::Kind::Element)
                continue;
            if (!inRow && isRow(c)) {
                const QString hash = hashPlaceholder(c);
                if (!hash.isNull()) {
                    i = expandRow(n, i, hash);
                    continue;
                }
            }
            if (isParagraph(c))
                fillParagraph(c, inRow);
            walk(c, inRow);
        }
    }

    // Repeats the row at index per record of the data set its placeholder
    // names; the filled copies stand where it stood. The index of the last
    // copy.
    size_t expandRow(Node &parent, size_t index, const QString &hash)
    {
        const Node &row = *parent.children[index];
        std::vector<std::unique_ptr<Node>> copies;
        const auto fillCopy = [&] {
            std::unique_ptr<Node> copy = cloneNode(row);
            walk(*copy, true);
            copies.push_back(std::move(copy));
        };
        const int dot = hash.indexOf(QLatin1Char('.'));
        // Without a data set the row stays once, its placeholders telling why.
        if (dot >= 0)
            m_data.ForEachRecord(hash.mid(3, dot - 3), fillCopy);
        if (copies.empty())
            fillCopy();
        m_part.changed = true;
        parent.children.erase(parent.children.begin() + qsizetype(index));
        const size_t count = copies.size();
        for (size_t k = 0; k < count; ++k) {
            copies[k]->parent = &parent;
            parent.children.insert(parent.children.begin() + qsizetype(index + k), std::move(copies[k]));
        }
        return index + count - 1;
    }

    // One pass over the paragraph's text as the template has it: the
    // placeholders are found left to right (a value is never searched for
    // more) and their values asked in that order; then each text node is
    // rebuilt once, a value in the node where its placeholder starts, the
    // placeholder's rest cut from the nodes after, a value's line ends made
    // line breaks after its node. A paragraph of a hundred thousand
    // placeholders costs no more than its length.
    void fillParagraph(Node &p, bool inRow)
    {
        std::vector<Node *> segments;
        collect(p, segments);
        QString text;
        for (const Node *s : segments)
            text += s->text;
        struct Hit
        {
            qsizetype from;
            qsizetype to; // past the ")"
            QString value;
        };
        std::vector<Hit> hits;
        qsizetype pos = 0;
        for (;;) {
            const qsizetype start = text.indexOf(QLatin1String("(_"), pos);
            if (start < 0)
                break;
            const qsizetype end = text.indexOf(QLatin1Char(')'), start + 2);
            if (end < 0)
                break;
            const bool hash = QStringView(text).mid(start, 3) == QLatin1String("(_#");
            if (hash && !inRow) {
                pos = start + 3; // outside a repeated row it stays as it is
                continue;
            }
            const qsizetype specStart = start + (hash ? 3 : 2);
            QString value = cleanValue(m_data.Value(text.mid(specStart, end - specStart)));
            qsizetype from = start;
            // A part of a list whose value is empty goes with its label:
            // "…, ИНН (_CardQ.INN), (_CardQ.ADRESSJUR)" of a party without
            // INN or address reads "…", not "…, ИНН  ,  ", as the report
            // forms leave such parts out. The label is the template's text
            // since the last ", " before the placeholder, after any
            // earlier placeholder of the paragraph.
            if (value.trimmed().isEmpty()) {
                const qsizetype floor = hits.empty() ? 0 : hits.back().to;
                const qsizetype comma = text.lastIndexOf(QLatin1String(", "), start - 1);
                if (comma >= floor && comma >= 0) {
                    from = comma;
                    value.clear();
                }
            }
            hits.push_back({from, end + 1, value});
            pos = end + 1;
        }
        if (hits.empty())
            return;
        m_part.changed = true;
        size_t next = 0;
        qsizetype cutTo = 0; // the text before it belongs to a replaced placeholder
        qsizetype begin = 0;
        for (Node *segment : segments) {
            const qsizetype finish = begin + segment->text.size();
            qsizetype cursor = std::max(begin, cutTo);
            if (cursor == begin && (next == hits.size() || hits[next].from >= finish)) {
                begin = finish;
                continue; // neither a placeholder nor the rest of one
            }
            const QString original = segment->text;
            QString out;
            QStringList lines; // the texts after each line break
            const auto into = [&]() -> QString & { return lines.isEmpty() ? out : lines.last(); };
            bool filled = false;
            for (; next < hits.size() && hits[next].from < finish; ++next) {
                const Hit &hit = hits[next];
                into() += QStringView(original).mid(cursor - begin, hit.from - cursor);
                const QStringList pieces = hit.value.split(QLatin1Char('\n'));
                into() += pieces.first();
                lines.append(pieces.mid(1));
                filled = true;
                cursor = hit.to;
                cutTo = hit.to;
            }
            if (cursor < finish)
                into() += QStringView(original).mid(cursor - begin);
            segment->text = out;
            if (filled)
                preserveSpaces(*segment);
            if (!lines.isEmpty())
                breaksAfter(*segment, lines);
            begin = finish;
        }
    }

    // Word drops leading and trailing blanks of a run unless told not to.
    void preserveSpaces(Node &textNode) const
    {
        if (!m_textRun.isEmpty() && textNode.parent)
            textNode.parent->setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    }

    // A line break and a new text node for each of lines after a text node,
    // in the same run, inserted at once.
    void breaksAfter(Node &textNode, const QStringList &lines)
    {
        // In a .docx part the text sits in <w:t> inside <w:r>: the breaks and
        // the next <w:t>s are the run's children.
        Node *anchor = m_textRun.isEmpty() ? &textNode : textNode.parent;
        Node *holder = anchor ? anchor->parent : nullptr;
        if (!holder) {
            textNode.text += lines.join(QString()); // nowhere for a break: the text stays
            return;
        }
        std::vector<std::unique_ptr<Node>> added;
        added.reserve(size_t(lines.size()) * 2);
        for (const QString &line : lines) {
            auto br = makeNode(Node::Kind::Element, m_lineBreak);
            br->parent = holder;
            added.push_back(std::move(br));
            std::unique_ptr<Node> next = makeNode(Node::Kind::Text, {}, line);
            if (m_textRun.isEmpty()) {
                next->parent = holder;
                added.push_back(std::move(next));
            } else {
                Node *result = next.get();
                auto run = makeNode(Node::Kind::Element, m_textRun);
                run->parent = holder;
                run->append(std::move(next));
                preserveSpaces(*result);
                added.push_back(std::move(run));
            }
        }
        const int at = holder->indexOf(anchor) + 1;
        holder->children.insert(holder->children.begin() + at, std::make_move_iterator(added.begin()),
                                std::make_move_iterator(added.end()));
    }

    XmlPart &m_part;
    TTemplateData &m_data;
    QStringList m_paragraphs;
    QString m_row;
    QString m_textRun; // empty for ODF, whose text nodes sit in paragraphs and spans
    QString m_lineBreak;
};

QString brokenText(const QString &file, const QString &why)
{
    return QStringLiteral("Шаблон «%1» повреждён: %2").arg(file, why);
}

// The folder part of a package name, with its slash; empty at the top.
QString folderOf(const QString &name)
{
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : name.left(slash + 1);
}

// A relationship's target as a package name: relative to the source's
// folder, or from the package root when it starts with "/". Null when it
// leaves the package.
QString resolveTarget(const QString &sourceFolder, const QString &target)
{
    QStringList pieces;
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    for (const QString &piece : path.split(QLatin1Char('/'))) {
        if (piece.isEmpty() || piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (pieces.isEmpty())
                return {};
            pieces.removeLast();
        } else {
            pieces.append(piece);
        }
    }
    const QString name = pieces.join(QLatin1Char('/'));
    return sys::ZipPackage::isSafeName(name) ? name : QString();
}

} // namespace

QString oldWordTemplateText(const QString &FileName)
{
    return QStringLiteral("Шаблон «%1» в формате .doc эта версия не читает: сохраните его как .odt или .docx")
        .arg(FileName);
}

class TDocTemplate::Private
{
public:
    Format format = Format::Odt;
    sys::ZipPackage package;
    QStringList names;
    std::map<QString, XmlPart> parts;
    bool loaded = false;
};

TDocTemplate::TDocTemplate()
    : d(std::make_unique<Private>())
{}

TDocTemplate::~TDocTemplate() = default;

bool TDocTemplate::Load(const QByteArray &Bytes, const QString &FileName, QString *Error)
{
    d = std::make_unique<Private>();
    const QString file = QFileInfo(FileName).fileName();
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    const auto fail = [&](const QString &text) {
        if (Error)
            *Error = text;
        d = std::make_unique<Private>();
        return false;
    };
    // The old binary format is a compound file: refused, never misread.
    if (suffix == QLatin1String("doc") || Bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return fail(oldWordTemplateText(file));
    QString why;
    std::optional<sys::ZipPackage> package = sys::ZipPackage::read(Bytes, &why);
    if (!package)
        return fail(brokenText(file, why));
    d->package = std::move(*package);
    const sys::ZipPackage &p = d->package;
    if (suffix == QLatin1String("odt") || suffix == QLatin1String("ott"))
        d->format = Format::Odt;
    else if (suffix == QLatin1String("docx") || suffix == QLatin1String("dotx"))
        d->format = Format::Docx;
    else
        d->format = p.has(QStringLiteral("content.xml")) ? Format::Odt : Format::Docx;

    const auto loadPart = [&](const QString &name) -> XmlPart * {
        if (!p.has(name)) {
            why = QStringLiteral("нет части «%1»").arg(name);
            return nullptr;
        }
        QString parseWhy;
        std::optional<XmlPart> part = parseXml(p.entry(name), &parseWhy);
        if (!part) {
            why = QStringLiteral("часть «%1» не разбирается: %2").arg(name, parseWhy);
            return nullptr;
        }
        return &(d->parts[name] = std::move(*part));
    };

    if (d->format == Format::Odt) {
        if (p.has(QStringLiteral("mimetype"))
            && !p.entry(QStringLiteral("mimetype")).startsWith("application/vnd.oasis.opendocument.text"))
            return fail(brokenText(file, QStringLiteral("это не текстовый документ ODF")));
        if (!loadPart(QStringLiteral("content.xml")))
            return fail(brokenText(file, why));
        d->names << QStringLiteral("content.xml");
        if (p.has(QStringLiteral("styles.xml"))) {
            if (!loadPart(QStringLiteral("styles.xml")))
                return fail(brokenText(file, why));
            d->names << QStringLiteral("styles.xml");
        }
    } else {
        QString main;
        if (p.has(QStringLiteral("_rels/.rels"))) {
            QString parseWhy;
            const std::optional<XmlPart> rels = parseXml(p.entry(QStringLiteral("_rels/.rels")), &parseWhy);
            if (!rels)
                return fail(brokenText(file, QStringLiteral("часть «_rels/.rels» не разбирается: ") + parseWhy));
            if (const Node *root = firstElement(*rels->root))
                for (const auto &r : root->children)
                    if (r->kind == Node::Kind::Element
                        && r->attribute(QStringLiteral("Type")).endsWith(QLatin1String("/officeDocument"))) {
                        main = resolveTarget(QString(), r->attribute(QStringLiteral("Target")));
                        break;
                    }
        }
        if (main.isEmpty() && p.has(QStringLiteral("word/document.xml")))
            main = QStringLiteral("word/document.xml");
        if (main.isEmpty())
            return fail(brokenText(file, QStringLiteral("нет основной части документа")));
        if (!loadPart(main))
            return fail(brokenText(file, why));
        d->names << main;
        const QString folder = folderOf(main);
        const QString relsName = folder + QStringLiteral("_rels/") + main.mid(folder.size()) + QStringLiteral(".rels");
        if (p.has(relsName)) {
            QString parseWhy;
            const std::optional<XmlPart> rels = parseXml(p.entry(relsName), &parseWhy);
            if (!rels)
                return fail(brokenText(file, QStringLiteral("часть «%1» не разбирается: %2").arg(relsName, parseWhy)));
            if (const Node *root = firstElement(*rels->root))
                for (const auto &r : root->children) {
                    if (r->kind != Node::Kind::Element
                        || r->attribute(QStringLiteral("TargetMode")) == QLatin1String("External"))
                        continue;
                    const QString type = r->attribute(QStringLiteral("Type"));
                    if (!type.endsWith(QLatin1String("/header")) && !type.endsWith(QLatin1String("/footer")))
                        continue;
                    const QString target = resolveTarget(folder, r->attribute(QStringLiteral("Target")));
                    if (target.isEmpty())
                        return fail(brokenText(file, QStringLiteral("ссылка «%1» ведёт за пределы архива")
                                                         .arg(r->attribute(QStringLiteral("Target")))));
                    if (d->parts.count(target))
                        continue;
                    if (!loadPart(target))
                        return fail(brokenText(file, why));
                    d->names << target;
                }
        }
    }
    d->loaded = true;
    return true;
}

TDocTemplate::Format TDocTemplate::format() const
{
    return d->format;
}

void TDocTemplate::Fill(TTemplateData &Data)
{
    for (const QString &name : d->names)
        PartFiller(d->parts.at(name), d->format, Data).fill();
}

QStringList TDocTemplate::Parts() const
{
    return d->names;
}

QByteArray TDocTemplate::Part(const QString &Name) const
{
    const auto it = d->parts.find(Name);
    return it == d->parts.end() ? QByteArray() : serialize(it->second);
}

QByteArray TDocTemplate::Save(QString *Error) const
{
    if (!d->loaded) {
        if (Error)
            *Error = QStringLiteral("Шаблон не загружен");
        return {};
    }
    sys::ZipPackage package = d->package;
    for (const auto &[name, part] : d->parts)
        if (part.changed)
            package.setEntry(name, serialize(part));
    return package.write(Error);
}

} // namespace reports
