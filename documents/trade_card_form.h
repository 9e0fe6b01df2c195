#pragma once

#include "views/document_form.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace data {
class DataSource;
class MemDataSet;
class UpdateSql;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls

namespace documents {

// The card pattern the trade documents share: the header query CardQ (one
// row of Get_Docum, written back through CardUpd into the header and its
// delivery row) and the lines query ListQ (written back through ListUpd),
// both with cached updates and saved in one transaction; keys given as rows
// are posted; lines inserted only by the card's own commands; the lock of a
// document in update state 10; the keys F3, F4 and F7 as shortcuts of the
// line buttons; the caption with the kind, the number and the firm.
class TTradeCardForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TTradeCardForm(QWidget *parent = nullptr);
    ~TTradeCardForm() override;

    // throws rtl::Error "Не задан код документа!" for a view without key,
    // "Нет документа с кодом N" when an existing key has no header
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // Header, then lines, in one transaction; false (both sets keep their
    // changes) when nothing was saved. throws what the database throws
    bool Save() override;
    void UpdateCaption() override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    // The kind's caption ("Приходная накладная", ...); empty by default.
    [[nodiscard]] virtual QString KindCaption() const;

    // Locked: update state 10, unless the user has right 30 and the
    // document is dated the server's today.
    [[nodiscard]] bool IsLocked() const;
    // The error box and a silent abort on a locked document; a card with a
    // box of its own or further protection replaces it.
    virtual void CheckLock() const;
    // Sets UpdateState through the header while the lock test is off.
    void WriteUpdateState(int Value);

    // Prints the card through the report catalogue's print form named by the
    // hint ("SimpleNaklIn"); for the run the card lends the report its
    // header "TradeCard.CardQ", its lines "TradeCard.ListQ" and their VAT by
    // rate "TradeCard.NdsQ" (window data sets), edits in progress posted, so
    // that the form shows what the card shows. throws rtl::Error "{*Недоступно в этой версии*}"
    // without the catalogue; what the report throws
    void PrintTemplate(QObject *Sender, const QString &Hint);
    // The lines' sums by VAT rate, lowest rate first: NDS_P, SUMMASCF (without
    // VAT), SUMMNDS, SUMMA (with VAT). The current line stays current.
    void FillVatByRate(data::MemDataSet &Target);

    void SaveBtnClick();
    void NewBtnClick();
    void NewMainBtnClick();
    void EditBtnClick();

    // While alive, the card's lines may be inserted.
    class LineInsertScope
    {
    public:
        explicit LineInsertScope(TTradeCardForm &form)
            : m_form(form)
        {
            m_form.LineInsertAllowed = true;
        }
        ~LineInsertScope() { m_form.LineInsertAllowed = false; }
        LineInsertScope(const LineInsertScope &) = delete;
        LineInsertScope &operator=(const LineInsertScope &) = delete;

    private:
        TTradeCardForm &m_form;
    };

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QWidget *ControlsSB = nullptr;
    QAbstractButton *NewBtn = nullptr;
    QAbstractButton *NewMainBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    controls::TKivDBGrid *ListKivGrid = nullptr;
    QWidget *HeaderPanel = nullptr;

    bool LineInsertAllowed = false;
    bool SettingLock = false;

protected:
    // What the card's commands do; the base adds nothing.
    virtual void NewLine() {}
    virtual void NewLineFromPriceList() {}
    virtual void ReplaceLineGoods() {}
    // Defaults of a new header row.
    virtual void CardQAfterInsert() {}
    // Refuses a header the card cannot save (throws with the user's text)
    // before it takes a key.
    virtual void CheckHeader() {}
    virtual void CardQAfterOpen();
    virtual void ListQAfterInsert() {}
    virtual void ListQAfterPost() {}
    virtual void ListQAfterOpen() {}
    // Both data sources; the lines' one also re-enables the line buttons.
    virtual void DSDataChange(data::DataSource *Source);
    [[nodiscard]] int DocumentKey();
    // Runs Visit on every line, the grid not repainted meanwhile and the
    // current line current again afterwards, also when Visit throws.
    void ForEachLine(const std::function<void()> &Visit);

    void FocusLineField(const QString &FieldName) override;

private:
    // The number a line being inserted gets: one after the highest.
    int m_nextLinePos = 1;
    void CardQBeforePost();
    void ListQBeforePost();
    void ListQBeforeInsert();
};

} // namespace documents
