// What a player's raw writes cost the server and everyone else, on a
// loopback redis-server: the lists of offers and of rooms holding 10^6 junk
// members of each kind (offer-shaped at score 0, other shapes at score 0,
// offer-shaped at other scores), 10^6 stale bindings of offers to rooms, and
// an offer, a room and a profile copy of 10^6 fields each. For each server
// function on them: its server time per call (the slow log times every
// command on the server), the longest another client's PING waited
// meanwhile, and its largest answer; and the time two games take to meet,
// with nothing written, with that junk, and with 10^6 offer-shaped members
// at the keys of an hour ago, where a search reads.
#include <benchmark/benchmark.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/CloudKeyValueStore.h"
#include "db/DatabasePath.h"
#include "db/RedisRecordCodec.h"
#include "db/RedisScripts.h"
#include "engine/world/GameMode.h"
#include "online/OnlineState.h"
#include "tests/bench/BenchPlayer.h"
#include "tests/bench/BenchServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kJunk = 1000000;
constexpr int kFields = 1000000;

struct ReplyFree {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// A connection of its own to the benchmark's server, as the operator.
class Raw {
public:
    Raw() : context_(redisConnect("127.0.0.1", BenchRedisServer().port())) {}
    ~Raw() { redisFree(context_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    Reply Command(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& arg : args) {
            argv.push_back(arg.data());
            lengths.push_back(arg.size());
        }
        return Reply(static_cast<redisReply*>(
            redisCommandArgv(context_, int(argv.size()), argv.data(), lengths.data())));
    }
    std::string Text(const std::vector<std::string>& args) {
        Reply reply = Command(args);
        if (!reply) {
            return "";
        }
        if (reply->type == REDIS_REPLY_INTEGER) {
            return std::to_string(reply->integer);
        }
        return reply->str ? std::string(reply->str, reply->len) : "";
    }

private:
    redisContext* context_;
};

size_t ReplyBytes(const redisReply* reply) {
    if (!reply) {
        return 0;
    }
    size_t bytes = reply->len + 8;
    for (size_t i = 0; i < reply->elements; ++i) {
        bytes += ReplyBytes(reply->element[i]);
    }
    return bytes;
}

int64_t ServerMs(Raw& raw) {
    Reply time = raw.Command({"TIME"});
    return std::stoll(time->element[0]->str) * 1000 + std::stoll(time->element[1]->str) / 1000;
}

// The members of each kind of junk, made on the server in batches (the
// benchmark's own set-up, not what a player may run): ARGV kind, count,
// and the eight time digits of keys an hour old.
constexpr const char* kFloodIndex = R"lua(
local kind, count, hour = ARGV[1], tonumber(ARGV[2]), ARGV[3]
for first = 1, count, 1000 do
  local batch = {}
  for i = first, math.min(count, first + 999) do
    local score, member = 0
    if kind == 'offer-shaped' then
      member = string.format('S--%018d', i)
    elseif kind == 'other-shapes' then
      member = i % 2 == 1 and string.format('I%08x', i) or string.format('X%020d', i)
    elseif kind == 'other-scores' then
      score, member = i % 2 == 1 and -1 or 1, 'S' .. hour .. string.format('%012d', i)
    else
      member = 'S' .. hour .. string.format('%012d', i)
    end
    batch[#batch + 1] = score
    batch[#batch + 1] = member
  end
  redis.call('ZADD', KEYS[1], unpack(batch))
end
return count
)lua";

constexpr const char* kFloodHash = R"lua(
for first = 1, tonumber(ARGV[1]), 1000 do
  local batch = {}
  for i = first, math.min(tonumber(ARGV[1]), first + 999) do
    batch[#batch + 1] = 'x' .. i
    batch[#batch + 1] = 'i1'
  end
  redis.call('HSET', KEYS[1], unpack(batch))
end
return 1
)lua";

// Offers bound to rooms a day and more ago, whose bindings a listing takes
// out 16 at a time.
constexpr const char* kFloodBindings = R"lua(
for first = 1, tonumber(ARGV[1]), 1000 do
  local times, names, offers = {}, {}, {}
  for i = first, math.min(tonumber(ARGV[1]), first + 999) do
    local room = string.format('R%019d', i)
    local offer = string.format('O%019d', i)
    times[#times + 1] = 1
    times[#times + 1] = room
    names[#names + 1] = room
    names[#names + 1] = offer
    offers[#offers + 1] = offer
  end
  redis.call('ZADD', KEYS[1], unpack(times))
  redis.call('HSET', KEYS[2], unpack(names))
  redis.call('SADD', KEYS[3], unpack(offers))
end
return 1
)lua";

const std::string kWaitingIndex = db::redis::IndexKey("vk", "Waiting");
const std::string kGamingIndex = db::redis::IndexKey("vk", "Gaming");

// What the server holds: nothing, the junk where no search reads, or that
// and offer-shaped junk at keys of an hour ago, where a search reads.
enum class Flood { kNothing, kJunk, kJunkWhereSearchesRead };

// The eight time digits of keys an hour older than the first flood: the
// same members each time, so that a flood puts back what was taken out.
const std::string& HourAgo(Raw& raw) {
    static const std::string hour =
        db::KeyGenerator().Next(ServerMs(raw) - 3600 * 1000).substr(0, 8);
    return hour;
}

void FloodIndex(Raw& raw, const std::string& index, Flood flood) {
    std::vector<const char*> kinds = {"offer-shaped", "other-shapes", "other-scores"};
    if (flood == Flood::kJunkWhereSearchesRead) {
        kinds.push_back("where-searches-read");
    }
    for (const char* kind : kinds) {
        raw.Command({"EVAL", kFloodIndex, "1", index, kind, std::to_string(kJunk), HourAgo(raw)});
    }
}

// Set when a benchmark left records, offers or listings of its own behind.
bool g_dirty = false;
// Counts the times the server was emptied.
int g_flushes = 0;

// The server holds `flood` (and what a benchmark left, unless that was
// emptied with it); junk that searches took out of the list of offers since
// is put back.
void Prepare(Flood flood) {
    static Flood held = Flood::kNothing;
    Raw raw;
    if (g_flushes == 0 || g_dirty || flood < held) {
        raw.Command({"FLUSHALL"});
        raw.Command({"FUNCTION", "LOAD", "REPLACE", db::redis::LibrarySource(false)});
        raw.Command({"CONFIG", "SET", "slowlog-log-slower-than", "0"});
        raw.Command({"CONFIG", "SET", "slowlog-max-len", "1024"});
        g_flushes += 1;
        g_dirty = false;
        held = Flood::kNothing;
    }
    if (flood != held) {
        FloodIndex(raw, kGamingIndex, flood);
    }
    if (flood != Flood::kNothing) {
        FloodIndex(raw, kWaitingIndex, flood);
    }
    held = flood;
}

// Another client's PING, sent again and again while the calls run: the
// longest any PING that overlapped a call waited for its answer.
class Pinger {
public:
    Pinger() : thread_([this] { Run(); }) {}
    ~Pinger() { Stop(); }
    void CallStarted() { calls_.push_back({Clock::now(), Clock::time_point::max()}); }
    void CallEnded() { calls_.back().second = Clock::now(); }
    double LongestMs() {
        Stop();
        double longest = 0;
        for (const auto& [sent, answered] : pings_) {
            for (const auto& [start, end] : calls_) {
                // Sent during the call, or just before it and held by it.
                if (sent < end && sent > start - std::chrono::milliseconds(1) && answered > start) {
                    longest = std::max(
                        longest,
                        std::chrono::duration<double, std::milli>(answered - sent).count());
                    break;
                }
            }
        }
        return longest;
    }

private:
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    void Run() {
        Raw raw;
        while (!stop_) {
            const auto sent = Clock::now();
            raw.Command({"PING"});
            pings_.push_back({sent, Clock::now()});
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::atomic<bool> stop_{false};
    std::vector<std::pair<Clock::time_point, Clock::time_point>> pings_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> calls_;
    std::thread thread_;
};

// The server time of the newest call of `function` in the slow log, in µs.
double SlowLogMicros(Raw& raw, const std::string& function) {
    Reply log = raw.Command({"SLOWLOG", "GET", "64"});
    for (size_t i = 0; log && i < log->elements; ++i) {
        const redisReply* entry = log->element[i];
        const redisReply* args = entry->element[3];
        if (args->elements >= 2 && function == args->element[1]->str) {
            return double(entry->element[2]->integer);
        }
    }
    return -1;
}

// Runs `calls` calls (each made by `command`, after `before` set it up
// unmeasured) and reports their server time, the longest PING wait and the
// largest answer.
void Measure(benchmark::State& state, int calls,
             const std::function<std::vector<std::string>(int)>& command,
             const std::function<void(int)>& before = nullptr) {
    Raw raw;
    Pinger pinger;
    std::vector<double> micros;
    size_t largest = 0;
    std::string answer;
    for (int i = 0; i < calls; ++i) {
        if (before) {
            before(i);
        }
        const std::vector<std::string> args = command(i);
        pinger.CallStarted();
        Reply reply = raw.Command(args);
        pinger.CallEnded();
        largest = std::max(largest, ReplyBytes(reply.get()));
        if (reply && reply->type == REDIS_REPLY_ERROR) {
            answer = std::string(reply->str, reply->len);
        }
        micros.push_back(SlowLogMicros(raw, args[1]));
    }
    double sum = 0;
    for (double m : micros) {
        sum += m;
    }
    state.counters["calls"] = calls;
    state.counters["server_us_mean"] = sum / double(micros.size());
    state.counters["server_us_p99"] = Percentile(micros, 0.99);
    state.counters["server_us_max"] = *std::max_element(micros.begin(), micros.end());
    state.counters["ping_wait_ms_max"] = pinger.LongestMs();
    state.counters["answer_kB_max"] = double(largest) / 1024.0;
    if (!answer.empty()) {
        state.SetLabel(answer.substr(0, 60));
    }
}

std::vector<std::string> Fcall(const std::string& function, const std::string& key,
                               std::vector<std::string> args) {
    std::vector<std::string> out = {"FCALL", function, "1", key};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

// A room and its offer as a game writes and lists them; the room's key.
struct Listed {
    std::string room;
    std::string offer;
};
Listed ListOffer(Raw& raw) {
    db::KeyGenerator keys;
    const int64_t now = ServerMs(raw);
    Listed made{keys.Next(now), keys.Next(now)};
    raw.Command(Fcall("vk_set", db::redis::RecordKey("vk", "Gaming", made.room),
                      {"Gaming/" + made.room, "Live", "s20261212093000"}));
    raw.Command(Fcall("vk_index_add", kGamingIndex, {"Gaming", made.room}));
    raw.Command(
        Fcall("vk_set", db::redis::RecordKey("vk", "Waiting", made.offer),
              {"Waiting/" + made.offer, "channel", "i0", "status", "i0", "room", "s" + made.room}));
    raw.Command(Fcall("vk_index_add", kWaitingIndex, {"Waiting", made.offer, made.room}));
    return made;
}

// The records of 10^6 fields: an offer and a room (listed, then flooded
// raw) and a profile copy.
struct Flooded {
    Listed listed;
    std::string offerKey;
    std::string roomKey;
    std::string profile;
    std::string profileKey;
};

void FloodRecord(Raw& raw, const std::string& key) {
    raw.Command({"EVAL", kFloodHash, "1", key, std::to_string(kFields)});
}

const Flooded& FloodedRecords() {
    static Flooded flooded;
    static int made = -1;
    if (made == g_flushes) {
        return flooded;
    }
    Prepare(Flood::kJunk);
    g_dirty = true;
    Raw raw;
    flooded.listed = ListOffer(raw);
    flooded.offerKey = db::redis::RecordKey("vk", "Waiting", flooded.listed.offer);
    flooded.roomKey = db::redis::RecordKey("vk", "Gaming", flooded.listed.room);
    flooded.profile = CloudCopyName("flooded-profile");
    flooded.profileKey = db::redis::RecordKey("vk", "Profiles", flooded.profile);
    for (const std::string& key : {flooded.offerKey, flooded.roomKey, flooded.profileKey}) {
        FloodRecord(raw, key);
    }
    raw.Command({"EVAL", kFloodBindings, "3", "vk:{Waiting}:room-times", "vk:{Waiting}:rooms",
                 "vk:{Waiting}:offers", std::to_string(kJunk)});
    made = g_flushes;
    return flooded;
}

// A profile backup as the game writes it: the whole copy, 205 keys.
std::vector<std::string> Backup(const Flooded& f) {
    std::vector<std::string> args = {"Profiles/" + f.profile};
    for (int k = 0; k < 205; ++k) {
        args.push_back("key" + std::to_string(k));
        args.push_back("i" + std::to_string(k));
    }
    return Fcall("vk_set", f.profileKey, args);
}

enum Call {
    kEcho,
    kSearch,
    kRoomList,
    kListOffer,
    kListRoom,
    kUnlistOffer,
    kReadOffer,
    kReadRoom,
    kReadProfile,
    kMessage,
    kFirstStart,
    kRemoveRoom,
    kBackup,
    kClaim,
    kClaimMismatch,
    kReadFullRoom,
    kSearchThroughJunk,
};

void FloodedServerCall(benchmark::State& state) {
    const Call call = Call(state.range(0));
    for (auto _ : state) {
        const Flooded& f = FloodedRecords();
        if (call == kSearchThroughJunk) {
            Prepare(Flood::kJunkWhereSearchesRead);
        }
        Raw raw;
        db::KeyGenerator keys;
        std::vector<Listed> listed;
        switch (call) {
            case kEcho:
                // No work at all: what the machine adds to a PING's wait.
                Measure(state, 200, [](int) { return std::vector<std::string>{"ECHO", "x"}; });
                break;
            case kSearch:
            case kSearchThroughJunk:
                // The first page of a search, as every search starts.
                Measure(state, 200,
                        [](int) { return Fcall("vk_index_range", kWaitingIndex, {"64"}); });
                break;
            case kRoomList:
                Measure(state, 200,
                        [](int) { return Fcall("vk_index_range", kGamingIndex, {"64"}); });
                break;
            case kListOffer:
            case kListRoom:
            case kUnlistOffer: {
                const int64_t now = ServerMs(raw);
                for (int i = 0; i < 200; ++i) {
                    listed.push_back({keys.Next(now), keys.Next(now)});
                }
                if (call == kUnlistOffer) {
                    for (const Listed& l : listed) {
                        raw.Command(
                            Fcall("vk_index_add", kWaitingIndex, {"Waiting", l.offer, l.room}));
                    }
                }
                Measure(state, 200, [&](int i) {
                    if (call == kListRoom) {
                        return Fcall("vk_index_add", kGamingIndex, {"Gaming", listed[i].room});
                    }
                    return Fcall(call == kListOffer ? "vk_index_add" : "vk_index_del",
                                 kWaitingIndex, {"Waiting", listed[i].offer, listed[i].room});
                });
                break;
            }
            case kReadOffer:
            case kReadRoom:
            case kReadProfile: {
                const std::string& key = call == kReadOffer  ? f.offerKey
                                         : call == kReadRoom ? f.roomKey
                                                             : f.profileKey;
                Measure(state, 200, [&](int) { return Fcall("vk_read", key, {}); });
                break;
            }
            case kMessage:
                // Into the flooded room, by the count of messages it keeps.
                Measure(state, 200, [&](int i) {
                    return Fcall("vk_set", f.roomKey,
                                 {"Gaming/" + f.listed.room + "/ToJoiner/" + std::to_string(i),
                                  "ToJoiner/" + std::to_string(i), "sU 1 2 3 4 5 6"});
                });
                break;
            case kFirstStart:
                Measure(state, 200, [&](int) {
                    return Fcall("vk_set", f.roomKey,
                                 {"Gaming/" + f.listed.room + "/ToCreator/0", "ToCreator/0", "sS"});
                });
                break;
            case kRemoveRoom: {
                // Each removal on a room flooded afresh (not measured).
                Measure(
                    state, 5,
                    [&](int) {
                        return Fcall("vk_set", db::redis::RecordKey("vk", "Gaming", listed[0].room),
                                     {"Gaming/" + listed[0].room});
                    },
                    [&](int) {
                        listed = {ListOffer(raw)};
                        FloodRecord(raw, db::redis::RecordKey("vk", "Gaming", listed[0].room));
                    });
                break;
            }
            case kBackup:
                Measure(
                    state, 5, [&](int) { return Backup(f); },
                    [&](int) { FloodRecord(raw, f.profileKey); });
                break;
            case kClaim:
            case kClaimMismatch:
                Measure(state, 200, [&](int) {
                    return Fcall("vk_cas", f.offerKey,
                                 {"Waiting/" + f.listed.offer + "/status", "1", "status",
                                  call == kClaim ? "i0" : "i5", "status", "i1"});
                });
                break;
            case kReadFullRoom: {
                // The largest room the rules let in: 400 messages of 2048
                // bytes, read whole.
                const Listed room = ListOffer(raw);
                const std::string key = db::redis::RecordKey("vk", "Gaming", room.room);
                for (int i = 0; i < 400; ++i) {
                    raw.Command(
                        Fcall("vk_set", key,
                              {"Gaming/" + room.room + "/ToJoiner/" + std::to_string(i),
                               "ToJoiner/" + std::to_string(i), "s" + std::string(2048, 'm')}));
                }
                Measure(state, 200, [&](int) { return Fcall("vk_read", key, {}); });
                break;
            }
        }
    }
    Raw raw;
    state.counters["waiting_list"] = std::stod(raw.Text({"ZCARD", kWaitingIndex}));
}
BENCHMARK(FloodedServerCall)
    ->ArgName("call")
    ->DenseRange(kEcho, kSearchThroughJunk)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two games meet: the first taps Online; once its offer is up (or it has
// met the other), the second taps at a random moment of its 0.3 s poll.
// Timed from the first tap until both race; the first's search until its
// offer is up, and the second's from its tap.
void MeetThroughJunk(benchmark::State& state) {
    const Flood flood = Flood(state.range(0));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> pollWait(0.0, kBenchPoll);
    std::vector<double> total, first, second;
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(flood);
        state.ResumeTiming();
        MainQueue queue;
        BenchPlayer a(queue);
        BenchPlayer b(queue);
        const auto tap = Clock::now();
        a.match->startQuickOnlineGame(0);
        if (!RunFrames(
                queue, [&] { return a.controller->_roomWait != nullptr; }, 60.0)) {
            state.SkipWithError("no room offered");
            return;
        }
        const auto offered = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(pollWait(random)));
        const auto secondTap = Clock::now();
        b.match->startQuickOnlineGame(0);
        const bool met = RunFrames(
            queue,
            [&] { return a.State() == OnlineState::Racing && b.State() == OnlineState::Racing; },
            60.0);
        if (!met) {
            state.SkipWithError("no match");
            return;
        }
        const auto end = Clock::now();
        auto ms = [](Clock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count();
        };
        total.push_back(ms(end - tap));
        first.push_back(ms(offered - tap));
        second.push_back(ms(end - secondTap));
        state.SetIterationTime(std::chrono::duration<double>(end - tap).count());
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) {
            sum += x;
        }
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    auto most = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    std::string each;
    for (double t : total) {
        each += std::to_string(int(t)) + " ";
    }
    state.SetLabel("ms: " + each);
    state.counters["meet_ms_mean"] = mean(total);
    state.counters["meet_ms_max"] = most(total);
    state.counters["first_offers_ms_mean"] = mean(first);
    state.counters["second_meets_ms_mean"] = mean(second);
}
BENCHMARK(MeetThroughJunk)
    ->ArgName("flood")
    ->Arg(int(Flood::kNothing))
    ->Arg(int(Flood::kJunk))
    ->Arg(int(Flood::kJunkWhereSearchesRead))
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
