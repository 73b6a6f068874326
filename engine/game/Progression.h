#pragma once
#include <cstdint>

// Driver level 0..9 reached with `exp` experience.
int DriverLevelForExp(int32_t exp);

// Points a rated round moves between the two players by the expected-score
// rule, 1..199: the loser gives this much, a winner gains 200 minus it.
int RatingStake(int32_t ownRating, int32_t opponentRating);

// Adds to a profile counter or balance and keeps the integer part, saturating
// at the field's range instead of wrapping: a long-lived profile must not turn
// a large balance or lifetime statistic negative.
void AddSaturated(int32_t& field, double amount);
