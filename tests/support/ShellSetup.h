/*
 * Builds a velkuranoViewController for shell tests and records every call it makes to its outside
 * services. The controller gets a headless surface of a chosen size, a run loop, a tilt the test
 * sets by hand, and five recording services. All five services write into one shared ShellEvents
 * list. Start runs awakeFromNib, clears the list and links the controller into ShellEvents, so
 * each later entry carries the game mode at the time of the call. The destructor releases the
 * controller before resetting the loop.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "controller/PlatformServices.h"
#include "controller/velkuranoViewController.h"
#include "engine/system/Clock.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/MotionManager.h"
#include "platform/RunLoop.h"
#include "tests/support/GameSetup.h"
#include "tests/support/ProfileStoreSetup.h"

// Services that write every call into one list, with the screen mode at the
// time of the call, so tests can check what the shell asked for and in which
// order.
struct ShellEvents {
    std::vector<std::string> list;
    velkuranoViewController* controller = nullptr;
    bool signedIn = false;

    void Add(const std::string& what) {
        // Before Start sets controller, entries are stored as given; afterwards each one gets " @"
        // and the mode number, so showAd in mode 3 is stored as "showAd @3".
        list.push_back(controller ? what + " @" + std::to_string(controller->mygame.g_iGameMode)
                                  : what);
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& e : list) {
            // compare returns zero only when the entry begins with prefix, so
            // Count("interstitial") counts both online and offline entries, and an empty prefix
            // counts every entry.
            n += e.compare(0, prefix.size(), prefix) == 0;
        }
        return n;
    }
};

class RecordingAds final : public AdService {
public:
    explicit RecordingAds(ShellEvents& e) : m_e(e) {}
    void initAds() override { m_e.Add("initAds"); }
    void showInterstitial(bool afterOnline) override {
        m_e.Add(afterOnline ? "interstitial online" : "interstitial offline");
    }
    void showVideo() override { m_e.Add("showVideo"); }
    void showAd() override { m_e.Add("showAd"); }
    void hideAd() override { m_e.Add("hideAd"); }
    void loadRewardedVideoAd() override { m_e.Add("loadRewardedVideoAd"); }

private:
    ShellEvents& m_e;
};

class RecordingGameNetwork final : public GameNetworkService {
public:
    explicit RecordingGameNetwork(ShellEvents& e) : m_e(e) {}
    // The sign-in state is whatever the test puts in signedIn; startUserInitiatedSignIn only
    // records the call and never changes it.
    bool isSignedIn() override { return m_e.signedIn; }
    void startUserInitiatedSignIn() override { m_e.Add("signIn"); }
    void showLeaderboards() override { m_e.Add("leaderboards"); }
    void showAchievements() override { m_e.Add("achievements"); }
    // The observer is not stored, so it is never called; only the registration is recorded.
    void SetAuthenticationObserver(std::function<void()> /*observer*/) override {
        m_e.Add("observeAuthentication");
    }
    void authenticationChanged() override { m_e.Add("authenticationChanged"); }
    // While signed out, alias and playerID both return empty strings.
    std::string alias() override { return m_e.signedIn ? "Tester" : ""; }
    std::string playerID() override { return m_e.signedIn ? "G:0000000001" : ""; }

private:
    ShellEvents& m_e;
};

class RecordingOnline final : public OnlineMatchService {
public:
    explicit RecordingOnline(ShellEvents& e) : m_e(e) {}
    void setGameState(int state) override { m_e.Add("setGameState " + std::to_string(state)); }
    void leaveRoom() override { m_e.Add("leaveRoom"); }
    void startQuickOnlineGame(int channel) override {
        m_e.Add("quickMatch " + std::to_string(channel));
    }
    void dialogChannel() override { m_e.Add("dialogChannel"); }
    void sendMove() override { m_e.Add("sendMove"); }
    void sendPing() override { m_e.Add("sendPing"); }
    void onDisconnected() override { m_e.Add("onDisconnected"); }
    void sendGameOver(bool finished) override { m_e.Add(finished ? "gameOver Y" : "gameOver N"); }
    void sendRequestRematch() override { m_e.Add("rematch"); }

private:
    ShellEvents& m_e;
};

