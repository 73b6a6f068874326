#include <gtest/gtest.h>

#include "db/RedisRecordCodec.h"
#include "tests/online/OnlineFixture.h"
#include "tests/support/LogCapture.h"

// Rooms whose other player never completes the handshake: a hand-made
// client writes a first "S" into the game's fresh room, or marks it as
// joined, or keeps pinging after its "S", or removes the offer; or the
// creator of a room the game joins never answers. A real player is shut out
// of such a room (or cannot find it) and opens a room of its own. The game
// leaves the dead room once the handshake has had its time, says why, and
// searches again, so the two meet; no result is counted.

using namespace online;

namespace {

enum class Ghost {
    // FCALL vk_set ... ToCreator/0 sS, a first "S" of the ghost's own.
    ForgedStart,
    // HSET vk:{Gaming/<room>} #j 1: the room marked as joined, raw.
    JoinedMark,
    // A forged "S", then a ping every 3 s.
    ForgedStartThenPings,
    // The game's offer removed: no joiner can find the room.
    OfferRemoved,
    // The game joins a room whose creator never answers.
    SilentCreator,
};

struct Case {
    const char* what;
    Ghost ghost;
    // What the game logs.
    const char* why;
    // Only a Redis server takes the raw write.
    bool redisOnly;
};

class UnfinishedHandshake : public ::testing::TestWithParam<Backend> {};

// Writes into the game's fresh room, `room`, what the case's ghost writes.
void HauntRoom(OnlineGame& g, const Case& k, const std::string& room) {
    const std::string key = db::redis::RecordKey("vk", "Gaming", room);
    const std::string first = "Gaming/" + room + "/ToCreator/0";
    switch (k.ghost) {
        case Ghost::ForgedStart:
        case Ghost::ForgedStartThenPings:
            if (g.redis()) {
                g.RunAsPlayer({"FCALL", "vk_set", "1", key, first, "ToCreator/0", "sS"});
            } else {
                g.peerDb->Reference(first).SetValue(db::DbValue::String("S"));
            }
            break;
        case Ghost::JoinedMark:
            ASSERT_EQ(g.RunAsPlayer({"HSET", key, "#j", "1"}), "1");
            break;
        case Ghost::OfferRemoved:
            g.peerDb->Reference("Waiting").ReadOnce(
                [&g](const db::MaybeError&, const db::DbSnapshot& s) {
                    for (const auto& [waitKey, offer] : s.value.children()) {
                        g.peerDb->Reference("Waiting/" + waitKey).RemoveValue();
                    }
                });
            break;
        case Ghost::SilentCreator:
            break;
    }
}

// A real player comes: it claims the game's offer, if it can find one, as
// the game's join does, and writes its "S"; refused, it opens a room of its
// own. The refusal, or "" when it made no claim, lands in `refusal`.
void RealPlayerComes(OnlineGame& g, ScriptedPeer& real, int channel, std::string* refusal,
                     bool* done) {
    g.peerDb->Reference("Waiting").ReadOnce([&g, &real, channel, refusal, done](
                                                const db::MaybeError&, const db::DbSnapshot& s) {
        const std::optional<OpenOffer> offer = FindOpenOffer(s, channel);
        if (!offer) {
            real.Create(channel);
            *done = true;
            return;
        }
        g.peerDb->Reference("Waiting/" + offer->waitKey + "/status")
            .RunTransaction(&ClaimOffer, [&g, &real, channel, refusal, done, offer](
                                             const db::MaybeError&, bool, const db::DbSnapshot&) {
                g.peerDb->Reference("Waiting/" + offer->waitKey).RemoveValue();
                g.peerDb->Reference("Gaming/" + offer->roomKey + "/ToCreator/0")
                    .SetValue(db::DbValue::String("S"),
                              [&real, channel, refusal, done](const db::MaybeError& error) {
                                  *refusal = error ? error->message : "taken in";
                                  real.Create(channel);
                                  *done = true;
                              });
            });
    });
}

}  // namespace

