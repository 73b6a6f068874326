#include "engine/game/Cargo.h"

// The bars start full height for the base abilities and empty for the
// upgrades, and ease to the first car shown.
Cargo::Cargo() : iCar(0), fAbility{10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f}, fUpgrade{} {}
