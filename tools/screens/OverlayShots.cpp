/*
 * Runs the whole program headless on a new, empty data directory and writes a PNG of each panel it
 * shows over the game, reaching each one as a player does. OverlayShooter wraps the Application:
 * it steps frames, lets virtual time pass in a single frame, and polls a condition with a frame
 * limit. Its Panel method waits for a panel kind, saves a picture and closes the panel by tapping
 * its titled button. Each panel has to be closed before the next one is opened, because Showing
 * looks only at the current panel. ShootOverlays sets up the process state and, on every path once
 * mkdtemp has run, restores it.
 */
#include "tools/screens/OverlayShots.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Application.h"
#include "controller/velkuranoViewController.h"
#include "engine/system/Clock.h"
#include "online/ChannelDialog.h"
#include "services/Overlay.h"
#include "tests/support/GameProcessState.h"
#include "tests/support/WorldSetup.h"

namespace {

// failures counts both pictures that could not be written and panels that never appeared.
struct OverlayShooter {
    std::string dir;
    ShotSize size;
    Application& app;
    int failures = 0;

    velkuranoViewController& c() { return app.Controller(); }
    Overlay& overlay() { return *c().services.overlay; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.Step();
        }
    }
    // Lets `seconds` pass on the program's clock in one frame: a wait no
    // picture depends on, which a frame for every step would make slow.
    void Pass(double seconds) {
        sys::AdvanceVirtualClock(seconds);
        app.Step();
    }
    // Frames until `sign` holds, at most `limit`; false when it never did.
    bool Until(const std::function<bool()>& sign, int limit) {
        // The condition is tested before each step, so no frame runs when it already holds. It is
        // tested again after the loop, so it can still succeed on the last frame.
        for (int i = 0; i < limit && !sign(); ++i) {
            app.Step();
        }
        return sign();
    }
    void Save(const char* name) {
        const std::string file = ShotFile(dir, name, size);
        if (!app.Host().Screenshot(file.c_str())) {
            fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failures;
            return;
        }
        printf("%s\n", file.c_str());
    }
    void Missed(const char* what) {
        fprintf(stderr, "%dx%d: %s never came\n", size.w, size.h, what);
        ++failures;
    }
    bool Showing(OverlayPanel::Kind kind) {
        // The && keeps Current from being dereferenced when no panel is open.
        return overlay().IsOpen() && overlay().Current()->kind == kind;
    }
    // A finger on the open panel's button, as a player taps it.
    void TapButton(int index) {
        const CGame& g = c().mygame;
        // Boxes are in the game's logical screen units (g_fSW by g_fSH). scale turns them into
        // pixels of the shot, for example a logical width of 667 drawn at 1334 pixels gives 2. An
        // index out of range, including the -1 from ButtonTitled when no title matches, taps
        // nothing.
        const std::vector<Overlay::Box> boxes = overlay().ButtonBoxes(g.g_fSW, g.g_fSH);
        if (index < 0 || index >= static_cast<int>(boxes.size())) {
            return;
        }
        const Overlay::Box& b = boxes[static_cast<size_t>(index)];
        const double scale = static_cast<double>(size.w) / g.g_fSW;
        TouchSet touch;
        // Touches the centre of the box. The same scale is applied on both axes.
        touch.add((b.x + b.w * 0.5) * scale, (b.y + b.h * 0.5) * scale);
        app.Host().Touches(ScriptEvent::Kind::TouchBegan, touch);
        // The press and the release each get their own frame, so the game sees a separate began
        // and ended.
        Frames(1);
        app.Host().Touches(ScriptEvent::Kind::TouchEnded, touch);
        Frames(1);
    }
    int ButtonTitled(const std::string& title) {
        const OverlayPanel* p = overlay().Current();
        for (size_t i = 0; p != nullptr && i < p->buttons.size(); ++i) {
            if (p->buttons[i].title == title) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Shoots a panel once it is open and settled, then closes it with its
    // button of that title.
    void Panel(OverlayPanel::Kind kind, const char* name, const char* close) {
        // After 60 frames without the panel, it is counted as missed and nothing is tapped.
        if (!Until([&] { return Showing(kind); }, 60)) {
            Missed(name);
            return;
        }
        // Ten frames let the panel's opening settle before the picture is taken.
        Frames(10);
        Save(name);
        TapButton(ButtonTitled(close));
        Frames(10);
    }
};

}  // namespace

int ShootOverlays(const std::string& dir, ShotSize size) {
    ScopedWorldState world;
    PrepareGameProcessState(5);
    // mkdtemp rewrites the XXXXXX in this writable array, and dataDir points into it. The fresh
    // directory gives the program a new profile.
    char tmpl[] = "/tmp/velkurano-overlay-shots-XXXXXX";
    const char* dataDir = mkdtemp(tmpl);
    if (dataDir == nullptr) {
        fprintf(stderr, "no data directory for the overlay shots\n");
        RestoreGameProcessState();
        // This returns -1, the same value as when the program does not start.
        return -1;
    }
    Settings settings;
    settings.headless = true;
    settings.width = size.w;
    settings.height = size.h;
    settings.sizeGiven = true;
    settings.dataDir = dataDir;
    settings.locale = "en_US";
    settings.alias = "Player 3fa9";
    settings.playerId = "G:0000003fa9";
    settings.signInAsks = true;
    int failures = 0;
    {
        // The Application lives in this block so that it is destroyed before the process state is
        // restored and its data directory is removed.
        Application app(settings);
        if (!app.Start()) {
            fprintf(stderr, "the program did not start headless\n");
            failures = -1;
        } else {
            OverlayShooter s{dir, size, app};
            // This is the session start on the monotonic clock, used later to reach the 36-second
            // mark.
            const double start = sys::MonotonicTime();
            // The sign-in panel at start, with the banner loaded behind it.
            s.Frames(2);
            s.Pass(1.0);
            // A banner that never shows is counted as missed, but the shots go on.
            if (!s.Until([&] { return s.overlay().BannerShown(); }, 60)) {
                s.Missed("the banner");
            }
            s.Panel(OverlayPanel::Kind::SignIn, "overlay-signin", "Sign in");
            s.Frames(10);
            s.Save("overlay-banner-mainmenu");

            velkuranoViewController& c = s.c();
            // Once the alert is up, "512" is typed into it before the picture is taken. The
            // callback ignores the text.
            c.services.alerts->presentAlert(online::MakeChannelAlert([](const std::string&) {}));
            if (s.Until([&] { return s.Showing(OverlayPanel::Kind::Alert); }, 60)) {
                s.app.Host().Text("512");
            }
            s.Panel(OverlayPanel::Kind::Alert, "overlay-alert-channel", "Cancel");
            c.services.hosted->dialogUpdate();
            s.Panel(OverlayPanel::Kind::UpdatePrompt, "overlay-update", "OK");
            c.services.gameNetwork->showLeaderboards();
            s.Panel(OverlayPanel::Kind::List, "overlay-leaderboards", "Done");
            c.services.gameNetwork->showAchievements();
            s.Panel(OverlayPanel::Kind::List, "overlay-achievements", "Done");

            // Race after the first round, 36 s into the session: the poll
            // goes back to mission select and shows the full-screen ad.
            s.Pass(36.0 - sys::MonotonicTime() + start);
            c.mygame.g_bRequestCarSelect = true;
            if (s.Until([&] { return s.Showing(OverlayPanel::Kind::Interstitial); }, 60)) {
                s.Frames(10);
                s.Save("overlay-ad-locked");
                // Passes the remaining lock time and then waits until the lock reads zero or less,
                // so that the second picture shows buttons that can be used.
                s.Pass(s.overlay().ButtonsLockedFor());
                s.Until([&] { return s.overlay().ButtonsLockedFor() <= 0.0; }, 60);
                s.Frames(1);
                s.Save("overlay-ad");
                s.TapButton(s.ButtonTitled("Close"));
                s.Frames(10);
            } else {
                s.Missed("the full-screen ad");
            }
            // The rewarded video a few seconds into its countdown; it stays
            // to the end of the run.
            c.services.ads->loadRewardedVideoAd();
            s.Pass(1.0);
            // The video is shown only after the controller holds the loaded rewarded ad, or after
            // 60 frames.
            s.Until([&] { return c._rewardedAd != nullptr; }, 60);
            c.services.ads->showVideo();
            if (s.Until([&] { return s.Showing(OverlayPanel::Kind::Video); }, 60)) {
                s.Pass(2.5);
                s.Frames(10);
                s.Save("overlay-ad-video");
            } else {
                s.Missed("the rewarded video");
            }
            // The count is copied out before the Application is destroyed at the end of this
            // block.
            failures = s.failures;
        }
    }
    RestoreGameProcessState();
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, and the
    // result is not checked.
    std::filesystem::remove_all(dataDir, ec);
    return failures;
}
