#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace updater {

// A numbered database script of an update folder: "N.upd" is the ordinary
// script of version N, "N_SIGN.upd" the exclusive one for installations whose
// customer identifier holds SIGN.
struct ScriptName
{
    QString fileName;
    int number = 0;
    QString sign;
};

// The name cut at its first "." and split at its first "_"; nullopt when the
// part before them is no decimal integer.
[[nodiscard]] std::optional<ScriptName> parseScriptName(const QString &fileName);

// The scripts in the order they apply: by number, the ordinary script before
// the exclusive ones of the same number, those by name; names differing only
// in letter case count once. A name that is no script name throws
// std::runtime_error naming it.
[[nodiscard]] std::vector<ScriptName> orderScripts(const QStringList &fileNames);

} // namespace updater
