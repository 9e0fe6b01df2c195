/*
 * Turns exceptions into what the user sees, in two separate steps. guardedHandler and
 * ExceptionHook::handle reduce an exception to its message, sender name and field captions;
 * OnException then offers the message to the filters, next to the installed window, and last to
 * stderr. ExtractUserErrorText is the other step: it rewrites a database message into the user's
 * words, and the hook itself does not call it. A data::Abort is dropped before it gets to
 * OnException.
 */
#include "desk/exception_hook.h"

#include "platform/data/engine_fault.h"
#include "platform/data/error.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QObject>

#include <cstdio>

namespace shell {

namespace {

struct ConstraintText
{
    const char *name;
    const char *text;
};

// Stored messages: the two blanks after "справочнике" are as the users know them.
const ConstraintText kConstraints[] = {
    {"FK_ECONOMYSINGLELIST_DEBET", "Попытка задать для проводки ДЕБЕТ, отсутствующий в справочнике счетов"},
    {"FK_ECONOMYSINGLELIST_CREDIT", "Попытка задать для проводки КРЕДИТ, отсутствующий в справочнике счетов"},
    {"INTEG_310", "Попытка задать для проводки ДЕБЕТ. АНАЛИТ., отсутствующий в справочнике  аналитических счетов"},
    {"INTEG_311", "Попытка задать для проводки КРЕДИТ. АНАЛИТ., отсутствующий в справочнике  аналитических счетов"},
};

std::optional<QString> priceOrderKeyFilter(const QString &message)
{
    // Both texts must be present: the key's name alone could also stand in other errors.
    if (message.contains(QLatin1String("PK_PRICECATORDERLIST")) && message.contains(QLatin1String("Key violation")))
        return QStringLiteral("Нельзя заводить в одном и том же приказе две записи с одинаковыми товаром и типом цены");
    return std::nullopt;
}

// "длиннее 255 знаков", "длиннее 21 знака": the count is in the genitive.
QString charactersText(int count)
{
    // A last digit of 1 takes the singular except in 11: 21 and 101 give знака, while 11, 111 and
    // 255 give знаков.
    const bool singular = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("%1 %2").arg(count).arg(singular ? QStringLiteral("знака") : QStringLiteral("знаков"));
}

// Skips empty captions, so the result can be empty for a list that is not; captions A and B give
// «A», «B».
QString quoted(const QStringList &captions)
{
    QStringList named;
    for (const QString &caption : captions)
        if (!caption.isEmpty())
            named << QStringLiteral("«%1»").arg(caption);
    return named.join(QStringLiteral(", "));
}

// The engine's words for what a user can mend, in his terms: the fields as
// the window captions them (when the data set knew them), never the columns.
std::optional<QString> faultText(const QString &text, const QStringList &captions)
{
    const data::EngineFault fault = data::engineFaultOf(text);
    // Messages about a single field use the first caption; only the duplicate message names them
    // all.
    const QString caption = captions.isEmpty() ? QString() : captions.front();
    const QString fields = quoted(captions);
    switch (fault.kind) {
    case data::EngineFault::Kind::None:
        return std::nullopt;
    case data::EngineFault::Kind::NotNull:
        return caption.isEmpty() ? QStringLiteral("Не заполнено обязательное поле")
                                 : QStringLiteral("Не заполнено поле «%1»").arg(caption);
    case data::EngineFault::Kind::TooLong: {
        // A length of 0 or less counts as unknown. With 21 and the caption Имя the result is Поле
        // «Имя» длиннее 21 знака.
        const QString limit =
            fault.expectedLength > 0 ? charactersText(fault.expectedLength) : QStringLiteral("допустимого");
        return caption.isEmpty() ? QStringLiteral("Текст длиннее %1").arg(limit)
                                 : QStringLiteral("Поле «%1» длиннее %2").arg(caption, limit);
    }
    case data::EngineFault::Kind::MissingReference:
        return caption.isEmpty() ? QStringLiteral("Выбранного значения нет в справочнике")
                                 : QStringLiteral("Значения поля «%1» нет в справочнике").arg(caption);
    case data::EngineFault::Kind::Referenced:
        return QStringLiteral("Запись нельзя удалить или изменить: на неё ссылаются другие данные");
    case data::EngineFault::Kind::Check:
        return caption.isEmpty() ? QStringLiteral("Недопустимое значение: запись не прошла проверку базы данных")
                                 : QStringLiteral("Недопустимое значение поля «%1»").arg(caption);
    case data::EngineFault::Kind::Duplicate:
        if (fields.isEmpty())
            return QStringLiteral("Такая запись уже есть");
        return fields.contains(QLatin1Char(','))
                   ? QStringLiteral("Запись с такими значениями полей %1 уже есть").arg(fields)
                   : QStringLiteral("Запись с таким значением поля %1 уже есть").arg(fields);
    }
    return std::nullopt;
}

QString messageOf(const std::exception *e)
{
    return e ? QString::fromUtf8(e->what()) : QStringLiteral("Неизвестная ошибка");
}

QString senderNameOf(QObject *sender)
{
    return sender ? sender->objectName() : QString();
}

QStringList fieldCaptionsOf(const std::exception *e)
{
    // An error of another type, or a null pointer, gives no captions, and the texts fall back to
    // their wording without a field.
    const auto *error = dynamic_cast<const data::FieldFaultError *>(e);
    return error ? error->fieldCaptions() : QStringList();
}

// A before-event's abort cancels the operation and says nothing.
bool isSilentAbort(const std::exception *e)
{
    return dynamic_cast<const data::Abort *>(e) != nullptr;
}

// A null e stands for an exception not derived from std::exception and is reported as Неизвестная
// ошибка. Nothing may leave this noexcept function, or the program would terminate, hence the two
// catches that only write to stderr.
void guardedHandler(const std::exception *e, QObject *sender) noexcept
{
    if (isSilentAbort(e))
        return;
    try {
        ExceptionHook::instance().OnException(messageOf(e), senderNameOf(sender), fieldCaptionsOf(e));
    } catch (const std::exception &inner) {
        // The hook itself failed (out of memory, a broken window): the last
        // place left to say so.
        std::fprintf(stderr, "exception hook: %s\n", inner.what());
    } catch (...) {
        std::fputs("exception hook failed\n", stderr);
    }
}

} // namespace

QString trimControls(const QString &text)
{
    // Both scans drop characters up to code 32, so blanks, tabs and line breaks go but a no-break
    // space (160) stays. Text of nothing else gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Tries four forms in order and stops at the first that fits: a text between {* and *}, a numbered
// exception, a known constraint, an engine fault. Text that fits none stays as it was.
void ExtractUserErrorText(QString &text, const QStringList &fieldCaptions)
{
    const qsizetype open = text.indexOf(QLatin1String("{*"));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1String("*}"), open + 2);
        if (close >= 0) {
            text = text.mid(open + 2, close - open - 2);
            return;
        }
    }
    static const QString kException = QStringLiteral("General SQL error. exception");
    const qsizetype at = text.indexOf(kException);
    if (at >= 0) {
        qsizetype pos = at + kException.size();
        // The last character always stays, so a bare number is never emptied.
        const qsizetype last = text.size() - 1;
        // Skips blanks, the number and blanks again: a tail of 12 Нет товара becomes Нет товара.
        while (pos < last && text.at(pos) == QLatin1Char(' '))
            ++pos;
        while (pos < last && text.at(pos).isDigit())
            ++pos;
        while (pos < last && text.at(pos) == QLatin1Char(' '))
            ++pos;
        text = text.mid(pos);
        return;
    }
    static const QString kConstraint = QStringLiteral("constraint \"");
    const qsizetype c = text.indexOf(kConstraint);
    if (c >= 0) {
        const qsizetype start = c + kConstraint.size();
        const qsizetype stop = text.indexOf(QLatin1Char('"'), start);
        // Without a closing quote the rest of the text counts as the name. A name that
        // kConstraints lacks goes on to faultText.
        const QString name = stop >= 0 ? text.mid(start, stop - start) : text.mid(start);
        for (const ConstraintText &known : kConstraints) {
            if (name == QLatin1String(known.name)) {
                text = QString::fromUtf8(known.text);
                return;
            }
        }
    }
    if (const std::optional<QString> fault = faultText(text, fieldCaptions))
        text = *fault;
}

