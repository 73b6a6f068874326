/*
 * Runs the game either on a surface of its own or inside an application that owns the view and
 * game. Open builds a headless or window GLSurface, an EAGLView and a CGame; OpenShell instead
 * points at the application's view and game and calls its frame function. StepFrame is the
 * per-frame driver: it moves the clock, replays due script input, runs one frame, replays due
 * screenshots, then presents. Script, SDL window and caller input all meet in Touches, Key and
 * Text, which pass through optional hooks before reaching the active view. Close undoes either
 * kind of open and resets global game state.
 */
#include "platform/GameHost.h"

#include <SDL.h>

#include <utility>

#include "engine/game/CGame.h"
#include "engine/graphics/TextureCache.h"
#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "platform/Device.h"
#include "platform/Screenshot.h"
#include "platform/TerminalText.h"

GameHost::GameHost() = default;

GameHost::~GameHost() {
    Close();
}

bool GameHost::Open(const GameHostOptions& hostOptions) {
    // Close runs before the new options are stored because it reads the old options.fixedStep to
    // decide whether to switch back to the real clock.
    Close();
    options = hostOptions;
    // Checked before any surface exists, so a 0x750 request fails without touching GL.
    if (options.width <= 0 || options.height <= 0) {
        sys::Log("Screen size %dx%d is not usable", options.width, options.height);
        return false;
    }
    if (options.headless) {
        if (!headlessSurface.Create(options.width, options.height)) {
            return false;
        }
        surface = &headlessSurface;
    } else {
        if (!windowSurface.Create("velkurano", options.width, options.height)) {
            return false;
        }
        surface = &windowSurface;
    }
    // Close switches back to the real clock only under the same fixedStep > 0 test.
    if (options.fixedStep > 0.0) {
        // Starts at today's date, which some offers depend on.
        sys::UseVirtualClock(sys::AbsoluteTime());
    }
    openTime = sys::AbsoluteTime();
    frameCount = 0;
    steps = 0;

    view = std::make_unique<EAGLView>(surface->Scale());
    view->setContext(surface);
    view->setFramebuffer();
    int width = view->getFramebufferWidth();
    int height = view->getFramebufferHeight();
    // The game always gets the longer side as its width: a 750x1334 drawable becomes 1334x750
    // before the pad-shape test and before it is handed to the game.
    if (width < height) {
        std::swap(width, height);
    }
    sys::SetDeviceIsPad(sys::IsPadShape(width, height));

    // Replaces the global profile with a default one that owns only car 0.
    if (options.newProfile) {
        g_Profile = PlayerProfile();
        g_Profile.bHasCar[0] = true;
    }
    game = std::make_unique<CGame>();
    game->g_iSW = width;
    game->g_iSH = height;
    game->Init();
    // The first screens draw in 2D before any of them sets it up.
    game->Setup2D();
    // These point at the objects the host owns; IsOpen, Game and View all go through them.
    activeView = view.get();
    activeGame = game.get();
    return true;
}

// The host owns nothing in this mode: surface stays null and only the clock, the frame counters
// and the shell frame are set up, with no size check.
void GameHost::OpenShell(const GameHostOptions& hostOptions, EAGLView* shellView, CGame* shellGame,
                         std::function<void()> frame) {
    Close();
    options = hostOptions;
    if (options.fixedStep > 0.0) {
        sys::UseVirtualClock(sys::AbsoluteTime());
    }
    openTime = sys::AbsoluteTime();
    frameCount = 0;
    steps = 0;
    activeView = shellView;
    activeGame = shellGame;
    shellFrame = std::move(frame);
}

void GameHost::Close() {
    script = nullptr;
    mouseDown = false;
    activeView = nullptr;
    activeGame = nullptr;
    // In shell mode Close stops here, so the application's view, game and surface are left alone
    // and only the clock is restored.
    if (shellFrame) {
        shellFrame = nullptr;
        if (options.fixedStep > 0.0) {
            sys::UseRealClock();
        }
        return;
    }
    // A null surface means nothing was opened by Open, or it was already closed, so a second Close
    // does nothing more.
    if (!surface) {
        return;
    }
    // Teardown runs in the reverse of Open's order: game, then the view's link to the surface,
    // then the surfaces.
    game.reset();
    if (view) {
        view->setContext(nullptr);
        view.reset();
    }
    // Both surfaces are destroyed without checking which one was used; HeadlessSurface::Destroy
    // returns at once when it has no context.
    headlessSurface.Destroy();
    windowSurface.Destroy();
    surface = nullptr;
    // The textures went with the context, and the controls with the game, so
    // that another game can be started in this process.
    for (TextureCacheEntry& e : g_TextureCache) {
        e = TextureCacheEntry{};
    }
    g_SpriteButtons.touchCount = 0;
    for (SpriteButton& b : g_SpriteButtons.buttons) {
        b = SpriteButton{};
        b.iFrame = -1;
    }
    if (options.fixedStep > 0.0) {
        sys::UseRealClock();
    }
}

