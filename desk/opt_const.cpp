/*
 * Holds the scope of the settings window (user, firm, application) and turns it, with the form's
 * switch buttons, into status texts and query parameters. The form changes the scope members
 * directly and then calls Refresh, which reads the switches back from the form. Refresh opens just
 * the section query; the form's own handlers open the key query for the section that becomes
 * current, so the key parameters must be set before the sections open. StoreSelection leaves the
 * current section and key in the view's values, where the form that ran the chooser picks them up.
 */
#include "desk/opt_const.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "desk/opt_const_form.h"
#include "platform/data/field.h"
#include "platform/rtl/variant.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QAbstractButton>
#include <QLabel>

namespace shell {

namespace {

// The form's file has its own constant with this value and the header uses it as the default of
// cdClientSelf; the three must stay equal.
constexpr int kAnyFirm = 1004;

// A closed or empty set, an unknown field and a null value all give an empty string, so a caller
// cannot tell them apart.
QString fieldText(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool checked(const QAbstractButton *button)
{
    return button && button->isChecked();
}

} // namespace

// Both user pairs start as the logged-in user. The form later changes cdClientUser and ClientUser,
// while ClientCurrUser goes on naming who is logged in.
TOptConst::TOptConst(Token token, const QString &params, const QString &application, const QDate &date, int firm,
                     const QString &section)
    : TView(token, params)
    , Date(date)
    , cdClientSelf(firm)
    , cdClientCurrUser(cdClientUserGlb)
    , ClientCurrUser(UserFIOGlb)
    , cdClientUser(cdClientUserGlb)
    , ClientUser(UserFIOGlb)
    , Application(application)
    , IsAdmin(isAdminGroup())
    , Section(section)
{
    if (firm == kAnyFirm)
        ClientSelf = QStringLiteral("Любая фирма");
    else
        GetClientName(firm, ClientSelf);
}

QString TOptConst::ViewName() const
{
    return QStringLiteral("Окно: Настройки и константы");
}

int TOptConst::HelpContext() const
{
    return 1062;
}

TOptConstForm *TOptConst::optForm() const
{
    return qobject_cast<TOptConstForm *>(Form());
}

void TOptConst::StoreSelection()
{
    Values().Clear();
    TOptConstForm *form = optForm();
    // Without a form both lists count as empty, so both names are still written, as Null.
    const bool sections = form && form->SectionQ->Active() && !form->SectionQ->IsEmpty();
    const bool keys = form && form->ValQ->Active() && !form->ValQ->IsEmpty();
    Values().SetValue(QStringLiteral("SECTION"),
                      sections ? rtl::Variant(fieldText(*form->SectionQ, "SECTION")) : rtl::Variant::null());
    Values().SetValue(QStringLiteral("KEYIDENT"),
                      keys ? rtl::Variant(fieldText(*form->ValQ, "KEYIDENT")) : rtl::Variant::null());
}

void TOptConst::Refresh()
{
    TOptConstForm *form = optForm();
    if (!form)
        return;
    const bool etalon = checked(form->EtalonBtn);
    const bool allUsers = checked(form->AllUsersSBtn);
    const bool allFirms = checked(form->AllFirmsSBtn);
    const bool allSections = checked(form->AllSectionSBtn);
    if (etalon) {
        form->StatusPanels[1]->setText(QString());
        form->StatusPanels[2]->setText(QStringLiteral("Эталонные настройки"));
    } else {
        form->StatusPanels[1]->setText(allUsers ? QStringLiteral("Настройки: Все пользователи")
                                                : QStringLiteral("Настройки: ") + ClientUser);
        if (allFirms)
            form->StatusPanels[2]->setText(QStringLiteral("Настройки: Все фирмы"));
        else if (cdClientSelf == kAnyFirm)
            form->StatusPanels[2]->setText(QStringLiteral("Настройки: Любая фирма"));
        else
            form->StatusPanels[2]->setText(QStringLiteral("Настройки: ") + ClientSelf);
    }

    const QString application = Application.toUpper();
    controls::TKivQuery &sections = *form->SectionQ;
    // Read before Close, because a closed set would give an empty string and the position would be
    // lost.
    const QString shown = fieldText(sections, "SECTION");
    sections.Close();
    sections.ParamByName(QStringLiteral("APPLICATION")).setAsString(application);
    sections.ParamByName(QStringLiteral("CDCLIENTCURRUSER")).setAsInteger(cdClientUser);
    // The template mode asks for the full section list whatever the section switch says, as that
    // switch is disabled then.
    sections.ParamByName(QStringLiteral("ALLSECTION")).setAsInteger(allSections || etalon ? 1 : 0);
    sections.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(cdClientSelf);

    // SECTION is the one parameter of this query not set here: the form's sectionScrolled fills it
    // in from the current section row.
    controls::TKivQuery &values = *form->ValQ;
    values.Close();
    values.ParamByName(QStringLiteral("APPLICATION")).setAsString(application);
    values.ParamByName(QStringLiteral("CDCLIENTCURRUSER")).setAsInteger(cdClientUser);
    values.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(allFirms ? kAnyFirm : cdClientSelf);
    values.ParamByName(QStringLiteral("ALLUSERS")).setAsInteger(allUsers && !etalon ? 1 : 0);
    values.ParamByName(QStringLiteral("ALLFIRMS")).setAsInteger(allFirms && !etalon ? 1 : 0);

    sections.DisableControls();
    try {
        sections.Open();
        if (!shown.isEmpty())
            sections.Locate(QStringLiteral("SECTION"), shown);
    } catch (...) {
        // An error from Open must not leave the controls disabled, so they are enabled again on
        // both ways out.
        sections.EnableControls();
        throw;
    }
    sections.EnableControls();
}

std::unique_ptr<views::TViewForm> TOptConst::FormClass()
{
    return std::make_unique<TOptConstForm>();
}

views::ViewPtr<TOptConst> CreateOptConst(const QString &application, const QDate &date, int firm)
{
    return views::TView::make<TOptConst>(QStringLiteral("ID=0"), application, date, firm);
}

views::ViewPtr<TOptConst> CreateOptConstChooser(const QString &application, const QDate &date, int firm,
                                                const QString &section)
{
    // The section just positions the window: the form's Init looks it up, ignoring case, once the
    // lists are loaded.
    return views::TView::make<TOptConst>(QStringLiteral("ID=0"), application, date, firm, section);
}

} // namespace shell
