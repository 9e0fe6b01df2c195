#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QList>

class QAbstractButton;
class QAction;
class QMenu;

namespace controls {
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
}

namespace masterdata {

// A contact card saved a contact (its key): open contact lists reopen on it,
// open contact cards rebuild their follow-up menus.
inline constexpr int kNotifyContactSaved = 18;

// The card of one contact ("ID=" its key, "ID=-1" a new one). A new card
// follows up cdContactsParent (0: none) and files the contact under the
// firm of its working context.
class TContactCard : public views::TView
{
public:
    TContactCard(Token token, const QString &params, int parent = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Контакт"); }
    [[nodiscard]] int HelpContext() const override { return 1592; }

    int cdContactsParent = 0;

    // A new contact's key, once it has one.
    void SetContactID(int key) { setID(key); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TContactCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TContactCardForm(QWidget *parent = nullptr);
    ~TContactCardForm() override;

    // throws rtl::Error "Нет контакта с кодом N" for a key no contact has
    void Init(bool SelectMode, bool &Cancel) override;
    // Rereads the contact, its people and its follow-ups.
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // The contact, then its organisers and participants, in one transaction;
    // reread and announced (code 18) once written.
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    [[nodiscard]] TContactCard *ContactView() const;
    // The contact's key as the card holds it.
    [[nodiscard]] int ContactKey() const;

    void SaveBtnClick();
    // "Создать": a follow-up card of this contact in its firm.
    void CreateNextClick();
    // The items above the separator of "Следующий контакт", one a
    // follow-up.
    void BuildNextMenu();
    // A row added to one side (0 organisers, 1 participants) after the
    // question about unsaved changes; false when the user stayed.
    bool AddPerson(int side);

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QMenu *NextMI = nullptr;
    QAction *NextSep = nullptr;
    QAction *CreateMI = nullptr;
    QList<QAction *> NextItems;

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *OrgQ = nullptr;
    controls::TKivQuery *PartQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *OrgDS = nullptr;
    data::DataSource *PartDS = nullptr;
    controls::TKivDBRefEdit *TypeRE = nullptr;
    controls::TKivDBRefEdit *FirmRE = nullptr;
    controls::TKivDBRefEdit *ClientRE = nullptr;
    controls::TKivDBRefEdit *WhatPlanRE = nullptr;
    controls::TKivDBRefEdit *WhatFactRE = nullptr;
    controls::TobDBNavigator *OrgNav = nullptr;
    controls::TobDBNavigator *PartNav = nullptr;
    controls::TKivDBGrid *OrgG = nullptr;
    controls::TKivDBGrid *PartG = nullptr;

private:
    controls::TKivQuery *peopleQuery(const char *name, int side);
    // Asks "Сохранить" when anything is unsaved: Yes saves, No goes on
    // without, Cancel stays (false).
    bool askSave(bool dropOnNo);
    void openPeople();
    void followChanges();

    bool m_going = false;
};

void RegisterContactCard();

} // namespace masterdata
