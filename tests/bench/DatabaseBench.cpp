// Messages through the realtime database as online play sends them: many
// clients in one process, each room's creator writing into the joiner's
// inbox and the joiner's observer counting the deliveries on the main queue.
// The same load runs on the in-process backend and on a loopback Redis.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../db/DbTestSupport.h"
#include "platform/MemoryDatabase.h"
#include "platform/RedisDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

RedisServer& Server() {
    static RedisServer server;
    return server;
}

enum Backend { kMemory = 0, kRedis = 1 };

struct Clients {
    MainQueue queue;
    std::shared_ptr<db::MemoryServer> memory = std::make_shared<db::MemoryServer>();
    std::vector<std::unique_ptr<db::Database>> all;

    Clients(Backend backend, int count) {
        if (backend == kRedis) {
            Server().Run({"FLUSHALL"});
        }
        for (int i = 0; i < count; ++i) {
            if (backend == kRedis) {
                all.push_back(std::make_unique<db::RedisDatabase>(Server().Settings(false), queue));
            } else {
                all.push_back(std::make_unique<db::MemoryDatabase>(memory, queue));
            }
        }
    }

    // Drains the main queue until pred holds, without sleeping.
    template <typename Pred>
    void Pump(Pred pred) {
        while (!pred()) {
            if (queue.Drain() == 0) {
                std::this_thread::yield();
            }
        }
    }

    // Rooms as the creator writes them; waits until all are stored.
    std::vector<std::string> MakeRooms(int count) {
        std::vector<std::string> rooms;
        int done = 0;
        for (int i = 0; i < count; ++i) {
            db::Database& client = *all[i % all.size()];
            rooms.push_back("Gaming/" + client.GenerateKey());
            client.SetValue(rooms.back(),
                            db::DbValue::Node({{"Live", db::DbValue::String("20261212093000")}}),
                            [&](const db::MaybeError&) { ++done; });
        }
        Pump([&] { return done == count; });
        return rooms;
    }
};

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0;
    }
    size_t at = std::min(values.size() - 1, size_t(p * double(values.size())));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[at];
}

// One message per room per round; the joiner's observer receives it and,
// when `handled`, deletes it as the game does after handling.
void RunInbox(benchmark::State& state, bool handled) {
    Backend backend = Backend(state.range(0));
    int roomCount = int(state.range(1));
    int clientCount = int(state.range(2));
    Clients clients(backend, clientCount);
    std::vector<std::string> rooms = clients.MakeRooms(roomCount);

    std::vector<Clock::time_point> sent;
    std::vector<double> latencies;
    int64_t delivered = 0;
    int ready = 0;
    for (int r = 0; r < roomCount; ++r) {
        db::Database& joiner = *clients.all[(r + 1) % clientCount];
        std::string inbox = rooms[r] + "/ToJoiner";
        joiner.ObserveValue(rooms[r] + "/Live", [&](const db::DbSnapshot&) { ++ready; });
        joiner.ObserveChildAdded(inbox, [&, inbox, &joiner = joiner](const db::DbSnapshot& m) {
            size_t seq = std::strtoull(m.value.AsString().c_str() + 2, nullptr, 10);
            if (seq < sent.size()) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent[seq]).count());
            }
            ++delivered;
            if (handled) {
                joiner.RemoveValue(inbox + "/" + m.key);
            }
        });
    }
    clients.Pump([&] { return ready == roomCount; });

    int64_t round = 0;
    for (auto _ : state) {
        for (int r = 0; r < roomCount; ++r) {
            db::Database& creator = *clients.all[r % clientCount];
            std::string text = "U " + std::to_string(sent.size()) +
                               " 12.300000 480.000000 1021.500000 -33.250000 4.125000 0.750000";
            sent.push_back(Clock::now());
            creator.SetValue(rooms[r] + "/ToJoiner/" + std::to_string(round),
                             db::DbValue::String(text), nullptr);
        }
        ++round;
        int64_t target = round * roomCount;
        clients.Pump([&] { return delivered >= target; });
    }
    state.SetItemsProcessed(delivered);
    if (backend == kRedis && std::getenv("VELKURANO_BENCH_STATS")) {
        fprintf(stderr, "%s\n", Server().Run({"INFO", "commandstats"}).c_str());
        Server().Run({"CONFIG", "RESETSTAT"});
    }
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
}

void BM_InboxMessage(benchmark::State& state) {
    RunInbox(state, false);
}
void BM_InboxMessageHandled(benchmark::State& state) {
    RunInbox(state, true);
}

void InboxArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"redis", "rooms", "clients"});
    for (int backend : {kMemory, kRedis}) {
        b->Args({backend, 256, 32});
        b->Args({backend, 512, 32});
        b->Args({backend, 1024, 64});
    }
    b->UseRealTime()->MinTime(2.0);
}
BENCHMARK(BM_InboxMessage)->Apply(InboxArgs);
BENCHMARK(BM_InboxMessageHandled)->Apply(InboxArgs);

int64_t RedisUsedMemory() {
    std::string info = Server().Run({"INFO", "memory"});
    size_t at = info.find("used_memory:");
    return at == std::string::npos ? 0 : std::atoll(info.c_str() + at + 12);
}

int64_t HeapInUse() {
    return int64_t(mallinfo2().uordblks);
}

// What idle rooms and their observers cost the server: rooms holding only
// "Live", each observed (value of "Live" and its inbox) by one client.
void BM_IdleRoomsPerGigabyte(benchmark::State& state) {
    Backend backend = Backend(state.range(0));
    const int rooms = 20000;
    for (auto _ : state) {
        Clients clients(backend, 8);
        auto used = [&] { return backend == kRedis ? RedisUsedMemory() : HeapInUse(); };
        int64_t before = used();
        std::vector<std::string> keys = clients.MakeRooms(rooms);
        int64_t withRooms = used();
        int ready = 0;
        for (int r = 0; r < rooms; ++r) {
            db::Database& client = *clients.all[r % clients.all.size()];
            client.ObserveValue(keys[r] + "/Live", [&](const db::DbSnapshot&) { ++ready; });
            client.ObserveChildAdded(keys[r] + "/ToJoiner", [](const db::DbSnapshot&) {});
        }
        clients.Pump([&] { return ready == rooms; });
        int64_t withObservers = used();
        double perRoom = double(withRooms - before) / rooms;
        double perObserved = double(withObservers - withRooms) / rooms;
        state.counters["bytes_per_room"] = perRoom;
        state.counters["bytes_per_observed_room"] = perObserved;
        state.counters["rooms_per_GB"] = 1e9 / perRoom;
        state.counters["observed_rooms_per_GB"] = 1e9 / (perRoom + perObserved);
    }
}
BENCHMARK(BM_IdleRoomsPerGigabyte)
    ->ArgName("redis")
    ->Arg(kMemory)
    ->Arg(kRedis)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
