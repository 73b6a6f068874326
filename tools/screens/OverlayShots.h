#pragma once
#include <string>

#include "tools/shots/ShotOptions.h"

// Writes a PNG of every panel the whole program shows over the game, each
// reached as a player reaches it on a new profile: the sign-in panel, the
// banner over the main menu, the channel alert, the update prompt, the
// leaderboards and achievements lists, the full-screen ad after a round
// (while its close is held back and once it can be closed) and the rewarded
// video. Returns the number of shots that could not be written, or -1 when
// the program did not start.
int ShootOverlays(const std::string& dir, ShotSize size);
