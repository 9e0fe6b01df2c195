#pragma once

#include "views/document_form.h"

#include <initializer_list>
#include <vector>

class QAbstractButton;
class QAction;
class QWidget;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TKivQuery;
} // namespace controls
namespace data {
class DataSet;
class DataSource;
} // namespace data

namespace documents {

// The cards over plain joins of a document's header and its rows (work
// orders, needs calculations; the plans and contracts follow the same
// rules): the header opened for the view's key or appended for a new one,
// its key taken on its first post and handed to the view and the queries,
// everything saved in one transaction by "Сохранить" (F2), enabled while
// anything is unsaved, and the question on closing with unsaved changes.
class TViewCardForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TViewCardForm(QWidget *parent = nullptr);
    ~TViewCardForm() override;

    // Any of the saved data sets has changes, an edit in progress included.
    [[nodiscard]] bool IsModified() override;
    // The saved data sets in one transaction; false, keeping the typed
    // changes, when nothing was saved. throws what the database throws
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void SaveBtnClick();

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;

protected:
    // What Save writes, in order; the header first.
    [[nodiscard]] virtual std::vector<data::DataSet *> SavedDataSets() = 0;
    // "Сохранить" follows IsModified.
    void UpdateSaveCommands();
    void DataMarkedUnchanged() override { UpdateSaveCommands(); }

    // A query of the main database, a child of the card.
    controls::TKivQuery *MakeQuery(const char *Name, bool Cached);
    // Opens the header of the view's document: the key into :cdDocum, a row
    // appended for a new document (key -1). throws rtl::Error "Не задан код
    // документа!" without a key, "Нет документа с кодом N" for a key without
    // header (another user deleted it since its journal read it)
    void OpenHeader(controls::TKivQuery &Header);
    // On the header's first post: NextKey of "DocumRef" into CDDOCUM, the
    // view, the window's identity, its report context and the :cdDocum
    // parameter of the header and of each query given. throws data::Error
    void TakeNewKey(controls::TKivQuery &Header, std::initializer_list<controls::TKivQuery *> Queries);

    // The header's data-aware editors.
    static controls::TDBEdit *MakeEdit(QWidget *Panel, data::DataSource *Source, const char *Name, const char *Field,
                                       bool ReadOnly = false);
    // WithTime: the hours and minutes too.
    static controls::TKivDBDateEdit *MakeDateEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                                  const char *Field, bool WithTime = false);
    // A firm or department ("FirmRef") with its caption.
    static controls::TKivDBRefEdit *MakeFirmEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                                 const QString &Caption, const char *Key, const char *Value);
};

} // namespace documents
