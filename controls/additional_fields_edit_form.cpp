/*
 * A dialog for the rows of options_consts, section ADDFIELDS, that define one table's additional
 * fields. The constructor only wires things up: ValQ reads the rows, m_update holds the statements
 * that write them back, and the grid and navigator work on ValQ. Init then binds the parameters
 * and opens the query. Each post or delete ends in commitAndReopen, which writes the change and
 * reads the list again. ShowAdditionalFieldsEditor runs the whole sequence and reloads the
 * caller's fields afterwards.
 */
#include "controls/additional_fields_edit_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_additional_fields.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"

#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace controls {

namespace {

TKivColumnDesc column(const char *field, const QString &title, int width)
{
    TKivColumnDesc c;
    c.FieldName = QString::fromLatin1(field);
    c.TitleCaption = title;
    c.Width = width;
    return c;
}

// Days since 30.12.1899, as date fields hold them.
double today()
{
    // 30.12.1899 itself is day 0, so 01.01.1900 gives 2.
    return double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

} // namespace

// Keeps a reference to fields, which must therefore outlive the dialog. From query it takes just
// the connection, for a query of its own.
TAdditionalFieldsEditF::TAdditionalFieldsEditF(TobAdditionalFields &fields, TKivQuery &query, QWidget *parent)
    : QDialog(parent)
    , m_fields(fields)
{
    setObjectName(QStringLiteral("AdditionalFieldsEditF"));
    setWindowTitle(QStringLiteral("Редактирование дополнительных полей"));
    resize(700, 360);
    auto *names = new QFormLayout;
    TableE = new QLineEdit(fields.TableName(), this);
    TableE->setObjectName(QStringLiteral("TableE"));
    TableNameE = new QLineEdit(fields.TableNameVis(), this);
    TableNameE->setObjectName(QStringLiteral("TableNameE"));
    // they show which table is edited; the program chose it
    TableE->setEnabled(false);
    TableNameE->setEnabled(false);
    names->addRow(QStringLiteral("Таблица"), TableE);
    names->addRow(QStringLiteral("Имя таблицы"), TableNameE);

    // Checked before ValQ is built, because the next statement dereferences the connection.
    if (!query.connection())
        throw data::Error(QStringLiteral("Дополнительные поля: запрос не связан с базой данных"));
    ValQ = new TKivQuery(*query.connection(), this);
    ValQ->setObjectName(QStringLiteral("ValQ"));
    // The rows come from a stored procedure that adds the names of the firm and the user to their
    // codes, which is why writing back needs the separate statements below. Rows of one field
    // stand together, the latest start date first.
    ValQ->SetSQL(QStringLiteral(
        "select cdoptions, KEYIDENT, VALSTR, DATESTART, DATETERMINATE, cdClientSelf, ClientSelf, cdClientUser, "
        "ClientUser from GET_OPT_KEYVALS(:Application, 0, 0, 'ADDFIELDS', 1, 1) "
        "where upper(KeyIdent) = upper(:Table_Name) order by ValStr, DATESTART desc"));
    ValQ->setKeyField(QStringLiteral("CDOPTIONS"));
    ValQ->setCachedUpdates(true);
    ValQ->setInsertFirst(true);
    m_update = new data::UpdateSql(this);
    // two fields of one table and day differ by their options code, which the
    // settings' unique scope includes: the row's own key serves
    m_update->setInsertSQL(QStringLiteral(
        "insert into options_consts (cdOptions, Application, Section, KeyIdent, ValStr, cdClientSelf, DateStart, "
        "DateTerminate, cdClientUser, OptionsCode) values (:cdOptions, :Application, 'ADDFIELDS', :KeyIdent, :ValStr, "
        ":cdClientSelf, :DateStart, coalesce(cast(:DateTerminate as date), cast('1899-12-30' as date)), "
        ":cdClientUser, :cdOptions)"));
    // An empty end date is stored as 1899-12-30, the same day 0 that AfterInsert sets for "no
    // end", so neither statement writes a null there. The OLD_ parameter finds the row by the key
    // it had when read.
    m_update->setModifySQL(
        QStringLiteral("update options_consts set ValStr = :ValStr, DateStart = :DateStart, "
                       "DateTerminate = coalesce(cast(:DateTerminate as date), cast('1899-12-30' as date)), "
                       "cdClientSelf = :cdClientSelf, cdClientUser = :cdClientUser where cdOptions = :OLD_cdOptions"));
    m_update->setDeleteSQL(QStringLiteral("delete from options_consts where cdOptions = :OLD_cdOptions"));
    ValQ->setUpdateObject(m_update);
    // Without a table a new row would have no KEYIDENT to belong to, so the insert is dropped
    // without a message.
    ValQ->BeforeInsert = [this](data::DataSet &) {
        if (!m_fields.HasTable())
            data::abortSilently();
    };
    // KEYIDENT has to be the current table, because the select filters on it and the row would
    // otherwise vanish from the list at the next reopen. The firm falls back to kOwnFirmClient
    // when no StoreVars is set.
    ValQ->AfterInsert = [this](data::DataSet &set) {
        set.FieldByName(QStringLiteral("KEYIDENT"))->setAsString(m_fields.Table());
        set.FieldByName(QStringLiteral("DATESTART"))->setAsDateTime(today());
        set.FieldByName(QStringLiteral("DATETERMINATE"))->setAsDateTime(0); // 30.12.1899: no end
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))
            ->setAsInteger(shell::StoreVars ? shell::StoreVars->cdClientSelf() : shell::kOwnFirmClient);
        set.FieldByName(QStringLiteral("CDCLIENTUSER"))->setAsInteger(shell::cdClientUserGlb);
        ValG->setFocus();
    };
    // A row gets its key here, before the insert statement uses it both as cdOptions and as
    // OptionsCode. The test for null or 0 leaves existing rows alone, and a row posted again after
    // a refused write keeps the key it already drew. Since the key is committed apart, a row that
    // is then cancelled leaves a gap in the numbering.
    ValQ->BeforePost = [this](data::DataSet &set) {
        data::Field *key = set.FieldByName(QStringLiteral("CDOPTIONS"));
        if (key->IsNull() || key->AsInteger() == 0) {
            data::Query next(*ValQ->connection());
            next.setCommitsApart(true); // durable before the row takes it
            next.setSQL(QStringLiteral("select RES from NEXT_KEY(cast(:TABLE_NAME as varchar(31)))"));
            next.ParamByName(QStringLiteral("TABLE_NAME")).setValue(QStringLiteral("OPTIONS_CONSTS"));
            next.Open();
            if (next.IsEmpty() || next.Fields(0)->IsNull())
                throw data::Error(QStringLiteral("Не получен новый ключ для таблицы OPTIONS_CONSTS"));
            key->setAsInteger(next.Fields(0)->AsInteger());
        }
    };
    ValQ->AfterPost = [this](data::DataSet &) { commitAndReopen(); };
    ValQ->AfterDelete = [this](data::DataSet &) { commitAndReopen(); };

    ValG = new TKivDBGrid(this);
    ValG->setObjectName(QStringLiteral("ValG"));
    ValG->setQuery(ValQ);
    ValG->SetColumns({column("CDOPTIONS", QStringLiteral("Код"), 50),
                      column("KEYIDENT", QStringLiteral("Имя таблицы"), 90),
                      column("VALSTR", QStringLiteral("Поле таблицы"), 140),
                      column("DATESTART", QStringLiteral("Действует с..."), 80),
                      column("DATETERMINATE", QStringLiteral("Действует по..."), 80),
                      column("CDCLIENTSELF", QStringLiteral("Код подразделения"), 60),
                      column("CLIENTSELF", QStringLiteral("Подразделение"), 120),
                      column("CDCLIENTUSER", QStringLiteral("Код пользователя"), 60),
                      column("CLIENTUSER", QStringLiteral("Пользователь"), 120)});
    m_source = new data::DataSource(ValQ, this);
    Navigator = new TobDBNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->SetDataSource(m_source);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(Navigator);
    layout->addWidget(ValG, 1);
}

