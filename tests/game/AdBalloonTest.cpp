// The reward balloon: tap zone, the four kinds of offer with their texts and
// currencies, one payment per offer; and the timing of the HUD effects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/system/StringTable.h"
#include "tests/support/RoundScreenGame.h"

namespace {

// Each offer's line is part 1, a space and the amount, then part 2: "Free" + " 2" + " Gold!" gives
// "Free 2 Gold!".
constexpr char kStrings[] =
    "\"YouFoundAChanceToCollectGold1\" = \"Collect\";\n"
    "\"YouFoundAChanceToCollectGold2\" = \" Gold\";\n"
    "\"YouFoundAChanceToCollectCoins1\" = \"Collect\";\n"
    "\"YouFoundAChanceToCollectCoins2\" = \" Coins\";\n"
    "\"ContinueToViewAnAdAndCollectReward\" = \"Watch a video\";\n"
    "\"YouFoundFreeGold1\" = \"Free\";\n"
    "\"YouFoundFreeGold2\" = \" Gold!\";\n"
    "\"YouFoundFreeCoins1\" = \"Free\";\n"
    "\"YouFoundFreeCoins2\" = \" Coins!\";\n";

// g and b are references into s; they are declared after s, so they bind only once s is built.
struct AdBalloonTest : ::testing::Test {
    RoundScreenGame s;
    CGame& g = s.game;
    AdBalloon& b = g.adBalloon;

    // The strings go into the global table, and TearDown clears it so no test sees another test's
    // strings.
    void SetUp() override {
        // Minus one leaves the array's terminating NUL out of the parsed text.
        g_StringTable.Parse(kStrings, sizeof kStrings - 1, "test");
        g.g_iGameMode = GameMode::OnlineResult;
        g.map.g_bOnlineMode = true;
        g.gameState = 5;
        b.Clear();
    }
    void TearDown() override { g_StringTable.Clear(); }

    // video selects the watch-a-video offer and gold selects gold over coins; the strip is made
    // shown and active so a tap on it can register.
    void Offer(bool video, bool gold, int amount) {
        b.Clear();
        b.bRewardMode = video;
        b.bCashItem = gold;
        b.iAmount = amount;
        b.bLive = true;
        s.Button(g.g_spAdBalloonIdx).bShown = s.Button(g.g_spAdBalloonIdx).bActive = true;
    }

    // A tap on the balloon strip `dy` units below the balloon's centre.
    void TapBalloon(float dy) {
        SpriteButton& strip = s.Button(g.g_spAdBalloonIdx);
        // The offset is the balloon's fY scaled by g_fSH, minus g_fCH, plus dy, truncated to int,
        // so dy 0 taps its centre.
        strip.iOffsetY = static_cast<int>(b.fY * g.g_fSH + dy - g.g_fCH);
        strip.bClicked = true;
        // Runs the balloon's update directly so the tap is handled at once.
        g.UpdateAdBalloon();
    }

    // Frames of the online result screen (its update runs the balloon's).
    void Frames(float seconds) {
        // The lambda runs once per simulated frame for the given time.
        s.Frames(seconds, [&] { g.UpdateOnlineResult(); });
    }

