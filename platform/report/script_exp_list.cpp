/*
 * Keeps one process-wide list of text lines with a change counter. Each function that alters the
 * list raises the counter, so a reader can compare stamps to learn whether to read the lines
 * again.
 */
#include "platform/report/script_exp_list.h"

namespace report {

namespace {

struct ScriptExp
{
    QStringList lines;
    std::uint64_t stamp = 0;
};

ScriptExp &scriptExp()
{
    static ScriptExp list;
    return list;
}

} // namespace

const QStringList &ScriptExpList()
{
    return scriptExp().lines;
}

void AddScriptExpLine(const QString &line)
{
    scriptExp().lines.append(line);
    ++scriptExp().stamp;
}

void ClearScriptExp()
{
    scriptExp().lines.clear();
    ++scriptExp().stamp;
}

void TruncateScriptExp(qsizetype count)
{
    ScriptExp &list = scriptExp();
    if (count < 0)
        count = 0;
    if (list.lines.size() > count)
        list.lines.resize(count);
    // Raised even when the list was already short enough and no line was dropped.
    ++list.stamp;
}

std::uint64_t ScriptExpStamp()
{
    return scriptExp().stamp;
}

} // namespace report
