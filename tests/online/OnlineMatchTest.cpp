#include <gtest/gtest.h>

#include "engine/system/Random.h"
#include "engine/world/PlayerProfile.h"
#include "tests/online/OnlineFixture.h"

using namespace online;

namespace {

class OnlineMatchTest : public ::testing::TestWithParam<Backend> {};

// A "U" of the peer at the given position, driving for `time` seconds.
std::string Move(float time, float x, float y) {
    const float values[kMoveValues] = {time, 10.0f, x, y, 1.0f, 2.0f, 90.0f};
    return FormatMove(values);
}

}  // namespace

TEST_P(OnlineMatchTest, JoinerPlaysTheWholeMatchWithARematchAndWinsWhenThePeerLeaves) {
    OnlineGame g(GetParam());
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(false));
    velkuranoViewController& c = g.controller();
    CGame& game = g.game();
    EXPECT_FALSE(c.bCreator);
    EXPECT_EQ(g.peer->received[0], "S");
    EXPECT_EQ(g.peer->received[1], "R 69");
    EXPECT_EQ(g.State(), OnlineState::Racing);
    EXPECT_EQ(game.map.opponent.iRating, 1200);
    EXPECT_EQ(game.map.opponent.m_type, 3);
    EXPECT_EQ(game.map.opponent.iCountry, 5);
    EXPECT_STREQ(game.map.opponent.cName, "Peer Name");
    // The joined offer is gone; the room stays while both are in it.
    EXPECT_TRUE(g.Gone("Waiting"));
    EXPECT_FALSE(g.Read("Gaming/" + g.peer->roomKey + "/Live").IsNull());
    ASSERT_EQ(g.peer->Got('P').size(), 1u);
    EXPECT_EQ(g.peer->Got('P')[0].rfind("P 0 ", 0), 0u) << g.peer->Got('P')[0];

    // The peer already drives: the countdown ends at once.
    g.peer->Send(Move(0.5f, 0.0f, 0.0f));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 1.0));
    g.peer->Send(Move(1.5f, 123.5f, -45.25f));
    // The engine carries the opponent on by its velocity between messages.
    ASSERT_TRUE(g.RunUntil([&] { return game.map.opponent.v.x == 1.0f; }, 1.0));
    EXPECT_NEAR(game.map.opponent.m_cx, 123.5f, 0.1f);
    EXPECT_NEAR(game.map.opponent.m_cy, -45.25f, 0.1f);
    EXPECT_EQ(game.map.opponent.v.y, 2.0f);
    EXPECT_EQ(game.map.opponent.fTravelTime, 1.5f);
    // This side reports its own moves at every poll.
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('U').size() >= 2; }, 1.0));
    MatchMessage move;
    const char* why = "";
    ASSERT_TRUE(ParseMatchMessage(g.peer->Got('U').back(), &move, &why));
    EXPECT_EQ(move.fieldCount, 8);

    // The peer finishes first: this side loses.
    g.peer->Send("O Y");
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::OnlineResult; }, 1.0));
    EXPECT_EQ(g.State(), OnlineState::Over);
    EXPECT_FALSE(game.result.bWon);
    EXPECT_FALSE(game.map.driver.bVisible);

    // Rematch: this side asks, the peer agrees, the creator's round arrives.
    game.g_iInfoToSend = 3;
    g.Frame();
    EXPECT_EQ(g.State(), OnlineState::RematchAsked);
    game.g_iInfoToSend = 3;
    g.Frame();
    g.Run(0.2);
    EXPECT_EQ(g.peer->Got('A').size(), 1u) << "a second tap sends nothing";
    g.peer->Send("A 5 1300");
    ASSERT_TRUE(g.RunUntil([&] { return g.State() == OnlineState::Ready; }, 1.0));
    EXPECT_EQ(game.map.opponent.m_type, 5);
    EXPECT_EQ(game.map.opponent.iRating, 1300);
    RoundInfo next;
    next.iMissionType = MissionType::Drift;
    next.Generate();
    g.peer->Send(FormatGameBegin(next));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Countdown; }, 1.0));
    EXPECT_EQ(game.map.g_iMissionType, MissionType::Drift);

    // The peer leaves mid-round: this side wins and the match is over.
    g.peer->Leave();
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::OnlineResult; }, 1.0));
    EXPECT_TRUE(game.result.bWon);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    EXPECT_FALSE(c._room);
    EXPECT_FALSE(c.mMultiPlayer);
}