// Under a virtual clock, 90 steps of 1/60 s give about 1.5 seconds, however the platform clock
// would have rounded.
double GameHost::Time() const {
    // Whole steps, free of the clock's rounding, so script times land on frames.
    if (options.fixedStep > 0.0) {
        return steps * options.fixedStep;
    }
    return sys::AbsoluteTime() - openTime;
}

void GameHost::StepFrame() {
    if (!activeGame) {
        return;
    }
    // steps grows before the events run, so on the first StepFrame Time() already equals one
    // fixedStep.
    if (options.fixedStep > 0.0) {
        sys::AdvanceVirtualClock(options.fixedStep);
        ++steps;
    } else if (frameCount == 0) {
        // On the real clock a script counts from the first frame, however
        // long the start-up before it took.
        openTime = sys::AbsoluteTime();
    }
    // Input events run before the frame, so a touch due at this time is seen by the frame itself.
    RunDueEvents(false);
    // A shell frame draws and presents on its own, so the host neither binds nor presents the
    // framebuffer.
    if (shellFrame) {
        shellFrame();
        ++frameCount;
        RunDueEvents(true);
        return;
    }
    view->setFramebuffer();
    game->RunFrame();
    ++frameCount;
    // Screenshots run after the frame is drawn and before it is presented, so they read this
    // frame's pixels.
    RunDueEvents(true);
    view->presentFramebuffer();
}

void GameHost::PlayScript(const InputScript* newScript) {
    // Both cursors start over; events whose time has already passed run on the next StepFrame.
    script = newScript;
    nextInput = 0;
    nextShot = 0;
    failedShots = 0;
}

bool GameHost::ScriptFinished() const {
    // Input and shots are walked by separate cursors, so both must reach the end. Having no script
    // counts as finished.
    return !script || (nextInput >= script->Events().size() && nextShot >= script->Events().size());
}

// Called twice per frame over the same list: once for input, once for shots. Each pass stops at
// the first event that is not yet due, so events must be in time order; an early event placed
// after a later one waits until that later one is due.
void GameHost::RunDueEvents(bool shots) {
    if (!script) {
        return;
    }
    const std::vector<ScriptEvent>& events = script->Events();
    const double now = Time();
    // A hair of slack so that "1.00" falls on the frame at 60 x 1/60 s.
    constexpr double kSlack = 1e-6;
    // A reference to the pass's own cursor, so progress is kept between frames.
    size_t& next = shots ? nextShot : nextInput;
    for (; next < events.size() && events[next].time <= now + kSlack; ++next) {
        const ScriptEvent& e = events[next];
        // Events of the other kind are skipped but still passed over; the other pass handles them
        // with its own cursor.
        if (shots != (e.kind == ScriptEvent::Kind::Shot)) {
            continue;
        }
        switch (e.kind) {
            case ScriptEvent::Kind::Shot:
                if (!Screenshot(e.text.c_str())) {
                    ++failedShots;
                }
                break;
            case ScriptEvent::Kind::KeyDown:
            case ScriptEvent::Kind::KeyUp:
                Key(e.text.c_str(), e.kind == ScriptEvent::Kind::KeyDown);
                break;
            case ScriptEvent::Kind::Text:
                Text(e.text);
                break;
            // Every remaining kind is treated as a touch and carries touchCount points.
            default: {
                TouchSet touches;
                for (int i = 0; i < e.touchCount; ++i) {
                    touches.add(e.x[i], e.y[i]);
                }
                Touches(e.kind, touches);
                break;
            }
        }
    }
}

