/*
 * Puts the three date dialogs into the shell's form registry and then adds the history entries.
 * Each dialog's name is first looked up in any letter case, so a second run finds it and leaves
 * the registry alone.
 */
#include "views/registration.h"

#include "shell/services/register_form.h"
#include "views/do_info.h"
#include "views/enter_date_form.h"
#include "views/enter_date_w_client_form.h"
#include "views/enter_date_w_type_form.h"

namespace views {

namespace {

template <class Form>
void registerOnce(const QString &name, QPointer<QWidget> *instance)
{
    // Without a registry no name can be taken yet, so registration goes ahead.
    if (const shell::TRegisterForm *forms = shell::registeredForms()) {
        for (const shell::TRegisterForm::Entry &entry : forms->ListForm()) {
            if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
                return;
        }
    }
    shell::RegisterFormClass<Form>(name, instance);
}

} // namespace

void RegisterViews()
{
    registerOnce<TEnterDateForm>(QStringLiteral("EnterDateForm"), &EnterDateForm);
    registerOnce<TEnterDateWTypeForm>(QStringLiteral("EnterDateWTypeForm"), &EnterDateWTypeForm);
    registerOnce<TEnterDateWClientForm>(QStringLiteral("EnterDateWClientForm"), &EnterDateWClientForm);
    RegisterHistoryEntries();
}

} // namespace views
