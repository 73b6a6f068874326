// Messages through the realtime database as online play sends them: many
// clients in one process, each room's creator writing into the joiner's
// inbox and the joiner's observer counting the deliveries on the main queue.
// The same load runs on the in-process backend, on a loopback Redis, and on
// loopback Redis Clusters of one and of three primaries.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../db/DbTestSupport.h"
#include "db/DatabaseLayoutRules.h"
#include "db/DatabasePath.h"
#include "db/MemoryDatabase.h"
#include "db/RedisDatabase.h"
#include "db/RedisRecordCodec.h"
#include "tests/bench/AllocationCount.h"
#include "tests/bench/BenchServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cluster backends' numbers are their primaries plus one.
enum Backend { kMemory = 0, kRedis = 1, kCluster1 = 2, kCluster3 = 4 };

bool IsCluster(Backend backend) {
    return backend >= kCluster1;
}

std::vector<RedisServer*> Servers(Backend backend) {
    std::vector<RedisServer*> servers;
    if (backend == kRedis) {
        servers.push_back(&BenchRedisServer());
    } else if (IsCluster(backend)) {
        RedisCluster& cluster = BenchRedisCluster(backend - 1);
        for (int i = 0; i < cluster.size(); ++i) {
            servers.push_back(&cluster.node(i));
        }
    }
    return servers;
}

double InfoField(const std::string& info, const std::string& name) {
    size_t at = info.find(name + ":");
    return at == std::string::npos ? 0 : std::atof(info.c_str() + at + name.size() + 1);
}

// The CPU time each of the backend's servers used so far.
std::vector<double> ServerCpuSeconds(Backend backend) {
    std::vector<double> seconds;
    for (RedisServer* server : Servers(backend)) {
        std::string info = server->Run({"INFO", "cpu"});
        seconds.push_back(InfoField(info, "used_cpu_user") + InfoField(info, "used_cpu_sys"));
    }
    return seconds;
}

struct Clients {
    MainQueue queue;
    std::shared_ptr<db::MemoryServer> memory = std::make_shared<db::MemoryServer>();
    std::vector<std::unique_ptr<db::Database>> all;

    Clients(Backend backend, int count) {
        for (RedisServer* server : Servers(backend)) {
            server->Run({"FLUSHALL"});
        }
        for (int i = 0; i < count; ++i) {
            if (backend == kRedis) {
                all.push_back(
                    std::make_unique<db::RedisDatabase>(BenchRedisServer().Settings(false), queue));
            } else if (IsCluster(backend)) {
                all.push_back(std::make_unique<db::RedisDatabase>(
                    BenchRedisCluster(backend - 1).Settings(false), queue));
            } else {
                all.push_back(std::make_unique<db::MemoryDatabase>(memory, queue));
            }
        }
    }

