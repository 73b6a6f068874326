#pragma once
// A player of the online benchmarks: the real controller and online match,
// not started (no GL), on a connection of its own to the benchmark's server,
// driven by the main queue a frame at a time.
#include <chrono>
#include <memory>
#include <thread>

#include "controller/velkuranoViewController.h"
#include "db/RedisDatabase.h"
#include "online/OnlineMatch.h"
#include "platform/MainQueue.h"
#include "tests/bench/BenchServer.h"
#include "tests/online/SignedInNetwork.h"

inline constexpr double kBenchFrame = 1.0 / 60.0;
inline constexpr double kBenchPoll = 0.3;

struct BenchPlayer {
    std::unique_ptr<db::RedisDatabase> database;
    std::unique_ptr<velkuranoViewController> controller =
        std::make_unique<velkuranoViewController>();
    OnlineMatch* match = nullptr;

    explicit BenchPlayer(MainQueue& queue) {
        database = std::make_unique<db::RedisDatabase>(BenchRedisServer().Settings(false), queue);
        controller->services.gameNetwork = std::make_unique<SignedInNetwork>("bench");
        auto online = std::make_unique<OnlineMatch>(*controller, "");
        match = online.get();
        controller->services.online = std::move(online);
        controller->_ref = std::make_shared<db::DatabaseReference>(database->Root());
    }
    ~BenchPlayer() { controller.reset(); }
    int State() const { return controller->mygame.gameState; }
};

// Drains the main queue once per display refresh (as the frame does) until
// pred holds or the time is up.
template <typename Pred>
bool RunFrames(MainQueue& queue, Pred pred, double seconds = 5.0) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto next = Clock::now();
    while (Clock::now() < end) {
        queue.Drain();
        if (pred()) {
            return true;
        }
        next +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBenchFrame));
        std::this_thread::sleep_until(next);
    }
    return false;
}
