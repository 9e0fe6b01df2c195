#pragma once

#include "views/discount_card_dm.h"

#include <QString>

#include <memory>

namespace documents {

class TComm32;

// The discount-card reader of the document cards: made when a card becomes
// the active window, it opens the port the settings of DiscountCardReader
// name (when Enabled is on) and hands what a swipe sends to the card; freed
// when the card is deactivated, it closes the port. A port that cannot be
// opened leaves the reader silent, with the reason in the program's log.
class TDiscountCardDM : public views::TDiscountCardDM
{
public:
    TDiscountCardDM();
    ~TDiscountCardDM() override;
    TDiscountCardDM(const TDiscountCardDM &) = delete;
    TDiscountCardDM &operator=(const TDiscountCardDM &) = delete;

    void SetOnReceiveData(ReceiveHandler handler) override;

    [[nodiscard]] TComm32 &Comm() const { return *m_comm; }
    [[nodiscard]] bool Enabled() const { return m_enabled; }

    // The message of a port that would not close, shown once the card that
    // freed the reader is done deactivating.
    [[nodiscard]] static QString StopFailedText();

private:
    std::unique_ptr<TComm32> m_comm;
    ReceiveHandler m_handler;
    bool m_enabled = false;
};

// The document cards' reader is this module.
void RegisterDiscountCardReader();

} // namespace documents
