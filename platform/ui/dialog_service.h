#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

class WaitForm;

// The buttons of the standard message boxes, with the codes the original
// platform's boxes return (Yes is 6, No 7).
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class MessageKind { Error, Information, Warning, Confirmation, Plain };

struct MessageRequest
{
    MessageKind kind = MessageKind::Plain;
    QString caption;
    QString text;
    QList<Button> buttons;
    Button defaultButton = Button::Ok;
};

struct InputRequest
{
    QString caption;
    QString prompt;
    QString value;         // the text the box starts with
    bool password = false; // the text typed is masked
};

// The open or save file question: the filter in Qt's form
// ("Текстовые файлы (*.txt)"), the folder it opens in and the name it offers.
struct FileRequest
{
    bool save = false;
    QString caption;
    QString filter;
    QString defaultSuffix; // without the dot
    QString folder;
    QString fileName;
};

// Answers the questions instead of a user. The real one shows Qt dialogs; a
// test installs its own (ScriptedAnswerer) to answer and record.
class DialogAnswerer
{
public:
    virtual ~DialogAnswerer() = default;
    virtual Button message(const MessageRequest &request) = 0;
    // The text entered, or none when the box was cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // The chosen file's path, or none when the question was cancelled.
    virtual std::optional<QString> file(const FileRequest &) { return std::nullopt; }
    // The wait window was shown with this text (empty when hidden).
    virtual void waitChanged(const QString &) {}
};

// Every message box, input box and the wait window of the program go through
// this one service (the original's message dialogs, input query and wait
// window), so that each question can be answered in tests offscreen.
// User-interface thread only.
class DialogService
{
public:
    [[nodiscard]] static DialogService &instance();

    // Installs the answerer (not owned; nullptr restores the Qt dialogs).
    void setAnswerer(DialogAnswerer *answerer);
    [[nodiscard]] DialogAnswerer *answerer() const;

    // The parent of the boxes; the active window when unset.
    void setParentWindow(QWidget *parent);
    // The application's title, the caption of the plain boxes. Kept here and
    // not as Qt's application display name, which X11 appends to the title
    // of every window.
    void setApplicationTitle(const QString &title) { m_title = title; }
    [[nodiscard]] QString applicationTitle() const { return m_title; }

    // An error box with an OK button.
    void ErrorBox(const QString &text);
    // An information box with an OK button.
    void InfoBox(const QString &text);
    void WarningBox(const QString &text);
    // "Подтверждение", Yes and No; returns the button pressed.
    Button Confirm(const QString &text);
    // Captioned with the application's title; Yes, No and Cancel with No the
    // default; returns the button pressed (Cancel when closed).
    Button AskYesNoCancel(const QString &text);
    // A plain box with an OK button, captioned with the application's title.
    void ShowMessage(const QString &text);
    // Any other combination.
    Button MessageDlg(const QString &text, MessageKind kind, const QList<Button> &buttons,
                      Button defaultButton = Button::None);
    // The same with a caption of the caller's own.
    Button MessageBox(const QString &caption, const QString &text, MessageKind kind, const QList<Button> &buttons,
                      Button defaultButton = Button::None);

    // The input box: the text entered, or `value` unchanged when cancelled.
    QString InputBox(const QString &caption, const QString &prompt, const QString &value);
    // True and value replaced when the user confirmed.
    bool InputQuery(const QString &caption, const QString &prompt, QString &value);
    // The same with the typed text masked (access codes); the text starts empty.
    bool PasswordQuery(const QString &caption, const QString &prompt, QString &value);

    // The open and save file questions: the chosen path, or none when
    // cancelled. A save question asks before it lets an existing file go.
    std::optional<QString> AskFile(const FileRequest &request);

    // The modeless wait window: replaces a shown one; a blank message keeps
    // the default text "Подождите, пожалуйста.".
    void ShowWait(const QString &message = QString());
    void HideWait();
    // Set between ShowWait and HideWait; the main window consults it.
    [[nodiscard]] bool isWaiting() const;
    [[nodiscard]] WaitForm *waitForm() const;

private:
    DialogService() = default;
    Button ask(const MessageRequest &request);
    bool input(const InputRequest &request, QString &value);

    DialogAnswerer *m_answerer = nullptr;
    QPointer<QWidget> m_parent;
    QString m_title;
    QPointer<WaitForm> m_wait;
    bool m_waiting = false;
};

} // namespace ui
