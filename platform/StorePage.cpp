// The promotion button's store page: an address set when the game is built
// (VELKURANO_STORE_PAGE_URL); without one nothing is opened.
#include <SDL.h>

#include "engine/game/MainMenuStorePage.h"
#include "engine/system/Log.h"

#ifndef VELKURANO_STORE_PAGE_URL
#define VELKURANO_STORE_PAGE_URL ""
#endif

void OpenStorePage() {
    const char* url = VELKURANO_STORE_PAGE_URL;
    if (url[0] == '\0') {
        sys::Log("store page: no address configured");
        return;
    }
    sys::Log("store page: opening %s", url);
    if (SDL_OpenURL(url) != 0) {
        sys::Log("store page: cannot open (%s)", SDL_GetError());
    }
}
