/*
 * Builds a CGame for round-screen update logic without a GL context or host. The constructor
 * resets car specs, the profile, the random seed, game fields and the shared control table, then
 * places each control the round screens read at a fixed row and position. Tap latches a click, and
 * Frames advances the mode clock by one dt before each call to the caller's update.
 */
#pragma once
#include <cstring>
#include <memory>

#include "engine/game/CGame.h"
#include "engine/world/CarSpecs.h"
#include "tests/support/WorldSetup.h"

// A game object set up for the round screens without graphics: the logical
// screen of a 1334 x 750 phone, the control indices and the controls the
// round screens read, a fresh profile owning car 0, and no pending request.
// Taps are latched clicks, as the control table leaves them for the update.
struct RoundScreenGame {
    ScopedWorldState world;
    std::unique_ptr<CGame> owner = std::make_unique<CGame>();
    CGame& game = *owner;

    RoundScreenGame() {
        g_CarSpecs.Init();
        g_Profile = PlayerProfile();
        g_Profile.bHasCar[0] = true;
        g_Profile.soundDisabled = true;
        sys::SeedRandom(11);

        CGame& g = game;
        g.g_fSW = 800.0f;
        // The 800-unit logical width keeps the phone's aspect: 800 × 750 / 1334 ≈ 449.8, so g_fCH
        // ≈ 224.9.
        g.g_fSH = 800.0f * 750.0f / 1334.0f;
        g.g_fCW = 400.0f;
        g.g_fCH = g.g_fSH * 0.5f;
        g.dt = 1.0f / 60.0f;
        g.g_fModeTime = 0.0f;
        g.gameState = 0;
        g.fps = 60;
        g.g_iCameraMode = 4;
        g.g_iGameMode = GameMode::None;
        g.g_iLastGameMode = GameMode::None;
        g.g_bNeedBackUp = g.g_bWantToExit = g.g_bRequestCarSelect = g.g_bRequestMainMenu = false;
        g.g_bShowVideo = false;
        g.g_iInfoToSend = 0;
        // Zeroed bytewise, whatever the CGame constructor left in them.
        std::memset(&g.result, 0, sizeof g.result);
        std::memset(&g.adBalloon, 0, sizeof g.adBalloon);
        g.movingCoin.bVisible = g.movingGold.bVisible = g.effectTurn.bVisible = false;
        g.map.g_iCarMode = 0;
        g.map.g_iMissionType = 0;
        g.map.g_bOnlineMode = false;

        // Clears every row of the process-wide control table, with iFrame set to -1 as
        // ResetGameProcessState does, so controls from an earlier test do not remain.
        for (SpriteButton& b : g_SpriteButtons.buttons) {
            b = SpriteButton{};
            b.iFrame = -1;
        }
        const float sh = g.g_fSH;
        // Each row number is written into the game's index field, so lookups through these fields
        // reach the rows set here; positions are logical units, many measured up from the bottom
        // edge sh.
        Control(g.g_spWheelIdx, 0, 1, 684.0f, sh - 88.0f, 150, 150);
        Control(g.g_spAccelIdx, 1, 2, 144.0f, sh - 64.0f, 50, 110);
        Control(g.g_spBrakeIdx, 2, 2, 40.0f, sh - 42.0f, 52, 66);
        Control(g.g_spGearIdx, 3, 4, 736.0f, 88.0f, 80, 100);
        Control(g.g_spCameraIdx, 4, 3, 40.0f, 24.0f, 60, 50);
        Control(g.g_spRaceIdx, 12, 3, 768.0f, sh - 35.0f, 60, 48);
        Control(g.g_spRepairIdx, 13, 3, 400.0f, sh * 0.7f, 140, 35);
        Control(g.g_spBackToMenuIdx, 14, 3, 32.0f, sh - 35.0f, 40, 48);
        Control(g.g_spChangeMissionLeftIdx, 15, 3, 250.0f, sh - 35.0f, 80, 40);
        Control(g.g_spChangeMissionRightIdx, 16, 3, 550.0f, sh - 35.0f, 80, 40);
        Control(g.g_spChangeCarLeftIdx, 17, 3, 180.0f, sh * 0.5f, 60, 45);
        Control(g.g_spChangeCarRightIdx, 18, 3, 620.0f, sh * 0.5f, 60, 45);
        Control(g.g_spMultiCarLeftIdx, 19, 3, 180.0f, sh * 0.6f, 60, 45);
        Control(g.g_spMultiCarRightIdx, 20, 3, 620.0f, sh * 0.6f, 60, 45);
        Control(g.g_spCancelSearchIdx, 25, 3, 520.0f, sh - 23.0f, 23, 23);
        Control(g.g_spDialogOkIdx, 39, 3, 550.0f, g.g_fCH + 40.0f, 100, 35);
        Control(g.g_spDialogCancelIdx, 40, 3, 250.0f, g.g_fCH + 40.0f, 100, 35);
        Control(g.g_spDialogConfirmIdx, 41, 3, 400.0f, g.g_fCH + 40.0f, 100, 35);
        // Its half height is g_fCH truncated to 224, so the balloon covers nearly the full logical
        // height around x 720.
        Control(g.g_spAdBalloonIdx, 43, 3, 720.0f, g.g_fCH, 50, static_cast<int>(g.g_fCH));
    }

    SpriteButton& Button(int index) { return g_SpriteButtons.buttons[index]; }

    // A finished tap on a shown, active control.
    void Tap(int index) {
        SpriteButton& b = Button(index);
        // An inactive control keeps bClicked false, so the update sees no press.
        if (b.bActive) {
            b.bClicked = true;
        }
    }

    // Advances the mode clock as the frame's render does, then runs `update`.
    template <typename Update>
    void Frames(float seconds, Update update) {
        // The loop runs while t < seconds: 0.5 s at dt 1/60 gives about 30 updates, and float
        // accumulation can add one more. Zero or negative seconds run none.
        for (float t = 0.0f; t < seconds; t += game.dt) {
            game.g_fModeTime += game.dt;
            update();
        }
    }

private:
    // Sets the hit point and the draw point to the same position and takes the half sizes as
    // given; fields not set here keep their reset values.
    static void Control(int32_t& field, int row, int type, float x, float y, int hw, int hh) {
        field = row;
        SpriteButton& b = g_SpriteButtons.buttons[row];
        b.iType = type;
        b.fX = b.fDrawX = x;
        b.fY = b.fDrawY = y;
        b.fHalfWidth = static_cast<float>(hw);
        b.fHalfHeight = static_cast<float>(hh);
    }
};
