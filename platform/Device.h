#pragma once

// What the platform tells the engine about the device (engine/system/Device.h).
namespace sys {

// Tablet-shaped screens, 4:3 or squarer, count as a pad.
bool IsPadShape(int width, int height);
// Set by the host once it knows the screen size; false until then.
void SetDeviceIsPad(bool pad);

}  // namespace sys
