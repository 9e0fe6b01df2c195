#pragma once

#include "views/document.h"

namespace documents {

// The plan documents, one class a kind, all shown in the plan card TPlanF,
// which applies its kind by the class: purchase plan (140), manufacturing
// plan (142), plan of incoming money (144), sales plan (146) and plan of
// outgoing money (148).
class TPlanDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TInPlan final : public TPlanDocument
{
public:
    using TPlanDocument::TPlanDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

class TPlanCreate final : public TPlanDocument
{
public:
    using TPlanDocument::TPlanDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

class TInPlanMoney final : public TPlanDocument
{
public:
    using TPlanDocument::TPlanDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

class TOutPlan final : public TPlanDocument
{
public:
    using TPlanDocument::TPlanDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

class TOutPlanMoney final : public TPlanDocument
{
public:
    using TPlanDocument::TPlanDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

} // namespace documents
