#pragma once

#include <QDialog>

class QAbstractButton;

namespace controls {
class TDBMemo;
class TKivDBGrid;
class TKivQuery;
class TMyDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace assets {

// The editor of the search dialogs' saved conditions (FILTERCOND): a grid of
// the rows by identifier and order, the extra condition in a memo, a
// navigator that writes each post and delete at once, and "&Копировать",
// which starts a new row from the current one. The rows are SQL fragments
// the search dialogs put into their queries, so only the administrators'
// group edits them; everyone else reads.
class TFilterTableForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFilterTableForm(QWidget *parent = nullptr);
    ~TFilterTableForm() override;

    // Opens the rows (again); throws data::Error
    void OpenTable();
    // Whether the current user may change the rows.
    [[nodiscard]] bool Editable() const { return m_editable; }
    // Whether a change reached the database since the window was opened.
    [[nodiscard]] bool Saved() const { return m_saved; }

    // "&Копировать": the current row's texts but its code into a new row,
    // left in insert state for the user to complete and post.
    void CopyBtnClick();

    controls::TKivQuery *FilterT = nullptr;
    controls::TKivDBGrid *FilterGR = nullptr;
    controls::TDBMemo *AddAndMemo = nullptr;
    controls::TMyDBNavigator *FilterDBN = nullptr;
    QAbstractButton *CopyBtn = nullptr;
    QAbstractButton *CloseBtn = nullptr;

private:
    void writeChange();

    data::UpdateSql *m_upd = nullptr;
    data::DataSource *m_source = nullptr;
    bool m_editable = false;
    bool m_saved = false;
};

// The filter dialogs' editor button opens the editor modally over them; true
// when a change was written.
bool ShowFilterTableForm(QWidget *parent);

} // namespace assets