QString userErrorText(QString text, const QStringList &fieldCaptions)
{
    ExtractUserErrorText(text, fieldCaptions);
    return text;
}

ExceptionHook::ExceptionHook()
{
    m_filters.push_back(priceOrderKeyFilter);
}

ExceptionHook &ExceptionHook::instance()
{
    static ExceptionHook hook;
    return hook;
}

// The sink is not taken over: whoever owns it must install another or null before destroying it,
// as RunErpDesk does.
void ExceptionHook::install(ExceptionSink *next)
{
    m_next = next;
    ui::setExceptionHandler(guardedHandler);
}

void InstallExceptionHook(ExceptionSink *window)
{
    ExceptionHook::instance().install(window);
}

// Unlike guardedHandler, lets an error raised while reporting reach the caller.
void ExceptionHook::handle(const std::exception &e, QObject *sender)
{
    if (isSilentAbort(&e))
        return;
    OnException(messageOf(&e), senderNameOf(sender), fieldCaptionsOf(&e));
}

void ExceptionHook::handleUnknown(QObject *sender)
{
    OnException(messageOf(nullptr), senderNameOf(sender));
}

void ExceptionHook::OnException(const QString &message, const QString &senderName, const QStringList &fieldCaptions)
{
    for (const MessageFilter &filter : m_filters) {
        // Filters see the message before any rewriting, and the first that answers ends the
        // matter: the window is not told.
        if (const std::optional<QString> text = filter(message)) {
            ui::DialogService::instance().ShowMessage(*text);
            return;
        }
    }
    if (m_next) {
        m_next->HandleException(message, senderName, fieldCaptions);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace shell
