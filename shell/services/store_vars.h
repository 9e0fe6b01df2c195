#pragma once

#include "platform/rtl/variant.h"
#include "shell/containers/variant_map.h"

#include <QString>

#include <memory>

namespace data {
class DataSource;
class Query;
} // namespace data

namespace shell {

class tDBIniFile;

// The working context every window shares: the period, the current firm and
// client group. Views keep copies and compare them with StoreVars.
class TStoreVars
{
public:
    TStoreVars() = default;
    TStoreVars(const TStoreVars &) = delete;
    TStoreVars &operator=(const TStoreVars &) = delete;

    [[nodiscard]] const QString &StartDate() const { return m_startDate; }
    [[nodiscard]] const QString &StopDate() const { return m_stopDate; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    [[nodiscard]] int cdClientGroup() const { return m_cdClientGroup; }
    [[nodiscard]] int cdClientFirm() const { return m_cdClientFirm; }
    // Set by every setter that changes a value; never cleared here.
    [[nodiscard]] bool Changed() const { return m_changed; }

    void SetStartDate(const QString &text);
    void SetStopDate(const QString &text);
    void SetcdClientSelf(int key);
    void SetcdClientGroup(int key);
    void SetcdClientFirm(int key);

    void Assign(const TStoreVars &other);
    // The firm of the department is not compared.
    [[nodiscard]] bool SameContext(const TStoreVars &other) const;

    QString Title;
    TVariantMap Versions; // module key -> version text

private:
    QString m_startDate;
    QString m_stopDate;
    int m_cdClientSelf = 0;
    int m_cdClientGroup = 0;
    int m_cdClientFirm = 0;
    bool m_changed = false;
};

// The alias every query and procedure of the client names.
inline const QString kMainDatabase = QStringLiteral("DURVABASE");
// The own organisation; also the settings row shared by all firms.
inline constexpr int kOwnFirmClient = 1004;

// Facts about the logged-in user and the current firm.
extern QString OwnFirmName;
extern int cdSignClientSelfGlb;
extern int ClientSelfFilterGlb;
extern QString ClientSelfGlb;
extern QString ClientGroupNameGlb;
extern int cdMoneyDefaultGlb;
extern int cdThingGroupGlb;
extern QString ThingGroupGlb;
extern int cdClientSelfParentGlb;
extern QString AccountGlb;
extern QString BankGlb;
extern QString LoginNameGlb;
extern QString DatabasePathGlb;
extern QString AliasNameGlb;
extern int cdClientUserGlb;
extern int cdClientUserGroupGlb;
extern QString UserFIOGlb;
extern QString UserNameGroupGlb;
extern bool VodkaModeGlb;
extern int cdClientRoznicaGlb;
extern int cdClientStoreGlb;
extern int cdClientProductGlb;
extern QString ClientProductGlb;
extern rtl::Variant cdAccountClientGlb;
extern rtl::Variant cdAccountClientSelfGlb;
// The catalogue key of the report being run (0 outside a run).
extern int cdReportGlb;
// The asset kind last chosen in the fixed-assets client's main window.
extern int cdSignInvGlb;

// The program's folders (no trailing separator).
extern QString AppPath;
extern QString ExtDocsPath;
extern QString TempPath;

// Created by InitializeGlobals, freed by FinalizeGlobals.
extern TStoreVars *StoreVars;
extern data::Query *PriceKindsQuery;
extern data::DataSource *PriceKindsSource;
// Created and opened by the program after login.
extern tDBIniFile *DBIni;

// DBIni's one owner: CreateDBIni makes it when missing, FreeDBIni (and
// FinalizeGlobals) frees it.
tDBIniFile &CreateDBIni();
void FreeDBIni();

// The program's folder when it is writable, else the user's standard data
// folder. ExtDocs and Temp lie below it; Temp is created when missing.
void InitializeGlobals(const QString &programFolder);
void FinalizeGlobals();

// The price kinds' select (PriceNum, Rus, F), one row per kind.
[[nodiscard]] QString priceKindsSql();

[[nodiscard]] bool FolderExists(const QString &path);
// Creates a folder and its missing parents; a failure is not reported.
void ForceFolders(const QString &path);

// OwnFirmName := the name of client 1004; database errors propagate.
void LoadOwnFirmName();

} // namespace shell
