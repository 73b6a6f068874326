#pragma once
#include "platform/PlatformServices.h"

class velkuranoViewController;

// Stand-ins for the services not built yet: ads, game-network sign-in and
// views, the online match and the hosted clients. Each says in the log that
// it is not there and leaves the game as it was; leaving a room returns to
// the idle state.
PlatformServices MakeLocalServices(velkuranoViewController& controller);
