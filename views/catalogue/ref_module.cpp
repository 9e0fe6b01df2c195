/*
 * Turns a definition text into live catalogue lists and parameter contexts, and answers lookups on
 * them by component name. Each constructor hands its text to load, which parses it, creates
 * contexts and lists as children of the module and then registers the marked lists with the
 * reference collector. The global pointer RefModule is set last on that path, and the free
 * functions at the end find their lists through it.
 */
#include "views/catalogue/ref_module.h"

#include "controls/ob_context.h"
#include "platform/ui/dialog_service.h"
#include "views/catalogue/catalogue_list.h"
#include "views/catalogue/catalogue_loader.h"
#include "views/kiv_sql_list.h"
#include "views/refer.h"
#include "views/reference_collector.h"

namespace views {

TRefModule *RefModule = nullptr;

TRefModule::TRefModule(QObject *parent)
    : QObject(parent)
{
    load(TCatalogueLoader::BuiltInText(), TCatalogueLoader::BuiltInSource(), true);
}

TRefModule::TRefModule(const QString &definition, const QString &source, QObject *parent)
    : QObject(parent)
{
    load(definition, source, true);
}

TRefModule::TRefModule(const Additional &additional, const QString &definition, const QString &source, QObject *parent)
    : QObject(parent)
{
    setObjectName(additional.objectName);
    load(definition, source, false);
}

void TRefModule::load(const QString &definition, const QString &source, bool programCatalogue)
{
    if (programCatalogue)
        setObjectName(QStringLiteral("RefModule"));
    // Parsing comes first, so a refused definition throws before a context or list exists. When a
    // constructor throws, ~TRefModule does not run, but the QObject base still deletes the
    // children made so far.
    TCatalogueDefinition def = TCatalogueLoader::Load(definition, source);
    for (const TCatalogueContextDef &c : def.Contexts) {
        auto *context = new controls::TobContext(this);
        context->setObjectName(c.Name);
        context->SetFieldList(c.Fields);
    }
    // Lists and Defs are matched by index and moved from here, so neither may be read from def
    // afterwards.
    for (std::size_t i = 0; i < def.Lists.size(); ++i)
        m_lists.push_back(new TCatalogueList(std::move(def.Lists[i]), std::move(def.Defs[i]), this));
    // Registered in the definition's order; a name the collector knows
    // already stops start-up with its duplicate error.
    TReferenceCollector &collector = ReferenceCollector();
    for (TCatalogueList *list : m_lists)
        if (list->Def().Registered)
            collector.RegisterSQLList(&list->List());
    // Comes after parsing and list registration, which may throw: the destructor that undoes this
    // call does not run for a module whose constructor failed.
    controls::RegisterApplicationObject(this);
    // The first program catalogue keeps the global pointer; a later one does not replace it.
    if (programCatalogue && !RefModule)
        RefModule = this;
}

TRefModule::~TRefModule()
{
    controls::UnregisterApplicationObject(this);
    // An additional catalogue must not clear a pointer that belongs to another module.
    if (RefModule == this)
        RefModule = nullptr;
    // The lists leave the collector as they go (their own destructors).
}

TCatalogueList *TRefModule::FindCatalogueEntry(const QString &componentName) const
{
    for (TCatalogueList *list : m_lists)
        if (list->Def().Name.compare(componentName, Qt::CaseInsensitive) == 0)
            return list;
    return nullptr;
}

TKivSQLList *TRefModule::FindList(const QString &componentName) const
{
    TCatalogueList *entry = FindCatalogueEntry(componentName);
    // The list belongs to its entry, so callers must not delete it or keep it beyond the module.
    return entry ? &entry->List() : nullptr;
}

QStringList TRefModule::RegisteredNames() const
{
    QStringList names;
    for (TCatalogueList *list : m_lists)
        if (list->Def().Registered)
            names << list->Def().Reference;
    return names;
}

controls::TobContext *TRefModule::DebetAnlC() const
{
    // Null when the definition has no such context. Looking at direct children is enough, since
    // load parents the contexts to the module itself.
    return findChild<controls::TobContext *>(QStringLiteral("DebetAnlC"), Qt::FindDirectChildrenOnly);
}

controls::TobContext *TRefModule::CreditAnlC() const
{
    return findChild<controls::TobContext *>(QStringLiteral("CreditAnlC"), Qt::FindDirectChildrenOnly);
}

void TRefModule::GetQueryResultString(const QString &SQL, const std::vector<std::pair<QString, QVariant>> &Bindings,
                                      QString &Val, bool &Accept) const
{
    TRefer::QueryValue(SQL, Bindings, Val, Accept);
}

bool TRefModule::IsZeroCode(int cdVal, QString &Val, bool &Accept)
{
    return TRefer::IsZeroValue(cdVal, Val, Accept);
}

void TRefModule::ClientDocsInputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    TKivSQLList *list = FindList(QStringLiteral("ClientDocs"));
    if (!list)
        throw rtl::Error(QStringLiteral("Нет списка \"ClientDocs\" в описании справочников"));
    // Set on every call because the list is shared: otherwise a call with a context would leave
    // its false behind for the next call without one.
    list->SetUseResident(Context == nullptr);
    list->InputValue(cdVal, Val, Accept, Context);
}

TKivSQLList *FindCatalogueList(const QString &componentName)
{
    return RefModule ? RefModule->FindList(componentName) : nullptr;
}

void ShowCatalogueList(const QString &componentName, bool modal, const QVariantMap &params)
{
    TKivSQLList *list = FindCatalogueList(componentName);
    if (!list) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Неизвестный справочник."));
        return;
    }
    // The parameters must be in place before the window opens, modal or not.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        list->SetParam(it.key(), it.value());
    if (modal)
        list->ShowModal();
    else
        list->Show();
}

} // namespace views
