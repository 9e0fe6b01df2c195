#include "reports/ref_edit_spec.h"

#include "platform/report/variables.h"

namespace reports {

TRefEditSpec::TRefEditSpec(QWidget *parent)
    : controls::TKivRefEdit(parent)
{}

void TRefEditSpec::SetRefName(const QString &name)
{
    if (name != ReferenceName())
        SetReferenceName(name);
}

void TRefEditSpec::ButtonClick(int Button)
{
    // The engine's only state a nested report changes is its global variables.
    const report::GlobalVariablesGuard globals;
    controls::TKivRefEdit::ButtonClick(Button);
}

} // namespace reports
