#include "platform/report/script_exp_list.h"

namespace report {

QStringList &ScriptExpList()
{
    static QStringList list;
    return list;
}

void AddScriptExpLine(const QString &line)
{
    ScriptExpList().append(line);
}

void ClearScriptExp()
{
    ScriptExpList().clear();
}

} // namespace report
