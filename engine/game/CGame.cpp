#include "engine/game/CGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/game/RoundScreens.h"
#include "engine/game/StartupStrings.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/system/Clock.h"
#include "engine/system/Device.h"
#include "engine/system/StringTable.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

const char* const kClassNames[4] = {"A CLASS", "B CLASS", "C CLASS", "S CLASS"};
const char* const kMissionNames[9] = {"SPEED",   "HIGHWAY",      "DRIFT", "FUEL", "VIP ESCORT",
                                      "PARKING", "BROKEN BRAKE", "TRUCK", "LANE"};

constexpr int kOwnedCarSlots = 16;
constexpr int kRentedCarEnd = 28;
// Logical units kept free between the garage car and the ability strip.
constexpr float kGarageCarClearance = 4.0f;
// The wheel's picture is 202 high before its zoom; its middle stands 104
// zoomed units in from the screen's edge, and 24 more on a short screen. A
// finger turns it anywhere within 180 of its middle.
constexpr float kWheelFrameHeight = 202.0f;
constexpr float kWheelFromEdge = 104.0f;
constexpr float kShortScreenWheelInset = 24.0f;
constexpr float kWheelReach = 180.0f;
// The left blinker's touch box begins at x 292.
constexpr int kBlinkerLeftX = 326;
constexpr int kBlinkerHalfSize = 34;
// The gear lever on the right stands in from the edge far enough for the
// coin stack there (34 wide at 780) to keep clear of its slot, and no
// further, as the lane sign (to 690) stands beside its top.
constexpr float kRightLeverInset = 72.0f;
// Half the height of the BUY and RENT pictures, and a unit of air.
constexpr float kGarageButtonHalfHeight = 27.0f;

}  // namespace

// Every field starts zeroed (the value-initialised ones below), then the
// members with constructors are built in declaration order.
CGame::CGame()
    : gameState(0),
      glText("Helvetica", 36),
      batcher(),
      renderer(),
      movingCoin(),
      movingGold(),
      effectTurn(),
      achievements(),
      tabProfile(),
      tabCargo(),
      tabStore(),
      tabOption(),
      g_bNeedBackUp(false),
      g_bShowLeaderboards(false),
      g_bShowAchievements(false),
      g_bWantToExit(false),
      g_bRequestCarSelect(false),
      g_bRequestMainMenu(false),
      g_bShowFPS(false),
      g_bMultiPlayStart(false),
      g_bInviteFriend(false),
      g_bMultiChannel(false),
      bWasBrake(false),
      g_bAutoMatching(false),
      g_bCancelAutomatch(false),
      bFriendlyMatch(false),
      g_bStartOnlineRacing(false),
      g_bVideoAvailable(false),
      g_bShowVideo(false),
      g_iInfoToSend(0),
      g_fSandWatchTime(0),
      dt(0),
      g_fModeTime(0),
      g_fAppTime(0),
      g_fZoom(0),
      g_fWheelZoom(0),
      g_fSW(0),
      g_fSH(0),
      g_fCW(0),
      g_fCH(0),
      g_fAccelerometer(0),
      g_fAccelLast(0),
      g_fWheelAngle(0),
      g_fFling(0),
      g_fRenderGold(0),
      g_fRenderCoin(0),
      g_iSW(0),
      g_iSH(0),
      frames(0),
      fps(0),
      iDrivingShownCount(0),
      g_iGameMode(0),
      g_iLastGameMode(0),
      g_iCameraMode(0),
      g_spWheelIdx(0),
      g_spAccelIdx(0),
      g_spBrakeIdx(0),
      g_spGearIdx(0),
      g_spCameraIdx(0),
      g_spMenuIdx(0),
      g_spBlinkerLeftIdx(0),
      g_spBlinkerRightIdx(0),
      g_spEmergencyIdx(0),
      g_spStageStartIdx(0),
      g_spMenuMainIdx(0),
      g_spCargoIdx(0),
      g_spStoreIdx(0),
      g_spOptionsIdx(0),
      g_spProfileLeftIdx(0),
      g_spProfileRightIdx(0),
      g_spChangeMissionLeftIdx(0),
      g_spChangeMissionRightIdx(0),
      g_spOnlineIdx(0),
      g_spOnlineFriendIdx(0),
      g_spOnlineChannelIdx(0),
      g_spCancelSearchIdx(0),
      g_spChangeCarLeftIdx(0),
      g_spChangeCarRightIdx(0),
      g_spMultiCarLeftIdx(0),
      g_spMultiCarRightIdx(0),
      g_spScrollButtonIdx(0),
      g_spBuyCarIdx(0),
      g_spRentCarIdx(0),
      g_spLeaderboardsIdx(0),
      g_spAchievementsIdx(0),
      g_spGoogleSignInIdx(0),
      g_spGoogleSignOutIdx(0),
      g_spFpsIdx(0),
      g_spBackToMenuIdx(0),
      g_spRepairIdx(0),
      g_spRaceIdx(0),
      g_spDrivingAdIdx(0),
      g_spDialogOkIdx(0),
      g_spDialogCancelIdx(0),
      g_spDialogConfirmIdx(0),
      g_spMirrorBackIdx(0),
      g_spMirrorLeftIdx(0),
      g_spMirrorRightIdx(0),
      g_spAdBalloonIdx(0),
      scoreString(),
      abilityString(),
      strMessage(),
      strClassName(),
      strMission(),
      g_OldTime(0),
      startTime(0),
      map(),
      cargo(),
      dialog(),
      result(),
      adBalloon(),
      g_iNoScore(0) {}

