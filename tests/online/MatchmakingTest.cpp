/*
 * Runs whole quick-match searches through the OnlineGame fixture. The game uses one database
 * connection, and ScriptedPeer players write offers under Waiting and rooms under Gaming through
 * another. Each test sets up the list of offers or a fault and presses the online button. RunUntil
 * then runs frames until the game has joined a room, opened one of its own under _roomWait, or
 * gone back to Idle, and the test checks what was left in the database. Faults come from
 * MemoryDatabase hooks, raw server commands run as a player, and forged records. The last tests
 * cover the channel dialog and how a match ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "db/RedisRecordCodec.h"
#include "tests/online/OnlineFixture.h"
#include "tests/support/LogCapture.h"

using namespace online;

// The expected channel is the rating band doubled, plus one for a right-hand driver: 999 on the
// left gives 0, and 1000 on the right gives 3. Each case starts a fresh game, so its own offer is
// the only one under Waiting.
TEST(Matchmaking, QuickMatchSearchesTheChannelOfRatingBandAndDriverSide) {
    struct Case {
        int32_t rating;
        bool rightDriver;
        int channel;
    };
    for (const Case& k :
         {Case{999, false, 0}, Case{999, true, 1}, Case{1000, false, 2}, Case{1000, true, 3}}) {
        SCOPED_TRACE(k.rating + k.rightDriver);
        OnlineGame g(Backend::Memory);
        ASSERT_TRUE(g.started);
        g_Profile.iRating = k.rating;
        g_Profile.bRightDriver = k.rightDriver;
        g.PressOnline();
        ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 1.0, false));
        const db::DbValue offers = g.Read("Waiting");
        ASSERT_EQ(offers.children().size(), 1u);
        const db::DbValue& offer = offers.children().begin()->second;
        // The game's own offer must be open (status 0), on the channel asked for, and name the
        // room it just created. That room's Live entry holds a 14-character LiveStamp.
        EXPECT_EQ(offer.At("channel").AsInteger(), k.channel);
        EXPECT_EQ(offer.At("status").AsInteger(), 0);
        EXPECT_EQ(offer.At("room").AsString(), g.controller().strLastGamingRoom);
        EXPECT_EQ(g.Read(RoomPath(offer.At("room").AsString()) + "/Live").AsString().size(), 14u);
        EXPECT_FALSE(g.game().bFriendlyMatch);
        // The peer of that channel joins it.
        g.peer->Join(k.channel);
        ASSERT_TRUE(g.RunUntil([&] { return g.controller().mMultiPlayer; }, 1.0, false));
    }
}

// A version of 70 brings the update dialog and no search, while 69 passes. A signed-out player
// also stays Idle. Only with both right does Searching begin, and a start during it neither
// restarts the search nor adds a second room under Gaming.
TEST(Matchmaking, StartIsRefusedWhileBusyOrOutdatedOrSignedOut) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    velkuranoViewController& c = g.controller();
    c.iFBAppVersion = 70;
    g.match->startQuickOnlineGame(0);
    EXPECT_EQ(g.shell->events.Count("dialogUpdate"), 1);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    c.iFBAppVersion = 69;
    g.shell->events.signedIn = false;
    g.match->startQuickOnlineGame(0);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    g.shell->events.signedIn = true;
    g.match->startQuickOnlineGame(0);
    EXPECT_EQ(g.State(), OnlineState::Searching);
    ASSERT_TRUE(g.RunUntil([&] { return c._roomWait != nullptr; }, 1.0, false));
    g.match->startQuickOnlineGame(0);
    g.Run(0.2, false);
    EXPECT_EQ(g.Read("Gaming").children().size(), 1u) << "a second start does nothing";
}

namespace {

// One open offer of another player on channel 0, which a third device takes
// between the game's read of it and the game's claim.
void OfferTakenUnderTheClaim(OnlineGame& g, ScriptedPeer& creator) {
    // The creator publishes an open offer. Just before the game's claim commits, the hook rewrites
    // that offer's status to 1 through the peer's connection, so the claim meets a taken offer and
    // is lost. The hook holds g and creator by reference, so both must outlive every frame the
    // test runs.
    creator.Create(0);
    ASSERT_TRUE(g.RunUntil([&] { return creator.published; }, 1.0, false));
    static_cast<db::MemoryDatabase&>(*g.gameDb).SetBeforeCommit([&g, &creator] {
        g.peerDb->Reference("Waiting/" + creator.waitKey + "/status")
            .SetValue(db::DbValue::Integer(1));
    });
}

}  // namespace

// After one lost claim iRetryCount is 1. At 2.9 s the game still has no room, and only the
// creator's room is under Gaming.
TEST(Matchmaking, ALostClaimSearchesOnceMoreAfterThreeSecondsThenCreates) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ScriptedPeer creator(*g.peerDb);
    OfferTakenUnderTheClaim(g, creator);
    g.PressOnline();
    g.Run(2.9, false);
    EXPECT_EQ(g.controller().iRetryCount, 1);
    EXPECT_FALSE(g.controller()._room);
    EXPECT_EQ(g.Read("Gaming").children().size(), 1u);
    // The retry finds the taken offer only and creates a room of its own.
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 0.5, false));
    EXPECT_TRUE(g.controller().bCreator);
    EXPECT_EQ(g.Read("Gaming").children().size(), 2u);
}

// The retry is already pending when the cancel goes through checkAd. Four seconds later, well past
// when it was due, the game must still be Idle with no room of its own.
TEST(Matchmaking, ARetryDueAfterThePlayerLeftIsDropped) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ScriptedPeer creator(*g.peerDb);
    OfferTakenUnderTheClaim(g, creator);
    g.PressOnline();
    g.Run(1.0, false);
    ASSERT_EQ(g.controller().iRetryCount, 1);
    // The player cancels the search before the retry is due.
    g.game().g_bCancelAutomatch = true;
    g.controller().checkAd();
    g.Run(4.0, false);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    EXPECT_FALSE(g.controller()._room);
    EXPECT_EQ(g.Read("Gaming").children().size(), 1u) << "no room made after leaving";
}

// Setting iRetryCount to 1 first makes this lost claim the second, so the game leaves matchmaking
// instead of scheduling another retry.
TEST(Matchmaking, ASecondLostClaimEndsMatchmaking) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    g.controller().iRetryCount = 1;
    ScriptedPeer creator(*g.peerDb);
    OfferTakenUnderTheClaim(g, creator);
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.State() == OnlineState::Idle; }, 1.0, false));
    EXPECT_FALSE(g.game().g_bAutoMatching);
}

// FailNext fails only the game's next read, or its next set. Either failure must end matchmaking
// and leave nothing under Gaming.
TEST(Matchmaking, FailedReadsAndWritesEndMatchmaking) {
    for (db::MemoryOperation op : {db::MemoryOperation::Read, db::MemoryOperation::Set}) {
        OnlineGame g(Backend::Memory);
        ASSERT_TRUE(g.started);
        static_cast<db::MemoryDatabase&>(*g.gameDb).FailNext(op);
        g.PressOnline();
        ASSERT_TRUE(g.RunUntil([&] { return g.State() == OnlineState::Idle; }, 1.0, false));
        EXPECT_FALSE(g.game().g_bAutoMatching);
        EXPECT_TRUE(g.Gone("Gaming"));
    }
}

// Each of the five room texts is refused by IsRoomKey, among them a path climbing out of Gaming
// and a control byte. done counts the write callbacks, so the search starts only after all five
// are stored. The game then creates its own offer, giving six under Waiting.
TEST(Matchmaking, OffersNamingNoWellFormedRoomArePassedOver) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    int done = 0;
    for (const char* room : {"../Profiles", "Profiles/player", "", "a b", "x\x01"}) {
        g.peerDb->Reference("Waiting").ChildByAutoId().SetValue(
            db::DbValue::Node({{"channel", db::DbValue::Integer(0)},
                               {"status", db::DbValue::Integer(0)},
                               {"room", db::DbValue::String(room)}}),
            [&](const db::MaybeError&) { ++done; });
    }
    ASSERT_TRUE(g.RunUntil([&] { return done == 5; }, 1.0, false));
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 1.0, false));
    EXPECT_TRUE(g.controller().bCreator) << "no forged room was joined";
    EXPECT_EQ(g.Read("Waiting").children().size(), 6u);
}

namespace {

// Writes an offer as a forger would, past the game's rules.
void Forge(OnlineGame& g, db::DbValue offer, int* written) {
    g.peerDb->Reference("Waiting").ChildByAutoId().SetValue(
        std::move(offer), [written](const db::MaybeError&) { ++*written; });
}

// A null channel or status leaves that field out of the offer, so a case can forge an offer
// lacking either field; room is always written.
db::DbValue Offer(db::DbValue channel, db::DbValue status, const std::string& room = "room0") {
    db::DbValue offer = db::DbValue::Node({{"room", db::DbValue::String(room)}});
    if (!channel.IsNull()) {
        offer.Put("channel", std::move(channel));
    }
    if (!status.IsNull()) {
        offer.Put("status", std::move(status));
    }
    return offer;
}

}  // namespace

// An offer no claim can take is passed over: the search goes on to the next
// one, and the channel stays usable for everyone.
TEST(Matchmaking, OffersThatCannotBeClaimedArePassedOver) {
    using V = db::DbValue;
    struct Case {
        const char* what;
        V offer;
    };
    // Every forged offer sits on channel 0 but is wrong in type or shape: a text status that
    // ClaimOffer aborts on, no status at all, a record as status, or a text channel.
    const Case cases[] = {
        {"status the text 0", Offer(V::Integer(0), V::String("0"))},
        {"no status", Offer(V::Integer(0), V())},
        {"status a record", Offer(V::Integer(0), V::Node({{"x", V::Integer(0)}}))},
        {"channel the text 0", Offer(V::String("0"), V::Integer(0))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The real offer is written after the forged one, so the search must pass the forged one
        // to reach it. When the forged offer is alone, the search must still open a room rather
        // than end.
        for (const bool realOfferBehind : {false, true}) {
            SCOPED_TRACE(realOfferBehind ? "a real offer behind it" : "alone");
            OnlineGame g(Backend::Memory);
            ASSERT_TRUE(g.started);
            int written = 0;
            Forge(g, k.offer, &written);
            ASSERT_TRUE(g.RunUntil([&] { return written == 1; }, 1.0, false));
            if (realOfferBehind) {
                g.peer->Create(0);
                ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
            }
            g.PressOnline();
            if (realOfferBehind) {
                // A start message reaching the peer shows the game joined the peer's room as
                // joiner.
                ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('S').size() == 1; }, 1.0, false));
                EXPECT_FALSE(g.controller().bCreator);
            } else {
                ASSERT_TRUE(
                    g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 1.0, false));
                EXPECT_TRUE(g.controller().bCreator) << "a room of its own, not given up";
            }
            EXPECT_EQ(g.State(), OnlineState::Searching);
            EXPECT_TRUE(g.game().g_bAutoMatching);
        }
    }
}

// An offer spoiled between the search's read and its claim is passed over
// too, without the retry a lost claim takes.
TEST(Matchmaking, AnOfferSpoiledUnderTheClaimGivesWayToTheNextOne) {
    // Two real offers are open on channel 0. The hook spoils only the first, with a text status,
    // and the spoiled flag keeps it away from the claim on the second. A spoiled offer does not
    // count as a lost claim, so iRetryCount stays 0 and the first peer receives nothing.
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ScriptedPeer first(*g.peerDb);
    first.Create(0);
    ASSERT_TRUE(g.RunUntil([&] { return first.published; }, 1.0, false));
    g.peer->Create(0);
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
    bool spoiled = false;
    static_cast<db::MemoryDatabase&>(*g.gameDb).SetBeforeCommit([&] {
        if (!spoiled) {
            spoiled = true;
            g.peerDb->Reference("Waiting/" + first.waitKey + "/status")
                .SetValue(db::DbValue::String("0"));
        }
    });
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('S').size() == 1; }, 1.0, false));
    EXPECT_EQ(g.controller().iRetryCount, 0);
    EXPECT_TRUE(first.received.empty());
}

// A listed offer that fails when the game reads or claims it gives way to
// the next: the game joins a real creator listed after it, rather than
// giving up or reading the list again without end.
TEST(Matchmaking, AnOfferThatFailsGivesWayToARealCreatorListedAfterIt) {
    // Each case spoils a decoy offer published before the real peer's, on the game's own channel.
    // Server cases write raw into the offer's record, and memory cases fail or delete it during
    // the claim. The game must then join the real peer, send the decoy nothing, and log one of the
    // passedOver lines.
    struct Case {
        const char* what;
        Backend backend;
        std::function<void(OnlineGame&, const ScriptedPeer& decoy)> spoil;
    };
    // The claim failed, or the offer's read did (damaged, or cut off).
    const char* const passedOver[] = {"online: claiming an offer failed", "database: left out",
                                      "database: reading Waiting/"};
    // RecordKey builds the server key of the decoy's offer record under the "vk" prefix, so raw
    // commands change the very record the game reads.
    const auto offerKey = [](const ScriptedPeer& decoy) {
        return db::redis::RecordKey("vk", "Waiting", decoy.waitKey);
    };
    const Case cases[] = {
        {"damaged: a field no offer holds", Backend::Redis,
         [&](OnlineGame& g, const ScriptedPeer& decoy) {
             EXPECT_EQ(g.RunAsPlayer({"HSET", offerKey(decoy), "x", "i1"}), "1");
         }},
        {"cut off: the claim's answer passes the output limit", Backend::Redis,
         [&](OnlineGame& g, const ScriptedPeer& decoy) {
             // Twenty fields of over a megabyte each under status/ make the claim's answer exceed
             // the server's output limit.
             for (int i = 0; i < 20; ++i) {
                 EXPECT_EQ(g.RunAsPlayer({"HSET", offerKey(decoy), "status/" + std::to_string(i),
                                          "s" + std::string(1000000, 'x')}),
                           "1");
             }
         }},
        {"cut off: its read's answer passes the output limit", Backend::Redis,
         [&](OnlineGame& g, const ScriptedPeer& decoy) {
             // 10,000 fields of 2,049 bytes, 20 MB, each of a size a read answers.
             for (int i = 0; i < 10; ++i) {
                 std::vector<std::string> fields = {"HSET", offerKey(decoy)};
                 for (int j = 0; j < 1000; ++j) {
                     fields.insert(fields.end(), {"x/" + std::to_string(i * 1000 + j),
                                                  "s" + std::string(2048, 'x')});
                 }
                 // Each HSET answers with the number of fields it added, 1000 per batch.
                 EXPECT_EQ(g.RunAsPlayer(fields), "1000");
             }
         }},
        {"refused: the claim fails", Backend::Memory,
         [](OnlineGame& g, const ScriptedPeer&) {
             static_cast<db::MemoryDatabase&>(*g.gameDb).FailNext(db::MemoryOperation::Transaction);
         }},
        {"gone under the claim", Backend::Memory,
         [](OnlineGame& g, const ScriptedPeer& decoy) {
             static_cast<db::MemoryDatabase&>(*g.gameDb).SetBeforeCommit(
                 [&g, &decoy] { g.peerDb->Reference("Waiting/" + decoy.waitKey).RemoveValue(); });
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OnlineGame g(k.backend, /*layoutRules=*/true);
        ASSERT_TRUE(g.started);
        // The channel comes from the profile, so the decoy and the peer both sit on the channel
        // the game searches.
        const int channel = QuickMatchChannel(g_Profile.iRating, g_Profile.bRightDriver);
        ScriptedPeer decoy(*g.peerDb);
        decoy.Create(channel);
        ASSERT_TRUE(g.RunUntil([&] { return decoy.published; }, 2.0, false));
        k.spoil(g, decoy);
        g.peer->Create(channel);
        ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 2.0, false));
        // Capture starts only at the press, so only lines of this search are checked.
        LogCapture log;
        g.PressOnline();
        // Waiting for both the start at the peer and a room on the controller makes sure the join
        // finished on both sides.
        ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('S').size() == 1 && g.controller()._room; },
                               2.0, false));
        EXPECT_FALSE(g.controller().bCreator);
        EXPECT_EQ(std::string(g.controller().strLastGamingRoom), g.peer->roomKey);
        EXPECT_TRUE(decoy.received.empty());
        EXPECT_TRUE(std::any_of(std::begin(passedOver), std::end(passedOver),
                                [&](const char* line) { return log.Contains(line); }));
    }
}

