#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace data {
class Connection;
class DataSet;
class StoredProc;
} // namespace data

namespace shell {

// The client's one application data module: the connection MainBase, which
// serves the alias DURVABASE that every query of the program names, and the
// stored procedures of prices. It holds no credentials: the login sets the
// connection's parameters before it opens it.
class TDrugDataModule : public QObject
{
    Q_OBJECT

public:
    explicit TDrugDataModule(QObject *parent = nullptr);
    ~TDrugDataModule() override;

    [[nodiscard]] data::Connection &MainBase() const { return *m_mainBase; }

    // Earliest date the user may set in a date control (right 90: a number
    // of days before the first of the server's current month; none: that
    // first day; 0 or less: no limit). Always true.
    bool DateLimit(double &date);

    // fromOrder, when given, says whether a price order in force gave the
    // price (FLORDERPRICE), cdCategory then being the order line's category.
    void GetPrice(int cdDocumIn, int cdMainIn, int cdClientSelfIn, int cdClientIn, int cdMovePriceFrom,
                  int cdManufacturerIn, const QString &docDateIn, const QString &priceField, double &price, bool &isScf,
                  QVariant &cdCategory, bool *fromOrder = nullptr);
    void CopyCalcOptions(int cdMainFrom, int cdMainTo, int cdClientSelf, double onDate);

    // True and Value := the first column when the result has exactly one row.
    bool SelectSingleValue(const QString &sql, QVariant &value,
                           const std::vector<std::pair<QString, QVariant>> &bindings = {});

private:
    std::unique_ptr<data::Connection> m_mainBase;
    std::unique_ptr<data::StoredProc> m_getCatPrice;
    std::unique_ptr<data::StoredProc> m_copyCalcOpt;
    std::unique_ptr<data::StoredProc> m_getPrice;
};

// The module, made by the program before the login.
extern TDrugDataModule *DrugDataModule;

// The date controls ask this hook for the earliest date a user may set; the
// data module installs its DateLimit.
using DateLimitFunction = std::function<bool(double &)>;
extern DateLimitFunction DateLimitHook;

// The administrators' group: an installation setting ([Rights] AdminGroup).
[[nodiscard]] int adminGroupCode();
[[nodiscard]] bool isAdminGroup();

// Rights of the current user (cdClientUserGlb) from ClientDoList.
bool HasRight(int cdDo);
bool FirmAllowed(int cdFirm);
// The right cdDo held for firm cdFirm (or for every firm); administrators
// hold every right.
bool HasFirmRight(int cdDo, int cdFirm);
bool CheckFirmRight(int cdDo, int cdFirm, bool showMessage);
bool GetUserRightValue(int cdDo, int &value);
bool CanChangeAlienDocums();

// Clients.
bool GetClientInfo(int cdClient, QString &name, int &cdSignClient, int &cdClientParent);
void GetClientName(int cdClient, QString &name);
bool GetParentClient(int cdClient, int &cdParent, QString &parentName);
bool GetMainAccount(int cdClient, QVariant &cdAccount, QString &account, QString &bank);
bool ReadClientGroupName(int cdClientGroup, QString &name);
int GetClientPriceNum(int cdClient);
double GetClientDiscountPercent(int cdClient);
double GetClientRetailPercent(int cdClient);
// Text := the parent's name, " (", the client's name and ")" for a client
// with a parent, else the client's name; empty for an unknown client.
void GetFullClientName(int cdClient, QString &text);
// Text := the client group's name, empty when there is no such group.
void GetClientGroupName(int cdClientGroup, QString &text);
// Text := the database server's current date as "dd.mm.yyyy". throws data::Error
void ServerDateStr(QString &text);

// Documents.
int GetSignDocum(int cdDocum);
void GetParentDocum(int cdDocum, int &cdParent, int &cdSignParent);
bool HasChildDocum(int cdDocum, int cdSignDocum);
bool HasChildDocumInStates(int cdDocum, int cdSignDocum, const std::vector<int> &inStates,
                           const std::vector<int> &notInStates);
// Deletes a document with its lines and links; with a list, the list moves
// to the neighbouring row. False when the user said No.
bool DeleteDocum(int cdDocum, bool ask, data::DataSet *listQuery);
// Numbers LinePos 1, 2, 3 ... in the current order, saves and reopens.
void RenumberLinePos(data::DataSet &query);
int GetDocumStateDefault(int cdSignDocum, int cdClientSelf, int defaultValue, double onDate);

// Prices, discounts, rates and VAT.
void RecalcDocumPrices(int cdDocum, const QString &priceField);
int GetPriceCalcFlags(int cdClientSelf, double onDate);
void ExtractCardNumber(const QString &track, QString &number);
// The discount-card reader's frame as text: its bytes up to the first zero,
// in Windows-1251.
[[nodiscard]] QString CardReaderTrack(const QByteArray &frame);
// The card number of a track by the reader's settings: the mask ("?" any
// character) the track must fit and the range "start...length"; empty when
// either gives none. throws rtl::ConvertError on a range that is not numbers
[[nodiscard]] QString CardNumberOfTrack(const QString &track, const QString &mask, const QString &range);
double GetDiscountByCard(const QString &cardNumber);
double GetMoneyRate(int cdMoney, const QString &dateText);
double GetNDSRate(int cdClient, int cdClientSelf, int cdClientParent, int cdClientSelfParent, const QVariant &nds,
                  double ndsPrev, double docDate, bool exempt);
void NDSText(const data::DataSet &dataSet, QString &text);
[[nodiscard]] double MinNonZero(double a, double b);

// Pay periods.
int GetPayPeriod(double date);
void GetPeriodText(int cdPeriod, QString &text);

// Clears Strings, then one "NAME=value" line per column of the first row.
void FillStringsFromRow(const QString &sql, QStringList &strings,
                        const std::vector<std::pair<QString, QVariant>> &bindings = {});

} // namespace shell
