// The banner over the game takes the touches that come down on it: nothing
// beneath it is pressed through it, on any screen, while a finger that came
// down elsewhere still reaches the game wherever it goes.
#include <gtest/gtest.h>

#include "services/Overlay.h"
#include "tests/support/AppSetup.h"

namespace {

// A round in the cockpit view on a half-size phone screen (the same logical
// screen as 1334x750); the pause screen shows the banner, and the
// rear-mirror control under it stays live there.
struct RoundUnderTheBanner {
    TempDataDir data;
    AppRun run;
    CGame* game = nullptr;

    bool Start() {
        if (!run.Start(data.path, 667, 375)) {
            return false;
        }
        CGame& g = run.Game();
        game = &g;
        g.map.g_iMissionType = MissionType::Speed;
        g.map.StartRound();
        g.result.Reset();
        g.g_iCameraMode = 4;
        // Straight to driving, past the countdown (which lays out the controls).
        g.SetGameMode(GameMode::Countdown);
        g.SetGameMode(GameMode::Driving);
        run.Frames(2);
        return g.g_iGameMode == GameMode::Driving;
    }
    // Paused, once the banner shows over the pause screen.
    bool Pause() {
        Key("P");
        Overlay& overlay = *run.app->Controller().services.overlay;
        for (int i = 0; i < 120 && !overlay.BannerShown(); ++i) {
            run.Frames(1);
        }
        return game->g_iGameMode == GameMode::Paused && overlay.BannerShown();
    }
    void Key(const char* name) {
        run.app->Host().Key(name, true);
        run.app->Host().Key(name, false);
        run.Frames(2);
    }
    // A finger put down at one logical point, moved to another and lifted.
    void Stroke(float x0, float y0, float x1, float y1) {
        const double scale = run.app->Host().View().getFramebufferWidth() / 800.0;
        auto at = [scale](float x, float y) {
            TouchSet t;
            t.add(x * scale, y * scale);
            return t;
        };
        GameHost& host = run.app->Host();
        host.Touches(ScriptEvent::Kind::TouchBegan, at(x0, y0));
        run.Frames(1);
        host.Touches(ScriptEvent::Kind::TouchMoved, at(x1, y1));
        run.Frames(1);
        host.Touches(ScriptEvent::Kind::TouchEnded, at(x1, y1));
        run.Frames(1);
    }
};

TEST(BannerTouch, NothingUnderTheBannerIsPressedThroughIt) {
    // The phone's banner is 320 x 50 units, centred on the top edge; the
    // rear-mirror control reaches from the top edge to 120 units down.
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        bool mirrorOn;
    };
    const Case cases[] = {
        {"a tap on the control below the banner", 400.0f, 90.0f, 400.0f, 90.0f, true},
        {"a tap on the banner", 400.0f, 25.0f, 400.0f, 25.0f, false},
        {"a tap near the banner's lower edge", 300.0f, 46.0f, 300.0f, 46.0f, false},
        {"a finger from the banner slid onto the control", 400.0f, 25.0f, 400.0f, 90.0f, false},
        {"a finger from the control slid up onto the banner", 400.0f, 90.0f, 400.0f, 30.0f, true},
    };
    RoundUnderTheBanner r;
    ASSERT_TRUE(r.Start());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        r.game->map.g_bMirrorBack = false;
        ASSERT_TRUE(r.Pause());
        r.Stroke(k.x0, k.y0, k.x1, k.y1);
        r.Key("P");
        ASSERT_EQ(GameMode::Driving, r.game->g_iGameMode);
        r.run.Frames(2);
        EXPECT_EQ(k.mirrorOn, r.game->map.g_bMirrorBack);
        EXPECT_EQ(0, g_SpriteButtons.touchCount) << "every finger the game saw was lifted";
    }
    EXPECT_EQ(0, r.run.Finish());
}

}  // namespace