// A flood of forged offers ahead of a real one: one search reads on through
// the list, meets the real offer, and logs a line for the lot.
TEST(Matchmaking, AFloodOfForgedOffersNeitherHidesARealOneNorFloodsTheLog) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    // 3000 offers with a text status are each passed over. The log may still hold at most three
    // lines, and the last one is printed if that bound fails.
    constexpr int kForged = 3000;
    int written = 0;
    for (int i = 0; i < kForged; ++i) {
        Forge(g, Offer(db::DbValue::Integer(0), db::DbValue::String("0")), &written);
    }
    ASSERT_TRUE(g.RunUntil([&] { return written == kForged; }, 1.0, false));
    g.peer->Create(0);
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
    LogCapture log;
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('S').size() == 1; }, 2.0, false));
    EXPECT_LE(log.lines.size(), 3u) << (log.lines.empty() ? "" : log.lines.back());
}

// A search reads the list of offers page after page, and opens a room of
// its own once it has read for 10 s, however long the list: offers of
// other channels fill some 600 pages before one of its own.
TEST(Matchmaking, ASearchReadsOnForTenSecondsAtMostThenOpensARoom) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    const int channel = QuickMatchChannel(g_Profile.iRating, g_Profile.bRightDriver);
    // 640 pages of open offers on channel + 100, which this search never wants, are listed ahead
    // of the peer's real offer.
    constexpr int kOthers = 640 * db::kMaxListPage;
    int written = 0;
    for (int i = 0; i < kOthers; ++i) {
        Forge(g, Offer(db::DbValue::Integer(channel + 100), db::DbValue::Integer(0)), &written);
    }
    ASSERT_TRUE(g.RunUntil([&] { return written == kOthers; }, 1.0, false));
    g.peer->Create(channel);
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
    LogCapture log;
    const double pressed = sys::MonotonicTime();
    g.PressOnline();
    // Allowing 12 s leaves room above the 10 s read limit.
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 12.0, false));
    // The room must not open before kMaxOfferReadSeconds have passed, and the peer behind the
    // pages must receive nothing, since the search stopped short of it.
    EXPECT_GE(sys::MonotonicTime() - pressed, OnlineMatch::kMaxOfferReadSeconds);
    EXPECT_TRUE(g.controller().bCreator);
    EXPECT_TRUE(g.peer->received.empty());
    EXPECT_TRUE(log.Contains("online: stopped reading the offers after 10 s; opening a room"));
}

