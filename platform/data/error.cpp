/*
 * Turns a failed database operation into an exception whose user text is composed once, at
 * construction, and kept. The tests for the error's kind read the stored engine codes rather than
 * that text, while constraintName searches the finished text.
 */
#include "platform/data/error.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace data {
namespace {

// Engine codes named here rather than through ibase.h, which this public
// layer keeps away from its includers.
constexpr long CodeNoDup = 335544349L;              // isc_no_dup
constexpr long CodeUniqueKeyViolation = 335544665L; // isc_unique_key_violation
constexpr long CodeLockConflict = 335544345L;       // isc_lock_conflict
constexpr long CodeUpdateConflict = 335544451L;     // isc_update_conflict
constexpr long CodeDeadlock = 335544336L;           // isc_deadlock

} // namespace

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{}

// The order matters: the base class is built from info before it is moved into m_info. After the
// move info is spent, so m_message is read back from the finished what() text.
Error::Error(EngineInfo info)
    : std::runtime_error(userText(info).toStdString())
    , m_info(std::move(info))
    , m_message(QString::fromStdString(std::runtime_error::what()))
{}

QString Error::userText(const EngineInfo &info)
{
    // Tested first, so a database exception keeps this form whatever codes come with it. Number 7
    // with message "Stop" gives "General SQL error. exception 7 Stop"; the engine lines are left
    // to details().
    if (info.exceptionNumber != 0)
        return QStringLiteral("General SQL error. exception %1 %2")
            .arg(info.exceptionNumber)
            .arg(info.exceptionMessage);
    const QString lines = QStringList(info.lines.begin(), info.lines.end()).join(QLatin1Char('\n'));
    const bool keyViolation = std::any_of(info.engineCodes.begin(), info.engineCodes.end(),
                                          [](long c) { return c == CodeUniqueKeyViolation || c == CodeNoDup; });
    // Comes before the lock test: an error carrying both kinds of code reads as a key violation,
    // though isLockConflict() is true for it as well.
    if (keyViolation)
        return QStringLiteral("Key violation.\n") + lines;
    const bool lockConflict = std::any_of(info.engineCodes.begin(), info.engineCodes.end(), [](long c) {
        return c == CodeLockConflict || c == CodeUpdateConflict || c == CodeDeadlock;
    });
    if (lockConflict) // the user sees the marked text; the engine's lines go to the log
        return QStringLiteral("General SQL error.\n{*") + lockConflictText() + QStringLiteral("*}\n") + lines;
    return QStringLiteral("General SQL error.\n") + lines;
}

QString Error::lockConflictText()
{
    return QStringLiteral("Запись сейчас изменяет другой пользователь. Повторите действие позже.");
}

bool Error::hasEngineCode(long code) const
{
    return std::find(m_info.engineCodes.begin(), m_info.engineCodes.end(), code) != m_info.engineCodes.end();
}

bool Error::isKeyViolation() const
{
    return hasEngineCode(CodeUniqueKeyViolation) || hasEngineCode(CodeNoDup);
}

bool Error::isLockConflict() const
{
    return hasEngineCode(CodeLockConflict) || hasEngineCode(CodeUpdateConflict) || hasEngineCode(CodeDeadlock);
}

QString Error::constraintName() const
{
    // Captures what stands between the quotes: constraint "PK_A" on table "T" gives PK_A. The
    // pattern is static, so it is compiled only once.
    static const QRegularExpression pattern(QStringLiteral("constraint \"([^\"]*)\""));
    const auto match = pattern.match(m_message);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString Error::details() const
{
    // An error of this layer has no engine lines, so its own message stands in.
    if (m_info.lines.empty())
        return m_message;
    return QStringList(m_info.lines.begin(), m_info.lines.end()).join(QLatin1Char('\n'));
}

void abortSilently()
{
    throw Abort();
}

} // namespace data
