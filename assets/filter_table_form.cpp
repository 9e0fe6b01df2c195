/*
 * Edits the FILTERCOND rows in a modal dialog and writes each posted or deleted row at once. One
 * flag, taken from the administrators' group in the constructor, decides whether the query, grid,
 * memo, navigator and copy button allow changes. A post or delete in FilterT runs writeChange,
 * which saves the cached change, rereads the table and returns to the row. A refused change is
 * dropped before the error goes on. ShowFilterTableForm opens the table before showing the dialog
 * and returns whether anything was written.
 */
#include "assets/filter_table_form.h"

#include "assets/asset_common.h"
#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/my_db_navigator.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace assets {

namespace {

// The columns the rows are written with, in the table's field order (CODE,
// the key, first).
const QStringList &fieldOrder()
{
    // CopyBtnClick starts at index 1 to leave out the key, so CODE has to stay first. A new column
    // belongs here as well as in the select, insert and update texts, or a copied row would lose
    // its value.
    static const QStringList fields{QStringLiteral("CODE"),       QStringLiteral("IDENTCODE"),
                                    QStringLiteral("FIELDRUS"),   QStringLiteral("FIELDANG"),
                                    QStringLiteral("CONDTABLES"), QStringLiteral("ADDAND"),
                                    QStringLiteral("STRFIELD"),   QStringLiteral("DISPLAYWIDTH"),
                                    QStringLiteral("TAG"),        QStringLiteral("ORD")};
    return fields;
}

} // namespace

TFilterTableForm::TFilterTableForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FilterTableForm"));
    setWindowTitle(QStringLiteral("FilterTableForm"));
    resize(760, 460);
    // Read once here: a change of the user's group takes effect the next time the window is
    // opened.
    m_editable = shell::isAdminGroup();

    FilterT = detail::newQuery(this, "FilterT");
    FilterT->setSQL(QStringLiteral("select CODE, IDENTCODE, FIELDRUS, FIELDANG, CONDTABLES, ADDAND, STRFIELD, "
                                   "DISPLAYWIDTH, TAG, ORD from FILTERCOND order by IDENTCODE, ORD"));
    FilterT->setKeyField(QStringLiteral("CODE"));
    FilterT->setCachedUpdates(true);
    // Rows are found by their key alone: another field's old value may
    // differ from the stored text only by its trailing blanks.
    m_upd = new data::UpdateSql(this);
    m_upd->setModifySQL(QStringLiteral(
        "update FILTERCOND set IDENTCODE = :IDENTCODE, FIELDRUS = :FIELDRUS, FIELDANG = :FIELDANG, CONDTABLES = "
        ":CONDTABLES, ADDAND = :ADDAND, STRFIELD = :STRFIELD, DISPLAYWIDTH = :DISPLAYWIDTH, TAG = :TAG, ORD = :ORD "
        "where CODE = :OLD_CODE"));
    // CODE is not among the inserted columns, so a row just posted may still have no key on the
    // client.
    m_upd->setInsertSQL(QStringLiteral(
        "insert into FILTERCOND (IDENTCODE, FIELDRUS, FIELDANG, CONDTABLES, ADDAND, STRFIELD, DISPLAYWIDTH, TAG, ORD) "
        "values (:IDENTCODE, :FIELDRUS, :FIELDANG, :CONDTABLES, :ADDAND, :STRFIELD, :DISPLAYWIDTH, :TAG, :ORD)"));
    m_upd->setDeleteSQL(QStringLiteral("delete from FILTERCOND where CODE = :OLD_CODE"));
    FilterT->setUpdateObject(m_upd);
    // The query itself refuses changes, whichever control they come from. The read-only columns,
    // memo and shorter navigator below show the same rule to the user.
    FilterT->setReadOnly(!m_editable);
    FilterT->AfterPost = [this](data::DataSet &) { writeChange(); };
    FilterT->AfterDelete = [this](data::DataSet &) { writeChange(); };
    FilterT->OnNewRecord = [](data::DataSet &set) {
        // The table's columns refuse NULL; an unset flag is a number field.
        set.FieldByName(QStringLiteral("STRFIELD"))->setValue(QStringLiteral("N"));
        // CopyBtnClick also passes through this handler when it appends, and then puts the copied
        // values over these zeros.
        for (const char *name : {"DISPLAYWIDTH", "TAG", "ORD"})
            set.FieldByName(QLatin1String(name))->setValue(0);
    };

    FilterGR = new controls::TKivDBGrid(this);
    FilterGR->setObjectName(QStringLiteral("FilterGR"));
    FilterGR->setQuery(FilterT);
    const bool ro = !m_editable;
    FilterGR->SetColumns({detail::column("IDENTCODE", "Идентификатор", 120, ro),
                          detail::column("FIELDRUS", "Поле", 140, ro), detail::column("FIELDANG", "идентиф", 140, ro),
                          detail::column("CONDTABLES", "Таблицы", 140, ro),
                          detail::column("DISPLAYWIDTH", "Ширина", 60, ro), detail::column("TAG", "Флаги", 50, ro),
                          detail::column("STRFIELD", "*", 30, ro), detail::column("ORD", "Порядок", 60, ro)});
    if (ro)
        FilterGR->SetOptions(FilterGR->Options() & ~controls::dgEditing);

    m_source = new data::DataSource(this);
    m_source->setDataSet(FilterT);
    AddAndMemo = new controls::TDBMemo(this);
    AddAndMemo->setObjectName(QStringLiteral("AddAndMemo"));
    AddAndMemo->setDataSource(m_source);
    AddAndMemo->setDataField(QStringLiteral("ADDAND"));
    AddAndMemo->setReadOnly(ro);
    AddAndMemo->setMaximumHeight(80);

    FilterDBN = new controls::TMyDBNavigator(this);
    FilterDBN->setObjectName(QStringLiteral("FilterDBN"));
    FilterDBN->SetDataSource(m_source);
    FilterDBN->SetHints({QStringLiteral("В начало таблицы"), QStringLiteral("Шаг назад"),
                         QStringLiteral("Шаг в перед "), QStringLiteral("В конец таблицы"), QStringLiteral("Вставить"),
                         QStringLiteral("Удалить"), QStringLiteral("Редактировать"), QStringLiteral("Сохранить"),
                         QStringLiteral("Отменить"), QStringLiteral("Перечитать")});
    using N = controls::TNavigateBtn;
    if (ro)
        FilterDBN->SetVisibleButtons({N::nbFirst, N::nbPrior, N::nbNext, N::nbLast, N::nbRefresh});
    FilterDBN->OnClick = [this](controls::TMyDBNavigator &nav, N which) {
        if (which != N::nbRefresh)
            return;
        // Reread from the database: the table component's refresh.
        nav.CancelAction = true;
        ui::guarded([this] { OpenTable(); }, this);
    };

    CopyBtn = new QPushButton(QStringLiteral("&Копировать"), this);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    CopyBtn->setEnabled(m_editable);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setToolTip(QStringLiteral("Выйти"));
    connect(CopyBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CopyBtnClick(); }, this); });
    connect(CloseBtn, &QAbstractButton::clicked, this, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->addWidget(FilterDBN);
    top->addWidget(CopyBtn);
    top->addStretch(1);
    top->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FilterGR, 1);
    layout->addWidget(new QLabel(QStringLiteral("Доп усл"), this));
    layout->addWidget(AddAndMemo);
}

