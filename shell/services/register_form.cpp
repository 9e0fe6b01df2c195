/*
 * Keeps a table of forms by name, with the means to make each one, and finds, makes or frees their
 * instances. The free functions work on one TRegisterForm that the first RegisterForm creates;
 * until then the others return null or do nothing. An entry points to the registering unit's own
 * QPointer, so a form deleted elsewhere reads as null and is made again on the next request. That
 * variable must outlive its registration.
 */
#include "shell/services/register_form.h"

#include <QApplication>

#include <stdexcept>

namespace shell {

namespace {

std::unique_ptr<TRegisterForm> &registry()
{
    static std::unique_ptr<TRegisterForm> instance;
    return instance;
}

constexpr int kMaxNameLength = 100;

} // namespace

void TRegisterForm::AddForm(const QString &name, QPointer<QWidget> *instance, FormMaker formClass, FormMaker factory)
{
    m_list.push_back(Entry{name.left(kMaxNameLength), instance, std::move(formClass), std::move(factory)});
}

TRegisterForm::Entry *TRegisterForm::find(const QString &name)
{
    const QString wanted = name.toUpper();
    // The first match wins, so a second registration under the same name is not reached.
    for (Entry &entry : m_list) {
        if (entry.name.toUpper() == wanted)
            return &entry;
    }
    return nullptr;
}

QWidget *TRegisterForm::SearchForm(const QString &name, bool newInstance)
{
    Entry *entry = find(name);
    if (!entry)
        return nullptr;
    // Without a factory, formClass must be set: calling an empty std::function throws.
    auto make = [entry] { return entry->factory ? entry->factory() : entry->formClass(); };
    // While there is no single instance, even a request for a new one fills the shared variable.
    if (entry->instance->isNull()) {
        QWidget *form = make();
        *entry->instance = form;
        return form;
    }
    // A further instance is not recorded, so the caller has to keep the pointer and free it
    // through FreeRegisteredFormInstance.
    if (newInstance)
        return make();
    // A hidden window is no longer the active one, even while the window
    // system has still to say so (right after a modal dialog closed).
    if (entry->instance->data()->isVisible() && QApplication::activeWindow() == entry->instance->data())
        throw std::runtime_error("Форма уже активна !!!");
    return entry->instance->data();
}

void TRegisterForm::FreeForm(const QString &name, QWidget *instance)
{
    // An unknown name frees nothing, not even an instance that was passed in.
    Entry *entry = find(name);
    if (!entry)
        return;
    QWidget *single = entry->instance->data();
    // No instance given means the single one. The variable is cleared before the delete, so code
    // run by the form's destructor already finds it null.
    if (single && (!instance || instance == single)) {
        *entry->instance = nullptr;
        delete single;
    } else if (instance) {
        delete instance;
    }
}

TRegisterForm *registeredForms()
{
    return registry().get();
}

void RegisterForm(const QString &name, QPointer<QWidget> *instance, FormMaker formClass, FormMaker factory)
{
    if (!registry())
        registry() = std::make_unique<TRegisterForm>();
    registry()->AddForm(name, instance, std::move(formClass), std::move(factory));
}

QWidget *GetRegisteredForm(const QString &name)
{
    return registry() ? registry()->SearchForm(name, false) : nullptr;
}

QWidget *CreateRegisteredForm(const QString &name)
{
    return registry() ? registry()->SearchForm(name, true) : nullptr;
}

void FreeRegisteredForm(const QString &name)
{
    if (registry())
        registry()->FreeForm(name, nullptr);
}

void FreeRegisteredFormInstance(const QString &name, QWidget *instance)
{
    if (registry())
        registry()->FreeForm(name, instance);
}

void resetFormRegistry()
{
    registry().reset();
}

} // namespace shell