void GameHost::Touches(ScriptEvent::Kind phase, const TouchSet& touches) {
    // A copy, so the hook can remove touches without changing the caller's set. A hook returning
    // true takes them all, and an empty remainder is not delivered.
    TouchSet left = touches;
    if (!activeView || (touchHook && touchHook(phase, left)) || left.count() == 0) {
        return;
    }
    switch (phase) {
        case ScriptEvent::Kind::TouchBegan:
            activeView->touchesBegan(left);
            break;
        case ScriptEvent::Kind::TouchMoved:
            activeView->touchesMoved(left);
            break;
        case ScriptEvent::Kind::TouchEnded:
            activeView->touchesEnded(left);
            break;
        case ScriptEvent::Kind::TouchCancelled:
            activeView->touchesCancelled(left);
            break;
        default:
            break;
    }
}

void GameHost::Key(const char* name, bool down) {
    // With no hook set, keys are dropped.
    if (keyHook) {
        keyHook(name, down, keyHookUser);
    }
}

void GameHost::Text(const std::string& utf8) {
    // With no hook set, text is dropped.
    if (textHook) {
        textHook(utf8);
    }
}

void GameHost::SetKeyHook(KeyHook hook, void* user) {
    keyHook = hook;
    keyHookUser = user;
}

bool GameHost::Screenshot(const char* path) {
    if (!activeView || !activeView->hasFramebuffer()) {
        return false;
    }
    // Captures the whole framebuffer from its origin at the view's framebuffer size.
    if (!WriteScreenshot(path, 0, 0, activeView->getFramebufferWidth(),
                         activeView->getFramebufferHeight())) {
        sys::Log("Screenshot %s could not be written", TerminalText(path).c_str());
        return false;
    }
    return true;
}

// Converts one SDL finger event into a one-point touch in window points and delivers it. touch is
// the caller's fresh, empty set.
void GameHost::TouchFinger(const SDL_TouchFingerEvent& finger, TouchSet& touch) {
    // Finger positions come normalised to the window.
    int w = 0;
    int h = 0;
    SDL_Window* window = SDL_GetWindowFromID(finger.windowID);
    if (window == nullptr) {
        // Falls back to the window that has the mouse; with neither, the finger is dropped.
        window = SDL_GetMouseFocus();
    }
    if (window == nullptr) {
        return;
    }
    SDL_GetWindowSize(window, &w, &h);
    // For example, x = 0.5 in a window 1334 points wide becomes 667.
    touch.add(finger.x * w, finger.y * h);
    // Any finger type other than down or up counts as a move.
    const ScriptEvent::Kind phase = finger.type == SDL_FINGERDOWN ? ScriptEvent::Kind::TouchBegan
                                    : finger.type == SDL_FINGERUP ? ScriptEvent::Kind::TouchEnded
                                                                  : ScriptEvent::Kind::TouchMoved;
    Touches(phase, touch);
}

// Headless hosts have no window, so there is nothing to poll and the run goes on.
bool GameHost::PumpWindowEvents() {
    if (options.headless) {
        return true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (eventHook && eventHook(event)) {
            continue;
        }
        TouchSet touch;
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Escape ends the run on both press and release, before the key hook sees it.
                if (event.key.keysym.sym == SDLK_ESCAPE) {
                    return false;
                }
                // Auto-repeat is ignored, so a held key reports one down and one up.
                if (!event.key.repeat) {
                    Key(SDL_GetKeyName(event.key.keysym.sym), event.type == SDL_KEYDOWN);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                TouchFinger(event.tfinger, touch);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also turns each finger into mouse events; the finger
                // itself has already been handled.
                if (event.button.which == SDL_TOUCH_MOUSEID) {
                    break;
                }
                // mouseDown keeps the mouse to a single finger: a second left press while one is
                // held is ignored, and motion counts only while it is held.
                if (event.button.button == SDL_BUTTON_LEFT && !mouseDown) {
                    mouseDown = true;
                    touch.add(event.button.x, event.button.y);
                    Touches(ScriptEvent::Kind::TouchBegan, touch);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
                    touch.add(event.motion.x, event.motion.y);
                    Touches(ScriptEvent::Kind::TouchMoved, touch);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which != SDL_TOUCH_MOUSEID &&
                    event.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    touch.add(event.button.x, event.button.y);
                    Touches(ScriptEvent::Kind::TouchEnded, touch);
                }
                break;
            case SDL_WINDOWEVENT:
                // A finger held while the window loses the mouse is taken away.
                if (event.window.event == SDL_WINDOWEVENT_LEAVE && mouseDown) {
                    int x = 0;
                    int y = 0;
                    SDL_GetMouseState(&x, &y);
                    mouseDown = false;
                    touch.add(x, y);
                    Touches(ScriptEvent::Kind::TouchCancelled, touch);
                }
                break;
            default:
                break;
        }
    }
    return true;
}
