#include "shell/services/db_ini_file.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"

#include <QDate>

namespace shell {

namespace {

std::unique_ptr<data::Query> newQuery()
{
    return std::make_unique<data::Query>();
}

QString today()
{
    return rtl::dateToStr(rtl::toDate(QDate::currentDate()));
}

const QString kNoStart = QStringLiteral("1900-01-01");
const QString kNoEnd = QStringLiteral("1899-12-30");

} // namespace

tDBIniFile::tDBIniFile()
    : m_iniRead(newQuery())
    , m_iniWrite(newQuery())
    , m_spare(newQuery())
    , m_keyList(newQuery())
    , m_read(newQuery())
    , m_write(newQuery())
{}

tDBIniFile::~tDBIniFile() = default;

void tDBIniFile::Open(const QString &application, const QString &databaseName)
{
    m_application = application;
    const std::pair<data::Query *, QString> statements[] = {
        {m_iniRead.get(),
         QStringLiteral("select StrVal from get_ini_val (:application, :section, :keyident, :DValStr)")},
        {m_iniWrite.get(), QStringLiteral("execute procedure set_ini_val (:application, :section,:keyident, :strval)")},
        {m_keyList.get(), QStringLiteral("select keyident, strval from ini_get_keyvals (:application, :username, "
                                         ":section) order by keyident")},
        {m_read.get(), QStringLiteral("select ValStr from get_opt_valstr (:CDOPTIONS, :APPLICATION, :CDCLIENTSELF, "
                                      ":ONDATE, :OPTIONSCODE, :SECTION, :KEYIDENT, :DVALSTR)")},
        {m_write.get(), QStringLiteral("execute procedure SET_OPT_KEYVAL (:APPLICATION, :CDCLIENTSELF, :CDCLIENTUSER, "
                                       ":USERNAME, :DATESTART, :DATETERMINATE, :OPTIONSCODE, :DESCRIPTION, "
                                       ":OPTIONSYS, :SECTION, :KEYIDENT, :VALSTR)")},
    };
    for (const auto &[query, sql] : statements) {
        query->setDatabaseName(databaseName);
        query->setSQL(sql);
        query->Prepare();
    }
    QObject::disconnect(m_watchLink);
    if (data::Connection *c = m_read->connection()) {
        m_watchLink = QObject::connect(c, &data::Connection::connectedChanged, &m_watch, [this](bool connected) {
            if (connected)
                return;
            ui::guarded([this] {
                for (data::Query *q : {m_iniRead.get(), m_iniWrite.get(), m_keyList.get(), m_read.get(), m_write.get()})
                    q->UnPrepare();
            });
        });
    }
    data::Query context;
    context.setDatabaseName(databaseName);
    context.setSQL(QStringLiteral("select rdb$set_context('USER_SESSION', 'APPLICATION_NAME', "
                                  "cast(:APP as varchar(255))) from jobs_empty"));
    context.ParamByName(QStringLiteral("APP")).setAsString(application);
    context.Open();
    context.Close();
}

bool tDBIniFile::connected() const
{
    const data::Connection *c = m_read->connection();
    return c && c->Connected();
}

QString tDBIniFile::GetOptString(int firm, int optionsCode, const QString &onDate, const QString &section,
                                 const QString &key, const QString &defaultValue)
{
    if (!connected())
        return defaultValue;
    data::Query &q = *m_read;
    q.ParamByName(QStringLiteral("CDOPTIONS")).setAsInteger(0);
    q.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(firm);
    q.ParamByName(QStringLiteral("OPTIONSCODE")).setAsInteger(optionsCode);
    q.ParamByName(QStringLiteral("APPLICATION")).setAsString(m_application);
    q.ParamByName(QStringLiteral("SECTION")).setAsString(section);
    q.ParamByName(QStringLiteral("KEYIDENT")).setAsString(key);
    q.ParamByName(QStringLiteral("DVALSTR")).setAsString(defaultValue);
    q.ParamByName(QStringLiteral("ONDATE")).setAsString(dateTextForServer(onDate));
    q.Open();
    QString result;
    q.First();
    if (!q.IsEmpty())
        result = q.FieldByName(QStringLiteral("ValStr"))->AsString();
    q.Close();
    return result;
}

int tDBIniFile::GetOptInteger(int firm, int optionsCode, const QString &onDate, const QString &section,
                              const QString &key, int defaultValue)
{
    int value = 0;
    const QString text = GetOptString(firm, optionsCode, onDate, section, key, QString::number(defaultValue));
    return settingToInt(text, value) ? value : defaultValue;
}

double tDBIniFile::GetOptFloat(int firm, int optionsCode, const QString &onDate, const QString &section,
                               const QString &key, double defaultValue)
{
    const QString text = GetOptString(firm, optionsCode, onDate, section, key, rtl::floatToStr(defaultValue));
    if (const auto value = rtl::tryStrToFloat(NormalizeDecimalSeparator(text)))
        return *value;
    ui::DialogService::instance().MessageDlg(QStringLiteral("Тест. Ошибка чтения настройки.\n") + key
                                                 + QStringLiteral(" = ") + text
                                                 + QStringLiteral("\nСообщите разработчику."),
                                             ui::MessageKind::Plain, {ui::Button::Ok}, ui::Button::Ok);
    return defaultValue;
}

bool tDBIniFile::GetOptBool(int firm, int optionsCode, const QString &onDate, const QString &section,
                            const QString &key, bool defaultValue)
{
    return GetOptInteger(firm, optionsCode, onDate, section, key, defaultValue ? 1 : 0) != 0;
}

QString tDBIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    const int firm = StoreVars ? StoreVars->cdClientSelf() : 0;
    const QString onDate = StoreVars ? StoreVars->StopDate() : QString();
    return GetOptString(firm, 0, onDate, section, key, defaultValue);
}

int tDBIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    int value = 0;
    return settingToInt(ReadString(section, key, QString()), value) ? value : defaultValue;
}

double tDBIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue)
{
    const auto value = rtl::tryStrToFloat(ReadString(section, key, QString()));
    return value ? *value : defaultValue;
}

bool tDBIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void tDBIniFile::SetOptString(int firm, int userKey, const QString &userName, const QString &startDate,
                              const QString &endDate, int optionsCode, const QString &description, int optionSys,
                              const QString &section, const QString &key, const QString &value)
{
    data::Query &q = *m_write;
    q.ParamByName(QStringLiteral("DATETERMINATE")).setAsString(endDate.isEmpty() ? kNoEnd : dateTextForServer(endDate));
    q.ParamByName(QStringLiteral("DATESTART"))
        .setAsString(startDate.isEmpty() ? kNoStart : dateTextForServer(startDate));
    q.ParamByName(QStringLiteral("APPLICATION")).setAsString(m_application);
    q.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(firm);
    q.ParamByName(QStringLiteral("CDCLIENTUSER")).setAsInteger(userKey);
    q.ParamByName(QStringLiteral("OPTIONSCODE")).setAsInteger(optionsCode);
    q.ParamByName(QStringLiteral("OPTIONSYS")).setAsInteger(optionSys);
    q.ParamByName(QStringLiteral("USERNAME")).setAsString(userName);
    q.ParamByName(QStringLiteral("DESCRIPTION")).setAsString(description);
    q.ParamByName(QStringLiteral("SECTION")).setAsString(section);
    q.ParamByName(QStringLiteral("KEYIDENT")).setAsString(key);
    q.ParamByName(QStringLiteral("VALSTR")).setAsString(value);
    q.ExecSQL();
}

void tDBIniFile::SetOptInteger(int firm, int userKey, const QString &userName, const QString &startDate,
                               const QString &endDate, int optionsCode, const QString &description, int optionSys,
                               const QString &section, const QString &key, int value)
{
    SetOptString(firm, userKey, userName, startDate, endDate, optionsCode, description, optionSys, section, key,
                 QString::number(value));
}

void tDBIniFile::SetOptFloat(int firm, int userKey, const QString &userName, const QString &startDate,
                             const QString &endDate, int optionsCode, const QString &description, int optionSys,
                             const QString &section, const QString &key, double value)
{
    SetOptString(firm, userKey, userName, startDate, endDate, optionsCode, description, optionSys, section, key,
                 rtl::floatToStr(value));
}

