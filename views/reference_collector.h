#pragma once

#include "controls/reference_chooser.h"
#include "views/refer.h"
#include "views/view_collector.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace views {

class TSQLListReference;

// The registry of references by name ("References"): reference classes and
// SQL lists, asked for the text of a key, a choice and the empty value, and
// the keeper of the windows opened for a choice without a context, which
// stay hidden between choices and open again at once (resident instances).
// It owns those it keeps.
class TReferenceCollector : public TViewCollector, public controls::ReferenceChooser
{
public:
    TReferenceCollector();
    // Frees every kept window, then its lists.
    ~TReferenceCollector() override;

    // throws the duplicate error of TViewCollector::Register
    void RegisterReference(const TReferClass *ReferClass);
    // The list stays its owner's; RemoveSQLList before it goes.
    void RegisterSQLList(TSQLListReference *List);
    // The name stays registered: asking it then raises "Неверная регистрация".
    void RemoveSQLList(TSQLListReference *List);

    // By reference name in any letter case; an unknown name changes nothing.
    // A name registered for an SQL list whose list is gone raises
    // "<Name>: Неверная регистрация "<RefName>"".
    void GetValue(const QString &RefName, int cdVal, QString &Val, bool &Accept,
                  controls::TobContext *Context) override;
    void ZeroValue(const QString &RefName, int &cdVal, QString &Val, bool &Accept,
                   controls::TobContext *Context) override;
    void InputValue(const QString &RefName, const QString &RefKind, int &cdVal, QString &Val, bool &Accept,
                    controls::TobContext *Context) override;
    void ReleaseInstance(const QString &InstanceName) override;

    // A new view of the reference; null for an unknown name.
    [[nodiscard]] ViewPtr<TView> CreateView(const QString &RefName);
    // From a menu: modal (then freed) or modeless; an unknown name says
    // "Неизвестный справочник.".
    void ShowReference(const QString &RefName, bool Modal);

    // Keeps View (when it has an instance name and a kind, and no hidden
    // window of that name is kept yet); its owner stays its owner until the
    // collector adopts it after a choice.
    void RegisterInstance(TRefer *View);
    // The most recently kept window of that name (any case) that is hidden.
    [[nodiscard]] bool FindInstance(TRefer *&View, const QString &InstanceName) const;
    // Takes that entry out; the view (when the collector owned it) goes to
    // the caller.
    ViewPtr<TRefer> RemoveInstance(const QString &InstanceName);
    [[nodiscard]] int InstanceCount() const { return static_cast<int>(m_instances.size()); }

    [[nodiscard]] bool FindClass(const TReferClass *&ViewClass, const QString &RefName) const;
    [[nodiscard]] bool FindSQLList(TSQLListReference *&List, const QString &RefName) const;

    QStringList SQLListNames;
    std::vector<TSQLListReference *> SQLLists; // not owned

private:
    friend class TRefer;
    struct Instance
    {
        QString name;
        TRefer *view = nullptr;
        ViewPtr<TRefer> owned; // null while its maker still holds it
    };
    [[nodiscard]] int findInstance(const QString &InstanceName) const;
    [[nodiscard]] TSQLListReference *sqlList(const QString &RefName) const; // throws "Неверная регистрация"
    void adopt(ViewPtr<TRefer> view);
    void forget(TRefer *view) noexcept;

    std::vector<Instance> m_instances;
};

// The one collector, made on first use.
[[nodiscard]] TReferenceCollector &ReferenceCollector();
// Null when none was made or it was freed already.
[[nodiscard]] TReferenceCollector *existingReferenceCollector();
// Start-up: the collector answers every grid and reference edit.
void InstallReferenceCollector();
// Before the application object goes: frees the collector and its windows.
void FreeReferenceCollector();

} // namespace views
