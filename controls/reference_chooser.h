#pragma once

#include <QString>

namespace controls {

class TobContext;

// What reference edits and grid reference columns ask of the references,
// by reference name, with the asker's parameter context (null for none).
// The reference collector of the views implements it; start-up installs it
// as the default every control uses (controls cannot call up into views).
// A name that is not registered changes none of the var arguments.
class ReferenceChooser
{
public:
    virtual ~ReferenceChooser() = default;
    // The text of a key.
    virtual void GetValue(const QString &RefName, int cdVal, QString &Val, bool &Accept, TobContext *Context) = 0;
    // Lets the user choose, starting at the given key and text; RefKind
    // names the window kept for the next choice of the same asker.
    virtual void InputValue(const QString &RefName, const QString &RefKind, int &cdVal, QString &Val, bool &Accept,
                            TobContext *Context) = 0;
    // The reference's empty value.
    virtual void ZeroValue(const QString &RefName, int &cdVal, QString &Val, bool &Accept, TobContext *Context) = 0;
    // Frees the window kept under RefName + "_" + RefKind.
    virtual void ReleaseInstance(const QString &InstanceName) = 0;

    // The chooser of controls that were given none; null until installed.
    [[nodiscard]] static ReferenceChooser *defaultChooser();
    static void setDefaultChooser(ReferenceChooser *chooser);
};

} // namespace controls
