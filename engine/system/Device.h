#pragma once

// The device the game runs on, as the platform reports it.
namespace sys {

// True on a tablet-shaped screen, which gets its own control sizes.
bool DeviceIsPad();

}  // namespace sys
