/*
 * Holds one waiting row, by key and name, between start and confirm or stop, and words the
 * messages about it; the merge itself is left to the caller, who gets the waiting key back.
 */
#include "masterdata/list_merge_mode.h"

#include "platform/ui/dialog_service.h"

#include <utility>

namespace masterdata {

ListMergeMode::ListMergeMode(QString caption, QString notice, QString question, std::function<void()> changed)
    : m_caption(std::move(caption))
    , m_notice(std::move(notice))
    , m_question(std::move(question))
    , m_changed(std::move(changed))
{}

void ListMergeMode::start(int key, const QString &name)
{
    // The state is set before the callback, which may read active(), key() and name().
    m_active = true;
    m_key = key;
    m_name = name;
    if (m_changed)
        m_changed();
    ui::DialogService::instance().MessageBox(m_caption, m_notice.arg(m_name), ui::MessageKind::Warning,
                                             {ui::Button::Ok});
}

void ListMergeMode::stop()
{
    m_active = false;
    m_key = 0;
    m_name.clear();
    if (m_changed)
        m_changed();
}

std::optional<int> ListMergeMode::confirm(int other, const QString &otherName)
{
    if (other == m_key)
        return std::nullopt;
    // Copied first, because stop() resets m_key to 0 before the key is returned.
    const int waiting = m_key;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        m_caption, m_question.arg(m_name, otherName), ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No});
    stop();
    if (answer != ui::Button::Yes)
        return std::nullopt;
    return waiting;
}

} // namespace masterdata
