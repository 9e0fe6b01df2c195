/*
 * Caches named text blobs in two parallel lists, names and bodies, matched by index. Load fills
 * the cache from the database on a miss, Store changes the cache alone, and SaveAll writes the
 * entries back one by one. The database name and user key are taken at the moment a statement
 * runs, so both must be set before the first Load. Entries do not record their user: SaveAll
 * writes them under the key in force then, so a change of user calls for Clear first.
 */
#include "shell/services/kiv_memento_list.h"

#include "platform/data/field.h"
#include "platform/data/query.h"

namespace shell {

TKivMementoList::TKivMementoList()
    : m_read(std::make_unique<data::Query>())
    , m_write(std::make_unique<data::Query>())
{
    m_read->setSQL(
        QStringLiteral("select Body from obj$repository  where Name=:Name and cdClientUser = :cdClientUser"));
    m_write->setSQL(QStringLiteral(
        "select Name, cdClientUser, Body from obj$repository  where Name=:Name and cdClientUser = :cdClientUser"));
    // SaveAll inserts and edits through this query's result, so the result must be updatable.
    m_write->setRequestLive(true);
}

TKivMementoList::~TKivMementoList() = default;

void TKivMementoList::setDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    // The new name reaches the queries at the next Load or SaveAll; cached entries are kept.
    m_read->Close();
    m_write->Close();
    m_databaseName = name;
}

// Case is ignored, so "Grid" and "GRID" share one entry, under the spelling that came first.
int TKivMementoList::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TKivMementoList::Load(const QString &name)
{
    const int index = indexOf(name);
    if (index >= 0)
        return m_bodies.at(index);
    m_read->Close();
    m_read->setDatabaseName(m_databaseName);
    m_read->ParamByName(QStringLiteral("Name")).setValue(name);
    m_read->ParamByName(QStringLiteral("cdClientUser")).setValue(m_userKey);
    m_read->Open();
    QString body;
    if (!m_read->IsEmpty()) {
        const data::Field *field = m_read->FieldByName(QStringLiteral("Body"));
        if (!field->IsNull())
            body = field->AsString();
    }
    m_read->Close();
    // A missing row or a null Body is cached as an empty text, which spares the next Load a query;
    // SaveAll then writes it like the other entries.
    m_names.append(name);
    m_bodies.append(body);
    return body;
}

void TKivMementoList::Store(const QString &name, const QString &body)
{
    const int index = indexOf(name);
    if (index >= 0) {
        m_bodies[index] = body;
        return;
    }
    m_names.append(name);
    m_bodies.append(body);
}

void TKivMementoList::SaveAll()
{
    m_write->Close();
    m_write->setDatabaseName(m_databaseName);
    for (int i = 0; i < m_names.size(); ++i) {
        m_write->ParamByName(QStringLiteral("Name")).setValue(m_names.at(i));
        m_write->ParamByName(QStringLiteral("cdClientUser")).setValue(m_userKey);
        m_write->Open();
        try {
            if (m_write->IsEmpty())
                m_write->Insert();
            else
                m_write->Edit();
            m_write->FieldByName(QStringLiteral("Name"))->setAsString(m_names.at(i));
            m_write->FieldByName(QStringLiteral("cdClientUser"))->setAsInteger(m_userKey);
            m_write->FieldByName(QStringLiteral("Body"))->setAsString(m_bodies.at(i));
            m_write->Post();
        } catch (...) {
            // The unfinished row is dropped before the query closes. Rows posted in earlier rounds
            // are not undone here.
            if (m_write->isEditing())
                m_write->Cancel();
            m_write->Close();
            throw;
        }
        m_write->Close();
    }
}

void TKivMementoList::Clear()
{
    m_names.clear();
    m_bodies.clear();
}

TKivMementoList &KivMementoList()
{
    static TKivMementoList store;
    return store;
}

} // namespace shell
