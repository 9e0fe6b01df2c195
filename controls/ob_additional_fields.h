#pragma once

#include "controls/kiv_query.h"

#include <QString>
#include <QStringList>

namespace data {
class DataSet;
}

namespace controls {

// The additional fields of a grid query: named text values users define for
// a table (settings of section "ADDFIELDS", key the table) and whose values
// the database keeps per table, firm and date. Holds the definition and the
// current values, gives each field a calculated column "AddFieldDef<i>" on
// the query, and names the key field the grids mark rows by.
class TobAdditionalFields final : public AdditionalFields
{
public:
    static constexpr QChar Separator = QChar(24);

    explicit TobAdditionalFields(TKivQuery *owner = nullptr);
    ~TobAdditionalFields() override;

    [[nodiscard]] QString TableName() const { return m_tableName; }
    // A table the key table does not know is not taken; true when taken.
    // throws data::Error when the key table cannot be read
    bool SetTableName(const QString &name);
    [[nodiscard]] QString TableNameVis() const { return m_tableNameVis; }
    void SetTableNameVis(const QString &name) { m_tableNameVis = name; }
    [[nodiscard]] QString Table() const;
    [[nodiscard]] QString KeyName() const override;
    void SetKeyName(const QString &name) { m_keyName = name; }

    [[nodiscard]] bool HasTable() const { return !m_tableName.trimmed().isEmpty(); }
    [[nodiscard]] bool IsReady() const;
    [[nodiscard]] const QString &NamesText() const { return m_names; }
    [[nodiscard]] const QString &ExtraText() const { return m_extra; }
    [[nodiscard]] const QStringList &Values() const { return m_values; }
    [[nodiscard]] const QStringList &Definitions() const { return m_definitions; }
    [[nodiscard]] int Count() const { return m_count; }
    [[nodiscard]] QStringList Names() const;
    // A value is one line of text: line breaks become blanks and the
    // separator is dropped, so that it cannot shift the values after it.
    void SetValue(int index, const QString &value);

    // The definitions valid today for the current firm; throws data::Error
    void DefineFields();
    // The values of today for the current firm; throws data::Error
    void LoadValues();
    // throws data::Error
    void Save() override;
    [[nodiscard]] bool Modified() const override { return m_modified; }
    void setModified(bool modified) override;
    void RefreshLists();
    void Assign(const TobAdditionalFields &source);

    // Fills the query's "AddFieldDef" columns of the record being calculated.
    void calcFields(data::DataSet &dataSet) const;

    [[nodiscard]] static QString cleanValue(const QString &value);
    // The settings' application key of the program (that of the open
    // settings object).
    [[nodiscard]] static QString applicationKey();

private:
    [[nodiscard]] data::Connection &connection() const;

    TKivQuery *m_owner;
    QString m_tableName;
    QString m_tableNameVis;
    QString m_keyName;
    QString m_names;
    QString m_extra;
    QStringList m_values;
    QStringList m_definitions;
    int m_count = 0;
    bool m_modified = false;
};

} // namespace controls
