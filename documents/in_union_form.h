#pragma once

#include "views/document_form.h"

class QAbstractButton;
class QAction;
class QLineEdit;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace documents {

// The card of a combined incoming document: its header (buyer firm,
// supplier, number, date, the total the database keeps) and its links to
// incoming invoices and incoming acts of that supplier, both with cached
// updates and written in one transaction. Links are added only through the
// document choice, opened in their own cards and removed without touching
// the documents; the combined list corrects the linked lines' sums.
class TInUnionForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TInUnionForm(QWidget *parent = nullptr);
    ~TInUnionForm() override;

    // A new document (no header row) gets today, the current firm, no
    // supplier and the journal's type. throws rtl::Error "Не задан код
    // документа!" for a view without key
    void Init(bool SelectMode, bool &Cancel) override;
    // The header at its key, then its links at the same link.
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // Header, then links, in one transaction; false (both keep their
    // changes) when nothing was saved; on success code 4 goes to every view
    // window. throws what the database throws
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    // A saved incoming invoice or act (the combined list too) reopens the
    // links and their total.
    void ViewChanged(views::TViewForm *Sender) override;
    void UpdateCaption() override;

    void SaveBtnClick();
    // The navigator's insert: saves, then a document of the card's firm,
    // supplier and working period, not linked yet, becomes a link row
    // (written by the next save).
    void AddLinkedDocument();
    // The navigator's edit: saves, then opens the current link's document.
    void OpenLinkedDocument();
    // "Объединенный состав": saves, then the combined list of this document.
    void UnionBtnClick();
    [[nodiscard]] int DocumentKey() const;

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *CardUpd = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TDBEdit *CodeE = nullptr;
    controls::TDBEdit *DocNumberE = nullptr;
    controls::TKivDBDateEdit *DocDateE = nullptr;
    controls::TKivDBRefEdit *FirmE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    QAbstractButton *UnionBtn = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CardQAfterInsert();
    void CardQBeforePost();
    void ListQBeforePost();
    void DSDataChange();
    // Saves when there is anything to save, then reads the header and the
    // links back; false when that failed.
    bool SaveIfModified();
    // The type of the journal the card was opened from; 0 when none.
    [[nodiscard]] int JournalType() const;
    bool m_linkInsertAllowed = false;
};

} // namespace documents
