#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// Opening a form by its name without linking its unit: a unit registers how
// to make the form and where its single instance lives; any code can fetch
// that instance (made on demand), make a further one, or free either.
namespace shell {

using FormMaker = std::function<QWidget *()>;

class TRegisterForm
{
public:
    struct Entry
    {
        QString name;                // at most 100 characters
        QPointer<QWidget> *instance; // the single instance's variable
        FormMaker formClass;
        FormMaker factory; // used instead of formClass when set
    };

    void AddForm(const QString &name, QPointer<QWidget> *instance, FormMaker formClass, FormMaker factory);
    // throws std::runtime_error "Форма уже активна !!!"
    QWidget *SearchForm(const QString &name, bool newInstance);
    void FreeForm(const QString &name, QWidget *instance);

    [[nodiscard]] const std::vector<Entry> &ListForm() const { return m_list; }

private:
    Entry *find(const QString &name);
    std::vector<Entry> m_list;
};

// The registry, null before the first registration.
[[nodiscard]] TRegisterForm *registeredForms();

void RegisterForm(const QString &name, QPointer<QWidget> *instance, FormMaker formClass, FormMaker factory = {});
template <class Form>
void RegisterFormClass(const QString &name, QPointer<QWidget> *instance)
{
    RegisterForm(name, instance, [] { return static_cast<QWidget *>(new Form()); });
}

// Null when nothing is registered under the name.
[[nodiscard]] QWidget *GetRegisteredForm(const QString &name);
[[nodiscard]] QWidget *CreateRegisteredForm(const QString &name);
void FreeRegisteredForm(const QString &name);
void FreeRegisteredFormInstance(const QString &name, QWidget *instance);

// For tests: forgets every registration (the forms are left alone).
void resetFormRegistry();

} // namespace shell
