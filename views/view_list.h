#pragma once

#include "views/refer.h"

namespace views {

// The view of a list window: a reference whose list returns, after it is
// reopened, to the row with the same key (KeyFieldName).
class TViewList : public TRefer
{
public:
    using TRefer::TRefer;

    [[nodiscard]] const QString &KeyFieldName() const { return m_keyFieldName; }
    void SetKeyFieldName(const QString &name) { m_keyFieldName = name; }

private:
    QString m_keyFieldName;
};

} // namespace views
