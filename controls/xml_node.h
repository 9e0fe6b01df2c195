#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace controls {

// A node of a stored layout: name, text, attributes and children in order.
// Names are compared exactly. Read from and written to the stored XML text,
// which declares the encoding "Win1251".
class XmlNode
{
public:
    explicit XmlNode(QString name = QString())
        : m_name(std::move(name))
    {}

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    [[nodiscard]] bool hasAttribute(const QString &name) const;
    [[nodiscard]] QString attribute(const QString &name, const QString &otherwise = QString()) const;
    void setAttribute(const QString &name, const QString &value);
    void setAttribute(const QString &name, int value) { setAttribute(name, QString::number(value)); }
    void setAttribute(const QString &name, bool value) { setAttribute(name, QString::fromLatin1(value ? "1" : "0")); }

    [[nodiscard]] int childCount() const { return static_cast<int>(m_children.size()); }
    [[nodiscard]] XmlNode *child(int index) const { return m_children.at(static_cast<std::size_t>(index)).get(); }
    [[nodiscard]] XmlNode *find(const QString &name) const;
    XmlNode *add(const QString &name);
    XmlNode *findOrAdd(const QString &name);
    void remove(const QString &name);
    void clearChildren() { m_children.clear(); }

    // The whole tree as stored: the declaration, then this node.
    [[nodiscard]] QByteArray toXml() const;
    // Parses stored text; false (and the tree left empty) when it is not XML.
    static std::unique_ptr<XmlNode> fromXml(const QByteArray &bytes, QString *error = nullptr);

private:
    QString m_name;
    QString m_text;
    std::vector<std::pair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<XmlNode>> m_children;
};

} // namespace controls
