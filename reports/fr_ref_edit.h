#pragma once

#include "controls/reference_chooser.h"
#include "platform/report/dialog_control.h"

#include <QPointer>

namespace reports {

class TRefEditSpec;
class TobFRContext;

// The reference edit of report dialogs ("frRefEdit"): cdVal (the key, its
// text looked up through the reference RefName), RefName, Context (an
// "frContext" of the same page, "Page.Name" of another), Enabled and Caption
// (a text beginning with the Latin capital T is ignored); VAL() gives the
// text shown. While its dialog is shown it drives a TRefEditSpec.
class TobFRRefEdit final : public report::DialogControl
{
public:
    static constexpr char kClassName[] = "frRefEdit";

    TobFRRefEdit();
    ~TobFRRefEdit() override;

    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    [[nodiscard]] QStringList propertyNames() const override;
    bool callMethod(const QString &method, const report::FunctionCall &call, QVariant &result) override;
    void captureWidget() const override;

    [[nodiscard]] int Key() const;
    [[nodiscard]] QString Text() const;
    // The context the Context name stands for, null when it names none.
    [[nodiscard]] TobFRContext *FindContext() const;

protected:
    QWidget *makeWidget(QWidget *parent, const std::function<void(const QString &event)> &fire) override;

private:
    // Asks the program's references with the named context's values
    // evaluated at that moment.
    class ContextChooser final : public controls::ReferenceChooser
    {
    public:
        explicit ContextChooser(const TobFRRefEdit &edit)
            : m_edit(edit)
        {}
        void GetValue(const QString &RefName, int cdVal, QString &Val, bool &Accept,
                      controls::TobContext *Context) override;
        void InputValue(const QString &RefName, const QString &RefKind, int &cdVal, QString &Val, bool &Accept,
                        controls::TobContext *Context) override;
        void ZeroValue(const QString &RefName, int &cdVal, QString &Val, bool &Accept,
                       controls::TobContext *Context) override;
        void ReleaseInstance(const QString &InstanceName) override;

    private:
        [[nodiscard]] controls::TobContext *context() const;
        const TobFRRefEdit &m_edit;
    };

    void lookUp();
    [[nodiscard]] TRefEditSpec *edit() const;

    mutable int m_key = 0;
    mutable QString m_text;
    QString m_refName;
    QString m_contextName;
    QString m_caption;
    ContextChooser m_chooser{*this};
};

} // namespace reports
