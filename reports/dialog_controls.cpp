/*
 * Maps the report dialog controls' class names to factories, so the engine can build a control
 * from the name it finds in a report body.
 */
#include "reports/dialog_controls.h"

#include "platform/report/control_registry.h"
#include "reports/fr_context.h"
#include "reports/fr_date_edit_control.h"
#include "reports/fr_ref_edit.h"

namespace reports {

void RegisterReportDialogControls()
{
    // The key is the class's own kClassName, and the factory returns a new object that the caller
    // owns.
    report::ControlRegistry::registerClass(QString::fromLatin1(TobFRRefEdit::kClassName),
                                           [] { return std::make_unique<TobFRRefEdit>(); });
    report::ControlRegistry::registerClass(QString::fromLatin1(TobFRContext::kClassName),
                                           [] { return std::make_unique<TobFRContext>(); });
    report::ControlRegistry::registerClass(QString::fromLatin1(TfrCustomDateEditControl::kClassName),
                                           [] { return std::make_unique<TfrCustomDateEditControl>(); });
}

} // namespace reports