// The grid and the query are both children of the form and are deleted later, by the base class.
// Detaching the grid while both still exist keeps it from holding a query that goes first.
TAdditionalFieldsEditF::~TAdditionalFieldsEditF()
{
    ValG->setQuery(nullptr);
}

// Can be called again: the two name boxes are always refreshed, but the list is left as it is
// while there is no table or a row is being edited, so that unsaved input is not lost.
void TAdditionalFieldsEditF::Init()
{
    TableE->setText(m_fields.TableName());
    TableNameE->setText(m_fields.TableNameVis());
    if (!m_fields.HasTable() || ValQ->isEditing())
        return;
    // Both parameters must be set before the reopen, which runs the select with them.
    ValQ->ParamByName(QStringLiteral("Application")).setValue(TobAdditionalFields::applicationKey());
    ValQ->ParamByName(QStringLiteral("Table_Name")).setValue(m_fields.Table());
    ValQ->ReopenAtKey();
}

// Notes the key of the current row, applies the pending change, then reads everything again. The
// reread is what brings the firm and user names for changed codes, since the update statements
// write the codes alone. After the last row is deleted there is no key to note.
void TAdditionalFieldsEditF::commitAndReopen()
{
    const data::Field *key = ValQ->IsEmpty() ? nullptr : ValQ->FindField(QStringLiteral("CDOPTIONS"));
    const QVariant here = key ? key->Value() : QVariant();
    // A refused write stays pending: the user sees why and may cancel it.
    try {
        ValQ->ApplyUpdates();
    } catch (const data::Error &e) {
        constexpr long noPrivilege = 335544352L; // isc_no_priv
        // Only the missing-privilege error gets the explanation, with the engine's text kept below
        // it; other errors pass on unchanged. Either way the method leaves before Close, so the
        // pending row is still there.
        if (e.hasEngineCode(noPrivilege))
            throw rtl::Error(QStringLiteral("Дополнительные поля настраивает только группа администраторов.\n")
                             + QString::fromUtf8(e.what()));
        throw;
    }
    ValQ->Close();
    ValQ->Open();
    // Falls back to the first row when there was no key or the row is no longer in the list. An
    // invalid key is tested first, so Locate is not called with it.
    if (!here.isValid() || !ValQ->Locate(QStringLiteral("CDOPTIONS"), here))
        ValQ->First();
}

// Qt brings OK, Esc and the window's close button alike through here, so a half-typed row is
// cancelled, not posted, however the dialog is closed.
void TAdditionalFieldsEditF::done(int result)
{
    if (ValQ->isEditing())
        ValQ->Cancel();
    QDialog::done(result);
}

void ShowAdditionalFieldsEditor(TobAdditionalFields &fields, TKivQuery &query, QWidget *parent)
{
    // the definitions are read again however the window ends
    const auto reload = [&] {
        fields.DefineFields();
        fields.LoadValues();
        fields.RefreshLists();
    };
    // The form lives inside the try block, so it is destroyed before reload runs on either path,
    // and an exception goes on to the caller after the reload.
    try {
        TAdditionalFieldsEditF form(fields, query, parent);
        form.Init();
        form.exec();
    } catch (...) {
        reload();
        throw;
    }
    reload();
}

} // namespace controls
