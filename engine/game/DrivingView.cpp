// What the player sees during a round and behind every round-end screen: the
// 3D scene, the cockpit mirrors, the HUD and the driving controls.
#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/game/CGame.h"
#include "engine/game/RoundScreens.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/PlayerProfile.h"
#include "engine/world/RoundInfo.h"

namespace {

// Camera mode 4 is the cockpit, the only view with mirrors, dashboard and blinker lamps.
constexpr int kCockpitCamera = 4;
// The coin stack's middle from the right edge when the mission gauge (20
// wide, 40 from that edge) stands there: the coins (34 wide) keep clear of it.
constexpr float kCoinsBesideGauge = 92.0f;

// The mission gauge's background: 20 wide, 244 high drawn at 0.7, its middle
// 16 above the screen's.
constexpr float kGaugeHalfWidth = 10.0f;
// The foot lies 85.4 − 16 = 69.4 below the screen middle.
constexpr float kGaugeBelowMiddle = 0.7f * 122.0f - 16.0f;

// These are the modes that show the dashboard; the round-end screens are not among them.
bool IsRoundMode(int mode) {
    return mode == GameMode::Countdown || mode == GameMode::Driving || mode == GameMode::Paused;
}

}  // namespace

// For each pedal that overlaps the gauge sideways (gap under the gauge half-width plus half the
// pedal frame), this measures how far the gauge foot reaches below the pedal top less one pixel.
// It returns the largest such amount, or 0 when nothing overlaps or the foot is already above.
// Example: g_fCH 240 puts the foot at 309.4; a pedal top at 300 gives a lift of 9.4.
float CGame::GaugeLift(float x) const {
    float lift = 0.0f;
    for (const int32_t pedal : {g_spAccelIdx, g_spBrakeIdx}) {
        const SpriteButton& b = g_SpriteButtons.buttons[pedal];
        const SpriteFrame& f = g_Resources.hudFrames[pedal == g_spAccelIdx ? 1 : 2];
        if (std::fabs(b.fX - x) >= kGaugeHalfWidth + 0.5f * f.w) {
            continue;
        }
        const float top = b.fY - 0.5f * f.h - 1.0f;
        lift = std::max(lift, g_fCH + kGaugeBelowMiddle - top);
    }
    return lift;
}

