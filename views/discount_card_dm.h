#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

namespace views {

// The discount-card reader as the document cards see it: one instance while
// a document card is the active window, made on its activation and freed on
// its deactivation (making it opens the reader's serial port when the reader
// is enabled in the settings, freeing it closes the port). The reader module
// of the trade documents fills the slot with how to make it; while the slot
// is empty no card has a reader and activation does nothing.
class TDiscountCardDM
{
public:
    // Bytes read from the card, delivered on the user-interface thread.
    using ReceiveHandler = std::function<void(const QByteArray &)>;

    virtual ~TDiscountCardDM() = default;
    // The port's receive event; an empty handler clears it. Never fails.
    virtual void SetOnReceiveData(ReceiveHandler handler) = 0;
};

using DiscountCardDMMaker = std::function<std::unique_ptr<TDiscountCardDM>()>;

// The slot the reader module fills at start-up (empty: no reader).
void SetDiscountCardDMMaker(DiscountCardDMMaker maker);

// The one instance, null while none exists.
[[nodiscard]] TDiscountCardDM *DiscountCardDM();
// Makes the instance when the slot is filled and none exists; the instance.
TDiscountCardDM *CreateDiscountCardDM();
// Frees the instance; while a delivery runs (DeliveryScope) the instance
// lives on until the last delivery returns and is freed from the event loop.
void FreeDiscountCardDM();

// Held by the reader module around one delivery of bytes to a card: what
// the card does with them (a message box whose closing deactivates the card)
// may free the module, which must outlive the delivery still on the stack.
class DiscountCardDeliveryScope
{
public:
    DiscountCardDeliveryScope();
    ~DiscountCardDeliveryScope();
    DiscountCardDeliveryScope(const DiscountCardDeliveryScope &) = delete;
    DiscountCardDeliveryScope &operator=(const DiscountCardDeliveryScope &) = delete;
};

} // namespace views
