#pragma once

#include "views/view_form.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;

namespace data {
class Query;
class StoredProc;
} // namespace data

namespace shell {

class TCpOptConst;

// The window of TCpOptConst: source and target user and section, the
// button that takes the source section as the target, and "Копировать...".
class TCpOptConstForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TCpOptConstForm(QWidget *parent = nullptr);
    ~TCpOptConstForm() override;

    void Init(bool SelectMode, bool &Cancel) override;

    [[nodiscard]] TCpOptConst *CopyView() const;

    void UserInCBCloseUp();
    void UserOutCBCloseUp();
    void SetSectionBtnClick();
    // Runs the copy; true when it ran (the window then closes with OK).
    // throws data::Error
    bool CopyBtnClick();

    // The key of the chosen user of a user combo, 0 when none is chosen.
    [[nodiscard]] static int chosenUser(const QComboBox *combo);

    QComboBox *UserInCB = nullptr;
    QComboBox *SecInCB = nullptr;
    QLabel *AllSectionsL = nullptr;
    QComboBox *UserOutCB = nullptr;
    QComboBox *SecOutCB = nullptr;
    QPushButton *SetSectionBtn = nullptr;
    QAbstractButton *CopyBtn = nullptr;
    data::Query *UserInQ = nullptr;
    data::Query *SecInQ = nullptr;
    data::Query *SecOutQ = nullptr;
    data::Query *UserOutQ = nullptr;
    data::StoredProc *CopyProc = nullptr;
    data::StoredProc *CopyOptUserSP = nullptr;

private:
    void readSourceSections();
    void sectionListsChanged();
};

} // namespace shell