// Two racers' room offered again behind their backs: a player's raw HDEL
// takes the room's first offer off the list kept beside the index, and a
// new offer for the running room is listed. A game that claims it is
// refused by the room itself, searches on and opens a room of its own; when
// it gives up waiting it leaves only that one, so the racers' room is never
// touched and neither racer sees the other leave (each would count a win).
class RunningMatch : public ::testing::TestWithParam<Backend> {};

// Once the joiner's version reply reaches the creator, the match is running and Waiting is empty.
// Only then is an offer for the same room listed again.
TEST_P(RunningMatch, AnOfferForgedForItNeverBringsAThirdGameIn) {
    OnlineGame g(GetParam(), /*layoutRules=*/true);
    ASSERT_TRUE(g.started);
    const int channel = QuickMatchChannel(g_Profile.iRating, g_Profile.bRightDriver);
    ScriptedPeer creator(*g.peerDb);
    ScriptedPeer joiner(*g.peerDb);
    creator.Create(channel);
    ASSERT_TRUE(g.RunUntil([&] { return creator.published; }, 2.0, false));
    joiner.Join(channel);
    ASSERT_TRUE(g.RunUntil([&] { return creator.Got('R').size() == 1; }, 2.0, false));
    ASSERT_TRUE(g.Read("Waiting").IsNull());

    // HDEL answers 1 when the room's entry was there. The new offer is written with MakeOffer like
    // a real one, and forged turns true only when that write succeeds.
    EXPECT_EQ(g.RunAsPlayer({"HDEL", "vk:{Waiting}:rooms", creator.roomKey}), "1");
    bool forged = false;
    g.peerDb->Reference("Waiting").ChildByAutoId().SetValue(
        MakeOffer(channel, creator.roomKey), [&](const db::MaybeError& error) { forged = !error; });
    ASSERT_TRUE(g.RunUntil([&] { return forged; }, 2.0, false));
    ASSERT_FALSE(g.Read("Waiting").IsNull());

    // The game must end up as creator of a room whose key differs from the racers' room.
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 2.0, false));
    EXPECT_TRUE(g.controller().bCreator);
    EXPECT_NE(std::string(g.controller().strLastGamingRoom), creator.roomKey);
    // The 40 s of matchmaking are up: the next poll leaves.
    g.game().g_fSandWatchTime = 41.0f;
    ASSERT_TRUE(g.RunUntil([&] { return !g.game().g_bAutoMatching; }, 1.0, false));
    // Only the game's own room is removed. The racers' room keeps its Live entry, receivedWhenGone
    // stays -1 for both racers, and the creator has received only the joiner's start.
    ASSERT_TRUE(g.Gone("Gaming/" + std::string(g.controller().strLastGamingRoom)));
    EXPECT_FALSE(g.Read("Gaming/" + creator.roomKey + "/Live").IsNull());
    EXPECT_EQ(creator.receivedWhenGone, -1);
    EXPECT_EQ(joiner.receivedWhenGone, -1);
    EXPECT_EQ(creator.Got('S').size(), 1u);
}

