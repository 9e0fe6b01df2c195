/*
 * Takes the exceptions caught around the user interface and turns them into something the user can
 * read. The installed handler passes the message and the sender's name to the one ExceptionHook,
 * which tries its filters first: a match is shown as a plain message and ends there. Anything else
 * goes to the installed sink, or to stderr if there is none. TExceptionsForm is such a sink: it
 * logs the message, then shows a shortened text with the full one behind a button.
 */
#include "shell/app/exception_hook.h"

#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/log_file.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace shell {

namespace {

// Both members point to string literals, so nothing has to be freed. The text is decoded as UTF-8
// when it is used.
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

// Answers with a replacement text when it recognises the message and with nullopt to pass it on.
// Both markers must be present, so another error naming the same key is not swallowed.
std::optional<QString> priceOrderKeyFilter(const QString &message)
{
    if (message.contains(QLatin1String("PK_PRICECATORDERLIST")) && message.contains(QLatin1String("Key violation")))
        return QStringLiteral("Нельзя заводить в одном и том же приказе две записи с одинаковыми товаром и типом цены");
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

// Being noexcept, this function would end the program if an exception left it, so a failure inside
// the hook is caught here and goes to stderr.
void guardedHandler(const std::exception *e, QObject *sender) noexcept
{
    try {
        ExceptionHook::instance().OnException(messageOf(e), senderNameOf(sender));
    } catch (const std::exception &inner) {
        // The hook itself failed (out of memory, a broken window): the last
        // place left to say so.
        std::fprintf(stderr, "exception hook: %s\n", inner.what());
    } catch (...) {
        std::fputs("exception hook failed\n", stderr);
    }
}

} // namespace

// Strips blanks and control characters, codes 0 to 32, from both ends and keeps those inside. A
// text made of nothing else becomes empty.
QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Replaces text by the part meant for the user. Three forms are tried in order: a passage marked
// {*...*}, a database exception with its number, and a known constraint name. If none fits, text
// stays as it was.
void ExtractUserErrorText(QString &text)
{
    const qsizetype open = text.indexOf(QLatin1String("{*"));
    if (open >= 0) {
        // The search starts behind the opening mark, so the star in "{*}" cannot serve both marks.
        // Without a closing mark the next forms are tried.
        const qsizetype close = text.indexOf(QLatin1String("*}"), open + 2);
        if (close >= 0) {
            text = text.mid(open + 2, close - open - 2);
            return;
        }
    }
    static const QString kException = QStringLiteral("General SQL error. exception");
    const qsizetype at = text.indexOf(kException);
    if (at >= 0) {
        // Steps over the blanks, the number and the blanks after it: "General SQL error. exception
        // 42 No stock" becomes "No stock".
        qsizetype pos = at + kException.size();
        // The last character always stays, so a bare number is never emptied.
        const qsizetype last = text.size() - 1;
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
        // If the closing quote is missing, the rest of the text is taken as the name.
        const QString name = stop >= 0 ? text.mid(start, stop - start) : text.mid(start);
        for (const ConstraintText &known : kConstraints) {
            if (name == QLatin1String(known.name)) {
                text = QString::fromUtf8(known.text);
                return;
            }
        }
    }
}

// Works on its own copy, so the caller keeps the full message for the details view.
QString userErrorText(QString text)
{
    ExtractUserErrorText(text);
    return text;
}

ExceptionHook::ExceptionHook()
{
    // Filters run in the order they are added, and the first one that answers wins.
    m_filters.push_back(priceOrderKeyFilter);
}

ExceptionHook &ExceptionHook::instance()
{
    static ExceptionHook hook;
    return hook;
}

// The sink is kept as a plain pointer and is not deleted here, so it must outlive its use or be
// replaced by another install. It is stored before the handler is registered, so the handler finds
// it from the first exception on.
void ExceptionHook::install(ExceptionSink *next)
{
    m_next = next;
    ui::setExceptionHandler(guardedHandler);
}

void InstallExceptionHook(ExceptionSink *window)
{
    ExceptionHook::instance().install(window);
}

void ExceptionHook::handle(const std::exception &e, QObject *sender)
{
    OnException(messageOf(&e), senderNameOf(sender));
}

void ExceptionHook::handleUnknown(QObject *sender)
{
    OnException(messageOf(nullptr), senderNameOf(sender));
}

void ExceptionHook::OnException(const QString &message, const QString &senderName)
{
    for (const MessageFilter &filter : m_filters) {
        if (const std::optional<QString> text = filter(message)) {
            // A filtered message stops here and does not reach the sink, so TExceptionsForm
            // neither logs nor shows it.
            ui::DialogService::instance().ShowMessage(*text);
            return;
        }
    }
    if (m_next) {
        m_next->HandleException(message, senderName);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

TExceptionsForm::TExceptionsForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptionsForm"));
    setWindowTitle(QStringLiteral("Неверное действие или ошибка"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto makeMemo = [this](const char *name) {
        auto *memo = new QPlainTextEdit(this);
        memo->setObjectName(QLatin1String(name));
        memo->setReadOnly(true);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setFocusPolicy(Qt::NoFocus);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setBackgroundRole(QPalette::Window);
        // Paints the text area in the window's own colour, so the read-only memo looks like a
        // label rather than an input field.
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        memo->setPalette(palette);
        return memo;
    };
    Memo1 = makeMemo("Memo1");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Подробнее >>"));
    Memo2 = makeMemo("Memo2");
    Memo2->setVisible(false);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    layout->addWidget(Memo2);
    layout->addWidget(OkBtn, 0, Qt::AlignRight);
    resize(420, 200);

    // The click runs inside ui::guarded, so that an exception from it is not left to unwind
    // through Qt's signal code.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { SpeedButton1Click(); }, this); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Held as a callable so that the way the window is run can be exchanged; this default blocks
    // until the user closes it.
    m_runModal = [](TExceptionsForm &form) { form.exec(); };
}

void TExceptionsForm::HandleException(const QString &message, const QString &senderName)
{
    const QString text = trimControls(message);
    try {
        // Where it arose is for whoever reads the log, not for the user.
        WriteLog(senderName.isEmpty() ? text : text + QStringLiteral("\r\n") + senderName);
    } catch (const std::exception &e) {
        // The window must still appear; the failure is told once, not at
        // every exception.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "log not written: %s\n", e.what());
        }
    }
    // This test stands after the logging, so such a message is still written to the log but opens
    // no window.
    if (!text.isEmpty() && text.toUpper().contains(QLatin1String("ACCESS VIOLATION")))
        return;
    // The details memo gets the whole message and the upper one the shortened text.
    Memo2->setPlainText(text);
    Memo1->setPlainText(userErrorText(text));
    ui::DialogService::instance().HideWait();
    // Qt keeps override cursors on a stack and each restore removes one, so the loop runs until
    // none is left; otherwise a busy cursor could stay over the dialog.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    m_runModal(*this);
}

void TExceptionsForm::SpeedButton1Click()
{
    // isHidden reports the memo's own state, whereas isVisible would also be false while the
    // dialog itself is not shown.
    Memo2->setVisible(Memo2->isHidden());
    SpeedButton1->setText(Memo2->isHidden() ? QStringLiteral("Подробнее >>") : QStringLiteral("Скрыть <<"));
    QWidget *bottom = !Memo2->isHidden() ? static_cast<QWidget *>(Memo2) : static_cast<QWidget *>(OkBtn);
    // Applies the changed layout at once; without this the geometry read below would still be the
    // one from before the memo was switched.
    if (layout())
        layout()->activate();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get a height, and 2
    // more pixels are left as a margin: a bottom of 199 gives a height of 202.
    resize(width(), bottom->geometry().bottom() + 1 + 2);
}

void TExceptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog each time it is shown. On an available area of 1920 by 1040 at the
    // origin, a 420 by 200 dialog moves to (959 - 209, 519 - 99), that is (750, 420).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace shell
