/*
 * Holds the context and settings shared by the whole process and creates and frees the objects
 * behind its global pointers. InitializeGlobals picks the data folder, installs the keypad filter,
 * then builds StoreVars and the price kinds query with its data source. FinalizeGlobals takes
 * these down again, along with DBIni, which CreateDBIni makes on its own schedule. The objects
 * belong to one static holder, and the plain pointers are updated beside it, so both must change
 * together. TStoreVars raises its changed flag only when a setter receives a different value.
 */
#include "shell/services/store_vars.h"

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/keypad_decimal_filter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace shell {

void TStoreVars::SetStartDate(const QString &text)
{
    if (text != m_startDate) {
        m_startDate = text;
        m_changed = true;
    }
}

void TStoreVars::SetStopDate(const QString &text)
{
    if (text != m_stopDate) {
        m_stopDate = text;
        m_changed = true;
    }
}

// The flag is only ever raised: storing 5 over 5 leaves it as it was, storing 7 over 5 sets it,
// and going back to 5 does not clear it.
static void setKey(int &stored, int key, bool &changed)
{
    if (stored != key) {
        stored = key;
        changed = true;
    }
}

void TStoreVars::SetcdClientSelf(int key)
{
    setKey(m_cdClientSelf, key, m_changed);
}
void TStoreVars::SetcdClientGroup(int key)
{
    setKey(m_cdClientGroup, key, m_changed);
}
void TStoreVars::SetcdClientFirm(int key)
{
    setKey(m_cdClientFirm, key, m_changed);
}

// Goes through the setters, so the changed flag rises only when some value differs. The other
// object's flag, Title and Versions are not copied.
void TStoreVars::Assign(const TStoreVars &other)
{
    SetStartDate(other.m_startDate);
    SetStopDate(other.m_stopDate);
    SetcdClientSelf(other.m_cdClientSelf);
    SetcdClientGroup(other.m_cdClientGroup);
    SetcdClientFirm(other.m_cdClientFirm);
}

bool TStoreVars::SameContext(const TStoreVars &other) const
{
    return m_startDate == other.m_startDate && m_stopDate == other.m_stopDate && m_cdClientSelf == other.m_cdClientSelf
           && m_cdClientGroup == other.m_cdClientGroup;
}

// Code here writes OwnFirmName, the two account variants, the three folders and the four pointers;
// the rest are only defined here with their starting values.
QString OwnFirmName;
int cdSignClientSelfGlb = 0;
int ClientSelfFilterGlb = 0;
QString ClientSelfGlb;
QString ClientGroupNameGlb;
int cdMoneyDefaultGlb = 0;
int cdThingGroupGlb = 0;
QString ThingGroupGlb;
int cdClientSelfParentGlb = 0;
QString AccountGlb;
QString BankGlb;
QString LoginNameGlb;
QString DatabasePathGlb;
QString AliasNameGlb;
int cdClientUserGlb = 0;
int cdClientUserGroupGlb = 0;
QString UserFIOGlb;
QString UserNameGroupGlb;
bool VodkaModeGlb = false;
int cdClientRoznicaGlb = 0;
int cdClientStoreGlb = 0;
int cdClientProductGlb = 0;
QString ClientProductGlb;
rtl::Variant cdAccountClientGlb;
rtl::Variant cdAccountClientSelfGlb;
int cdReportGlb = 0;
int cdSignInvGlb = 0;
QString AppPath;
QString ExtDocsPath;
QString TempPath;
TStoreVars *StoreVars = nullptr;
data::Query *PriceKindsQuery = nullptr;
data::DataSource *PriceKindsSource = nullptr;
tDBIniFile *DBIni = nullptr;

namespace {

// The one owner of each process-wide object; the globals above only point
// at them (tests point StoreVars at objects of their own).
struct Owned
{
    // Members are destroyed in reverse order, so at program exit too the data source goes before
    // the query it listens to.
    std::unique_ptr<TStoreVars> storeVars;
    std::unique_ptr<data::Query> priceKindsQuery;
    std::unique_ptr<data::DataSource> priceKindsSource;
    std::unique_ptr<tDBIniFile> dbIni;
};

Owned &owned()
{
    static Owned objects;
    return objects;
}

void freePriceKinds()
{
    // The source first: it listens to the query.
    owned().priceKindsSource.reset();
    PriceKindsSource = nullptr;
    owned().priceKindsQuery.reset();
    PriceKindsQuery = nullptr;
}

} // namespace

// Repeated calls return the same object and point DBIni at it again. The reference holds until
// FreeDBIni or FinalizeGlobals.
tDBIniFile &CreateDBIni()
{
    if (!owned().dbIni)
        owned().dbIni = std::make_unique<tDBIniFile>();
    DBIni = owned().dbIni.get();
    return *DBIni;
}

// The pointer is cleared before the object dies, so nothing reached from its destructor finds a
// half-destroyed DBIni. A second call does nothing.
void FreeDBIni()
{
    DBIni = nullptr;
    owned().dbIni.reset();
}

namespace {

struct PriceKind
{
    int num;
    const char *rus;
    const char *field;
};

// A new row needs a num of its own and texts of at most 30 characters, to fit the varchar(30)
// casts. The caption is read as UTF-8, the field name as Latin-1.
const PriceKind kPriceKinds[] = {
    {0, "Цена 1", "Price1"},
    {1, "Цена 2", "Price2"},
    {2, "Цена 3", "Price3"},
    {3, "Цена 4", "Price4"},
    {4, "Цена 5", "Price5"},
    {5, "Цена 6", "Price6"},
    {6, "Цена 7", "Price7"},
    {7, "Входная", "PriceIn"},
    {8, "Входная ср.", "PriceInAverage"},
    {9, "Входная ср. ост.", "PriceInAverageRest"},
    {10, "Реализации", "PriceRetail"},
};

// Module keys and versions of the product family.
const std::pair<const char *, const char *> kVersions[] = {
    {"ZIR", "3.1.0"},   {"OS", "3.1.0"},       {"REPORT", "3.1.0"},
    {"KASSA", "3.1.0"}, {"ZARPLATA", "3.1.0"}, {"OBMEN", "3.1.0"},
};

KeypadDecimalFilter *s_keypadFilter = nullptr;

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

} // namespace

// Joins one constant select per table row with "union": 11 kinds give 11 selects and 10 unions.
// Since union drops duplicates, a kind comes out once however many rows jobs_empty has, but that
// table must have at least one.
QString priceKindsSql()
{
    QStringList lines;
    for (const PriceKind &k : kPriceKinds) {
        if (!lines.isEmpty())
            lines << QStringLiteral("union");
        // Fixed texts of the program: no user value reaches this select.
        lines << QStringLiteral(
                     "select %1 as PriceNum, cast('%2' as varchar(30)) as Rus, cast('%3' as varchar(30)) as F "
                     "from jobs_empty")
                     .arg(k.num)
                     .arg(QString::fromUtf8(k.rus), QString::fromLatin1(k.field));
    }
    return lines.join(QLatin1Char('\n'));
}

bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void ForceFolders(const QString &path)
{
    // Trailing separators go first, so "/a/b//" becomes "/a/b"; the size test keeps a lone "/"
    // whole.
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    if (p.isEmpty() || FolderExists(p))
        return;
    QDir().mkpath(p);
}

void InitializeGlobals(const QString &programFolder)
{
    QString folder = QDir::cleanPath(programFolder);
    // An empty program folder fails this test as well and leads to the user's data folder.
    if (!isWritableFolder(folder)) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (folder.isEmpty())
            folder = QDir::homePath() + QStringLiteral("/.local/share/zir");
        ForceFolders(folder);
    }
    AppPath = folder;
    ExtDocsPath = AppPath + QStringLiteral("/ExtDocs");
    TempPath = AppPath + QStringLiteral("/Temp");
    cdAccountClientGlb = rtl::Variant(0);
    cdAccountClientSelfGlb = rtl::Variant(0);
    if (!FolderExists(TempPath))
        ForceFolders(TempPath);

    // Without an application object there is nothing to filter. The pointer check keeps a second
    // call from installing a second filter.
    if (auto *app = QCoreApplication::instance(); app && !s_keypadFilter) {
        s_keypadFilter = new KeypadDecimalFilter(app);
        app->installEventFilter(s_keypadFilter);
    }

    // A repeated call replaces the object: dates and keys start over, and pointers kept to the
    // earlier StoreVars are no longer valid.
    owned().storeVars = std::make_unique<TStoreVars>();
    StoreVars = owned().storeVars.get();
    for (const auto &[key, version] : kVersions)
        StoreVars->Versions.SetValue(QString::fromLatin1(key), rtl::Variant(QString::fromLatin1(version)));

    // The old pair must go before a new query is assigned; otherwise the old query would be
    // destroyed while its source still listens to it.
    freePriceKinds();
    owned().priceKindsQuery = std::make_unique<data::Query>();
    PriceKindsQuery = owned().priceKindsQuery.get();
    // The query only gets its text here; it is not opened.
    PriceKindsQuery->setDatabaseName(kMainDatabase);
    PriceKindsQuery->setSQL(priceKindsSql());
    owned().priceKindsSource = std::make_unique<data::DataSource>();
    PriceKindsSource = owned().priceKindsSource.get();
    PriceKindsSource->setDataSet(PriceKindsQuery);
}

// Each step accepts an object that is already gone, so a repeated call is harmless. If StoreVars
// points at a foreign object, only the pointer is cleared. The text and number globals keep their
// values.
void FinalizeGlobals()
{
    FreeDBIni();
    freePriceKinds();
    StoreVars = nullptr;
    owned().storeVars.reset();
    if (s_keypadFilter) {
        delete s_keypadFilter;
        s_keypadFilter = nullptr;
    }
}

void LoadOwnFirmName()
{
    // Cleared first, so that a missing row or a database error leaves an empty name and not the
    // previous one.
    OwnFirmName.clear();
    data::Query q;
    q.setDatabaseName(kMainDatabase);
    q.setSQL(QStringLiteral("select Client from ClientRef where cdClient = :CDCLIENT"));
    q.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(kOwnFirmClient);
    q.Open();
    if (!q.IsEmpty())
        OwnFirmName = q.FieldByName(QStringLiteral("Client"))->AsString();
}

} // namespace shell