// Members are destroyed in reverse order: dialog, map, ..., renderer, glText.
CGame::~CGame() = default;

void CGame::Init() {
    g_OldTime = startTime = sys::AbsoluteTime();
    g_bNeedBackUp = false;
    g_iInfoToSend = 0;

    g_Resources.Load();
    g_CarSpecs.Init();

    g_iNoScore = 0;
    map.g_iCarMode = FindLastAvailableCar();
    map.g_bMirrorBack = map.g_bMirrorLeft = map.g_bMirrorRight = false;
    map.g_iMissionType = MissionType::VipEscort;

    if (sys::DeviceIsPad()) {
        g_fWheelZoom = 0.9f;
    } else if (g_iSW == 2436) {
        g_fWheelZoom = 0.86f;
    } else if (g_iSW == 2208) {
        g_fWheelZoom = 0.96f;
    } else if (g_iSW < 961) {
        g_fWheelZoom = 1.03f;
    } else {
        g_fWheelZoom = 1.0f;
    }

    g_iGameMode = GameMode::None;
    g_bShowLeaderboards = g_bShowAchievements = false;

    g_fSW = 800.0f;
    g_fZoom = 800.0f / static_cast<float>(g_iSW);
    g_fSH = static_cast<float>(g_iSH) * 800.0f / static_cast<float>(g_iSW);
    g_fCW = 400.0f;
    g_fCH = g_fSH * 0.5f;
    // The gear lever rises no higher than where its slot's picture,
    // shortened where it must be, stays whole below the top edge.
    const int leverY = static_cast<int>(fmaxf(g_fSH - 350.0f, roundscreens::kGearLeverHighest));
    if (g_fSH < 400.0f) {
        g_fWheelZoom = 0.88f;
        // The wheel below the lever keeps its rim clear of the lever's slot,
        // and, on the left, its reach clear of the left blinker.
        const float slotBottom = roundscreens::GearSlotAt(static_cast<float>(leverY)).bottom;
        const float blinker = static_cast<float>(kBlinkerLeftX - kBlinkerHalfSize);
        g_fWheelZoom =
            std::min({g_fWheelZoom, (g_fSH - slotBottom - 1.0f) / kWheelFrameHeight,
                      (blinker - kShortScreenWheelInset - kWheelReach - 1.0f) / kWheelFromEdge});
    }

    g_fAppTime = 0.0f;
    g_bShowFPS = false;
    if (g_fCH > 390.0f) {
        map.g_bMirrorBack = true;
    }

    renderer.Init(g_iSW, g_iSH);

    LoadMusic("newlife", "mp3");
    LoadDriftSound("driftlow", "mp3");
    LoadEngineSound("engine", "wav");
    LoadBlinkerSound("Blinker", "mp3");
    SetMusicLoops(-1);
    SetMusicVolume(0.05f);
    if (!g_Profile.musicDisabled) {
        PlayMusic();
    }

    g_iCameraMode = 4;

    if (g_StringTable.Count() == 0) {
        LoadMainStringTable();
    }
    for (int i = 0; i < 4; ++i) {
        CopyUtf8(kClassNames[i], strClassName[i], sizeof strClassName[i]);
    }
    for (int i = 0; i < 6; ++i) {
        LocalizedString(kAbilityKeys[i], abilityString[i], sizeof abilityString[i]);
    }
    for (int i = 0; i < 9; ++i) {
        CopyUtf8(kMissionNames[i], strMission[i], sizeof strMission[i]);
    }
    for (int i = 0; i < 9; ++i) {
        LocalizedString(kMessageKeys[i], strMessage[i], sizeof strMessage[i]);
    }

    // The controls, in the order their indices are numbered.
    const float SW = g_fSW;
    const float SH = g_fSH;
    const float CW = g_fCW;
    const float CH = g_fCH;
    const float z = g_fWheelZoom;
    SpriteButtonList& sb = g_SpriteButtons;
    using I = int;
    using namespace ButtonType;
    g_spWheelIdx = sb.Add(Wheel, -1, I(SW - 104 * z), I(SH - 101 * z), 150, 150, "");
    g_spAccelIdx = sb.Add(Hold, -1, 144, I(SH - 64), 50, 110, "");
    g_spBrakeIdx = sb.Add(Hold, -1, 40, I(SH - 42), 52, 66, "");
    g_spGearIdx = sb.Add(Lever, -1, I(SW - kRightLeverInset), leverY, 80, 100, "");
    g_spCameraIdx = sb.Add(Click, -1, 40, 24, 60, 50, "");
    g_spBlinkerLeftIdx =
        sb.Add(Click, -1, kBlinkerLeftX, I(SH - 74), kBlinkerHalfSize, kBlinkerHalfSize, "");
    g_spBlinkerRightIdx = sb.Add(Click, -1, 470, I(SH - 74), 34, 34, "");
    g_spEmergencyIdx = sb.Add(Click, -1, 398, I(SH - 74), 34, 34, "");
    g_spMenuIdx = sb.Add(Click, -1, I(CW), I(SH * 4 * 0.125f), 110, I(SH * 0.125f), "");
    g_spMirrorBackIdx = sb.Add(Click, -1, I(CW), 60, 120, 60, "");
    g_spMirrorLeftIdx = sb.Add(Click, -1, I(CW - 200), 60, 45, 60, "");
    g_spMirrorRightIdx = sb.Add(Click, -1, I(CW + 200), 60, 45, 60, "");
    g_spRaceIdx = sb.Add(Click, 29, 768, I(SH - 35), 60, 48, "");
    g_spRepairIdx = sb.Add(Click, -1, I(CW), I(SH * 0.7f), 140, 35, "");
    g_spBackToMenuIdx = sb.Add(Click, 12, 32, I(SH - 35), 40, 48, "");
    g_spChangeMissionLeftIdx = sb.Add(Click, 23, 250, I(SH - 35), 80, 40, "");
    g_spChangeMissionRightIdx = sb.Add(Click, 24, 550, I(SH - 35), 80, 40, "");
    g_spChangeCarLeftIdx = sb.Add(Click, 18, 180, I(SH * 0.5f), 60, 45, "");
    g_spChangeCarRightIdx = sb.Add(Click, 19, 620, I(SH * 0.5f), 60, 45, "");
    g_spMultiCarLeftIdx = sb.Add(Click, 18, 180, I(SH * 0.6f), 60, 45, "");
    g_spMultiCarRightIdx = sb.Add(Click, 19, 620, I(SH * 0.6f), 60, 45, "");
    g_spLeaderboardsIdx = sb.Add(Click, 15, SH < 400 ? 56 : 40, I(SH * 0.35f + 50), 32, 35, "");
    g_spAchievementsIdx = sb.Add(Click, 14, 112, I(SH * 0.35f + 50), 32, 35, "");
    g_spGoogleSignInIdx = sb.Add(Click, -1, 400, I(CH + 80), 100, 35, "");
    g_spGoogleSignOutIdx = sb.Add(Click, -1, 400, I(CH + 80), 100, 35, "");
    g_spCancelSearchIdx = sb.Add(Click, -1, 520, I(SH - 23), 23, 23, "");
    g_spMenuMainIdx = sb.Add(Click, 4, 50, I(SH - 24), 48, 48, "");
    g_spCargoIdx = sb.Add(Click, 5, 150, I(SH - 24), 48, 48, "");
    g_spStoreIdx = sb.Add(Click, 6, 250, I(SH - 24), 48, 48, "");
    g_spOptionsIdx = sb.Add(Click, 7, 350, I(SH - 24), 48, 48, "");
    g_spStageStartIdx = sb.Add(Click, 8, 720, I(SH - 35), 80, 40, "");
    g_spProfileLeftIdx = sb.Add(Click, 18, 120, I(SH * 0.7f + 2), 60, 50, "");
    g_spProfileRightIdx = sb.Add(Click, 19, 680, I(SH * 0.7f + 2), 60, 50, "");
    g_spScrollButtonIdx = sb.Add(Click, -1, 400, I(SH * 0.35f), 400, 100, "");
    g_spOnlineIdx = sb.Add(Click, -1, 270, I(SH * 0.35f), 100, 85, "");
    g_spOnlineFriendIdx = sb.Add(Click, -1, 480, I(SH * 0.35f), 100, 85, "");
    g_spOnlineChannelIdx = sb.Add(Click, -1, 690, I(SH * 0.35f), 100, 85, "");
    // Where the screen is too short for the garage car to stand whole above
    // the button, the button sits on the tab bar, under the car's wheels.
    const float buy = SH < 400 ? SH - 48 - kGarageButtonHalfHeight : SH * 0.7f + 2;
    g_spBuyCarIdx = sb.Add(Click, 45, I(CW), I(buy), 100, 35, "");
    g_spRentCarIdx = sb.Add(Click, 46, I(CW), I(buy), 100, 35, "");
    g_spDialogOkIdx = sb.Add(Click, 28, 550, I(CH + 40), 100, 35, "");
    g_spDialogCancelIdx = sb.Add(Click, 27, 250, I(CH + 40), 100, 35, "");
    g_spDialogConfirmIdx = sb.Add(Click, 28, 400, I(CH + 40), 100, 35, "");
    g_spFpsIdx = sb.Add(Click, -1, I(SW - 40), 60, 40, 60, "");
    // The balloon floats down beside the player's name (centred at 650), not
    // over its end.
    g_spAdBalloonIdx = sb.Add(Click, -1, 750, I(CH), 50, I(CH), "");
    g_spDrivingAdIdx = sb.Add(Click, -1, 510, I(SH - 52), 100, 53, "");
    FitPromotionTile();

    LayoutDrivingControls();
    KeepControlsApart();

    // The garage car stands between the ability strip (its line at 72 below
    // the strip's middle) and the tab bar (48 high), clear of both.
    const float pixels = static_cast<float>(g_iSW) / SW;
    const float stripBottom = sb.buttons[g_spScrollButtonIdx].fY + 72.0f + kGarageCarClearance;
    // Where the button sits on the tab bar the car stands on the button's
    // middle, so that the button hides no more than the car's wheels.
    const float feet = SH < 400 ? SH - sb.buttons[g_spBuyCarIdx].fY : 48.0f;
    renderer.FitGarageView(feet * pixels, (SH - stripBottom) * pixels);

    g_fRenderGold = static_cast<double>(g_Profile.iGold);
    g_fRenderCoin = static_cast<double>(g_Profile.iCoin);

    SetGameMode(GameMode::MainMenu);
}

