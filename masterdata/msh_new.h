#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace controls {
class TobContext;
}

namespace masterdata {

class TMshNewForm;

// "MshRef": the units of measure, edited in place (every post and delete
// written at once); made for one goods item (cdMain not 0) it lists only
// the units allowed for that item with their ratios, read only. Key is the
// unit a choice starts on.
class TMshNew : public views::TViewList
{
public:
    TMshNew(Token token, const QString &params, int cdMain = 0, int Key = 0);

    [[nodiscard]] int cdMain() const { return m_cdMain; }
    [[nodiscard]] int Key() const { return m_key; }
    [[nodiscard]] bool AllowedUnits() const { return m_cdMain != 0; }

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("MshRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Справочник: Справочник единиц измерения");
    }
    // 1017 for the allowed units of an item, 1016 for all units.
    [[nodiscard]] int HelpContext() const override { return AllowedUnits() ? 1017 : 1016; }
    // cdMsh, Msh and Ratio of the current row as texts (and cdVal, Val).
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

    [[nodiscard]] TMshNewForm *UnitsForm() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdMain = 0;
    int m_key = 0;
};

// "MshMayRef": the units allowed for the item the context names (the
// line's cdMain in document and goods-list grids).
class TMshMay : public TMshNew
{
public:
    using TMshNew::TMshNew;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("MshMayRef"); }
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);
};

// The references "MshRef" and "MshMayRef" and the view entry "TMshNew"
// (cdMain, Key): the units window, shown modeless by the main window, or
// run with Execute to choose a unit (cdMsh, Msh, Ratio in Values).
void RegisterMshNew();

} // namespace masterdata
