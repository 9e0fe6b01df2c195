/*
 * Questions to the user are packed into request structs and answered either by the installed
 * answerer or by a QtAnswerer built on the stack for that one question. Message boxes funnel
 * through MessageBox, which fills in missing buttons, or through AskYesNoCancel, and both end in
 * ask; text questions end in input, and file questions are handled by AskFile itself. The service
 * also owns the pointer to the wait window, which ask and input hide while a question is open.
 * ShowWait and HideWait replace and delete that window and tell the answerer about each change.
 */
#include "platform/ui/dialog_service.h"

#include "platform/ui/wait_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace ui {

namespace {

// Plain leaves the switch and takes the application's title as it is at the moment of the call, so
// it is empty until setApplicationTitle has been called.
QString captionOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Ошибка");
    case MessageKind::Information:
        return QStringLiteral("Информация");
    case MessageKind::Warning:
        return QStringLiteral("Предупреждение");
    case MessageKind::Confirmation:
        return QStringLiteral("Подтверждение");
    case MessageKind::Plain:
        break;
    }
    return DialogService::instance().applicationTitle();
}

QString buttonText(Button b)
{
    switch (b) {
    case Button::Ok:
        return QStringLiteral("ОК");
    case Button::Cancel:
        return QStringLiteral("Отмена");
    case Button::Abort:
        return QStringLiteral("Прервать");
    case Button::Retry:
        return QStringLiteral("Повторить");
    case Button::Ignore:
        return QStringLiteral("Пропустить");
    case Button::Yes:
        return QStringLiteral("Да");
    case Button::No:
        return QStringLiteral("Нет");
    case Button::None:
        break;
    }
    return {};
}

