#include "app/Application.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/BundleCheck.h"
#include "app/LocalServices.h"
#include "controller/velkuranoAppDelegate.h"
#include "engine/graphics/StartupImages.h"
#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "platform/DataDirectory.h"
#include "platform/Device.h"
#include "platform/EAGLView.h"
#include "platform/FontFiles.h"
#include "platform/GameHost.h"
#include "platform/HeadlessSurface.h"
#include "platform/InputFingers.h"
#include "platform/InputScript.h"
#include "platform/InputTilt.h"
#include "platform/QuitSignal.h"
#include "platform/SoundSystem.h"
#include "platform/WindowSurface.h"
#include "services/Overlay.h"
#include "storage/DefaultsFile.h"
#include "storage/SqliteKeyValueStore.h"

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr float kFrameStep = 1.0f / 60.0f;
// The seed of a headless run without --seed.
constexpr int kHeadlessSeed = 1;

// The window or the off-screen drawable, with its GL ES 1 context.
std::unique_ptr<GLSurface> MakeSurface(const Settings& settings) {
    if (settings.headless) {
        auto surface = std::make_unique<HeadlessSurface>();
        if (!surface->Create(settings.width, settings.height)) {
            return nullptr;
        }
        return surface;
    }
    auto surface = std::make_unique<WindowSurface>();
    if (!surface->Create("velkurano", settings.width, settings.height, !settings.sizeGiven)) {
        return nullptr;
    }
    return surface;
}

}  // namespace

// Keys, controller and window events of the desktop, turned into what the
// game and the application delegate expect. While the overlay has a panel
// open, keys, typed text and the mouse go to it and not to the game.
class DesktopInput {
public:
    DesktopInput(velkuranoAppDelegate& app, InputFingers& fingers, InputTilt& tilt,
                 const EAGLView& view, Overlay* overlay)
        : m_app(app), m_fingers(fingers), m_tilt(tilt), m_view(view), m_overlay(overlay) {}

    bool quit = false;

    void Key(SDL_Keycode key, bool down) {
        if (OverlayTakes()) {
            if (down) {
                m_overlay->Key(SDL_GetKeyName(key));
            }
            return;
        }
        const InputAction action = ActionForKey(key);
        if (action == InputAction::TiltLeft) {
            m_bTiltLeft = down;
        } else if (action == InputAction::TiltRight) {
            m_bTiltRight = down;
        } else if (down) {
            m_fingers.Press(action);
        } else {
            m_fingers.Release(action);
        }
        m_tilt.SetKeys(m_bTiltLeft, m_bTiltRight);
    }

    // Typed text reaches a panel's field; the game has no text input.
    void Text(const std::string& utf8) {
        if (OverlayTakes()) {
            m_overlay->TextInput(utf8);
        }
    }

    // True when the event was ours.
    bool Event(const SDL_Event& e) {
        if (OverlayTakes() && OverlayEvent(e)) {
            return true;
        }
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                return true;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == kQuitKey &&
                    (e.key.keysym.mod & KMOD_CTRL) != 0) {
                    quit = true;
                } else if (!e.key.repeat) {
                    Key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
                }
                return true;
            case SDL_WINDOWEVENT:
                WindowEvent(e.window.event);
                return false;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameControllerOpen(e.cdevice.which) == nullptr) {
                    sys::Log("input: game controller %d: %s", e.cdevice.which, SDL_GetError());
                }
                return true;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const InputAction action =
                    ActionForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
                if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                    m_fingers.Press(action);
                } else {
                    m_fingers.Release(action);
                }
                return true;
            }
            case SDL_CONTROLLERAXISMOTION:
                Axis(e.caxis.axis, e.caxis.value / 32767.0f);
                return true;
            default:
                return false;
        }
    }

    // Touches of a script or the mouse while a panel is open go to the
    // panel, as a player's would; true when taken. Otherwise the fingers
    // that are the banner's are taken out of the set and the rest left to
    // the game.
    bool Touches(ScriptEvent::Kind phase, TouchSet& touches) {
        if (m_overlay == nullptr) {
            return false;
        }
        if (!OverlayTakes()) {
            TouchSet game;
            for (int i = 0; i < touches.count(); ++i) {
                float x = 0.0f;
                float y = 0.0f;
                if (!m_view.convertTouch(touches.locationX[i], touches.locationY[i], &x, &y) ||
                    !m_overlay->BannerTakes(PhaseOf(phase), x, y)) {
                    game.add(touches.locationX[i], touches.locationY[i]);
                }
            }
            touches = game;
            return false;
        }
        for (int i = 0; i < touches.count(); ++i) {
            float x = 0.0f;
            float y = 0.0f;
            if (!m_view.convertTouch(touches.locationX[i], touches.locationY[i], &x, &y)) {
                continue;
            }
            if (phase == ScriptEvent::Kind::TouchBegan) {
                m_overlay->TouchBegan(x, y);
            } else if (phase == ScriptEvent::Kind::TouchEnded) {
                m_overlay->TouchEnded(x, y);
            }
        }
        return true;
    }

