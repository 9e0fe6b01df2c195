#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;

namespace controls {
class TDBLookupCombo;
class TKivDateEdit;
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace masterdata {

// The client card's tab "Ответственные лица": who signs the client's printed
// forms, for one report of the catalogue or all of them, for every user
// (with right 91 for the client) or for the current user only, valid on the
// chosen date. RepPersonQ is one of the card's cached data sets: it is saved
// with the card, and a change of report, date or toggles that would reopen
// it with pending edits saves the card first.
class TClientReportPersons : public QObject
{
    Q_OBJECT

public:
    // `saveFirst` saves the card and says whether nothing stays pending.
    TClientReportPersons(QWidget &owner, QTabWidget &pages, std::function<bool()> saveFirst);
    ~TClientReportPersons() override;

    // The persons of this client, the employees of its sign to choose from.
    // A client not yet stored (key 0 or less) shows an empty tab.
    void Open(int cdClient, int cdSignClient);
    void Close();
    // Reopens for the current report, date and toggles (the pending edits
    // saved first); false when the save failed and nothing was reopened.
    bool Reopen();

    // The report the list is for: 0 for every report.
    [[nodiscard]] int CurrentReport() const;
    [[nodiscard]] bool ForAllUsers() const;

    controls::TKivQuery *RepPersonQ = nullptr;
    controls::TKivQuery *RepNameQ = nullptr;
    controls::TKivQuery *RepRoleQ = nullptr;
    controls::TKivQuery *RepSotrQ = nullptr;
    data::DataSource *RepPersonDS = nullptr;
    data::DataSource *RepNameDS = nullptr;

    QWidget *PersonTS = nullptr;
    QLabel *UserLabel = nullptr;
    QLabel *CurrentUserLabel = nullptr;
    QToolButton *AllUsersBtn = nullptr;
    QToolButton *AllReportsBtn = nullptr;
    controls::TKivDateEdit *OnDateE = nullptr;
    controls::TKivDBGrid *RepNameGR = nullptr;
    controls::TKivDBGrid *RepPersonGR = nullptr;
    controls::TDBLookupCombo *RoleCB = nullptr;
    controls::TDBLookupCombo *SotrCB = nullptr;

private:
    // The date edit lives on the card's page, which the card may destroy
    // before this object; its change handler points back here.
    QPointer<controls::TKivDateEdit> m_onDate;

    void BeforePost();
    void NewRecord();
    void CalcFields();
    void ArrangeToggles();

    QWidget &m_owner;
    std::function<bool()> m_saveFirst;
    int m_client = 0;
    bool m_opening = false;
};

} // namespace masterdata
