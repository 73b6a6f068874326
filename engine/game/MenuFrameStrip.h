#pragma once
#include "engine/game/SpriteButton.h"
#include "engine/graphics/SpriteBatcher.h"

// The horizontal strips of panels on the garage, store and options screens:
// held and dragged by the finger, coasting after a fling, tapped to act.
// Panels stand 210 units apart; strip position 0 is the screen's centre
// line with the strip at rest.
namespace menustrip {

constexpr float kPanelPitch = 210.0f;
// The lines above and below a strip stand this far from its middle.
constexpr float kLineOffset = 72.0f;
// A release closer than this to where the finger came down is a tap.
constexpr int kTapSlop = 9;

// The fling speed decays while it is fast and stops once it is slow.
float DecayFling(float fling);

// How far the finger has travelled since it touched the strip, in whole
// units; positive when it moved left.
int DragDistance(const SpriteButton& strip);

// The strip while held: it follows the finger, and the fling speed takes
// the finger's last step.
void Follow(float& fling, float& drag, int d);

// The strip while free: it coasts by the fling speed within lo..hi.
void Coast(float& scroll, float& drag, float fling, float lo, float hi);

// Takes a latched release of the strip, without the click sound. The drag
// is kept in scroll (within lo..hi). Returns true for a tap, with the strip
// position under the finger in *position.
bool TakeRelease(SpriteButton& strip, float& scroll, float lo, float hi, int* position);

// Calls draw(i, x) for the panels first..last standing on screen (x is the
// panel's centre) with the strip at `offset`, from left to right.
template <typename Draw>
void ForEachShownPanel(int first, int last, float offset, Draw&& draw) {
    for (int i = first; i <= last; ++i) {
        const float x = kPanelPitch * static_cast<float>(i) - offset;
        if (x < -100.0f) {
            continue;
        }
        if (x > 1010.0f) {
            break;
        }
        draw(i, x);
    }
}

// On the menu atlas: the empty panel centred near x, the caption plate at
// its foot, and the lines above and below the strip.
void DrawPanel(SpriteBatcher& batcher, float x, float cy);
void DrawCaptionPlate(SpriteBatcher& batcher, float x, float cy);
void DrawStripLines(SpriteBatcher& batcher, float cw, float cy);

// Panel index at a strip position: 0 is the panel centred on position 0
// at rest, each next one 210 further right.
int PanelAt(int position);

}  // namespace menustrip
