#pragma once
#include <cstdint>

// Index of the main menu's rating badge for a stored rating: 0 below 0, then
// one more from 0, 1000, 2000, 3000, 4000 and 6000 on.
int RatingBadge(int32_t rating);
