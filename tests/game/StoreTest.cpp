/*
 * Drives the Store screen of a MenuGame by tapping its three gold-for-coins offers and answering
 * the dialog that opens, then checks the gold, coins, backup flag and mode left in the global
 * profile and game. SetUp enters GameMode::Store before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/MenuGame.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    MenuGame m;
    CGame& g = m.game;

    void SetUp() override { m.Enter(GameMode::Store); }
    // Offers stand at x 130, 340 and 550 with the strip at rest.
    void TapOffer(int n) { m.Tap(130.0f + 210.0f * n, m.StripY()); }
};

// The question dialog carries the coins as iInfo1 and the price as iInfo2. OK takes exactly the
// price, leaving 0 gold, adds the coins and asks for a backup.
TEST_F(StoreTest, ExchangingGoldForCoins) {
    struct Case {
        int offer, gold, coins;
    };
    const Case cases[] = {{0, 2, 200}, {1, 5, 600}, {2, 10, 1500}};
    for (const Case& c : cases) {
        g_Profile.iGold = c.gold;  // exactly enough
        g_Profile.iCoin = 7;
        g.g_bNeedBackUp = false;
        TapOffer(c.offer);
        ASSERT_EQ(g.g_iGameMode, GameMode::Dialog) << c.offer;
        EXPECT_TRUE(g.dialog.bQuestion);
        EXPECT_EQ(g.dialog.iActionType, DialogQuestion::BuyCoins);
        EXPECT_EQ(g.dialog.iInfo1, c.coins);
        EXPECT_EQ(g.dialog.iInfo2, c.gold);
        EXPECT_EQ(std::string(g.dialog.str2), "Price : " + std::to_string(c.gold) + " Gold");
        m.Answer(g.g_spDialogOkIdx);
        EXPECT_EQ(g.g_iGameMode, GameMode::Store);
        EXPECT_EQ(g_Profile.iGold, 0);
        EXPECT_EQ(g_Profile.iCoin, 7 + c.coins);
        EXPECT_TRUE(g.g_bNeedBackUp);
    }
}

// Gold one short of either price opens a notice instead of a question, and confirming it changes
// nothing.
TEST_F(StoreTest, TooLittleGoldGivesANotice) {
    for (int offer : {0, 2}) {
        g_Profile.iGold = offer == 0 ? 1 : 9;
        TapOffer(offer);
        ASSERT_EQ(g.g_iGameMode, GameMode::Dialog);
        EXPECT_FALSE(g.dialog.bQuestion);
        EXPECT_EQ(g.dialog.iActionType, DialogNotice::GoldShort);
        m.Answer(g.g_spDialogConfirmIdx);
        EXPECT_EQ(g.g_iGameMode, GameMode::Store);
        EXPECT_EQ(g_Profile.iGold, offer == 0 ? 1 : 9);
        EXPECT_EQ(g_Profile.iCoin, 0);
        EXPECT_FALSE(g.g_bNeedBackUp);
    }
}

TEST_F(StoreTest, CancellingTheExchangeKeepsTheGold) {
    g_Profile.iGold = 20;
    TapOffer(1);
    m.Answer(g.g_spDialogCancelIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Store);
    EXPECT_EQ(g_Profile.iGold, 20);
    EXPECT_EQ(g_Profile.iCoin, 0);
    EXPECT_FALSE(g.g_bNeedBackUp);
}

// The gold is checked again when OK is answered: 4 of the 5 asked is not enough, so nothing is
// taken and no coins are given.
TEST_F(StoreTest, GoldSpentWhileAskedIsNotTakenTwice) {
    g_Profile.iGold = 5;
    TapOffer(1);
    g_Profile.iGold = 4;
    m.Answer(g.g_spDialogOkIdx);
    EXPECT_EQ(g_Profile.iGold, 4);
    EXPECT_EQ(g_Profile.iCoin, 0);
}

TEST_F(StoreTest, EmptyPositionsDoNothing) {
    g_Profile.iGold = 100;
    for (float x : {760.0f, 20.0f}) {  // panel 3, and left of the first offer
        m.Tap(x, m.StripY());
        EXPECT_EQ(g.g_iGameMode, GameMode::Store) << x;
    }
}

// The dialog's second line is cut on a whole character when a translation
// is too long for it.
TEST_F(StoreTest, ALongTranslationIsCutNotOverflowed) {
    // Two entries replace the string table: a Price made of 200 two-byte sequences and a 300-byte
    // question, both longer than the dialog's 255-byte lines.
    std::string table = "\"Price\" = \"";
    for (int i = 0; i < 200; ++i) {
        table += "\xc3\xa9";  // two bytes each
    }
    table += "\";\n\"WouldYouLikeToBuyCoin\" = \"" + std::string(300, 'x') + "\";\n";
    g_StringTable.Clear();
    ASSERT_EQ(g_StringTable.Parse(table.data(), table.size(), "test"), 2);
    g_Profile.iGold = 2;
    TapOffer(0);
    EXPECT_EQ(std::strlen(g.dialog.str1), 255u);
    const std::string line = g.dialog.str2;
    EXPECT_LE(line.size(), 255u);
    // Equal counts of lead and trailing bytes show that no two-byte sequence was split.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\xc3'),
              std::count(line.begin(), line.end(), '\xa9'))
        << "cut inside a character";
    // Reloading the main string table keeps the test table from reaching later tests.
    LoadMainStringTable();
}

}  // namespace