TEST_P(OnlineMatchTest, CreatorSendsTheRoundAndItsOwnEndAndIgnoresALateEnd) {
    OnlineGame g(GetParam());
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(true));
    CGame& game = g.game();
    EXPECT_TRUE(g.controller().bCreator);
    EXPECT_TRUE(g.Gone("Waiting")) << "the joiner took the offer";
    const std::vector<std::string> rounds = g.peer->Got('I');
    ASSERT_EQ(rounds.size(), 1u);
    MatchMessage begin;
    const char* why = "";
    ASSERT_TRUE(ParseMatchMessage(rounds[0], &begin, &why)) << why;
    EXPECT_EQ(begin.fieldCount, 62);
    EXPECT_EQ(begin.info.iMissionType, game.map.infoOnline.iMissionType);
    EXPECT_EQ(0, memcmp(begin.info.aicar, game.map.infoOnline.aicar, sizeof begin.info.aicar));
    EXPECT_EQ(g.peer->Got('R'), std::vector<std::string>{"R 69"});

    // This side's round ends in the engine: "O Y" goes out at that frame.
    g.peer->Send(Move(0.5f, 0.0f, 0.0f));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 1.0));
    game.FinishOnlineRound(0);
    game.g_iInfoToSend = 1;
    g.Frame();
    EXPECT_EQ(g.State(), OnlineState::Over);
    ASSERT_TRUE(g.RunUntil([&] { return !g.peer->Got('O').empty(); }, 1.0));
    EXPECT_EQ(g.peer->Got('O')[0], "O Y");
    // The peer's own end arrives after this side left Driving: nothing changes.
    g.peer->Send("O Y");
    g.Run(0.3);
    EXPECT_TRUE(game.result.bWon);
    EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);

    // Both ask for a rematch at once: only the creator sends the next round.
    game.g_iInfoToSend = 3;
    g.Frame();
    g.peer->Send("A 2 900");
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('I').size() == 2; }, 1.0));
    EXPECT_EQ(g.State(), OnlineState::Racing);
}

// The round, the version and the rematch act whatever the match state; only
// the screen decides for the moves and the end.
TEST(OnlineMatchStates, EachLetterActsInTheStatesItIsGiven) {
    enum class Then { Races, Ready, LeavesForAnUpdate };
    struct Case {
        const char* what;
        // The joiner's state when the messages arrive: racing, on the result
        // (Over), or asking for a rematch there.
        int state;
        std::vector<std::string> messages;
        Then then;
    };
    RoundInfo round;
    round.iMissionType = MissionType::Highway;
    round.Generate();
    const std::string begin = FormatGameBegin(round);
    const std::vector<Case> cases = {
        {"round on the result", OnlineState::Over, {begin}, Then::Races},
        {"round while asking for a rematch", OnlineState::RematchAsked, {begin}, Then::Races},
        {"the creator's late end, then its round",
         OnlineState::RematchAsked,
         {"O N", begin},
         Then::Races},
        {"version while asking for a rematch", OnlineState::RematchAsked, {"R 69"}, Then::Ready},
        {"newer version while racing", OnlineState::Racing, {"R 70"}, Then::LeavesForAnUpdate},
        {"newer version on the result", OnlineState::Over, {"R 70"}, Then::LeavesForAnUpdate},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OnlineGame g(Backend::Memory);
        ASSERT_TRUE(g.started);
        ASSERT_TRUE(g.StartDrivingAsJoiner());
        CGame& game = g.game();
        if (k.state != OnlineState::Racing) {
            game.FinishOnlineRound(0);
            game.g_iInfoToSend = 1;
            g.Frame();
            ASSERT_EQ(game.g_iGameMode, GameMode::OnlineResult);
        }
        if (k.state == OnlineState::RematchAsked) {
            game.g_iInfoToSend = 3;
            g.Frame();
        }
        ASSERT_EQ(g.State(), k.state);
        const size_t profiles = g.peer->Got('P').size();
        for (const std::string& m : k.messages) {
            g.peer->Send(m);
        }
        g.Run(0.5);
        switch (k.then) {
            case Then::Races:
                EXPECT_EQ(g.State(), OnlineState::Racing);
                EXPECT_EQ(game.map.g_iMissionType, MissionType::Highway);
                EXPECT_TRUE(game.g_iGameMode == GameMode::Countdown ||
                            game.g_iGameMode == GameMode::Driving);
                break;
            case Then::Ready:
                EXPECT_EQ(g.State(), OnlineState::Ready);
                EXPECT_EQ(g.peer->Got('P').size(), profiles + 1);
                break;
            case Then::LeavesForAnUpdate:
                EXPECT_EQ(g.State(), OnlineState::Idle);
                EXPECT_FALSE(g.controller()._room);
                EXPECT_EQ(g.shell->events.Count("dialogUpdate"), 1);
                EXPECT_TRUE(g.Gone("Gaming/" + g.peer->roomKey));
                break;
        }
    }
}

