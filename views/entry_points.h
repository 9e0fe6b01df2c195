#pragma once

#include "views/view.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>

namespace views {

// The windows and procedures of the business subsystems, found by name: the
// view framework and the main window reach them without including their
// headers. Each subsystem fills its entries once at start-up; a caller whose
// entry is missing disables its command, or says "Недоступно в этой версии".
//
// Two kinds of entry, under the names the subsystems give them:
//   views  make a view from arguments ("TEmployee.Create" (cdClient),
//          "TClientONew.Create" (cdClient, ClientKind, cdClientParent = 0),
//          "TClientOutMan"
//          (cdClient), "TActCardDoc.CreateCopy" (Mode, cdDocum)); the caller
//          shows it, having set what it must through TView::SetProperty
//   calls  run a procedure and answer its result ("ShowLoadEconomy"
//          (cdDocum, cdClientSelf, date text) -> integer;
//          "TMenuGenerator.BuildReportMenu" (menu widget, group);
//          "TMenuGenerator.BuildReportPanel" (panel, group, menu))
// Widgets travel as QVariant::fromValue<QObject *>.
class TEntryPoints
{
public:
    using ViewMaker = std::function<ViewPtr<TView>(const QVariantList &args)>;
    using Call = std::function<QVariant(const QVariantList &args)>;

    [[nodiscard]] static TEntryPoints &instance();

    // A later registration under the same name replaces the earlier one.
    void RegisterView(const QString &name, ViewMaker maker);
    void RegisterCall(const QString &name, Call call);
    void Unregister(const QString &name);

    [[nodiscard]] bool HasView(const QString &name) const;
    [[nodiscard]] bool HasCall(const QString &name) const;

    // throws rtl::Error "{*Недоступно в этой версии*}" when nothing is
    // registered under the name; what the entry throws
    [[nodiscard]] ViewPtr<TView> MakeView(const QString &name, const QVariantList &args) const;
    QVariant Invoke(const QString &name, const QVariantList &args) const;

private:
    TEntryPoints() = default;
    std::map<QString, ViewMaker> m_views;
    std::map<QString, Call> m_calls;
};

// The message of a command whose window belongs to a part not in this build.
[[nodiscard]] QString notAvailableText();

} // namespace views
