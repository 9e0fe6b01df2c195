/*
 * Converts between plain text and files of scrambled lines, both ways, for update scripts and for
 * a run log. Text becomes Windows-1251 bytes first and is scrambled line by line, so a reader can
 * split a file at its line feeds and unscramble each piece alone. Both writers keep to one byte
 * limit per line: the script writer refuses a longer line, while the log writer cuts it up. Both
 * write through QSaveFile, so the new content takes its place only at commit.
 */
#include "updater/scrambled_text.h"

#include "core/code_page.h"
#include "updater/string_scrambler_seam.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

namespace updater {
namespace {

constexpr int LogLineMinimum = 1000;
// Counted in Windows-1251 bytes before scrambling, so one per character.
constexpr std::size_t ScramblerLimit = 10000;

// An empty line is blank, and so is one of spaces, tabs, a carriage return or other control bytes.
bool isBlankLine(const QByteArray &line)
{
    for (const char c : line) {
        // Where char is signed, Cyrillic bytes are negative; without the cast a line of Russian
        // letters would pass for blank.
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

} // namespace

std::string toWin1251(const QString &text)
{
    // The one 1251 table of core: a character 1251 lacks becomes "?".
    return core::utf8ToWin1251(text.toStdString());
}

QString fromWin1251(const std::string &bytes)
{
    return QString::fromStdString(core::win1251ToUtf8(bytes));
}

std::optional<std::string> readScrambledTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::string text;
    // A file that ends in a line feed gives one more, empty piece: two scrambled lines come back
    // as two lines and an empty one.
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

// Every line is checked and scrambled in memory before the output is opened, so a refused line
// leaves an old scrambled file untouched.
bool scrambleTextFile(const QString &plainFile, const QString &scrambledFile, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(plainFile);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось прочитать \"%1\": %2").arg(plainFile, in.errorString()));
    const QByteArray bytes = in.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens while this QString is built, so hasError can be asked only afterwards.
    // One invalid sequence anywhere makes the whole file count as Windows-1251 bytes.
    const QString text = utf8.decode(bytes);
    const bool isUtf8 = !utf8.hasError();

    QByteArray out;
    // In valid UTF-8 the byte of a line feed is never part of another character, so index i means
    // the same line in lines and in textLines.
    const QList<QByteArray> lines = bytes.split('\n');
    const QStringList textLines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The last line break ends the file; it starts no empty line.
        if (i == lines.size() - 1 && lines.at(i).isEmpty())
            break;
        QByteArray line = lines.at(i);
        if (isUtf8) {
            QString plain = textLines.value(i);
            if (plain.endsWith(QLatin1Char('\r')))
                plain.chop(1);
            // Whole code points are checked, since one beyond 16 bits is two units in a QString.
            // The check must come before toWin1251, which would quietly write "?" instead.
            const std::u32string chars = plain.toStdU32String();
            for (const char32_t c : chars)
                if (core::win1251ByteOf(c) < 0)
                    return fail(QStringLiteral("Строка %1: символ, которого нет в кодировке Windows-1251").arg(i + 1));
            line = QByteArray::fromStdString(toWin1251(plain));
        } else if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Measured after the conversion: 6000 Cyrillic letters take 12000 bytes in UTF-8 but pass
        // here as 6000.
        if (static_cast<std::size_t>(line.size()) > ScramblerLimit)
            return fail(QStringLiteral("Строка %1 длиннее %2 байт").arg(i + 1).arg(ScramblerLimit));
        if (!isBlankLine(line))
            out += QByteArray::fromStdString(
                EncodeString(std::string_view(line.constData(), static_cast<std::size_t>(line.size())), 0));
        // Blank lines get their line break too, which keeps the line numbers;
        // readScrambledTextFile drops the carriage return.
        out += "\r\n";
    }
    QSaveFile file(scrambledFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return fail(QStringLiteral("Не удалось записать \"%1\": %2").arg(scrambledFile, file.errorString()));
    return true;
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
    // The mask belongs to the whole process, so it is put back right after the open, before the
    // result is looked at.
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
        // The body runs before the test, so an empty entry still gets its line. An entry of 25000
        // bytes becomes parts of 10000, 10000 and 5000; one of exactly 10000 stays whole.
        do {
            const std::string part = bytes.substr(pos, ScramblerLimit);
            const std::string line = EncodeString(part, LogLineMinimum) + "\n";
            // The result is not needed here: QSaveFile remembers a failed write and commit then
            // returns false.
            file.write(line.data(), static_cast<qint64>(line.size()));
            pos += ScramblerLimit;
        } while (pos < bytes.size());
    };
    for (const QString &entry : entries)
        writeEntry(toWin1251(entry));
    // The line break is scrambled together with the time, so both come back as one entry.
    writeEntry("\r\n" + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // By now the new log is in place, so false from here means it was written but its mode could
    // not be set.
    if (!QFile::setPermissions(fileName, ownerOnly)) {
        if (error)
            *error = QStringLiteral("не удалось закрыть журнал от других пользователей");
        return false;
    }
    return true;
}

std::optional<QStringList> readScrambledLog(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList entries;
    // The line feed after the last entry leaves an empty piece, which is skipped. No carriage
    // return needs cutting, as writeScrambledLog ends its lines with a line feed alone.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!isBlankLine(line))
            entries << fromWin1251(
                DecodeString(std::string_view(line.constData(), static_cast<std::size_t>(line.size()))));
    }
    return entries;
}

} // namespace updater
