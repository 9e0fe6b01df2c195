/*
 * Implements a flat tool-bar button that can drive a data set. A click runs the caller's handler
 * and, when a data source is set, one data-set action. In the other direction, the data link
 * reports changes of the data set, and the enabling rules turn them into the button's enabled or
 * down state. A hidden button skips these reports, so the state is worked out again when it is
 * shown. The picture is handled apart from this, by a helper that prefers an image list and falls
 * back to a named glyph.
 */
#include "controls/ob_speed_button.h"

#include "controls/glyphs.h"
#include "controls/image_list.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace controls {

namespace {

// The group the edit toggle puts itself in, so that two on one parent are
// never down together.
constexpr int kEditSpeedGroup = 999;

} // namespace

// --- glyph parameters

TobGlyphParams::TobGlyphParams(TobSpeedButton *button)
    : m_button(button)
{}

void TobGlyphParams::SetBmpName(const QString &name)
{
    if (name == m_bmpName)
        return;
    // The name is stored even while a list supplies the picture, so the fallback is ready when the
    // list goes or has no picture at the index.
    m_bmpName = name;
    if (!m_imageList && m_button)
        LoadBmpGlyph();
}

void TobGlyphParams::LoadBmpGlyph()
{
    const QString name = m_bmpName.trimmed();
    if (name.isEmpty() || !m_button)
        return;
    m_button->setGlyph(glyphByName(name));
}

void TobGlyphParams::SetImageList(TImageList *list)
{
    // Ends the watch on the previous list. Otherwise the later destruction of a list no longer
    // used here would clear the new one.
    if (m_imageList)
        QObject::disconnect(m_imageList, &QObject::destroyed, m_button, nullptr);
    m_imageList = list;
    // A null list leaves the present picture on the button; the named glyph is not reloaded.
    if (!list)
        return;
    QObject::connect(list, &QObject::destroyed, m_button, [this] { ui::guarded([this] { listDestroyed(); }); });
    copyFromList();
}

void TobGlyphParams::SetImageNum(int index)
{
    // The index is not range-checked here; one that yields no picture ends in the named glyph.
    m_imageNum = index;
    if (m_imageList)
        copyFromList();
}

void TobGlyphParams::copyFromList()
{
    // Callers make sure that m_imageList is set before coming here.
    const QPixmap picture = m_imageList->image(m_imageNum);
    if (picture.isNull()) {
        LoadBmpGlyph(); // a bad index or an empty list
        return;
    }
    m_button->setGlyph(picture);
}

void TobGlyphParams::listDestroyed()
{
    m_imageList = nullptr;
    LoadBmpGlyph();
}

// --- data link

bool TobSPDataLink::listening() const
{
    // isHidden reads the button's own hidden flag, not that of its ancestors, so a button on a
    // window that is not shown yet can still follow the data.
    return m_owner && m_owner->button() && !m_owner->button()->isHidden();
}

void TobSPDataLink::activeChanged()
{
    if (listening())
        m_owner->UpdateEnabled();
}

void TobSPDataLink::dataSetChanged()
{
    if (listening())
        m_owner->UpdateEnabled();
}

void TobSPDataLink::editingChanged()
{
    if (listening())
        m_owner->editingChanged();
}

// --- data-aware part

TobDataAware::TobDataAware(TobSpeedButton *button)
    : m_button(button)
{}

TobDataAware::~TobDataAware() = default;

void TobDataAware::SetDataSource(data::DataSource *source)
{
    // Clearing the source leaves the enabled state as it last was.
    m_link.setDataSource(source);
    if (source && !m_button->isHidden())
        UpdateEnabled();
}

void TobDataAware::SetAction(TobSBAction action)
{
    if (action == m_action)
        return;
    m_action = action;
    if (action == TobSBAction::sbaEditSpeed) {
        // The group must be set before SetDown, which returns at once for group 0. AllowAllUp lets
        // a second click raise the toggle and so end the edit.
        m_button->SetAllowAllUp(true);
        m_button->SetGroupIndex(kEditSpeedGroup);
        m_button->SetDown(m_link.editing());
    }
}

void TobDataAware::UpdateEnabled()
{
    data::DataSet *ds = m_link.dataSet();
    if (!DataSource() || !ds)
        return;
    const bool active = m_link.active();
    // An inactive data set makes this false, and so disables the button for every action. On an
    // active, modifiable set that is at both Bof and Eof, the moves and Delete are disabled while
    // Insert and Append stay enabled.
    const bool base = active && ds->CanModify();
    bool value = base;
    switch (m_action) {
    case TobSBAction::sbaFirst:
    case TobSBAction::sbaPrior:
        value = active && !ds->Bof();
        break;
    case TobSBAction::sbaNext:
    case TobSBAction::sbaLast:
        value = active && !ds->Eof();
        break;
    case TobSBAction::sbaEdit:
        value = base && !m_link.editing();
        break;
    case TobSBAction::sbaPost:
    case TobSBAction::sbaCancel:
        value = base && m_link.editing();
        break;
    case TobSBAction::sbaDelete:
        value = base && !(ds->Bof() && ds->Eof());
        break;
    case TobSBAction::sbaEditSpeed:
        m_button->SetDown(m_link.editing());
        break;
    case TobSBAction::sbaRefresh:
        value = active; // a journal no one edits is reread too
        break;
    case TobSBAction::sbaInsert:
    case TobSBAction::sbaAppend:
        break;
    }
    m_button->setEnabled(value);
}

