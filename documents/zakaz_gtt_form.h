#pragma once

#include "views/view_form.h"

#include <QStringList>

#include <functional>

class QAbstractButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class Query;
class UpdateSql;
} // namespace data

namespace documents {

// What the work order's two dialogs share: the rows of a connection's
// temporary table (ListQ, cached) filled from the database's proposal
// (InitSetQ) when the window opens, the table emptied first; the user
// changes only the quantities ("Кол-во"), rows are neither inserted nor
// deleted; "Установить" writes the rows, which a procedure reads later on
// the same connection.
class TZakazGttForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TZakazGttForm(QWidget *parent = nullptr);
    ~TZakazGttForm() override;

    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // Writes the rows; throws what the database throws (nothing is kept
    // half-written).
    void SaveRows();
    [[nodiscard]] int RowCount();
    // "Установить".
    virtual void SetBtnClick() = 0;

    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *InitSetQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::Query *DelTempQ = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QAbstractButton *SetBtn = nullptr;

protected:
    // The table emptied, the proposal's rows of a quantity above 0 copied:
    // each field of Copied from the proposal's field of the same name, the
    // quantity HM, then Fill for the rest of the row.
    void FillRows(const QStringList &Copied, const std::function<void()> &Fill);

private:
    bool m_filling = false;
};

} // namespace documents
