/*
 * Drives one frame of the game. RunFrame clamps the time since the last frame, passes it to
 * UpdateByMode and then to RenderByMode, and keeps a frame rate averaged over four-second windows.
 * UpdateByMode stores the step in dt, runs the current mode's update, then reads the tab bar,
 * which can switch modes through SetGameMode. RenderByMode advances the mode and app clocks and
 * draws the current screen, putting the driving view under each overlay mode, then the shared
 * controls, the FPS counter and the search hourglass. An online start requested through
 * RequestOnlineRacing is acted on only at the end of RenderByMode, once the frame's update and
 * drawing are done.
 */
#include <GLES/gl.h>

#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/graphics/GameResources.h"
#include "engine/system/Clock.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Steps shorter than 5 ms are raised to 5 ms, so a repeated or backwards clock reading never gives
// a zero or negative step.
constexpr float kMinFrameTime = 0.005f;
// A long stall (an ad, a system dialog) advances the game by one short step.
constexpr float kMaxFrameTime = 0.05f;
// Seconds per FPS sample; RunFrame divides the frame count by the literal 4, so the rate is per
// second only while the two agree.
constexpr double kFpsWindow = 4.0;
// Measured on g_fModeTime, which SetGameMode zeroes on entering Countdown.
constexpr float kCountdownTime = 2.4f;
// Taps on the hourglass in the first seconds of a search are dropped.
constexpr float kCancelSearchDelay = 3.0f;

// Which modes fall between Paused and Dialog depends on the order of the GameMode values, so
// reordering them changes where DrawButtons runs.
bool DrawsControls(int mode) {
    return mode == GameMode::MissionSelect ||
           (mode >= GameMode::Paused && mode <= GameMode::Dialog);
}

}  // namespace

// One clock reading per frame serves both the step and, through g_OldTime, the FPS window.
// Example: 0.2 s since the last frame gives a step of 0.05, and 0.001 s gives 0.005.
void CGame::RunFrame() {
    const double now = sys::AbsoluteTime();
    // On the first frame a zero or stale g_OldTime gives a large difference, which the upper clamp
    // cuts to 0.05.
    float step = static_cast<float>(now - g_OldTime);
    if (step < kMinFrameTime) {
        step = kMinFrameTime;
    }
    if (step > kMaxFrameTime) {
        step = kMaxFrameTime;
    }
    g_OldTime = now;

    UpdateByMode(step);
    // UpdateByMode has just set dt to step, so drawing and updating advance by the same amount.
    RenderByMode(dt);

    frames += 1;
    // Strictly more than 4 s must pass. For example, 242 frames in the window give an fps of 60 by
    // integer division, and the window restarts at this frame's time.
    if (g_OldTime - startTime > kFpsWindow) {
        fps = frames / 4;
        frames = 0;
        startTime = g_OldTime;
    }
}

// Dispatches on the mode as it stands at the call. A mode set by one handler is not updated until
// the next frame, but the tab bar below is still read in this one.
void CGame::UpdateByMode(float frameTime) {
    dt = frameTime;
    switch (g_iGameMode) {
        case GameMode::MissionSelect:
            UpdateMissionSelect();
            break;
        case GameMode::Countdown:
            UpdateDriving(frameTime);
            // A pause entered by the update zeroes the mode clock, so it wins.
            if (g_fModeTime > kCountdownTime) {
                SetGameMode(GameMode::Driving);
            }
            break;
        case GameMode::Driving:
            UpdateDriving(frameTime);
            break;
        case GameMode::Paused:
            UpdatePause();
            break;
        case GameMode::MissionSuccess:
            // The driving controls keep being updated under the success screen, and under the
            // online result only after a win.
            UpdateDrivingControls(frameTime);
            UpdateMissionSuccess();
            break;
        case GameMode::MissionFailed:
            UpdateMissionFailed();
            break;
        case GameMode::OnlineResult:
            if (result.bWon) {
                UpdateDrivingControls(frameTime);
            }
            UpdateOnlineResult();
            break;
        case GameMode::MainMenu:
            UpdateMainMenu();
            break;
        case GameMode::Cargo:
            UpdateCargo();
            break;
        case GameMode::Store:
            UpdateStore();
            break;
        case GameMode::Options:
            UpdateOptions();
            break;
        case GameMode::Dialog:
            UpdateDialog();
            break;
        default:
            break;
    }

    // The tab bar; its controls are active only in the four menu modes.
    SpriteButtonList& sb = g_SpriteButtons;
    // At most one tab is acted on per frame, the first clicked in this order.
    if (sb.ConsumeClick(g_spStageStartIdx)) {
        map.PickNextMission();
        const int c = cargo.iCar;
        // Starting a stage from the garage takes the car shown there only if it lies in the
        // profile's slots and is owned or has rental distance left; otherwise g_iCarMode keeps its
        // value.
        if (g_iGameMode == GameMode::Cargo && c >= 0 && c < kProfileCarSlots &&
            (g_Profile.bHasCar[c] || g_Profile.iCarRent[c] >= 1)) {
            map.g_iCarMode = c;
        }
        SetGameMode(GameMode::MissionSelect);
    } else if (sb.ConsumeClick(g_spMenuMainIdx)) {
        SetGameMode(GameMode::MainMenu);
    } else if (sb.ConsumeClick(g_spCargoIdx)) {
        SetGameMode(GameMode::Cargo);
    } else if (sb.ConsumeClick(g_spStoreIdx)) {
        SetGameMode(GameMode::Store);
    } else if (sb.ConsumeClick(g_spOptionsIdx)) {
        SetGameMode(GameMode::Options);
    }
}

