/*
 * Plays the user's part in dialogs: a test queues answers beforehand, and a question takes the
 * front answer of the queue for its kind. Buttons, texts and file paths have separate queues, so
 * order matters only within one kind. Questions are recorded before an answer is looked up, so the
 * unanswered ones are in the records as well.
 */
#include "tests/support/scripted_answerer.h"

namespace ui {

ScriptedAnswerer::ScriptedAnswerer()
    : m_previous(DialogService::instance().answerer())
{
    DialogService::instance().setAnswerer(this);
}

ScriptedAnswerer::~ScriptedAnswerer()
{
    // An answerer installed later stays in place; restoring m_previous would push it out.
    if (DialogService::instance().answerer() == this)
        DialogService::instance().setAnswerer(m_previous);
}

void ScriptedAnswerer::answer(Button button)
{
    m_buttons.push_back(button);
}

// A queued nullopt is a scripted cancel: input() returns it without raising m_unanswered, unlike
// an empty queue.
void ScriptedAnswerer::answerInput(const std::optional<QString> &text)
{
    m_texts.push_back(text);
}

Button ScriptedAnswerer::message(const MessageRequest &request)
{
    m_messages.push_back(request);
    if (m_buttons.empty()) {
        ++m_unanswered;
        return request.defaultButton;
    }
    const Button b = m_buttons.front();
    m_buttons.pop_front();
    return b;
}

std::optional<QString> ScriptedAnswerer::input(const InputRequest &request)
{
    m_inputs.push_back(request);
    if (m_texts.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    const std::optional<QString> t = m_texts.front();
    m_texts.pop_front();
    return t;
}

void ScriptedAnswerer::answerFile(const std::optional<QString> &path)
{
    m_paths.push_back(path);
}

std::optional<QString> ScriptedAnswerer::file(const FileRequest &request)
{
    m_files.push_back(request);
    if (m_paths.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    const std::optional<QString> p = m_paths.front();
    m_paths.pop_front();
    return p;
}

void ScriptedAnswerer::waitChanged(const QString &text)
{
    m_waits.push_back(text);
}

QStringList ScriptedAnswerer::messageTexts() const
{
    QStringList texts;
    for (const MessageRequest &m : m_messages)
        texts << m.text;
    return texts;
}

} // namespace ui
