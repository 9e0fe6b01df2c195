/*
 * Gives report dialogs a reference edit whose key, text and reference name scripts can use even
 * when no widget exists. The fields hold the state until makeWidget hands it to a TRefEditSpec;
 * from then on captureWidget copies key and text back before they are read. Lookups go through
 * m_chooser, which forwards them to the default chooser together with the context named by this
 * control. That context is found and evaluated anew for each lookup, so its values follow the
 * dialog's other controls.
 */
#include "reports/fr_ref_edit.h"

#include "controls/ob_context.h"
#include "platform/report/dialog_page.h"
#include "platform/report/function_call.h"
#include "platform/report/report.h"
#include "platform/report/report_object.h"
#include "platform/report/value.h"
#include "reports/fr_context.h"
#include "reports/ref_edit_spec.h"

#include <QLabel>

namespace reports {

namespace {

TobFRContext *contextIn(const report::DialogPage *page, const QString &name)
{
    if (!page)
        return nullptr;
    return dynamic_cast<TobFRContext *>(page->findControl(name));
}

} // namespace

TobFRRefEdit::TobFRRefEdit()
    : report::DialogControl(QString::fromLatin1(kClassName))
{
    setGeometry(QRect(0, 0, 201, 21));
}

TobFRRefEdit::~TobFRRefEdit()
{
    // The edit asks through this control's chooser until it goes.
    delete widget();
}

// Null while no widget exists; the setters use this to choose between driving the edit and
// updating the fields themselves.
TRefEditSpec *TobFRRefEdit::edit() const
{
    return qobject_cast<TRefEditSpec *>(widget());
}

int TobFRRefEdit::Key() const
{
    captureWidget();
    return m_key;
}

QString TobFRRefEdit::Text() const
{
    captureWidget();
    return m_text;
}

TobFRContext *TobFRRefEdit::FindContext() const
{
    // A plain name is sought on this control's own page. A dotted one is split at the first dot:
    // Main.ctx means control ctx on page Main. The first page of that name decides, so the result
    // is null when it holds no such context.
    const QString name = m_contextName.trimmed();
    if (name.isEmpty())
        return nullptr;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return contextIn(ownerPage(), name);
    const QString pageName = name.left(dot);
    const QString contextName = name.mid(dot + 1);
    if (const report::Report *owner = ownerReport())
        for (const auto &page : owner->dialogs())
            if (page->name.compare(pageName, Qt::CaseInsensitive) == 0)
                return contextIn(page.get(), contextName);
    return nullptr;
}

controls::TobContext *TobFRRefEdit::ContextChooser::context() const
{
    TobFRContext *found = m_edit.FindContext();
    // Refreshed runs the context's expressions here, at the moment of the lookup, so an error in
    // one of them surfaces in the chooser call that asked for it.
    return found ? &found->Refreshed() : nullptr;
}

void TobFRRefEdit::ContextChooser::GetValue(const QString &RefName, int cdVal, QString &Val, bool &Accept,
                                            controls::TobContext *)
{
    // The context argument passed in is ignored in favour of the one this control names. Without a
    // default chooser nothing is evaluated, and Val and Accept stay as the caller set them.
    if (controls::ReferenceChooser *chooser = defaultChooser())
        chooser->GetValue(RefName, cdVal, Val, Accept, context());
}

void TobFRRefEdit::ContextChooser::InputValue(const QString &RefName, const QString &RefKind, int &cdVal, QString &Val,
                                              bool &Accept, controls::TobContext *)
{
    if (controls::ReferenceChooser *chooser = defaultChooser())
        chooser->InputValue(RefName, RefKind, cdVal, Val, Accept, context());
}

void TobFRRefEdit::ContextChooser::ZeroValue(const QString &RefName, int &cdVal, QString &Val, bool &Accept,
                                             controls::TobContext *)
{
    if (controls::ReferenceChooser *chooser = defaultChooser())
        chooser->ZeroValue(RefName, cdVal, Val, Accept, context());
}

void TobFRRefEdit::ContextChooser::ReleaseInstance(const QString &InstanceName)
{
    if (controls::ReferenceChooser *chooser = defaultChooser())
        chooser->ReleaseInstance(InstanceName);
}

void TobFRRefEdit::lookUp()
{
    // Stands in for the edit's own lookup while there is no widget. With no reference name there
    // is nothing to ask, and the old text stays.
    if (m_refName.isEmpty())
        return;
    bool accept = true;
    QString text = m_text;
    // The null context is harmless because m_chooser supplies its own. The answer goes to a local
    // copy, so a refused lookup leaves m_text unchanged.
    m_chooser.GetValue(m_refName, m_key, text, accept, nullptr);
    if (accept)
        m_text = text;
}

QVariant TobFRRefEdit::property(const QString &name) const
{
    captureWidget();
    if (report::isProperty(name, "cdVal"))
        return qlonglong(m_key);
    if (report::isProperty(name, "RefName"))
        return m_refName;
    if (report::isProperty(name, "Context")) {
        const TobFRContext *context = FindContext();
        // A context that can't be found reads back under the name that was set, so the setting
        // isn't lost when the page or control is absent.
        if (!context)
            return m_contextName.trimmed().isEmpty() ? QString() : m_contextName;
        // The page prefix is added only when the context sits on another page: ctx on Main reads
        // as ctx from Main itself and as Main.ctx from elsewhere.
        if (context->ownerPage() != ownerPage() && context->ownerPage())
            return context->ownerPage()->name + QLatin1Char('.') + context->name();
        return context->name();
    }
    if (report::isProperty(name, "Caption"))
        return m_caption;
    return report::DialogControl::property(name);
}

bool TobFRRefEdit::setProperty(const QString &name, const QVariant &value)
{
    captureWidget();
    if (report::isProperty(name, "cdVal")) {
        const int key = int(report::toInteger(value));
        if (TRefEditSpec *e = edit()) {
            e->SetKey(key);
            // The edit has its own text for the new key, so both are read back to keep the fields
            // in step with it.
            captureWidget();
        } else {
            m_key = key;
            lookUp();
        }
        return true;
    }
    if (report::isProperty(name, "RefName")) {
        const QString refName = report::toText(value);
        // Setting the same reference again is accepted without a second lookup.
        if (refName == m_refName)
            return true;
        m_refName = refName;
        if (TRefEditSpec *e = edit()) {
            e->SetRefName(refName);
            captureWidget();
        } else {
            lookUp();
        }
        return true;
    }
    if (report::isProperty(name, "Context")) {
        // Only the name is stored, and FindContext resolves it at each use, so the context may be
        // created after this edit.
        m_contextName = report::toText(value).trimmed();
        return true;
    }
    if (report::isProperty(name, "Caption")) {
        const QString caption = report::toText(value);
        // Texts beginning with the Latin T are the designer's class names, not captions.
        if (caption.startsWith(QLatin1Char('T')))
            return true;
        m_caption = caption;
        if (TRefEditSpec *e = edit())
            e->SetCaption(caption);
        return true;
    }
    if (report::isProperty(name, "Enabled")) {
        // Kept in the field too, so that an edit made later starts in the same state.
        m_enabled = report::toBool(value);
        if (TRefEditSpec *e = edit())
            e->SetEnabled(m_enabled);
        return true;
    }
    return report::DialogControl::setProperty(name, value);
}

QStringList TobFRRefEdit::propertyNames() const
{
    // The reference before the key, so that a body read back looks the key up in it.
    return report::DialogControl::propertyNames() << QStringLiteral("RefName") << QStringLiteral("Context")
                                                  << QStringLiteral("cdVal") << QStringLiteral("Caption");
}

bool TobFRRefEdit::callMethod(const QString &method, const report::FunctionCall &call, QVariant &result)
{
    if (method.compare(QLatin1String("VAL"), Qt::CaseInsensitive) == 0) {
        result = Text();
        return true;
    }
    return report::DialogControl::callMethod(method, call, result);
}

void TobFRRefEdit::captureWidget() const
{
    // Without a widget the fields already hold the current state and are left alone.
    if (const TRefEditSpec *e = edit()) {
        m_key = e->Key();
        m_text = e->Text();
    }
}

QWidget *TobFRRefEdit::makeWidget(QWidget *parent, const std::function<void(const QString &event)> &fire)
{
    auto *e = new TRefEditSpec(parent);
    // The edit keeps a pointer to this control's member, so it must not outlive the control; the
    // destructor deletes it for that reason.
    e->setReferenceChooser(&m_chooser);
    e->SetCaption(m_caption);
    // Built for showing: the reference of RefName and the key's text from it.
    e->SetValue(m_key, m_text);
    e->SetRefName(m_refName);
    e->RefreshText();
    e->SetEnabled(m_enabled);
    // Attached last, so none of the setup calls above reaches the script as a change by the user.
    e->OnChange = [fire](controls::TKivCustomRefEdit &) { fire(QStringLiteral("OnChange")); };
    return e;
}

} // namespace reports
