#include <gtest/gtest.h>

#include "tests/online/OnlineFixture.h"

// Messages a forger (or a broken peer) writes into the game's inbox. Each is
// dropped or made harmless, and the match goes on: the next real message is
// still handled. Runs on the in-process database, which stores whatever it is
// given; the Redis server's layout already refuses some of these writes.

using namespace online;

namespace {

std::string Move(float time) {
    const float values[kMoveValues] = {time, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 45.0f};
    return FormatMove(values);
}

std::string Round(int mission, int turn, int lane, int fields = 62) {
    std::string text = "I " + std::to_string(mission);
    for (int i = 0; i < fields - 2; ++i) {
        text += " " + std::to_string(i < kRoundDirections ? turn : lane);
    }
    return text;
}

struct Forged {
    const char* what;
    // Empty: the peer's next counter.
    std::string key;
    db::DbValue value;
};

db::DbValue Text(std::string text) {
    return db::DbValue::String(std::move(text));
}

// Sends the forged entry, then a real message; true when that one was handled.
void SendForged(OnlineGame& g, const Forged& f) {
    if (f.key.empty()) {
        g.peer->SendAs(std::to_string(g.peer->counter++), f.value);
    } else {
        g.peer->SendAs(f.key, f.value);
    }
}

}  // namespace

TEST(ForgedMessages, WhileRacingEachIsDroppedAndTheRaceGoesOn) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(false));
    CGame& game = g.game();
    velkuranoViewController& c = g.controller();
    g.peer->Send(Move(0.5f));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 1.0));

    const std::string longText = "U 1 2 3 4 5 6 7" + std::string(kMaxMessageBytes, ' ');
    const std::vector<Forged> cases = {
        {"not a number", "", Text("U nan 1 2 3 4 5 6")},
        {"infinite", "", Text("U 1 2 inf 3 4 5 6")},
        {"far outside any round", "", Text("U 1 2 1e30 3 4 5 6")},
        {"beyond a float", "", Text("U 1 2 3 4 5 6 " + std::string(60, '9'))},
        {"too few fields while driving", "", Text("U 77 2")},
        {"longer than any message", "", Text(longText)},
        {"start to the joiner", "", Text("S")},
        {"round with a mission out of range", "", Text(Round(9, 0, 0))},
        {"short round", "", Text(Round(0, 0, 0, 61))},
        {"profile with a car out of range", "", Text("P 5 30 1 Forger")},
        {"rematch with a car out of range", "", Text("A 30 1000")},
        {"rematch with a negative car", "", Text("A -1 1000")},
        {"end without its field", "", Text("O")},
        {"unknown letter", "", Text("UU 1 2 3 4 5 6 7")},
        {"empty text", "", Text("")},
        {"a number, not a text", "", db::DbValue::Integer(5)},
        {"a node, not a text", "", db::DbValue::Node({{"U", Text(Move(1.0f))}})},
        {"key not a counter", "abc", Text(Move(91.0f))},
        {"negative key", "-1", Text(Move(92.0f))},
        {"key with a leading zero", "007", Text(Move(93.0f))},
        {"key far ahead", "900000", Text(Move(94.0f))},
    };
    const char* const name = "Peer Name";
    float probe = 100.0f;
    for (const Forged& f : cases) {
        SCOPED_TRACE(f.what);
        const int reads = c.iReadCount;
        const size_t sentR = g.peer->Got('R').size();
        SendForged(g, f);
        probe += 1.0f;
        g.peer->Send(Move(probe));
        ASSERT_TRUE(g.RunUntil([&] { return game.map.opponent.fTravelTime == probe; }, 1.0));
        EXPECT_EQ(game.g_iGameMode, GameMode::Driving);
        EXPECT_EQ(g.State(), OnlineState::Racing);
        EXPECT_TRUE(c._room && c.mMultiPlayer);
        EXPECT_STREQ(game.map.opponent.cName, name);
        EXPECT_EQ(game.map.opponent.m_type, 3);
        EXPECT_EQ(g.peer->Got('R').size(), sentR) << "no second version reply";
        EXPECT_TRUE(std::isfinite(game.map.opponent.m_cx));
        EXPECT_EQ(game.map.opponent.m_CarAngle, 45.0f);
        // Entries under keys that are not the next counter are not even read.
        EXPECT_EQ(c.iReadCount - reads, f.key.empty() ? 2 : 1);
    }

    // A counter already handled, written again, is not handled twice.
    const int last = g.peer->counter - 1;
    g.peer->SendAs(std::to_string(last), Text(Move(555.0f)));
    g.peer->Send(Move(556.0f));
    ASSERT_TRUE(g.RunUntil([&] { return game.map.opponent.fTravelTime == 556.0f; }, 1.0));
    g.Run(0.2);
    EXPECT_EQ(game.map.opponent.fTravelTime, 556.0f);
}

