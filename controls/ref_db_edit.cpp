/*
 * Lets a data-bound edit take its value from a reference window or a search dialog. Gaining the
 * focus resolves the window by name, and the lookup keys and the right button lead to LookUp,
 * which writes the chosen row's key into the edited record. The window and the reference data set
 * are held by pointers that become null when their objects die, so later lookups reuse them only
 * while they live.
 */
#include "controls/ref_db_edit.h"

#include "controls/ref_search.h"
#include "platform/data/data_source.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

namespace controls {

TRefDBEdit::TRefDBEdit(QWidget *parent)
    : TDBEdit(parent)
{}

TRefDBEdit::~TRefDBEdit() = default;

void TRefDBEdit::setDataSource(data::DataSource *source)
{
    m_source = source;
    TDBEdit::setDataSource(source);
}

QWidget *TRefDBEdit::findRefForm() const
{
    if (QWidget *registered = shell::GetRegisteredForm(NameRefForm))
        return registered;
    // Unnamed top-level widgets have an empty object name, so an empty name would match the first
    // of them in the scan below.
    if (NameRefForm.isEmpty())
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName().compare(NameRefForm, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

void TRefDBEdit::EnsureRefForm()
{
    // A window once found is kept while it lives, so a later change of NameRefForm does not
    // replace it.
    if (m_refForm)
        return;
    m_refForm = findRefForm();
    if (!m_refForm && !NameRefForm.isEmpty())
        throw rtl::Error(QStringLiteral("Форма ") + NameRefForm + QStringLiteral(" не найдена."));
}

data::DataSet *TRefDBEdit::refData(bool keep)
{
    if (RefDataSet)
        return RefDataSet;
    // A data set assigned by the caller wins; otherwise the window supplies it, and only with keep
    // is it remembered for later calls.
    auto *list = dynamic_cast<RefListWindow *>(m_refForm.data());
    data::DataSet *ds = list ? list->refListDataSet() : nullptr;
    if (keep)
        RefDataSet = ds;
    return ds;
}

void TRefDBEdit::LookUp(bool preferSearch)
{
    // Only the registry is asked here; the scan of top-level windows belongs to EnsureRefForm.
    if (!m_refForm)
        m_refForm = shell::GetRegisteredForm(NameRefForm);
    data::DataSet *chosen = nullptr;
    if (SrcInfoDlg && (preferSearch || !m_refForm)) {
        if (!SrcInfoDlg->Execute())
            return;
        chosen = SrcInfoDlg->SrcQuery();
    } else {
        if (!m_refForm) {
            ui::DialogService::instance().WarningBox(QStringLiteral("Нет справочника для этого поля."));
            return;
        }
        data::DataSet *edited = m_source ? m_source->dataSet() : nullptr;
        // Puts the list on the record's present choice before it opens: with "12" in cdCur, the
        // row whose cdRef is "12" is located.
        if (AddOptions & adPositRef && edited && edited->Active()) {
            data::DataSet *ref = refData(false);
            if (ref && ref->Active())
                ref->Locate(cdRef, edited->FieldByName(cdCur)->AsString());
        }
        bool handled = false;
        if (OnRefShow)
            OnRefShow(*this, m_refForm, handled);
        // A handler that sets the flag has taken over the whole choice, so nothing is written
        // here.
        if (handled)
            return;
        auto *dialog = qobject_cast<QDialog *>(m_refForm.data());
        if (!dialog || dialog->exec() != QDialog::Accepted)
            return;
        chosen = refData(true);
    }
    // Asked for again, because a dialog runs its own event loop, in which the source may have
    // changed.
    data::DataSet *edited = m_source ? m_source->dataSet() : nullptr;
    // Without a data set to read the choice from nothing is written.
    if (!chosen || !edited)
        return;
    if (!edited->isEditing())
        edited->Edit();
    edited->FieldByName(cdCur)->setAsString(chosen->FieldByName(cdRef)->AsString());
    data::Field *own = dataField().isEmpty() ? nullptr : edited->FindField(dataField());
    if (own && !own->ReadOnly() && !own->Lookup() && AddOptions & adSetInfo)
        own->setAsString(chosen->FieldByName(InfoRef)->AsString());
    // A handler replaces the automatic post; posting is then left to it.
    if (OnRefOk)
        OnRefOk(*this);
    else if (AddOptions & adAutoPost)
        edited->Post();
}

void TRefDBEdit::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (ctrl && key == Qt::Key_F3) {
        ui::guarded([this] { LookUp(false); }, this);
        event->accept();
        return;
    }
    if (!ctrl && (key == Qt::Key_F12 || (enter && AddOptions & adEnterKey))) {
        ui::guarded([this] { LookUp(true); }, this);
        event->accept();
        return;
    }
    TDBEdit::keyPressEvent(event);
}

void TRefDBEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        ui::guarded(
            [this] {
                // When this throws, LookUp is not reached.
                EnsureRefForm();
                LookUp(false);
            },
            this);
        event->accept();
        return;
    }
    TDBEdit::mousePressEvent(event);
}

void TRefDBEdit::focusInEvent(QFocusEvent *event)
{
    TDBEdit::focusInEvent(event);
    ui::guarded([this] { EnsureRefForm(); }, this);
}

} // namespace controls
