#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Program text to and from the bytes of files and peers in the Windows (1251)
// and DOS (866) Cyrillic code pages; 866 goes through the fixed tables of
// core/code_page.h, as the exchange files expect. A character 1251 lacks
// becomes "?".
namespace shell {

[[nodiscard]] QByteArray toWin1251(const QString &text);
[[nodiscard]] QString fromWin1251(QByteArrayView bytes);
[[nodiscard]] QByteArray toDos866(const QString &text);
[[nodiscard]] QString fromDos866(QByteArrayView bytes);

} // namespace shell
