/*
 * Sets up the client card view: the registered entry point turns a call's arguments into a
 * TClientONew, FormClass supplies its window, and a separate check decides which INN strings are
 * accepted.
 */
#include "masterdata/client_o_new.h"

#include "masterdata/client_o_new_form.h"
#include "views/entry_points.h"

namespace masterdata {

TClientONew::TClientONew(Token token, const QString &params, int clientKind, int clientParent)
    : TView(token, params)
    , ClientKind(clientKind)
    , cdClientParent(clientParent)
{}

std::unique_ptr<views::TViewForm> TClientONew::FormClass()
{
    return std::make_unique<TClientONewForm>();
}

// Dashes and slashes count toward the length, so 1234-56789 passes with nine digits.
bool IsValidInn(const QString &inn)
{
    if (inn == QStringLiteral("Не определен"))
        return true;
    if (inn.size() < 10)
        return false;
    for (const QChar c : inn)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('-') && c != QLatin1Char('/'))
            return false;
    return true;
}

void RegisterClientCard()
{
    views::TEntryPoints::instance().RegisterView(
        QStringLiteral("TClientONew.Create"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
            // Arguments left out read as 0 through value().
            const int key = args.value(0).toInt();
            return views::TView::make<TClientONew>(QStringLiteral("ID=%1").arg(key), args.value(1).toInt(),
                                                   args.value(2).toInt());
        });
}

} // namespace masterdata
