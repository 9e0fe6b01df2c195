#pragma once

#include "assets/os_card_form.h"
#include "assets/registration.h"

namespace assets {

// Write-off (111): the fixed client 3000, pledged assets refused, the scrap
// metal's value editable, a warning for unwritten precious metals.
class TWriteOffCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1511; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Change of cost (108): the new balance cost and useful life; the previous
// life keeps the value it was stored with.
class TOverestimationCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1507; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Conservation (109) and de-conservation (110): read-only lines of cost and
// wear; de-conservation picks conserved assets only.
class TConservCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1509; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TDeConservCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1510; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Opening balances (113): first cost and accumulated amortisation under the
// header's business operation, which must be chosen first.
class TOsRestCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1513; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Internal move (106): from the source department (CDCLIENT) to the
// receiving one (CDCLIENTSELF), with the person and, per line, the group,
// account, kind of amortisation and its operation.
class TInternalMoveCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1506; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the asset documents with the document factory: in assetdesk
// 105, 106, 108, 109, 110, 111, 112 and 113; in erpdesk 105, 106, 108, 111,
// 112 and 113, whose cards pick nothing there.
void RegisterAssetCards(Program program);

} // namespace assets
