#include "engine/game/ControlBoxes.h"

#include <algorithm>

#include "engine/game/StageStartFrames.h"
#include "engine/graphics/AtlasLayout.h"

namespace {

// Half the dead strip left between two boxes that gave way to each other:
// a lift exactly on a shared edge would latch both.
constexpr float kHalfGap = 0.5f;
// The StageStart arrows stand this far apart; all three are one size.
constexpr float kStageStartPitch = 48.0f;
constexpr int kStageStartArrow = 65;

ControlBox Around(float x, float y, float halfWidth, float halfHeight) {
    return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

// One axis of a box, as its centre and half size, with the picture's ends.
struct Span {
    float& centre;
    float& half;
    float pictureLo;
    float pictureHi;
};

// Shrinks the two spans to either side of a line between them; false, and
// nothing changed, when a centre lies on the wrong side of that line.
bool Split(Span a, Span b) {
    Span& first = a.centre <= b.centre ? a : b;
    Span& second = a.centre <= b.centre ? b : a;
    const float line = first.pictureHi <= second.pictureLo
                           ? 0.5f * (first.pictureHi + second.pictureLo)
                           : 0.5f * (first.centre + first.half + second.centre - second.half);
    const float firstHalf = std::min(first.half, line - kHalfGap - first.centre);
    const float secondHalf = std::min(second.half, second.centre - line - kHalfGap);
    if (first.centre == second.centre || firstHalf <= 0.0f || secondHalf <= 0.0f) {
        return false;
    }
    first.half = firstHalf;
    second.half = secondHalf;
    return true;
}

}  // namespace

ControlBox TouchBox(const SpriteButton& b) {
    return Around(b.fX, b.fY, b.fHalfWidth, b.fHalfHeight);
}

bool FramePicture(const SpriteButton& b, ControlBox* out) {
    if (b.iFrame < 0 || b.iFrame >= atlas::kButtonCount) {
        return false;
    }
    if (b.iFrame == kStageStartFrame) {
        const AtlasRect& arrow = atlas::buttonFrames[kStageStartArrow];
        *out = Around(b.fDrawX, b.fDrawY, kStageStartPitch + 0.5f * static_cast<float>(arrow.w),
                      0.5f * static_cast<float>(arrow.h));
        return true;
    }
    const AtlasRect& frame = atlas::buttonFrames[b.iFrame];
    *out = Around(b.fDrawX, b.fDrawY, 0.5f * static_cast<float>(frame.w),
                  0.5f * static_cast<float>(frame.h));
    return true;
}

int LiveControls(const SpriteButtonList& list, int out[kSpriteButtonCount]) {
    int n = 0;
    for (int i = 0; i < kSpriteButtonCount; ++i) {
        if (list.buttons[i].bActive) {
            out[n++] = i;
        }
    }
    return n;
}

void KeepApart(SpriteButtonList& list, const int* controls, int count, const ControlBox* pictures) {
    for (int p = 0; p < count; ++p) {
        for (int q = p + 1; q < count; ++q) {
            SpriteButton& a = list.buttons[controls[p]];
            SpriteButton& b = list.buttons[controls[q]];
            const ControlBox ba = TouchBox(a);
            const ControlBox bb = TouchBox(b);
            if (!ba.Meets(bb)) {
                continue;
            }
            const ControlBox& pa = pictures[controls[p]];
            const ControlBox& pb = pictures[controls[q]];
            const float across = std::min(ba.x1, bb.x1) - std::max(ba.x0, bb.x0);
            const float down = std::min(ba.y1, bb.y1) - std::max(ba.y0, bb.y0);
            auto splitX = [&] {
                return Split({a.fX, a.fHalfWidth, pa.x0, pa.x1},
                             {b.fX, b.fHalfWidth, pb.x0, pb.x1});
            };
            auto splitY = [&] {
                return Split({a.fY, a.fHalfHeight, pa.y0, pa.y1},
                             {b.fY, b.fHalfHeight, pb.y0, pb.y1});
            };
            // The shallower overlap first; the other way where it cannot.
            if (across < down) {
                if (!splitX()) {
                    splitY();
                }
            } else if (!splitY()) {
                splitX();
            }
        }
    }
}
