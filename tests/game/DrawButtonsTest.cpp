/*
 * Replaces every plain form of the global allocation functions with counting ones, then checks the
 * control drawing pass and that a frame and touch handling allocate nothing. The fixture clears to
 * black, runs only the control pass, and samples pixels at logical positions scaled onto the
 * buffer. A control counts as drawn when any sample inside its box is brighter than 60, and as not
 * drawn when every sample is 0. Counting happens only while g_countNew is set, so setup and the
 * first frame are not counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/GameSetup.h"

namespace {

// Counts operator new while armed, to show that the frame's own work and the
// touch handling allocate nothing.
std::atomic<bool> g_countNew{false};
std::atomic<long> g_newCount{0};

}  // namespace

// Every plain form is replaced, so that allocations and frees always pair up
// (the sanitizers check that); the compiler cannot see that they do.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// A request of size 0 is raised to 1, so a successful zero-size request still gets a real block
// from malloc and is not mistaken for a failure.
void* CountedAlloc(size_t size) {
    if (g_countNew.load(std::memory_order_relaxed)) {
        g_newCount.fetch_add(1, std::memory_order_relaxed);
    }
    return malloc(size ? size : 1);
}
}  // namespace

// A null from malloc becomes std::bad_alloc, as the throwing form requires; no new-handler is
// tried.
void* operator new(size_t size) {
    if (void* p = CountedAlloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The array form forwards to the single form, so each array allocation is counted once.
void* operator new[](size_t size) {
    return operator new(size);
}
// The nothrow forms pass malloc's null straight back instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
// Every delete form frees with free to match the malloc in CountedAlloc; the sized forms ignore
// the size.
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    free(p);
}

namespace {

class DrawButtonsTest : public DirectGameTest {
protected:
    void SetUp() override {
        DirectGameTest::SetUp();
        game->Setup2D();
    }
    // Brightest channel at a logical position.
    int Brightness(float x, float y) {
        // Maps 800 logical units across onto 1334 pixels, so logical x 400 reads pixel 667.
        const float k = 1334.0f / 800.0f;
        const Rgba p = g.gl.Pixel(static_cast<int>(x * k), static_cast<int>(y * k));
        return std::max({p.r, p.g, p.b});
    }
    // The control pass alone over black: the menu screens draw pictures of
    // their own under the controls.
    void ControlPassOnly(bool inactiveOnly) {
        // Clearing first means a brightness of 0 proves this pass drew nothing at that spot.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        game->Setup2D();
        game->DrawButtons(inactiveOnly);
    }
    // Brightest pixel in a control's box.
    int ControlBrightness(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        int best = 0;
        // A 5 by 5 grid from -0.5 to 0.5 of the half sizes, which covers the middle half of the
        // box on each axis in 25 samples.
        for (float dy = -0.5f; dy <= 0.5f; dy += 0.25f) {
            for (float dx = -0.5f; dx <= 0.5f; dx += 0.25f) {
                best =
                    std::max(best, Brightness(b.fX + dx * b.fHalfWidth, b.fY + dy * b.fHalfHeight));
            }
        }
        return best;
    }
};

TEST_F(DrawButtonsTest, TheMenuDrawsItsActiveControlsFramesOnly) {
    g.Frame();
    ControlPassOnly(false);
    EXPECT_GT(ControlBrightness(game->g_spCargoIdx), 60);
    EXPECT_GT(ControlBrightness(game->g_spStageStartIdx), 60);
    EXPECT_GT(ControlBrightness(game->g_spLeaderboardsIdx), 60);
    EXPECT_EQ(ControlBrightness(game->g_spMenuMainIdx), 0) << "not a tab of the main menu";
    EXPECT_EQ(ControlBrightness(game->g_spOnlineIdx), 0) << "no frame: its screen draws it";
}

TEST_F(DrawButtonsTest, ADialogDrawsTheDeadControlsBeneathOnlyWhenAsked) {
    game->SetGameMode(GameMode::Store);
    game->SetGameMode(GameMode::Dialog);
    g.Frame();
    ControlPassOnly(false);
    EXPECT_EQ(ControlBrightness(game->g_spCargoIdx), 0);
    // This second pass, with only inactive controls, draws over the first without clearing, so the
    // cargo control lights only because of it.
    game->DrawButtons(true);
    EXPECT_GT(ControlBrightness(game->g_spCargoIdx), 60);
    EXPECT_EQ(ControlBrightness(game->g_spStoreIdx), 0) << "not shown in the store";
}

TEST_F(DrawButtonsTest, AHeldClickControlIsDrawnThreeUnitsDownAndRight) {
    g.Frame();
    const SpriteButton& cargo = g_SpriteButtons.buttons[game->g_spCargoIdx];
    // The draw offset is already set by TouchBegan, before any frame runs; the pressed flag is
    // only checked after a frame.
    g_SpriteButtons.TouchBegan(cargo.fX, cargo.fY);
    EXPECT_EQ(cargo.fDrawX, cargo.fX + 3);
    g.Frame();
    EXPECT_TRUE(cargo.bPressed);
    g_SpriteButtons.TouchEnded(cargo.fX, cargo.fY);
    EXPECT_EQ(cargo.fDrawY, cargo.fY);
}

TEST_F(DrawButtonsTest, TheFrameAndTouchesAllocateNothing) {
    g.Frame();
    const SpriteButton& wheel = g_SpriteButtons.buttons[game->g_spWheelIdx];
    // Armed after one frame, so that frame's first-time work is excluded; the mode switch and the
    // touches below are counted.
    g_newCount = 0;
    g_countNew = true;
    for (int i = 0; i < 10; ++i) {
        g.Frame();
    }
    game->SetGameMode(GameMode::Countdown);
    // The touch is 90 above the wheel's middle, inside its 180 reach, and then drags 20 across.
    g_SpriteButtons.TouchBegan(wheel.fX, wheel.fY - 90);
    g_SpriteButtons.TouchMoved(wheel.fX + 20, wheel.fY - 90);
    g_SpriteButtons.TouchEnded(wheel.fX + 20, wheel.fY - 90);
    g_countNew = false;
    EXPECT_EQ(g_newCount.load(), 0);
}

}  // namespace
