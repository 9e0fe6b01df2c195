/*
 * Shows and edits the conversion coefficients, either for the one goods item of the view or for
 * all goods. The constructor sets the statements and hangs the row handlers on ListQ; Init then
 * sets the columns to suit the view and opens the list. A new row passes through newRow, then
 * checkRow before the post, then writeChange, which saves and rereads. A row is identified by
 * three values together: base unit, target unit and item.
 */
#include "masterdata/recalc_msh_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/msh_new.h"
#include "masterdata/recalc_msh.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"

#include <QAction>
#include <QMenu>
#include <QVariantList>

namespace masterdata {

namespace {

// The grid shows the unit's name from field, while the chosen unit's key belongs to the field
// named by key.
controls::TKivColumnDesc unitColumn(const char *field, const char *title, const char *key)
{
    return internal::referenceColumn(field, title, 110, TMshNew::ReferenceName(), key);
}

} // namespace

TRecalcMshForm::TRecalcMshForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("RecalcMshForm"));
    setWindowTitle(QStringLiteral("Коэффициенты пересчета единиц измерения"));
    resize(640, 420);
    MainMI->setTitle(QStringLiteral("Справочник"));
    HelpMI->setText(QStringLiteral("Коэффициенты пересчёта единиц измерения"));

    // With cdMain 0 the second condition lets every row through; otherwise the item's own rows are
    // listed. The left join keeps general rows, whose cdMain 0 need not have a goods item, while
    // both units must exist in MshRef.
    ListQ->setSQL(QStringLiteral(
        "select K.cdMshFrom, M1.Msh, K.cdMshTo, M2.Msh as MshTo, K.Ratio, K.cdMain, K.Printing_Order, G.Obozn "
        "from MshKRef K join MshRef M1 on M1.cdMsh = K.cdMshFrom join MshRef M2 on M2.cdMsh = K.cdMshTo "
        "left join MainRef G on G.cdMain = K.cdMain "
        "where (K.cdMain = :cdMain) or (:cdMain = 0) order by K.cdMain, M1.Msh, M2.Msh"));
    // The user may change parts of the key in the grid, so the row is found by its OLD_ values and
    // the new ones are written.
    ListUpd->setModifySQL(QStringLiteral(
        "update MshKRef set cdMshFrom = :cdMshFrom, cdMshTo = :cdMshTo, cdMain = :cdMain, Ratio = :Ratio, "
        "Printing_Order = :Printing_Order where cdMshFrom = :OLD_cdMshFrom and cdMshTo = :OLD_cdMshTo and "
        "cdMain = :OLD_cdMain"));
    ListUpd->setInsertSQL(
        QStringLiteral("insert into MshKRef (cdMshFrom, cdMshTo, cdMain, Ratio, Printing_Order) values "
                       "(:cdMshFrom, :cdMshTo, :cdMain, :Ratio, :Printing_Order)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MshKRef where cdMshFrom = :OLD_cdMshFrom and cdMshTo = "
                                         ":OLD_cdMshTo and cdMain = :OLD_cdMain"));
    // The parameter is set on each opening, so the reopening in RefreshData gets it too.
    ListQ->BeforeOpen = [this](data::DataSet &) {
        const TRecalcMsh *view = RatiosView();
        ListQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(view ? view->cdMain() : 0);
    };
    ListQ->AfterInsert = [this](data::DataSet &) { newRow(); };
    ListQ->BeforePost = [this](data::DataSet &) { checkRow(); };
    ListQ->AfterPost = [this](data::DataSet &) { writeChange(); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeChange(); };
}

// The handlers capture this window, and ListQ is still in use by the base class after this
// destructor ends. They are cleared so that a late event can't call into a part already destroyed.
TRecalcMshForm::~TRecalcMshForm()
{
    ListQ->BeforeOpen = nullptr;
    ListQ->AfterInsert = nullptr;
    ListQ->BeforePost = nullptr;
    ListQ->AfterPost = nullptr;
    ListQ->AfterDelete = nullptr;
}

TRecalcMsh *TRecalcMshForm::RatiosView() const
{
    return dynamic_cast<TRecalcMsh *>(View());
}

void TRecalcMshForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TRecalcMsh *view = RatiosView();
    const bool forItem = view && view->cdMain() != 0;
    // The base unit's name is looked up once here, because newRow needs it for each added row. A
    // key without a name leaves it empty.
    if (view) {
        QString name;
        bool accept = false;
        TMshNew::GetValue(view->cdMshFrom(), name, accept, nullptr);
        view->SetMshFromName(accept ? name : QString());
    }
    // An item gives its own base unit and is itself the item of every row.
    controls::TKivColumnDesc base = unitColumn("MSH", "Основная ед. измер.", "CDMSHFROM");
    controls::TKivColumnDesc item = internal::editColumn("CDMAIN", "Код номенкл.", 80);
    // For a single item both columns are locked, and the base unit loses its reference picker. In
    // the list of all goods they stay editable.
    if (forItem) {
        base.Kind = controls::ColumnKind::Simple;
        base.ReadOnly = true;
        item.ReadOnly = true;
    }
    ListGr->SetColumns({base, unitColumn("MSHTO", "Ед. измер.", "CDMSHTO"),
                        internal::editColumn("RATIO", "Кол-во осн. ед.", 90), item,
                        internal::editColumn("PRINTING_ORDER", "Порядок печати", 80),
                        internal::listColumn("OBOZN", "Номенклатура", 200)});
    ListQ->Open();
}

// Fills what the user should not have to type. For an item the unit's name is set beside its key,
// since MSH comes from a join and would stay blank until the list is read again.
void TRecalcMshForm::newRow()
{
    const TRecalcMsh *view = RatiosView();
    ListQ->FieldByName(QStringLiteral("PRINTING_ORDER"))->setValue(0);
    if (!view || view->cdMain() == 0)
        return;
    ListQ->FieldByName(QStringLiteral("CDMAIN"))->setValue(view->cdMain());
    ListQ->FieldByName(QStringLiteral("CDMSHFROM"))->setValue(view->cdMshFrom());
    ListQ->FieldByName(QStringLiteral("MSH"))->setValue(view->MshFromName());
}

// Runs before each post, and an exception here stops it. An empty item becomes the view's item, or
// 0 for a general coefficient. The ratio counts base units in the other unit: a box of 20 bottles,
// with the bottle as base unit, has 20, and 0 is refused.
void TRecalcMshForm::checkRow()
{
    const TRecalcMsh *view = RatiosView();
    data::Field *item = ListQ->FieldByName(QStringLiteral("CDMAIN"));
    if (item->IsNull())
        item->setValue(view ? view->cdMain() : 0);
    for (const auto &[field, title] :
         {std::pair{"CDMSHFROM", "Основная ед. измер."}, std::pair{"CDMSHTO", "Ед. измер."}})
        if (internal::fieldInt(*ListQ, field) == 0)
            throw rtl::Error(QStringLiteral("{*Заполните поле «%1»*}").arg(QString::fromUtf8(title)));
    if (internal::fieldFloat(*ListQ, "RATIO") <= 0)
        throw rtl::Error(QStringLiteral("{*Кол-во осн. ед. должно быть больше нуля*}"));
    data::Field *order = ListQ->FieldByName(QStringLiteral("PRINTING_ORDER"));
    if (order->IsNull())
        order->setValue(0);
}

// The reread after a successful save brings in the joined names, such as the goods item's OBOZN,
// which the update statements don't write.
void TRecalcMshForm::writeChange()
{
    if (Save())
        RefreshData();
}

// The three key values are taken before Close, while there is still a current row to read. If the
// list was closed or empty, there is no row to return to and Locate is skipped.
void TRecalcMshForm::RefreshData()
{
    const QVariantList pair{internal::fieldInt(*ListQ, "CDMSHFROM"), internal::fieldInt(*ListQ, "CDMSHTO"),
                            internal::fieldInt(*ListQ, "CDMAIN")};
    const bool hadRow = ListQ->Active() && !ListQ->IsEmpty();
    ListQ->Close();
    ListQ->Open();
    if (hadRow)
        ListQ->Locate(QStringLiteral("CDMSHFROM;CDMSHTO;CDMAIN"), pair);
}

} // namespace masterdata
