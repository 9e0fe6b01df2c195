/*
 * Describes the groupings of goods, clients and regions as data and supplies the views that share
 * one form. Each view class returns its own descriptor, from which the base view takes its name
 * and help number and the form its statements. When a choice is made, StoreSelection puts the
 * current group into the view's values, and InputValue reads it back for the caller once Execute
 * has succeeded. RegisterGroupings makes the views available by name and has to run before they
 * are looked up; clients and regions are also registered as references.
 */
#include "masterdata/group_view.h"

#include "controls/kiv_query.h"
#include "masterdata/group_form.h"
#include "masterdata/list_form_helpers_p.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

namespace masterdata {

namespace {

// The plain case: no type column and no row key, so memberListKey stays empty and the form deletes
// a member by group and member. Parameter names are fixed by the form: GROUPKEY in the select, GRP
// and MEMBER in the insert and delete.
GroupingDesc goods()
{
    GroupingDesc d;
    d.caption = QStringLiteral("Группировки номенклатуры");
    d.viewName = QStringLiteral("Справочник: Группировки номенклатуры");
    d.help = 1042;
    d.groupTable = QStringLiteral("MainGroupRef");
    d.groupKey = QStringLiteral("CDMAINGROUP");
    d.groupName = QStringLiteral("MAINGROUP");
    // Leaves out key 0, so that group can be neither edited nor deleted from the window.
    d.groupSelect = QStringLiteral("select cdMainGroup, MainGroup from MainGroupRef where cdMainGroup > 0");
    d.memberSelect = QStringLiteral("select L.cdMainGroup, L.cdMain, M.Obozn from MainGroupList L, MainRef M "
                                    "where L.cdMainGroup = :GROUPKEY and L.cdMain = M.cdMain");
    d.memberKey = QStringLiteral("CDMAIN");
    d.memberName = QStringLiteral("OBOZN");
    d.memberInsert = QStringLiteral("insert into MainGroupList (cdMainGroup, cdMain) values (:GRP, :MEMBER)");
    d.memberDelete = QStringLiteral("delete from MainGroupList where cdMainGroup = :GRP and cdMain = :MEMBER");
    d.memberReference = QStringLiteral("MainRef");
    d.membersLabel = QStringLiteral("Номенклатура");
    d.addHint = QStringLiteral("Добавить номенклатуру в группу");
    d.deleteHint = QStringLiteral("Удалить номенклатуру из группы");
    return d;
}

// The grouping whose groups also carry a type.
GroupingDesc clients()
{
    GroupingDesc d;
    d.caption = QStringLiteral("Группировки клиентов");
    d.viewName = QStringLiteral("Справочник: Группировки клиентов");
    d.help = 1043;
    d.groupTable = QStringLiteral("ClientGroupRef");
    d.groupKey = QStringLiteral("CDCLIENTGROUP");
    d.groupName = QStringLiteral("CLIENTGROUP");
    // The join supplies the type's name for the grid. Being an inner join, it shows a group only
    // if its type has a row in ClientGroupTypeRef; that goes for type 0 too, which the form gives
    // to new groups.
    d.groupSelect = QStringLiteral("select G.cdClientGroup, G.ClientGroup, G.cdClientGroupType, R.ClientGroupType "
                                   "from ClientGroupRef G, ClientGroupTypeRef R where G.cdClientGroup > 0 and "
                                   "G.cdClientGroupType = R.cdClientGroupType");
    // Makes the form add CDCLIENTGROUPTYPE to its insert and update and show the type column, so
    // the select above has to return both the type's key and its name.
    d.groupTyped = true;
    d.memberSelect = QStringLiteral("select L.cdClientGroup, L.cdClient, M.Client from ClientGroupList L, ClientRef M "
                                    "where L.cdClientGroup = :GROUPKEY and L.cdClient = M.cdClient");
    d.memberKey = QStringLiteral("CDCLIENT");
    d.memberName = QStringLiteral("CLIENT");
    d.memberInsert = QStringLiteral("insert into ClientGroupList (cdClientGroup, cdClient) values (:GRP, :MEMBER)");
    d.memberDelete = QStringLiteral("delete from ClientGroupList where cdClientGroup = :GRP and cdClient = :MEMBER");
    d.memberReference = QStringLiteral("ClientRef");
    d.membersLabel = QStringLiteral("Клиенты");
    d.addHint = QStringLiteral("Добавить клиента в группу");
    d.deleteHint = QStringLiteral("Удалить клиента из группы");
    return d;
}

// The grouping whose member rows have a key of their own.
GroupingDesc regions()
{
    GroupingDesc d;
    d.caption = QStringLiteral("Группировки регионов");
    d.viewName = QStringLiteral("Справочник: Группировки регионов");
    d.help = 1107;
    d.groupTable = QStringLiteral("RegionGroupRef");
    d.groupKey = QStringLiteral("CDREGIONGROUP");
    d.groupName = QStringLiteral("REGIONGROUP");
    d.groupSelect = QStringLiteral("select cdRegionGroup, RegionGroup from RegionGroupRef where cdRegionGroup > 0");
    // The row key cdRegionGroupList is selected because the form reads it from the current member
    // row when deleting.
    d.memberSelect = QStringLiteral("select L.cdRegionGroupList, L.cdRegion, M.Region from RegionGroupList L, "
                                    "RegionRef M where L.cdRegionGroup = :GROUPKEY and L.cdRegion = M.cdRegion");
    d.memberKey = QStringLiteral("CDREGION");
    d.memberName = QStringLiteral("REGION");
    // A non-empty name here switches the form to deleting by LISTKEY, so it has to change together
    // with memberDelete: that statement knows no GRP or MEMBER.
    d.memberListKey = QStringLiteral("CDREGIONGROUPLIST");
    d.memberInsert = QStringLiteral("insert into RegionGroupList (cdRegionGroup, cdRegion) values (:GRP, :MEMBER)");
    d.memberDelete = QStringLiteral("delete from RegionGroupList where cdRegionGroupList = :LISTKEY");
    d.memberReference = QStringLiteral("RegionRef");
    d.membersLabel = QStringLiteral("Регионы");
    d.addHint = QStringLiteral("Добавить клиента в группу");
    d.deleteHint = QStringLiteral("Удалить клиента из группы");
    return d;
}

} // namespace

TGroupView::TGroupView(Token token, const QString &params)
    : TViewList(token, params)
{}

// The form is made without a descriptor; it fetches one through Desc when its Init runs.
std::unique_ptr<views::TViewForm> TGroupView::FormClass()
{
    return std::make_unique<TGroupForm>();
}

// Stores the current group as cdVal and Val. The values are cleared first, so with an empty or
// closed list nothing is left from an earlier choice, and InputValue can tell by the count that
// there is none.
void TGroupView::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    const auto *form = dynamic_cast<const TGroupForm *>(Form());
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    values.SetValue(QStringLiteral("cdVal"), internal::fieldInt(*form->ListQ, qPrintable(Desc().groupKey)));
    values.SetValue(QStringLiteral("Val"), internal::fieldText(*form->ListQ, qPrintable(Desc().groupName)));
}

