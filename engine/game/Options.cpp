// The options screen: six settings as tiles in a strip, each stepped by a
// tap and saved, the credits below, and a hidden frame-rate switch.
#include <GLES/gl.h>

#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/MenuFrame.h"
#include "engine/game/MenuFrameStrip.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Bounds of the strip's scroll, shared by TakeRelease and Coast.
constexpr float kScrollMin = -130.0f;
constexpr float kScrollMax = 360.0f;
constexpr int kTileCount = 6;
// Tile numbers are panel indices, as given by PanelAt and drawn by RenderOptions.
enum Tile { kMusic = 0, kSound, kSteering, kSensitivity, kDriverSide, kUnits };

// Drawn right of the two credit labels, in that row order.
constexpr const char* kCreditNames[2] = {"Velkurano Team", "Velkurano Art"};

}  // namespace

void CGame::UpdateOptions() {
    SpriteButtonList& b = g_SpriteButtons;
    SpriteButton& strip = b.buttons[g_spScrollButtonIdx];
    PlayerProfile& p = g_Profile;
    // The release is taken before Follow or Coast, so the drag goes into the scroll before Coast
    // zeroes it.
    g_fFling = menustrip::DecayFling(g_fFling);

    int position = 0;
    if (menustrip::TakeRelease(strip, tabOption.fScroll, kScrollMin, kScrollMax, &position)) {
        const int n = menustrip::PanelAt(position);
        // Panels outside 0..5 are blank, so taps on them change nothing.
        if (n >= 0 && n < kTileCount) {
            switch (n) {
                case kMusic:
                    // Music starts or stops at once; the sound flag is only stored.
                    p.musicDisabled = !p.musicDisabled;
                    if (p.musicDisabled) {
                        PauseMusic();
                    } else {
                        PlayMusic();
                    }
                    break;
                case kSound:
                    p.soundDisabled = !p.soundDisabled;
                    break;
                case kSteering:
                    // Tilt, then the wheel on the right, then on the left.
                    if (!p.bAccelDisabled) {
                        p.bAccelDisabled = true;
                        p.bLeftWheel = false;
                    } else if (!p.bLeftWheel) {
                        p.bLeftWheel = true;
                    } else {
                        p.bAccelDisabled = false;
                        p.bLeftWheel = false;
                    }
                    // The driving controls are laid out again, because their layout depends on the
                    // steering choice.
                    LayoutDrivingControls();
                    break;
                case kSensitivity: {
                    // -4 up to 4, then round again; a stored value below the
                    // range comes back in at the top.
                    const int32_t v = p.iWheelSensitivity;
                    // For example, 4 goes to -4, 0 to 1, -5 to -4, and -6 or below to 4.
                    p.iWheelSensitivity = v >= 4 ? -4 : (v < -5 ? 4 : v + 1);
                } break;
                case kDriverSide:
                    p.bRightDriver = !p.bRightDriver;
                    break;
                case kUnits:
                    p.bShowYard = !p.bShowYard;
                    break;
                default:
                    break;
            }
            // Any tile tap marks the profile for saving.
            g_bNeedBackUp = true;
        }
    }

    // While held, the strip follows the finger; once free, it coasts and the drag is zeroed.
    if (strip.bPressed) {
        menustrip::Follow(g_fFling, tabOption.fDrag, menustrip::DragDistance(strip));
    } else {
        menustrip::Coast(tabOption.fScroll, tabOption.fDrag, g_fFling, kScrollMin, kScrollMax);
    }

    // The hidden control toggles the frame-rate display.
    if (b.ConsumeClick(g_spFpsIdx)) {
        g_bShowFPS = !g_bShowFPS;
    }
}