TFilterTableForm::~TFilterTableForm()
{
    // The first two handlers capture this window, and the query is created with it as owner, so it
    // can outlive this destructor's body. Clearing them keeps a late event from reaching a window
    // that is already gone.
    FilterT->AfterPost = nullptr;
    FilterT->AfterDelete = nullptr;
    FilterT->OnNewRecord = nullptr;
}

void TFilterTableForm::OpenTable()
{
    FilterT->Close();
    FilterT->Open();
}

// Runs after each post and delete. The table is reopened on success and on failure alike, so the
// grid shows what the database holds.
void TFilterTableForm::writeChange()
{
    // The key is taken before the reopening loses the position. After a delete the current row is
    // a neighbour, and after deleting the last row there is none, which leaves the key invalid.
    const QVariant key = FilterT->IsEmpty() ? QVariant() : FilterT->FieldByName(QStringLiteral("CODE"))->Value();
    try {
        controls::SaveDataSets({FilterT});
    } catch (...) {
        // The refused change goes; the exception window gives the server's
        // reason.
        FilterT->CancelUpdates();
        OpenTable();
        throw;
    }
    // Set once the save has succeeded; a later refused change does not take it back.
    m_saved = true;
    OpenTable();
    if (key.isValid() && !key.isNull())
        FilterT->Locate(QStringLiteral("CODE"), key);
}

void TFilterTableForm::CopyBtnClick()
{
    if (!m_editable || !FilterT->Active() || FilterT->IsEmpty())
        return;
    // Posting saves the open row through writeChange. If that throws, no copy is started.
    if (FilterT->State() != data::DataSetState::Browse)
        FilterT->Post();
    // The values are kept aside because Append makes the new, empty row current. The list has no
    // CODE, so values[0] belongs to fields[1], IDENTCODE.
    QList<QVariant> values;
    const QStringList &fields = fieldOrder();
    for (int i = 1; i < fields.size(); ++i)
        values.append(FilterT->FieldByName(fields[i])->Value());
    FilterT->Append();
    for (int i = 1; i < fields.size(); ++i)
        FilterT->FieldByName(fields[i])->setValue(values[i - 1]);
}

bool ShowFilterTableForm(QWidget *parent)
{
    // A failure to open leaves from here as an exception, before the dialog is shown. The result
    // comes from Saved(), so it does not depend on how the dialog was closed.
    TFilterTableForm form(parent);
    form.OpenTable();
    form.exec();
    return form.Saved();
}

} // namespace assets
