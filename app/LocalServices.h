#pragma once
#include "app/Settings.h"
#include "controller/PlatformServices.h"

class velkuranoViewController;

// The services of the game on this machine, from the settings: house ads,
// the local game network, the hosted clients and alerts, all drawn by one
// overlay, and the online match. The controller's run loop must be set.
PlatformServices MakeLocalServices(velkuranoViewController& controller, const Settings& settings);
