#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

class QLabel;
class QTabWidget;

namespace controls {
class TDBCheckBox;
class TDBEdit;
class TKivRefEdit;
class TobDBNavigator;
} // namespace controls

namespace views {

// The document types reference "SignDocumRef": the types with a positive
// key, each edited in its own card.
class TSignDocum : public TViewList
{
public:
    using TViewList::TViewList;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("SignDocumRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Типы документов"); }
    [[nodiscard]] int HelpContext() const override { return 1032; }
    void StoreSelection() override;

protected:
    std::unique_ptr<TViewForm> FormClass() override;
};

class TSignDocumForm : public TViewListForm
{
    Q_OBJECT

public:
    explicit TSignDocumForm(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    void ListDBNEditClick();
};

// The card of one type ("ID=" the type's key).
class TSignDocumCard : public TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Тип документа"); }
    [[nodiscard]] int HelpContext() const override { return 1061; }

protected:
    std::unique_ptr<TViewForm> FormClass() override;
};

class TSignDocumCardForm : public TViewForm
{
    Q_OBJECT

public:
    explicit TSignDocumCardForm(QWidget *parent = nullptr);
    ~TSignDocumCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool CanClose() override;
    [[nodiscard]] bool IsModified() override;
    void SaveSettings(controls::XmlNode &Node) override;

    // Writes the operations, the states' days and the type in one
    // transaction; tells the other windows (code 9) when anything was written.
    bool SaveCard();
    void SaveMIClick();
    void SignDocumPCChange();
    void DSDataChange();

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    controls::TDBEdit *cdSignDocumE = nullptr;
    controls::TDBEdit *NameE = nullptr;
    controls::TDBCheckBox *AutoNumCB = nullptr;
    controls::TKivRefEdit *AutoNumFromSignRE = nullptr;
    QLabel *AutoNumFromSignLabel = nullptr;
    QTabWidget *SignDocumPC = nullptr;
    controls::TobDBNavigator *EconDBN = nullptr;
    controls::TKivDBGrid *EconomyG = nullptr;
    controls::TobDBNavigator *SSAllowedDBN = nullptr;
    controls::TKivDBGrid *SSAllowedG = nullptr;
    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *EconomyQ = nullptr;
    controls::TKivQuery *SSAllowedQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *EconomyDS = nullptr;
    data::DataSource *SSAllowedDS = nullptr;

private:
    void CardQAfterOpen();
    void followAutoNumFrom();
    void reopenPage(controls::TKivQuery &query);
    bool m_going = false;
};

// The notification a saved type sends the type lists.
inline constexpr int kNotifyTypeSaved = 9;

} // namespace views
