#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace controls {
class TobContext;
}

namespace masterdata {

// "ThingGroupRef": the thing groups ("Справочник ШАУ"), edited in place,
// every post and delete written at once. Key is the row a choice starts on.
class TShauLsNew : public views::TViewList
{
public:
    TShauLsNew(Token token, const QString &params, int cdThingGroup = 0);

    [[nodiscard]] int cdThingGroup() const { return m_cdThingGroup; }

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("ThingGroupRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: ШАУ"); }
    // cdThingGroup and ThingGroup of the current row (and cdVal, Val).
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdThingGroup = 0;
};

// The reference "ThingGroupRef" and the view entry "TShauLsNew" (cdThingGroup).
void RegisterShauLsNew();

} // namespace masterdata
