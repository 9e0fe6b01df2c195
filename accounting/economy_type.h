#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QString>

class QAction;

namespace controls {
class TobContext;
}

namespace accounting {

// "EconomyTypeRef": the types of business-operation templates ("Справочник
// типов операций"), their codes typed by the user, edited in the grid and
// saved after each post or delete.
class TEconomyType : public views::TViewList
{
public:
    TEconomyType(Token token, const QString &params, int cdEconomyType = 0);

    [[nodiscard]] int cdEconomyType() const { return m_cdEconomyType; }

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("EconomyTypeRef"); }
    // Code 0 gives "Нет"; otherwise the type's name, bound.
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Справочник типов операций"); }
    [[nodiscard]] int HelpContext() const override { return 1057; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdEconomyType = 0;
};

// The window: ListGr over EconomyTypeRef, "Перечитать" (F5) on the same type.
class TEconomyTypeF : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TEconomyTypeF(QWidget *parent = nullptr);
    ~TEconomyTypeF() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RereadMIClick();

    QAction *RereadMI = nullptr;

private:
    void writeChange();
};

void RegisterEconomyType();

} // namespace accounting
