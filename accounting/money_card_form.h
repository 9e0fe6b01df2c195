#pragma once

#include "views/document_form.h"

#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QWidget;

namespace data {
class DataSet;
class DataSource;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TDBEdit;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
} // namespace controls

namespace accounting {

// The card every money document of accounting is built on (payment order,
// cash orders, payment statement and its lines, advance report, promissory
// notes, power of attorney): one header row CardQ with cached updates written
// by CardUpd, opened over the view's key and inserted when there is none;
// saved with its other data sets in one transaction; the save question on
// closing; a key from NextKey before the first post; the read-only rule for
// another user's document; the business operations after the save question.
class TMoneyCardForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TMoneyCardForm(QWidget *parent = nullptr);
    ~TMoneyCardForm() override;

    // Opens the header over the view's key; a new row for -1. throws
    // rtl::Error "Нет документа с кодом N" for a key without header, what
    // the database throws
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;

    // Writes every data set of the card in one transaction; false (all keep
    // their changes) when nothing was saved or the user declined a sum of
    // 0,00. throws what the database throws
    bool SaveCard();
    void SaveBtnClick();
    // The save question first; then the operations of the document.
    void EconomyMIClick();

    // Another user's document the current user may not change.
    [[nodiscard]] bool ReadOnly() const { return m_readOnly; }
    // The key of the header; -1 for one not saved yet.
    [[nodiscard]] int DocumentKey() const;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAction *EconomyMI = nullptr;
    // "Печать": the reports of the card's report group.
    QMenu *PrintMI = nullptr;

protected:
    // The report group of the card's "Печать" menu; none by default.
    [[nodiscard]] virtual QString ReportGroup() const;
    // Cards that refuse to change another user's document.
    [[nodiscard]] virtual bool ProtectsAlienDocuments() const { return true; }
    // The number field the focus goes to when the window shows; none: stays.
    [[nodiscard]] virtual QWidget *FocusOnShow() const { return nullptr; }
    // Cards whose saved flag starts cleared on every show.
    [[nodiscard]] virtual bool ClearsSavedOnShow() const { return true; }
    // Integer keys of the header posted as 0 when empty, since the lists
    // join on them.
    [[nodiscard]] virtual QStringList ZeroKeyFields() const;
    // Sums the database keeps NOT NULL, posted as 0 when empty.
    [[nodiscard]] virtual QStringList ZeroSumFields() const;
    // The header's caption of its author's name.
    [[nodiscard]] virtual QString AuthorNameField() const;

    // Money documents (cash and payment orders) whose sum of 0,00 is asked
    // about before saving: such a document moves no money and is most often
    // a slip of the hand.
    [[nodiscard]] virtual bool AsksBeforeZeroSum() const { return false; }

    // After SaveCard wrote everything, with the identity of the saved header.
    virtual void AfterSaveCard() {}
    // The header's rate of its currency on its date (CDMONEY, DOCDATE,
    // MONEYRATE, MONEYRATEOBR); a currency without a rate keeps the rate.
    void ApplyMoneyRate(const QString &MoneyName);
    // MONEYRATE := 1 / MONEYRATEOBR, 1 for none or 0.
    void ApplyInverseRate();
    // Sets or clears one bit of the header's OPTIONS as the item's check now
    // asks, and posts; the check follows the stored bit, also when the post
    // fails. throws what the post throws
    void SetOptionsBitByCheck(QAction *Item, int Bit);
    // Hooks of the header: defaults of a new row, after it opened, before it
    // is posted (after the key is given).
    virtual void CardQAfterInsert() {}
    virtual void CardQAfterOpen() {}
    virtual void CardQBeforePost() {}
    // A data set of the card changed.
    virtual void DSDataChange(data::DataSource *Source);
    // Every further data source that should switch the save button.
    void WatchDataSource(data::DataSource *Source);
    // The recalculation of sum, VAT and rate on the header (cards with sums).
    void CreateHeaderCalculator();
    // A reference edit of the header: the key and shown fields of CardQ.
    controls::TKivDBRefEdit *HeaderRefEdit(QWidget *parent, const char *name, const QString &caption,
                                           const char *refName, const char *key, const char *value,
                                           controls::TobContext *context);
    // An edit of a header field; a read-only one is greyed and takes no focus.
    controls::TDBEdit *HeaderEdit(QWidget *parent, const char *name, const char *field, bool readOnly = false);
    // A caption and the control it names, side by side in a row of a grid.
    static QLabel *AddLabelled(QGridLayout *grid, const QString &caption, QWidget *control, int row, int column,
                               int span = 1);
    // The edit shows the author's name and refuses (silently after the
    // message) while the card is read-only. throws data::Abort
    void CheckReadOnly() const;
    // What a refused edit of a read-only card says; the default names the
    // author. throws data::Abort
    virtual void RefuseReadOnlyEdit() const;

    void showEvent(QShowEvent *event) override;

private:
    void beforePost();
    void updateReadOnly();
    bool m_readOnly = false;
    bool m_settingRate = false;
    QList<data::DataSource *> m_sources;
};

} // namespace accounting
