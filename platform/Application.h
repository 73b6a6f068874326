#pragma once
#include "platform/Settings.h"

// The program: opens the profile store in the data directory, starts the
// view controller on a window (or headless), and runs the main loop until
// the player quits, the frames or the script run out, or a SIGTERM or SIGINT
// arrives. Returns the process's exit status.
int RunApplication(const Settings& settings);
