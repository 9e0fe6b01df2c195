#pragma once

#include "views/view.h"

#include <QString>

namespace controls {
class TobContext;
}

namespace views {

// What the reference collector needs of an SQL list registered as a
// reference: its name and kind, the flag telling it was asked without a
// context, its three answers (its handlers, or its defaults when it has
// none) and a view showing it. The SQL list component implements it.
class TSQLListReference
{
public:
    virtual ~TSQLListReference() = default;

    [[nodiscard]] virtual QString ReferenceName() const = 0;
    [[nodiscard]] virtual QString ReferenceKind() const = 0;
    virtual void SetReferenceKind(const QString &kind) = 0;
    virtual void SetAskedWithoutContext(bool value) = 0;

    virtual void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context) = 0;
    virtual void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) = 0;
    virtual void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) = 0;

    // A new view of the list under a unique identifier, for a menu.
    [[nodiscard]] virtual ViewPtr<TView> CreateView() = 0;
};

} // namespace views
