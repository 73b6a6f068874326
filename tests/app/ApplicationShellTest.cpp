/*
 * Each test builds a ShellSetup harness with fake stores, a tilt source, a virtual clock and run
 * loop, and an event list that records shell calls, then drives the view controller or the app
 * delegate. The tests check the order of start-up and what refuses it, how the tilt timer delivers
 * pitch, and when stopAnimation pauses and saves. They also follow the delegate's lifecycle and
 * how cloud changes reach g_Profile. g_Profile is a global, so each test reads it right after the
 * step that should set it.
 */
#include <gtest/gtest.h>

#include "controller/velkuranoAppDelegate.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShellSetup.h"

using Events = std::vector<std::string>;

// Built as 768 by 1024, taller than wide, so the later checks show the controller swaps the sides
// to make the longer one the width.
TEST(ApplicationShell, StartUpRunsItsStepsInOrder) {
    ShellSetup shell(768, 1024);
    shell.stores.defaults.setInteger(250, "iCoin");
    shell.controller->locale = {"en", "GB", "en-GB"};
    // The hosted services start after the profile and the locale step.
    int coinsAtServices = -1;
    int flagAtServices = -1;
    // The probe replaces the hosted services so that createFireBase records the profile coins and
    // the player country at the moment services start, and logs an event that fixes its place in
    // the order.
    struct Probe final : HostedServices {
        velkuranoViewController* c;
        int* coins;
        int* flag;
        ShellEvents* e;
        void createFireBase() override {
            *coins = g_Profile.iCoin;
            *flag = c->mygame.map.player.iCountry;
            e->Add("createFireBase");
        }
        void dialogUpdate() override {}
        void openScheme(const std::string&) override {}
        void logEvent(const std::string&, const std::string&, const std::string&,
                      const std::string&, int64_t) override {}
    };
    auto probe = std::make_unique<Probe>();
    probe->c = shell.controller.get();
    probe->coins = &coinsAtServices;
    probe->flag = &flagAtServices;
    probe->e = &shell.events;
    shell.controller->services.hosted = std::move(probe);

    // awakeFromNib returns true only when start-up went through.
    ASSERT_TRUE(shell.controller->awakeFromNib());
    // Services come first, then ads, the game state set to 0, sign-in, and finally the
    // authentication observer.
    const Events expected = {"createFireBase", "initAds", "setGameState 0", "signIn",
                             "observeAuthentication"};
    EXPECT_EQ(expected, shell.events.list);
    // 250 is the stored value, so the profile had already been loaded from the defaults when
    // services started; the country value likewise shows the locale step had run.
    EXPECT_EQ(250, coinsAtServices);
    EXPECT_EQ(220, flagAtServices);
    velkuranoViewController& c = *shell.controller;
    // The longer side is the width.
    EXPECT_EQ(1024, c.mygame.g_iSW);
    EXPECT_EQ(768, c.mygame.g_iSH);
    EXPECT_FALSE(c.bOrien);
    EXPECT_FALSE(c.animating);
    EXPECT_EQ(1, c.animationFrameInterval);
    EXPECT_EQ(nullptr, c.displayLink);
    EXPECT_TRUE(c.bAdShowing);
    // The virtual clock has not moved, so the stamp equals the clock exactly.
    EXPECT_EQ(sys::AbsoluteTimeMs(), c.curTime);
    // The poll every 0.3 s and tilt every 0.05 s; no display link until shown.
    EXPECT_NEAR(0.05, shell.loop.TimeToNextTimer(sys::MonotonicTime()), 1e-9);
    EXPECT_EQ(0, shell.loop.DisplayLinkCount());
    ASSERT_NE(nullptr, c.mManager);
    EXPECT_DOUBLE_EQ(0.05, c.mManager->deviceMotionUpdateInterval());
}

// An empty surface from makeContext stops start-up: one log line, no shell events, no timers
// scheduled, no motion manager, and the stored 250 never reaches g_Profile.
TEST(ApplicationShell, WithoutAContextNothingStarts) {
    ShellSetup shell;
    shell.stores.defaults.setInteger(250, "iCoin");
    shell.controller->makeContext = [] { return std::unique_ptr<GLSurface>(); };
    LogCapture log;
    EXPECT_FALSE(shell.controller->awakeFromNib());
    EXPECT_EQ(Events{"Failed to create ES context"}, log.lines);
    EXPECT_TRUE(shell.events.list.empty());
    EXPECT_EQ(0, g_Profile.iCoin);
    EXPECT_LT(shell.loop.TimeToNextTimer(0.0), 0.0);
    EXPECT_EQ(nullptr, shell.controller->mManager);
}

