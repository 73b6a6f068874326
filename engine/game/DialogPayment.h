#pragma once
#include <cstdint>

// Car prices: below zero they are paid in coins (the absolute value), above
// zero in gold; zero is not for sale.
// Models 1..15 are bought, 16..27 rented; upgrade levels run 0..10.
constexpr int kLastBuyableCar = 15;
constexpr int kTopUpgradeLevel = 10;

namespace payment {

// The profile's balance a price is paid from.
int32_t& PurseFor(int32_t price);
// A balance equal to the price is enough.
bool Covers(int32_t price);
// Takes the price when it is for sale and covered; false (nothing taken)
// otherwise.
bool Take(int32_t price);

}  // namespace payment