// Runs the test once on a single server and once on a cluster, each named by BackendName.
INSTANTIATE_TEST_SUITE_P(Servers, RunningMatch, ::testing::Values(Backend::Redis, Backend::Cluster),
                         BackendName);

// A player may fill the list of offers raw with junk of any size: the
// game's search is not cut off at its output limit and joins the offer.
TEST(Matchmaking, JunkInTheListOfOffersNeitherCutsTheSearchOffNorHidesAnOffer) {
    OnlineGame g(Backend::Redis);
    ASSERT_TRUE(g.started);
    // Twenty members of over a megabyte each go raw into the Waiting index, all with score 0. The
    // peer's offer is created after them and must still be found and joined.
    const std::string index = db::redis::IndexKey("vk", "Waiting");
    const std::string big(1000000, 'j');
    for (int i = 0; i < 20; ++i) {
        g.redis()->Run({"ZADD", index, "0", "S" + std::to_string(i) + big});
    }
    g.peer->Create(0);
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('S').size() == 1; }, 2.0, false));
}

// A rating of 0 maps to channel 0, and 1500 to channel 2. The peer leaves after its version reply
// arrives. On channel 0 the game opens its own room and searches on; on channel 2 it leaves
// matchmaking and clears Waiting. g_fSandWatchTime is reset so the matchmaking time limit plays no
// part.
TEST(Matchmaking, OpponentLeavingWhileMatchingRestartsOnlyOnChannelZero) {
    for (const int32_t rating : {0, 1500}) {
        SCOPED_TRACE(rating);
        OnlineGame g(Backend::Memory);
        ASSERT_TRUE(g.started);
        g_Profile.iRating = rating;
        const int channel = QuickMatchChannel(rating, false);
        g.peer->Create(channel);
        ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
        g.game().g_fSandWatchTime = 0.0f;
        g.PressOnline();
        ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('R').size() == 1; }, 1.0, false));
        g.peer->Leave();
        if (channel == 0) {
            ASSERT_TRUE(
                g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 1.0, false));
            EXPECT_EQ(g.State(), OnlineState::Searching);
            EXPECT_TRUE(g.controller().bCreator);
        } else {
            ASSERT_TRUE(g.RunUntil([&] { return g.State() == OnlineState::Idle; }, 1.0, false));
            EXPECT_FALSE(g.game().g_bAutoMatching);
            g.Run(0.2, false);
            EXPECT_TRUE(g.Gone("Waiting"));
        }
    }
}