private:
    static Overlay::TouchPhase PhaseOf(ScriptEvent::Kind phase) {
        switch (phase) {
            case ScriptEvent::Kind::TouchBegan:
                return Overlay::TouchPhase::Began;
            case ScriptEvent::Kind::TouchMoved:
                return Overlay::TouchPhase::Moved;
            case ScriptEvent::Kind::TouchEnded:
                return Overlay::TouchPhase::Ended;
            default:
                return Overlay::TouchPhase::Cancelled;
        }
    }

    // True while a panel is open; the game's held keys and fingers are let
    // go when one opens, as their releases will not reach the game.
    bool OverlayTakes() {
        const bool open = m_overlay != nullptr && m_overlay->IsOpen();
        if (open && !m_bOverlayWasOpen) {
            m_fingers.ReleaseAll();
            m_bTiltLeft = false;
            m_bTiltRight = false;
            m_tilt.SetKeys(false, false);
        }
        m_bOverlayWasOpen = open;
        return open;
    }

    bool OverlayEvent(const SDL_Event& e) {
        float x = 0.0f;
        float y = 0.0f;
        switch (e.type) {
            case SDL_TEXTINPUT:
                m_overlay->TextInput(e.text.text);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT &&
                    m_view.convertTouch(e.button.x, e.button.y, &x, &y)) {
                    if (e.type == SDL_MOUSEBUTTONDOWN) {
                        m_overlay->TouchBegan(x, y);
                    } else {
                        m_overlay->TouchEnded(x, y);
                    }
                }
                return true;
            case SDL_MOUSEWHEEL:
                if (e.wheel.y != 0) {
                    m_overlay->Key(e.wheel.y > 0 ? "Up" : "Down");
                }
                return true;
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                return true;
            default:
                return false;
        }
    }

    void WindowEvent(uint8_t event) {
        velkuranoViewController& c = *m_app.viewController;
        // Only hiding the window makes the application inactive; losing the
        // focus does not.
        if ((event == SDL_WINDOWEVENT_MINIMIZED || event == SDL_WINDOWEVENT_HIDDEN) &&
            c.isAnimating()) {
            m_fingers.ReleaseAll();
            m_app.applicationWillResignActive();
        } else if ((event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN ||
                    event == SDL_WINDOWEVENT_EXPOSED) &&
                   !c.isAnimating()) {
            m_app.applicationDidBecomeActive();
        }
    }

    void Axis(uint8_t axis, float value) {
        switch (axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                m_fingers.SetStickSteer(value);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
                m_tilt.SetStick(value);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                m_accel = value;
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                m_brake = value;
                break;
            default:
                return;
        }
        m_fingers.SetTriggers(m_accel, m_brake);
    }

    velkuranoAppDelegate& m_app;
    InputFingers& m_fingers;
    InputTilt& m_tilt;
    const EAGLView& m_view;
    Overlay* m_overlay;
    bool m_bOverlayWasOpen = false;
    bool m_bTiltLeft = false;
    bool m_bTiltRight = false;
    float m_accel = 0.0f;
    float m_brake = 0.0f;
};

namespace {

// The headless run ends with its script, one second after the last event.
int FramesForScript(const InputScript& script) {
    return static_cast<int>((script.EndTime() + 1.0) / kHeadlessStep) + 1;
}

}  // namespace

Application::Application(const Settings& settings) : m_settings(settings) {}

Application::~Application() {
    if (m_bStarted) {
        Finish();
    }
}

