// What the menu screens show at the three screen shapes: the credits'
// signboard only on the options screen, and the garage car whole between the
// ability strip and the tab bar.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game/MenuFrame.h"
#include "engine/graphics/GameResources.h"
#include "tests/support/MenuGame.h"

namespace {

struct ScreenSize {
    int width;
    int height;
};

const ScreenSize kSizes[] = {{1334, 750}, {1024, 768}, {2436, 1125}};

std::string Name(const ScreenSize& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// The framebuffer, read back, addressed in logical units (y down).
struct Picture {
    int width;
    int height;
    std::vector<unsigned char> px;

    static Picture Read(int w, int h) {
        Picture p{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4)};
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.px.data());
        return p;
    }
    // Pixel row and column, top-left origin.
    const unsigned char* At(int x, int y) const {
        return &px[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    }
    const unsigned char* AtLogical(float x, float y) const {
        const float k = static_cast<float>(width) / 800.0f;
        return At(static_cast<int>(x * k), static_cast<int>(y * k));
    }
};

bool Pale(const unsigned char* p) {
    return p[0] > 170 && p[1] > 170 && p[2] > 170;
}

// The garage car drawn alone on a magenta backdrop.
Picture GarageCarAlone(CGame& g, const ScreenSize& s, int car) {
    glViewport(0, 0, s.width, s.height);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g.renderer.DrawGarageCar(car);
    return Picture::Read(s.width, s.height);
}

bool Backdrop(const unsigned char* c) {
    return c[0] == 255 && c[1] == 0 && c[2] == 255;
}

// The board stands behind the credits' names on the options screen; the
// other menu screens show the road there, whatever covers part of it.
TEST(MenuLayout, TheCreditsBoardStandsOnlyBehindTheCredits) {
    for (const ScreenSize& s : kSizes) {
        SCOPED_TRACE(Name(s));
        MenuGame m(s.width, s.height);
        ASSERT_TRUE(m.open);
        const float sh = m.game.g_fSH;
        for (const int mode : {GameMode::Options, GameMode::MainMenu, GameMode::Store}) {
            m.Enter(mode);
            m.Frames(0.5f);
            const Picture p = Picture::Read(s.width, s.height);
            // The board's face, 460..620 across and 10 inside its top and
            // bottom edges.
            const float stripBottom =
                g_SpriteButtons.buttons[m.game.g_spScrollButtonIdx].fY + 72.0f;
            const BoardFace face = CreditsBoardFace(sh, stripBottom);
            int pale = 0;
            int all = 0;
            for (float y = face.top + 10.0f; y <= face.bottom - 10.0f; y += 5.0f) {
                for (float x = 460.0f; x <= 620.0f; x += 5.0f) {
                    pale += Pale(p.AtLogical(x, y)) ? 1 : 0;
                    ++all;
                }
            }
            const float share = static_cast<float>(pale) / static_cast<float>(all);
            if (mode == GameMode::Options) {
                EXPECT_GT(share, 0.5f) << "the credits need their board";
            } else {
                EXPECT_LT(share, 0.05f) << "a blank board on screen " << mode;
            }
        }
    }
}

// Every player model stands whole between the ability strip (its line 72
// below the strip's middle) and the tab bar (48 high), at every screen
// shape; a car that fits as the showroom camera sees it is drawn through
// that camera's own viewport.
TEST(MenuLayout, EveryGarageCarShowsWholeBelowTheStrip) {
    for (const ScreenSize& s : kSizes) {
        SCOPED_TRACE(Name(s));
        MenuGame m(s.width, s.height);
        ASSERT_TRUE(m.open);
        CGame& g = m.game;
        const float k = static_cast<float>(s.width) / 800.0f;
        const float stripBottom = g_SpriteButtons.buttons[g.g_spScrollButtonIdx].fY + 72.0f;
        const float tabTop = g.g_fSH - 48.0f;
        int ownView = 0;
        for (int car = 0; car <= kLastRentalCar; ++car) {
            SCOPED_TRACE(car);
            const Picture p = GarageCarAlone(g, s, car);
            int first = -1;
            int last = -1;
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; x += 2) {
                    const unsigned char* c = p.At(x, y);
                    if (!Backdrop(c)) {
                        first = first < 0 ? y : first;
                        last = y;
                        break;
                    }
                }
            }
            ASSERT_GE(first, 0) << "no car drawn";
            EXPECT_GE(static_cast<float>(first) / k, stripBottom) << "roof under the strip";
            EXPECT_LE(static_cast<float>(last), tabTop * k) << "wheels under the tab bar";
            const Camera& c = g.renderer.camOnline;
            if (c.x == 0 && c.y == 0 && c.width == s.width && c.height == 5 * s.width / 8) {
                ++ownView;
            }
        }
        if (s.width == 1024) {
            // Only the three tallest (SUMMIT, TITAN, MAMMO) need to shrink there.
            EXPECT_EQ(ownView, 25);
        }
    }
}

