#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// The card loader's file: a ";"-separated Windows-1251 text whose first line
// names the columns, one inventory card a further line. Parsing is pure: the
// whole file is read and checked (names, counts, numbers, dates, lengths)
// before anything is written, and a refusal names its line and field.
namespace assetdesk {

// One value of a card row: the text the database is given and, for the
// columns that are not text, the typed value it stands for.
struct OsCardValue
{
    QString column; // the EquipRef or MainRef column, upper case
    QString text;   // trimmed and translated
    QVariant typed; // int, double or QDate; the text for text columns
};

struct OsCardRow
{
    int line = 0;                   // 1-based line of the file
    std::vector<OsCardValue> main;  // OBOZN, NAMED
    std::vector<OsCardValue> equip; // the rest; a column left empty is absent
    [[nodiscard]] const OsCardValue *find(const QString &column) const;
};

// What the checks ask the database: a client, an asset kind by its old code
// or its key, an amortisation norm by its code or key, an inventory number
// already in the register. Each answers for the text as the file has it.
struct OsCardLookups
{
    std::function<bool(int cdClient)> clientExists;
    std::function<std::optional<int>(const QString &tmpCode)> equipKindByCode;
    std::function<bool(int cdEquipKind)> equipKindExists;
    std::function<std::optional<int>(const QString &amor)> amorByCode;
    std::function<bool(int cdAmor)> amorExists;
    std::function<bool(const QString &named)> inventoryNumberTaken;
};

class OsCardFile
{
public:
    static constexpr int kMaxColumns = 51;

    // The file's bytes; false with errorString() on the first refusal.
    bool parse(const QByteArray &bytes);
    // The translations that need the database, and the checks of keys and
    // inventory numbers; false with errorString() on the first refusal.
    bool resolve(const OsCardLookups &lookups);

    [[nodiscard]] const QStringList &header() const { return m_header; }
    [[nodiscard]] const std::vector<OsCardRow> &rows() const { return m_rows; }
    [[nodiscard]] QString errorString() const { return m_error; }

    // "Строка N, поле F: «text» — reason".
    [[nodiscard]] static QString fieldError(int line, const QString &field, const QString &text, const QString &reason);

private:
    bool fail(const QString &error);
    bool parseHeader(const QString &line);
    bool parseRow(const QString &line, int number);

    QStringList m_header; // trimmed, upper case; empty names kept
    std::vector<OsCardRow> m_rows;
    QString m_error;
};

} // namespace assetdesk
