#pragma once

#include "views/view_list.h"

namespace assets {

class TInvListForm;

// The inventory card register of one asset kind (0 fixed, 1 intangible,
// 2 low-value) and one firm with its departments: filters by state,
// conservation, operation and group members; the asset cards pick cards from
// it, one (Select(0)) or all of the list into a document (Select(key)).
class TInvList : public views::TViewList
{
public:
    TInvList(Token token, const QString &params, int Kind);

    // Runs the modal choice for cdDocum (0: a plain choice, the values are
    // the caller's to read); true when the window closed with OK.
    bool Select(int cdDocum);

    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    [[nodiscard]] int pGroup() const { return m_pGroup; }
    [[nodiscard]] int pConserv() const { return m_pConserv; }
    [[nodiscard]] int pLiq() const { return m_pLiq; }
    [[nodiscard]] int pEcon() const { return m_pEcon; }
    [[nodiscard]] int cdSignInv() const { return m_cdSignInv; }
    [[nodiscard]] int cdSignInvGr() const { return m_cdSignInvGr; }
    [[nodiscard]] int TargetDocum() const { return m_targetDocum; }

    // Each stores its value and, when it changed, refreshes the list.
    void SetFirm(int Value);
    void SetGroup(int Value);
    void SetConserv(int Value);
    void SetLiq(int Value);
    void SetEcon(int Value);
    // Reopens the list with the filters, when the window exists.
    void Refresh();

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1590; }
    void StoreSelection() override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    [[nodiscard]] TInvListForm *listForm() const;
    void setFilter(int &field, int value);

    int m_cdClientSelf = 0;
    int m_pGroup = 0;
    int m_pConserv = 0;
    int m_pLiq = 2;
    int m_pEcon = 0;
    int m_targetDocum = 0;
    int m_cdSignInv = 0;
    int m_cdSignInvGr = 100;
};

// Registers "TInvList" (ID, kind) with the entry points.
void RegisterInvList();

} // namespace assets
