/*
 * Checks the main menu: the three profile pages and their unit texts, the rating badges, the page
 * arrows, the online and game-network buttons, and the promotion tile. The fixture enters the main
 * menu before each test. Page picks a sub-page, refills its texts and joins its three name and
 * value pairs so one string can be compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/game/RoundScreens.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MenuGame.h"

namespace {

class MainMenuTest : public ::testing::Test {
protected:
    MenuGame m;
    CGame& g = m.game;

    void SetUp() override { m.Enter(GameMode::MainMenu); }
    // Writes iSubMenu directly and calls FillProfileTexts itself, so a page can be read without
    // tapping the arrows.
    std::string Page(int page) {
        g.tabProfile.iSubMenu = page;
        g.FillProfileTexts();
        const TabInfoProfile& t = g.tabProfile;
        return std::string(t.sName1) + "=" + t.sData1 + "|" + t.sName2 + "=" + t.sData2 + "|" +
               t.sName3 + "=" + t.sData3;
    }
};

TEST_F(MainMenuTest, ProfilePages) {
    g_Profile.iDriverLevel = 3;
    g_Profile.iMissionsClearCount = 12;
    g_Profile.iWin = 5;
    g_Profile.iLose = 7;
    g_Profile.iAccidentNo = 2;
    g_Profile.iTravelDistance = 9999;
    g_Profile.iDriftDistance = 10000;
    g_Profile.iPerfectTurn = 44;
    g_Profile.iMaxSpeed = 30000;  // 30 m/s
    g_Profile.iTravelSecond = 0;
    // The stored driver level 3 is shown as 4.
    EXPECT_EQ(Page(0), "Driver Level=4|Missions Cleared=12|Win/Lose=5 / 7");
    // 9999 stays in metres, while 10000 already reads as 10km.
    EXPECT_EQ(Page(1), "Accidents=2|Distance Driven=9999m|Drift Distance=10km");
    // 30000 is read as 30 m/s: 30 × 3.6 gives 108 km/h. With zero travel seconds the average reads
    // 0 instead of failing.
    EXPECT_EQ(Page(2), "Perfect Turns=44|Top Speed=108km/h|Average Speed=0km/h");
    g_Profile.bShowYard = true;
    EXPECT_EQ(Page(2), "Perfect Turns=44|Top Speed=67mph|Average Speed=0mph");
    g_Profile.iTravelDistance = 9144;
    g_Profile.iDriftDistance = 9145;
    // With bShowYard set, 9144 reads 9999Yard and 9145 crosses into miles as 5Mile, so the values
    // are rounded down.
    EXPECT_EQ(Page(1), "Accidents=2|Distance Driven=9999Yard|Drift Distance=5Mile");
    g_Profile.iTravelSecond = 100;
    g_Profile.iTravelDistance = 2000;  // 20 m/s
    // 2000 over 100 seconds is 20 m/s, about 44.7 mph, shown as 44.
    EXPECT_EQ(Page(2), "Perfect Turns=44|Top Speed=67mph|Average Speed=44mph");
    g_Profile.bShowYard = false;
    EXPECT_EQ(Page(2), "Perfect Turns=44|Top Speed=108km/h|Average Speed=72km/h");
    // Any other page shows the first; huge stored values do not break the texts.
    g_Profile.iTravelDistance = 2147483647;
    g_Profile.iTravelSecond = 1;
    // Page 7 is out of range and falls back to the first page.
    EXPECT_EQ(Page(7).substr(0, 13), "Driver Level=");
    EXPECT_NE(Page(2).find("Average Speed="), std::string::npos);
}

TEST(MainMenuBadge, ByRating) {
    const struct {
        int32_t rating;
        int badge;
    } cases[] = {{-1, 0},   {0, 1},    {999, 1},  {1000, 2},      {2999, 3},
                 {3000, 4}, {5999, 5}, {6000, 6}, {INT32_MAX, 6}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundscreens::RatingBadge(c.rating), c.badge) << c.rating;
    }
}

TEST_F(MainMenuTest, PageArrowsWrap) {
    // Left from page 0 wraps to the last page, 2.
    m.TapButton(g.g_spProfileLeftIdx);
    EXPECT_EQ(g.tabProfile.iSubMenu, 2);
    EXPECT_STREQ(g.tabProfile.sName1, "Perfect Turns");
    m.TapButton(g.g_spProfileRightIdx);
    EXPECT_EQ(g.tabProfile.iSubMenu, 0);
    // Three taps to the right from page 0 come back to 0, so there are three pages.
    m.TapButton(g.g_spProfileRightIdx);
    m.TapButton(g.g_spProfileRightIdx);
    m.TapButton(g.g_spProfileRightIdx);
    EXPECT_EQ(g.tabProfile.iSubMenu, 0);
    EXPECT_STREQ(g.tabProfile.sName1, "Driver Level");
}

TEST_F(MainMenuTest, OnlineAndGameNetworkButtonsRaiseRequests) {
    m.TapButton(g.g_spOnlineIdx);
    EXPECT_TRUE(g.g_bMultiPlayStart);
    m.TapButton(g.g_spOnlineFriendIdx);
    EXPECT_TRUE(g.g_bInviteFriend);
    m.TapButton(g.g_spOnlineChannelIdx);
    EXPECT_TRUE(g.g_bMultiChannel);

    // Both in one frame: achievements first, leaderboards on the next frame.
    for (int i : {g.g_spAchievementsIdx, g.g_spLeaderboardsIdx}) {
        const SpriteButton& b = g_SpriteButtons.buttons[i];
        g_SpriteButtons.TouchBegan(b.fX, b.fY);
        g_SpriteButtons.TouchEnded(b.fX, b.fY);
    }
    m.Frame();
    EXPECT_TRUE(g.g_bShowAchievements);
    EXPECT_FALSE(g.g_bShowLeaderboards);
    m.Frame();
    EXPECT_TRUE(g.g_bShowLeaderboards);
    // None of these requests marks the profile for saving.
    EXPECT_FALSE(g.g_bNeedBackUp);
}

TEST_F(MainMenuTest, PromotionLeavesAfterFourSecondsOrWhenTapped) {
    SpriteButton& ad = g_SpriteButtons.buttons[g.g_spDrivingAdIdx];
    g_SpriteButtons.Activate(g.g_spDrivingAdIdx);
    m.Frames(3.9f);
    EXPECT_TRUE(ad.bActive);
    m.Frames(0.2f);
    EXPECT_FALSE(ad.bActive);

    // The menu is entered again so the second half starts from a fresh screen.
    m.Enter(GameMode::MainMenu);
    g_SpriteButtons.Activate(g.g_spDrivingAdIdx);
    LogCapture log;
    m.TapButton(g.g_spDrivingAdIdx);
    EXPECT_FALSE(ad.bActive);
    EXPECT_TRUE(log.Contains("store page"));
}

}  // namespace