// The surface refuses MakeCurrent, and the view is null, yet start-up still returns true and
// starts ads once; the failure is only logged.
TEST(ApplicationShell, AContextThatCannotBeMadeCurrentIsLoggedAndStartUpGoesOn) {
    struct NoCurrent final : GLSurface {
        bool MakeCurrent() override { return false; }
        void ReleaseCurrent() override {}
        bool HasSystemFramebuffer() const override { return true; }
        bool RenderbufferStorageFromDrawable() override { return false; }
        int DrawableWidth() const override { return 0; }
        int DrawableHeight() const override { return 0; }
        float Scale() const override { return 1.0f; }
        bool PresentRenderbuffer() override { return true; }
    };
    ShellSetup shell;
    shell.controller->view = nullptr;
    shell.controller->makeContext = [] { return std::unique_ptr<GLSurface>(new NoCurrent); };
    LogCapture log;
    EXPECT_TRUE(shell.controller->awakeFromNib());
    EXPECT_TRUE(log.Contains("Failed to set ES context current"));
    EXPECT_EQ(1, shell.events.Count("initAds"));
}

// With tilt unavailable, only the 0.3 s poll is scheduled. After a full second of timers, the
// hand-set 0.25 is untouched, so nothing wrote motion data.
TEST(ApplicationShell, NoTiltSourceMeansNoMotionUpdates) {
    ShellSetup shell;
    shell.tilt.available = false;
    ASSERT_TRUE(shell.Start());
    EXPECT_NEAR(0.3, shell.loop.TimeToNextTimer(sys::MonotonicTime()), 1e-9);
    shell.game().g_fAccelerometer = 0.25f;
    sys::AdvanceVirtualClock(1.0);
    shell.loop.RunDueTimers(sys::MonotonicTime());
    EXPECT_FLOAT_EQ(0.25f, shell.game().g_fAccelerometer);
}

// One 0.05 s tick carries a pitch of 0.4 straight into the game. Landscape left negates it to
// -0.4, and after landscape right a direct onDeviceMotion call gives 0.4 again without waiting for
// a tick.
TEST(ApplicationShell, TiltArrivesEveryUpdateWithTheSignOfTheOrientation) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    shell.tilt.pitch = 0.4;
    sys::AdvanceVirtualClock(0.05);
    shell.loop.RunDueTimers(sys::MonotonicTime());
    EXPECT_FLOAT_EQ(0.4f, shell.game().g_fAccelerometer);
    // A desktop never rotates; were it to, landscape left flips the sign.
    shell.controller->viewDidTransitionToOrientation(InterfaceOrientation::LandscapeLeft);
    sys::AdvanceVirtualClock(0.05);
    shell.loop.RunDueTimers(sys::MonotonicTime());
    EXPECT_FLOAT_EQ(-0.4f, shell.game().g_fAccelerometer);
    shell.controller->viewDidTransitionToOrientation(InterfaceOrientation::LandscapeRight);
    shell.controller->onDeviceMotion(0.4);
    EXPECT_FLOAT_EQ(0.4f, shell.game().g_fAccelerometer);
}

