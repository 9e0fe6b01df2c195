#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace controls {
class TDBLookupCombo;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
} // namespace controls
namespace data {
class Connection;
class DataSource;
} // namespace data

namespace accounting {

// An account text made of the edits' pieces and its main account.
struct TComposedAccount
{
    QString Account;
    QString Main;
};

// The pieces joined by the delimiter: each trimmed, an empty piece or one
// equal to the delimiter ends them, the delimiter put before the second and
// third unless they begin with it; the main account is all but the last
// piece, or the account itself when there is only one.
[[nodiscard]] TComposedAccount ComposeAccount(const QStringList &pieces, const QString &delimiter);

// The pieces of an account from its top account down, following its main
// accounts in the firm's chart valid in the bounds. throws rtl::Error
// "Ошибка при разбивке на субсчёты!!!" when a main account is not found,
// or when the chain is longer than the three pieces an account has (a
// cycle in the main accounts).
[[nodiscard]] QStringList SplitAccount(data::Connection &db, int cdBlnAcc, int firm, const QVariant &from,
                                       const QVariant &to);

// The card of one balance account ("ID=" its key, -1 a new one).
class TBlnAcc : public views::TView
{
public:
    using TView::TView;
    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Балансовый счёт"); }
    [[nodiscard]] int HelpContext() const override { return 1060; }
    // After a renamed account is saved its key is looked up again.
    void SetAccountID(int key) { setID(key); }

    QString LoadedAccount;
    QString ComposedAccount;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TBlnAccCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TBlnAccCardForm(QWidget *parent = nullptr);
    ~TBlnAccCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    [[nodiscard]] bool IsModified() override;

    // Fills the three edits from the account.
    void Split();
    // The account and its main account from the edits, into the record.
    void Compose();

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QLineEdit *MainE = nullptr;
    QLineEdit *Sub1E = nullptr;
    QLineEdit *Sub2E = nullptr;
    QLabel *DelimiterL = nullptr;
    QCheckBox *ShowInReportsCB = nullptr;
    controls::TKivDBRefEdit *FirmRE = nullptr;
    controls::TKivDBDateEdit *FromDateE = nullptr;
    controls::TKivDBDateEdit *ToDateE = nullptr;
    controls::TDBLookupCombo *TypeCB = nullptr;
    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *AnlQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *AnlDS = nullptr;
    controls::TKivDBGrid *AnlG = nullptr;

private:
    [[nodiscard]] TBlnAcc *AccView() const;
    void followChanges();
    void readDelimiter();
    QString m_delimiter = QStringLiteral(".");
    int m_delimiterFirm = -1;
    bool m_splitting = false;
    bool m_going = false;
};

void RegisterBlnAcc();

} // namespace accounting
