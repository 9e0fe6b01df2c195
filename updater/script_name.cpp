/*
 * Turns script file names into a number and a sign and sorts them into the order in which they
 * apply. Any name without a number ends orderScripts with an exception, so a caller never gets a
 * partial list.
 */
#include "updater/script_name.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace updater {

std::optional<ScriptName> parseScriptName(const QString &fileName)
{
    // "12_AB.upd" is cut to "12_AB" and gives number 12 and sign "AB"; "12.upd" leaves the sign
    // empty.
    QString base = fileName.section(QLatin1Char('.'), 0, 0);
    ScriptName name;
    name.fileName = fileName;
    const qsizetype underscore = base.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        name.sign = base.mid(underscore + 1);
        base.truncate(underscore);
    }
    bool ok = false;
    // A number too large for int fails here as well.
    name.number = base.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return name;
}

std::vector<ScriptName> orderScripts(const QStringList &fileNames)
{
    std::vector<ScriptName> scripts;
    QSet<QString> seen;
    for (const QString &fileName : fileNames) {
        const QString key = fileName.toCaseFolded();
        // The first spelling is the one kept.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        auto name = parseScriptName(fileName);
        if (!name)
            throw std::runtime_error(
                QStringLiteral("Неверное имя файла обновления \"%1\": нет номера версии").arg(fileName).toStdString());
        scripts.push_back(std::move(*name));
    }
    // Numbers compare as integers, not as text: 10_B, 9_A, 10 and 10_A come out as 9_A, 10, 10_A,
    // 10_B.
    std::sort(scripts.begin(), scripts.end(), [](const ScriptName &a, const ScriptName &b) {
        if (a.number != b.number)
            return a.number < b.number;
        if (a.sign.isEmpty() != b.sign.isEmpty())
            return a.sign.isEmpty();
        return a.fileName.compare(b.fileName, Qt::CaseInsensitive) < 0;
    });
    return scripts;
}

} // namespace updater