// Setting g_bShowVideo and calling checkAd leaves the match during the countdown. The result is a
// loss at once and the state is Idle, yet the peer still receives "O N" and the room is removed.
TEST(Matchmaking, LeavingDuringTheCountdownSendsALossBeforeTheRoomGoes) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(false));
    const std::string room = "Gaming/" + g.peer->roomKey;
    g.game().g_bShowVideo = true;
    g.controller().checkAd();
    EXPECT_EQ(g.game().g_iGameMode, GameMode::OnlineResult);
    EXPECT_FALSE(g.game().result.bWon);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    ASSERT_TRUE(g.RunUntil([&] { return !g.peer->Got('O').empty(); }, 1.0, false));
    EXPECT_EQ(g.peer->Got('O')[0], "O N");
    EXPECT_TRUE(g.Gone(room));
}

// Three other players' rooms, on channels 500 to 502, give the administrator something to clear.
TEST(Matchmaking, ChannelDialogAcceptsOnlyThreeDigitChannelsAndTheAdministratorsCommand) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    // Three rooms of others, then an administrator clears the first two.
    std::vector<std::string> rooms;
    std::vector<std::unique_ptr<ScriptedPeer>> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_unique<ScriptedPeer>(*g.peerDb));
        others.back()->Create(500 + i);
        ASSERT_TRUE(g.RunUntil([&] { return others.back()->published; }, 1.0, false));
        rooms.push_back(others.back()->roomKey);
    }
    // Loosely written numbers, and counts out of range, clear nothing.
    for (const char* text : {"1000", "12a", " 12", "+12", "0150", "", "0", "-5", "1e2"}) {
        // Each of these texts must leave the game Idle, starting no search and removing no room.
        g.match->ChannelDialogOkHandler(text);
        EXPECT_EQ(g.State(), OnlineState::Idle) << text;
    }
    g.Run(0.1, false);
    EXPECT_EQ(g.Read("Gaming").children().size(), 3u);
    // From the administrator, "2" removes two rooms.
    g.match->ChannelDialogOkHandler("2");
    ASSERT_TRUE(g.RunUntil([&] { return g.Read("Gaming").children().size() == 1u; }, 1.0, false));
    EXPECT_FALSE(g.Read("Gaming/" + rooms[2]).IsNull()) << "the rooms go in key order";
    EXPECT_EQ(g.Read("Waiting").children().size(), 3u) << "offers are left alone";

    // Not the administrator: the same text does nothing.
    OnlineGame other(Backend::Memory);
    ASSERT_TRUE(other.started);
    // The fixture's network still reports the administrator's id. The refusals below show that the
    // check uses the id given to this OnlineMatch, "G:0000000002", not the network's.
    auto* network =
        static_cast<RecordingGameNetwork*>(other.controller().services.gameNetwork.get());
    ASSERT_EQ(network->playerID(), OnlineGame::kAdministrator);
    OnlineMatch stranger(other.controller(), "G:0000000002");
    ScriptedPeer somebody(*other.peerDb);
    somebody.Create(500);
    ASSERT_TRUE(other.RunUntil([&] { return somebody.published; }, 1.0, false));
    stranger.ChannelDialogOkHandler("5");
    stranger.ChannelDialogOkHandler("099");
    other.Run(0.2, false);
    EXPECT_EQ(other.Read("Gaming").children().size(), 1u);
    // A typed channel starts a friendly search.
    stranger.ChannelDialogOkHandler("500");
    EXPECT_TRUE(other.game().bFriendlyMatch);
    EXPECT_EQ(other.controller().iChannel, 500);
    // leaveRoom ends the stranger's friendly search before the test's games are torn down.
    stranger.leaveRoom();
}

