#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace masterdata {

// The merge mode of a list window: the row chosen first waits while the
// user double-clicks the row it is to be merged into; the window's commands
// follow the mode through the change callback.
class ListMergeMode
{
public:
    // `notice` names the waiting row as %1; `question` names it as %1 and
    // the other row as %2. `changed` runs after each start and stop.
    ListMergeMode(QString caption, QString notice, QString question, std::function<void()> changed);

    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] int key() const { return m_key; }
    [[nodiscard]] const QString &name() const { return m_name; }

    // Waits on the row and tells the user how to choose the other one.
    void start(int key, const QString &name);
    void stop();
    // Asks whether to merge the waiting row into `other` and ends the mode
    // whatever the answer: the waiting row's key on Yes. The waiting row
    // itself is passed over without a question, the mode kept.
    [[nodiscard]] std::optional<int> confirm(int other, const QString &otherName);

private:
    QString m_caption;
    QString m_notice;
    QString m_question;
    std::function<void()> m_changed;
    bool m_active = false;
    int m_key = 0;
    QString m_name;
};

} // namespace masterdata
