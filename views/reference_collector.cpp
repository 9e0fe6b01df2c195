/*
 * Looks a reference up by name and passes the request to its class object or, for a name marked
 * with SQLListClass, to the SQL list itself. A choice without a context reuses a hidden window or
 * makes a view, which registers itself while its window opens and is adopted or freed when the
 * choice ends. The kept entries hold raw pointers that must stay valid, so a view leaves
 * m_instances before it is destroyed, or its destructor removes the entry through forget(). One
 * collector lives in a static holder and serves as the default chooser between installation and
 * release.
 */
#include "views/reference_collector.h"

#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "views/sql_list_reference.h"
#include "views/view_form.h"

#include <algorithm>
#include <memory>

namespace views {

namespace {

// What Ids/Classes hold for an SQL list: its list answers, not a class.
class SQLListClass final : public TReferClass
{
public:
    [[nodiscard]] ViewPtr<TView> Create(const QString &) const override { return nullptr; }
    [[nodiscard]] QString ReferenceName() const override { return {}; }
    void GetValue(int, QString &, bool &, controls::TobContext *) const override {}
    void ZeroValue(int &, QString &, bool &, controls::TobContext *) const override {}
    [[nodiscard]] ViewPtr<TRefer> CreateForInput(int, const QString &, bool, controls::TobContext *) const override
    {
        return nullptr;
    }
    [[nodiscard]] bool IsSQLList() const override { return true; }
};

// One marker object serves all SQL lists; IsSQLList() sends the callers to sqlList() before they
// reach its empty operations.
const SQLListClass &sqlListClass()
{
    static const SQLListClass self;
    return self;
}

std::unique_ptr<TReferenceCollector> &collectorHolder()
{
    static std::unique_ptr<TReferenceCollector> holder;
    return holder;
}

// A view without a form does not count as hidden, so findInstance passes over it.
bool isHidden(const TRefer &view)
{
    const TViewForm *form = view.Form();
    return form && form->isHidden();
}

} // namespace

TReferenceCollector::TReferenceCollector()
    : TViewCollector(QStringLiteral("References"))
{}

TReferenceCollector::~TReferenceCollector()
{
    // Each view is taken out before it goes, so its destructor finds no entry.
    while (!m_instances.empty()) {
        ViewPtr<TRefer> view = std::move(m_instances.back().owned);
        m_instances.pop_back();
        view.reset();
    }
    // Only the pointers go here; the lists belong to whoever registered them.
    SQLLists.clear();
    SQLListNames.clear();
}

void TReferenceCollector::RegisterReference(const TReferClass *ReferClass)
{
    Register(ReferClass->ReferenceName(), ReferClass);
}

void TReferenceCollector::RegisterSQLList(TSQLListReference *List)
{
    const QString name = List->ReferenceName();
    // Register comes first because it throws on a duplicate name; SQLListNames and SQLLists are
    // then still unchanged and in step.
    Register(name, &sqlListClass());
    SQLListNames.append(name);
    SQLLists.push_back(List);
}

void TReferenceCollector::RemoveSQLList(TSQLListReference *List)
{
    // Runs backwards so that an erase does not shift the entries still to be visited. Names and
    // lists are parallel, so both lose the same index.
    for (std::size_t i = SQLLists.size(); i-- > 0;) {
        if (SQLLists[i] != List)
            continue;
        SQLLists.erase(SQLLists.begin() + static_cast<std::ptrdiff_t>(i));
        SQLListNames.removeAt(static_cast<int>(i));
    }
}

bool TReferenceCollector::FindClass(const TReferClass *&ViewClass, const QString &RefName) const
{
    const int index = IndexOf(RefName);
    if (index < 0)
        return false;
    // The cast holds only for entries that really are TReferClass objects, as those from
    // RegisterReference and RegisterSQLList are; a plain TViewClass registered in this collector
    // would break it.
    ViewClass = static_cast<const TReferClass *>(Classes.at(static_cast<std::size_t>(index)));
    return true;
}

bool TReferenceCollector::FindSQLList(TSQLListReference *&List, const QString &RefName) const
{
    for (int i = 0; i < SQLListNames.size(); ++i) {
        if (SQLListNames.at(i).compare(RefName, Qt::CaseInsensitive) == 0) {
            List = SQLLists.at(static_cast<std::size_t>(i));
            return true;
        }
    }
    return false;
}

// Callers come here after FindClass has found the marker for RefName, so a miss means the list was
// removed while its name stayed registered.
TSQLListReference *TReferenceCollector::sqlList(const QString &RefName) const
{
    TSQLListReference *list = nullptr;
    if (!FindSQLList(list, RefName))
        throw rtl::Error(Name + QStringLiteral(": Неверная регистрация \"") + RefName + QLatin1Char('"'));
    return list;
}

void TReferenceCollector::GetValue(const QString &RefName, int cdVal, QString &Val, bool &Accept,
                                   controls::TobContext *Context)
{
    const TReferClass *cls = nullptr;
    if (!FindClass(cls, RefName))
        return;
    if (cls->IsSQLList())
        sqlList(RefName)->GetValue(cdVal, Val, Accept, Context);
    else
        cls->GetValue(cdVal, Val, Accept, Context);
}

void TReferenceCollector::ZeroValue(const QString &RefName, int &cdVal, QString &Val, bool &Accept,
                                    controls::TobContext *Context)
{
    const TReferClass *cls = nullptr;
    if (!FindClass(cls, RefName))
        return;
    if (cls->IsSQLList())
        sqlList(RefName)->ZeroValue(cdVal, Val, Accept, Context);
    else
        cls->ZeroValue(cdVal, Val, Accept, Context);
}

// Runs one choice. An SQL list handles its own; with a context a fresh view is made and marked to
// be freed; without one a hidden kept window is reused, or a view is made that may be kept. With
// RefName "ClientRef" and RefKind "Edit1" the window looked for is "ClientRef_Edit1", the same
// text GetInstanceName() builds, and the two must stay alike or no window is ever found again.
void TReferenceCollector::InputValue(const QString &RefName, const QString &RefKind, int &cdVal, QString &Val,
                                     bool &Accept, controls::TobContext *Context)
{
    const TReferClass *cls = nullptr;
    if (!FindClass(cls, RefName))
        return;
    if (cls->IsSQLList()) {
        TSQLListReference *list = sqlList(RefName);
        list->SetAskedWithoutContext(Context == nullptr);
        list->SetReferenceKind(QString()); // a list keeps its own windows, never through this kind
        list->InputValue(cdVal, Val, Accept, Context);
        return;
    }
    ViewPtr<TRefer> made; // a view of this choice; a kept one stays the collector's
    TRefer *view = nullptr;
    if (Context) {
        // The result is used without a null check: TReferClassOf replaces a null answer with a
        // view made from an empty parameter text, and any other TReferClass must also return a
        // view.
        made = cls->CreateForInput(cdVal, Val, Accept, Context);
        made->SetReferenceKind(RefKind);
        made->SetFreeAfterInput(true);
        view = made.get();
    } else if (!FindInstance(view, RefName + QLatin1Char('_') + RefKind)) {
        made = cls->CreateForInput(cdVal, Val, Accept, nullptr);
        made->SetReferenceKind(RefKind);
        view = made.get();
    }
    // Whatever the choice ends with, a view without a kept window (or made
    // for one choice) goes; a kept one survives hidden.
    struct AfterInput
    {
        TReferenceCollector &collector;
        ViewPtr<TRefer> &made;
        TRefer *view;
        // Being a destructor, this also runs when InputValue throws. The guard is declared after
        // made and so is destroyed before it, while the view is still alive.
        ~AfterInput()
        {
            const bool keep = view->HasResidentForm() && !view->FreeAfterInput();
            // A non-null made means this call created the view; otherwise the view belongs to an
            // entry of m_instances, and freeing it means finding that entry.
            if (made) {
                if (keep)
                    collector.adopt(std::move(made));
                else
                    made.reset();
            } else if (!keep) {
                for (std::size_t i = 0; i < collector.m_instances.size(); ++i) {
                    if (collector.m_instances[i].view != view)
                        continue;
                    // The owner is moved out and the entry erased before the view is freed;
                    // otherwise its destructor would call forget() and change m_instances in the
                    // middle of this erase.
                    ViewPtr<TRefer> owned = std::move(collector.m_instances[i].owned);
                    collector.m_instances.erase(collector.m_instances.begin() + static_cast<std::ptrdiff_t>(i));
                    owned.reset();
                    break;
                }
            }
        }
    } after{*this, made, view};
    view->InputValue(cdVal, Val, Accept, Context);
}

// Completes what RegisterInstance began: the entry made while the window opened has only a raw
// pointer, and here it receives the ownership. Without such an entry the view is freed.
void TReferenceCollector::adopt(ViewPtr<TRefer> view)
{
    for (Instance &instance : m_instances) {
        if (instance.view == view.get()) {
            instance.owned = std::move(view);
            return;
        }
    }
    view.reset(); // not kept after all
}

// Called by ~TRefer for views the collector may or may not know; an unknown one changes nothing.
void TReferenceCollector::forget(TRefer *view) noexcept
{
    for (std::size_t i = m_instances.size(); i-- > 0;) {
        if (m_instances[i].view != view)
            continue;
        // The view is on its way already: never free it a second time.
        (void)m_instances[i].owned.release();
        m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

ViewPtr<TView> TReferenceCollector::CreateView(const QString &RefName)
{
    const TReferClass *cls = nullptr;
    if (!FindClass(cls, RefName))
        return nullptr;
    if (cls->IsSQLList())
        return sqlList(RefName)->CreateView();
    return cls->Create(QString());
}

void TReferenceCollector::ShowReference(const QString &RefName, bool Modal)
{
    ViewPtr<TView> view = CreateView(RefName);
    if (!view) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Неизвестный справочник."));
        return;
    }
    if (Modal)
        view->ShowModal(); // freed when `view` goes
    else
        TView::Show(std::move(view));
}

// Searches from the newest entry back and skips windows that are open, so a second choice of the
// same name and kind, started while the first is still on screen, gets a view of its own.
int TReferenceCollector::findInstance(const QString &InstanceName) const
{
    for (int i = static_cast<int>(m_instances.size()); i-- > 0;) {
        const Instance &instance = m_instances[static_cast<std::size_t>(i)];
        if (instance.name.compare(InstanceName, Qt::CaseInsensitive) == 0 && isHidden(*instance.view))
            return i;
    }
    return -1;
}

bool TReferenceCollector::FindInstance(TRefer *&View, const QString &InstanceName) const
{
    const int index = findInstance(InstanceName);
    if (index < 0)
        return false;
    View = m_instances[static_cast<std::size_t>(index)].view;
    return true;
}

void TReferenceCollector::RegisterInstance(TRefer *View)
{
    if (!View)
        return;
    const QString name = View->GetInstanceName();
    if (name.isEmpty() || View->ReferenceKind().isEmpty() || findInstance(name) >= 0)
        return;
    // The owner stays null because the maker still holds the view; a second owner would free it
    // twice. InputValue passes the ownership over through adopt().
    m_instances.push_back({name, View, nullptr});
    View->setResident(true);
}

// The answer is null for an unknown name and also for an entry whose view is still held by its
// maker; in the second case the entry goes all the same.
ViewPtr<TRefer> TReferenceCollector::RemoveInstance(const QString &InstanceName)
{
    const int index = findInstance(InstanceName);
    if (index < 0)
        return nullptr;
    ViewPtr<TRefer> owned = std::move(m_instances[static_cast<std::size_t>(index)].owned);
    m_instances.erase(m_instances.begin() + index);
    return owned;
}

void TReferenceCollector::ReleaseInstance(const QString &InstanceName)
{
    ViewPtr<TRefer> view = RemoveInstance(InstanceName);
    view.reset();
}

// Makes a new collector if asked after FreeReferenceCollector, so code that runs during shutdown
// should use existingReferenceCollector() instead.
TReferenceCollector &ReferenceCollector()
{
    std::unique_ptr<TReferenceCollector> &holder = collectorHolder();
    if (!holder)
        holder = std::make_unique<TReferenceCollector>();
    return *holder;
}

TReferenceCollector *existingReferenceCollector()
{
    return collectorHolder().get();
}

void InstallReferenceCollector()
{
    // The chooser is stored as a plain pointer to the collector, so FreeReferenceCollector has to
    // clear it before the collector goes.
    controls::ReferenceChooser::setDefaultChooser(&ReferenceCollector());
}

void FreeReferenceCollector()
{
    std::unique_ptr<TReferenceCollector> &holder = collectorHolder();
    // Cleared only when it is this collector; a chooser installed by someone else stays in place.
    if (controls::ReferenceChooser::defaultChooser() == holder.get())
        controls::ReferenceChooser::setDefaultChooser(nullptr);
    // Out of the holder first: the views' destructors must not find a
    // half-destroyed collector.
    std::unique_ptr<TReferenceCollector> collector = std::move(holder);
    collector.reset();
}

} // namespace views
