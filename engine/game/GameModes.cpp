/*
 * Switches the game between screens. SetGameMode zeroes the fling and mode clock, remembers the
 * previous mode and sets which sprite buttons the new mode shows or lets be tapped. Most modes
 * start from HideAll and activate their own list, while Driving and Paused adjust the buttons
 * already set up by an earlier mode, which they leave in place. Modes that leave the road stop the
 * looping drift, engine and blinker sounds. DropOnlineRound ends an online round and returns to
 * the main menu.
 */
#include <cstdint>
#include <initializer_list>

#include "engine/game/CGame.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/system/Clock.h"
#include "engine/system/Random.h"
#include "engine/world/PlayerProfile.h"

namespace {

// The promotion runs from 2023-04-24 03:33:21 UTC on the platform's clock.
constexpr int64_t kPromotionStart = 704000001;
// The promotion needs 10001 m travelled and a shown count of at most 4 before this showing, so it
// appears at most five times; then it has a 1 in 15 draw.
constexpr int32_t kPromotionMinDistance = 10001;
constexpr int32_t kPromotionMaxShown = 4;
constexpr uint32_t kPromotionOdds = 15;

// Does nothing while sound is disabled.
void LoopsOff() {
    if (!g_Profile.soundDisabled) {
        SetDriftSoundOff();
        PauseEngineSound();
        SetBlinkerSoundOff();
    }
}

}  // namespace

void CGame::DropOnlineRound() {
    LoopsOff();
    // Sounds stop before the online flag is cleared and the menu is entered.
    map.g_bOnlineMode = false;
    SetGameMode(GameMode::MainMenu);
}

