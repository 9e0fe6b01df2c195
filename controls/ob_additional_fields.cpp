/*
 * Holds the names and values behind a query's additional columns and moves them between the
 * database and the query. SetTableName chooses the table, DefineFields reads the names and adds a
 * calculated column for each missing one, LoadValues fetches the values, calcFields copies them
 * into a record and Save writes them back. Names, values and columns are matched by position
 * alone, with m_count as the common bound. DefineFields leaves the old values in place, so
 * LoadValues has to follow it.
 */
#include "controls/ob_additional_fields.h"

#include "controls/ob_add_field_list.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"

#include <QDate>

namespace controls {

namespace {

const QString Section = QStringLiteral("ADDFIELDS");

int currentFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : shell::kOwnFirmClient;
}

// The procedures take the date as text in this form, whatever the user's format.
QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString fieldName(int index)
{
    return QStringLiteral("AddFieldDef") + QString::number(index);
}

} // namespace

QString TobAdditionalFields::applicationKey()
{
    return shell::DBIni && !shell::DBIni->GetApplication().isEmpty() ? shell::DBIni->GetApplication()
                                                                     : QStringLiteral("ZOBRAN");
}

TobAdditionalFields::TobAdditionalFields(TKivQuery *owner)
    : m_owner(owner)
{}

TobAdditionalFields::~TobAdditionalFields() = default;

data::Connection &TobAdditionalFields::connection() const
{
    // Turns a missing owner or connection into an exception, so the callers can use the reference
    // without a check.
    data::Connection *c = m_owner ? m_owner->connection() : nullptr;
    if (!c)
        throw data::Error(QStringLiteral("Дополнительные поля: запрос не связан с базой данных"));
    return *c;
}

QString TobAdditionalFields::Table() const
{
    // Table "ORDERS" with the suffix "A" gives "ORDERS_A"; a blank suffix leaves the plain name.
    // This combined name is the key for definitions and values, while SetTableName checks the
    // plain one.
    const QString vis = m_tableNameVis.trimmed();
    return vis.isEmpty() ? m_tableName : m_tableName + QLatin1Char('_') + vis;
}

QString TobAdditionalFields::KeyName() const
{
    // The owner's key field takes precedence over the stored name, even one set through
    // SetKeyName, and is read afresh on each call.
    const QString key = m_owner ? m_owner->KeyField().trimmed() : QString();
    return key.isEmpty() ? m_keyName : key;
}

bool TobAdditionalFields::IsReady() const
{
    return HasTable() && m_owner && m_owner->Active();
}

bool TobAdditionalFields::SetTableName(const QString &name)
{
    if (name == m_tableName)
        return true;
    data::Query keys(connection());
    keys.setSQL(QStringLiteral("select PrimaryKeys from Obj$Key_Gens where Table_Name = :TableName"));
    keys.ParamByName(QStringLiteral("TableName")).setValue(name.trimmed().toUpper());
    keys.Open();
    // An unknown table leaves the former name and key as they were, since both are assigned only
    // after this check.
    if (keys.IsEmpty())
        return false;
    const QString ownerKey = m_owner ? m_owner->KeyField().trimmed() : QString();
    m_keyName = ownerKey.isEmpty() ? keys.Fields(0)->AsString().trimmed() : ownerKey;
    m_tableName = name;
    return true;
}

QStringList TobAdditionalFields::Names() const
{
    // Splitting an empty string would yield one empty name instead of none.
    return m_names.isEmpty() ? QStringList() : m_names.split(Separator);
}

QString TobAdditionalFields::cleanValue(const QString &value)
{
    QString v = value;
    // The pair goes first so that a Windows line break becomes one blank; replacing the single
    // characters first would leave two.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    v.remove(Separator);
    return v;
}

void TobAdditionalFields::SetValue(int index, const QString &value)
{
    // Pads with empty values up to the index: with one value held, index 3 grows the list to four.
    // The index must not be negative.
    while (m_values.size() <= index)
        m_values << QString();
    m_values[index] = cleanValue(value);
}

void TobAdditionalFields::DefineFields()
{
    m_names.clear();
    m_count = 0;
    m_definitions.clear();
    if (!HasTable())
        return;
    QStringList names;
    // Runs on failure too, so that m_names holds exactly the names counted in m_count when the
    // reading broke off.
    const auto store = [&] { m_names = names.join(Separator); };
    try {
        data::Query read(connection());
        read.setSQL(QStringLiteral("select VALSTR from GET_OPT_VALSTR_VALID(:Application, :Firm, :OnDate, :Section, "
                                   ":TableKey)"));
        read.ParamByName(QStringLiteral("Application")).setValue(applicationKey());
        read.ParamByName(QStringLiteral("Firm")).setValue(currentFirm());
        read.ParamByName(QStringLiteral("OnDate")).setValue(todayText());
        read.ParamByName(QStringLiteral("Section")).setValue(Section);
        read.ParamByName(QStringLiteral("TableKey")).setValue(Table());
        read.Open();
        // columns are added to a closed query only; an open one comes back where it was
        const bool wasOpen = m_owner && m_owner->Active();
        // Remembers the current record by its key value. The variant stays invalid if the query
        // was closed, empty or without a key field, and then no record is sought after reopening.
        const QVariant key = wasOpen && !m_owner->KeyField().isEmpty() && !m_owner->IsEmpty()
                                 ? m_owner->FieldByName(m_owner->KeyField())->Value()
                                 : QVariant();
        bool closed = false;
        for (; !read.Eof(); read.Next()) {
            const QString name = read.Fields(0)->AsString();
            // Columns from an earlier call are reused, so defining the same number of fields again
            // does not close the query.
            if (m_owner && !m_owner->FindField(fieldName(m_count))) {
                if (m_owner->Active()) {
                    m_owner->Close();
                    closed = true;
                }
                data::Field *f =
                    m_owner->AddField(fieldName(m_count), data::FieldType::String, data::FieldKind::Calculated, 255);
                f->setDisplayLabel(name);
            }
            names << name;
            m_definitions << fieldName(m_count) + QLatin1Char('=') + name;
            ++m_count;
        }
        // Set only if this method closed the query, so one that was closed at the start stays
        // closed.
        if (closed) {
            m_owner->Open();
            if (key.isValid())
                m_owner->Locate(m_owner->KeyField(), key);
        }
    } catch (...) {
        store();
        throw;
    }
    store();
}

