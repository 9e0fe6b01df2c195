/*
 * Carries the settings copy between its caller and the window. RunSettingsCopy builds the view,
 * whose fields TCpOptConstForm reads in Init, and after the run takes the result from Values,
 * where StoreSelection puts it. The keys "Section" and "cdClientUser" must therefore stay the same
 * in both functions.
 */
#include "desk/cp_opt_const.h"

#include "desk/cp_opt_const_form.h"
#include "platform/rtl/variant.h"

#include <QComboBox>

namespace shell {

TCpOptConst::TCpOptConst(Token token, const QString &params, const QString &application, bool copyAll,
                         const QString &section, int targetUser, int sourceUser)
    : TView(token, params)
    , Application(application)
    , cdClientUserIn(sourceUser)
    , cdClientUserOut(targetUser)
    , CopyAll(copyAll)
    , Section(section)
{}

QString TCpOptConst::ViewName() const
{
    return QStringLiteral("Окно: Копирование настроек");
}

int TCpOptConst::HelpContext() const
{
    return 1092;
}

void TCpOptConst::StoreSelection()
{
    Values().Clear();
    auto *form = qobject_cast<TCpOptConstForm *>(Form());
    if (!form)
        return;
    const QString section = form->SecOutCB->currentText().trimmed();
    // A blank section is stored as null, as it is for a copy of all sections, and RunSettingsCopy
    // returns it as an empty string.
    Values().SetValue(QStringLiteral("Section"), section.isEmpty() ? rtl::Variant::null() : rtl::Variant(section));
    Values().SetValue(QStringLiteral("cdClientUser"), TCpOptConstForm::chosenUser(form->UserOutCB));
}

std::unique_ptr<views::TViewForm> TCpOptConst::FormClass()
{
    return std::make_unique<TCpOptConstForm>();
}

bool RunSettingsCopy(const QString &application, bool copyAll, const QString &section, int sourceUser, int &targetUser,
                     QString &targetSection)
{
    // The 0 is the target user, so the window opens with none chosen; the source user goes last.
    auto view = views::TView::make<TCpOptConst>(QStringLiteral("ID=0"), application, copyAll, section, 0, sourceUser);
    // On false the caller's two output variables keep their values.
    if (!view->Execute())
        return false;
    targetUser = view->Values().GetValue(QStringLiteral("cdClientUser")).toInt();
    const rtl::Variant chosen = view->Values().GetValue(QStringLiteral("Section"));
    targetSection = chosen.isNull() ? QString() : chosen.toString();
    return true;
}

} // namespace shell
