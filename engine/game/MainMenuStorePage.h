#pragma once

// Opens the game's page in the application store, where the platform can
// open addresses and one is configured; served by the platform.
void OpenStorePage();
