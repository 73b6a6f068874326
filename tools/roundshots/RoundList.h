#pragma once
// The round screens that round_shots writes, driven through the game host as
// a player would: the shared set-up and the driving views, which the culling
// test also draws.
#include <functional>

#include "engine/game/CGame.h"
#include "engine/world/PlayerProfile.h"
#include "platform/GameHost.h"

namespace roundshots {

struct Shots {
    int width;
    GameHost* host;
    CGame* game;
    // Takes the shot of the frame just drawn.
    std::function<void(const char* name)> save;

    void Frame() { host->StepFrame(); }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            Frame();
        }
    }
    void Save(const char* name) { save(name); }
    // A finger down and up at logical (x, y), in the host's pixels.
    void TouchAt(float x, float y) {
        const double k = static_cast<double>(width) / 800.0;
        TouchSet finger;
        finger.add(x * k, y * k);
        host->Touches(ScriptEvent::Kind::TouchBegan, finger);
        host->Touches(ScriptEvent::Kind::TouchEnded, finger);
    }
    void Tap(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        TouchAt(b.fX, b.fY);
    }
};

inline void Profile() {
    g_Profile = PlayerProfile();
    g_Profile.bHasCar[0] = true;
    g_Profile.bHasCar[3] = true;
    g_Profile.iCoin = 12345;
    g_Profile.iGold = 67;
    g_Profile.iCarDamage[3] = 4200;
    g_Profile.iRecord[4] = 8421;
    g_Profile.iDriverExp = 12000;
    g_Profile.bAccelDisabled = true;  // the on-screen wheel
    g_Profile.soundDisabled = true;
    g_Profile.musicDisabled = true;
}

// A round of `mission` started from mission select and driven a little by
// the world code, so that the HUD has values to show.
inline void StartRound(Shots& s, int mission, int camera) {
    CGame& g = *s.game;
    g.SetGameMode(GameMode::MissionSelect);
    g.map.g_iMissionType = mission;
    g.map.g_iCarMode = 3;
    g.g_iCameraMode = camera;
    s.Run(0.1f);
    s.Tap(g.g_spRaceIdx);
    s.Frame();
}

// Puts HUD pieces on screen that a short drive would not reach.
inline void DressHud(CGame& g) {
    CMap& m = g.map;
    m.parking.bVisible = false;
    m.g_fSpeed = 6.0f;
    m.g_iGear = 3;
    m.g_fTravelTime = 42.37f;
    m.g_iAcquiredCoinForThisStage = 4;
    m.g_iSubMissionLane = 2;
    m.g_iBlinker = -1;
    m.g_fGasLeft = 0.6f * m.g_fGasInitial;
    m.g_fScore = 60.0f;
    m.g_fScoreLast = 90.0f;
    // 60 m before a right turn.
    m.g_iRelDirNext = 1;
    m.player.m_cx = m.g_iDstX * kBlockSize;
    m.player.m_cy = m.g_iDstY * kBlockSize - (m.g_iDstY > m.g_iCurY ? 60.0f : -60.0f);
    m.player.m_cx = m.g_iCurX == m.g_iDstX ? m.g_iDstX * kBlockSize : m.player.m_cx;
    g.effectTurn.Start();
    g.effectTurn.fX = 400.0f;
    g.effectTurn.iRate = 2;
    g.effectTurn.fY = 0.0f;
    g.effectTurn.fAliveTime = 1.0f;
}

// The driving views: each camera and control layout with the HUD dressed.
inline void ShootDrivingViews(Shots& s) {
    CGame& g = *s.game;
    // Cockpit with the wheel on the right, then on the left, then
    // tilt steering (LANE, for its road sign); the two chase views (SPEED).
    struct Layout {
        const char* name;
        int camera;
        bool wheel;
        bool leftWheel;
    };
    const Layout layouts[] = {
        {"driving-cockpit-wheel-right", 4, true, false},
        {"driving-cockpit-wheel-left", 4, true, true},
        {"driving-cockpit-tilt", 4, false, false},
        {"driving-chase-far", 2, true, false},
        {"driving-chase-near", 3, true, false},
    };
    for (const Layout& l : layouts) {
        Profile();
        g_Profile.bAccelDisabled = l.wheel;
        g_Profile.bLeftWheel = l.leftWheel;
        StartRound(s, l.camera == 4 ? 8 : 0, l.camera);
        g.SetGameMode(GameMode::Driving);
        DressHud(g);
        g.map.g_bMirrorLeft = true;
        g_SpriteButtons.buttons[g.g_spWheelIdx].fRotation = 35.0f;
        s.Frame();
        s.Save(l.name);
    }
}

}  // namespace roundshots