void TobAdditionalFields::LoadValues()
{
    // The result is one text with a line per value, in the order of the names: "a", an empty line
    // and "c" become three values, the second empty. Save sends its values joined by Separator
    // instead, so the two formats are not interchangeable.
    m_values.clear();
    if (m_names.trimmed().isEmpty())
        return;
    data::Query read(connection());
    read.setSQL(QStringLiteral("select FIELD_VALUES from GET_ADD_FIELDS(:TableKey, :Names, :Extra, :Firm, :OnDate)"));
    read.ParamByName(QStringLiteral("TableKey")).setValue(Table());
    read.ParamByName(QStringLiteral("Names")).setValue(m_names);
    read.ParamByName(QStringLiteral("Extra")).setValue(m_extra);
    read.ParamByName(QStringLiteral("Firm")).setValue(currentFirm());
    read.ParamByName(QStringLiteral("OnDate")).setValue(todayText());
    read.Open();
    QString text = read.IsEmpty() ? QString() : read.Fields(0)->AsString();
    text.remove(QLatin1Char('\r'));
    m_values = text.split(QLatin1Char('\n'));
    // one value per defined name: a missing line is an empty value
    while (m_values.size() < m_count)
        m_values << QString();
    // With two names and three lines, column "AddFieldDef2" is asked for. If an earlier, longer
    // definition left that column on the query, the call passes and the surplus value stays in
    // m_values, beyond the reach of calcFields and Save.
    if (m_values.size() > m_count && m_owner) {
        for (int i = m_count; i < m_values.size(); ++i)
            (void)m_owner->FieldByName(fieldName(i)); // throws: more values than fields
    }
}

void TobAdditionalFields::calcFields(data::DataSet &dataSet) const
{
    // Both bounds are needed, as m_values may be shorter than the definition until LoadValues has
    // run. The values do not depend on the record, so each one calculated gets the same texts.
    for (int i = 0; i < m_count && i < m_values.size(); ++i)
        if (data::Field *f = dataSet.FindField(fieldName(i)))
            f->setAsString(m_values.at(i));
}

void TobAdditionalFields::Save()
{
    if (m_names.trimmed().isEmpty())
        return;
    QStringList values;
    // Sends exactly m_count values, with an empty one for a missing index, so that the positions
    // agree with FIELDNAMES. The modified flag is left for the caller to reset.
    for (int i = 0; i < m_count; ++i)
        values << cleanValue(m_values.value(i));
    data::StoredProc proc(connection());
    proc.setStoredProcName(QStringLiteral("SET_ADD_FIELDS"));
    proc.Prepare();
    proc.ParamByName(QStringLiteral("TABLENAME")).setValue(Table());
    proc.ParamByName(QStringLiteral("FIELDNAMES")).setValue(m_names);
    proc.ParamByName(QStringLiteral("EXTRATEXT")).setValue(m_extra);
    proc.ParamByName(QStringLiteral("FIELDVALUES")).setValue(values.join(Separator));
    proc.ParamByName(QStringLiteral("CDCLIENTSELFIN")).setValue(currentFirm());
    proc.ParamByName(QStringLiteral("DATETEXT")).setValue(todayText());
    proc.ExecProc();
}

void TobAdditionalFields::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    // Stored before the lists are told, so that a list asking Modified during its reload sees the
    // new state.
    m_modified = modified;
    if (!m_owner)
        return;
    for (TobAddFieldList *list : m_owner->AddFieldLists()) {
        // The list that made the change already shows it; its mark is used up here and it is
        // spared the reload.
        if (list->ListModified())
            list->ClearListModified();
        else
            list->Reload();
    }
}

void TobAdditionalFields::RefreshLists()
{
    if (m_owner)
        m_owner->RefreshAddFieldLists();
}

void TobAdditionalFields::Assign(const TobAdditionalFields &source)
{
    if (&source == this)
        return;
    m_tableName = source.m_tableName;
    m_tableNameVis = source.m_tableNameVis;
    // Takes the key name in effect at the source, which may come from its owner's key field. The
    // owner of this object is not changed, and no list is reloaded, since m_modified is set
    // directly.
    m_keyName = source.KeyName();
    m_names = source.m_names;
    m_values = source.m_values;
    m_definitions = source.m_definitions;
    m_count = source.m_count;
    m_extra = source.m_extra;
    m_modified = source.m_modified;
}

} // namespace controls
