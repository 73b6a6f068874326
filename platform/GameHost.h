#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/InputScript.h"
#include "platform/WindowSurface.h"

struct CGame;
union SDL_Event;
struct SDL_TouchFingerEvent;

struct GameHostOptions {
    // Drawable size in pixels; the longer side becomes the game's width.
    int width = 1334;
    int height = 750;
    bool headless = true;
    // Seconds per frame of a virtual clock that only the frames advance; 0
    // runs on the platform's clock.
    double fixedStep = 1.0 / 60.0;
    // Starts a new player's profile; false keeps the one already loaded.
    bool newProfile = true;
};

// Named keys go to a hook; the game has no key input of its own.
using KeyHook = void (*)(const char* key, bool down, void* user);

// Runs the real game: the GL surface (a window or headless), the GL view, the
// game object and its clock. Each frame binds the framebuffer, runs one game
// frame and presents it; input goes through the GL view's touch handlers as
// the game receives it on a device. One host per process at a time.
class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Makes the surface and starts the game (it ends in the main menu).
    // False, with a log line, when there is no GL surface.
    bool Open(const GameHostOptions& options);
    // Drives a game that the application owns, with its own surface and
    // view: the host keeps the clock and replays scripts, and `frame` runs
    // one display refresh (the application's timers, queue and frame).
    void OpenShell(const GameHostOptions& options, EAGLView* view, CGame* game,
                   std::function<void()> frame);
    void Close();
    bool IsOpen() const { return activeGame != nullptr; }

    // One display refresh; under a virtual clock it first advances by a step.
    // Script events that are due run before it, screenshots after it.
    void StepFrame();
    // Seconds since Open on the host's clock; on the real clock, since the
    // first frame.
    double Time() const;
    int FrameCount() const { return frameCount; }

    // Replays `script` from the next frame on; the script must outlive the
    // run. Null stops a replay.
    void PlayScript(const InputScript* script);
    bool ScriptFinished() const;
    // The script's shots that could not be written (logged each).
    int FailedShots() const { return failedShots; }

    // Touches in pixels of the drawable (window points for a window).
    void Touches(ScriptEvent::Kind phase, const TouchSet& touches);
    void Key(const char* name, bool down);
    void SetKeyHook(KeyHook hook, void* user);
    // Typed text (UTF-8), as a window's text input delivers it.
    void Text(const std::string& utf8);
    void SetTextHook(std::function<void(const std::string&)> hook) { textHook = std::move(hook); }

    // Writes the last drawn frame to a PNG file.
    bool Screenshot(const char* path);

    // Window only: mouse buttons are one finger, touch-screen fingers are
    // fingers, the window's close or Escape
    // ends the run (false); keys go to the key hook.
    bool PumpWindowEvents();
    // Window only: sees each event first and takes it by returning true.
    void SetEventHook(std::function<bool(const SDL_Event&)> hook) { eventHook = std::move(hook); }
    // Sees scripted and mouse touches before the view and takes them all by
    // returning true, or some by leaving only the others in the set.
    void SetTouchHook(std::function<bool(ScriptEvent::Kind, TouchSet&)> hook) {
        touchHook = std::move(hook);
    }

    CGame& Game() { return *activeGame; }
    EAGLView& View() { return *activeView; }

private:
    void TouchFinger(const SDL_TouchFingerEvent& finger, TouchSet& touch);
    void RunDueEvents(bool shots);

    GameHostOptions options;
    HeadlessSurface headlessSurface;
    WindowSurface windowSurface;
    GLSurface* surface = nullptr;
    std::unique_ptr<EAGLView> view;
    std::unique_ptr<CGame> game;
    // The view and game in use: the host's own, or the application's.
    EAGLView* activeView = nullptr;
    CGame* activeGame = nullptr;
    std::function<void()> shellFrame;
    double openTime = 0.0;
    int frameCount = 0;
    int64_t steps = 0;
    const InputScript* script = nullptr;
    size_t nextInput = 0;
    size_t nextShot = 0;
    int failedShots = 0;
    KeyHook keyHook = nullptr;
    void* keyHookUser = nullptr;
    bool mouseDown = false;
    std::function<bool(const SDL_Event&)> eventHook;
    std::function<bool(ScriptEvent::Kind, TouchSet&)> touchHook;
    std::function<void(const std::string&)> textHook;
};