// The BUY and RENT button (the same size and place) lies over the garage
// car: on the widest screen, where the car is shrunk to fit below the strip,
// it covers no more of any car than the most it covers on a 16:9 phone.
TEST(MenuLayout, TheGarageButtonCoversNoMoreOfTheCarThanOnAPhone) {
    float phoneMost = 0.0f;
    for (const ScreenSize& s : kSizes) {
        SCOPED_TRACE(Name(s));
        MenuGame m(s.width, s.height);
        ASSERT_TRUE(m.open);
        CGame& g = m.game;
        const float k = static_cast<float>(s.width) / 800.0f;
        const SpriteButton& buy = g_SpriteButtons.buttons[g.g_spBuyCarIdx];
        const SpriteFrame& frame = g_Resources.buttonFrames[buy.iFrame];
        // The button's picture in pixels, its rounded corners left out.
        const int x0 = static_cast<int>((buy.fDrawX - 0.5f * frame.w + 6.0f) * k);
        const int x1 = static_cast<int>((buy.fDrawX + 0.5f * frame.w - 6.0f) * k);
        const int y0 = static_cast<int>((buy.fDrawY - 0.5f * frame.h + 2.0f) * k);
        const int y1 = static_cast<int>((buy.fDrawY + 0.5f * frame.h - 2.0f) * k);
        float most = 0.0f;
        for (int car = 0; car <= kLastRentalCar; ++car) {
            const Picture p = GarageCarAlone(g, s, car);
            int all = 0;
            int covered = 0;
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    const unsigned char* c = p.At(x, y);
                    if (!Backdrop(c)) {
                        ++all;
                        covered += (x >= x0 && x <= x1 && y >= y0 && y <= y1) ? 1 : 0;
                    }
                }
            }
            ASSERT_GT(all, 0) << car;
            most = std::max(most, static_cast<float>(covered) / static_cast<float>(all));
        }
        if (s.width == 1334) {
            phoneMost = most;
        } else {
            EXPECT_LE(most, phoneMost) << "of the car under the button";
        }
    }
}

// The credits' names sit on the board's pale face, which reaches above the
// first and below the second, and the face's top shows below the settings
// strip.
TEST(MenuLayout, TheCreditsSitOnTheirBoardInSight) {
    for (const ScreenSize& s : kSizes) {
        SCOPED_TRACE(Name(s));
        MenuGame m(s.width, s.height);
        ASSERT_TRUE(m.open);
        CGame& g = m.game;
        m.Enter(GameMode::Options);
        m.Frames(0.5f);
        const Picture p = Picture::Read(s.width, s.height);
        const float k = static_cast<float>(s.width) / 800.0f;
        const float first = CreditsFirstRowY(g.g_fSH);
        const float second = CreditsSecondRowY(g.g_fSH);
        // Just inside the face's frame line, left and right of the names,
        // from a name's height above the first to below the second.
        for (const float x : {459.0f, 621.0f}) {
            for (int y = static_cast<int>((first - 14.0f) * k); y <= (second + 14.0f) * k; ++y) {
                ASSERT_TRUE(Pale(p.At(static_cast<int>(x * k), y))) << x << ", " << y / k;
            }
        }
        // Up from the first name through the face to its dark border, which
        // lies below the strip's line.
        int y = static_cast<int>((first - 14.0f) * k);
        while (y > 0 && Pale(p.At(static_cast<int>(540.0f * k), y))) {
            --y;
        }
        const float stripBottom = g_SpriteButtons.buttons[g.g_spScrollButtonIdx].fY + 72.0f;
        EXPECT_GT(static_cast<float>(y) / k, stripBottom + 1.0f) << "the strip over the board";
    }
}

// The promotion tile, risen into place, leaves every profile value in
// sight: the values read the same with it as without it. Where it does not
// reach them (a 4:3 screen) it keeps its full size and touch area.
TEST(MenuLayout, ThePromotionLeavesTheProfileValuesInSight) {
    for (const ScreenSize& s : kSizes) {
        SCOPED_TRACE(Name(s));
        MenuGame m(s.width, s.height);
        ASSERT_TRUE(m.open);
        CGame& g = m.game;
        const float y2 = g_SpriteButtons.buttons[g.g_spProfileLeftIdx].fY;
        const float e = std::clamp(g.g_fCH * 0.1f + 15.0f, 25.0f, 50.0f);
        auto values = [&] {
            const Picture p = Picture::Read(s.width, s.height);
            std::vector<unsigned char> v;
            for (const float row : {y2 - e, y2, y2 + e}) {
                for (float y = row - 12.0f; y <= row + 12.0f; y += 1.0f) {
                    for (float x = 420.0f; x <= 545.0f; x += 1.0f) {
                        const unsigned char* c = p.AtLogical(x, y);
                        v.insert(v.end(), c, c + 3);
                    }
                }
            }
            return v;
        };
        m.Enter(GameMode::MainMenu);
        g_SpriteButtons.Deactivate(g.g_spDrivingAdIdx);
        m.Frames(2.0f);
        const std::vector<unsigned char> plain = values();
        m.Enter(GameMode::MainMenu);
        g_SpriteButtons.Activate(g.g_spDrivingAdIdx);
        m.Frames(2.0f);
        ASSERT_TRUE(g_SpriteButtons.buttons[g.g_spDrivingAdIdx].bActive);
        EXPECT_TRUE(values() == plain) << "a value under the promotion";
        const SpriteButton& tile = g_SpriteButtons.buttons[g.g_spDrivingAdIdx];
        if (s.width == 1024) {
            EXPECT_EQ(tile.fHalfWidth, 100.0f);
            EXPECT_EQ(tile.fHalfHeight, 53.0f);
            EXPECT_EQ(tile.fY, static_cast<float>(static_cast<int>(g.g_fSH - 52.0f)));
        } else {
            // Touched where it is drawn, its bottom edge where it was.
            EXPECT_LT(tile.fHalfHeight, 53.0f);
            EXPECT_NEAR(tile.fY + 54.0f * tile.fHalfHeight / 53.0f, g.g_fSH + 2.0f, 0.01f);
        }
    }
}

}  // namespace