// A peer's end that reaches this side in its countdown: the peer's win (its
// own finish, or its win on this side's silence) is this side's loss, so one
// race never gives both a win; a peer that failed or left is settled when
// its room goes.
TEST(OnlineMatchStates, APeersWinInTheCountdownIsALossHere) {
    struct Case {
        const char* end;
        bool lost;
    };
    for (const Case& k : {Case{"O Y", true}, Case{"O N", false}}) {
        SCOPED_TRACE(k.end);
        OnlineGame g(Backend::Memory);
        ASSERT_TRUE(g.started);
        ASSERT_TRUE(g.StartMatch(false));
        CGame& game = g.game();
        const PlayerProfile before = g_Profile;
        g.peer->Send(k.end);
        g.Run(0.3);
        if (k.lost) {
            EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
            EXPECT_FALSE(game.result.bWon);
            EXPECT_FALSE(game.map.driver.bVisible);
            EXPECT_EQ(g.State(), OnlineState::Over);
            EXPECT_EQ(g_Profile.iLose, before.iLose + 1);
            EXPECT_EQ(g_Profile.iWin, before.iWin);
            EXPECT_TRUE(g.peer->Got('O').empty()) << "the peer's end needs no answer";
        } else {
            EXPECT_EQ(game.g_iGameMode, GameMode::Countdown);
            EXPECT_EQ(g.State(), OnlineState::Racing);
            EXPECT_EQ(g_Profile.iLose, before.iLose);
        }
    }
}

// Who left a room that vanished while this device was offline cannot be
// told: the round then counts for nothing. A connection that comes back to
// the room still there changes nothing.
TEST(OnlineMatchConnection, ARoomLostWhileOfflineEndsTheRaceWithoutAResult) {
    struct Case {
        const char* what;
        bool roomGoneWhileOffline;
    };
    for (const Case& k : {Case{"the room vanishes while offline", true},
                          Case{"back to the room, then the peer leaves", false}}) {
        SCOPED_TRACE(k.what);
        OnlineGame g(Backend::Memory);
        ASSERT_TRUE(g.started);
        ASSERT_TRUE(g.StartDrivingAsJoiner());
        CGame& game = g.game();
        const PlayerProfile before = g_Profile;

        g.GameOffline(true);
        g.Run(0.5);
        if (k.roomGoneWhileOffline) {
            g.peer->Leave();
        }
        g.Run(0.5);
        g.GameOffline(false);
        g.Run(0.5);
        if (!k.roomGoneWhileOffline) {
            EXPECT_EQ(game.g_iGameMode, GameMode::Driving) << "the race goes on";
            g.peer->Leave();
            g.Run(0.5);
        }

        EXPECT_EQ(g.State(), OnlineState::Idle);
        EXPECT_FALSE(g.controller()._room);
        if (k.roomGoneWhileOffline) {
            EXPECT_EQ(game.g_iGameMode, GameMode::MainMenu);
            EXPECT_FALSE(game.map.g_bOnlineMode);
            EXPECT_EQ(g_Profile.iRating, before.iRating);
            EXPECT_EQ(g_Profile.iWin, before.iWin);
            EXPECT_EQ(g_Profile.iLose, before.iLose);
            EXPECT_EQ(g_Profile.iGold, before.iGold);
            EXPECT_EQ(g_Profile.iCoin, before.iCoin);
            EXPECT_EQ(g.shell->events.Count("alert Connection lost"), 1);
            EXPECT_TRUE(g.peer->Got('O').empty()) << "no end is sent into a lost room";
        } else {
            EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
            EXPECT_TRUE(game.result.bWon);
            EXPECT_EQ(g_Profile.iWin, before.iWin + 1);
            EXPECT_EQ(g.shell->events.Count("alert Connection lost"), 0);
        }
    }
}

