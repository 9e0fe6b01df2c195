/*
 * Lets the user pick a source and a target user, with a section for each, and copies the settings
 * with one of two stored procedures. The constructor only builds the widgets, queries and
 * procedures; Init fills the lists and settles the mode from the view's fields. With CopyAll the
 * section controls are off and a whole user is copied, otherwise a single section. Later picks in
 * the source lists fill a blank target section. CopyBtnClick checks the choices and runs the
 * procedure, and its result decides whether the modal result is set.
 */
#include "desk/cp_opt_const_form.h"

#include "desk/cp_opt_const.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace shell {

namespace {

// Throws because there is no connection to return a reference to. The form's constructor builds
// its queries and procedures on this one, so DrugDataModule has to exist before the form is made.
data::Connection &mainBase()
{
    if (!DrugDataModule)
        throw std::logic_error("the settings copy window needs the data module");
    return DrugDataModule->MainBase();
}

// Only the text is set here; Init and readSourceSections fill the parameters, and fillCombo opens
// the query.
data::Query *newQuery(QObject *owner, const char *name, const char *sql)
{
    auto *q = new data::Query(mainBase(), owner);
    q->setObjectName(QLatin1String(name));
    q->setSQL(QString::fromUtf8(sql));
    return q;
}

// Fills a combo from a list's key and name columns (the name only for
// section lists), keeping nothing chosen.
void fillCombo(QComboBox *combo, data::Query &query, const char *keyField, const char *textField)
{
    combo->clear();
    // The parameters may have changed since the last fill, so the query is closed first and run
    // afresh.
    query.Close();
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const QString text = query.FieldByName(QLatin1String(textField))->AsString();
        // The item data is what chosenUser reads back: the integer key of a user. Section lists
        // pass a null keyField, and their data is the name itself.
        combo->addItem(text,
                       keyField ? QVariant(query.FieldByName(QLatin1String(keyField))->AsInteger()) : QVariant(text));
    }
    query.Close();
    // Qt makes the first item added to an empty combo current; without this line the first user or
    // section would pass for a choice somebody made.
    combo->setCurrentIndex(-1);
}

void showUser(QComboBox *combo, int user)
{
    // findData gives -1 for a key that is not listed, so such a user shows as nothing chosen, just
    // as 0 does.
    combo->setCurrentIndex(user == 0 ? -1 : combo->findData(user));
}

void showSection(QComboBox *combo, const QString &section)
{
    // MatchFixedString ignores case, so "main" selects a listed "MAIN" and the list's spelling is
    // shown. A name that is not listed stays as typed text in the editable target combo, while the
    // source combo, bound to its list, ends with nothing chosen.
    const int index = combo->findText(section, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(section);
    else
        combo->setCurrentIndex(-1);
}

QComboBox *newCombo(QWidget *parent, const char *name, bool editable = false)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    combo->setMinimumWidth(220);
    return combo;
}

} // namespace