    // Opens the panel and waits for its buttons.
    void OpenPanel() {
        TapBalloon(0.0f);
        // An ASSERT in a helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(b.bMessaging);
        // The panel's buttons are inactive until it has opened, which takes less than this.
        Frames(0.25f);
    }
};

TEST_F(AdBalloonTest, SinksAndOpensOnlyForATapNearIt) {
    Offer(false, false, 50);
    Frames(1.0f);
    // After a second the balloon has sunk to about 0.08.
    EXPECT_NEAR(b.fY, 0.08f, 0.003f);
    // A tap 60 units above misses: the offer stays live, nothing opens, yet the click is consumed.
    TapBalloon(-60.0f);
    EXPECT_TRUE(b.bLive);
    EXPECT_FALSE(b.bMessaging);
    EXPECT_FALSE(s.Button(g.g_spAdBalloonIdx).bClicked);
    // 49 units below still counts; the offer leaves the field and its message opens.
    TapBalloon(49.0f);
    EXPECT_FALSE(b.bLive);
    EXPECT_TRUE(b.bMessaging);
}

TEST_F(AdBalloonTest, EachKindShowsItsTextsAndPaysItsCurrency) {
    struct Case {
        bool video, inGold;
        int amount;
        const char* str1;
        const char* str2;
        int coins, gold;
    };
    // Only video offers have a second text, and each pays only the currency it names.
    const Case cases[] = {
        {true, true, 15, "Collect 15 Gold", "Watch a video", 0, 15},
        {true, false, 750, "Collect 750 Coins", "Watch a video", 750, 0},
        {false, true, 2, "Free 2 Gold!", "", 0, 2},
        {false, false, 60, "Free 60 Coins!", "", 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str1);
        // The fixture is shared by every case of the loop, so currencies and flags are reset for
        // each.
        g_Profile.iCoin = 0;
        g_Profile.iGold = 0;
        g.g_bNeedBackUp = g.g_bShowVideo = false;
        Offer(c.video, c.inGold, c.amount);
        OpenPanel();
        EXPECT_STREQ(b.str1, c.str1);
        EXPECT_STREQ(b.str2, c.str2);
        if (c.video) {
            EXPECT_TRUE(s.Button(g.g_spDialogOkIdx).bActive);
            EXPECT_TRUE(s.Button(g.g_spDialogCancelIdx).bActive);
            EXPECT_FALSE(s.Button(g.g_spDialogConfirmIdx).bActive);
            s.Tap(g.g_spDialogOkIdx);
            g.UpdateAdBalloon();
            EXPECT_TRUE(g.g_bShowVideo);
            // Accepting only asks for the video; payment waits for bWatched.
            EXPECT_EQ(g_Profile.iCoin + g_Profile.iGold, 0) << "nothing before the video";
            b.bWatched = true;  // the platform's reward callback
            g.UpdateAdBalloon();
        } else {
            EXPECT_TRUE(s.Button(g.g_spDialogConfirmIdx).bActive);
            EXPECT_FALSE(s.Button(g.g_spDialogOkIdx).bActive);
            s.Tap(g.g_spDialogConfirmIdx);
            g.UpdateAdBalloon();
            EXPECT_FALSE(g.g_bShowVideo);
        }
        EXPECT_EQ(g_Profile.iCoin, c.coins);
        EXPECT_EQ(g_Profile.iGold, c.gold);
        // Every payment asks for the profile to be backed up.
        EXPECT_TRUE(g.g_bNeedBackUp);
        EXPECT_FALSE(b.bMessaging);
    }
}

TEST_F(AdBalloonTest, PanelButtonsWaitForThePanelToOpen) {
    Offer(false, false, 50);
    TapBalloon(0.0f);
    g.UpdateAdBalloon();
    EXPECT_FALSE(s.Button(g.g_spDialogConfirmIdx).bActive);
    Frames(0.25f);
    EXPECT_TRUE(s.Button(g.g_spDialogConfirmIdx).bActive);
}

TEST_F(AdBalloonTest, AnOfferPaysOnce) {
    // Free gift: a second tap and a stray video report pay nothing more.
    Offer(false, false, 80);
    g_Profile.iCoin = 0;
    OpenPanel();
    s.Tap(g.g_spDialogConfirmIdx);
    g.UpdateAdBalloon();
    ASSERT_EQ(g_Profile.iCoin, 80);
    // A fresh tap, a confirm button forced active and a stray video report over half a second add
    // nothing after the gift was paid.
    TapBalloon(0.0f);
    s.Button(g.g_spDialogConfirmIdx).bActive = true;
    s.Tap(g.g_spDialogConfirmIdx);
    b.bWatched = true;
    Frames(0.5f);
    EXPECT_EQ(g_Profile.iCoin, 80);

    // Video: a second completion pays nothing more.
    Offer(true, true, 12);
    g_Profile.iGold = 0;
    OpenPanel();
    s.Tap(g.g_spDialogOkIdx);
    g.UpdateAdBalloon();
    b.bWatched = true;
    g.UpdateAdBalloon();
    ASSERT_EQ(g_Profile.iGold, 12);
    // A repeated completion is consumed without paying again.
    b.bWatched = true;
    g.UpdateAdBalloon();
    EXPECT_EQ(g_Profile.iGold, 12);
    EXPECT_FALSE(b.bWatched);
}

TEST_F(AdBalloonTest, NoPaymentWithoutAcceptingOrAfterLeaving) {
    // Declined: the video report pays nothing.
    Offer(true, false, 900);
    g_Profile.iCoin = 0;
    OpenPanel();
    s.Tap(g.g_spDialogCancelIdx);
    g.UpdateAdBalloon();
    b.bWatched = true;
    g.UpdateAdBalloon();
    EXPECT_EQ(g_Profile.iCoin, 0);

    // A report before the balloon was even tapped pays nothing.
    Offer(true, false, 900);
    b.bWatched = true;
    g.UpdateAdBalloon();
    EXPECT_EQ(g_Profile.iCoin, 0);

    // Accepted, then the player left the screen: the late report is dropped.
    Offer(true, false, 900);
    OpenPanel();
    s.Tap(g.g_spDialogOkIdx);
    g.UpdateAdBalloon();
    // With the mode time at 3 s and the back button shown and active, the tap must set
    // g_bWantToExit through the result screen's update.
    g.g_fModeTime = 3.0f;
    s.Button(g.g_spBackToMenuIdx).bShown = s.Button(g.g_spBackToMenuIdx).bActive = true;
    s.Tap(g.g_spBackToMenuIdx);
    g.UpdateOnlineResult();
    ASSERT_TRUE(g.g_bWantToExit);
    b.bWatched = true;
    g.UpdateAdBalloon();
    EXPECT_EQ(g_Profile.iCoin, 0);

    // A report that arrives during the next round is not paid with that
    // round's offer.
    Offer(true, false, 700);
    OpenPanel();
    s.Tap(g.g_spDialogOkIdx);
    g.UpdateAdBalloon();
    // Clearing the balloon and setting a new offer as a round start would; the report left over
    // from the previous offer must not pay the new 1200.
    b.Clear();  // next online round start
    b.bWatched = true;
    b.bLive = true;
    b.bRewardMode = true;
    b.iAmount = 1200;
    g.UpdateAdBalloon();
    EXPECT_EQ(g_Profile.iCoin, 0);
}

TEST_F(AdBalloonTest, LongTranslationsAreCutAtACharacterBoundary) {
    std::string letters;
    for (int i = 0; i < 100; ++i) {
        letters += "\xC3\xA9";  // a two-byte letter
    }
    // 201 + " 90" + 200 bytes: the line reaches 255 bytes inside a letter.
    const std::string table = "\"YouFoundFreeCoins1\" = \"a" + letters +
                              "\";\n\"YouFoundFreeCoins2\" = \"" + letters + "\";\n";
    g_StringTable.Clear();
    g_StringTable.Parse(table.data(), table.size(), "long");
    Offer(false, false, 90);
    // Filled with 'z' so that an empty str2 proves the free offer wrote it, not that it was left
    // zero.
    std::memset(b.str2, 'z', sizeof b.str2);
    TapBalloon(0.0f);
    const size_t n = strnlen(b.str1, sizeof b.str1);
    ASSERT_LT(n, sizeof b.str1);
    EXPECT_EQ(n, 254u) << "255 would split the last two-byte letter";
    // The last kept byte is the second byte of a letter.
    EXPECT_EQ(static_cast<unsigned char>(b.str1[n - 1]), 0xA9);
    EXPECT_STREQ(b.str2, "");
}

// The coin's x runs in a straight line from -100 at start to 0 at 0.5 s, so 0.3 s gives -40; the
// flight stays visible through its end and hides on the next update.
TEST(EffectsTest, FlightsFollowTheirCurves) {
    MovingCoin coin{};
    coin.Start();
    coin.Update(0.3f);
    EXPECT_NEAR(coin.fX, -40.0f, 1e-3f);
    EXPECT_NEAR(coin.fY, -120.0f, 1e-3f);
    coin.Update(0.2f);
    EXPECT_TRUE(coin.bVisible);
    EXPECT_NEAR(coin.fX, 0.0f, 1e-3f);
    EXPECT_NEAR(coin.fY, 0.0f, 1e-2f);
    coin.Update(0.01f);
    EXPECT_FALSE(coin.bVisible);
    EXPECT_NEAR(coin.fX, 0.0f, 1e-3f) << "the last position stays";

    MovingGold gold{};
    gold.Start();
    // The gold starts at (120, 1620), reaches (30, 0) at 0.9 s and y 20 at 1.0 s, then hides.
    gold.Update(0.0f);
    EXPECT_NEAR(gold.fX, 120.0f, 1e-3f);
    EXPECT_NEAR(gold.fY, 1620.0f, 1e-2f);
    gold.Update(0.9f);
    EXPECT_NEAR(gold.fX, 30.0f, 1e-3f);
    EXPECT_NEAR(gold.fY, 0.0f, 1e-3f);
    gold.Update(0.1f);
    EXPECT_TRUE(gold.bVisible);
    EXPECT_NEAR(gold.fY, 20.0f, 1e-2f);
    gold.Update(0.01f);
    EXPECT_FALSE(gold.bVisible);

    EffectTurn turn{};
    turn.fX = 400.0f;
    // The turn effect keeps its x and moves only y: 300 at start, -20 at 0.4 s, 0 at 0.6 s, shown
    // until 2.0 s in all.
    turn.Start();
    turn.Update(0.0f);
    EXPECT_NEAR(turn.fY, 300.0f, 1e-2f);
    turn.Update(0.4f);
    EXPECT_NEAR(turn.fY, -20.0f, 1e-3f);
    turn.Update(0.2f);
    EXPECT_EQ(turn.fY, 0.0f);
    EXPECT_EQ(turn.fX, 400.0f);
    turn.Update(1.4f);
    EXPECT_TRUE(turn.bVisible);
    turn.Update(0.01f);
    EXPECT_FALSE(turn.bVisible);

    // Idle effects do not move; a restart flies from the beginning.
    MovingCoin idle{};
    // A coin never started ignores Update and keeps its position.
    idle.fX = 5.0f;
    idle.Update(0.1f);
    EXPECT_EQ(idle.fX, 5.0f);
    coin.Start();
    coin.Update(0.4f);
    // Start resets the flight's clock, so a restart mid-flight begins again at x = -100.
    coin.Start();
    coin.Update(0.0f);
    EXPECT_NEAR(coin.fX, -100.0f, 1e-3f);
}

}  // namespace