void CGame::LayoutDrivingControls() {
    SpriteButton* b = g_SpriteButtons.buttons;
    const float SW = g_fSW;
    const float z = g_fWheelZoom;
    const bool narrow = g_fSH < 400.0f;
    float camera = 40.0f;
    if (!g_Profile.bAccelDisabled) {
        b[g_spAccelIdx].fX = SW - 80.0f;
        b[g_spBrakeIdx].fX = 80.0f;
        b[g_spGearIdx].fX = SW - kRightLeverInset;
    } else if (g_Profile.bLeftWheel) {
        b[g_spWheelIdx].fX =
            narrow ? kWheelFromEdge * z + kShortScreenWheelInset : kWheelFromEdge * z;
        b[g_spAccelIdx].fX = SW - 40.0f;
        b[g_spBrakeIdx].fX = SW - 144.0f;
        b[g_spGearIdx].fX = 64.0f;
        camera = SW - 40.0f;
    } else {
        b[g_spWheelIdx].fX = (narrow ? SW - kShortScreenWheelInset : SW) - kWheelFromEdge * z;
        b[g_spAccelIdx].fX = 144.0f;
        b[g_spBrakeIdx].fX = 40.0f;
        b[g_spGearIdx].fX = SW - kRightLeverInset;
    }
    b[g_spCameraIdx].fX = camera;
    b[g_spCameraIdx].fDrawX = camera;
}

int CGame::FindLastAvailableCar() {
    for (int c = kRentedCarEnd - 1; c >= kOwnedCarSlots; --c) {
        if (g_Profile.iCarRent[c] > 0) {
            return c;
        }
    }
    for (int c = kOwnedCarSlots - 1; c >= 0; --c) {
        if (g_Profile.bHasCar[c]) {
            return c;
        }
    }
    return 0;
}
