/*
 * These tests drive the controller's poll, checkAd, through a ShellSetup that records each outside
 * call as a string ending in "@" and the game mode at that moment, so both order and mode changes
 * can be checked. The poll consumes the request flags raised on CGame, shows or hides the banner
 * by mode, and sends moves, pings and disconnects depending on stamps on the span clock. drawFrame
 * sends a pending round end. Most cases build a fresh shell so no state carries over, and
 * sys::AdvanceVirtualClock moves the time the poll reads.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "engine/world/PlayerProfile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShellSetup.h"

using Events = std::vector<std::string>;

namespace {

// Raises all eleven request flags the poll consumes; the first test then checks that every one of
// them is cleared.
void RaiseEveryRequest(CGame& g) {
    g.g_bNeedBackUp = true;
    g.g_bRequestCarSelect = true;
    g.g_bRequestMainMenu = true;
    g.g_bShowLeaderboards = true;
    g.g_bShowAchievements = true;
    g.g_bWantToExit = true;
    g.g_bShowVideo = true;
    g.g_bMultiPlayStart = true;
    g.g_bInviteFriend = true;
    g.g_bCancelAutomatch = true;
    g.g_bMultiChannel = true;
}

// The save happens before anything else: the first ad already sees it stored.
struct SaveProbe final : AdService {
    // The shell's event list, to which each ad call appends its name.
    ShellEvents* e;
    // The defaults store, read when an interstitial shows to tell whether the profile was already
    // written.
    MemoryKeyValueStore* defaults;
    void initAds() override {}
    void showInterstitial(bool afterOnline) override {
        // The test sets iCoin to 31 in the profile before polling, so "saved" proves the backup
        // reached the store before this ad was shown.
        e->Add(std::string(afterOnline ? "interstitial online" : "interstitial offline") +
               (defaults->integerForKey("iCoin") == 31 ? " saved" : " unsaved"));
    }
    void showVideo() override { e->Add("showVideo"); }
    void showAd() override { e->Add("showAd"); }
    void hideAd() override { e->Add("hideAd"); }
    void loadRewardedVideoAd() override {}
};

}  // namespace

// One poll with every flag raised must handle each request exactly once, in a fixed order, and
// clear every flag.
TEST(Poll, EveryRequestIsConsumedOnceInOrder) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    auto probe = std::make_unique<SaveProbe>();
    probe->e = &shell.events;
    probe->defaults = &shell.stores.defaults;
    shell.controller->services.ads = std::move(probe);
    shell.events.signedIn = true;
    CGame& g = shell.game();
    g.g_iGameMode = GameMode::MissionSuccess;
    g.g_fSandWatchTime = 12.0f;
    g_Profile.iCoin = 31;
    RaiseEveryRequest(g);
    shell.controller->checkAd();
    // The tags show the mode moving from the starting mode through mode 1 to mode 8, where the
    // rest of the requests run; the list ends with the banner event for the final mode.
    const Events expected = {
        "interstitial offline saved @5",
        "interstitial offline saved @1",
        "leaderboards @8",
        "achievements @8",
        "leaveRoom @8",
        "interstitial online saved @8",
        "leaveRoom @8",
        "showVideo @8",
        "quickMatch 0 @8",
        "dialogChannel @8",
        "leaveRoom @8",
        "dialogChannel @8",
        "showAd @8",
    };
    EXPECT_EQ(expected, shell.events.list);
    // Handling the requests resets the sand-watch timer.
    EXPECT_EQ(0.0f, g.g_fSandWatchTime);
    EXPECT_EQ(GameMode::MainMenu, g.g_iGameMode);
    EXPECT_FALSE(g.g_bNeedBackUp || g.g_bRequestCarSelect || g.g_bRequestMainMenu ||
                 g.g_bShowLeaderboards || g.g_bShowAchievements || g.g_bWantToExit ||
                 g.g_bShowVideo || g.g_bMultiPlayStart || g.g_bInviteFriend ||
                 g.g_bCancelAutomatch || g.g_bMultiChannel);
    shell.events.list.clear();
    // With no flags left, a second poll emits only the banner event, so nothing was handled twice.
    shell.controller->checkAd();
    EXPECT_EQ(Events{"showAd @8"}, shell.events.list);
}

// While signed out, each network request only starts a sign-in and does not touch the sand-watch
// timer.
TEST(Poll, NetworkRequestsWhileSignedOutOnlyStartSignIn) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    CGame& g = shell.game();
    g.g_iGameMode = GameMode::MainMenu;
    g.g_fSandWatchTime = 12.0f;
    g.g_bShowLeaderboards = true;
    g.g_bShowAchievements = true;
    g.g_bMultiPlayStart = true;
    g.g_bInviteFriend = true;
    g.g_bMultiChannel = true;
    shell.controller->checkAd();
    // Five network requests give five sign-ins, followed by the banner event.
    const Events expected = {"signIn @8", "signIn @8", "signIn @8",
                             "signIn @8", "signIn @8", "showAd @8"};
    EXPECT_EQ(expected, shell.events.list);
    EXPECT_EQ(12.0f, g.g_fSandWatchTime);
    // The next tap after signing in gets the view.
    shell.events.signedIn = true;
    shell.events.list.clear();
    g.g_bShowLeaderboards = true;
    shell.controller->checkAd();
    EXPECT_EQ((Events{"leaderboards @8", "showAd @8"}), shell.events.list);
}

TEST(Poll, SavesOnlyWhenAsked) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    // Clearing the write log first means only writes made by the polls below are counted.
    shell.stores.defaults.ClearWriteLog();
    shell.controller->checkAd();
    EXPECT_TRUE(shell.stores.defaults.WriteLog().empty());
    shell.game().g_bNeedBackUp = true;
    shell.controller->checkAd();
    // One requested save writes 205 entries to the defaults store. The earlier poll without a
    // request wrote none.
    EXPECT_EQ(static_cast<size_t>(205), shell.stores.defaults.WriteLog().size());
    EXPECT_FALSE(shell.game().g_bNeedBackUp);
}

// A save that fails is tried again by the next poll until it lands.
TEST(Poll, AFailedSaveStaysRequested) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    g_Profile.iCoin = 4321;
    shell.game().g_bNeedBackUp = true;
    // While commits fail, the flag must stay set and the stored iCoin must keep its old value
    // across both polls.
    shell.stores.defaults.FailCommits(true);
    for (int poll = 0; poll < 2; ++poll) {
        shell.controller->checkAd();
        EXPECT_TRUE(shell.game().g_bNeedBackUp);
        EXPECT_NE(4321, shell.stores.defaults.integerForKey("iCoin"));
    }
    shell.stores.defaults.FailCommits(false);
    shell.controller->checkAd();
    // Once commits succeed, the same pending request lands and clears the flag.
    EXPECT_FALSE(shell.game().g_bNeedBackUp);
    EXPECT_EQ(4321, shell.stores.defaults.integerForKey("iCoin"));
}

TEST(Poll, MovesGoOutOnlyWhileRacingOnline) {
    struct Case {
        int mode;
        bool multi;
        bool online;
        bool move;
    };
    // A move is sent only in Countdown or Driving, and only with both the multiplayer and online
    // flags set. Paused, OnlineResult, or either flag false sends nothing.
    const Case cases[] = {
        {GameMode::Countdown, true, true, true}, {GameMode::Driving, true, true, true},
        {GameMode::Paused, true, true, false},   {GameMode::Driving, false, true, false},
        {GameMode::Driving, true, false, false}, {GameMode::OnlineResult, true, true, false},
    };
    for (const Case& c : cases) {
        ShellSetup shell;
        ASSERT_TRUE(shell.Start());
        shell.game().g_iGameMode = c.mode;
        shell.controller->mMultiPlayer = c.multi;
        shell.game().map.g_bOnlineMode = c.online;
        // Fresh stamps: no ping, no silence.
        shell.controller->lastPingSentTime = static_cast<int64_t>(sys::MonotonicTime() * 1000);
        shell.controller->lastPingReceivedTime = shell.controller->lastPingSentTime;
        shell.controller->checkAd();
        EXPECT_EQ(c.move ? 1 : 0, shell.events.Count("sendMove")) << c.mode;
    }
}

TEST(Poll, PingAndSilenceLimitsOnTheSpanClock) {
    struct Case {
        int64_t sinceSent;
        int64_t sinceReceived;
        bool ping;
        bool disconnect;
    };
    // The ping goes out only past 3000 ms since the last one was sent, and a disconnect only past
    // 12000 ms since the last one was received. Exactly 3000 and 12000 do neither, and 5000/20000
    // do both.
    const Case cases[] = {
        {3000, 0, false, false}, {3001, 0, true, false},    {0, 12000, false, false},
        {0, 12001, false, true}, {5000, 20000, true, true},
    };
    for (const Case& c : cases) {
        ShellSetup shell;
        ASSERT_TRUE(shell.Start());
        // The checks run even in MainMenu, so they do not depend on racing.
        shell.game().g_iGameMode = GameMode::MainMenu;
        shell.controller->mMultiPlayer = true;
        const int64_t now = static_cast<int64_t>(sys::MonotonicTime() * 1000);
        shell.controller->lastPingSentTime = now - c.sinceSent;
        shell.controller->lastPingReceivedTime = now - c.sinceReceived;
        shell.controller->checkAd();
        EXPECT_EQ(c.ping ? 1 : 0, shell.events.Count("sendPing")) << c.sinceSent;
        EXPECT_EQ(c.disconnect ? 1 : 0, shell.events.Count("onDisconnected")) << c.sinceReceived;
    }
    // Nothing without a peer.
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    // Stamps this old would trigger both a ping and a disconnect if multiplayer were on, yet none
    // is expected.
    shell.controller->lastPingSentTime = -100000;
    shell.controller->lastPingReceivedTime = -100000;
    shell.controller->checkAd();
    EXPECT_EQ(0, shell.events.Count("sendPing") + shell.events.Count("onDisconnected"));
}

// Whether the polls were held up is judged over the span since the last
// poll, on the game's clock and on the machine's, each over the whole span.
// Game time in one stretch and real time in another are not added up,
// however often the clocks were read between (every room event reads them):
// a test's waits in real time, with the game's clock standing still, are no
// stand-still of the game's.
TEST(Poll, HeldUpOnlyWhenOneClockAloneRanPastTheSilenceLimit) {
    struct Case {
        const char* what;
        double gameSeconds;
        double thenRealSeconds;
        double thenGameSeconds;
        bool heldUp;
    };
    // The second row adds up to 12.05 s across the two clocks, past the limit, yet it must not
    // count as held up because neither clock alone exceeded it.
    const Case cases[] = {
        {"the game's clock past the limit", 12.05, 0.0, 0.0, true},
        {"game time short of it, then a real wait", 11.95, 0.1, 0.0, false},
        {"a real wait, then game time short of it", 0.0, 0.1, 11.95, false},
    };
    // The real clock, read from CLOCK_BOOTTIME, is independent of the virtual clock the test
    // advances.
    const auto machine = [] {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    velkuranoViewController& c = *shell.controller;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts its span with a poll.
        c.checkAd();
        sys::AdvanceVirtualClock(k.gameSeconds);
        // These extra reads between the stretches must not make the stretches add up.
        c.pollsHeldUp();
        const double from = machine();
        // Spins in real time while the game's clock stands still.
        while (machine() - from < k.thenRealSeconds) {
            std::this_thread::yield();
        }
        c.pollsHeldUp();
        sys::AdvanceVirtualClock(k.thenGameSeconds);
        EXPECT_EQ(c.pollsHeldUp(), k.heldUp);
    }
}

TEST(Poll, AWallClockJumpNeitherPingsNorDisconnects) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    shell.game().g_iGameMode = GameMode::Driving;
    shell.game().map.g_bOnlineMode = true;
    shell.controller->mMultiPlayer = true;
    shell.controller->checkAd();
    // Both stamps are set to the current span time, so neither limit is near.
    shell.controller->lastPingSentTime = shell.controller->curSpanTime;
    shell.controller->lastPingReceivedTime = shell.controller->curSpanTime;
    const int64_t wallBefore = shell.controller->curTime;
    sys::AdvanceVirtualClock(-3600.0);  // the clock is set back an hour
    shell.events.list.clear();
    shell.controller->checkAd();
    // The wall clock follows the hour set back (3600 s = 3600000 ms), but pings and disconnects
    // are judged on the span clock, so nothing fires.
    EXPECT_EQ(wallBefore - 3600000, shell.controller->curTime);
    EXPECT_EQ(0, shell.events.Count("sendPing") + shell.events.Count("onDisconnected"));
    sys::AdvanceVirtualClock(3.001);
    shell.controller->checkAd();
    // 3.001 s later the span clock passes the 3000 ms ping limit, giving exactly one ping.
    EXPECT_EQ(1, shell.events.Count("sendPing"));
}

TEST(Poll, MatchmakingIsGivenUpAfterFortySeconds) {
    // 40.0 s is still within the limit; 40.1 s leaves the room and logs once.
    for (float t : {40.0f, 40.1f}) {
        ShellSetup shell;
        ASSERT_TRUE(shell.Start());
        shell.game().g_iGameMode = GameMode::MainMenu;
        shell.game().g_bAutoMatching = true;
        shell.game().g_fSandWatchTime = t;
        LogCapture log;
        shell.controller->checkAd();
        EXPECT_EQ(t > 40.0f ? 1 : 0, shell.events.Count("leaveRoom")) << t;
        EXPECT_EQ(t > 40.0f, log.Contains("online: no opponent within 40 s")) << t;
    }
}

TEST(Poll, BannerFollowsTheScreenMode) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    // Modes 0 through 12: the banner is hidden in modes 2, 3, 5 and 7 and shown otherwise, and
    // each poll emits exactly one banner call.
    for (int mode = 0; mode <= 12; ++mode) {
        shell.events.list.clear();
        shell.game().g_iGameMode = mode;
        shell.controller->checkAd();
        const bool hidden = mode == 2 || mode == 3 || mode == 5 || mode == 7;
        EXPECT_EQ(Events{std::string(hidden ? "hideAd @" : "showAd @") + std::to_string(mode)},
                  shell.events.list);
    }
}

TEST(Poll, FrameHandOffSendsTheRoundEndOnce) {
    struct Case {
        int info;
        int gameState;
        const char* sent;
        int after;
    };
    // info 1 or 2 in state 4 sends a game over with Y or N, and 3 in state 5 sends a rematch. 3 in
    // state 6, 5 and 0 send nothing but end at 0, and −1 is left untouched.
    const Case cases[] = {
        {1, 4, "gameOver Y", 0}, {2, 4, "gameOver N", 0}, {3, 5, "rematch", 0}, {3, 6, nullptr, 0},
        {5, 4, nullptr, 0},      {-1, 4, nullptr, -1},    {0, 4, nullptr, 0},
    };
    for (const Case& c : cases) {
        ShellSetup shell;
        ASSERT_TRUE(shell.Start());
        shell.game().g_iInfoToSend = c.info;
        shell.game().gameState = c.gameState;
        // Two frames per case prove that the message goes out only once.
        shell.controller->drawFrame();
        shell.controller->drawFrame();
        EXPECT_EQ(c.after, shell.game().g_iInfoToSend) << c.info;
        if (c.sent != nullptr) {
            EXPECT_EQ(1, shell.events.Count(c.sent)) << c.info;
            EXPECT_EQ(1u, shell.events.list.size());
        } else {
            EXPECT_TRUE(shell.events.list.empty()) << c.info;
        }
    }
}

TEST(Poll, ARoundEndRaisedDuringAFrameGoesOutAtTheEndOfThatFrame) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    int sentBeforePresent = -1;
    // As the driving controller does when an online round ends inside the frame.
    shell.controller->beforeFrame = [&] { shell.game().g_iInfoToSend = 2; };
    // The count is taken inside the same drawFrame, and clearing beforeFrame stops the next frame
    // from raising it again.
    shell.controller->afterFrame = [&] {
        sentBeforePresent = shell.events.Count("gameOver N");
        shell.controller->beforeFrame = nullptr;
    };
    shell.controller->drawFrame();
    EXPECT_EQ(1, sentBeforePresent);
    EXPECT_EQ(0, shell.game().g_iInfoToSend);
    shell.controller->drawFrame();
    // Still one after the second frame: the cleared value is not sent again.
    EXPECT_EQ(1, shell.events.Count("gameOver N"));
}

TEST(Poll, RunsFromTheTimerAlsoWhileTheFrameLoopIsStopped) {
    ShellSetup shell;
    // With tilt unavailable, the poll still has to run from the loop's timer.
    shell.tilt.available = false;
    ASSERT_TRUE(shell.Start());
    shell.game().g_bNeedBackUp = true;
    g_Profile.iCoin = 12;
    sys::AdvanceVirtualClock(0.29);
    shell.loop.RunDueTimers(sys::MonotonicTime());
    // After 0.29 s of virtual time the timer has not run the poll yet; after 0.31 s it has and the
    // save has landed.
    EXPECT_TRUE(shell.game().g_bNeedBackUp);
    sys::AdvanceVirtualClock(0.02);
    shell.loop.RunDueTimers(sys::MonotonicTime());
    EXPECT_FALSE(shell.game().g_bNeedBackUp);
    EXPECT_EQ(12, shell.stores.defaults.integerForKey("iCoin"));
}
