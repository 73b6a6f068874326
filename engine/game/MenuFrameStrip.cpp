/*
 * Helpers for the sliding panel strips, with the fling speed, drag and scroll held by the calling
 * screen. Each frame the screen decays the fling speed and takes any latched release with
 * TakeRelease, which folds the drag into the scroll and reports a tap's strip position. It then
 * calls Follow while the strip is pressed or Coast once it is free, and maps a tapped position to
 * a tile with PanelAt.
 */
#include "engine/game/MenuFrameStrip.h"

#include <algorithm>

#include "engine/graphics/GameResources.h"

namespace menustrip {

float DecayFling(float fling) {
    // Above 100 either way the speed loses 5% per frame (200 becomes 190); at 100 or less it drops
    // straight to 0.
    return (fling < -100.0f || fling > 100.0f) ? fling * 0.95f : 0.0f;
}

int DragDistance(const SpriteButton& strip) {
    return strip.iStartX - strip.iOffsetX;
}

void Follow(float& fling, float& drag, int d) {
    // The new speed is half the old one plus 80 times the finger's last step: with fling 0 and
    // drag going from 10 to 13, fling becomes -240.
    fling = 0.5f * fling + 80.0f * (drag - static_cast<float>(d));
    drag = static_cast<float>(d);
}

void Coast(float& scroll, float& drag, float fling, float lo, float hi) {
    // The drag is zeroed because TakeRelease has already added it to scroll.
    scroll = std::clamp(scroll - 0.01f * fling, lo, hi);
    drag = 0.0f;
}

bool TakeRelease(SpriteButton& strip, float& scroll, float lo, float hi, int* position) {
    if (!strip.bClicked) {
        return false;
    }
    // Cleared so that one release is taken only once.
    strip.bClicked = false;
    const int d = DragDistance(strip);
    // The drag is kept even for a tap, clamped to lo..hi.
    scroll = std::clamp(scroll + static_cast<float>(d), lo, hi);
    if (d < -kTapSlop || d > kTapSlop) {
        return false;
    }
    *position = strip.iStartX + static_cast<int>(scroll);
    return true;
}

void DrawPanel(SpriteBatcher& batcher, float x, float cy) {
    batcher.Draw(g_Resources.buttonFrames[2], x - 8.0f, cy);
}

void DrawCaptionPlate(SpriteBatcher& batcher, float x, float cy) {
    batcher.Draw(g_Resources.buttonFrames[41], x - 15.5f, cy + 58.0f);
}

void DrawStripLines(SpriteBatcher& batcher, float cw, float cy) {
    batcher.DrawScaled(g_Resources.buttonFrames[11], cw, cy - kLineOffset, 8.0f, 0.5f);
    batcher.DrawScaled(g_Resources.buttonFrames[11], cw, cy + kLineOffset, 8.0f, 0.5f);
}

// Panels change every 210 units; for example, position 100 gives (100 + 1555) / 210 = 7, which is
// panel 2.
int PanelAt(int position) {
    // Truncating division: every position left of panel 0 gives a negative
    // index, so it never names a panel.
    return (position + 1555) / 210 - 5;
}

}  // namespace menustrip