TEST(ForgedMessages, DuringTheHandshakeOutOfRangeMessagesAreDropped) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    g.peer->Create(0);
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->published; }, 1.0, false));
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('R').size() == 1; }, 1.0, false));
    CGame& game = g.game();

    g.peer->Send("R 69");
    ASSERT_TRUE(g.RunUntil([&] { return g.State() == OnlineState::Ready; }, 1.0, false));

    // No car outside the table.
    g.peer->Send("P 100 45 0 Bad car");
    g.Run(0.2, false);
    EXPECT_EQ(g.State(), OnlineState::Ready);
    EXPECT_STREQ(game.map.opponent.cName, "");

    // A profile with numbers far out of range and a name with control bytes,
    // longer than its buffer: clamped, cleaned and cut.
    const std::string name = "Na\x01me\x1b[2J" + std::string(300, 'x');
    g.peer->Send("P 99999999999 7 9999 " + name);
    ASSERT_TRUE(g.RunUntil([&] { return game.map.opponent.cName[0] != '\0'; }, 1.0, false));
    EXPECT_EQ(game.map.opponent.iRating, kMaxPeerRating);
    EXPECT_EQ(game.map.opponent.iCountry, 0);
    EXPECT_EQ(game.map.opponent.m_type, 7);
    EXPECT_EQ(strlen(game.map.opponent.cName), kMaxNameBytes);
    EXPECT_EQ(std::string(game.map.opponent.cName, 10), "Name[2Jxxx");

    // Rounds out of range, or short, start nothing; the real one does.
    for (const std::string& bad :
         {Round(9, 0, 0), Round(-1, 0, 0), Round(0, 4, 0), Round(0, 0, 3), Round(0, 0, 0, 61)}) {
        g.peer->Send(bad);
    }
    g.Run(0.3);
    EXPECT_EQ(g.State(), OnlineState::Ready);
    EXPECT_NE(game.g_iGameMode, GameMode::Countdown);
    g.peer->Send(Round(MissionType::Lane, 1, 2));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Countdown; }, 1.0));
    EXPECT_EQ(game.map.g_iMissionType, MissionType::Lane);
    EXPECT_EQ(game.map.infoOnline.aicar[39], 2);
}

TEST(ForgedMessages, OnlyTheJoinersStartOpensTheCreatorsRoom) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 1.0, false));
    // Someone writes into the creator's inbox before any joiner came.
    g.peer->creator = false;
    g.peer->roomKey = g.controller().strLastGamingRoom;
    g.peer->Send("R 69");
    g.peer->Send("U 1 2 3 4 5 6 7");
    g.Run(0.2, false);
    EXPECT_FALSE(g.controller().mMultiPlayer);
    EXPECT_EQ(g.State(), OnlineState::Searching);
}

// A player who drives an offline round while the search runs has a peer in
// the room before any online round: that peer's moves and ends leave the
// offline round alone.
TEST(ForgedMessages, MovesAndEndsLeaveAnOfflineRoundDrivenDuringTheSearchAlone) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    CGame& game = g.game();
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 1.0, false));
    auto tap = [&](int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        g_SpriteButtons.TouchBegan(b.fX, b.fY);
        g_SpriteButtons.TouchEnded(b.fX, b.fY);
        g.Frame();
    };
    tap(game.g_spStageStartIdx);
    ASSERT_EQ(game.g_iGameMode, GameMode::MissionSelect);
    tap(game.g_spRaceIdx);
    ASSERT_EQ(game.g_iGameMode, GameMode::Countdown);
    ASSERT_FALSE(game.map.g_bOnlineMode);
    g.peer->Join(0);
    ASSERT_TRUE(g.RunUntil([&] { return g.State() == OnlineState::Ready; }, 1.0));
    ASSERT_EQ(game.g_iGameMode, GameMode::Countdown);
    const float modeTime = game.g_fModeTime;
    g.peer->Send(Move(5.0f));
    g.Run(0.1);
    EXPECT_LT(game.g_fModeTime, modeTime + 0.2f) << "the offline countdown runs its course";
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 3.0));
    g.peer->Send("O Y");
    g.Run(0.2);
    EXPECT_EQ(game.g_iGameMode, GameMode::Driving);
    EXPECT_FALSE(game.map.g_bOnlineMode);
}
