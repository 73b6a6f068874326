// One player of an online match as its own process, for the end-to-end
// tests: the real controller, game and online match on a headless surface,
// played against another such process through Redis (one server, a cluster
// or a primary under Sentinel, as ADDRESS says). The player is
// signed in with the given alias; it taps Online at a set time and, when
// asked, completes its round a set time after the race starts.
//
//   online_game_process --server ADDRESS --alias NAME --status FILE
//                       [--online-at S] [--go FILE] [--finish-after S] [--seconds S]
//
// With --go the tap waits until FILE exists, so that a test can start the
// players first and let them search in the order it wants.
// The status file holds one line, rewritten as the match goes on:
// "searching", "waiting" (a room of its own is offered), "racing", then
// "done <won|lost|none> <wins> <mission> <turns> <lanes> <opponent>".
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "db/OnlineServices.h"
#include "db/RedisDatabase.h"
#include "engine/world/PlayerProfile.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"
#include "tests/online/SignedInNetwork.h"
#include "tests/support/ShellSetup.h"

namespace {

void WriteStatus(const std::string& path, const std::string& line) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary);
        out << line << "\n";
    }
    std::rename(temporary.c_str(), path.c_str());
}

std::string Layout(const RoundInfo& info) {
    std::string turns;
    std::string lanes;
    for (const char d : info.directions) {
        turns += static_cast<char>('0' + d);
    }
    for (const char lane : info.aicar) {
        lanes += static_cast<char>('0' + lane);
    }
    return std::to_string(info.iMissionType) + " " + turns + " " + lanes;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server;
    std::string alias = "player";
    std::string status;
    double onlineAt = 0.5;
    double finishAfter = -1.0;
    double seconds = 60.0;
    std::string go;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--server") {
            server = value;
        } else if (flag == "--alias") {
            alias = value;
        } else if (flag == "--status") {
            status = value;
        } else if (flag == "--online-at") {
            onlineAt = atof(value);
        } else if (flag == "--finish-after") {
            finishAfter = atof(value);
        } else if (flag == "--go") {
            go = value;
        } else if (flag == "--seconds") {
            seconds = atof(value);
        }
    }
    const std::optional<ServerAddress> address = ParseServerAddress(server);
    if (!address || status.empty()) {
        fprintf(stderr, "usage: %s --server ADDRESS --status FILE [options]\n", argv[0]);
        return 2;
    }

    MainQueue queue;
    // The password as the game takes it: from VELKURANO_REDIS_PASSWORD.
    db::RedisSettings settings = RedisSettingsFor(*address, ServerPassword(""));
    settings.reconnectMinSeconds = 0.02;
    settings.reconnectMaxSeconds = 0.2;
    db::RedisDatabase database(settings, queue);
    auto shell = std::make_unique<ShellSetup>(480, 320);
    velkuranoViewController& c = *shell->controller;
    c.services.gameNetwork = std::make_unique<SignedInNetwork>(alias);
    c.services.online = std::make_unique<OnlineMatch>(c, "");
    if (!shell->Start()) {
        fprintf(stderr, "no GL surface\n");
        return 1;
    }
    c._ref = std::make_shared<db::DatabaseReference>(database.Root());
    CGame& game = c.mygame;
    WriteStatus(status, "idle");

    // The time allowed counts from the tap; waiting for the go is bounded in
    // real time only, generously: on a busy machine the other player may
    // take long to start.
    const int frames = static_cast<int>(seconds * 60.0);
    const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // The game's clock never runs ahead of the real one: the server and the
    // other player answer in real time, and a game racing ahead would take
    // a slow peer for a silent one.
    const auto frameStep = std::chrono::microseconds(1000000 / 60);
    auto nextFrame = std::chrono::steady_clock::now();
    int tapFrame = -1;
    double raceStart = -1.0;
    double doneAt = -1.0;
    std::string phase = "idle";
    for (int frame = 0;
         tapFrame < 0 ? std::chrono::steady_clock::now() < idleEnd : frame < tapFrame + frames;
         ++frame) {
        const double now = frame / 60.0;
        sys::AdvanceVirtualClock(1.0 / 60.0);
        shell->loop.RunDueTimers(sys::MonotonicTime());
        nextFrame = std::max(nextFrame + frameStep, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(nextFrame);
        queue.Drain();
        shell->loop.Queue().Drain();
        if (phase == "idle" && now >= onlineAt && (go.empty() || access(go.c_str(), F_OK) == 0)) {
            // What the main menu's Online button raises.
            game.g_bMultiPlayStart = true;
            tapFrame = frame;
            phase = "searching";
            WriteStatus(status, phase);
        }
        if (phase == "searching" && c._roomWait) {
            phase = "waiting";
            WriteStatus(status, phase);
        }
        if ((phase == "searching" || phase == "waiting") && game.g_iGameMode == GameMode::Driving) {
            phase = "racing";
            raceStart = now;
            WriteStatus(status, phase);
        }
        if (phase == "racing" && finishAfter >= 0.0 && now >= raceStart + finishAfter &&
            game.g_iGameMode == GameMode::Driving) {
            // The engine's own road when the mission is completed online.
            game.g_iInfoToSend = 1;
            game.FinishOnlineRound(0);
        }
        c.drawFrame();
        // A round settled on the result screen, or dropped without a result.
        const bool settled = game.g_iGameMode == GameMode::OnlineResult;
        if (phase == "racing" && (settled || game.g_iGameMode == GameMode::MainMenu)) {
            phase = "done";
            doneAt = now;
            const char* result = !settled ? "none " : game.result.bWon ? "won " : "lost ";
            WriteStatus(status, std::string("done ") + result + std::to_string(g_Profile.iWin) +
                                    " " + Layout(game.map.infoOnline) + " " +
                                    game.map.opponent.cName);
        }
        // A moment for the last messages to go out, then the player quits.
        if (doneAt >= 0.0 && now > doneAt + 0.5) {
            break;
        }
    }
    if (phase != "done") {
        WriteStatus(status, "timeout " + phase);
    }
    shell.reset();
    return phase == "done" ? 0 : 3;
}
