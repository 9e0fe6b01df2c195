#pragma once

#include "documents/card_support.h"
#include "documents/grid_columns.h"
#include "documents/view_card_form.h"

class QAction;
class QGridLayout;
class QMenu;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace data {
class UpdateSql;
}
namespace shell {
class TScriptUpdateSQL;
}

namespace documents {

// What the contract cards share (incoming, outgoing and credit contracts): a
// header over DocumRef with the contract's term, the documents under the
// contract as its lines, made or linked only by the card's own commands,
// "Главный договор" (bit 16 of Options), a save that refuses to start inside
// another one, and the line's document opened from the list.
class TContractCardForm : public TViewCardForm
{
    Q_OBJECT

public:
    explicit TContractCardForm(QWidget *parent = nullptr);
    ~TContractCardForm() override;

    // throws rtl::Error "Не задан код документа!"; what the database throws
    void Init(bool SelectMode, bool &Cancel) override;
    // The header again, and the lines on the document that was current.
    void RefreshData() override;
    // A save started while another runs returns false and saves nothing.
    bool Save() override;
    // A save of a line's card puts the lines on that document (a new one) or
    // keeps the current line.
    void ViewChanged(views::TViewForm *Sender) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // Toggles bit 16 of Options; the check shows the bit, also when the post
    // failed.
    void MainDogovMIClick();
    // The navigator's append: a new line document, or a link (credit).
    virtual void NewLine() = 0;
    // Edit and a double click: the card saved, a line made when there is
    // none, then the line's document.
    void EditLine();
    // The contract's key; 0 before its first save.
    [[nodiscard]] int DocumentKey() const;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUS = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListU = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    QWidget *HeaderPanel = nullptr;
    QGridLayout *HeaderGrid = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    controls::TKivDBRefEdit *ClientSelfE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *ClientWillE = nullptr;
    controls::TKivDBRefEdit *MainAddE = nullptr;
    // The editors of a contract with a term and a subject (incoming and
    // outgoing), made by MakeContractEditors.
    controls::TDBEdit *CodeE = nullptr;
    controls::TDBEdit *DocumentE = nullptr;
    controls::TDBEdit *DocNumberE = nullptr;
    controls::TKivDBDateEdit *DocDateE = nullptr;
    controls::TKivDBDateEdit *StartUnloadE = nullptr;
    controls::TKivDBDateEdit *StopUnloadE = nullptr;
    controls::TDBEdit *CommentE = nullptr;
    controls::TKivDBRefEdit *GoodsOutE = nullptr;
    QMenu *StateMI = nullptr;
    QAction *MainDogovMI = nullptr;
    QMenu *PrintMI = nullptr;
    int SaveNesting = 0;
    InsertPermit LineInsertAllowed;

protected:
    [[nodiscard]] std::vector<data::DataSet *> SavedDataSets() override;

    // The names of the term's fields (STARTUNLOAD, DATESTART ...).
    [[nodiscard]] virtual QString StartField() const = 0;
    [[nodiscard]] virtual QString StopField() const = 0;
    // The type of the documents whose saves concern the lines (0: none).
    [[nodiscard]] virtual int LineDocType() const = 0;
    // The report group of the main menu and the tool panel.
    [[nodiscard]] virtual QString ReportGroup() const = 0;
    // Defaults of a new header beyond the shared ones.
    virtual void NewHeader() {}
    // The counterparty (CDCLIENT) changed to a client other than 0.
    virtual void ClientChanged() = 0;
    // The counterparty into the client field Key (its name into Name) while
    // that is 0.
    void CopyClientWhileZero(const char *Key, const char *Name);
    virtual void DSDataChange();
    // Opens the line's document (a key the card knows), modeless.
    void OpenLine(int cdDocum, int DocType);
    // The lines reopened, on the document given (else the first).
    void ReopenLines(const QVariant &At);
    // The card's unsaved changes written first, and a new contract saved so
    // that a line can name it; false when that failed.
    bool SaveForLine();
    // A new line document of the type under the contract, of its firm and
    // counterparty, dated with the term's start (else the contract's date),
    // saved at once; its key, 0 when the save failed. throws data::Error
    int AddLineDocument(int DocType);
    // The lines are documents: a deleted line is deleted through DocumDelete
    // (the navigator has asked) and the lines read again.
    void DeleteLineDocument();

    // The reference edits of the header, bound to CardQ.
    controls::TKivDBRefEdit *MakeRefEdit(const char *Name, const QString &Caption, const char *RefName,
                                         const char *Kind, const char *Key, const char *Value,
                                         controls::TobContext *Context = nullptr);
    // The header's editors of a contract with a term over its delivery row
    // and a subject item: the counterparty and initiator under the captions
    // given, the firm and the counterparty returning their accounts.
    void MakeContractEditors(const QString &ClientCaption, const QString &WillCaption);
    // A context returning the chosen client's default account into Field.
    controls::TobContext *MakeAccountContext(const char *Name, const char *Field);
    // Captioned header editors in the header grid at row, column.
    void AddLabeled(int Row, int Column, const QString &Caption, QWidget *Editor, int Span = 1);
    // The lines' grid with its columns, rows in state 100 drawn as fictive.
    void SetLineColumns(std::initializer_list<GridColumn> Columns);

private:
    void CardQAfterInsert();
    void CardQBeforePost();
    void ShowMainDogov();
    void BindClientField();
};

} // namespace documents