// The real thing: the server dies mid-race and comes back empty.
TEST(OnlineMatchConnection, AServerRestartedMidRaceCountsNoWin) {
    OnlineGame g(Backend::Redis);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartDrivingAsJoiner());
    CGame& game = g.game();
    const PlayerProfile before = g_Profile;
    g.redis()->Stop();
    g.Run(0.3);
    ASSERT_TRUE(g.redis()->Start());
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode != GameMode::Driving; }, 10.0));
    EXPECT_EQ(game.g_iGameMode, GameMode::MainMenu);
    EXPECT_EQ(g_Profile.iWin, before.iWin);
    EXPECT_EQ(g_Profile.iRating, before.iRating);
    EXPECT_EQ(g.shell->events.Count("alert Connection lost"), 1);
    EXPECT_EQ(g.State(), OnlineState::Idle);
}

TEST_P(OnlineMatchTest, VersionHandshake) {
    struct Case {
        int version;
        int state;
        bool inRoom;
        int updatePrompts;
    };
    for (const Case& k :
         {Case{68, OnlineState::Searching, true, 0}, Case{69, OnlineState::Ready, true, 0},
          Case{70, OnlineState::Idle, false, 1}}) {
        SCOPED_TRACE(k.version);
        OnlineGame g(GetParam());
        ASSERT_TRUE(g.started);
        g.PressOnline();
        ASSERT_TRUE(g.RunUntil([&] { return !g.Read("Waiting").IsNull(); }, 2.0, false));
        g.peer->Join(0, k.version);
        ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('R').size() == 1; }, 2.0, false));
        g.Run(0.3, false);
        EXPECT_EQ(g.State(), k.state);
        EXPECT_EQ(static_cast<bool>(g.controller()._room), k.inRoom);
        EXPECT_EQ(g.shell->events.Count("dialogUpdate"), k.updatePrompts);
        EXPECT_EQ(g.peer->Got('P').size(), k.version == 69 ? 1u : 0u);
        if (k.version == 69) {
            EXPECT_EQ(g.shell->events.Count("logEvent select_content channel100 2"), 1);
        }
        if (!k.inRoom) {
            EXPECT_TRUE(g.Gone("Gaming/" + g.peer->roomKey));
        }
    }
}

// Moves the clock to `ms` on the span clock, with a poll halfway: this
// device keeps polling while it hears nothing.
void PollUntil(OnlineGame& g, double ms) {
    velkuranoViewController& c = g.controller();
    sys::AdvanceVirtualClock(((ms + c.curSpanTime) / 2.0) / 1000.0 - sys::MonotonicTime());
    c.checkAd();
    g.Settle();
    sys::AdvanceVirtualClock(ms / 1000.0 - sys::MonotonicTime());
}

TEST_P(OnlineMatchTest, SilenceOfMoreThanTwelveSecondsEndsTheRaceAsAWin) {
    OnlineGame g(GetParam());
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartMatch(false));
    CGame& game = g.game();
    velkuranoViewController& c = g.controller();
    g.peer->Send(Move(0.5f, 0.0f, 0.0f));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 1.0));
    // Polls by hand from here, with the clock moved to the edge.
    const int64_t lastHeard = c.lastPingReceivedTime;
    PollUntil(g, lastHeard + 12000 + 0.4);
    c.checkAd();
    g.Settle();
    EXPECT_EQ(c.curSpanTime - lastHeard, 12000);
    EXPECT_EQ(game.g_iGameMode, GameMode::Driving) << "12.0 s is not yet silence";
    sys::AdvanceVirtualClock(0.001);
    c.checkAd();
    EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
    EXPECT_TRUE(game.result.bWon);
    EXPECT_FALSE(game.result.bConnectionLost);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    EXPECT_TRUE(g.Gone("Gaming/" + g.peer->roomKey)) << "the room is left";
    // The silent side may only be stopped: on waking it reads its loss
    // before it finds the room gone.
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->receivedWhenGone >= 0; }, 1.0, false));
    ASSERT_EQ(g.peer->Got('O'), std::vector<std::string>{"O Y"});
    EXPECT_EQ(g.peer->received[g.peer->receivedWhenGone - 1], "O Y");
}

