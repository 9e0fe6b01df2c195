#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace controls {
class TobContext;
}

namespace masterdata {

// What one grouping instance is made of: its group table and member table,
// their statements, the reference its members are chosen from and the
// window's texts.
struct GroupingDesc
{
    QString caption;  // window caption
    QString viewName; // state key
    int help = 0;
    QString groupTable;      // "MainGroupRef"
    QString groupKey;        // "CDMAINGROUP"
    QString groupName;       // "MAINGROUP"
    QString groupSelect;     // groups above key 0, with a type for clients
    bool groupTyped = false; // clients: the type column "Тип"
    QString memberSelect;    // :GROUPKEY is the group
    QString memberKey;       // the member's key field ("CDMAIN")
    QString memberName;      // its name field ("OBOZN")
    QString memberInsert;    // :GROUP, :MEMBER
    QString memberDelete;    // :GROUP and :MEMBER, or :LISTKEY
    QString memberListKey;   // the member row's own key, when it has one ("CDREGIONGROUPLIST")
    QString memberReference; // "MainRef", "ClientRef", "RegionRef"
    QString membersLabel;    // "Номенклатура"
    QString addHint;
    QString deleteHint;
};

// The view of a grouping window (Part's pattern for goods, clients and
// regions): a choice gives the current group as cdVal and Val.
class TGroupView : public views::TViewList
{
public:
    TGroupView(Token token, const QString &params);

    [[nodiscard]] virtual const GroupingDesc &Desc() const = 0;
    [[nodiscard]] QString ViewName() const override { return Desc().viewName; }
    [[nodiscard]] int HelpContext() const override { return Desc().help; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// "Группировки номенклатуры" (not a reference).
class TGroupMain : public TGroupView
{
public:
    using TGroupView::TGroupView;
    [[nodiscard]] const GroupingDesc &Desc() const override;
};

// "ClientGroupRef": "Группировки клиентов", each group of a type.
class TGroupClient : public TGroupView
{
public:
    using TGroupView::TGroupView;
    [[nodiscard]] const GroupingDesc &Desc() const override;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("ClientGroupRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
};

// "RegionGroupRef": "Группировки регионов".
class TGroupRegion : public TGroupView
{
public:
    using TGroupView::TGroupView;
    [[nodiscard]] const GroupingDesc &Desc() const override;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("RegionGroupRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
};

// The references "ClientGroupRef" and "RegionGroupRef" and the view entries
// "TGroupMain", "TGroupClient" and "TGroupRegion".
void RegisterGroupings();

} // namespace masterdata
