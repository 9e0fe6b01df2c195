#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace controls {
class TobContext;
}

namespace masterdata {

class TAttrForm;

// "AttrRef": the goods parameters (named properties with a unit of
// measure, whose values the goods keep), edited in place.
class TAttrRef : public views::TViewList
{
public:
    TAttrRef(Token token, const QString &params);

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("AttrRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Справочник параметров"); }
    [[nodiscard]] int HelpContext() const override { return 1030; }
    // cdAttr, Attr, cdVal (= cdAttr), Val (= Attr), cdMsh and Msh of the
    // current row.
    void StoreSelection() override;

    [[nodiscard]] TAttrForm *AttrForm() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The reference "AttrRef" and the view entry "TAttrRef".
void RegisterAttrRef();

} // namespace masterdata
