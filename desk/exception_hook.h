#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// The end of every exception that escapes an event handler: first the table
// of message filters, which turns a few known database errors into plain
// messages, then the exception window, which logs the message and shows the
// user's part of it.
namespace shell {

// The text the user sees of a message: the part between "{*" and "*}", the
// text of a database exception, a known constraint's message, an engine
// fault a user can mend (a required field left empty, a text too long, a
// reference or key violation) in Russian naming the fields' captions, else
// the whole.
void ExtractUserErrorText(QString &text, const QStringList &fieldCaptions = {});
[[nodiscard]] QString userErrorText(QString text, const QStringList &fieldCaptions = {});

// Blanks and control characters removed at both ends.
[[nodiscard]] QString trimControls(const QString &text);

// Where the hook hands what no filter took (the exception window).
class ExceptionSink
{
public:
    virtual ~ExceptionSink() = default;
    // fieldCaptions: those of the fields an engine fault concerns, when the
    // data set that failed knew them (data::FieldFaultError).
    virtual void HandleException(const QString &message, const QString &senderName,
                                 const QStringList &fieldCaptions) = 0;
};

// A filter gives the text of a plain message box when it applies.
using MessageFilter = std::function<std::optional<QString>(const QString &message)>;

// The hook on the application's exception event (the original's TExObj).
class ExceptionHook
{
public:
    [[nodiscard]] static ExceptionHook &instance();

    // InstallExceptionHook: the sink that was in place is called for what no
    // filter takes; the hook also becomes the handler of ui::guarded.
    void install(ExceptionSink *next);
    [[nodiscard]] ExceptionSink *next() const { return m_next; }

    void handle(const std::exception &e, QObject *sender = nullptr);
    void handleUnknown(QObject *sender = nullptr);
    void OnException(const QString &message, const QString &senderName = QString(),
                     const QStringList &fieldCaptions = {});

    [[nodiscard]] const std::vector<MessageFilter> &filters() const { return m_filters; }

private:
    ExceptionHook();
    std::vector<MessageFilter> m_filters;
    ExceptionSink *m_next = nullptr;
};

void InstallExceptionHook(ExceptionSink *window);

} // namespace shell
