#pragma once

#include "accounting/money_card_form.h"

#include <QMap>
#include <QString>

namespace controls {
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TobContext;
} // namespace controls

namespace accounting {

// What decides which fields of a VAT invoice's header the user may change.
struct TSCFEditState
{
    int cdSignDocum = 0;
    bool IsNew = false;
    bool HasBase = false;
    // Another user's invoice the current user may not change.
    bool NotOwn = false;
    QString DocNumber;
    // Right 9: may change a number the server gave.
    bool MayRenumber = false;
};

// The read-only state of each named header field: an existing invoice made
// from a base document or of another user is read-only (a prepayment
// invoice stays editable), its number, dates, texts and VAT rate then
// follow the ownership alone, and a number the server gave (not "0") is
// changed only on incoming invoices or with right 9. Options (the paid
// mark) and the kind of cost stay writable.
[[nodiscard]] QMap<QString, bool> SCFReadOnlyFields(const TSCFEditState &State, const QStringList &Fields);

// The VAT invoice card: header only, over a plain select of DocumRef with
// its parties, author and base document; the paid mark, the kind of cost for
// tax accounting, the base document and its operations. A changed number of
// an invoice made from an outgoing invoice is sent to that invoice's card
// (code 13) when the firm copies numbers.
class TSCFCardNewForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TSCFCardNewForm(QWidget *parent = nullptr);
    ~TSCFCardNewForm() override;

    // throws rtl::Error "Не задан код документа!" for a view without a key
    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] bool CanClose() override;
    void UpdateCaption() override;

    // Saves the header; on success refreshes with notification and, when
    // the number changed while numbers are copied, sends code 13 with the
    // base document's key. throws what the database throws
    bool SaveClick();
    void PaidMIClick();
    void TempDiffClick(int Value);
    void BaseClick();

    // Applies the read-only rules to the open header.
    void ApplyReadOnly();
    // The number-copy flag of the last post.
    [[nodiscard]] bool CopiesNumber() const { return m_copyNumber; }

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TKivDBDateEdit *RealDateE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *SummaRE = nullptr;
    controls::TDBEdit *NDSPE = nullptr;
    controls::TDBEdit *NDSE = nullptr;
    controls::TDBLookupCombo *MoneyCB = nullptr;
    controls::TDBEdit *DocumentE = nullptr;
    controls::TDBEdit *CommentE = nullptr;
    controls::TDBMemo *ReasonM = nullptr;
    controls::TKivDBRefEdit *SelfE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    QAbstractButton *EconomyBtn = nullptr;
    QAbstractButton *BaseBtn = nullptr;
    QAction *BaseMI = nullptr;
    QMenu *StateMI = nullptr;
    QAction *PaidMI = nullptr;
    QMenu *TempDiffMI = nullptr;
    QAction *TempDiffMIs[3] = {nullptr, nullptr, nullptr};

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] bool ProtectsAlienDocuments() const override { return false; }
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void DSDataChange(data::DataSource *Source) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader();
    [[nodiscard]] TSCFEditState editState() const;
    void followTempDiff();
    void followPaid();
    bool m_notOwn = false;
    bool m_copyNumber = false;
    QString m_numberBeforeEdit;
};

// The code the card sends with a base document's key when the invoice's
// number was copied into it.
inline constexpr int kNotifyNumberCopied = 13;

} // namespace accounting
