// Online match over a loopback redis-server: the handshake from the second
// player's tap on Online to both rounds starting, the delivery of "U"
// position messages, and matchmaking with hundreds of clients searching at
// once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../db/DbTestSupport.h"
#include "controller/velkuranoViewController.h"
#include "engine/world/GameMode.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"
#include "online/Rooms.h"
#include "tests/bench/BenchPlayer.h"
#include "tests/bench/BenchServer.h"
#include "tests/online/SignedInNetwork.h"

namespace {

using Clock = std::chrono::steady_clock;
using Player = BenchPlayer;
constexpr double kFrame = kBenchFrame;
constexpr double kPoll = kBenchPoll;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The first player waits in its room; the second taps Online at a random
// moment of its 0.3 s poll. Timed from that tap until both rounds start (the
// frame after the round request).
void OnlineHandshake(benchmark::State& state) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pollWait(0.0, kPoll);
    std::vector<double> times;
    for (auto _ : state) {
        BenchRedisServer().Run({"FLUSHALL"});
        MainQueue queue;
        Player first(queue);
        Player second(queue);
        first.match->startQuickOnlineGame(0);
        if (!RunFrames(queue, [&] { return first.controller->_roomWait != nullptr; })) {
            state.SkipWithError("no room offered");
            return;
        }
        const auto tap = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(pollWait(random)));
        second.match->startQuickOnlineGame(0);
        const bool met = RunFrames(queue, [&] {
            return first.State() == OnlineState::Racing && second.State() == OnlineState::Racing;
        });
        if (!met) {
            state.SkipWithError("no match");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrame));
        const double seconds = std::chrono::duration<double>(Clock::now() - tap).count();
        times.push_back(seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    state.counters["mean_ms"] = [&] {
        double sum = 0;
        for (double t : times) {
            sum += t;
        }
        return times.empty() ? 0 : sum / times.size();
    }();
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}
BENCHMARK(OnlineHandshake)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