TCpOptConstForm::TCpOptConstForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("CpOptConstForm"));
    setWindowTitle(QStringLiteral("Копирование настроек"));
    resize(420, 260);
    HelpMI->setText(QStringLiteral("Копирование настроек"));

    CopyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("CopyBtn"), QStringLiteral("Копировать..."),
                              QStringLiteral("Copy"));
    addSpeedButton(CopyBtn);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    // Builds one box with a user and a section combo and hands both out through the reference
    // parameters, so it must run before the combo members are used. The returned grid lets the
    // source box take AllSectionsL as a further row.
    const auto group = [central, layout](const char *title, QComboBox *&user, QComboBox *&section, const char *userName,
                                         const char *sectionName, bool editableSection) {
        auto *box = new QGroupBox(QString::fromUtf8(title), central);
        auto *grid = new QGridLayout(box);
        user = newCombo(box, userName);
        section = newCombo(box, sectionName, editableSection);
        auto *userLabel = new QLabel(QStringLiteral("Пользователь"), box);
        userLabel->setBuddy(user);
        auto *sectionLabel = new QLabel(QStringLiteral("Секция"), box);
        sectionLabel->setBuddy(section);
        grid->addWidget(userLabel, 0, 0);
        grid->addWidget(user, 0, 1);
        grid->addWidget(sectionLabel, 1, 0);
        grid->addWidget(section, 1, 1);
        layout->addWidget(box);
        return grid;
    };
    QGridLayout *source = group("Источник", UserInCB, SecInCB, "UserInCB", "SecInCB", false);
    AllSectionsL = new QLabel(QStringLiteral("ВСЕ СЕКЦИИ"), central);
    AllSectionsL->setObjectName(QStringLiteral("AllSectionsL"));
    source->addWidget(AllSectionsL, 2, 1);
    SetSectionBtn = new QPushButton(QStringLiteral("↓ Секция источника"), central);
    SetSectionBtn->setObjectName(QStringLiteral("SetSectionBtn"));
    SetSectionBtn->setToolTip(QStringLiteral("Взять секцию источника в приемник"));
    layout->addWidget(SetSectionBtn, 0, Qt::AlignRight);
    // A new section name may be typed for the target.
    group("Приемник", UserOutCB, SecOutCB, "UserOutCB", "SecOutCB", true);
    layout->addStretch();
    setCentralWidget(central);

    // Both user lists leave out key 0, which keeps 0 free to mean "none chosen" in chosenUser. The
    // source list holds only users who have settings stored for the application.
    UserInQ = newQuery(this, "UserInQ",
                       "select distinct O.cdClientUser CDCLIENT, C.Client CLIENT\n"
                       "from OPTIONS_CONSTS O join ClientRef C on C.cdClient = O.cdClientUser\n"
                       "where O.Application = :APPLICATION and O.cdClientUser <> 0\norder by 2");
    SecInQ = newQuery(this, "SecInQ",
                      "select distinct Section from OPTIONS_CONSTS\n"
                      "where Application = :APPLICATION and cdClientUser = :CDCLIENTUSER\norder by 1");
    // This list does not depend on the target user, as it comes from rows kept under user 0. Init
    // therefore reads it once, and picking another target user does not refill it.
    SecOutQ = newQuery(this, "SecOutQ",
                       "select distinct Section from OPTIONS_CONSTS\n"
                       "where Application = :APPLICATION and cdClientUser = 0 and cdClientSelf = 0 and KeyIdent = ''\n"
                       "order by 1");
    UserOutQ = newQuery(this, "UserOutQ", "select cdClientUser, ClientUser from get_all_users where cdClientUser <> 0");
    CopyProc = new data::StoredProc(mainBase(), this);
    CopyProc->setObjectName(QStringLiteral("CopyProc"));
    CopyProc->setStoredProcName(QStringLiteral("OPTIONS_SECTION_COPY"));
    CopyOptUserSP = new data::StoredProc(mainBase(), this);
    CopyOptUserSP->setObjectName(QStringLiteral("CopyOptUserSP"));
    CopyOptUserSP->setStoredProcName(QStringLiteral("OPTIONS_USER_COPY"));

    // activated fires only when somebody picks an item, not on setCurrentIndex, so filling the
    // lists in Init and readSourceSections does not run these handlers halfway through.
    connect(UserInCB, qOverload<int>(&QComboBox::activated), this,
            [this] { ui::guarded([this] { UserInCBCloseUp(); }, this); });
    connect(UserOutCB, qOverload<int>(&QComboBox::activated), this,
            [this] { ui::guarded([this] { UserOutCBCloseUp(); }, this); });
    connect(SecInCB, qOverload<int>(&QComboBox::activated), this,
            [this] { ui::guarded([this] { sectionListsChanged(); }, this); });
    connect(SetSectionBtn, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { SetSectionBtnClick(); }, this); });
    connect(CopyBtn, &QAbstractButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                // A refused copy returns false and a failed one throws past this line; either way
                // the modal result is not set here.
                if (CopyBtnClick())
                    setModalResult(1);
            },
            this);
    });
}

TCpOptConstForm::~TCpOptConstForm() = default;

// Null when the form is run by some other view; Init, readSourceSections and CopyBtnClick test for
// that before they use it.
TCpOptConst *TCpOptConstForm::CopyView() const
{
    return dynamic_cast<TCpOptConst *>(View());
}

int TCpOptConstForm::chosenUser(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void TCpOptConstForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    TCpOptConst *view = CopyView();
    if (!view)
        return;
    const QString application = view->Application.toUpper();
    UserInQ->ParamByName(QStringLiteral("APPLICATION")).setAsString(application);
    fillCombo(UserInCB, *UserInQ, "CDCLIENT", "CLIENT");
    fillCombo(UserOutCB, *UserOutQ, "CDCLIENTUSER", "CLIENTUSER");
    // The users are shown before any source section is read, because readSourceSections asks for
    // the sections of the user shown in UserInCB.
    showUser(UserInCB, view->cdClientUserIn);
    showUser(UserOutCB, view->cdClientUserOut);
    SecInCB->setEnabled(!view->CopyAll);
    SecOutCB->setEnabled(!view->CopyAll);
    SetSectionBtn->setEnabled(!view->CopyAll);
    AllSectionsL->setVisible(view->CopyAll);
    // The section lists are emptied as well as disabled, so StoreSelection finds no text and
    // stores a null section.
    if (view->CopyAll) {
        SecInCB->clear();
        SecOutCB->clear();
        SecOutCB->setEditText(QString());
        return;
    }
    SecOutQ->ParamByName(QStringLiteral("APPLICATION")).setAsString(application);
    fillCombo(SecOutCB, *SecOutQ, nullptr, "SECTION");
    SecOutCB->setEditText(QString());
    // Set before the source sections are read, so that a section named by the view is already in
    // place when sectionListsChanged looks for a blank target.
    showSection(SecOutCB, view->Section);
    readSourceSections();
    showSection(SecInCB, view->Section);
    sectionListsChanged();
}

