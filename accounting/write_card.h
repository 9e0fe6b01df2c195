#pragma once

#include "views/document.h"

namespace accounting {

// The bank statement (document type 23): one firm account's money in and
// out on one date, its lines documents of types 24 and 25. A new statement
// belongs to the firm that was the session's when it was created.
class TWriteCard : public views::TDocument
{
public:
    TWriteCard(Token token, const QString &params, int Mode = 0);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdClientSelf = 0;
};

// Registers the bank statement with the document factory under "23".
void RegisterWriteCard();

} // namespace accounting
