#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/system/Clock.h"
#include "engine/world/PlayerProfile.h"
#include "online/MatchMessage.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"
#include "online/Rooms.h"
#include "tests/db/ClusterTestSupport.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/ShellSetup.h"

enum class Backend { Memory, Redis, Cluster };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    switch (info.param) {
        case Backend::Memory:
            return "Memory";
        case Backend::Redis:
            return "Redis";
        case Backend::Cluster:
            return "Cluster";
    }
    return "";
}

// The other player: a small client on the same database that speaks the
// match messages by hand, as a test script tells it.
class ScriptedPeer {
public:
    explicit ScriptedPeer(db::Database& database) : m_db(database) {}

    // Publishes a room and its offer on the channel, as a creator does;
    // published once searches see the offer.
    void Create(int channel) {
        creator = true;
        const db::DatabaseReference room = m_db.Reference("Gaming").ChildByAutoId();
        roomKey = room.key();
        room.SetValue(db::DbValue::Node({{"Live", db::DbValue::String("20260101000000")}}),
                      [this, channel](const db::MaybeError& error) {
                          ASSERT_FALSE(error);
                          Observe("ToCreator");
                          const db::DatabaseReference offer =
                              m_db.Reference("Waiting").ChildByAutoId();
                          waitKey = offer.key();
                          offer.SetValue(online::MakeOffer(channel, roomKey),
                                         [this](const db::MaybeError& e) {
                                             ASSERT_FALSE(e);
                                             AwaitListed();
                                         });
                      });
    }

    // Claims the first open offer on the channel, once searches see one, then
    // starts the room with the version it is told to carry.
    void Join(int channel, int version = online::kProtocolVersion) {
        creator = false;
        m_db.Reference("Waiting").ReadFirstByKey(
            db::kMaxListPage,
            [this, channel, version](const db::MaybeError& error, const db::DbSnapshot& s) {
                ASSERT_FALSE(error);
                std::optional<online::OpenOffer> offer = online::FindOpenOffer(s, channel);
                if (!offer) {
                    Join(channel, version);
                    return;
                }
                waitKey = offer->waitKey;
                roomKey = offer->roomKey;
                m_db.Reference("Waiting/" + waitKey + "/status")
                    .RunTransaction(&online::ClaimOffer,
                                    [this, version](const db::MaybeError& e, bool committed,
                                                    const db::DbSnapshot&) {
                                        ASSERT_FALSE(e);
                                        ASSERT_TRUE(committed);
                                        m_db.Reference("Waiting/" + waitKey).RemoveValue();
                                        Observe("ToJoiner");
                                        Send("S");
                                        Send(online::FormatVersion(version));
                                    });
            });
    }

    void Send(const std::string& text) {
        SendAs(std::to_string(counter++), db::DbValue::String(text));
    }
    // Any key and value into the game's inbox, as a forger could write them.
    void SendAs(const std::string& key, db::DbValue value) {
        m_db.Reference("Gaming/" + roomKey + (creator ? "/ToJoiner/" : "/ToCreator/") + key)
            .SetValue(std::move(value));
    }
    void Leave() { m_db.Reference("Gaming/" + roomKey).RemoveValue(); }

    // Received texts whose letter is `letter`.
    std::vector<std::string> Got(char letter) const {
        std::vector<std::string> out;
        for (const std::string& t : received) {
            if (!t.empty() && t[0] == letter) {
                out.push_back(t);
            }
        }
        return out;
    }

    bool creator = false;
    bool published = false;
    int counter = 0;
    std::string roomKey;
    std::string waitKey;
    std::vector<std::string> received;
    // How many messages had arrived when the room was seen gone; -1 while
    // it stands.
    int receivedWhenGone = -1;

private:
    // A written offer is listed where searches look a moment after its write
    // is answered.
    void AwaitListed() {
        m_db.Reference("Waiting").ReadOnce([this](const db::MaybeError&, const db::DbSnapshot& s) {
            if (s.value.At(waitKey).IsNull()) {
                AwaitListed();
            } else {
                published = true;
            }
        });
    }