// The peer won on this game's silence while the game stood still: it wrote
// its win into the inbox (or, older, did not) and left. A game whose polls
// stood still past the silence limit (a stopped process or a suspended
// machine, seen on its clock) did not keep its own connection: whatever
// reaches it first on waking, its poll or the news of the room, the race is
// its loss, and it is told so instead of that the opponent left. A game that
// did not stand still reads the peer's win as a finish.
TEST_P(OnlineMatchTest, AGameThatStoodStillWhileThePeerWonLosesTheRace) {
    struct Case {
        const char* what;
        bool clockRan;
        bool peerSendsItsWin;
        bool pollFirst;
        bool toldConnectionLost;
    };
    const Case cases[] = {
        {"held up, the poll comes first", true, true, true, true},
        {"held up, the peer's win comes first", true, true, false, true},
        {"held up, an older peer only leaves, the poll comes first", true, false, true, true},
        {"held up, an older peer only leaves, the room's end comes first", true, false, false,
         true},
        {"no stand-still: the peer finished first and left", false, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OnlineGame g(GetParam());
        ASSERT_TRUE(g.started);
        ASSERT_TRUE(g.StartDrivingAsJoiner());
        CGame& game = g.game();
        const PlayerProfile before = g_Profile;
        if (k.clockRan) {
            sys::AdvanceVirtualClock(20.0);
        }
        if (k.peerSendsItsWin) {
            g.peer->Send("O Y");
        }
        g.peer->Leave();
        if (k.pollFirst) {
            g.Frame();
        } else {
            ASSERT_TRUE(g.SettleUntil([&] { return !g.controller()._room; }));
        }
        g.Run(0.5);
        EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
        EXPECT_FALSE(game.result.bWon);
        EXPECT_EQ(g_Profile.iWin, before.iWin);
        EXPECT_EQ(g_Profile.iLose, before.iLose + 1);
        EXPECT_LT(g_Profile.iRating, before.iRating);
        EXPECT_EQ(g.State(), OnlineState::Idle);
        EXPECT_EQ(game.result.bConnectionLost, k.toldConnectionLost);
        EXPECT_EQ(g.shell->events.Count("alert Connection lost"), k.toldConnectionLost ? 1 : 0);
        // The peer won: the screen shows it at 1200 plus its win.
        EXPECT_EQ(game.result.iLastOppRating, 1200);
        EXPECT_EQ(game.map.opponent.iRating, 1240);
    }
}

// A game that stood still past the silence limit may find on waking that its
// connection dropped meanwhile (a suspended machine). The drop is the
// stand-still's doing, not an outage that cost the peer its race too: the
// peer won, and the screen shows it so.
TEST(OnlineMatchConnection, ADropSeenOnWakingFromAStandStillIsTheStandStills) {
    OnlineGame g(Backend::Memory);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartDrivingAsJoiner());
    CGame& game = g.game();
    const PlayerProfile before = g_Profile;
    sys::AdvanceVirtualClock(20.0);
    g.GameOffline(true);
    // The news of the drop, then the first poll.
    g.SettleUntil([&] { return !g.controller()._room; }, 1.0);
    g.Frame();
    g.GameOffline(false);
    g.Run(0.5);
    EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
    EXPECT_FALSE(game.result.bWon);
    EXPECT_EQ(g_Profile.iLose, before.iLose + 1);
    EXPECT_TRUE(game.result.bConnectionLost);
    EXPECT_EQ(g.shell->events.Count("alert Connection lost"), 1);
    EXPECT_EQ(game.map.opponent.iRating, 1240) << "1200 plus the peer's win";
}

// The server is gone for longer than the silence limit: the race is lost,
// as for any player whose own connection dropped, and the player reads
// that, not that the opponent left.
TEST_P(OnlineMatchTest, AnOutageLongerThanTheSilenceLimitLosesUnderTheConnectionLostText) {
    OnlineGame g(GetParam());
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.StartDrivingAsJoiner());
    CGame& game = g.game();
    const PlayerProfile before = g_Profile;
    if (g.redis()) {
        g.redis()->Stop();
    } else {
        g.GameOffline(true);
    }
    ASSERT_TRUE(g.SettleUntil([&] { return g.controller().bDisconnectedOnGame; }));
    ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode != GameMode::Driving; }, 13.0));
    EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
    EXPECT_FALSE(game.result.bWon);
    EXPECT_EQ(g_Profile.iLose, before.iLose + 1);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    EXPECT_TRUE(game.result.bConnectionLost) << "the result screen does not blame the opponent";
    auto* alerts = static_cast<RecordingAlerts*>(g.controller().services.alerts.get());
    EXPECT_EQ(g.shell->events.Count("alert Connection lost"), 1);
    EXPECT_NE(alerts->last.message.find("counts as lost"), std::string::npos)
        << alerts->last.message;
    // The opponent, cut off from the same server, lost as well: the screen
    // shows its 1200 less its loss, not plus a win it never had.
    EXPECT_EQ(game.result.iLastOppRating, 1200);
    EXPECT_EQ(game.map.opponent.iRating, 1040);
    if (g.redis()) {
        ASSERT_TRUE(g.redis()->Start());
    } else {
        g.GameOffline(false);
    }
    g.Run(1.0);
    EXPECT_EQ(g.shell->events.Count("alert"), 1);
    EXPECT_EQ(g_Profile.iLose, before.iLose + 1);
}

