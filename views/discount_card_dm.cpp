#include "views/discount_card_dm.h"

namespace views {

namespace {

DiscountCardDMMaker &maker()
{
    static DiscountCardDMMaker m;
    return m;
}

std::unique_ptr<TDiscountCardDM> &instance()
{
    static std::unique_ptr<TDiscountCardDM> i;
    return i;
}

} // namespace

void SetDiscountCardDMMaker(DiscountCardDMMaker value)
{
    maker() = std::move(value);
}

TDiscountCardDM *DiscountCardDM()
{
    return instance().get();
}

TDiscountCardDM *CreateDiscountCardDM()
{
    if (!instance() && maker())
        instance() = maker()();
    return instance().get();
}

void FreeDiscountCardDM()
{
    // Cleared before the object goes, so that nothing reached from its
    // destructor finds a half-destroyed reader.
    std::unique_ptr<TDiscountCardDM> gone = std::move(instance());
    gone.reset();
}

} // namespace views
