#include "views/discount_card_dm.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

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

int &deliveries()
{
    static int n = 0;
    return n;
}

// Instances freed during a delivery, freed after it.
std::vector<std::unique_ptr<TDiscountCardDM>> &retired()
{
    static std::vector<std::unique_ptr<TDiscountCardDM>> r;
    return r;
}

void freeRetired()
{
    if (deliveries() == 0)
        retired().clear();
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
    if (!gone)
        return;
    if (deliveries() > 0) {
        gone->SetOnReceiveData({});
        retired().push_back(std::move(gone));
        return;
    }
    gone.reset();
}

DiscountCardDeliveryScope::DiscountCardDeliveryScope()
{
    ++deliveries();
}

DiscountCardDeliveryScope::~DiscountCardDeliveryScope()
{
    if (--deliveries() > 0 || retired().empty())
        return;
    // The delivery's own frames are still on the stack: the module goes when
    // the event loop is back.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { freeRetired(); });
    else
        freeRetired();
}

} // namespace views
