/*
 * Draws the shown sprite buttons in one batch on the menu texture, either the active or the
 * inactive ones depending on the flag. The stage-start button is drawn as three arrows whose
 * frames StageStartFrames picks from the app clock. Every other button is drawn as its own frame.
 */
#include "engine/game/CGame.h"
#include "engine/game/StageStartFrames.h"
#include "engine/graphics/GameResources.h"

void StageStartFrames(float appTime, int32_t out[3]) {
    const float t = 0.4f * appTime;
    // This takes the fractional part of 0.4·appTime times 35, giving 0..34 over a 2.5 s cycle.
    // Only phases 0..3 run the light, so appTime 1.0 gives phase 14 and all three arrows show the
    // resting frame 67.
    const int phase = static_cast<int>((t - static_cast<float>(static_cast<int64_t>(t))) * 35.0f);
    // The light runs right to left over the three arrows, then rests.
    static const int32_t kRun[4][3] = {{66, 67, 67}, {65, 66, 67}, {67, 65, 66}, {67, 67, 65}};
    const int32_t* f = (phase >= 0 && phase < 4) ? kRun[phase] : nullptr;
    for (int i = 0; i < 3; ++i) {
        out[i] = f ? f[i] : 67;
    }
}

void CGame::DrawButtons(bool inactiveOnly) {
    batcher.Begin(g_Resources.texMenu);
    for (const SpriteButton& b : g_SpriteButtons.buttons) {
        // A frame outside the atlas range is skipped, which keeps the buttonFrames lookup in
        // bounds.
        if (!b.bShown || b.bActive == inactiveOnly || b.iFrame < 0 ||
            b.iFrame >= atlas::kButtonCount) {
            continue;
        }
        if (b.iFrame == kStageStartFrame) {
            int32_t frames[3];
            StageStartFrames(g_fAppTime, frames);
            for (int i = 0; i < 3; ++i) {
                // The three arrows sit 48 apart, centred on the button.
                batcher.Draw(g_Resources.buttonFrames[frames[i]], b.fDrawX + 48.0f * (i - 1),
                             b.fDrawY);
            }
        } else {
            batcher.Draw(g_Resources.buttonFrames[b.iFrame], b.fDrawX, b.fDrawY);
        }
    }
    batcher.End();
}