bool Application::Start() {
    const Settings& settings = m_settings;
    // Without its bundle the game would draw blank panels and play on.
    if (!CheckBundle()) {
        return false;
    }
    // Read before the data directory is touched: a script that cannot be
    // read leaves it as it was.
    if (!settings.scriptPath.empty() && !m_script.Load(settings.scriptPath.c_str())) {
        return false;
    }
    const std::string dataDir = DataDirOf(settings);
    std::string dirError;
    DefaultsOpening defaults;
    std::vector<std::string> madeDirs;
    const bool dirMade = MakeDataDirectory(dataDir, &dirError, &madeDirs);
    m_dataAsFound.Note(dataDir, std::move(madeDirs));
    if (!dirMade) {
        sys::Log("profile: cannot make the data directory %s: %s", dataDir.c_str(),
                 dirError.c_str());
        defaults.alertTitle = "Profile not kept";
        defaults.alertMessage =
            "This session's progress will not be saved. Its folder cannot be made: " + dataDir;
    } else {
        // A second copy on the same profile would save over the first's
        // progress: it touches nothing and leaves, as does a copy that cannot
        // tell whether another one runs.
        const DataDirectoryLock::Result lock = m_lock.Acquire(dataDir);
        if (lock == DataDirectoryLock::Result::InUse) {
            sys::Log(
                "velkurano: the profile in %s is in use by another running game; "
                "quit that one first",
                dataDir.c_str());
            // Nothing was added (the directory and its lock were there), and
            // what the other game writes meanwhile is its own.
            return false;
        }
        if (lock == DataDirectoryLock::Result::Failed) {
            sys::Log("velkurano: the profile in %s cannot be locked against a second game (%s)",
                     dataDir.c_str(), m_lock.Error().c_str());
            // No other game can hold it either: at most the lock file is new.
            LeaveDataDirectoryAsFound();
            return false;
        }
        // Unlocked, the profile is only read.
        defaults = OpenDefaultsFile(dataDir, &m_defaults,
                                    lock == DataDirectoryLock::Result::Held
                                        ? SqliteKeyValueStore::Access::ReadWrite
                                        : SqliteKeyValueStore::Access::ReadOnly);
    }
    if (settings.headless) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // A headless run plays on a virtual clock; with a fixed seed it also
    // draws the same rounds and traffic, so a script always plays the same.
    // A window run stays random unless a seed is given.
    if (settings.seed >= 0 || settings.headless) {
        sys::SeedRandom(static_cast<uint64_t>(settings.seed >= 0 ? settings.seed : kHeadlessSeed));
        m_bSeeded = true;
    }
    // Workers decode the textures' images, and fontconfig reads its
    // configuration, while the context is made and the game starts.
    PredecodeStartupImages();
    StartLoadingFontconfig();
    if (defaults.bOpen) {
        SetStandardUserDefaults(&m_defaults);
    }

    // The window (or drawable) and the GL view, as the interface file makes them.
    m_surface = MakeSurface(settings);
    const float pixelsPerPoint = m_surface ? m_surface->Scale() : 1.0f;
    m_view = std::make_unique<EAGLView>(pixelsPerPoint);

    m_app.viewController = std::make_unique<velkuranoViewController>();
    velkuranoViewController& controller = *m_app.viewController;
    if (!settings.headless && m_surface) {
        m_app.window = static_cast<WindowSurface*>(m_surface.get())->Window();
    }
    m_fingers = std::make_unique<InputFingers>(&controller.mygame, ControlTableSink());
    controller.view = m_view.get();
    controller.makeContext = [this] { return std::move(m_surface); };
    controller.services = MakeLocalServices(controller, settings);
    Overlay* overlay = controller.services.overlay.get();
    m_input = std::make_unique<DesktopInput>(m_app, *m_fingers, m_tilt, *m_view, overlay);
    controller.tiltSource = &m_tilt;
    controller.locale =
        settings.locale.empty() ? LocaleFromEnvironment() : LocaleFromName(settings.locale);
    InputFingers* fingers = m_fingers.get();
    controller.beforeFrame = [fingers] { fingers->BeforeFrame(kFrameStep); };
    CGame* game = &controller.mygame;
    controller.afterFrame = [fingers, overlay, game] {
        fingers->AfterFrame();
        // Over the finished game frame, before it is presented.
        overlay->Update();
        overlay->Draw(game->glText, game->g_fSW, game->g_fSH, game->g_iSW, game->g_iSH);
    };

    RunLoop* loop = controller.runLoop;
    GameHostOptions hostOptions;
    hostOptions.width = settings.width;
    hostOptions.height = settings.height;
    hostOptions.headless = settings.headless;
    hostOptions.fixedStep = settings.headless ? kHeadlessStep : 0.0;
    m_host.OpenShell(hostOptions, m_view.get(), &controller.mygame, [loop] {
        loop->RunDueTimers(sys::MonotonicTime());
        loop->Queue().Drain();
        loop->FireDisplayLinks();
    });
    m_host.SetKeyHook(
        [](const char* name, bool down, void* user) {
            static_cast<DesktopInput*>(user)->Key(SDL_GetKeyFromName(name), down);
        },
        m_input.get());
    DesktopInput* input = m_input.get();
    m_host.SetTextHook([input](const std::string& utf8) { input->Text(utf8); });
    m_host.SetEventHook([input](const SDL_Event& e) { return input->Event(e); });
    m_host.SetTouchHook([input](ScriptEvent::Kind phase, TouchSet& touches) {
        return input->Touches(phase, touches);
    });

    if (m_surface) {
        // Control layouts depend on it from the game's initialisation on.
        const int w = m_surface->DrawableWidth();
        const int h = m_surface->DrawableHeight();
        sys::SetDeviceIsPad(sys::IsPadShape(std::max(w, h), std::min(w, h)));
        OpenAudio();
    }
    m_bStarted = true;
    if (!controller.awakeFromNib()) {
        m_bContextFailed = true;
        Finish();
        return false;
    }
    // The first screens draw in 2D before any of them sets it up.
    controller.mygame.Setup2D();
    if (defaults.bStartedNew) {
        controller.mygame.g_bNeedBackUp = true;
    }
    if (!defaults.alertMessage.empty()) {
        AlertRequest alert;
        alert.title = defaults.alertTitle;
        alert.message = defaults.alertMessage;
        alert.actions.push_back({"OK", AlertAction::Cancel, nullptr});
        controller.services.alerts->presentAlert(std::move(alert));
    }
    if (!settings.headless) {
        m_bControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    m_app.didFinishLaunching();
    controller.viewWillAppear();
    m_app.applicationDidBecomeActive();

    if (!settings.scriptPath.empty()) {
        m_host.PlayScript(&m_script);
    }
    m_frames = settings.frames;
    if (m_frames == 0 && settings.headless) {
        m_frames = settings.scriptPath.empty() ? 1 : FramesForScript(m_script);
    }
    return true;
}

bool Application::Running() const {
    return m_bStarted && !m_input->quit && !QuitRequested() &&
           (m_frames == 0 || m_host.FrameCount() < m_frames);
}

void Application::KeepRealPace() {
    const velkuranoViewController& c = *m_app.viewController;
    const auto now = std::chrono::steady_clock::now();
    if (!c.mygame.g_bAutoMatching && !c._room && !c._roomWait) {
        m_nextOnlineFrame = now;
        return;
    }
    // The server and the other player answer in real time: a game whose
    // clock ran ahead would take a slow peer for a silent one. After a stall
    // it goes on from now rather than hurrying to catch up.
    constexpr auto kStep = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kHeadlessStep));
    m_nextOnlineFrame = std::max(m_nextOnlineFrame + kStep, now);
    std::this_thread::sleep_until(m_nextOnlineFrame);
}

