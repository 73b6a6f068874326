/*
 * Checks the pure helpers behind online matches, with no database or game running. They cover the
 * text of each match message, and how ParseMatchMessage splits, classifies and bounds it. They
 * also cover the integer and name readers, the send throttle and inbox key order, room channels,
 * keys and paths, the choice and claim of a waiting offer, the channel dialog's reading and the
 * analytics texts. Each test calls a helper directly and compares its result with fixed values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "online/ChannelDialog.h"
#include "online/MatchAnalytics.h"
#include "online/MatchMessage.h"
#include "online/MatchSender.h"
#include "online/Rooms.h"

using namespace online;

// A round goes through a full round trip. FormatGameBegin writes the letter, the mission, then
// each direction and each traffic wave, 62 fields in all, and the parse gives back both arrays
// byte for byte. Moves print six decimals per value.
TEST(MatchMessage, TextsAreThoseThePeersExpect) {
    EXPECT_EQ(FormatStart(), "S");
    EXPECT_EQ(FormatVersion(kProtocolVersion), "R 69");
    EXPECT_EQ(FormatPing(), "T");
    EXPECT_EQ(FormatGameOver(true), "O Y");
    EXPECT_EQ(FormatGameOver(false), "O N");
    EXPECT_EQ(FormatRematch(3, -120), "A 3 -120");
    EXPECT_EQ(FormatProfile(1200, 4, 82, "Kim  Min"), "P 1200 4 82 Kim  Min");
    const float move[kMoveValues] = {1.5f, 0.0f, -2.25f, 1000.125f, 0.1f, -0.1f, 359.0f};
    EXPECT_EQ(FormatMove(move),
              "U 1.500000 0.000000 -2.250000 1000.125000 0.100000 -0.100000 359.000000");
    RoundInfo info;
    info.iMissionType = MissionType::Truck;
    for (int i = 0; i < kRoundDirections; ++i) {
        info.directions[i] = static_cast<char>(i % 4);
    }
    for (int j = 0; j < kRoundTrafficWaves; ++j) {
        info.aicar[j] = static_cast<char>(j % 3);
    }
    const std::string text = FormatGameBegin(info);
    // rfind with position 0 gives 0 only when the text starts with this prefix: Truck is written
    // as 7, followed by the directions 0 1 2 3 0 that i % 4 produced.
    EXPECT_EQ(text.rfind("I 7 0 1 2 3 0", 0), 0u);
    EXPECT_LE(text.size(), kMaxMessageBytes);
    MatchMessage m;
    const char* why = "";
    ASSERT_TRUE(ParseMatchMessage(text, &m, &why)) << why;
    EXPECT_EQ(m.kind, MessageKind::GameBegin);
    EXPECT_EQ(m.fieldCount, 62);
    EXPECT_EQ(m.info.iMissionType, MissionType::Truck);
    EXPECT_EQ(0, memcmp(m.info.directions, info.directions, sizeof info.directions));
    EXPECT_EQ(0, memcmp(m.info.aicar, info.aicar, sizeof info.aicar));
}

// Each row gives a text, whether ParseMatchMessage keeps it, and for kept texts the kind and field
// count. The kind needs a first field that is one upper-case letter, so "s", "U1" and " U" are
// Other. Each blank splits a field, so "U  1" counts an empty field (3 in all) and a leading blank
// makes an empty first field.
TEST(MatchMessage, ParsingTable) {
    struct Case {
        std::string text;
        bool kept;
        MessageKind kind;
        int fields;
    };
    // Moves holding NaN, infinity or 10000001 are dropped, but non-numeric fields such as "x y"
    // are kept. A profile whose second field is 30 is dropped, while 29 is kept. A text one byte
    // longer than kMaxMessageBytes is dropped.
    const Case cases[] = {
        {"S", true, MessageKind::Start, 1},
        {"T", true, MessageKind::Ping, 1},
        {"R 68", true, MessageKind::Version, 2},
        {"U 1 2", true, MessageKind::Move, 3},
        {"U 1 2 3 4 5 6 7 8 9", true, MessageKind::Move, 10},
        {"U  1", true, MessageKind::Move, 3},
        {"U x y 1 2 3 4 5", true, MessageKind::Move, 8},
        {"U -nan 1", false, MessageKind::Move, 3},
        {"U 1 INF", false, MessageKind::Move, 3},
        {"U 10000001 0", false, MessageKind::Move, 3},
        {"P 1 29 0 A", true, MessageKind::Profile, 5},
        {"P 1 30 0 A", false, MessageKind::Profile, 5},
        {"P 1 2", true, MessageKind::Profile, 3},
        {"A 0 5", true, MessageKind::Rematch, 3},
        {"A 29", true, MessageKind::Rematch, 2},
        {"A x 5", true, MessageKind::Rematch, 3},
        {"s", true, MessageKind::Other, 1},
        {"U1", true, MessageKind::Other, 1},
        {" U", true, MessageKind::Other, 2},
        {std::string(kMaxMessageBytes + 1, 'T'), false, MessageKind::Other, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 40));
        MatchMessage m;
        const char* why = "";
        EXPECT_EQ(ParseMatchMessage(k.text, &m, &why), k.kept) << why;
        if (k.kept) {
            EXPECT_EQ(m.kind, k.kind);
            EXPECT_EQ(m.fieldCount, k.fields);
            // This is checked for every kept message, not only moves, so no parse may leave a
            // non-finite value in move.
            for (float v : m.move) {
                EXPECT_TRUE(std::isfinite(v));
            }
        }
    }
}

// -99999999999 saturates and lands on -kMaxPeerRating. A country of -4 becomes 0 and 236 is kept.
// The name is everything after the fourth field, inner and trailing blanks included, and it is
// empty when nothing follows.
TEST(MatchMessage, ProfileFieldsAreClampedAndTheNameKeepsItsBlanks) {
    MatchMessage m;
    const char* why = "";
    ASSERT_TRUE(ParseMatchMessage("P -99999999999 0 -4 a  b c ", &m, &why));
    EXPECT_EQ(m.rating, -kMaxPeerRating);
    EXPECT_EQ(m.country, 0);
    EXPECT_STREQ(m.name, "a  b c ");
    ASSERT_TRUE(ParseMatchMessage("P 1200 2 236 ", &m, &why));
    EXPECT_EQ(m.country, 236);
    EXPECT_STREQ(m.name, "");
}

// ReadIntField reads an optional minus and leading digits and stops at the first other byte. It
// gives 0 when no digit comes first and clamps to the int32 range instead of wrapping: 2147483648
// is one past INT32_MAX.
TEST(MatchMessage, IntegerFieldsReadLikeTheirFormatAndSaturate) {
    EXPECT_EQ(ReadIntField("12"), 12);
    EXPECT_EQ(ReadIntField("-7x"), -7);
    EXPECT_EQ(ReadIntField("x"), 0);
    EXPECT_EQ(ReadIntField(""), 0);
    EXPECT_EQ(ReadIntField("-"), 0);
    EXPECT_EQ(ReadIntField("2147483648"), INT32_MAX);
    EXPECT_EQ(ReadIntField("-99999999999999999999999"), INT32_MIN);
}

// Tab, DEL and newline are removed, not replaced, so the five visible letters and controls shrink
// to "abc".
TEST(MatchMessage, NamesLoseControlBytesAndAreCutWholeCharacters) {
    EXPECT_EQ(CleanName("a\tb\x7f"
                        "c\n"),
              "abc");
    EXPECT_EQ(CleanName(std::string(300, 'x')).size(), kMaxNameBytes);
    // 127 two-byte characters fill 254 bytes; the 128th would cross 255.
    std::string wide;
    for (int i = 0; i < 130; ++i) {
        wide += "\xc3\xa9";
    }
    EXPECT_EQ(CleanName(wide).size(), 254u);
}

// The bound between 306 and 307 moves with the first argument: 6 refuses 307 while 7 allows it.
// Both arguments at INT32_MAX must still allow a send.
TEST(MatchSender, FlowControlStopsAPeerThatNoLongerReads) {
    EXPECT_TRUE(MaySend(5, 400));
    EXPECT_TRUE(MaySend(6, 306));
    EXPECT_FALSE(MaySend(6, 307));
    EXPECT_TRUE(MaySend(7, 307));
    EXPECT_TRUE(MaySend(INT32_MAX, INT32_MAX));
}

// InboxOrder takes only plain decimal keys above the last accepted one; a repeat, an earlier key,
// a leading zero, a sign or a decimal point is refused. A key may jump ahead, but only so far:
// after "2" the next key is 3, and 1003, 1000 past it, is taken while 1004 is refused. Reset
// starts again from "0".
TEST(MatchSender, InboxKeysAreHandledInOrderAndOnce) {
    InboxOrder order;
    EXPECT_TRUE(order.Accept("0"));
    EXPECT_FALSE(order.Accept("0"));
    EXPECT_TRUE(order.Accept("2")) << "a gap is passed over";
    EXPECT_FALSE(order.Accept("1")) << "never back";
    EXPECT_FALSE(order.Accept("03"));
    EXPECT_FALSE(order.Accept("+3"));
    EXPECT_FALSE(order.Accept("3.0"));
    EXPECT_FALSE(order.Accept("-3"));
    EXPECT_FALSE(order.Accept("1004"));
    EXPECT_TRUE(order.Accept("1003"));
    order.Reset();
    EXPECT_TRUE(order.Accept("0"));
    EXPECT_EQ(InboxKey(17), "17");
}

// Ratings of 999 go to channel 0 or 1 by driver side, and 1000 to 2 or 3; -5000 stays in the low
// band. Typed channels run from 100 to 999. Room keys are 1 to 64 letters, digits, '-' or '_'. Any
// other key gets an empty RoomPath rather than a path under Gaming.
TEST(Rooms, ChannelsKeysAndStamps) {
    EXPECT_EQ(QuickMatchChannel(999, false), 0);
    EXPECT_EQ(QuickMatchChannel(999, true), 1);
    EXPECT_EQ(QuickMatchChannel(1000, false), 2);
    EXPECT_EQ(QuickMatchChannel(-5000, true), 1);
    EXPECT_TRUE(IsTypedChannel(100));
    EXPECT_FALSE(IsTypedChannel(99));
    EXPECT_FALSE(IsTypedChannel(1000));
    EXPECT_TRUE(IsRoomKey("-Abc_019"));
    EXPECT_TRUE(IsRoomKey(std::string(64, 'a')));
    for (const std::string& bad :
         std::vector<std::string>{"", std::string(65, 'a'), "a/b", "..", "a.b", "a b", "é"}) {
        EXPECT_FALSE(IsRoomKey(bad)) << bad;
        EXPECT_EQ(RoomPath(bad), "");
    }
    EXPECT_EQ(RoomPath("abc"), "Gaming/abc");
    // 2026-12-12 15:30:05 UTC is past midnight in Seoul.
    EXPECT_EQ(LiveStamp(1797089405), "20261213003005");
}

// FindOpenOffer takes the first suitable child in key order. a0 is not an offer node and comes
// before a1, so channel 0 still gives roomA. Channel 1 gives a2, its first open offer. A channel
// with no offer, or an empty snapshot, gives nothing.
TEST(Rooms, TheFirstOpenOfferOfTheChannelInKeyOrderIsTaken) {
    db::DbValue waiting;
    waiting.Put("a1", MakeOffer(0, "roomA"));
    waiting.Put("a0", db::DbValue::String("not an offer"));
    waiting.Put("a2", MakeOffer(1, "roomB"));
    waiting.Put("a3", db::DbValue::Node({{"channel", db::DbValue::Integer(1)},
                                         {"status", db::DbValue::Integer(0)},
                                         {"room", db::DbValue::Integer(7)}}));
    waiting.Put("a4", MakeOffer(1, "roomC"));
    waiting.Put("a4/status", db::DbValue::Integer(1));
    waiting.Put("a5", MakeOffer(1, "roomD"));
    const db::DbSnapshot snapshot{"Waiting", waiting};
    EXPECT_EQ(FindOpenOffer(snapshot, 0)->roomKey, "roomA");
    EXPECT_EQ(FindOpenOffer(snapshot, 1)->waitKey, "a2");
    EXPECT_FALSE(FindOpenOffer(snapshot, 2));
    EXPECT_FALSE(FindOpenOffer(db::DbSnapshot{"Waiting", db::DbValue()}, 0));
}

// ClaimOffer is the transaction body run on an offer's status. Integer 0 becomes 1 and is kept. An
// absent status comes back null without an abort. A taken status, or the text "0" in place of the
// integer, aborts, so a status of the wrong type is never taken.
TEST(Rooms, AClaimMovesAnOpenStatusToTakenOnly) {
    EXPECT_EQ(ClaimOffer(db::DbValue::Integer(0)).value, db::DbValue::Integer(1));
    EXPECT_FALSE(ClaimOffer(db::DbValue::Integer(0)).abort);
    EXPECT_FALSE(ClaimOffer(db::DbValue()).abort);
    EXPECT_TRUE(ClaimOffer(db::DbValue()).value.IsNull());
    EXPECT_TRUE(ClaimOffer(db::DbValue::Integer(1)).abort);
    EXPECT_TRUE(ClaimOffer(db::DbValue::String("0")).abort);
}

// ReadChannelText accepts only plain digit strings: a trailing blank or 0 gives nothing.
// Three-digit channels such as 100 work for anyone. "5" and "099" mean something only to the
// administrator, and "099" becomes a room removal. IsAdministratorId needs two equal, non-empty
// ids and refuses one with a letter among its digits.
TEST(ChannelDialog, OnlyExactNumbersAndOnlyTheAdministratorsId) {
    EXPECT_EQ(ReadChannelText("100", false).kind, ChannelChoice::Channel);
    EXPECT_EQ(ReadChannelText("999", true).value, 999);
    EXPECT_EQ(ReadChannelText("099", false).kind, ChannelChoice::Nothing);
    EXPECT_EQ(ReadChannelText("099", true).kind, ChannelChoice::RemoveRooms);
    EXPECT_EQ(ReadChannelText("5", true).value, 5);
    EXPECT_EQ(ReadChannelText("5", false).kind, ChannelChoice::Nothing);
    EXPECT_EQ(ReadChannelText("199", true).kind, ChannelChoice::Channel);
    EXPECT_EQ(ReadChannelText("0", true).kind, ChannelChoice::Nothing);
    EXPECT_EQ(ReadChannelText("5 ", true).kind, ChannelChoice::Nothing);
    EXPECT_TRUE(IsAdministratorId("G:1234567890", "G:1234567890"));
    EXPECT_FALSE(IsAdministratorId("G:1234567890", "G:123456789"));
    EXPECT_FALSE(IsAdministratorId("", ""));
    EXPECT_FALSE(IsAdministratorId("G:12345678x0", "G:12345678x0"));
}

// The text gets a leading "r" when the right-driver flag is set, then "channel" and a number drawn
// from the rating, as these four cases fix it. The value is the seconds cut to a whole number and
// held within 2 to 30: 0.5 gives 2, 7.9 gives 7, 99 gives 30, and NaN counts as 2.
TEST(MatchAnalytics, ChannelTextAndSearchSeconds) {
    EXPECT_EQ(SelectContentText(0, false), "channel100");
    EXPECT_EQ(SelectContentText(1999, true), "rchannel110");
    EXPECT_EQ(SelectContentText(-9500, false), "channel00");
    EXPECT_EQ(SelectContentText(-9000, true), "rchannel10");
    EXPECT_EQ(SelectContentValue(0.5f), 2);
    EXPECT_EQ(SelectContentValue(7.9f), 7);
    EXPECT_EQ(SelectContentValue(99.0f), 30);
    EXPECT_EQ(SelectContentValue(NAN), 2);
}