void CGame::SetGameMode(int mode) {
    g_fFling = 0.0f;
    g_fModeTime = 0.0f;
    // The old mode is stored even when it equals the new one, so setting the same mode twice
    // overwrites the earlier previous mode.
    g_iLastGameMode = g_iGameMode;
    g_iGameMode = mode;

    SpriteButtonList& sb = g_SpriteButtons;
    auto activate = [&sb](std::initializer_list<int32_t> controls) {
        for (int32_t index : controls) {
            sb.Activate(index);
        }
    };
    // The camera of the success scene stands where the car will be 0.9 s
    // later, 16 m to the side of the road.
    auto placeSuccessCamera = [this] {
        // Only x and z are set, and the height stays as it was. Example: car at (100, 50), v =
        // (10, 0), currDir = (1, 0) gives x = 100 + 9 + 0 = 109 and z = 50 + 0 + 16 = 66.
        Vector3& pos = renderer.camSuccess.GetPos();
        pos.x = map.player.m_cx + 0.9f * map.player.v.x + 16.0f * map.currDir.y;
        pos.z = map.player.m_cy + 0.9f * map.player.v.y + 16.0f * map.currDir.x;
    };

    switch (mode) {
        case GameMode::MissionSelect:
            sb.HideAll();
            activate({g_spRepairIdx, g_spChangeMissionLeftIdx, g_spChangeMissionRightIdx,
                      g_spChangeCarLeftIdx, g_spChangeCarRightIdx, g_spRaceIdx, g_spBackToMenuIdx});
            // A rented car whose distance has run out.
            if (map.g_iCarMode >= 16 && map.g_iCarMode < kProfileCarSlots &&
                g_Profile.iCarRent[map.g_iCarMode] <= 0) {
                map.g_iCarMode = FindLastAvailableCar();
            }
            ValidateSelectedCar();
            break;
        case GameMode::Countdown:
            sb.HideAll();
            // The mirrors are activated only here; Driving does not activate them again, so after
            // a countdown they keep whatever state they had.
            LayoutDrivingControls();
            if (g_Profile.bAccelDisabled) {
                sb.Activate(g_spWheelIdx);
            }
            activate({g_spAccelIdx, g_spBrakeIdx, g_spGearIdx, g_spCameraIdx, g_spMirrorBackIdx,
                      g_spMirrorLeftIdx, g_spMirrorRightIdx, g_spBlinkerLeftIdx,
                      g_spBlinkerRightIdx, g_spEmergencyIdx, g_spMenuIdx});
            if (!g_Profile.soundDisabled) {
                PlaySystemSound(g_Resources.sndStart);
            }
            break;
        case GameMode::Driving:
            if (g_Profile.bAccelDisabled) {
                // The wheel is offered only while tilt steering is disabled.
                sb.Activate(g_spWheelIdx);
            }
            activate({g_spAccelIdx, g_spBrakeIdx, g_spGearIdx, g_spCameraIdx, g_spMenuIdx,
                      g_spBlinkerLeftIdx, g_spBlinkerRightIdx, g_spEmergencyIdx});
            // Race and back were activated by Paused, so resuming removes them.
            sb.Deactivate(g_spRaceIdx);
            sb.Deactivate(g_spBackToMenuIdx);
            if (!g_Profile.soundDisabled) {
                PlayEngineSound();
            }
            break;
        case GameMode::Paused:
            for (int32_t index :
                 {g_spWheelIdx, g_spAccelIdx, g_spBrakeIdx, g_spGearIdx, g_spMenuIdx,
                  g_spBlinkerLeftIdx, g_spBlinkerRightIdx, g_spEmergencyIdx}) {
                sb.Deactivate(index);
            }
            // The camera button is hidden rather than deactivated, unlike the other driving
            // controls.
            sb.Hide(g_spCameraIdx);
            activate({g_spRaceIdx, g_spBackToMenuIdx});
            LoopsOff();
            break;
        case GameMode::MissionSuccess:
            sb.HideAll();
            map.ClearLaneAhead();
            placeSuccessCamera();
            LoopsOff();
            break;
        case GameMode::MissionFailed:
            sb.HideAll();
            LoopsOff();
            break;
        case GameMode::OnlineResult:
            LoopsOff();
            sb.HideAll();
            // The ad balloon's button is offered only while the balloon is live.
            if (adBalloon.bLive) {
                sb.Activate(g_spAdBalloonIdx);
            }
            if (result.bWon) {
                map.ClearLaneAhead();
                placeSuccessCamera();
            }
            break;
        case GameMode::MainMenu:
            // The profile texts are refreshed on each entry, so the stats shown are current.
            FillProfileTexts();
            sb.HideAll();
            activate({g_spProfileLeftIdx, g_spProfileRightIdx, g_spOnlineIdx, g_spOnlineFriendIdx,
                      g_spOnlineChannelIdx, g_spLeaderboardsIdx, g_spAchievementsIdx, g_spCargoIdx,
                      g_spStoreIdx, g_spOptionsIdx, g_spStageStartIdx});
            if (!g_bAutoMatching && g_Profile.iTravelDistance >= kPromotionMinDistance &&
                iDrivingShownCount <= kPromotionMaxShown &&
                static_cast<int64_t>(sys::AbsoluteTime()) >= kPromotionStart &&
                sys::arc4random_uniform(kPromotionOdds) == 1) {
                sb.Activate(g_spDrivingAdIdx);
                iDrivingShownCount += 1;
            }
            break;
        case GameMode::Cargo: {
            sb.HideAll();
            activate({g_spScrollButtonIdx, g_spProfileLeftIdx, g_spProfileRightIdx});
            const int c = cargo.iCar;
            // Bought slots never show rent. A rental with distance left hides both buttons, while
            // one without only shows rent. An index outside both ranges leaves both as HideAll
            // left them.
            if (c >= 0 && c <= 15) {
                sb.Hide(g_spRentCarIdx);
                if (g_Profile.bHasCar[c]) {
                    sb.Hide(g_spBuyCarIdx);
                } else {
                    sb.Show(g_spBuyCarIdx);
                }
            } else if (c >= 16 && c < kProfileCarSlots) {
                if (g_Profile.iCarRent[c] >= 1) {
                    sb.Hide(g_spBuyCarIdx);
                    sb.Hide(g_spRentCarIdx);
                } else {
                    sb.Show(g_spRentCarIdx);
                }
            }
            activate({g_spMenuMainIdx, g_spStoreIdx, g_spOptionsIdx, g_spStageStartIdx});
            break;
        }
        case GameMode::Store:
            sb.HideAll();
            activate({g_spScrollButtonIdx, g_spMenuMainIdx, g_spCargoIdx, g_spOptionsIdx,
                      g_spStageStartIdx});
            break;
        case GameMode::Options:
            sb.HideAll();
            activate({g_spScrollButtonIdx, g_spFpsIdx, g_spMenuMainIdx, g_spCargoIdx, g_spStoreIdx,
                      g_spStageStartIdx});
            break;
        case GameMode::Dialog:
            // Buttons are deactivated, not hidden, so their shown state stays as the screen
            // beneath left it.
            sb.DeactivateAll();
            break;
        default:
            break;
    }
}
