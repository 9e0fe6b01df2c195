#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace data {
class Query;
}

namespace shell {

// The program's settings, kept in the database (OPTIONS_CONSTS through its
// procedures) by application key, section and key, and scoped by firm, user
// and validity dates; the database picks the row that applies. Nothing is
// cached: every read asks the database. While the connection is closed the
// reads give their defaults.
class tDBIniFile
{
public:
    tDBIniFile();
    ~tDBIniFile();
    tDBIniFile(const tDBIniFile &) = delete;
    tDBIniFile &operator=(const tDBIniFile &) = delete;

    // Binds and prepares the statements and tells the server the application.
    void Open(const QString &application, const QString &databaseName);
    [[nodiscard]] QString GetApplication() const { return m_application; }

    // Explicit scope: firm, options code and the on-date as a date text in
    // the short date format in force.
    QString GetOptString(int firm, int optionsCode, const QString &onDate, const QString &section, const QString &key,
                         const QString &defaultValue);
    int GetOptInteger(int firm, int optionsCode, const QString &onDate, const QString &section, const QString &key,
                      int defaultValue);
    double GetOptFloat(int firm, int optionsCode, const QString &onDate, const QString &section, const QString &key,
                       double defaultValue);
    bool GetOptBool(int firm, int optionsCode, const QString &onDate, const QString &section, const QString &key,
                    bool defaultValue);

    // The working context's firm as of its stop date, options code 0.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue);
    int ReadInteger(const QString &section, const QString &key, int defaultValue);
    double ReadFloat(const QString &section, const QString &key, double defaultValue);
    bool ReadBool(const QString &section, const QString &key, bool defaultValue);

    // Empty dates mean from 01.01.1900 with no end. Errors reach the caller.
    void SetOptString(int firm, int userKey, const QString &userName, const QString &startDate, const QString &endDate,
                      int optionsCode, const QString &description, int optionSys, const QString &section,
                      const QString &key, const QString &value);
    void SetOptInteger(int firm, int userKey, const QString &userName, const QString &startDate, const QString &endDate,
                       int optionsCode, const QString &description, int optionSys, const QString &section,
                       const QString &key, int value);
    void SetOptFloat(int firm, int userKey, const QString &userName, const QString &startDate, const QString &endDate,
                     int optionsCode, const QString &description, int optionSys, const QString &section,
                     const QString &key, double value);
    void SetOptBool(int firm, int userKey, const QString &userName, const QString &startDate, const QString &endDate,
                    int optionsCode, const QString &description, int optionSys, const QString &section,
                    const QString &key, bool value);

    // The firm's date format and separators become the process-wide ones.
    void LoadDateFormat(int firm);
    void LoadDecimalSeparator(int firm);
    // Whether a special feature is switched on (General/DEFINE).
    bool IsDefined(const QString &name);
    bool ShowChildFirmsInReports(int firm);
    // General/SignDef: a code, then a text (quoted or one word).
    void ReadSignDef(int &code, QString &text);

private:
    [[nodiscard]] bool connected() const;

    std::unique_ptr<data::Query> m_iniRead;
    std::unique_ptr<data::Query> m_iniWrite;
    std::unique_ptr<data::Query> m_spare;
    std::unique_ptr<data::Query> m_keyList;
    QString m_application;
    std::unique_ptr<data::Query> m_read;
    std::unique_ptr<data::Query> m_write;
    // Drops the prepared statements when their connection closes, so a
    // re-login prepares them anew on the new attachment.
    QObject m_watch;
    QMetaObject::Connection m_watchLink;
};

// The number text with its decimal mark (the first "," or else the first
// ".") replaced by the decimal separator in force.
[[nodiscard]] QString NormalizeDecimalSeparator(const QString &text);
// A setting's integer text: decimal, or hexadecimal after "0x"; nullopt-like
// false when it is neither.
bool settingToInt(const QString &text, int &value);
// A date text in the short date format in force as the unambiguous text the
// database reads; an empty text stays empty, an unreadable one unchanged.
[[nodiscard]] QString dateTextForServer(const QString &text);
// Parses General/SignDef; false when the code is not an integer.
bool parseSignDef(const QString &value, int &code, QString &text);

} // namespace shell
