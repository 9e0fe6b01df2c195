#include "views/view.h"

#include "controls/xml_node.h"
#include "core/code_page.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/log_file.h"
#include "shell/services/sql_utils.h"
#include "views/form_placement.h"
#include "views/view_form.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace views {

namespace {

// Tells the log what a recovery swallowed; the log itself failing leaves
// only stderr.
void logSwallowed(const char *where) noexcept
{
    QString what = QStringLiteral("неизвестная ошибка");
    try {
        throw;
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    try {
        shell::WriteLog(QStringLiteral("%1: %2").arg(QLatin1String(where), what));
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", where, what.toLocal8Bit().constData());
    }
}

// Never matched to an open twin.
constexpr int kUniqueID = -10000;

const QString kFormNode = QStringLiteral("FORM");

std::unique_ptr<controls::XmlNode> emptyState()
{
    return std::make_unique<controls::XmlNode>(QStringLiteral("ROOT"));
}

// The blob store keeps text; the stored XML is Windows-1251 with its
// declaration, as the layouts have always been written.
QString storedText(const controls::XmlNode &node)
{
    const QByteArray bytes = node.toXml();
    return QString::fromStdString(
        core::win1251ToUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QByteArray storedBytes(const QString &text)
{
    return QByteArray::fromStdString(core::utf8ToWin1251(text.toStdString()));
}

QVariant viewPayload(const TView *view)
{
    // An identity only: the receiver never reads or frees the view.
    return QVariant::fromValue(reinterpret_cast<quintptr>(view));
}

} // namespace

void ViewDeleter::operator()(TView *view) const noexcept
{
    if (!view)
        return;
    view->destroy();
    delete view;
}

TView::TView(Token, const QString &params)
    : m_stateXML(emptyState())
{
    m_params.SetText(params);
    m_id = m_params.GetValue(QStringLiteral("ID")).toInt(); // a missing ID reads as 0
}

TView::~TView()
{
    // Reached without ViewDeleter only from a descendant's own delete: the
    // base part of destruction still runs.
    destroy();
}

void TView::completeCreate()
{
    findTwin();
    if (shell::StoreVars)
        m_context.Assign(*shell::StoreVars);
    loadStoredState();
}

void TView::findTwin()
{
    m_alreadyOpen = false;
    if (m_id == kUniqueID || (m_id == 0 && shell::ShiftPressed()))
        return;
    const QList<QObject *> forms = ui::ViewFormList::instance().forms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        auto *form = qobject_cast<TViewForm *>(*it);
        if (!form) {
            // a plain window in the list: only its modality counts
            const auto *widget = qobject_cast<QWidget *>(*it);
            if (widget && widget->isModal())
                break;
            continue;
        }
        // A window shown once and hidden since (a closed modal window its
        // caller still holds, a resident reference between two choices) is
        // not on the screen: neither a twin to focus nor a modal window in
        // front. One not shown yet is still a twin.
        if (!form->FirstShowPending() && form->isHidden())
            continue;
        if (form->Modal())
            break; // windows behind a modal one are not considered
        TView *twin = form->View();
        if (!twin || twin == this || twin->m_destroying || twin->ViewName() != ViewName() || twin->ID() != m_id)
            continue;
        m_alreadyOpen = true;
        static const shell::TStoreVars noContext;
        const shell::TStoreVars &current = shell::StoreVars ? *shell::StoreVars : noContext;
        if (m_id != 0 || twin->Context().SameContext(current)) {
            form->m_focusPending = !form->FirstShowPending();
        } else {
            const QString question =
                QStringLiteral("Текущая фирма/подразделение и/или период работы были изменены!!! Открыть \"")
                + twin->ViewName() + QStringLiteral("\" в новом окне?");
            if (ui::DialogService::instance().Confirm(question) == ui::Button::Yes) {
                m_alreadyOpen = false;
                twin->Context().Assign(current);
            } else {
                form->m_focusPending = !form->FirstShowPending();
            }
        }
        break;
    }
}

void TView::loadStoredState()
{
    m_stateRead = true;
    const QString name = ViewName();
    if (name.isEmpty())
        return;
    try {
        const QString text = shell::KivMementoList().Load(name);
        std::unique_ptr<controls::XmlNode> loaded;
        if (!text.isEmpty())
            loaded = controls::XmlNode::fromXml(storedBytes(text));
        m_stateXML = loaded ? std::move(loaded) : emptyState();
        LoadState(*m_stateXML);
    } catch (...) {
        // an unreadable state is no reason to refuse the window: start afresh
        logSwallowed("view state not read");
        m_stateXML = emptyState();
    }
}

void TView::storeState() noexcept
{
    // A view that failed before its state was read must not overwrite the
    // stored one with nothing.
    if (!m_stateRead)
        return;
    QString name;
    try {
        name = ViewName();
        if (name.isEmpty())
            return;
        SaveState(*m_stateXML);
        shell::KivMementoList().Store(name, storedText(*m_stateXML));
    } catch (...) {
        // the next opening starts from defaults rather than from a half-written state
        logSwallowed("view state not stored");
        try {
            if (!name.isEmpty())
                shell::KivMementoList().Store(name, QString());
        } catch (...) {
            logSwallowed("view state not cleared");
        }
    }
}

void TView::destroy() noexcept
{
    if (m_destroying)
        return;
    m_destroying = true;
    storeState();
    if (TViewForm *form = m_form.data(); form && !form->Destroying())
        delete form; // the view owns a form it has not handed over; a form that owns the view is going already
    m_form.clear();
}

TViewForm *TView::Form() const
{
    return m_form.data();
}

bool TView::HasResidentForm() const
{
    return m_resident && !m_form.isNull();
}

void TView::SetSaved(bool Value)
{
    if (m_saved != Value)
        m_saved = Value;
}

controls::XmlNode &TView::GetFormNode()
{
    return *m_stateXML->findOrAdd(kFormNode);
}

void TView::SetValueFromField(const data::DataSet &DataSet, const QString &FieldName)
{
    const data::Field *field = DataSet.FieldByName(FieldName);
    if (!field->IsNull()) {
        m_values.SetValue(FieldName, rtl::Variant::fromQVariant(field->Value()));
        return;
    }
    switch (field->DataType()) {
    case data::FieldType::String:
    case data::FieldType::Memo:
    case data::FieldType::Date:
    case data::FieldType::Time:
    case data::FieldType::DateTime:
        m_values.SetValue(FieldName, QString());
        break;
    default:
        m_values.SetValue(FieldName, 0);
        break;
    }
}

QString TView::ViewName() const
{
    return {};
}

int TView::HelpContext() const
{
    return 0;
}

void TView::StoreSelection() {}
void TView::GetProperty(const QString &, rtl::Variant &) {}
void TView::SetProperty(const QString &, const rtl::Variant &) {}
void TView::LoadState(controls::XmlNode &) {}
void TView::SaveState(controls::XmlNode &) {}

std::unique_ptr<TViewForm> TView::FormClass()
{
    throw rtl::Error(QStringLiteral("Abstract method called: TView.FormClass"));
}

bool TView::CreateForm(bool SelectMode)
{
    if (m_alreadyOpen && !SelectMode) {
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyFocusTwin, viewPayload(this));
        return false;
    }
    bool cancel = false;
    if (!m_form) {
        try {
            std::unique_ptr<TViewForm> made = FormClass();
            if (!made)
                throw rtl::Error(QStringLiteral("Abstract method called: TView.FormClass"));
            // From here until Show hands the view over, this view owns the form.
            TViewForm *form = made.release();
            m_form = form;
            form->m_view = this;
            form->m_designCaption = form->windowTitle();
            try {
                form->LoadSettings(GetFormNode());
            } catch (...) {
                // a stored layout that does not fit leaves the design layout
                logSwallowed("window layout not applied");
            }
            form->SetSelectMode(SelectMode);
            form->Init(SelectMode, cancel);
            form->MarkDataUnchanged();
        } catch (...) {
            if (!SelectMode && m_form) {
                TViewForm *form = m_form.data();
                m_form.clear();
                delete form;
            }
            throw;
        }
    }
    return m_form && !cancel;
}

void TView::CloseForm()
{
    if (m_form)
        m_form->close();
}

void TView::FocusForm()
{
    if (!m_form)
        return;
    if (m_form->isMinimized())
        m_form->showNormal();
    m_form->raise();
    m_form->activateWindow();
}

void TView::showModeless()
{
    TViewForm *form = m_form.data();
    form->PlaceForShow();
    form->show();
    // A plain window is not kept above its owner by the window manager: it
    // opens on top and takes the keyboard.
    form->raise();
    form->activateWindow();
    shell::PostToControl(ui::mainWindow(), ui::WM_VIEWNOTIFY, kNotifyShown, ui::windowPayload(form));
}

bool TView::Show(ViewPtr<TView> view)
{
    if (!view)
        return false;
    bool ready = true;
    if (view->HasResidentForm())
        view->m_form->SetSelectMode(false);
    else
        ready = view->CreateForm(false); // on a throw, `view` frees itself (and its form) on the way out
    if (!ready)
        return false; // a twin took the focus, or Init cancelled: freed here
    TViewForm *form = view->m_form.data();
    form->m_ownsView = true;
    form->m_ownedView = std::move(view);
    try {
        form->m_view->showModeless();
    } catch (...) {
        delete form; // and with it the view it owns now
        throw;
    }
    return true;
}

int TView::ShowModal()
{
    if (HasResidentForm()) {
        m_form->m_modal = true;
        m_form->SetSelectMode(false);
    } else {
        if (!CreateForm(false))
            return 0;
        m_form->m_modal = true;
    }
    const QPointer<TViewForm> form = m_form;
    const int result = form->execModal();
    if (form) {
        try {
            form->SaveSettings(GetFormNode());
        } catch (...) {
            // the layout is a convenience; the result stands
            logSwallowed("window layout not saved");
        }
    }
    return result;
}

bool TView::Execute()
{
    bool ready = true;
    if (HasResidentForm())
        m_form->SetSelectMode(true);
    else
        ready = CreateForm(true);
    if (m_form)
        m_form->m_modal = true;
    if (!ready)
        return false;
    const int result = m_form->execModal();
    if (result == 1)
        StoreSelection();
    return result == 1;
}

void TView::FitFormToScreen(bool BelowMainWindow)
{
    if (!m_form)
        return;
    // Below the main window means the free area below its panels.
    if (BelowMainWindow) {
        const PlacementRule rule = PlacementRuleFor(*m_form, ui::mainWindow());
        if (rule.screen.isValid() && m_form->frameGeometry().top() < rule.freeTop)
            m_form->move(m_form->frameGeometry().left(), rule.freeTop);
    }
    PlaceWindow(*m_form, true, false);
}

void TView::CheckFormBounds()
{
    if (m_form)
        PlaceWindow(*m_form, true, false);
}

} // namespace views
