#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

namespace controls {
class TobContext;
}

namespace accounting {

// "BlnAnlTypeRef": the analytics types, with the values of the current type
// below them, in one window ("Типы аналитики"). Made for one type (not 0)
// the window shows only that type's values.
class TBlnAnlTypeList : public views::TViewList
{
public:
    TBlnAnlTypeList(Token token, const QString &params, int cdBlnAnlType = 0, int cdBlnAnl = 0);

    [[nodiscard]] int cdBlnAnlType() const { return m_cdBlnAnlType; }
    [[nodiscard]] int cdBlnAnl() const { return m_cdBlnAnl; }
    void SetcdBlnAnl(int value) { m_cdBlnAnl = value; }
    // The values' window chooses values; the types' window types.
    [[nodiscard]] virtual bool ChoosesValues() const { return false; }

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("BlnAnlTypeRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Типы аналитики"); }
    [[nodiscard]] int HelpContext() const override { return 1590; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdBlnAnlType = 0;
    int m_cdBlnAnl = 0;
};

// "BlnAnlRef": the analytics values of one type, chosen for an account
// level whose type the context names.
class TBlnAnlList : public TBlnAnlTypeList
{
public:
    using TBlnAnlTypeList::TBlnAnlTypeList;

    [[nodiscard]] bool ChoosesValues() const override { return true; }
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("BlnAnlRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Аналитика"); }
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;
};

// The window: types grid ListGr over ListQ, values grid BlnAnlGrid over
// BlnAnlQ. Deleting asks the questions about what uses the row and then
// deletes it with what hangs on it in one transaction of its own.
class TBlnAnlTypeListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TBlnAnlTypeListForm(QWidget *parent = nullptr);
    ~TBlnAnlTypeListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool HasData() override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveMIClick();
    void DeleteTypeClick();
    void DeleteValueClick();

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    controls::TobDBNavigator *BlnAnlDBN = nullptr;
    controls::TKivDBGrid *BlnAnlGrid = nullptr;
    controls::TKivQuery *BlnAnlQ = nullptr;
    data::DataSource *BlnAnlDS = nullptr;
    QWidget *TypesPanel = nullptr;

private:
    [[nodiscard]] TBlnAnlTypeList *AnlView() const;
    void followChanges();
    bool m_going = false;
};

void RegisterBlnAnlTypeList();

} // namespace accounting