// Runs the window as a chooser. Accept is true only if the window was accepted and a group was
// stored; otherwise cdVal and Val keep what the caller passed in.
void TGroupView::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    Accept = Execute() && Values().Count() > 0;
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdVal")).toInt();
    Val = Values().GetValue(QStringLiteral("Val")).toString();
}

// Built on the first call and kept until the program ends, so the form can hold the returned
// reference while its dialogs run. The other two views do the same.
const GroupingDesc &TGroupMain::Desc() const
{
    static const GroupingDesc desc = goods();
    return desc;
}

const GroupingDesc &TGroupClient::Desc() const
{
    static const GroupingDesc desc = clients();
    return desc;
}

// Finds a group's name from its key without opening a window. IsZeroValue goes first, and only if
// it returns false is the table queried. The type is not joined, so a group is found here whatever
// its type.
void TGroupClient::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("SELECT ClientGroup FROM ClientGroupRef WHERE cdClientGroup = :K"),
                   {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

const GroupingDesc &TGroupRegion::Desc() const
{
    static const GroupingDesc desc = regions();
    return desc;
}

// Works as for clients, on the region groups.
void TGroupRegion::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("SELECT RegionGroup FROM RegionGroupRef WHERE cdRegionGroup = :K"),
                   {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

// Ties the names to the classes. TGroupMain is left out of the references, as it has neither a
// ReferenceName nor a GetValue.
void RegisterGroupings()
{
    views::TReferenceCollector &collector = views::ReferenceCollector();
    collector.RegisterReference(views::referClass<TGroupClient>());
    collector.RegisterReference(views::referClass<TGroupRegion>());
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The entry takes no account of its arguments. Holding the view in a ViewPtr to TView makes
    // the lambda return that base type rather than one for the concrete class.
    entries.RegisterView(QStringLiteral("TGroupMain"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TGroupMain>(QString());
        return view;
    });
    entries.RegisterView(QStringLiteral("TGroupClient"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TGroupClient>(QString());
        return view;
    });
    entries.RegisterView(QStringLiteral("TGroupRegion"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TGroupRegion>(QString());
        return view;
    });
}

} // namespace masterdata
