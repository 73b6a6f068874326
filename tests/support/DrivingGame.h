#pragma once
#include <cstring>
#include <memory>

#include "engine/game/CGame.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"
#include "platform/GameNetworkRelay.h"
#include "tests/support/WorldSetup.h"

// A game object set up by hand around one round's world, for the tests of the
// driving controller and the round end: the driving controls hold fixed
// places in the control table, and the state the round end reads starts
// from known values. The profile, the random source, the control table and
// the game network's record are put back afterwards.
struct DrivingGame {
    enum Control {
        kWheel,
        kAccel,
        kBrake,
        kGear,
        kCamera,
        kMenu,
        kBlinkerLeft,
        kBlinkerRight,
        kEmergency,
        kMirrorBack,
        kMirrorLeft,
        kMirrorRight,
        kControlCount
    };

    ScopedWorldState restoreWorld;
    SpriteButtonList savedButtons = g_SpriteButtons;
    std::unique_ptr<CGame> owned = std::make_unique<CGame>();
    CGame& game = *owned;
    CMap& map = game.map;

    DrivingGame() {
        g_CarSpecs.Init();
        g_Profile = PlayerProfile();
        g_Profile.soundDisabled = true;
        LocalGameNetworkClear();

        CGame& g = game;
        g.g_iGameMode = GameMode::Driving;
        g.g_iLastGameMode = GameMode::Countdown;
        g.g_iCameraMode = 4;
        g.g_fSH = 480.0f;
        g.g_fSW = 800.0f;
        g.g_fAccelerometer = 0.0f;
        g.g_fAccelLast = 0.0f;
        g.g_fWheelAngle = 0.0f;
        g.bWasBrake = false;
        g.g_iInfoToSend = 0;
        g.bFriendlyMatch = false;
        g.g_bVideoAvailable = false;
        g.g_bNeedBackUp = false;
        memset(&g.result, 0, sizeof g.result);
        g.result.Reset();
        memset(static_cast<void*>(&g.adBalloon), 0, sizeof g.adBalloon);
        memset(static_cast<void*>(&g.movingCoin), 0, sizeof g.movingCoin);
        memset(static_cast<void*>(&g.movingGold), 0, sizeof g.movingGold);
        memset(static_cast<void*>(&g.effectTurn), 0, sizeof g.effectTurn);

        int32_t* indices[kControlCount] = {
            &g.g_spWheelIdx,       &g.g_spAccelIdx,        &g.g_spBrakeIdx,
            &g.g_spGearIdx,        &g.g_spCameraIdx,       &g.g_spMenuIdx,
            &g.g_spBlinkerLeftIdx, &g.g_spBlinkerRightIdx, &g.g_spEmergencyIdx,
            &g.g_spMirrorBackIdx,  &g.g_spMirrorLeftIdx,   &g.g_spMirrorRightIdx};
        for (SpriteButton& b : g_SpriteButtons.buttons) {
            b = SpriteButton();
            b.iFrame = -1;
        }
        for (int i = 0; i < kControlCount; ++i) {
            *indices[i] = i;
            SpriteButton& b = g_SpriteButtons.buttons[i];
            b.iType = i == kWheel ? 1 : (i == kAccel || i == kBrake ? 2 : (i == kGear ? 4 : 3));
            b.bShown = b.bActive = true;
        }
        g_SpriteButtons.touchCount = 0;

        StartRound(MissionType::Speed);
    }
    ~DrivingGame() {
        g_SpriteButtons = savedButtons;
        LocalGameNetworkClear();
    }
    DrivingGame(const DrivingGame&) = delete;
    DrivingGame& operator=(const DrivingGame&) = delete;

    // A round of `mission` just started with car 0, its traffic cleared away
    // so the tests place what they need.
    void StartRound(int mission) {
        sys::SeedRandom(7);
        map.g_iCarMode = 0;
        map.g_iMissionType = mission;
        map.ResetForCarSelect();
        map.StartRound();
        for (Car& car : map.cars) {
            car.bVisible = false;
        }
        // The junction distances as the countdown's first step leaves them.
        MoveCar(map, map.player.m_cx, map.player.m_cy, map.player.m_CarAngle);
        map.g_iBlinker = 0;
        map.g_bEmergency = false;
        map.g_bOnlineMode = false;
        map.opponent.iRating = 0;
    }

    SpriteButton& Button(Control c) { return g_SpriteButtons.buttons[c]; }
    void Click(Control c) { Button(c).bClicked = true; }
    // The player's car rolling along its lane at `speed` m/s.
    void SetSpeed(float speed) {
        map.player.v.Set(0.0f, speed);
        map.g_fSpeed = speed;
    }
};
