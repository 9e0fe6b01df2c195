/*
 * Answers field lookups from the current record position, whatever the letter case of the name;
 * other names leave value untouched.
 */
#include "platform/report/user_data_set.h"

namespace report {

UserDataSet::UserDataSet(Module *module)
    : Component(ComponentKind::UserDataSet, module)
{}

bool UserDataSet::fieldValue(const QString &name, QVariant &value) const
{
    if (name.compare(QLatin1String("RecNo"), Qt::CaseInsensitive) != 0)
        return false;
    value = m_position;
    return true;
}

} // namespace report
