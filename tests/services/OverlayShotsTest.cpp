// Each kind of overlay panel drawn over the real main menu at 1334x750,
// 1024x768 and 2436x1125, written as a PNG into the build tree
// (test-output/overlay-shots) to be looked at, and checked at a few
// pixels: the panel covers the game, the buttons show, the banner sits at the
// top edge.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Device.h"
#include "platform/Screenshot.h"
#include "services/Overlay.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ShellSetup.h"

namespace {

Rgba PixelAt(int x, int y, int height) {
    uint8_t p[4] = {};
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

struct ScreenSize {
    int width;
    int height;
};

struct OverlayShots : ::testing::TestWithParam<ScreenSize> {
    ShellSetup shell{GetParam().width, GetParam().height};
    double now = 10.0;
    std::unique_ptr<Overlay> overlay;

    static std::string ShotDir() {
        return std::string(VELKURANO_TEST_OUTPUT_DIR) + "/overlay-shots";
    }

    void SetUp() override {
        std::filesystem::create_directories(ShotDir());
        ASSERT_TRUE(shell.Start());
        overlay = std::make_unique<Overlay>(shell.loop.Queue(), [this] { return now; });
    }

    // One game frame with the overlay over it; the pixel checks run on the
    // frame before it is presented.
    void Shoot(const std::string& name, const std::function<void(int w, int h)>& check) {
        const std::string file = ShotDir() + "/" + name + "-" + std::to_string(GetParam().width) +
                                 "x" + std::to_string(GetParam().height) + ".png";
        CGame& g = shell.game();
        shell.controller->afterFrame = [&] {
            overlay->Update();
            overlay->Draw(g.glText, g.g_fSW, g.g_fSH, g.g_iSW, g.g_iSH);
            EXPECT_TRUE(WriteScreenshot(file.c_str(), 0, 0, g.g_iSW, g.g_iSH));
            check(g.g_iSW, g.g_iSH);
        };
        shell.controller->drawFrame();
        shell.controller->afterFrame = nullptr;
    }

    static AlertAction Action(const std::string& title,
                              AlertAction::Style style = AlertAction::Default) {
        return {title, style, nullptr};
    }
};

// A dark panel over the middle of the screen and a blue (default) button.
void ExpectDialog(int w, int h, const Overlay& overlay) {
    const std::vector<Overlay::Box> boxes = overlay.ButtonBoxes(800.0f, 800.0f * h / w);
    ASSERT_FALSE(boxes.empty());
    const float scale = static_cast<float>(w) / 800.0f;
    const Rgba panel = PixelAt(static_cast<int>((boxes[0].x - 12) * scale), h / 2, h);
    EXPECT_LT(panel.r, 50) << panel;
    EXPECT_LT(panel.b, 70) << panel;
    const Overlay::Box& last = boxes.back();
    const Rgba button =
        PixelAt(static_cast<int>((last.x + 6) * scale), static_cast<int>((last.y + 6) * scale), h);
    EXPECT_GT(button.b, 150) << button;
    EXPECT_GT(button.b, button.r + 60) << button;
}

TEST_P(OverlayShots, AlertWithNumberField) {
    OverlayPanel p;
    p.title = "Channel";
    p.message = "Type a channel number from 100 to 999 and share it with a friend.";
    p.hasTextField = true;
    p.numberPad = true;
    p.buttons = {Action("Cancel", AlertAction::Cancel), Action("OK")};
    overlay->Present(std::move(p));
    overlay->TextInput("512");
    Shoot("overlay-alert", [&](int w, int h) {
        ExpectDialog(w, h, *overlay);
        // The white text field above the buttons.
        const Overlay::Box b = overlay->ButtonBoxes(800.0f, 800.0f * h / w)[0];
        const float scale = static_cast<float>(w) / 800.0f;
        const Rgba field = PixelAt(w / 2 + 150, static_cast<int>((b.y - 20) * scale), h);
        EXPECT_GT(field.r, 220) << field;
    });
}

TEST_P(OverlayShots, PromptSignInAndListPanels) {
    struct Case {
        const char* file;
        OverlayPanel::Kind kind;
        const char* title;
        const char* message;
        std::vector<AlertAction> buttons;
        int rows;
    };
    const Case cases[] = {
        {"overlay-update",
         OverlayPanel::Kind::UpdatePrompt,
         "A new version is out. Please update to the latest version.",
         "",
         {Action("OK")},
         0},
        {"overlay-signin",
         OverlayPanel::Kind::SignIn,
         "Game network",
         "Sign in as Tester to keep your scores and achievements and to race online.",
         {Action("Not now", AlertAction::Cancel), Action("Sign in")},
         0},
        {"overlay-list",
         OverlayPanel::Kind::List,
         "Leaderboards (all time)",
         "",
         {Action("Done")},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OverlayPanel p;
        p.kind = c.kind;
        p.title = c.title;
        p.message = c.message;
        p.buttons = c.buttons;
        p.escapeDismisses = c.kind == OverlayPanel::Kind::UpdatePrompt;
        for (int i = 0; i < c.rows; ++i) {
            // The leaderboards as the local game network lists them.
            p.rows.push_back(std::string(shell.game().strMission[i]) + "   #" +
                             std::to_string(i + 1) + "   Tester   " + std::to_string(1200 - i));
        }
        overlay->Present(std::move(p));
        Shoot(c.file, [&](int w, int h) { ExpectDialog(w, h, *overlay); });
        ASSERT_TRUE(overlay->Press(0));
    }
}

TEST_P(OverlayShots, InterstitialCoversTheGameAndShowsItsCloseWhenLive) {
    OverlayPanel p;
    p.kind = OverlayPanel::Kind::Interstitial;
    p.title = "Velkurano";
    p.message = "Drive the city. Race a friend online.";
    p.picture = "background";
    p.buttonsAfter = 5.0;
    p.buttons = {Action("Close", AlertAction::Cancel)};
    overlay->Present(std::move(p));
    Shoot("overlay-interstitial-locked", [&](int w, int h) {
        // The corners belong to the ad, not the menu.
        const Rgba corner = PixelAt(3, h - 3, h);
        EXPECT_LT(corner.r + corner.g + corner.b, 120) << corner;
    });
    now += 5.0;
    Shoot("overlay-interstitial", [&](int w, int h) {
        const Overlay::Box b = overlay->ButtonBoxes(800.0f, 800.0f * h / w)[0];
        const float scale = static_cast<float>(w) / 800.0f;
        const Rgba close =
            PixelAt(static_cast<int>((b.x + 5) * scale), static_cast<int>((b.y + 5) * scale), h);
        EXPECT_GT(close.r, 60) << "the close button shows once live: " << close;
    });
}

TEST_P(OverlayShots, RewardedVideoCountdown) {
    OverlayPanel p;
    p.kind = OverlayPanel::Kind::Video;
    p.title = "Watch to earn your reward";
    p.message = "Your reward comes when the countdown ends.";
    p.picture = "background";
    p.countdown = 15.0;
    p.buttons = {Action("Close", AlertAction::Cancel)};
    overlay->Present(std::move(p));
    now += 3.2;
    Shoot("overlay-video", [&](int w, int h) {
        const Rgba corner = PixelAt(w - 3, h - 3, h);
        EXPECT_LT(corner.r + corner.g + corner.b, 120) << corner;
        // The picture (the painted part of its image, not the empty rest of
        // the atlas it sits in) is centred across the screen.
        const Rgba backdrop = PixelAt(3, h / 2, h);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            const Rgba pixel = PixelAt(x, h / 2, h);
            if (std::abs(pixel.r - backdrop.r) + std::abs(pixel.g - backdrop.g) +
                    std::abs(pixel.b - backdrop.b) >
                24) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_NEAR((first + last) * 0.5, w * 0.5, 3.0) << first << ".." << last;
        // The title keeps clear of the countdown box beside it.
        const Overlay::FullScreenLayout l = Overlay::FullScreenBoxes(800.0f, 800.0f * h / w);
        const Overlay::Box close = overlay->ButtonBoxes(800.0f, 800.0f * h / w)[0];
        EXPECT_LE(400.0f + l.titleHalfWidth, close.x - 10.0f);
        EXPECT_GE(l.picture.y, close.y + close.h + 10.0f);
    });
}

// The banner has the ad's size, 728 x 90 points on a pad and 320 x 50 on a
// phone, in the points the game's interface is laid out in (800 across): it
// grows with the screen as the interface does, centred along the top edge.
TEST_P(OverlayShots, BannerAlongTheTopEdgeAtTheAdSizeOfTheIdiom) {
    const bool pad = sys::IsPadShape(GetParam().width, GetParam().height);
    // A phone is some 800 points across, a pad 1024.
    const float points = static_cast<float>(GetParam().width) / (pad ? 1024.0f : 800.0f);
    const int bw = static_cast<int>((pad ? 728.0f : 320.0f) * points);
    const int bh = static_cast<int>((pad ? 90.0f : 50.0f) * points);
    overlay->SetBanner(true, "Velkurano: race a friend on a channel of your own!",
                       pad ? 728.0f : 320.0f, pad ? 90.0f : 50.0f);
    Shoot("overlay-banner", [&](int w, int h) {
        auto banner = [&](int x, int y) {
            const Rgba p = PixelAt(x, y, h);
            return p.r > 200 && p.g > 150 && p.g < 230 && p.b < 90;
        };
        const int left = w / 2 - bw / 2;
        const int right = w / 2 + bw / 2;
        // Inside its frame at the corners, nothing of it beyond them.
        EXPECT_TRUE(banner(left + 10, 10));
        EXPECT_TRUE(banner(right - 10, 10));
        EXPECT_TRUE(banner(right - 10, bh - 10));
        EXPECT_FALSE(banner(left - 4, 10));
        EXPECT_FALSE(banner(right + 4, 10));
        EXPECT_FALSE(banner(right - 10, bh + 4)) << "no lower than the ad is high";
        // Its line is as high as the interface's own text at that size: dark
        // letters reach over a fifth of the banner's height.
        int first = -1;
        int last = -1;
        for (int y = bh / 10; y < bh - bh / 10; ++y) {
            for (int x = left + bw / 10; x < right - bw / 10; ++x) {
                const Rgba p = PixelAt(x, y, h);
                if (p.r < 100 && p.g < 100) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_GT(last - first, bh / 5) << "letters " << first << ".." << last;
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, OverlayShots,
                         ::testing::Values(ScreenSize{1334, 750}, ScreenSize{1024, 768},
                                           ScreenSize{2436, 1125}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" +
                                    std::to_string(size.param.height);
                         });

}  // namespace