    void Observe(const char* box) {
        const db::DatabaseReference inbox = m_db.Reference("Gaming/" + roomKey + "/" + box);
        inbox.ObserveChildAdded([this, inbox](const db::DbSnapshot& s) {
            received.push_back(s.value.AsString());
            inbox.Child(s.key).RemoveValue();
        });
        m_db.Reference("Gaming/" + roomKey + "/Live").ObserveValue([this](const db::DbSnapshot& s) {
            if (!s.Exists() && receivedWhenGone < 0) {
                receivedWhenGone = static_cast<int>(received.size());
            }
        });
    }

    db::Database& m_db;
};

// A game on a headless shell whose online match runs on a database shared
// with a scripted peer: the in-process one, or a redis-server or cluster of
// the test's with the shipped limits. With the layout's rules, as a real
// server holds them: the Redis ones set up as the README has it, the game
// logged in as the player.
class OnlineGame {
public:
    explicit OnlineGame(Backend backend, bool layoutRules = false) : m_backend(backend) {
        const ServerSetUp setUp = layoutRules ? ServerSetUp::Shipped : ServerSetUp::Limited;
        db::RedisSettings settings;
        if (backend == Backend::Memory) {
            m_memory = std::make_shared<db::MemoryServer>(layoutRules);
            gameDb = std::make_unique<db::MemoryDatabase>(m_memory, queue);
            peerDb = std::make_unique<db::MemoryDatabase>(m_memory, queue);
        } else if (backend == Backend::Redis) {
            m_redis = std::make_unique<RedisServer>(setUp);
            settings = m_redis->Settings(!layoutRules);
        } else {
            m_cluster = std::make_unique<RedisCluster>(3, setUp);
            settings = m_cluster->Settings(!layoutRules);
        }
        if (backend != Backend::Memory) {
            gameDb = std::make_unique<db::RedisDatabase>(settings, queue);
            peerDb = std::make_unique<db::RedisDatabase>(settings, queue);
        }
        peer = std::make_unique<ScriptedPeer>(*peerDb);
        shell = std::make_unique<ShellSetup>(480, 320);
        // The game's clock is all its time: the test's waits in real time
        // for a slow server, with that clock standing, are no stand-still of
        // the game's. A stand-still is made on that clock.
        sys::CountRealTimeOnVirtualClock(false);
        auto online = std::make_unique<OnlineMatch>(*shell->controller, kAdministrator);
        match = online.get();
        shell->controller->services.online = std::move(online);
        started = shell->Start();
        shell->controller->_ref = std::make_shared<db::DatabaseReference>(gameDb->Root());
        shell->events.signedIn = true;
    }
    ~OnlineGame() {
        // The controller leaves its room on the way out, through the database.
        shell.reset();
        peer.reset();
        peerDb.reset();
        gameDb.reset();
    }

    velkuranoViewController& controller() { return *shell->controller; }
    CGame& game() { return shell->controller->mygame; }

