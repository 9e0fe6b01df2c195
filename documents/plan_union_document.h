#pragma once

#include "views/document.h"

namespace documents {

// The combined plans, one class a kind, all shown in TPlanUnionF, which
// takes its caption, report group and member type by the class: combined
// purchase plan (141), combined manufacturing plan (143) and combined sales
// plan (147).
class TPlanUnionDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TInPlanUnion final : public TPlanUnionDocument
{
public:
    using TPlanUnionDocument::TPlanUnionDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

class TPlanCreateUnion final : public TPlanUnionDocument
{
public:
    using TPlanUnionDocument::TPlanUnionDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

class TOutPlanUnion final : public TPlanUnionDocument
{
public:
    using TPlanUnionDocument::TPlanUnionDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
};

} // namespace documents
