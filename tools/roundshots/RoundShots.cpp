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
#include "tools/roundshots/RoundList.h"
#include "tools/shots/ShotOptions.h"

namespace {

using namespace roundshots;

// A fresh profile and a round of `mission` already past its countdown.
void Drive(Shots& s, int mission, int camera) {
    Profile();
    StartRound(s, mission, camera);
    s.game->SetGameMode(GameMode::Driving);
    // Nothing left over from the shot before.
    s.game->effectTurn.bVisible = false;
    s.game->movingCoin.bVisible = false;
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

    ShootDrivingViews(s);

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
    const int status =
        shot.Read(argc, argv, "round_shots",
                  "Runs the game headless and writes a PNG of every round screen into OUTPUT-DIR\n"
                  "(default shots) at each size (default 1334x750 1024x768 2436x1125).",
                  "shots", {{1334, 750}, {1024, 768}, {2436, 1125}});
    if (status >= 0) {
        return status;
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
        Shots shots{size.w, &host, &host.Game(), [&](const char* name) {
                        const std::string file = ShotFile(shot.dir, name, size);
                        if (!host.Screenshot(file.c_str())) {
                            fprintf(stderr, "cannot write %s\n", file.c_str());
                            exit(1);
                        }
                        printf("%s\n", file.c_str());
                    }};
        ShootAll(shots);
        host.Close();
    }
    return 0;
}