// An "O N" during the countdown is ignored. The move with time 0.5 takes the game to Driving, and
// an "O N" after that counts as the peer's failure: a win for the player and the state Over.
TEST(MatchEnd, APeersFailureWinsWhileDrivingAndIsIgnoredInTheCountdown) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(false));
    CGame& game = g.game();
    g.peer->Send("O N");
    g.Run(0.2);
    EXPECT_EQ(g.State(), OnlineState::Racing) << "the countdown ignores an end";
    g.peer->Send("U 0.500000 0 0 0 0 0 0");
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 1.0));
    g.peer->Send("O N");
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::OnlineResult; }, 1.0));
    EXPECT_TRUE(game.result.bWon);
    EXPECT_EQ(g.State(), OnlineState::Over);
}

// With bDisconnectedOnGame set, onDisconnected counts the silence against the player. The result
// is a loss at once and the state Idle, and "O N" still reaches the peer.
TEST(MatchEnd, SilenceLosesForAPlayerWhoseOwnConnectionDropped) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(false));
    g.controller().bDisconnectedOnGame = true;
    g.match->onDisconnected();
    EXPECT_EQ(g.game().g_iGameMode, GameMode::OnlineResult);
    EXPECT_FALSE(g.game().result.bWon);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    ASSERT_TRUE(g.RunUntil([&] { return !g.peer->Got('O').empty(); }, 1.0, false));
    EXPECT_EQ(g.peer->Got('O')[0], "O N");
}