void TobDataAware::editingChanged()
{
    if (auto *query = qobject_cast<TKivQuery *>(m_link.dataSet())) {
        // Incremental search keeps the cells read-only; editing the record
        // opens them while it lasts.
        for (TKivDBGrid *grid : query->Grids()) {
            // Grids without incremental search keep their own dgEditing setting; for the others
            // only that one bit changes.
            if (!grid->IncSearch())
                continue;
            const int options = m_link.editing() ? grid->Options() | dgEditing : grid->Options() & ~dgEditing;
            grid->SetOptions(options);
            grid->viewport()->update();
        }
    }
    UpdateEnabled();
}

void TobDataAware::perform()
{
    data::DataSet *ds = m_link.dataSet();
    if (!ds)
        return;
    switch (m_action) {
    case TobSBAction::sbaFirst:
        ds->First();
        break;
    case TobSBAction::sbaPrior:
        ds->Prior();
        break;
    case TobSBAction::sbaNext:
        ds->Next();
        break;
    case TobSBAction::sbaLast:
        ds->Last();
        break;
    case TobSBAction::sbaInsert:
        ds->Insert();
        break;
    case TobSBAction::sbaEdit:
        ds->Edit();
        break;
    case TobSBAction::sbaPost:
        ds->Post();
        break;
    case TobSBAction::sbaRefresh:
        // The first field's name is handed over for the locate, so a data set without fields is
        // not refreshed.
        if (ds->FieldCount() > 0)
            shell::ReopenAndLocate(*ds, ds->Fields(0)->FieldName());
        break;
    case TobSBAction::sbaDelete:
        // The question is asked only with m_confirmDelete set, and any answer but Yes keeps the
        // record.
        if (!m_confirmDelete
            || ui::DialogService::instance().MessageBox(
                   QStringLiteral("Подтверждение действия"), QStringLiteral("Удалить запись?"),
                   ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
                   == ui::Button::Yes)
            ds->Delete();
        break;
    case TobSBAction::sbaCancel: {
        // The grids cancel as they do on the user's Escape; a data set no
        // grid shows is cancelled directly.
        const auto *query = qobject_cast<TKivQuery *>(ds);
        const std::vector<TKivDBGrid *> grids = query ? query->Grids() : std::vector<TKivDBGrid *>();
        for (TKivDBGrid *grid : grids) {
            // Each grid gets a fresh event, so the accepted state left by one grid does not reach
            // the next.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(grid, &escape);
        }
        if (grids.empty() && ds->isEditing())
            ds->Cancel();
        break;
    }
    case TobSBAction::sbaEditSpeed:
        // Qt changes the check state before it emits clicked, so Down() is already the new state
        // here: down starts the edit, up posts it.
        if (m_button->Down())
            ds->Edit();
        else if (ds->isEditing())
            ds->Post();
        break;
    case TobSBAction::sbaAppend:
        ds->Append();
        break;
    }
}

// --- button

TobSpeedButton::TobSpeedButton(QWidget *parent)
    : QToolButton(parent)
    , m_dataAware(std::make_unique<TobDataAware>(this))
    , m_glyphParams(std::make_unique<TobGlyphParams>(this))
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    resize(23, 22);
    // Click may throw, and exceptions must not pass through Qt's signal delivery, so it runs under
    // the guard.
    connect(this, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { Click(); }, this); });
}

TobSpeedButton::~TobSpeedButton()
{
    // The link must not reach a half-destroyed button.
    m_dataAware->SetDataSource(nullptr);
}

void TobSpeedButton::SetGroupIndex(int index)
{
    // Zero means no group: the button stops being checkable and Qt drops its checked state.
    m_groupIndex = index;
    setCheckable(index != 0);
}

void TobSpeedButton::SetDown(bool down)
{
    if (m_groupIndex == 0)
        return;
    // setChecked emits no clicked signal, so raising the others, or following the data set through
    // UpdateEnabled, performs no data-set action.
    if (down && parentWidget()) {
        for (auto *other : parentWidget()->findChildren<TobSpeedButton *>(Qt::FindDirectChildrenOnly))
            if (other != this && other->m_groupIndex == m_groupIndex)
                other->setChecked(false);
    }
    setChecked(down);
}

void TobSpeedButton::nextCheckState()
{
    // Down stays down unless the group may be all up.
    if (!isChecked())
        SetDown(true);
    else if (m_allowAllUp)
        setChecked(false);
}

void TobSpeedButton::setGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    setIcon(QIcon(glyph));
    // A null glyph clears the icon but keeps the last icon size.
    if (!glyph.isNull())
        setIconSize(glyph.size());
}

void TobSpeedButton::Click()
{
    if (m_onClickBefore && OnClick)
        OnClick();
    if (m_dataAware->DataSource() && m_doDBAction)
        m_dataAware->perform();
    if (!m_onClickBefore && OnClick)
        OnClick();
}

void TobSpeedButton::setVisible(bool visible)
{
    // Read before the base call, which changes the hidden flag.
    const bool showing = visible && isHidden();
    QToolButton::setVisible(visible);
    // A hidden button ignored the data events; it catches up when shown.
    if (showing && m_dataAware->DataSource())
        m_dataAware->UpdateEnabled();
}

} // namespace controls
