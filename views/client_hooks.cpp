/*
 * Keeps three callbacks in one function-local store, so that windows can ask for a firm, a period
 * start or a filter editor without knowing who provides them. The Set functions replace a
 * callback, and the asking functions call it or answer "none" when it is empty.
 */
#include "views/client_hooks.h"

namespace views {

namespace {

struct Hooks
{
    FirmChooser firmChooser;
    PeriodStartSource periodStart;
    FilterTableEditor filterTableEditor;
};

Hooks &hooks()
{
    // Built on first use, so a setter may run even during static initialisation.
    static Hooks self;
    return self;
}

} // namespace

void SetFirmChooser(FirmChooser chooser)
{
    hooks().firmChooser = std::move(chooser);
}

bool HasFirmChooser()
{
    return static_cast<bool>(hooks().firmChooser);
}

std::optional<ChosenFirm> ChooseFirm(int currentFirm, QWidget *parent)
{
    if (!hooks().firmChooser)
        return std::nullopt;
    return hooks().firmChooser(currentFirm, parent);
}

void SetPeriodStartSource(PeriodStartSource source)
{
    hooks().periodStart = std::move(source);
}

std::optional<QDate> PeriodStart()
{
    if (!hooks().periodStart)
        return std::nullopt;
    return hooks().periodStart();
}

void SetFilterTableEditor(FilterTableEditor editor)
{
    hooks().filterTableEditor = std::move(editor);
}

bool HasFilterTableEditor()
{
    return static_cast<bool>(hooks().filterTableEditor);
}

bool EditFilterTable(const QString &tableName, QWidget *parent)
{
    // False means either no editor or nothing saved; HasFilterTableEditor tells the two apart.
    return hooks().filterTableEditor && hooks().filterTableEditor(tableName, parent);
}

} // namespace views
