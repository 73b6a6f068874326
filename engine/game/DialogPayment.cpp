#include "engine/game/DialogPayment.h"

#include "engine/world/PlayerProfile.h"

namespace payment {

int32_t& PurseFor(int32_t price) {
    return price < 0 ? g_Profile.iCoin : g_Profile.iGold;
}

bool Covers(int32_t price) {
    // Widened so that no price can overflow when negated.
    const int64_t cost = price < 0 ? -static_cast<int64_t>(price) : price;
    return cost <= PurseFor(price);
}

bool Take(int32_t price) {
    if (price == 0 || !Covers(price)) {
        return false;
    }
    int32_t& purse = PurseFor(price);
    purse -= price < 0 ? -price : price;
    return true;
}

}  // namespace payment
