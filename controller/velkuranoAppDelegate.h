#pragma once
#include <memory>

#include "controller/velkuranoViewController.h"

struct SDL_Window;

// The application's answers to the desktop's lifecycle: the main loop calls
// these when the window is minimised or hidden (resign active), restored
// (become active) and when the program is asked to quit (terminate).
class velkuranoAppDelegate {
public:
    // Null when headless.
    SDL_Window* window = nullptr;
    std::unique_ptr<velkuranoViewController> viewController;

    // Shows the window; true.
    bool didFinishLaunching();
    // Orientation mask for the window: all four on a pad, all but upside
    // down otherwise.
    int supportedInterfaceOrientationsForWindow(bool padIdiom) const;
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
};