// Layers are drawn back to front, so each step covers the ones before it. The HUD is one batch on
// the UI texture, closed before the text and the flag that use other drawing paths.
void CGame::RenderDrivingView() {
    GameResources& res = g_Resources;
    UiFont& font = res.uiFont;
    const PlayerProfile& profile = g_Profile;
    const int mode = g_iGameMode;
    const SpriteButton* buttons = g_SpriteButtons.buttons;

    // 1. The scene.
    switch (mode) {
        case GameMode::MissionSuccess:
            // A successful VIP escort or parking round shows the crash scene rather than the
            // success scene.
            if (map.g_iMissionType == MissionType::VipEscort ||
                map.g_iMissionType == MissionType::Parking) {
                renderer.DrawCrashScene(map, g_fModeTime);
            } else {
                renderer.DrawSuccessScene(map, g_fModeTime);
            }
            break;
        case GameMode::MissionFailed:
            renderer.DrawCrashScene(map, g_fModeTime);
            break;
        case GameMode::OnlineResult:
            if (result.bWon) {
                renderer.DrawSuccessScene(map, g_fModeTime);
            } else {
                renderer.DrawCrashScene(map, g_fModeTime);
            }
            break;
        default:
            renderer.DrawDrivingScene(map, g_iCameraMode);
            break;
    }

    // 2. Mirrors, in the cockpit while the gear lever is live. In reverse
    // they come on by themselves only while the frame rate allows.
    const SpriteButton& gear = buttons[g_spGearIdx];
    if (g_iCameraMode == kCockpitCamera && gear.bActive) {
        // Gear 1 is reverse; the plan decides both the frames and which views the renderer fills.
        const roundscreens::MirrorPlan plan = roundscreens::PlanMirrors(
            map.g_iGear == 1, fps, map.g_bMirrorBack, map.g_bMirrorLeft, map.g_bMirrorRight);
        if (plan.Any()) {
            Setup2D();
            batcher.Begin(res.texUi);
            // Frames are batched first and the batch is closed before DrawMirrors, so the mirror
            // views come after their frames.
            if (plan.frameBack) {
                batcher.DrawScaled(res.hudFrames[8], 400.0f, 38.0f, 128.0f, 40.0f);
            }
            if (plan.frameLeft) {
                batcher.DrawScaled(res.hudFrames[8], 212.5f, 50.0f, 40.0f, 27.5f);
            }
            if (plan.frameRight) {
                batcher.DrawScaled(res.hudFrames[8], 587.5f, 50.0f, 40.0f, 27.5f);
            }
            batcher.End();
            renderer.DrawMirrors(map, plan.viewBack, plan.viewLeft, plan.viewRight);
        }
    }

    // 3. The HUD.
    Setup2D();
    // Every HUD sprite from here through the countdown goes into this single batch.
    batcher.Begin(res.texUi);

    // 4. Gear lever, only while nearly standing.
    if (gear.bActive && map.g_fSpeed < 10.0f) {
        const float cx = gear.fX;
        const float cy = gear.fY;
        // While held, the knob follows the finger; otherwise it rests at 40·gear − 60, so gear 0
        // sits at −60 and gear 3 at +60.
        const int v = roundscreens::GearLeverOffset(gear.bPressed, gear.iOffsetY, map.g_iGear);
        const roundscreens::GearSlotSpan slot = roundscreens::GearSlotAt(cy);
        // A slot that would poke above the screen top is rebuilt from stacked bands instead of one
        // frame.
        if (slot.whole) {
            batcher.Draw(res.hudFrames[35], cx - 2.0f, cy - roundscreens::kGearSlotRaise);
        } else {
            // Band on band, each edge where the last one ended.
            float top = slot.top;
            for (const SpriteFrame& band : res.gearSlotBands) {
                // Each band is centred half its height below the running top, so its top edge
                // meets the previous band's bottom.
                batcher.Draw(band, cx - 2.0f, top + 0.5f * static_cast<float>(band.h));
                top += static_cast<float>(band.h);
            }
        }
        batcher.Draw(res.hudFrames[36], cx + 1.0f, cy + v - 8.0f);
        for (int g = 0; g < 4; ++g) {
            // The current gear uses the lit frame 37 + 2g, the others 38 + 2g. With gear 2, frame
            // 41 is drawn at cy + 15, and the labels are spaced 40 apart from cy − 65.
            const int frame = g == map.g_iGear ? 37 + 2 * g : 38 + 2 * g;
            batcher.Draw(res.hudFrames[frame], cx - 26.0f, cy - 65.0f + 40.0f * g);
        }
    }

    // 5. Dashboard of the cockpit view.
    const bool cockpit = g_iCameraMode == kCockpitCamera;
    if (cockpit && IsRoundMode(mode)) {
        batcher.Draw(res.hudFrames[45], g_fCW, g_fSH - 56.0f);
        // The speed needle sits 139 left of centre and the fuel needle 134 right of it.
        batcher.DrawRotated(res.hudFrames[46], g_fCW - 139.0f, g_fSH - 52.0f,
                            roundscreens::SpeedNeedleDegrees(map.g_fSpeed, profile.bShowYard));
        batcher.DrawRotated(res.hudFrames[46], g_fCW + 134.0f, g_fSH - 52.0f,
                            roundscreens::FuelNeedleDegrees(map.g_fGasLeft, map.g_fGasInitial));
    }

    // 6. While driving.
    if (mode == GameMode::Driving) {
        const roundscreens::TurnHint hint =
            roundscreens::ComputeTurnHint(map, profile.bShowYard, profile.bRightDriver);
        if (hint.frame >= 0) {
            // An x scale of −1 flips the arrow when the hint is mirrored.
            batcher.DrawScaled(res.hudFrames[hint.frame], g_fCW, 48.0f,
                               hint.mirrored ? -1.0f : 1.0f, 1.0f);
            font.DrawRight(batcher, hint.text, hint.textRight, 106.0f);
        }

        const int coins = map.g_iAcquiredCoinForThisStage;
        if (coins >= 1) {
            // With the wheel on the left the mission gauge stands at the right
            // edge: the stack moves in beside it.
            const float x = profile.bLeftWheel ? g_fSW - kCoinsBesideGauge : 780.0f;
            // While a coin is flying, the newest earned coin is left out of the stack. It is drawn
            // at its future slot, offset by the flight position. With 3 coins, two are stacked at
            // g_fCH − 10 and − 15, and the flying one heads for − 20.
            const int stack = movingCoin.bVisible ? coins - 1 : coins;
            for (int k = 0; k < stack; ++k) {
                batcher.Draw(res.hudFrames[11], x, g_fCH - 10.0f - 5.0f * k);
            }
            if (movingCoin.bVisible) {
                batcher.Draw(res.hudFrames[11], movingCoin.fX + x,
                             g_fCH - 10.0f - 5.0f * (coins - 1) + movingCoin.fY);
            }
        }

        if (cockpit) {
            if (map.g_bEmergency) {
                batcher.Draw(res.hudFrames[20], 398.0f, g_fSH - 74.0f);
            }
            // The lamps blink on travel time with a 0.84 s period, lit for the first half. Hazard
            // lights light both sides; blinker −1 lights the left lamp and +1 the right.
            if ((map.g_iBlinker != 0 || map.g_bEmergency) &&
                std::fmod(map.g_fTravelTime, 0.84f) < 0.42f) {
                if (map.g_bEmergency || map.g_iBlinker < 0) {
                    batcher.Draw(res.hudFrames[18], 334.0f, g_fSH - 74.0f);
                }
                if (map.g_bEmergency || map.g_iBlinker > 0) {
                    batcher.Draw(res.hudFrames[19], 462.0f, g_fSH - 74.0f);
                }
            }
        }

        if (effectTurn.bVisible) {
            // The grade image sits 140 above the bottom in the cockpit and 80 otherwise, moved by
            // the effect's fY.
            const float base = cockpit ? 140.0f : 80.0f;
            batcher.Draw(res.hudFrames[roundscreens::TurnGradeFrame(effectTurn.iRate)],
                         effectTurn.fX, g_fSH - base + effectTurn.fY);
        }

        if (map.g_iSubMissionLane >= 0 && !map.parking.bVisible) {
            const float step = profile.bRightDriver ? -60.0f : 60.0f;
            batcher.Draw(res.hudFrames[33], 600.0f, 40.0f);
            // The marker moves 60 per lane from lane 1 at x 600, the other way for right-hand
            // drivers. For example, lane 3 lands at 720, or at 480 for a right-hand driver.
            batcher.Draw(res.hudFrames[34], 600.0f + step * (map.g_iSubMissionLane - 1), 40.0f);
        }

        // scoreString holds the timer here and is then reused for the online gap.
        roundscreens::FormatTimer(map.g_fTravelTime, scoreString, sizeof scoreString);
        font.Draw(batcher, scoreString, 120.0f, 12.0f);

        if (map.g_bOnlineMode) {
            roundscreens::FormatOnlineGap(map, profile.bShowYard, scoreString, sizeof scoreString);
            font.DrawRight(batcher, scoreString, 230.0f, 36.0f);
        }
    }

    // 7. Mission gauge beside the wheel, raised where a pedal below it would
    // cover its foot.
    if (mode == GameMode::Countdown || mode == GameMode::Driving) {
        // The gauge sits 40 from the left edge, or 40 from the right edge when the wheel is on the
        // left.
        const float x = profile.bLeftWheel ? g_fSW - 40.0f : 40.0f;
        const float lift = GaugeLift(x);
        // y0 is the gauge baseline that the bar heights and the record mark are measured up from.
        const float y0 = g_fCH + 68.0f - lift;
        const int type = map.g_iMissionType;
        // An out-of-range mission type counts as having no record, so no mark is drawn.
        const int record = (type >= 0 && type < MissionType::Count) ? profile.iRecord[type] : 0;
        const roundscreens::MissionGauge g = roundscreens::ComputeMissionGauge(map, record);
        batcher.DrawScaled(res.hudFrames[47], x, g_fCH - 16.0f - lift, 1.0f, 0.7f);
        if (g.fill) {
            batcher.DrawScaled(res.hudFrames[47], x, g_fCH - 16.0f - lift, 1.0f, 0.7f);
            // The fill frame is scaled to 0.007 of the height and centred 0.7·height above the
            // baseline.
            batcher.DrawScaled(res.hudFrames[50], x, y0 - 0.7f * g.height, 1.0f, 0.007f * g.height);
        } else {
            if (g.height > 0.0f) {
                // The score bar is scaled by height/200 and centred half its height above the
                // baseline.
                batcher.DrawScaled(res.hudFrames[48], x, y0 - 0.5f * g.height, 1.0f,
                                   g.height / 200.0f);
            }
            // A mark of −1 means there is no stored record.
            if (g.mark >= 0.0f) {
                batcher.Draw(res.hudFrames[49], x, y0 - g.mark);
            }
        }
        font.DrawCenteredScaled(batcher, g.label, x, g_fCH - 116.0f - lift, 0.625f);
    }

    // 8. Gold won online.
    if (movingGold.bVisible) {
        batcher.Draw(res.hudFrames[13], movingGold.fX, movingGold.fY);
    }

    // 9. Units of the dashboard.
    if (cockpit && IsRoundMode(mode)) {
        // Frame 10 is used when yards are shown, frame 9 otherwise.
        batcher.DrawScaled(res.hudFrames[profile.bShowYard ? 10 : 9], 261.0f, g_fSH - 19.0f, 0.8f,
                           0.8f);
    }

    // 10. The driving controls, which have no frames of their own.
    const SpriteButton& wheel = buttons[g_spWheelIdx];
    if (wheel.bShown) {
        // The rotation is the wheel's own, which ReturnWheel eases back once it is released.
        batcher.DrawScaledRotated(res.hudFrames[0], wheel.fX, wheel.fY, g_fWheelZoom, g_fWheelZoom,
                                  wheel.fRotation);
    }
    // A held pedal is drawn pressed down: shorter and lower.
    auto pedal = [&](const SpriteButton& b, const SpriteFrame& frame, float pressedDrop) {
        if (!b.bShown) {
            return;
        }
        if (b.bPressed) {
            batcher.DrawScaled(frame, b.fX, b.fY + pressedDrop, 1.0f, 0.8f);
        } else {
            batcher.Draw(frame, b.fX, b.fY);
        }
    };
    // The accelerator drops 11 when pressed and the brake 7.
    pedal(buttons[g_spAccelIdx], res.hudFrames[1], 11.0f);
    pedal(buttons[g_spBrakeIdx], res.hudFrames[2], 7.0f);
    const SpriteButton& camera = buttons[g_spCameraIdx];
    if (camera.bShown) {
        batcher.DrawScaled(res.hudFrames[3], camera.fDrawX, camera.fDrawY, 0.8f, 0.8f);
    }

    // 11. The start countdown.
    if (mode == GameMode::Countdown) {
        if (map.g_bOnlineMode) {
            // This backdrop sits at the same point where the opponent's name is written after the
            // batch closes.
            batcher.Draw(res.uiFrames[21], g_fCW, g_fCH + 50.0f);
        }
        // CountdownFrame returns −1 before 0.6 s, and then nothing of the countdown but the online
        // backdrop is shown.
        const int digit = roundscreens::CountdownFrame(g_fModeTime);
        if (digit >= 0) {
            batcher.Draw(res.hudFrames[digit], g_fCW, g_fCH - 78.0f);
            batcher.Draw(res.uiFrames[5], g_fCW, g_fCH + 10.0f);
            const int type = map.g_iMissionType;
            // The mission name is looked up only for valid types.
            if (type >= 0 && type < MissionType::Count) {
                font.DrawCentered(batcher, strMission[type], g_fCW, g_fCH + 10.0f);
            }
        }
    }
    // The HUD batch must end here because the name uses glText and the flag uses the world
    // texture.
    batcher.End();

    // 13. The opponent's name and flag before an online round.
    if (map.g_bOnlineMode && mode == GameMode::Countdown) {
        glText.DrawString(roundscreens::NameText(map.opponent.cName, sizeof map.opponent.cName), 0,
                          g_fCW, g_fCH + 50.0f, 24.0f, 80.0f);
        batcher.Begin(res.texWorld);
        // The flag sits 120 left of centre at three quarters of its size.
        batcher.DrawScaled(res.flagFrames[roundscreens::FlagIndex(map.opponent.iCountry)],
                           g_fCW - 120.0f, g_fCH + 50.0f, 0.75f, 0.75f);
        batcher.End();
    }

    // 14. Parking hint.
    if (mode == GameMode::Driving && map.parking.bVisible) {
        // Message 5 is shown once inside the lot, message 4 before that.
        glText.DrawString(strMessage[map.g_bInParkingLot ? 5 : 4], 0, g_fCW, g_fSH - 92.0f, 27.0f,
                          380.0f);
    }
}
