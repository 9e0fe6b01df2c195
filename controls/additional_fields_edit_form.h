#pragma once

#include <QDialog>

class QLineEdit;

namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace controls {

class TKivDBGrid;
class TKivQuery;
class TobAdditionalFields;
class TobDBNavigator;

// "Редактирование дополнительных полей": the definition rows of a table's
// additional fields (settings of section "ADDFIELDS"), edited in a grid and
// written to the settings table at once after each post or delete. Writing
// that table is the administrators' right; for anyone else the database
// refuses the write. When the window closes, the query's additional fields
// are defined and loaded anew and its lists reload.
class TAdditionalFieldsEditF : public QDialog
{
    Q_OBJECT

public:
    // query: the grid query the fields belong to, whose connection is used
    TAdditionalFieldsEditF(TobAdditionalFields &fields, TKivQuery &query, QWidget *parent = nullptr);
    ~TAdditionalFieldsEditF() override;

    // Shows the names and reopens the rows (throws data::Error).
    void Init();

    QLineEdit *TableE = nullptr;
    QLineEdit *TableNameE = nullptr;
    TKivQuery *ValQ = nullptr;
    TKivDBGrid *ValG = nullptr;
    TobDBNavigator *Navigator = nullptr;

protected:
    void done(int result) override;

private:
    void commitAndReopen();

    TobAdditionalFields &m_fields;
    data::DataSource *m_source = nullptr;
    data::UpdateSql *m_update = nullptr;
};

// Opens the editor modally; on closing the fields are read again.
// throws data::Error from reading them
void ShowAdditionalFieldsEditor(TobAdditionalFields &fields, TKivQuery &query, QWidget *parent);

} // namespace controls
