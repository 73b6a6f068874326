// Runs the real game through the game host, frame by frame on a headless
// surface, and writes a PNG of every round screen: mission select, countdown, driving in each
// camera and control layout, a parking hint, pause, success, failure, the online result with the
// reward balloon, and the matchmaking hourglass.
//
//   round_shots [output-dir] [WxH ...]   (default: shots 1334x750 1024x768 2436x1125)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/CGame.h"
#include "engine/system/Random.h"
#include "engine/system/ResourcePath.h"
#include "engine/system/StringTable.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"
#include "platform/GameHost.h"
#include "tools/shots/ShotOptions.h"

namespace {

struct Shots {
    std::string dir;
    ShotSize size;
    GameHost* host;
    CGame* game;

    void Frame() { host->StepFrame(); }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            Frame();
        }
    }
    void Save(const char* name) {
        const std::string file = ShotFile(dir, name, size);
        if (!host->Screenshot(file.c_str())) {
            fprintf(stderr, "cannot write %s\n", file.c_str());
            exit(1);
        }
        printf("%s\n", file.c_str());
    }
    // A finger down and up at logical (x, y), in the host's pixels.
    void TouchAt(float x, float y) {
        const double k = static_cast<double>(size.w) / 800.0;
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

void Profile() {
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
void StartRound(Shots& s, int mission, int camera) {
    CGame& g = *s.game;
    g.SetGameMode(GameMode::MissionSelect);
    g.map.g_iMissionType = mission;
    g.map.g_iCarMode = 3;
    g.g_iCameraMode = camera;
    s.Run(0.1f);
    s.Tap(g.g_spRaceIdx);
    s.Frame();
}

// A fresh profile and a round of `mission` already past its countdown.
void Drive(Shots& s, int mission, int camera) {
    Profile();
    StartRound(s, mission, camera);
    s.game->SetGameMode(GameMode::Driving);
    // Nothing left over from the shot before.
    s.game->effectTurn.bVisible = false;
    s.game->movingCoin.bVisible = false;
}

// Puts HUD pieces on screen that a short drive would not reach.
void DressHud(CGame& g) {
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

void ShootAll(Shots& s) {
    CGame& g = *s.game;

    // Mission select with a damaged car rolling onto the stage.
    Profile();
    g.SetGameMode(GameMode::MissionSelect);
    g.map.g_iMissionType = 4;
    g.map.g_iCarMode = 0;
    s.Tap(g.g_spChangeCarRightIdx);
    s.Run(1.5f);
    s.Save("missionselect");

    // Countdown, second picture.
    StartRound(s, 0, 4);
    s.Run(1.4f);
    s.Save("countdown");

    // Driving: cockpit with the wheel on the right, then on the left, then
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

    // Parking: the hint over the chase view.
    Drive(s, 5, 3);
    g.map.parking.bVisible = true;
    g.map.g_fSpeed = 2.0f;
    s.Frame();
    s.Save("parking-hint");

    // Pause over a round, "Game Paused" showing.
    g.map.parking.bVisible = false;
    g.SetGameMode(GameMode::Paused);
    s.Run(0.7f);
    s.Save("pause");

    // Success after a new record.
    Drive(s, 0, 4);
    s.Run(0.2f);
    g.result.iRecord = 9120;
    g.result.iLastRecord = 8421;
    g.result.iReward = 125;
    g.result.iLastExp = 10000;
    g.result.bNewRecord = true;
    g.SetGameMode(GameMode::MissionSuccess);
    s.Run(5.2f);
    s.Save("success");

    // Failed after a crash.
    Drive(s, 0, 4);
    g.map.driver.bVisible = true;
    g.SetGameMode(GameMode::MissionFailed);
    s.Run(2.0f);
    s.Save("failed");

    // Online result with the reward balloon, then with its offer open.
    Drive(s, 1, 4);
    g.map.g_bOnlineMode = true;
    g.gameState = 7;
    snprintf(g.map.opponent.cName, sizeof g.map.opponent.cName, "%s", "Rival Driver");
    snprintf(g.map.player.cName, sizeof g.map.player.cName, "%s", "Player One");
    g.map.opponent.iCountry = 30;
    g.map.player.iCountry = 300;  // unknown: the placeholder flag
    g.map.opponent.iRating = 1200;
    g_Profile.iRating = 1500;
    g.result.iLastRating = 1400;
    g.result.iLastOppRating = 1300;
    g.result.bWon = true;
    g.adBalloon.Clear();
    g.adBalloon.bLive = true;
    g.adBalloon.bRewardMode = true;
    g.adBalloon.bCashItem = false;
    g.adBalloon.iAmount = 900;
    g.SetGameMode(GameMode::OnlineResult);
    s.Run(4.1f);
    s.Save("online-result-balloon");
    s.TouchAt(720.0f, g.adBalloon.fY * g.g_fSH);
    s.Run(0.5f);
    s.Save("online-result-offer");
    g.map.g_bOnlineMode = false;
    g.gameState = 0;

    // Matchmaking hourglass over the main menu.
    Profile();
    g.SetGameMode(GameMode::MainMenu);
    g.g_bAutoMatching = true;
    g.g_fSandWatchTime = 0.0f;
    s.Run(1.3f);
    s.Save("hourglass");
    g.g_bAutoMatching = false;
}

}  // namespace

int main(int argc, char** argv) {
    ShotOptions shot;
    if (!shot.Read(argc, argv, "shots", {{1334, 750}, {1024, 768}, {2436, 1125}})) {
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }
    LoadMainStringTable();
    sys::SeedRandom(5);
    for (const ShotSize& size : shot.sizes) {
        GameHostOptions options;
        options.width = size.w;
        options.height = size.h;
        options.headless = true;
        options.fixedStep = 1.0 / 60.0;
        GameHost host;
        if (!host.Open(options)) {
            fprintf(stderr, "no headless GL ES 1 context\n");
            return 1;
        }
        g_CarSpecs.Init();
        Profile();
        Shots shots{shot.dir, size, &host, &host.Game()};
        ShootAll(shots);
        host.Close();
    }
    return 0;
}