// The clocks advance here rather than in the update. A mode set during this frame's update
// therefore starts with g_fModeTime equal to one step, not zero.
void CGame::RenderByMode(float frameTime) {
    g_fModeTime += frameTime;
    g_fAppTime += frameTime;

    // glClearColor only affects later clears, so this clear uses the colour set in the previous
    // frame; both are black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    // A source factor of GL_ONE suits textures and colours with premultiplied alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    switch (g_iGameMode) {
        case GameMode::MissionSelect:
            RenderMissionSelect();
            break;
        case GameMode::Countdown:
        case GameMode::Driving:
            // Every overlay mode below draws the driving view first and its own screen over it.
            RenderDrivingView();
            break;
        case GameMode::Paused:
            RenderDrivingView();
            RenderPause();
            break;
        case GameMode::MissionSuccess:
            RenderDrivingView();
            RenderMissionSuccess();
            break;
        case GameMode::MissionFailed:
            RenderDrivingView();
            RenderMissionFailed();
            break;
        case GameMode::OnlineResult:
            RenderDrivingView();
            RenderOnlineResult();
            break;
        case GameMode::MainMenu:
            RenderMainMenu();
            break;
        case GameMode::Cargo:
            RenderCargo();
            break;
        case GameMode::Store:
            RenderStore();
            break;
        case GameMode::Options:
            RenderOptions();
            break;
        case GameMode::Dialog:
            RenderDialog();
            break;
        default:
            break;
    }
    if (DrawsControls(g_iGameMode)) {
        DrawButtons(false);
    }

    if (g_bShowFPS) {
        batcher.Begin(g_Resources.texUi);
        snprintf(scoreString, sizeof scoreString, "%d", fps);
        g_Resources.uiFont.DrawRight(batcher, scoreString, g_fSW, 11.0f);
        batcher.End();
    }

    // The hourglass is the search's cancel button: it takes taps only while
    // it is drawn, so elsewhere the spot belongs to the screen's own controls.
    SpriteButtonList& sb = g_SpriteButtons;
    if (SearchHourglassShown()) {
        sb.Activate(g_spCancelSearchIdx);
        SpriteButton& cancel = sb.buttons[g_spCancelSearchIdx];
        if (cancel.bClicked) {
            cancel.bClicked = false;
            // A tap within the first 3 s of a search is cleared and ignored. A later tap stops
            // matching, raises g_bCancelAutomatch and hides the button at once.
            if (g_fSandWatchTime > kCancelSearchDelay) {
                g_bAutoMatching = false;
                g_bCancelAutomatch = true;
                sb.Hide(g_spCancelSearchIdx);
            }
        }
    } else if (sb.buttons[g_spCancelSearchIdx].bShown) {
        sb.Hide(g_spCancelSearchIdx);
    }
    if (g_bAutoMatching) {
        // The search clock advances by the same step as the mode clock, and the hourglass is drawn
        // over everything above it.
        g_fSandWatchTime += frameTime;
        RenderSearchHourglass();
    }

    if (g_bStartOnlineRacing) {
        // The flag is cleared first, so each request is acted on at most once; if gameState is 0,
        // StartOnlineRound returns and the request is dropped.
        g_bStartOnlineRacing = false;
        StartOnlineRound();
    }
}

// Only sets the flag; the round starts at the end of the next RenderByMode.
void CGame::RequestOnlineRacing() {
    g_bStartOnlineRacing = true;
}

void CGame::StartOnlineRound() {
    if (gameState == 0) {
        return;
    }
    // The TRUCK mission's own truck is not a car of the player's.
    if (map.g_iCarMode == 29) {
        map.g_iCarMode = FindLastAvailableCar();
    }
    // The car is checked before StartRound, so the round is built with a car the player may use.
    // The mission type comes from infoOnline, and the AI car index restarts at 0.
    ValidateSelectedCar();
    map.g_iCurAICar = 0;
    map.g_iMissionType = map.infoOnline.iMissionType;
    map.g_bOnlineMode = true;
    g_bAutoMatching = false;
    map.StartRound();
    // The balloon, the last result and the opponent's progress are cleared before the countdown
    // begins.
    adBalloon.Clear();
    result.Reset();
    map.opponent.fTravelTime = 0.0f;
    map.opponent.fMissionDistance = 0.0f;
    SetGameMode(GameMode::Countdown);
}

void CGame::Setup2D() {
    glViewport(0, 0, g_iSW, g_iSH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Screen units run from the top-left corner with y growing downwards over g_fSW by g_fSH,
    // while the viewport covers the full g_iSW by g_iSH pixels.
    glOrthof(0.0f, g_fSW, g_fSH, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