class RecordingAlerts final : public AlertService {
public:
    explicit RecordingAlerts(ShellEvents& e) : m_e(e) {}
    void presentAlert(AlertRequest alert) override {
        // The title is copied into the record before alert is moved into last, because the title
        // can't be read once it has been moved.
        m_e.Add("alert " + alert.title);
        last = std::move(alert);
    }
    // Holds only the most recent alert, so a test can inspect its fields after the shell presents
    // it.
    AlertRequest last;

private:
    ShellEvents& m_e;
};

class RecordingHosted final : public HostedServices {
public:
    explicit RecordingHosted(ShellEvents& e) : m_e(e) {}
    void createFireBase() override { m_e.Add("createFireBase"); }
    void dialogUpdate() override { m_e.Add("dialogUpdate"); }
    void openScheme(const std::string& address) override { m_e.Add("openScheme " + address); }
    // Only name, text and number appear in the record; the two unnamed strings are dropped.
    void logEvent(const std::string& name, const std::string&, const std::string& text,
                  const std::string&, int64_t number) override {
        m_e.Add("logEvent " + name + " " + text + " " + std::to_string(number));
    }

private:
    ShellEvents& m_e;
};

// A tilt the test sets by hand.
struct FixedTilt final : TiltSource {
    bool available = true;
    double pitch = 0.0;
    bool IsAvailable() const override { return available; }
    // The time argument is ignored, so every read returns the stored pitch until the test changes
    // it.
    double Pitch(double) override { return pitch; }
};

// A controller on a headless surface of the given size with recording
// services, memory defaults and its own run loop; nothing is started until
// the test calls awakeFromNib.
struct ShellSetup {
    GameTestEnvironment env;
    ScopedProfileStores stores;
    // Declared before controller, so the services owned by the controller are destroyed before the
    // list they hold a reference to.
    ShellEvents events;
    RunLoop loop;
    FixedTilt tilt;
    EAGLView view;
    std::unique_ptr<velkuranoViewController> controller;

    explicit ShellSetup(int width = 1334, int height = 750, bool withCloud = false)
        : stores(withCloud) {
        controller = std::make_unique<velkuranoViewController>();
        velkuranoViewController& c = *controller;
        c.view = &view;
        c.runLoop = &loop;
        c.tiltSource = &tilt;
        // Captures the size by value and returns null when the headless surface fails to create,
        // so the controller sees the same failure as a missing context.
        c.makeContext = [width, height]() -> std::unique_ptr<GLSurface> {
            auto surface = std::make_unique<HeadlessSurface>();
            if (!surface->Create(width, height)) {
                return nullptr;
            }
            return surface;
        };
        c.services.ads = std::make_unique<RecordingAds>(events);
        c.services.gameNetwork = std::make_unique<RecordingGameNetwork>(events);
        c.services.online = std::make_unique<RecordingOnline>(events);
        c.services.hosted = std::make_unique<RecordingHosted>(events);
        c.services.alerts = std::make_unique<RecordingAlerts>(events);
    }
    ~ShellSetup() {
        // The controller is released while the view, loop and tilt it points at are still alive;
        // only after that is the loop reset.
        controller.reset();
        loop.Reset();
    }
    // The services and the controller hold references and pointers into this object's members, so
    // a copy would point back at the original.
    ShellSetup(const ShellSetup&) = delete;
    ShellSetup& operator=(const ShellSetup&) = delete;

    // Start-up, then the record starts empty and tracks modes.
    bool Start() {
        const bool ok = controller->awakeFromNib();
        // Calls made during awakeFromNib are cleared here, and tagging with the mode starts only
        // after the controller is linked in the next line.
        events.list.clear();
        events.controller = controller.get();
        return ok;
    }
    CGame& game() { return controller->mygame; }
};