// The source user's sections, keeping the section shown when he has it.
void TCpOptConstForm::readSourceSections()
{
    TCpOptConst *view = CopyView();
    if (!view)
        return;
    // Taken before fillCombo clears the list. With "Print" shown, a new source user who has
    // "Print" gets it selected again; for one who lacks it, no source section is chosen.
    const QString current = SecInCB->currentText();
    SecInQ->ParamByName(QStringLiteral("APPLICATION")).setAsString(view->Application.toUpper());
    SecInQ->ParamByName(QStringLiteral("CDCLIENTUSER")).setAsInteger(chosenUser(UserInCB));
    fillCombo(SecInCB, *SecInQ, nullptr, "SECTION");
    if (!current.isEmpty())
        showSection(SecInCB, current);
    sectionListsChanged();
}

// An empty target section takes the source section.
void TCpOptConstForm::sectionListsChanged()
{
    // Only a blank target is filled, so a section already picked or typed is kept. A text of
    // spaces counts as blank.
    if (SecOutCB->currentText().trimmed().isEmpty() && SecInCB->currentIndex() >= 0)
        showSection(SecOutCB, SecInCB->currentText());
}

void TCpOptConstForm::UserInCBCloseUp()
{
    // With CopyAll the section lists have to stay empty, so picking a user must not refill them.
    if (TCpOptConst *view = CopyView(); view && !view->CopyAll)
        readSourceSections();
}

void TCpOptConstForm::UserOutCBCloseUp()
{
    if (TCpOptConst *view = CopyView(); view && !view->CopyAll)
        readSourceSections();
}

void TCpOptConstForm::SetSectionBtnClick()
{
    // Unlike sectionListsChanged, the button also replaces a target section that is already filled
    // in.
    showSection(SecOutCB, SecInCB->currentText());
}

bool TCpOptConstForm::CopyBtnClick()
{
    TCpOptConst *view = CopyView();
    if (!view)
        return false;
    const int source = chosenUser(UserInCB);
    const int target = chosenUser(UserOutCB);
    // A whole-user copy needs only the two users. The same application goes in on both sides, so
    // the settings move between users within it.
    if (view->CopyAll) {
        if (source == 0) {
            UserInCB->setFocus();
            return false;
        }
        if (target == 0) {
            UserOutCB->setFocus();
            return false;
        }
        CopyOptUserSP->ParamByName(QStringLiteral("APPIN")).setAsString(view->Application);
        CopyOptUserSP->ParamByName(QStringLiteral("APPOUT")).setAsString(view->Application);
        CopyOptUserSP->ParamByName(QStringLiteral("CDCLIENTUSERIN")).setAsInteger(source);
        CopyOptUserSP->ParamByName(QStringLiteral("CDCLIENTUSEROUT")).setAsInteger(target);
        CopyOptUserSP->ExecProc();
        return true;
    }
    const QString from = SecInCB->currentIndex() < 0 ? QString() : SecInCB->currentText().trimmed();
    const QString to = SecOutCB->currentText().trimmed();
    // The first empty field in this order gets the focus and nothing is run. With source 5, target
    // 0 and both sections given, the first pair passes and the second one stops at UserOutCB.
    for (const auto &[empty, combo] : {std::pair{source == 0, UserInCB}, std::pair{target == 0, UserOutCB},
                                       std::pair{from.isEmpty(), SecInCB}, std::pair{to.isEmpty(), SecOutCB}}) {
        if (empty) {
            combo->setFocus();
            return false;
        }
    }
    CopyProc->ParamByName(QStringLiteral("APP")).setAsString(view->Application);
    CopyProc->ParamByName(QStringLiteral("CDCLIENTUSERFROM")).setAsInteger(source);
    CopyProc->ParamByName(QStringLiteral("SECFROM")).setAsString(from);
    CopyProc->ParamByName(QStringLiteral("CDCLIENTUSERTO")).setAsInteger(target);
    CopyProc->ParamByName(QStringLiteral("SECTO")).setAsString(to);
    CopyProc->ParamByName(QStringLiteral("FLDEL")).setAsInteger(1);
    // Reached only with both users and both sections given. A failure leaves by exception, so true
    // is returned only once the procedure has come back.
    CopyProc->ExecProc();
    return true;
}

} // namespace shell
