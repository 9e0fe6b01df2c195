#pragma once

#include "platform/ui/dialog_service.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// The dialog service's test double: installed for its lifetime, so message
// and input boxes never block a test.
namespace ui {

// Answers in the order given, records every question. A question
// with no answer left is answered with its default button (a cancelled input
// box) and counted in unanswered().
class ScriptedAnswerer : public DialogAnswerer
{
public:
    ScriptedAnswerer();
    ~ScriptedAnswerer() override; // uninstalls itself when still installed

    void answer(Button button);
    void answerInput(const std::optional<QString> &text);
    // The next file question's answer (none: cancelled).
    void answerFile(const std::optional<QString> &path);

    Button message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    void waitChanged(const QString &text) override;
    std::optional<QString> file(const FileRequest &request) override;

    [[nodiscard]] const std::vector<MessageRequest> &messages() const { return m_messages; }
    [[nodiscard]] const std::vector<InputRequest> &inputs() const { return m_inputs; }
    [[nodiscard]] const std::vector<QString> &waits() const { return m_waits; }
    [[nodiscard]] const std::vector<FileRequest> &files() const { return m_files; }
    [[nodiscard]] int unanswered() const { return m_unanswered; }
    // The texts of every message asked, in order.
    [[nodiscard]] QStringList messageTexts() const;

private:
    std::deque<Button> m_buttons;
    std::deque<std::optional<QString>> m_texts;
    std::vector<MessageRequest> m_messages;
    std::vector<InputRequest> m_inputs;
    std::vector<QString> m_waits;
    std::deque<std::optional<QString>> m_paths;
    std::vector<FileRequest> m_files;
    int m_unanswered = 0;
    DialogAnswerer *m_previous = nullptr;
};

} // namespace ui