// Only a driving round that is not online becomes Paused. Every case still leaves the room once,
// drops the display link, and saves: the backup flag clears and the 4321 coins reach the defaults.
TEST(ApplicationShell, StopAnimationPausesOnlyAnOfflineDrivingRound) {
    struct Case {
        int mode;
        bool online;
        int after;
    };
    const Case cases[] = {
        {GameMode::Driving, false, GameMode::Paused},
        {GameMode::Driving, true, GameMode::Driving},
        {GameMode::Countdown, false, GameMode::Countdown},
        {GameMode::MainMenu, false, GameMode::MainMenu},
        {GameMode::Cargo, false, GameMode::Cargo},
    };
    for (const Case& c : cases) {
        ShellSetup shell;
        ASSERT_TRUE(shell.Start());
        shell.controller->startAnimation();
        shell.game().g_iGameMode = c.mode;
        shell.game().map.g_bOnlineMode = c.online;
        shell.game().g_bNeedBackUp = true;
        g_Profile.iCoin = 4321;
        shell.controller->stopAnimation();
        EXPECT_EQ(c.after, shell.game().g_iGameMode) << c.mode << " " << c.online;
        EXPECT_EQ(1, shell.events.Count("leaveRoom"));
        EXPECT_FALSE(shell.controller->animating);
        EXPECT_EQ(nullptr, shell.controller->displayLink);
        EXPECT_EQ(0, shell.loop.DisplayLinkCount());
        // A change made just before going inactive is on disk.
        EXPECT_FALSE(shell.game().g_bNeedBackUp);
        EXPECT_EQ(4321, shell.stores.defaults.integerForKey("iCoin"));
    }
}

// A second start adds no display link, and a second stop does not leave the room again. Frame
// intervals below 1 are ignored, so it stays 1, while 2 is accepted. Changing the interval while
// stopped does not start animating.
TEST(ApplicationShell, StartAndStopAreIdempotent) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    shell.controller->startAnimation();
    shell.controller->startAnimation();
    EXPECT_EQ(1, shell.loop.DisplayLinkCount());
    shell.controller->stopAnimation();
    shell.controller->stopAnimation();
    EXPECT_EQ(1, shell.events.Count("leaveRoom"));
    shell.controller->setAnimationFrameInterval(0);
    shell.controller->setAnimationFrameInterval(-3);
    EXPECT_EQ(1, shell.controller->animationFrameInterval);
    shell.controller->setAnimationFrameInterval(2);
    EXPECT_EQ(2, shell.controller->animationFrameInterval);
    EXPECT_FALSE(shell.controller->animating);
}

// The delegate takes the controller for the test's body; c refers to it until it is moved back to
// the shell at the end.
TEST(ApplicationShell, LifecycleOfTheDelegate) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    velkuranoAppDelegate app;
    app.viewController = std::move(shell.controller);
    velkuranoViewController& c = *app.viewController;
    EXPECT_TRUE(app.didFinishLaunching());
    // The two masks differ by the flag passed in; the test fixes both values.
    EXPECT_EQ(30, app.supportedInterfaceOrientationsForWindow(true));
    EXPECT_EQ(26, app.supportedInterfaceOrientationsForWindow(false));
    c.viewWillAppear();
    app.applicationDidBecomeActive();
    EXPECT_TRUE(c.animating);
    EXPECT_EQ(1, shell.loop.DisplayLinkCount());
    // Resigning active stops animation and becoming active again restarts it, any number of times.
    app.applicationWillResignActive();
    EXPECT_FALSE(c.animating);
    app.applicationDidBecomeActive();
    EXPECT_TRUE(c.animating);
    app.applicationWillResignActive();
    // Quit while minimised with a change the poll has not seen yet.
    c.mygame.g_bNeedBackUp = true;
    g_Profile.iGold = 77;
    // Terminating while already inactive still writes a pending change: 77 gold lands in the
    // defaults and the flag clears.
    app.applicationWillTerminate();
    EXPECT_EQ(77, shell.stores.defaults.integerForKey("iGold"));
    EXPECT_FALSE(c.mygame.g_bNeedBackUp);
    shell.controller = std::move(app.viewController);
}

// Start synchronizes the cloud once and registers a change callback. A quota violation leaves the
// profile at 0, while the initial sync adopts the cloud's 999 coins.
TEST(ApplicationShell, CloudChangesReachTheProfileThroughTheController) {
    ShellSetup shell(1334, 750, /*withCloud=*/true);
    ASSERT_TRUE(shell.Start());
    EXPECT_EQ(1, shell.stores.cloud.synchronizeCount);
    ASSERT_TRUE(shell.stores.cloud.callback);
    shell.stores.cloud.values["iCoin"] = db::DbValue::Integer(999);
    shell.stores.cloud.callback(CloudKeyValueStore::QuotaViolation, {"iCoin"});
    EXPECT_EQ(0, g_Profile.iCoin);
    shell.stores.cloud.callback(CloudKeyValueStore::InitialSync, {"iCoin"});
    EXPECT_EQ(999, g_Profile.iCoin);
}
