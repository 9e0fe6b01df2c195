#pragma once

#include "views/view.h"

#include <QString>

#include <memory>

namespace views {
class TViewForm;
}

namespace masterdata {

// The card of a client that is not an employee or a private person (outside
// firms, own firms and subdivisions): "ID=" the client's key, -1 for a new
// one of ClientKind under cdClientParent.
class TClientONew : public views::TView
{
public:
    TClientONew(Token token, const QString &params, int clientKind = 0, int clientParent = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Карточка клиента"); }
    [[nodiscard]] int HelpContext() const override { return 1015; }

    int ClientKind = 0;
    int cdClientParent = 0;

    // The card switches to another client or learns a new client's key.
    void SetClientKey(int key) { setID(key); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// "Не определен", or ten or more characters of digits, '-' and '/'.
[[nodiscard]] bool IsValidInn(const QString &inn);

// "TClientONew.Create" (cdClient, ClientKind, cdClientParent = 0).
void RegisterClientCard();

} // namespace masterdata