    // Drains the main queue until pred holds, napping briefly when it is
    // empty so the main thread leaves the cores to the client workers.
    template <typename Pred>
    void Pump(Pred pred) {
        while (!pred()) {
            if (queue.Drain() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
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

// Rooms with the joiner observing its inbox as the game does; the observer
// records each message's delivery time and, when `handled`, deletes it as
// the game does after handling. Unhandled, a room fills up: each room's
// messages move on to a fresh room (made and observed while the room is
// half full) before it holds as many as a room may.
struct InboxLoad {
    static constexpr int kMessagesPerRoom = int(db::kMaxRoomMessages) * 3 / 4;

    Clients clients;
    bool handled;
    std::vector<std::string> rooms;
    std::vector<std::string> nextRooms;
    std::vector<Clock::time_point> sent;
    std::vector<double> latencies;
    std::vector<int> nextKey;
    int64_t delivered = 0;

    // When set, each delivery sends its room's next message: the load keeps
    // as many messages in flight as were started, without a barrier.
    bool relay = false;

    // Each room's creator and joiner, as indexes into the clients.
    std::vector<int> creators;
    std::vector<int> joiners;

    InboxLoad(Backend backend, int roomCount, int clientCount, bool handledMessages,
              bool byShard = false)
        : clients(backend, clientCount), handled(handledMessages), nextKey(roomCount, 0) {
        rooms = clients.MakeRooms(roomCount);
        nextRooms.resize(rooms.size());
        int shards = IsCluster(backend) && byShard ? backend - 1 : 1;
        std::vector<int> seen(shards, 0);
        for (int r = 0; r < roomCount; ++r) {
            int shard = 0;
            if (shards > 1) {
                RedisCluster& cluster = BenchRedisCluster(shards);
                shard = cluster.OwnerOf(db::redis::RecordKey(cluster.Settings(false).keyPrefix,
                                                             "Gaming", db::LastKey(rooms[r])));
            }
            int group = (clientCount - shard + shards - 1) / shards;
            int k = seen[shard]++;
            creators.push_back(shard + shards * (k % group));
            joiners.push_back(shard + shards * ((k + 1) % group));
        }
        int ready = 0;
        for (int r = 0; r < roomCount; ++r) {
            clients.all[joiners[r]]->ObserveValue(rooms[r] + "/Live",
                                                  [&](const db::DbSnapshot&) { ++ready; });
            Observe(r, rooms[r]);
        }
        clients.Pump([&] { return ready == roomCount; });
    }

    void Observe(int r, const std::string& room) {
        db::Database& joiner = *clients.all[joiners[r]];
        std::string inbox = room + "/ToJoiner";
        joiner.ObserveChildAdded(inbox, [this, r, inbox, &joiner](const db::DbSnapshot& m) {
            size_t seq = std::strtoull(m.value.AsString().c_str() + 2, nullptr, 10);
            if (seq < sent.size()) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent[seq]).count());
            }
            ++delivered;
            if (handled) {
                joiner.RemoveValue(inbox + "/" + m.key);
            }
            if (relay) {
                Send(r);
            }
        });
    }

    // The creator of room r sends its next position message.
    void Send(int r) {
        db::Database& creator = *clients.all[creators[r]];
        if (!handled && nextKey[r] == kMessagesPerRoom / 2) {
            nextRooms[r] = "Gaming/" + creator.GenerateKey();
            creator.SetValue(nextRooms[r],
                             db::DbValue::Node({{"Live", db::DbValue::String("20261212093000")}}),
                             nullptr);
            Observe(r, nextRooms[r]);
        }
        if (!handled && nextKey[r] == kMessagesPerRoom) {
            rooms[r] = nextRooms[r];
            nextKey[r] = 0;
        }
        std::string text = "U " + std::to_string(sent.size()) +
                           " 12.300000 480.000000 1021.500000 -33.250000 4.125000 0.750000";
        sent.push_back(Clock::now());
        creator.SetValue(rooms[r] + "/ToJoiner/" + std::to_string(nextKey[r]++),
                         db::DbValue::String(text), nullptr);
    }

    void Report(benchmark::State& state, const std::vector<double>& cpuBefore, Backend backend) {
        relay = false;
        // A message the server refused never arrives: one into a room that
        // holds as many as a room may, when the deletions fall that far
        // behind on an overloaded machine. After 5 s without a delivery the
        // rest count as lost.
        int64_t seen = delivered;
        Clock::time_point moved = Clock::now();
        clients.Pump([&] {
            if (delivered != seen) {
                seen = delivered;
                moved = Clock::now();
            }
            return delivered >= int64_t(sent.size()) ||
                   Clock::now() - moved > std::chrono::seconds(5);
        });
        state.SetItemsProcessed(delivered);
        state.counters["lost"] = double(int64_t(sent.size()) - delivered);
        state.counters["p50_ms"] = Percentile(latencies, 0.50);
        state.counters["p99_ms"] = Percentile(latencies, 0.99);
        std::vector<double> cpu = ServerCpuSeconds(backend);
        if (!cpu.empty()) {
            double total = 0;
            double busiest = 0;
            for (size_t i = 0; i < cpu.size(); ++i) {
                total += cpu[i] - cpuBefore[i];
                busiest = std::max(busiest, cpu[i] - cpuBefore[i]);
            }
            // Messages per second of the servers' own CPU time: what one
            // Redis core carries.
            state.counters["per_server_core_s"] = double(delivered) / total;
            // What the servers carry when the busiest one has a core to
            // itself: the capacity, whatever else shares this machine.
            state.counters["capacity_s"] = double(delivered) / busiest;
        }
    }
};

// As fast as it goes: four messages in flight in every room, each delivery
// sending its room's next one, so no room waits for the slowest and the
// servers always have work queued. One iteration is one message per room
// delivered.
void RunInbox(benchmark::State& state, bool handled, bool byShard = false) {
    Backend backend = Backend(state.range(0));
    int roomCount = int(state.range(1));
    InboxLoad load(backend, roomCount, int(state.range(2)), handled, byShard);
    std::vector<double> cpuBefore = ServerCpuSeconds(backend);
    long allocBefore = AllocationCount();
    int64_t deliveredBefore = load.delivered;
    load.relay = true;
    for (int inFlight = 0; inFlight < 4; ++inFlight) {
        for (int r = 0; r < roomCount; ++r) {
            load.Send(r);
        }
    }
    int64_t target = 0;
    for (auto _ : state) {
        target += roomCount;
        load.clients.Pump([&] { return load.delivered >= target; });
    }
    // The clients' own allocations (operator new; the protocol library's
    // are not counted) per message, its deletion included.
    state.counters["allocations_per_message"] =
        double(AllocationCount() - allocBefore) / double(load.delivered - deliveredBefore);
    load.Report(state, cpuBefore, backend);
}

// At a steady rate, spread over the rooms in one-millisecond ticks, for the
// delivery latency under that load. One iteration is one tick; ten seconds,
// so that a moment when the machine is busy elsewhere does not set p99.
void RunInboxPaced(benchmark::State& state, bool handled) {
    Backend backend = Backend(state.range(0));
    int perSecond = int(state.range(1));
    int roomCount = int(state.range(2));
    InboxLoad load(backend, roomCount, int(state.range(3)), handled);
    std::vector<double> cpuBefore = ServerCpuSeconds(backend);
    Clock::time_point tick = Clock::now();
    int64_t owed = 0;
    int room = 0;
    for (auto _ : state) {
        tick += std::chrono::milliseconds(1);
        load.clients.Pump([&] { return Clock::now() >= tick; });
        for (owed += perSecond; owed >= 1000; owed -= 1000) {
            load.Send(room);
            room = (room + 1) % roomCount;
        }
    }
    load.Report(state, cpuBefore, backend);
}

void BM_InboxMessage(benchmark::State& state) {
    RunInbox(state, false);
}
void BM_InboxMessageHandled(benchmark::State& state) {
    RunInbox(state, true);
}
void BM_InboxMessagePaced(benchmark::State& state) {
    RunInboxPaced(state, false);
}
void BM_InboxMessageHandledPaced(benchmark::State& state) {
    RunInboxPaced(state, true);
}

void InboxArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"redis", "rooms", "clients"});
    for (int backend : {kMemory, kRedis}) {
        b->Args({backend, 256, 8});
        b->Args({backend, 512, 32});
        b->Args({backend, 1024, 64});
    }
    b->UseRealTime()->MinTime(2.0);
}
BENCHMARK(BM_InboxMessage)->Apply(InboxArgs);
BENCHMARK(BM_InboxMessageHandled)->Apply(InboxArgs);

