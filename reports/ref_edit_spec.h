#pragma once

#include "controls/kiv_ref_edit.h"

namespace reports {

// The reference edit of report dialogs and report parameter panels: a free
// reference edit whose reference is named by RefName. Its choose button may
// open a list that runs reports of its own; the report engine's global
// variables are kept across it, so the dialog being shown reads what it set.
class TRefEditSpec : public controls::TKivRefEdit
{
    Q_OBJECT

public:
    explicit TRefEditSpec(QWidget *parent = nullptr);

    [[nodiscard]] const QString &RefName() const { return ReferenceName(); }
    // A different name makes the edit ask that reference (its text looked up again).
    void SetRefName(const QString &name);

    // The globals are restored after the choice, also when it fails.
    void ButtonClick(int Button) override;
};

} // namespace reports
