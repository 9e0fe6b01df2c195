#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace controls {
class TobContext;
}

namespace masterdata {

// "ManufactRef": the manufacturers of one goods item together with those of
// every item (cdMain 0), edited in place and merged; a choice gives the
// context the item's name there as "Obozn".
class TManufacturer : public views::TViewList
{
public:
    TManufacturer(Token token, const QString &params, int cdMain = 0);

    [[nodiscard]] int cdMain() const { return m_cdMain; }

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("ManufactRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    // For the item the context names as cdMain (0 without one).
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Изготовители"); }
    // Every field of the current row under its name, and cdVal, Val.
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdMain = 0;
};

// The reference "ManufactRef" and the view entry "TManufacturer" (cdMain).
void RegisterManufacturer();

} // namespace masterdata
