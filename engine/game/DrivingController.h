#pragma once

// The pieces of the driving controller that turn the player's hands into
// numbers, kept apart so each can be checked on its own.

// Wheel-scale steering (degrees) from the device tilt, in steps of 10 with a
// dead band around level; false inside the dead band.
bool TiltToWheel(float tilt, float& wheel);

// Steering input from a wheel-scale value: ±540 gives ±1 at every
// sensitivity (-4..4); a higher sensitivity answers small turns more.
float SteeringCurve(float wheel, int sensitivity);

// Gear lever position from the finger's vertical offset from its centre:
// 0 park at the top, 1 reverse, 2 no drive, 3 drive at the bottom.
int GearFromLever(int offsetY);

// The released wheel turning back towards the centre; faster with speed,
// not at all while the car stands.
float ReturnWheel(float rotation, float speed, float dt);
