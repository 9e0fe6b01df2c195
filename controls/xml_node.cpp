/*
 * Keeps a tree of named nodes with text, attributes and owned children, and converts it to and
 * from XML bytes in Windows-1251. Reading decodes the bytes, drops the declaration and builds the
 * tree from reader events; writing produces the XML as a string and encodes it last. Lookups by
 * name scan direct children only, and the raw pointers they return stay owned by the parent node.
 */
#include "controls/xml_node.h"

#include "core/code_page.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace controls {

namespace {

// Stored layouts are Windows-1251 text; Qt's stream reader refuses that
// declaration on bytes, so the text is decoded here and parsed as a string.
QString fromWin1251(const QByteArray &bytes)
{
    return QString::fromStdString(
        core::win1251ToUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

// The input is finished XML, so the references added here are not escaped a second time. U+2192,
// for example, has no byte in the code page and becomes &#8594;.
QByteArray toWin1251(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int b = core::win1251ByteOf(c.unicode());
        if (b >= 0)
            bytes.append(static_cast<char>(b));
        else
            bytes.append(QStringLiteral("&#%1;").arg(c.unicode()).toLatin1()); // outside the code page
    }
    return bytes;
}

} // namespace

bool XmlNode::hasAttribute(const QString &name) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

QString XmlNode::attribute(const QString &name, const QString &otherwise) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return a.second;
    return otherwise;
}

// An existing attribute is replaced in place, so names stay unique and the written order is kept.
void XmlNode::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : m_attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    m_attributes.emplace_back(name, value);
}

XmlNode *XmlNode::find(const QString &name) const
{
    for (const auto &c : m_children)
        if (c->m_name == name)
            return c.get();
    return nullptr;
}

// Children are held by unique_ptr, so the returned pointer survives growth of the vector, but not
// removal of the child.
XmlNode *XmlNode::add(const QString &name)
{
    m_children.push_back(std::make_unique<XmlNode>(name));
    return m_children.back().get();
}

XmlNode *XmlNode::findOrAdd(const QString &name)
{
    XmlNode *n = find(name);
    return n ? n : add(name);
}

// Drops every direct child of that name with its whole subtree; pointers into them dangle
// afterwards.
void XmlNode::remove(const QString &name)
{
    std::erase_if(m_children, [&](const std::unique_ptr<XmlNode> &c) { return c->m_name == name; });
}

QByteArray XmlNode::toXml() const
{
    QString text;
    QXmlStreamWriter w(&text);
    const std::function<void(const XmlNode &)> writeNode = [&](const XmlNode &n) {
        w.writeStartElement(n.m_name);
        for (const auto &a : n.m_attributes)
            w.writeAttribute(a.first, a.second);
        // Text goes out before the children, so text that stood between child elements moves to
        // the front after a read and a write.
        if (!n.m_text.isEmpty())
            w.writeCharacters(n.m_text);
        for (const auto &c : n.m_children)
            writeNode(*c);
        w.writeEndElement();
    };
    writeNode(*this);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"Win1251\"?>\r\n") + toWin1251(text);
}

std::unique_ptr<XmlNode> XmlNode::fromXml(const QByteArray &bytes, QString *error)
{
    QString text = fromWin1251(bytes);
    // the declaration names an encoding the reader does not know; the text is decoded already
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        if (end > 0)
            text.remove(0, end + 2);
    }
    QXmlStreamReader r(text);
    std::unique_ptr<XmlNode> root;
    // The open elements from the root down; the last one receives new children and text.
    std::vector<XmlNode *> path;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            XmlNode *n = nullptr;
            if (path.empty()) {
                root = std::make_unique<XmlNode>(r.name().toString());
                n = root.get();
            } else {
                n = path.back()->add(r.name().toString());
            }
            for (const QXmlStreamAttribute &a : r.attributes())
                n->setAttribute(a.name().toString(), a.value().toString());
            path.push_back(n);
            break;
        }
        case QXmlStreamReader::EndElement:
            path.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace-only runs such as indentation are dropped; text arriving in several
            // pieces is joined.
            if (!path.empty() && !r.isWhitespace())
                path.back()->m_text += r.text();
            break;
        default:
            break;
        }
    }
    // A half-built tree may exist here after a syntax error; it is freed on return.
    if (r.hasError() || !root) {
        if (error)
            *error = r.hasError() ? r.errorString() : QStringLiteral("Пустой текст XML");
        return nullptr;
    }
    return root;
}

} // namespace controls