    // Answers of the database that are due, without time passing for the game.
    void Settle() {
        if (m_backend != Backend::Memory) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        queue.Drain();
        shell->loop.Queue().Drain();
    }
    // One display refresh of 1/60 s: timers (the poll), database answers, the frame.
    void Frame(bool draw = true) {
        sys::AdvanceVirtualClock(1.0 / 60.0);
        shell->loop.RunDueTimers(sys::MonotonicTime());
        Settle();
        if (draw) {
            controller().drawFrame();
        }
    }
    // Frames until pred holds; false when it did not within `seconds` of game time.
    // A server slowed down by a loaded machine gets more real time, with
    // the game's clock standing still, before the wait counts as failed:
    // generously, since only a failing wait takes it all.
    bool RunUntil(const std::function<bool()>& pred, double seconds = 5.0, bool draw = true) {
        return Advance(pred, seconds, draw, kSlowServerSeconds);
    }
    // Database answers until pred holds, with neither poll nor frame: a
    // game that has not run since. False when it did not within
    // `realSeconds`.
    bool SettleUntil(const std::function<bool()>& pred, double realSeconds = 10.0) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            Settle();
            if (m_backend == Backend::Memory) {
                std::this_thread::yield();
            }
        }
        return pred();
    }
    // Game time passes; on a server, what it answers meanwhile settles in
    // a few seconds of real time.
    void Run(double seconds, bool draw = true) {
        Advance([] { return false; }, seconds, draw, kSettleSeconds);
    }
    // The player taps Online (the main menu's request), the poll starts it.
    void PressOnline() {
        game().g_bMultiPlayStart = true;
        controller().checkAd();
    }
    int State() { return game().gameState; }
    // Reads a path of the shared database now.
    db::DbValue Read(const std::string& path) { return ReadAll(queue, *peerDb, path); }

    // Waits for a path to be empty: other clients' writes land a moment later.
    bool Gone(const std::string& path) {
        return RunUntil([&] { return Read(path).IsNull(); }, 1.0, false);
    }

    // Both sides through the handshake up to the running countdown; the game
    // is the creator when asked, else the joiner.
    bool StartMatch(bool gameCreates) {
        if (gameCreates) {
            PressOnline();
            if (!RunUntil([&] { return !Read("Waiting").IsNull(); }, 2.0, false)) {
                return false;
            }
            peer->Join(0);
            if (!RunUntil([&] { return !peer->Got('P').empty(); }, 2.0, false)) {
                return false;
            }
            peer->Send("P 1200 3 5 Peer Name");
        } else {
            // On the channel the game's quick match searches.
            peer->Create(online::QuickMatchChannel(g_Profile.iRating, g_Profile.bRightDriver));
            if (!RunUntil([&] { return peer->published; }, 2.0, false)) {
                return false;
            }
            PressOnline();
            if (!RunUntil([&] { return peer->Got('R').size() == 1; }, 2.0, false)) {
                return false;
            }
            peer->Send("R 69");
            peer->Send("P 1200 3 5 Peer Name");
            if (!RunUntil([&] { return State() == OnlineState::Ready && !peer->Got('P').empty(); },
                          2.0, false)) {
                return false;
            }
            RoundInfo info;
            info.iMissionType = MissionType::Speed;
            info.Generate();
            peer->Send(online::FormatGameBegin(info));
        }
        return RunUntil([&] { return game().g_iGameMode == GameMode::Countdown; }, 2.0);
    }

    // The game joins the peer's room and drives, the peer already driving.
    bool StartDrivingAsJoiner() {
        if (!StartMatch(false)) {
            return false;
        }
        const float move[online::kMoveValues] = {0.5f, 10.0f, 0.0f, 0.0f, 1.0f, 2.0f, 90.0f};
        peer->Send(online::FormatMove(move));
        return RunUntil([&] { return game().g_iGameMode == GameMode::Driving; }, 1.0);
    }

    // The game's own connection drops (true) or comes back; in-process only.
    void GameOffline(bool offline) {
        static_cast<db::MemoryDatabase&>(*gameDb).SetConnected(!offline);
    }
    // The test's redis-server; null on the in-process database.
    RedisServer* redis() { return m_redis.get(); }
    // A raw command of a player's own on the server, or the cluster node
    // that holds its key (args[1]); its answer as RedisServer::RunAs gives it.
    std::string RunAsPlayer(const std::vector<std::string>& args) {
        RedisServer& server =
            m_cluster ? m_cluster->node(m_cluster->OwnerOf(args.at(1))) : *m_redis;
        return server.RunAs("", TestPassword("default"), args);
    }

    static constexpr const char* kAdministrator = "G:0000000001";

    MainQueue queue;
    std::unique_ptr<db::Database> gameDb;
    std::unique_ptr<db::Database> peerDb;
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<ShellSetup> shell;
    OnlineMatch* match = nullptr;
    bool started = false;

private:
    static constexpr double kSlowServerSeconds = 60.0;
    static constexpr double kSettleSeconds = 5.0;

    bool Advance(const std::function<bool()>& pred, double seconds, bool draw, double realSeconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (pred()) {
                return true;
            }
            Frame(draw);
        }
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (m_backend != Backend::Memory && !pred() && std::chrono::steady_clock::now() < end) {
            Settle();
            if (draw) {
                controller().drawFrame();
            }
        }
        return pred();
    }

    Backend m_backend;
    std::shared_ptr<db::MemoryServer> m_memory;
    std::unique_ptr<RedisServer> m_redis;
    std::unique_ptr<RedisCluster> m_cluster;
};