void Application::Step() {
    m_host.PumpWindowEvents();
    if (m_settings.headless && !m_settings.serverAddress.empty()) {
        KeepRealPace();
    }
    m_host.StepFrame();
    if (!m_settings.headless && !m_app.viewController->isAnimating()) {
        // Nothing to draw while minimised: the poll still runs.
        SDL_Delay(10);
    }
}

int Application::Finish() {
    if (!m_bStarted) {
        return 1;
    }
    m_bStarted = false;
    int status = m_bContextFailed ? 1 : 0;
    if (!m_bContextFailed) {
        m_app.applicationWillTerminate();
        if (!m_settings.screenshotPath.empty() && m_host.FrameCount() > 0 &&
            !m_host.Screenshot(m_settings.screenshotPath.c_str())) {
            status = 1;
        }
        // A shot of the script that was not written fails the run made for it.
        if (m_host.FailedShots() > 0) {
            status = 1;
        }
    }
    if (m_bControllers) {
        // Closes every controller opened on the way.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_bControllers = false;
    }
    m_host.Close();
    m_app.viewController.reset();
    m_view.reset();
    ShutdownSound();
    SetStandardUserDefaults(nullptr);
    if (m_bContextFailed) {
        // The game never ran: nothing of this start is kept.
        LeaveDataDirectoryAsFound();
    } else {
        m_defaults.Close();
        m_lock.Release();
    }
    if (m_bSeeded) {
        sys::UnseedRandom();
        m_bSeeded = false;
    }
    return status;
}

void Application::LeaveDataDirectoryAsFound() {
    m_defaults.Close();
    // Under the lock, so that no other copy takes the directory in between.
    m_dataAsFound.RemoveAddedFiles();
    m_lock.Release();
    m_dataAsFound.RemoveMadeDirectories();
}

velkuranoViewController& Application::Controller() {
    return *m_app.viewController;
}

int RunApplication(const Settings& settings) {
    Application app(settings);
    if (!app.Start()) {
        return 1;
    }
    while (app.Running()) {
        app.Step();
    }
    return app.Finish();
}
