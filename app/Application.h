#pragma once
#include <chrono>
#include <memory>

#include "app/Settings.h"
#include "controller/velkuranoAppDelegate.h"
#include "platform/DataDirectory.h"
#include "platform/EAGLView.h"
#include "platform/GameHost.h"
#include "platform/InputFingers.h"
#include "platform/InputScript.h"
#include "platform/InputTilt.h"
#include "storage/SqliteKeyValueStore.h"

class DesktopInput;

// The program: takes the data directory for itself, opens the profile store
// in it, starts the view controller on a window (or headless), and runs the
// main loop (events, due timers, the main queue, then the frame) until the
// player quits, the frames or the script run out, or a SIGTERM, SIGINT or
// SIGHUP arrives.
class Application {
public:
    explicit Application(const Settings& settings);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // False when the bundle lacks its string table or atlases, another
    // running game holds the data directory, the script cannot be read or no
    // GL context can be made (logged); then nothing keeps running.
    bool Start();
    bool Running() const;
    // One pass of the main loop.
    void Step();
    // Quits as the player would: the delegate's terminate, the final
    // screenshot, shutdown. The exit status.
    int Finish();

    velkuranoViewController& Controller();
    GameHost& Host() { return m_host; }
    velkuranoAppDelegate& Delegate() { return m_app; }

private:
    // A start that failed: closes the profile and removes what the start
    // added to the data directory.
    void LeaveDataDirectoryAsFound();

    // A headless game plays on a virtual clock, as fast as its frames draw;
    // during an online match on a server its frames wait for the real
    // clock, so that the match's times (moves, pings, the silence limit)
    // are real ones.
    void KeepRealPace();

    Settings m_settings;
    InputScript m_script;
    DataDirectoryAsFound m_dataAsFound;
    DataDirectoryLock m_lock;
    SqliteKeyValueStore m_defaults;
    std::unique_ptr<GLSurface> m_surface;
    std::unique_ptr<EAGLView> m_view;
    velkuranoAppDelegate m_app;
    InputTilt m_tilt;
    std::unique_ptr<InputFingers> m_fingers;
    std::unique_ptr<DesktopInput> m_input;
    GameHost m_host;
    int m_frames = 0;
    std::chrono::steady_clock::time_point m_nextOnlineFrame;
    bool m_bStarted = false;
    bool m_bContextFailed = false;
    bool m_bControllers = false;
    bool m_bSeeded = false;
};

// Runs the program with these settings; the process's exit status.
int RunApplication(const Settings& settings);