// The role only tells Qt how to place and treat the button. Several buttons share one (Ok, Yes and
// Retry all accept), so the answer is never read back from it.
QMessageBox::ButtonRole roleOf(Button b)
{
    switch (b) {
    case Button::Ok:
    case Button::Yes:
    case Button::Retry:
        return QMessageBox::AcceptRole;
    case Button::No:
        return QMessageBox::NoRole;
    case Button::Cancel:
    case Button::Abort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// Room for a caption in a window's title bar: its text, the window's icon
// and the three buttons beside it.
int captionWidth(const QWidget &window, const QString &caption)
{
    QFont font = window.font();
    font.setBold(true); // title bars commonly draw their text bold
    // With a text 200 pixels wide and a title bar 30 high this gives 200 + 4 * 30 = 320.
    return QFontMetrics(font).horizontalAdvance(caption) + 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

// The Esc key and the window's close button: Cancel when offered, else No,
// else the only button.
Button escapeButton(const QList<Button> &buttons)
{
    // The order of this list decides, not the order of the buttons: Yes, No, Cancel gives Cancel;
    // Yes, No gives No; Abort, Retry, Ignore gives Abort.
    for (const Button b : {Button::Cancel, Button::No, Button::Abort, Button::Ok})
        if (buttons.contains(b))
            return b;
    // Reached when none of the four is offered: Retry, Ignore gives Retry.
    return buttons.isEmpty() ? Button::None : buttons.first();
}

class QtAnswerer final : public DialogAnswerer
{
public:
    explicit QtAnswerer(QWidget *parent)
        : m_parent(parent)
    {}
    // The window asked from takes the keyboard back when the box goes:
    // without a window manager nothing else hands it over.
    ~QtAnswerer() override
    {
        // The box is a local of the method that showed it, so it is already gone here. A modal
        // window still open that is not the parent's own keeps the keyboard.
        const QWidget *modal = QApplication::activeModalWidget();
        if (m_parent && m_parent->isVisible() && (!modal || modal == m_parent->window()))
            m_parent->window()->activateWindow();
    }

    Button message(const MessageRequest &request) override
    {
        QMessageBox box(m_parent);
        box.setWindowTitle(request.caption);
        box.setText(request.text);
        switch (request.kind) {
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageKind::Plain:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        // Pairs each widget with its code, since neither the role nor the text leads back to a
        // Button.
        QList<QPair<QAbstractButton *, Button>> map;
        for (const Button b : request.buttons) {
            QPushButton *button = box.addButton(buttonText(b), roleOf(b));
            map.append({button, b});
            // A default that is not among the buttons matches nothing here, and the choice is then
            // left to Qt.
            if (b == request.defaultButton)
                box.setDefaultButton(button);
            if (b == escapeButton(request.buttons))
                box.setEscapeButton(button);
        }
        // The box sizes itself to its text; a caption wider than that would
        // be elided by the window manager.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addItem(
                new QSpacerItem(captionWidth(box, request.caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
        // The result of exec is not used: for buttons added with a text of their own it does not
        // identify the Button, so the clicked widget is looked up instead.
        box.exec();
        for (const auto &[widget, b] : map)
            if (box.clickedButton() == widget)
                return b;
        // No listed button was clicked, so the box counts as closed with Esc.
        return escapeButton(request.buttons);
    }

    std::optional<QString> input(const InputRequest &request) override
    {
        QInputDialog dialog(m_parent);
        dialog.setWindowTitle(request.caption);
        dialog.setLabelText(request.prompt);
        dialog.setTextValue(request.value);
        if (request.password)
            dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(buttonText(Button::Ok));
        dialog.setCancelButtonText(buttonText(Button::Cancel));
        // The box is as narrow as its prompt, and the window manager elides a
        // caption wider than the box in the middle ("Сторн...вание").
        // The box's layout fixes its size from its controls: the edit is
        // the one to widen.
        if (auto *edit = dialog.findChild<QLineEdit *>())
            edit->setMinimumWidth(std::max(edit->minimumWidth(), captionWidth(dialog, request.caption)));
        // None means cancelled; an empty text confirmed with OK comes back as an empty string,
        // which is a different answer.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> file(const FileRequest &request) override
    {
        QFileDialog dialog(m_parent, request.caption, request.folder, request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save may name a file that does not exist yet, while an open must pick one that does.
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Added by Qt to a name typed without a suffix: "report" with "txt" becomes "report.txt".
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        // The second test keeps constFirst below from being called on an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

private:
    QPointer<QWidget> m_parent;
};

} // namespace

DialogService &DialogService::instance()
{
    static DialogService service;
    return service;
}

void DialogService::setAnswerer(DialogAnswerer *answerer)
{
    // Only the pointer is kept, so the answerer has to be taken out with nullptr before it is
    // destroyed.
    m_answerer = answerer;
}

DialogAnswerer *DialogService::answerer() const
{
    return m_answerer;
}

void DialogService::setParentWindow(QWidget *parent)
{
    // Held by a QPointer: once the parent is destroyed, the boxes fall back to the active window.
    m_parent = parent;
}

namespace {

// A question asked while the wait window is up would sit under it: the
// window steps aside for the question and comes back after it.
class WaitAside
{
public:
    // Remembers whether this very object did the hiding. With nested questions the inner one finds
    // the window hidden already and leaves it so, and the outer one brings it back.
    explicit WaitAside(WaitForm *wait)
        : m_wait(wait)
        , m_hidden(wait && wait->isVisible())
    {
        if (m_hidden)
            m_wait->hide();
    }
    ~WaitAside()
    {
        // HideWait may have deleted the window during the question; the pointer is null then and
        // there is nothing to bring back.
        if (m_hidden && m_wait)
            m_wait->show();
    }
    // A copy would show the window again at its own end, while the question may still be open.
    WaitAside(const WaitAside &) = delete;
    WaitAside &operator=(const WaitAside &) = delete;

private:
    QPointer<WaitForm> m_wait;
    bool m_hidden;
};

} // namespace

Button DialogService::ask(const MessageRequest &request)
{
    // Declared before the box's answerer and so destroyed after it: the box goes and the keyboard
    // returns before the wait window reappears.
    const WaitAside aside(m_wait.data());
    if (m_answerer)
        return m_answerer->message(request);
    // A fresh one per question: boxes may nest, and each follows the current parent.
    QtAnswerer qt(m_parent ? m_parent.data() : QApplication::activeWindow());
    return qt.message(request);
}

Button DialogService::MessageDlg(const QString &text, MessageKind kind, const QList<Button> &buttons,
                                 Button defaultButton)
{
    return MessageBox(captionOf(kind), text, kind, buttons, defaultButton);
}

Button DialogService::MessageBox(const QString &caption, const QString &text, MessageKind kind,
                                 const QList<Button> &buttons, Button defaultButton)
{
    MessageRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    // The list must not be empty from here on, as the next line may take its first button.
    request.buttons = buttons.isEmpty() ? QList<Button>{Button::Ok} : buttons;
    // No default given means the first button: Retry, Cancel gets Retry.
    request.defaultButton = defaultButton == Button::None ? request.buttons.first() : defaultButton;
    return ask(request);
}

void DialogService::ErrorBox(const QString &text)
{
    MessageDlg(text, MessageKind::Error, {Button::Ok});
}

void DialogService::InfoBox(const QString &text)
{
    MessageDlg(text, MessageKind::Information, {Button::Ok});
}

void DialogService::WarningBox(const QString &text)
{
    MessageDlg(text, MessageKind::Warning, {Button::Ok});
}

Button DialogService::Confirm(const QString &text)
{
    // With no default passed, Enter answers Yes, while Esc gives No through escapeButton.
    return MessageDlg(text, MessageKind::Confirmation, {Button::Yes, Button::No});
}

// Fills the request directly because MessageDlg would take the caption from the kind; here the
// kind only selects the question icon.
Button DialogService::AskYesNoCancel(const QString &text)
{
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.caption = m_title;
    request.text = text;
    request.buttons = {Button::Yes, Button::No, Button::Cancel};
    request.defaultButton = Button::No;
    return ask(request);
}

void DialogService::ShowMessage(const QString &text)
{
    MessageDlg(text, MessageKind::Plain, {Button::Ok});
}

QString DialogService::InputBox(const QString &caption, const QString &prompt, const QString &value)
{
    QString result = value;
    // The returned flag is dropped, so the caller cannot tell a cancelled box from a text
    // confirmed unchanged.
    InputQuery(caption, prompt, result);
    return result;
}

bool DialogService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return input(InputRequest{caption, prompt, value, false}, value);
}

bool DialogService::PasswordQuery(const QString &caption, const QString &prompt, QString &value)
{
    // Whatever value holds is not passed to the box; it is overwritten on confirmation and kept on
    // cancel.
    return input(InputRequest{caption, prompt, QString(), true}, value);
}

bool DialogService::input(const InputRequest &request, QString &value)
{
    std::optional<QString> entered;
    const WaitAside aside(m_wait.data());
    if (m_answerer) {
        entered = m_answerer->input(request);
    } else {
        QtAnswerer qt(m_parent ? m_parent.data() : QApplication::activeWindow());
        entered = qt.input(request);
    }
    // Tests whether there is an answer, not whether it has text: an empty string confirmed with OK
    // still replaces value and returns true.
    if (!entered)
        return false;
    value = *entered;
    return true;
}

std::optional<QString> DialogService::AskFile(const FileRequest &request)
{
    // An answerer that does not override file gives none, which reads as cancelled.
    if (m_answerer)
        return m_answerer->file(request);
    QtAnswerer qt(m_parent ? m_parent.data() : QApplication::activeWindow());
    return qt.file(request);
}

void DialogService::ShowWait(const QString &message)
{
    // Deletes the previous window first, so an answerer sees "A", an empty text, then "B" when two
    // waits follow each other.
    HideWait();
    m_wait = new WaitForm(m_parent);
    if (!message.trimmed().isEmpty())
        m_wait->setMessage(message);
    m_waiting = true;
    // Reports the label's text, not the argument, so a blank message arrives as the default text.
    if (m_answerer)
        m_answerer->waitChanged(m_wait->message());
    m_wait->show();
    m_wait->repaint(); // paint now: the caller keeps the event loop busy
}

void DialogService::HideWait()
{
    // Deleting the window clears the pointer, so a second call in a row reports nothing to the
    // answerer.
    if (m_wait) {
        // Not deleteLater: a caller that never returns to the event loop
        // would otherwise keep the window on screen.
        delete m_wait.data();
        if (m_answerer)
            m_answerer->waitChanged(QString());
    }
    // Outside the test, so the flag is also cleared when the window has already gone with its
    // parent.
    m_waiting = false;
}

bool DialogService::isWaiting() const
{
    return m_waiting;
}

WaitForm *DialogService::waitForm() const
{
    // Null when no wait window exists; a pointer obtained here dies with the next ShowWait or
    // HideWait.
    return m_wait.data();
}

} // namespace ui
