#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace controls {
class TobContext;
}

namespace masterdata {

class TSignForm;

// "SignRef": the goods groups with their subgroups below them in one window
// (groups and subgroups kept and saved together). A choice answers the
// group; a given context receives the group's VAT rate as "NDS".
class TSignRef : public views::TViewList
{
public:
    TSignRef(Token token, const QString &params, int cdSign = 0);

    // The group to stand on; 0 none.
    [[nodiscard]] int cdSign() const { return m_cdSign; }

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("SignRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Группы"); }
    [[nodiscard]] int HelpContext() const override { return 1029; }
    // cdSign, Sign, cdSignSub, SignSub of the current group and subgroup,
    // NDS (the group's) and NDSSub (the subgroup's), and cdVal, Val.
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

    // The subgroup to stand on when the window opens and after a save.
    [[nodiscard]] int cdSignSub() const { return m_cdSignSub; }
    void SetcdSignSub(int value) { m_cdSignSub = value; }
    // Whether the window opens on cdSignSub.
    [[nodiscard]] virtual bool LocatesSubgroup() const { return false; }

    [[nodiscard]] TSignForm *SignForm() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdSign = 0;
    int m_cdSignSub = 0;
};

// "SignSubRef": the same window choosing a subgroup; made for a group (the
// context's cdSign) it refuses a subgroup of another one.
class TSignSubRef : public TSignRef
{
public:
    TSignSubRef(Token token, const QString &params, int cdSign = 0, int cdSignSub = 0);

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("SignSubRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    // throws rtl::Error "Выбрана неверная подгруппа!!!" for a subgroup of
    // another group than the view's
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;
    [[nodiscard]] bool LocatesSubgroup() const override { return true; }
};

// The references "SignRef" and "SignSubRef" and the view entries
// "TSignRef" (cdSign) and "TSignSubRef" (cdSign, cdSignSub).
void RegisterSignRef();

} // namespace masterdata