// "U" from one player's send to the other's opponent car, between two
// clients of the server; the receiver drains its queue as soon as anything
// arrives (a frame adds up to 16.7 ms on top).
void MoveDelivery(benchmark::State& state) {
    BenchRedisServer().Run({"FLUSHALL"});
    MainQueue queue;
    Player first(queue);
    Player second(queue);
    first.match->startQuickOnlineGame(0);
    RunFrames(queue, [&] { return first.controller->_roomWait != nullptr; });
    second.match->startQuickOnlineGame(0);
    if (!RunFrames(queue, [&] { return second.State() == OnlineState::Racing; })) {
        state.SkipWithError("no match");
        return;
    }
    first.controller->mygame.g_iGameMode = GameMode::Driving;
    second.controller->mygame.g_iGameMode = GameMode::Driving;
    std::vector<double> latencies;
    float x = 0.0f;
    for (auto _ : state) {
        x += 1.0f;
        first.controller->mygame.map.player.m_cx = x;
        // Keeps the flow check quiet: the reader is counted as reading.
        first.controller->iReadCount = first.controller->iSendCount;
        const auto sent = Clock::now();
        first.match->sendMove();
        while (second.controller->mygame.map.opponent.m_cx != x) {
            if (queue.Drain() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
        latencies.push_back(Ms(Clock::now() - sent));
    }
    state.counters["p50_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
}
BENCHMARK(MoveDelivery)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Hundreds of devices on one channel: half of them offer rooms, then the
// other half search all at once, each on its own connection, with the
// game's rules (read the offers, claim the first open one, create when none
// is left); a lost claim searches again at once. Counts matches per second
// and checks that no room got two joiners and that every joiner is in a
// room whose creator waits in it.
struct Searcher {
    db::RedisDatabase* database = nullptr;
    std::string room;
    bool creator = false;
    bool matched = false;
    int joins = 0;
    int retries = 0;
};

void Search(Searcher& s, int& busy);

void Create(Searcher& s, int& busy) {
    const db::DatabaseReference room = s.database->Reference("Gaming").ChildByAutoId();
    s.room = room.key();
    s.creator = true;
    room.SetValue(db::DbValue::Node({{"Live", db::DbValue::String("20261212093000")}}),
                  [&s, &busy](const db::MaybeError&) {
                      s.database->Reference("Gaming/" + s.room + "/ToCreator")
                          .ObserveChildAdded([&s](const db::DbSnapshot&) {
                              s.joins += 1;
                              s.matched = true;
                          });
                      s.database->Reference("Waiting").ChildByAutoId().SetValue(
                          online::MakeOffer(0, s.room), [&busy](const db::MaybeError&) { --busy; });
                  });
}

void Search(Searcher& s, int& busy) {
    s.database->Reference("Waiting").ReadFirstByKey(
        db::kMaxListPage, [&s, &busy](const db::MaybeError&, const db::DbSnapshot& snapshot) {
            std::optional<online::OpenOffer> offer = online::FindOpenOffer(snapshot, 0);
            if (!offer) {
                Create(s, busy);
                return;
            }
            const std::string waitKey = offer->waitKey;
            const std::string roomKey = offer->roomKey;
            s.database->Reference("Waiting/" + waitKey + "/status")
                .RunTransaction(
                    &online::ClaimOffer,
                    [&s, &busy, waitKey, roomKey](const db::MaybeError& error, bool committed,
                                                  const db::DbSnapshot& value) {
                        if (!error && committed && value.value.AsInteger() == 1) {
                            s.database->Reference("Waiting/" + waitKey).RemoveValue();
                            s.room = roomKey;
                            s.matched = true;
                            s.database->Reference("Gaming/" + roomKey + "/ToCreator/0")
                                .SetValue(db::DbValue::String("S"));
                            --busy;
                            return;
                        }
                        // The benchmark searches again at once rather than after 3 s.
                        s.retries += 1;
                        Search(s, busy);
                    });
        });
}

void ManySearchers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BenchRedisServer().Run({"FLUSHALL"});
        MainQueue queue;
        std::vector<std::unique_ptr<db::RedisDatabase>> clients;
        std::vector<Searcher> searchers(count);
        for (int i = 0; i < count; ++i) {
            clients.push_back(
                std::make_unique<db::RedisDatabase>(BenchRedisServer().Settings(false), queue));
            searchers[i].database = clients.back().get();
        }
        int busy = count / 2;
        for (int i = 0; i < count / 2; ++i) {
            Create(searchers[i], busy);
        }
        while (busy > 0) {
            if (queue.Drain() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        busy = count - count / 2;
        for (int i = count / 2; i < count; ++i) {
            Search(searchers[i], busy);
        }
        while (busy > 0) {
            if (queue.Drain() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The joiners' starts reach their rooms.
        const auto settle = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < settle) {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        int joiners = 0;
        int twice = 0;
        std::set<std::string> joined;
        for (const Searcher& s : searchers) {
            if (s.creator) {
                twice += s.joins > 1;
            } else {
                joiners += 1;
                joined.insert(s.room);
            }
        }
        int orphans = 0;
        for (const Searcher& s : searchers) {
            // A joiner whose room has no creator waiting in it.
            if (!s.creator) {
                bool found = false;
                for (const Searcher& c : searchers) {
                    found = found || (c.creator && c.room == s.room);
                }
                orphans += !found;
            }
        }
        state.counters["matches"] = joiners;
        state.counters["matches_per_s"] = joiners / seconds;
        state.counters["rooms_joined_twice"] = twice + (joiners - static_cast<int>(joined.size()));
        state.counters["joiners_in_no_room"] = orphans;
        int retries = 0;
        for (const Searcher& s : searchers) {
            retries += s.retries;
        }
        state.counters["retries_per_joiner"] = joiners > 0 ? double(retries) / joiners : 0;
        state.counters["waiting_alone"] = count - 2 * joiners;
        clients.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(ManySearchers)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
