// House ads under the controller's rules: the banner by screen mode, the
// interstitial spacing on the monotonic clock, the rewarded video paying once
// through the balloon, and failures that leave the game playable.
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "engine/graphics/Sound.h"
#include "engine/system/ResourcePath.h"
#include "engine/world/PlayerProfile.h"
#include "platform/AudioPlayer.h"
#include "platform/SoundSystem.h"
#include "services/HouseAds.h"
#include "services/Overlay.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ShellSetup.h"

namespace {

// Test harness: builds a shell of the given screen size and an Overlay whose clock is the `now`
// field. It then installs a HouseAds built with the given knobs as the controller's ad service.
// Ownership of the HouseAds moves into `services.ads`, so `ads` is only a non-owning pointer to
// it.
struct AdsShell {
    ShellSetup shell;
    // The overlay's clock in seconds, moved forward by hand so that close locks and countdowns end
    // exactly when a test says.
    double now = 50.0;
    std::shared_ptr<Overlay> overlay;
    HouseAds* ads = nullptr;

    explicit AdsShell(AdKnobs knobs = Instant(), int width = 1334, int height = 750)
        : shell(width, height) {
        // The lambda captures `this`, so each overlay Update reads whatever `now` holds at that
        // moment.
        overlay = std::make_shared<Overlay>(shell.loop.Queue(), [this] { return now; });
        auto house = std::make_unique<HouseAds>(*shell.controller, *overlay, shell.loop, knobs);
        // The raw pointer is taken before the move, because `house` is empty afterwards.
        ads = house.get();
        shell.controller->services.ads = std::move(house);
    }
    // Ad loads complete with no delay, an interstitial's Close is locked for 5 s, and the video
    // countdown is 15 s; the Escape test's held-back times of 5.0 and 15.0 are these values.
    static AdKnobs Instant() {
        AdKnobs knobs;
        knobs.loadSeconds = 0.0;
        knobs.closeSeconds = 5.0;
        knobs.videoSeconds = 15.0;
        return knobs;
    }
    // Ten rounds of overlay update and queue drain let chained work settle: a completed load
    // queues a callback, which may present a panel, whose handlers are queued in turn. Ten is a
    // fixed bound, not a loop until the queue is empty.
    void Drain() {
        for (int i = 0; i < 10; ++i) {
            overlay->Update();
            shell.loop.Queue().Drain();
        }
    }
    velkuranoViewController& c() { return *shell.controller; }
    // Current() is only dereferenced after IsOpen() is true, so this is false when no panel is
    // open.
    bool Showing(OverlayPanel::Kind kind) const {
        return overlay->IsOpen() && overlay->Current()->kind == kind;
    }
    // Closes the open full-screen ad once its close works.
    void CloseAd() {
        // 20 s is past both the 5 s close lock and the 15 s countdown, so Close works for either
        // kind of ad. The ASSERT only returns from this helper, not from the calling test.
        now += 20.0;
        overlay->Update();
        ASSERT_TRUE(overlay->PressTitle("Close"));
        Drain();
    }
};

TEST(HouseAds, BannerShownAndHiddenByMode) {
    AdsShell s;
    ASSERT_TRUE(s.shell.Start());
    // bAdShowing is already true right after Start, before the queued start completion has run and
    // made the banner view.
    EXPECT_TRUE(s.c().bAdShowing);
    EXPECT_FALSE(s.c()._bannerView) << "made by the client's start completion";
    s.Drain();
    ASSERT_TRUE(s.c()._bannerView);
    EXPECT_EQ(1, s.c()._bannerView->attachCount);
    EXPECT_TRUE(s.overlay->BannerShown());
    // Walks every mode from None to Dialog, which relies on the GameMode values being consecutive
    // ints; the banner is hidden in exactly the four modes listed below.
    for (int mode = GameMode::None; mode <= GameMode::Dialog; ++mode) {
        SCOPED_TRACE(mode);
        s.c().mygame.g_iGameMode = mode;
        s.c().checkAd();
        const bool hidden = mode == GameMode::Countdown || mode == GameMode::Driving ||
                            mode == GameMode::MissionSuccess || mode == GameMode::OnlineResult;
        EXPECT_EQ(!hidden, s.c().bAdShowing);
        EXPECT_EQ(!hidden, s.overlay->BannerShown());
        EXPECT_EQ(hidden, s.c()._bannerView->hidden);
    }
    const int attached = s.c()._bannerView->attachCount;
    // Two showAd calls while the banner is already shown must leave attachCount where it was.
    s.ads->showAd();
    s.ads->showAd();
    EXPECT_EQ(attached, s.c()._bannerView->attachCount) << "shown already: no second attach";
}

TEST(HouseAds, HideBeforeTheBannerExistsKeepsItHidden) {
    AdsShell s;
    ASSERT_TRUE(s.shell.Start());
    // The hide is asked for before the banner view exists, yet the banner made on the next Drain
    // still comes up hidden; only showAd brings it up.
    s.ads->hideAd();
    EXPECT_FALSE(s.c().bAdShowing);
    s.Drain();
    ASSERT_TRUE(s.c()._bannerView);
    EXPECT_FALSE(s.overlay->BannerShown());
    s.ads->showAd();
    EXPECT_TRUE(s.overlay->BannerShown());
}

TEST(HouseAds, InterstitialSpacingOnTheMonotonicClock) {
    AdsShell s;
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    velkuranoViewController& c = s.c();
    ASSERT_TRUE(c._interstitial);
    // curSpanTime is in milliseconds. `start` is the last stamp plus the online spacing, and the
    // offsets below count from it, so 29000 and 30001 sit on either side of the 30 s mark.
    const int64_t start = c.lastInterstitialTime + HouseAds::kOnlineSpacing;

    // Race in the first 30 s after start-up shows none; after them it does.
    c.curSpanTime = start + 29000;
    s.ads->showInterstitial(false);
    EXPECT_FALSE(s.overlay->IsOpen());
    c.curSpanTime = start + 30001;
    s.ads->showInterstitial(false);
    // A second request while the ad is open must neither open another panel nor queue one, so
    // Waiting() stays 0.
    s.ads->showInterstitial(false);
    EXPECT_TRUE(s.Showing(OverlayPanel::Kind::Interstitial));
    EXPECT_EQ(0u, s.overlay->Waiting()) << "the same ad is not shown twice";
    s.Drain();
    EXPECT_EQ(start + 30001, c.lastInterstitialTime) << "stamped when it came on screen";
    c.curSpanTime = start + 40000;
    s.CloseAd();
    EXPECT_EQ(start + 40000, c.lastInterstitialTime) << "and when it was closed";
    EXPECT_TRUE(c._interstitial) << "a fresh one loaded at once";

    // 100 s later: no offline one (not more than 120 s), an online one.
    c.curSpanTime = start + 140000;
    s.ads->showInterstitial(false);
    EXPECT_FALSE(s.overlay->IsOpen());
    c.mygame.g_bAutoMatching = true;
    // Matchmaking blocks the online path even though enough time has passed.
    s.ads->showInterstitial(true);
    EXPECT_FALSE(s.overlay->IsOpen()) << "none while matchmaking";
    c.mygame.g_bAutoMatching = false;
    s.ads->showInterstitial(true);
    EXPECT_TRUE(s.Showing(OverlayPanel::Kind::Interstitial));
    s.Drain();
    // 4 s is under Instant()'s 5 s closeSeconds, so the press is refused and the ad stays open.
    s.now += 4.0;
    EXPECT_FALSE(s.overlay->PressTitle("Close")) << "closes only after a few seconds";
}

// The music pauses while a full-screen ad covers the game and comes back
// when it closes, unless the player has switched the music off.
TEST(HouseAds, MusicPausesUnderAFullScreenAd) {
    // The dummy SDL driver lets a music player exist without a sound device. The bundle directory
    // lets LoadMusic find its file. When no player comes up, both settings are undone before
    // GTEST_SKIP returns from the test.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    AdsShell s;
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    velkuranoViewController& c = s.c();
    LoadMusic("newlife", "mp3");
    if (g_MusicPlayer == nullptr) {
        ShutdownSound();
        sys::SetBundleDirectory(nullptr);
        GTEST_SKIP() << "no audio here";
    }
    for (const bool musicOff : {false, true}) {
        SCOPED_TRACE(musicOff ? "music switched off" : "music on");
        g_Profile.musicDisabled = musicOff;
        if (!musicOff) {
            PlayMusic();
        }
        // Adds 200 s on each pass, so the spacing never blocks the ad on either pass.
        c.curSpanTime += 200000;
        s.ads->showInterstitial(true);
        s.Drain();
        ASSERT_TRUE(s.Showing(OverlayPanel::Kind::Interstitial));
        EXPECT_FALSE(g_MusicPlayer->IsPlaying());
        s.CloseAd();
        // On the second pass the music is still playing from the first pass. Closing the ad must
        // not restart it, because musicDisabled is now set.
        EXPECT_EQ(!musicOff, g_MusicPlayer->IsPlaying());
    }
    ShutdownSound();
    sys::SetBundleDirectory(nullptr);
}

TEST(HouseAds, MatchmakingStillRequestsAMissingInterstitial) {
    AdKnobs knobs = AdsShell::Instant();
    // With a 2 s load, the first Drain leaves no interstitial. Drain does not run timers, so the
    // load stays pending until RunDueTimers.
    knobs.loadSeconds = 2.0;
    AdsShell s(knobs);
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    EXPECT_FALSE(s.c()._interstitial) << "still loading";
    s.c().mygame.g_bAutoMatching = true;
    s.ads->showInterstitial(true);
    // Running timers due 2.5 s ahead on the monotonic clock fires the 2 s load that the
    // matchmaking request started; the ad is then loaded but not shown.
    s.shell.loop.RunDueTimers(sys::MonotonicTime() + 2.5);
    s.Drain();
    EXPECT_TRUE(s.c()._interstitial);
    EXPECT_FALSE(s.overlay->IsOpen());
}

TEST(HouseAds, RewardedVideoPaysOnceThroughTheBalloon) {
    AdsShell s;
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    CGame& g = s.c().mygame;
    s.ads->loadRewardedVideoAd();
    EXPECT_FALSE(g.g_bVideoAvailable) << "until the load completes";
    s.Drain();
    EXPECT_TRUE(g.g_bVideoAvailable);

    // The player accepted the balloon's offer and the poll shows the video.
    AdBalloon& b = g.adBalloon;
    // Puts the balloon in the state of an accepted offer. With 5 coins and an amount of 100, one
    // payment gives 105 and a double payment would give 205.
    b.Clear();
    b.bRewardMode = true;
    b.iAmount = 100;
    b.bRewardPending = true;
    g_Profile.iCoin = 5;
    g.g_bShowVideo = true;
    // checkAd sees g_bShowVideo, opens the Video panel and stamps lastInterstitialTime with the
    // current curSpanTime.
    s.c().checkAd();
    ASSERT_TRUE(s.Showing(OverlayPanel::Kind::Video));
    EXPECT_EQ(s.c().curSpanTime, s.c().lastInterstitialTime);
    // 14 s, then 1 s more, straddles Instant()'s 15 s countdown; bWatched is set only once the
    // full countdown has run.
    s.now += 14.0;
    s.Drain();
    EXPECT_FALSE(b.bWatched) << "not before the countdown ends";
    s.now += 1.0;
    s.Drain();
    EXPECT_TRUE(b.bWatched);
    // Two updates while the panel is still open, and a third after it closes, must together pay
    // only once.
    g.UpdateAdBalloon();
    g.UpdateAdBalloon();
    EXPECT_EQ(105, g_Profile.iCoin);
    s.CloseAd();
    g.UpdateAdBalloon();
    EXPECT_EQ(105, g_Profile.iCoin) << "paid once";
    // Closing releases the rewarded ad but leaves g_bVideoAvailable set. showVideo then has
    // nothing to show, and only a new load clears the flag, until that load completes.
    EXPECT_FALSE(s.c()._rewardedAd);
    EXPECT_TRUE(g.g_bVideoAvailable) << "kept until the next online round start";

    s.c().checkAd();
    s.c().services.ads->showVideo();
    EXPECT_FALSE(s.overlay->IsOpen()) << "used up: nothing to show";
    s.ads->loadRewardedVideoAd();
    EXPECT_FALSE(g.g_bVideoAvailable);
}

TEST(HouseAds, FailuresLeaveTheGamePlayable) {
    struct Case {
        const char* name;
        bool fill, failLoad, failPresent;
    };
    // With "present fails", the banner and the video load succeed, so BannerShown and
    // g_bVideoAvailable are true only in that case. Showing the ad fails in every case.
    const Case cases[] = {
        {"no fill", false, false, false},
        {"load fails", true, true, false},
        {"present fails", true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AdKnobs knobs = AdsShell::Instant();
        knobs.fill = k.fill;
        knobs.failLoad = k.failLoad;
        knobs.failPresent = k.failPresent;
        AdsShell s(knobs);
        ASSERT_TRUE(s.shell.Start());
        s.Drain();
        CGame& g = s.c().mygame;
        EXPECT_EQ(k.failPresent, s.overlay->BannerShown()) << "an empty banner shows nothing";
        // 200 s past the last stamp, so the spacing is never the reason an ad does not show.
        s.c().curSpanTime = s.c().lastInterstitialTime + 200000;
        const int64_t stamp = s.c().lastInterstitialTime;
        // After the failed show, the game must still reach the main menu it asked for, and the
        // balloon must be left unwatched.
        g.g_bRequestMainMenu = true;
        s.ads->loadRewardedVideoAd();
        s.Drain();
        EXPECT_EQ(k.failPresent, g.g_bVideoAvailable);
        g.g_bShowVideo = true;
        s.c().checkAd();
        s.Drain();
        EXPECT_FALSE(s.overlay->IsOpen());
        EXPECT_EQ(GameMode::MainMenu, g.g_iGameMode);
        EXPECT_FALSE(g.adBalloon.bWatched);
        if (k.failPresent) {
            EXPECT_TRUE(s.c()._interstitial) << "dropped and loaded again";
            EXPECT_FALSE(s.c()._rewardedAd);
        } else {
            // When nothing was presented, lastInterstitialTime keeps its earlier stamp.
            EXPECT_EQ(stamp, s.c().lastInterstitialTime);
        }
    }
}

// Escape presses the full-screen ad's Close: nothing while the close is held
// back (the countdown of the video, the first seconds of the interstitial),
// then it closes the ad as clicking Close does.
TEST(HouseAds, EscapeClosesAFullScreenAdOnceItsCloseWorks) {
    struct Case {
        const char* name;
        bool rewarded;
        double heldFor;
    };
    const Case cases[] = {
        {"interstitial", false, 5.0},
        {"rewarded video", true, 15.0},
    };
    // One shell serves both cases, so the video case runs on whatever state the interstitial case
    // left behind.
    AdsShell s;
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    velkuranoViewController& c = s.c();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const OverlayPanel::Kind kind =
            k.rewarded ? OverlayPanel::Kind::Video : OverlayPanel::Kind::Interstitial;
        if (k.rewarded) {
            s.ads->loadRewardedVideoAd();
            s.Drain();
            s.ads->showVideo();
        } else {
            c.curSpanTime = c.lastInterstitialTime + 200000;
            s.ads->showInterstitial(false);
        }
        s.Drain();
        ASSERT_TRUE(s.Showing(kind));
        // Escape is taken by the panel even while Close is held back; it just does nothing yet.
        EXPECT_TRUE(s.overlay->Key("Escape"));
        s.Drain();
        EXPECT_TRUE(s.Showing(kind)) << "held back, as its Close is";
        s.now += k.heldFor;
        s.Drain();
        // Moving curSpanTime on gives the dismissal a fresh value, so the stamp checked below can
        // only come from this Escape.
        c.curSpanTime += 30000;
        EXPECT_TRUE(s.overlay->Key("Escape"));
        s.Drain();
        EXPECT_FALSE(s.overlay->IsOpen());
        EXPECT_EQ(c.curSpanTime, c.lastInterstitialTime) << "dismissed as by Close";
        if (k.rewarded) {
            EXPECT_FALSE(c._rewardedAd);
        } else {
            EXPECT_TRUE(c._interstitial) << "a fresh one loaded after the dismissal";
        }
    }
}

// The full-screen ad shows the menu background's own frame of its picture
// sheet, fitted to the room between the title and the message: as high as
// that room and 800 / 640 as wide as high, with nothing of the sheet's other
// pictures (a frame below it would make the painted part taller and the
// picture smaller).
TEST(HouseAds, TheFullScreenAdShowsItsPictureOnly) {
    // A 4:3 screen, where the room is tallest for the picture.
    constexpr int w = 1024;
    constexpr int h = 768;
    AdsShell s(AdsShell::Instant(), w, h);
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    velkuranoViewController& c = s.c();
    c.curSpanTime = c.lastInterstitialTime + 200000;
    s.ads->showInterstitial(false);
    s.Drain();
    ASSERT_TRUE(s.Showing(OverlayPanel::Kind::Interstitial));

    CGame& g = s.shell.game();
    // Four bytes (RGBA) per pixel for the whole w x h frame.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    // Runs after the game frame is drawn: the overlay draws over it, and the frame is read back
    // before it is presented.
    c.afterFrame = [&] {
        s.overlay->Update();
        s.overlay->Draw(g.glText, g.g_fSW, g.g_fSH, g.g_iSW, g.g_iSH);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    };
    c.drawFrame();
    c.afterFrame = nullptr;
    // Rows from the top; the ad's backdrop is a flat dark blue.
    auto at = [&](int x, int y) {
        // glReadPixels returns rows from the bottom up, so row y from the top is row h - 1 - y in
        // the buffer.
        const unsigned char* p = &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // Sampled 2 px from the left edge at mid-height, where only the backdrop is expected.
    const Rgba backdrop = at(2, h / 2);
    auto picture = [&](int x, int y) {
        const Rgba p = at(x, y);
        // A summed channel difference above 12 from the backdrop counts as part of the picture.
        return std::abs(p.r - backdrop.r) + std::abs(p.g - backdrop.g) +
                   std::abs(p.b - backdrop.b) >
               12;
    };
    // From the 800-unit interface to pixels: 1024 / 800 = 1.28 pixels per unit.
    const float scale = static_cast<float>(w) / 800.0f;
    const Overlay::FullScreenLayout l = Overlay::FullScreenBoxes(g.g_fSW, g.g_fSH);
    const int boxTop = static_cast<int>(l.picture.y * scale);
    const int boxBottom = static_cast<int>((l.picture.y + l.picture.h) * scale);
    int top = -1, bottom = -1;
    // The centre column gives the first and last picture rows inside the layout's picture box; the
    // middle row between them then gives the picture's columns.
    for (int y = boxTop; y < boxBottom; ++y) {
        if (picture(w / 2, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0);
    const int middle = (top + bottom) / 2;
    int left = -1, right = -1;
    for (int x = 0; x < w; ++x) {
        if (picture(x, middle)) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    const float high = static_cast<float>(bottom - top + 1);
    const float wide = static_cast<float>(right - left + 1);
    // The measured height must be within 3 px of the box height, and width / height within 0.02 of
    // 1.25.
    EXPECT_NEAR(l.picture.h * scale, high, 3.0f) << "rows " << top << ".." << bottom;
    EXPECT_NEAR(800.0f / 640.0f, wide / high, 0.02f) << "columns " << left << ".." << right;
    // Below the picture nothing but the backdrop down to the message.
    for (int y = bottom + 2; y < boxBottom; ++y) {
        for (int x = left; x <= right; x += 2) {
            ASSERT_FALSE(picture(x, y)) << "at " << x << "," << y;
        }
    }
}

}  // namespace