void CGame::RenderOptions() {
    const PlayerProfile& p = g_Profile;
    // The drawn offset adds the live drag to the scroll, so a held strip moves with the finger.
    const float o = tabOption.fScroll + tabOption.fDrag;
    const float cy = g_SpriteButtons.buttons[g_spScrollButtonIdx].fY;
    const SpriteFrame* frames = g_Resources.buttonFrames;
    MenuFont& font = g_Resources.menuFont;
    // A row of choice dots under a tile, the current one lit.
    auto dots = [&](float x, int count, int current) {
        for (int i = 0; i < count; ++i) {
            batcher.Draw(frames[i == current ? 21 : 22], x + 16.0f * static_cast<float>(i),
                         cy + 58.0f);
        }
    };

    // The shared frame is drawn first, including the credits board on this screen.
    RenderMenuFrame(g_iGameMode);

    batcher.Begin(g_Resources.texMenu);
    // Panels -4..11 are drawn, blank outside 0..5, so the strip stays filled at both scroll
    // bounds.
    menustrip::ForEachShownPanel(-4, 11, o, [&](int i, float x) {
        menustrip::DrawPanel(batcher, x, cy);
        if (i < 0 || i >= kTileCount) {
            return;
        }
        menustrip::DrawCaptionPlate(batcher, x, cy);
        const float ty = cy - 12.0f;
        switch (i) {
            case kMusic:
            case kSound: {
                const bool on = i == kMusic ? !p.musicDisabled : !p.soundDisabled;
                batcher.Draw(frames[i == kMusic ? 35 : 34], x - 10.0f, ty);
                batcher.Draw(frames[on ? 20 : 16], x + 22.0f, ty);
                font.DrawCenteredScaled(batcher, on ? "On" : "Off", x - 18.0f, cy + 58.0f, 0.75f);
                break;
            }
            case kSteering:
                if (!p.bAccelDisabled) {
                    batcher.Draw(frames[31], x, ty);
                } else {
                    // A wheel on the left is the same frame mirrored by an x scale of -1.
                    batcher.DrawScaled(frames[32], x, ty, p.bLeftWheel ? -1.0f : 1.0f, 1.0f);
                }
                // Wheel on the right, wheel on the left, tilt.
                dots(x - 34.0f, 3, !p.bAccelDisabled ? 2 : (p.bLeftWheel ? 1 : 0));
                break;
            case kSensitivity:
                batcher.Draw(frames[33], x, ty);
                // Sensitivity -4..4 is shown as 1..9; the 64-bit sum keeps any stored int32 value
                // from overflowing.
                snprintf(scoreString, sizeof scoreString, "%lld", p.iWheelSensitivity + 5LL);
                font.DrawCenteredScaled(batcher, scoreString, x - 18.0f, cy + 58.0f, 0.75f);
                break;
            case kDriverSide:
                // The driver-side picture is mirrored for the right side.
                batcher.DrawScaled(frames[30], x, ty, p.bRightDriver ? -1.0f : 1.0f, 1.0f);
                dots(x - 26.0f, 2, p.bRightDriver ? 1 : 0);
                break;
            case kUnits:
                font.DrawCenteredScaled(batcher, p.bShowYard ? "Mile/Yard" : "KM/Meter", x, ty,
                                        1.0f);
                dots(x - 26.0f, 2, p.bShowYard ? 1 : 0);
                break;
            default:
                break;
        }
    });
    // The lines are drawn after the panels, over their edges.
    menustrip::DrawStripLines(batcher, g_fCW, cy);

    const float y1 = CreditsFirstRowY(g_fSH);
    const float y2 = CreditsSecondRowY(g_fSH);
    SetMenuGreen();
    font.DrawCenteredScaled(batcher, "Designer / Programmer", g_fCW - 140.0f, y1, 0.75f);
    font.DrawCenteredScaled(batcher, "Graphic Artists", g_fCW - 140.0f, y2, 0.75f);
    // Names are near-black beside the green labels; white is set again before the batch ends.
    glColor4f(0.05f, 0.05f, 0.05f, 1.0f);
    font.DrawCenteredScaled(batcher, kCreditNames[0], g_fCW + 140.0f, y1, 0.75f);
    font.DrawCenteredScaled(batcher, kCreditNames[1], g_fCW + 140.0f, y2, 0.75f);
    SetMenuWhite();
    batcher.End();
}