// One Redis against clusters of one and three primaries, in one run: what
// spreading the rooms over more cores buys. A player is in one room at a
// time, so a game client talks to the one primary that holds its room; with
// by_shard, each benchmark client (standing for the players of its rooms)
// has all its rooms on one primary, as a crowd of such players would load
// the servers. Without it, every client has rooms on every primary: each
// connection carries a third of a client's messages.
void BM_InboxMessageScaling(benchmark::State& state) {
    RunInbox(state, true, state.range(3) != 0);
}
BENCHMARK(BM_InboxMessageScaling)
    ->ArgNames({"backend", "rooms", "clients", "by_shard"})
    ->Args({kRedis, 1024, 64, 0})
    ->Args({kCluster1, 1024, 64, 0})
    ->Args({kCluster3, 1024, 64, 0})
    ->Args({kCluster3, 1024, 64, 1})
    ->UseRealTime()
    ->MinTime(3.0);

void PacedArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"redis", "per_s", "rooms", "clients"});
    for (int backend : {kMemory, kRedis}) {
        for (int rate : {25000, 50000}) {
            b->Args({backend, rate, 512, 32});
        }
    }
    b->UseRealTime()->Iterations(10000);
}
BENCHMARK(BM_InboxMessagePaced)->Apply(PacedArgs);
BENCHMARK(BM_InboxMessageHandledPaced)->Apply(PacedArgs);

int64_t RedisUsedMemory() {
    return int64_t(InfoField(BenchRedisServer().Run({"INFO", "memory"}), "used_memory"));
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
