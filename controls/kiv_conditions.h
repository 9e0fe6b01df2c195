#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace controls {

class TKivConditions;
class TKivQuery;

// One filter condition of a grid query: a result field, an operator and the
// value as the user typed it; turns itself into a WHERE condition written
// against the field's select-list expression.
class TKivCondition
{
public:
    static constexpr int KindCount = 11;

    explicit TKivCondition(TKivConditions *owner = nullptr);

    [[nodiscard]] QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    [[nodiscard]] int Kind() const { return m_kind; }
    // A kind outside the operator table is refused (nothing changes).
    void SetKind(int kind);
    [[nodiscard]] QString Value() const { return m_value; }
    void SetValue(const QString &value);
    [[nodiscard]] bool ConsiderCase() const { return m_considerCase; }
    void SetConsiderCase(bool considerCase);
    [[nodiscard]] bool IsNumeric() const { return m_isNumeric; }
    void SetIsNumeric(bool numeric) { m_isNumeric = numeric; }
    [[nodiscard]] bool IsDateTime() const { return m_isDateTime; }
    void SetIsDateTime(bool dateTime) { m_isDateTime = dateTime; }

    void Assign(const TKivCondition &other);
    [[nodiscard]] QString GetSQLText() const;

    [[nodiscard]] static QStringList operatorNames();

private:
    void changed();
    [[nodiscard]] QString preparedValue() const;

    TKivConditions *m_owner;
    QString m_fieldName;
    int m_kind = 0;
    bool m_considerCase = false;
    QString m_value;
    bool m_isNumeric = false;
    bool m_isDateTime = false;
};

// The filter conditions of a grid query; every change hands the joined
// condition to the query unless a batch (BeginUpdate/EndUpdate) is open.
class TKivConditions
{
public:
    explicit TKivConditions(TKivQuery *query = nullptr);
    ~TKivConditions();

    [[nodiscard]] TKivQuery *Query() const { return m_query; }
    TKivCondition *Add();
    [[nodiscard]] TKivCondition *GetItem(int index) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    void Clear();
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void Apply();
    [[nodiscard]] QString GetSQLText() const;
    [[nodiscard]] QString GetFieldExpression(const QString &name) const;
    void ListFields(QStringList &names, QStringList &labels) const;
    static void ListOperators(QStringList &list);

private:
    TKivQuery *m_query;
    std::vector<std::unique_ptr<TKivCondition>> m_items;
    int m_updateCount = 0;
};

// Upper case of a filter value by exactly the table of the server's
// UpCaseStr, so that the client's value and the server's column agree.
[[nodiscard]] QString upCaseLikeServer(const QString &text);

} // namespace controls