void tDBIniFile::SetOptBool(int firm, int userKey, const QString &userName, const QString &startDate,
                            const QString &endDate, int optionsCode, const QString &description, int optionSys,
                            const QString &section, const QString &key, bool value)
{
    SetOptString(firm, userKey, userName, startDate, endDate, optionsCode, description, optionSys, section, key,
                 value ? QStringLiteral("1") : QStringLiteral("0"));
}

void tDBIniFile::LoadDateFormat(int firm)
{
    const QString on = today();
    const QString format = GetOptString(firm, 0, on, QStringLiteral("General"), QStringLiteral("DateFormat"),
                                        QStringLiteral("dd.mm.yyyy"));
    const QString separator =
        GetOptString(firm, 0, on, QStringLiteral("General"), QStringLiteral("DateSeparator"), QStringLiteral("."));
    // An empty stored value keeps what is in force.
    if (!format.isEmpty())
        rtl::formatSettings().shortDateFormat = format;
    if (!separator.isEmpty())
        rtl::formatSettings().dateSeparator = separator.at(0);
}

void tDBIniFile::LoadDecimalSeparator(int firm)
{
    const QString separator = GetOptString(firm, 0, today(), QStringLiteral("General"),
                                           QStringLiteral("DecimalSeparator"), QStringLiteral("."));
    if (!separator.isEmpty())
        rtl::formatSettings().decimalSeparator = separator.at(0);
}

bool tDBIniFile::IsDefined(const QString &name)
{
    return ReadString(QStringLiteral("General"), QStringLiteral("DEFINE"), QStringLiteral("OVRITA"))
        .contains(name, Qt::CaseSensitive);
}

bool tDBIniFile::ShowChildFirmsInReports(int firm)
{
    return GetOptInteger(firm, 0, today(), QStringLiteral("General"), QStringLiteral("ShowChildFirmsInReports"), 1)
           != 0;
}

void tDBIniFile::ReadSignDef(int &code, QString &text)
{
    if (!parseSignDef(ReadString(QStringLiteral("General"), QStringLiteral("SignDef"), QString()), code, text)) {
        code = 0;
        text.clear();
    }
}

QString NormalizeDecimalSeparator(const QString &text)
{
    qsizetype at = text.indexOf(QLatin1Char(','));
    if (at < 0)
        at = text.indexOf(QLatin1Char('.'));
    const QChar separator = rtl::formatSettings().decimalSeparator;
    if (at < 0 || text.at(at) == separator)
        return text;
    QString result = text;
    result[at] = separator;
    return result;
}

bool settingToInt(const QString &text, int &value)
{
    bool ok = false;
    if (text.size() > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        const QString digits = text.mid(2);
        const qlonglong v = digits.toLongLong(&ok, 16);
        // Eight hexadecimal digits may stand for a negative integer.
        if (!ok || digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')) || v > 0xFFFFFFFFLL)
            return false;
        value = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    const auto parsed = rtl::tryStrToInt(text);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

QString dateTextForServer(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const auto date = rtl::tryStrToDate(text.trimmed());
    if (!date)
        return text;
    return rtl::dateOf(*date).toString(QStringLiteral("yyyy-MM-dd"));
}

bool parseSignDef(const QString &value, int &code, QString &text)
{
    code = 0;
    text.clear();
    if (value.isEmpty())
        return true;
    qsizetype i = 0;
    const qsizetype n = value.size();
    auto skipBlanks = [&] {
        while (i < n && value.at(i) == QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    const qsizetype codeStart = i;
    while (i < n && value.at(i) != QLatin1Char(' '))
        ++i;
    bool ok = false;
    const int parsed = value.mid(codeStart, i - codeStart).toInt(&ok);
    if (!ok)
        return false;
    skipBlanks();
    auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    qsizetype start = i;
    qsizetype end = i;
    if (i < n && isQuote(value.at(i))) {
        start = ++i;
        while (i < n && !isQuote(value.at(i)))
            ++i;
    } else {
        while (i < n && value.at(i) != QLatin1Char(' '))
            ++i;
    }
    end = i;
    code = parsed;
    text = value.mid(start, end - start);
    return true;
}

} // namespace shell
