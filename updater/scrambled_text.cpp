#include "updater/scrambled_text.h"

#include "updater/string_scrambler_seam.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

#include <sys/stat.h>

namespace updater {
namespace {

constexpr int LogLineMinimum = 1000;
constexpr std::size_t ScramblerLimit = 10000;

QTextCodec *win1251()
{
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

bool isBlankLine(const QByteArray &line)
{
    for (const char c : line) {
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

} // namespace

std::string toWin1251(const QString &text)
{
    return win1251()->fromUnicode(text).toStdString();
}

QString fromWin1251(const std::string &bytes)
{
    return win1251()->toUnicode(bytes.data(), static_cast<int>(bytes.size()));
}

std::optional<std::string> readScrambledTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::string text;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) // files written on Windows end their lines with CR LF
            line.chop(1);
        // A blank line stays an empty line, so that the line an error names is the file's line.
        if (isBlankLine(line)) {
            text += '\n';
            continue;
        }
        text += DecodeString(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        text += '\n';
    }
    return text;
}

// The log holds the failing statements of the database's scripts: only its
// owner reads it. A new file is made owner-only from the start, and an old one
// is narrowed first, since the replacement takes the old file's mode.
bool writeScrambledLog(const QString &fileName, const QStringList &entries, const QDateTime &now, QString *error)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFileInfo::exists(fileName))
        QFile::setPermissions(fileName, ownerOnly);
    QSaveFile file(fileName);
    const mode_t previousMask = ::umask(077);
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(previousMask);
    if (!opened) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const auto writeEntry = [&file](const std::string &bytes) {
        std::size_t pos = 0;
        do {
            const std::string part = bytes.substr(pos, ScramblerLimit);
            const std::string line = EncodeString(part, LogLineMinimum) + "\n";
            file.write(line.data(), static_cast<qint64>(line.size()));
            pos += ScramblerLimit;
        } while (pos < bytes.size());
    };
    for (const QString &entry : entries)
        writeEntry(toWin1251(entry));
    writeEntry("\r\n" + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!QFile::setPermissions(fileName, ownerOnly)) {
        if (error)
            *error = QStringLiteral("не удалось закрыть журнал от других пользователей");
        return false;
    }
    return true;
}

} // namespace updater
