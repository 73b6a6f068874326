/*
 * Forwards desktop lifecycle events to the view controller: deactivation stops the frame loop,
 * activation restarts it, and quitting stops it and tries one last profile save.
 */
#include "controller/velkuranoAppDelegate.h"

#include <SDL2/SDL.h>

#include "engine/system/Log.h"

bool velkuranoAppDelegate::didFinishLaunching() {
    if (window != nullptr) {
        SDL_ShowWindow(window);
    }
    return true;
}

int velkuranoAppDelegate::supportedInterfaceOrientationsForWindow(bool padIdiom) const {
    return padIdiom ? 30 : 26;
}

void velkuranoAppDelegate::applicationWillResignActive() {
    viewController->stopAnimation();
}

void velkuranoAppDelegate::applicationDidBecomeActive() {
    viewController->startAnimation();
}

void velkuranoAppDelegate::applicationWillTerminate() {
    viewController->stopAnimation();
    // Stopped earlier (minimised) with a change the poll has not saved yet.
    viewController->savePendingProfile();
    // Still set only when that last save failed.
    if (viewController->mygame.g_bNeedBackUp) {
        sys::Log("profile: the last changes could not be saved");
    }
}
