#pragma once

#include "views/document.h"

namespace documents {

// The act of services or works (document types 40, 41, 80 and 81): its card,
// help topic and view name, and what the copy path of a parent document
// tells the card: the kind of act made (ActKind) and whether the card fills
// the header's defaults itself (FillDefaults).
class TActCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    // 0 an ordinary act, 1 a receipt made from a parent document, 2 a
    // write-off made from one.
    static constexpr int kOrdinary = 0;
    static constexpr int kReceipt = 1;
    static constexpr int kWriteOff = 2;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
    // "ActKind" (0-2) and "FillDefaults" as the copy path sets them.
    void SetProperty(const QString &Name, const rtl::Variant &Value) override;

    // The act the copy path made: FillDefaults cleared until the caller
    // sets what it must. throws what making the view throws
    [[nodiscard]] static views::ViewPtr<TActCardDoc> CreateCopy(int Mode, int ID);

    int ActKind = kOrdinary;
    bool FillDefaults = false;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
