/*
 * Keeps two separate name tables, one of view makers and one of procedures, and runs an entry with
 * the caller's arguments. MakeView and Invoke test the name first and throw when it has no entry.
 */
#include "views/entry_points.h"

#include "platform/rtl/errors.h"

namespace views {

namespace {

[[noreturn]] void notAvailable()
{
    throw rtl::Error(QStringLiteral("{*") + notAvailableText() + QStringLiteral("*}"));
}

} // namespace

QString notAvailableText()
{
    return QStringLiteral("Недоступно в этой версии");
}

TEntryPoints &TEntryPoints::instance()
{
    // Created at the first call, so registration works however early it starts.
    static TEntryPoints self;
    return self;
}

void TEntryPoints::RegisterView(const QString &name, ViewMaker maker)
{
    m_views[name] = std::move(maker);
}

void TEntryPoints::RegisterCall(const QString &name, Call call)
{
    m_calls[name] = std::move(call);
}

void TEntryPoints::Unregister(const QString &name)
{
    // One name may stand in both tables; both entries go, and an unknown name is ignored.
    m_views.erase(name);
    m_calls.erase(name);
}

bool TEntryPoints::HasView(const QString &name) const
{
    const auto it = m_views.find(name);
    // An empty function counts as missing, so MakeView reports it as unavailable instead of
    // failing with std::bad_function_call.
    return it != m_views.end() && it->second;
}

bool TEntryPoints::HasCall(const QString &name) const
{
    const auto it = m_calls.find(name);
    return it != m_calls.end() && it->second;
}

ViewPtr<TView> TEntryPoints::MakeView(const QString &name, const QVariantList &args) const
{
    if (!HasView(name))
        notAvailable();
    return m_views.at(name)(args);
}

QVariant TEntryPoints::Invoke(const QString &name, const QVariantList &args) const
{
    if (!HasCall(name))
        notAvailable();
    return m_calls.at(name)(args);
}

} // namespace views
