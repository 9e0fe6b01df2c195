#pragma once

#include "views/document_form.h"

#include <QString>

#include <vector>

class QAbstractButton;
class QAction;

namespace data {
class DataSource;
}
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TKivQuery;
}

namespace payroll {

// The card the payroll documents are built on: the header CardQ and the
// lines ListQ, both with cached updates written by their update objects and
// saved together in one transaction; a key from NextKey when the header is
// first posted; a line posted while its header is not stored yet writes the
// header with it, so no line reaches the database without its document;
// the save question on closing.
class TPayCardForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TPayCardForm(QWidget *parent = nullptr);
    ~TPayCardForm() override;

    // Opens the header over the view's key, a new row for a new document,
    // then the lines. throws rtl::Error "Не задан код документа!" for key 0,
    // "Нет документа с кодом N" for a key without its header; what the
    // database throws
    void Init(bool SelectMode, bool &Cancel) override;
    // The header again, then the lines, on the same line.
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void SaveBtnClick();

    // The header's key; -1 while none was given.
    [[nodiscard]] int DocumentKey() const;
    // The header row is in the database.
    [[nodiscard]] bool HeaderStored() const { return m_headerStored; }

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    shell::TScriptUpdateSQL *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;

protected:
    // The opening's defaults are in: the save commands follow the user's
    // changes from here.
    void DataMarkedUnchanged() override { DSDataChange(); }
    // The document's defaults once a new header row exists.
    virtual void CardQAfterInsert() {}
    virtual void CardQAfterOpen() {}
    // Before the header is posted, after its key was given.
    virtual void CardQBeforePost() {}
    virtual void ListQBeforePost() {}
    virtual void ListQAfterOpen() {}
    // The report context and the save button after any change.
    virtual void DSDataChange();
    // The line key field of ListQ.
    [[nodiscard]] virtual QString LineKeyField() const;
    // The lines are opened for the header's key.
    void OpenLines();
    // What a save writes: the header and the lines; a card with further
    // lists adds them.
    [[nodiscard]] virtual std::vector<data::DataSet *> SavedDataSets() const;
    // A row of another list is about to name the header: a new header takes
    // its key first.
    void EnsureHeaderKey();
    // Writes a list's posted rows at once; while the header is not stored
    // yet it goes with them, in one transaction, so that no row reaches the
    // database without its document. Nothing during the card's own save.
    void ApplyWithHeader(data::DataSet *set);
    // Refuses a save the document cannot stand (throws rtl::Error with the
    // reason); nothing is written then.
    virtual void CheckCard() {}
    // The lines wait for the card's save, the header with them, so an
    // abandoned new card leaves nothing behind.
    bool LinesWithSave = false;

private:
    void giveHeaderKey();
    void lineAfterPost();
    bool saveCard();
    bool m_headerStored = false;
    bool m_saving = false;
};

} // namespace payroll