// A seed whose first draw below 10 is (or is not) 0.
uint64_t SeedWhoseFirstRollIs(bool zero) {
    for (uint64_t seed = 1;; ++seed) {
        sys::SeedRandom(seed);
        if ((sys::arc4random_uniform(10) == 0) == zero) {
            return seed;
        }
    }
}

// From a stored rating of 3000 a silent opponent is, one time in ten, the
// player's own loss instead of a win.
TEST_P(OnlineMatchTest, SilenceAtARatingOfThreeThousandIsSometimesALoss) {
    for (const bool unlucky : {false, true}) {
        SCOPED_TRACE(unlucky ? "the one in ten" : "the other nine");
        OnlineGame g(GetParam());
        ASSERT_TRUE(g.started);
        g_Profile.iRating = 3000;
        ASSERT_TRUE(g.StartMatch(false));
        CGame& game = g.game();
        velkuranoViewController& c = g.controller();
        g.peer->Send(Move(0.5f, 0.0f, 0.0f));
        ASSERT_TRUE(g.RunUntil([&] { return game.g_iGameMode == GameMode::Driving; }, 1.0));
        // Half a millisecond past the limit: aimed at its edge, the clock's
        // sum can round down to 12000 ms, which is not yet silence.
        PollUntil(g, c.lastPingReceivedTime + 12001 + 0.5);
        // The roll is the first draw once the silence is seen.
        sys::SeedRandom(SeedWhoseFirstRollIs(unlucky));
        c.checkAd();
        g.Settle();
        EXPECT_EQ(game.g_iGameMode, GameMode::OnlineResult);
        EXPECT_EQ(game.result.bWon, !unlucky);
        EXPECT_EQ(g.State(), OnlineState::Idle);
    }
}

TEST_P(OnlineMatchTest, MatchmakingIsGivenUpAfterFortySecondsAndLeavesNothingBehind) {
    OnlineGame g(GetParam());
    ASSERT_TRUE(g.started);
    g.PressOnline();
    ASSERT_TRUE(g.RunUntil([&] { return g.controller()._roomWait != nullptr; }, 2.0, false));
    CGame& game = g.game();
    EXPECT_EQ(g.State(), OnlineState::Searching);
    EXPECT_TRUE(game.g_bAutoMatching);
    game.g_fSandWatchTime = 40.0f;
    g.controller().checkAd();
    EXPECT_TRUE(game.g_bAutoMatching) << "40 s exactly is still searching";
    game.g_fSandWatchTime = 40.05f;
    g.controller().checkAd();
    EXPECT_FALSE(game.g_bAutoMatching);
    EXPECT_EQ(g.State(), OnlineState::Idle);
    EXPECT_TRUE(g.Gone("Waiting"));
    EXPECT_TRUE(g.Gone("Gaming"));
}

TEST_P(OnlineMatchTest, FriendlyMatchOnATypedChannelFindsOnlyThatChannel) {
    OnlineGame g(GetParam());
    ASSERT_TRUE(g.started);
    ScriptedPeer other(*g.peerDb);
    other.Create(0);
    g.peer->Create(123);
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->published && other.published; }, 2.0, false));
    g.game().g_bInviteFriend = true;
    g.controller().checkAd();
    auto* alerts = static_cast<RecordingAlerts*>(g.controller().services.alerts.get());
    ASSERT_EQ(alerts->last.actions.size(), 2u);
    EXPECT_TRUE(alerts->last.hasTextField);
    EXPECT_TRUE(alerts->last.numberPad);
    alerts->last.actions[0].handler("123");
    ASSERT_TRUE(g.RunUntil([&] { return g.peer->Got('R').size() == 1; }, 2.0, false));
    EXPECT_TRUE(g.game().bFriendlyMatch);
    EXPECT_EQ(g.controller().iChannel, 123);
    EXPECT_TRUE(other.received.empty());
    EXPECT_EQ(g.Read("Waiting").children().size(), 1u) << "the channel 0 offer stays open";
}

INSTANTIATE_TEST_SUITE_P(Backends, OnlineMatchTest,
                         ::testing::Values(Backend::Memory, Backend::Redis), BackendName);
