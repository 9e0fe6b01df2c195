#pragma once

#include "views/view.h"

namespace controls {

class TKivConditions;

// The view of the filter window "Окно фильтрации": the conditions of a grid
// query to edit and whether applying them is to switch the filter on (Enter)
// or leave the switch as it was (Ctrl+Enter).
class TKivFilterEdit : public views::TView
{
public:
    TKivFilterEdit(Token token, const QString &params, TKivConditions &conditions);

    [[nodiscard]] TKivConditions &Conditions() const { return m_conditions; }
    [[nodiscard]] bool SwitchOn() const { return m_switchOn; }
    void setSwitchOn(bool on) { m_switchOn = on; }

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 0; }

protected:
    [[nodiscard]] std::unique_ptr<views::TViewForm> FormClass() override;

private:
    TKivConditions &m_conditions;
    bool m_switchOn = false;
};

// Edits the conditions modally. Confirmed: the conditions' query is switched
// on when it already was or when the user asked for it with Enter, and the
// answer is true. Cancelled (Esc, the close button): nothing changes, false.
// throws what switching the query's filter throws
bool ShowFilterEditor(TKivConditions &conditions);

// Makes the filter window the editor of every grid query's conditions
// (TKivQuery::EditConditions); the program calls it once at start-up.
void InstallFilterEditor();

} // namespace controls