TEST_P(UnfinishedHandshake, TheGameLeavesTheRoomSaysWhyAndMeetsTheRealPlayerAfter) {
    const Case cases[] = {
        {"a forged first S", Ghost::ForgedStart, "its joiner never completed the handshake", false},
        {"the room marked as joined", Ghost::JoinedMark, "its offer went but no joiner came in",
         true},
        {"a forged S that keeps pinging", Ghost::ForgedStartThenPings,
         "its joiner never completed the handshake", false},
        {"the offer removed", Ghost::OfferRemoved, "its offer went but no joiner came in", false},
        {"a creator that never answers", Ghost::SilentCreator,
         "its creator never completed the handshake", false},
    };
    for (const Case& k : cases) {
        if (k.redisOnly && GetParam() != Backend::Redis) {
            continue;
        }
        SCOPED_TRACE(k.what);
        OnlineGame g(GetParam(), /*layoutRules=*/true);
        ASSERT_TRUE(g.started);
        velkuranoViewController& c = g.controller();
        CGame& game = g.game();
        const PlayerProfile before = g_Profile;
        const int channel = QuickMatchChannel(g_Profile.iRating, g_Profile.bRightDriver);
        ScriptedPeer real(*g.peerDb);
        if (k.ghost == Ghost::SilentCreator) {
            g.peer->Create(channel);
            ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 2.0, false));
        }
        LogCapture log;
        g.PressOnline();
        // Time spent searching before, which the search goes on counting.
        game.g_fSandWatchTime = 20.0f;
        std::string deadRoom;
        if (k.ghost == Ghost::SilentCreator) {
            ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('R').size() == 1; }, 2.0, false));
            deadRoom = g.peer->roomKey;
        } else {
            // The game's offer is where searches look.
            ASSERT_TRUE(g.RunUntil([&] { return !g.Read("Waiting").IsNull(); }, 2.0, false));
            deadRoom = c.strLastGamingRoom;
            ASSERT_NO_FATAL_FAILURE(HauntRoom(g, k, deadRoom));
            if (k.ghost != Ghost::JoinedMark && k.ghost != Ghost::OfferRemoved) {
                ASSERT_TRUE(g.RunUntil([&] { return c.mMultiPlayer; }, 2.0, false));
            } else if (k.ghost == Ghost::OfferRemoved) {
                ASSERT_TRUE(g.Gone("Waiting"));
            }
            std::string refusal;
            bool came = false;
            RealPlayerComes(g, real, channel, &refusal, &came);
            ASSERT_TRUE(g.RunUntil([&] { return came && real.published; }, 2.0, false));
            if (k.ghost == Ghost::OfferRemoved) {
                EXPECT_EQ(refusal, "");
            } else {
                EXPECT_NE(refusal.find("the room has its opponent"), std::string::npos) << refusal;
            }
        }

        // The ghost pings the game while the game waits.
        double nextPing = sys::MonotonicTime() + 3.0;
        int pings = 0;
        const auto ghostPings = [&] {
            if (k.ghost == Ghost::ForgedStartThenPings && c._room &&
                std::string(c.strLastGamingRoom) == deadRoom && sys::MonotonicTime() >= nextPing) {
                g.peerDb->Reference("Gaming/" + deadRoom + "/ToCreator/" + std::to_string(++pings))
                    .SetValue(db::DbValue::String("T"));
                nextPing += 3.0;
            }
        };
        if (k.ghost == Ghost::SilentCreator) {
            // The game gives the room up and offers one of its own, which
            // the real player then joins.
            ASSERT_TRUE(g.RunUntil([&] { return c._roomWait != nullptr; },
                                   OnlineMatch::kHandshakeLimit + 2.0, false));
            real.Join(channel);
            ASSERT_TRUE(g.RunUntil([&] { return real.Got('R').size() == 1; }, 2.0, false));
            EXPECT_TRUE(c.bCreator);
            EXPECT_EQ(g.State(), OnlineState::Ready) << "the real player's version came";
        } else {
            ASSERT_TRUE(g.RunUntil(
                [&] {
                    ghostPings();
                    return !real.Got('R').empty();
                },
                OnlineMatch::kHandshakeLimit + 2.0, false));
            EXPECT_EQ(real.Got('S').size(), 1u);
            EXPECT_FALSE(c.bCreator);
            EXPECT_EQ(g.State(), OnlineState::Searching) << "the real player answers next";
        }
        EXPECT_EQ(std::string(c.strLastGamingRoom), real.roomKey);
        EXPECT_TRUE(log.Contains(std::string("online: left the room: ") + k.why))
            << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_TRUE(g.Gone("Gaming/" + deadRoom));
        EXPECT_TRUE(game.g_bAutoMatching);
        EXPECT_EQ(game.g_fSandWatchTime, 20.0f) << "the search's 40 s count on";
        EXPECT_NE(game.g_iGameMode, GameMode::OnlineResult);
        EXPECT_EQ(g_Profile.iRating, before.iRating);
        EXPECT_EQ(g_Profile.iWin, before.iWin);
        EXPECT_EQ(g_Profile.iLose, before.iLose);
        EXPECT_EQ(g_Profile.iCoin, before.iCoin);
        EXPECT_EQ(g_Profile.iGold, before.iGold);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, UnfinishedHandshake,
                         ::testing::Values(Backend::Memory, Backend::Redis), BackendName);
