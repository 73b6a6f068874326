/*
 * Checks the English string table the screens read. The first test loads en.strings straight from
 * the bundle directory and looks up every key the screens name. The second sets the bundle
 * directory so that LoadMainStringTable finds the table on its own, then reads through
 * LocalizedString.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/system/ResourcePath.h"
#include "engine/system/StringTable.h"

TEST(StringKeys, EveryKeyTheScreensUseHasAnEnglishText) {
    static StringTable table;
    ASSERT_TRUE(table.Load((std::string(VELKURANO_BUNDLE_DIR) + "/en.strings").c_str()));
    const char* const keys[] = {
        // car abilities and messages of the driving and online screens
        "Engine", "Brake", "Tire", "Fuel", "Comfort", "Durability", "Rating", "OnlineMatch",
        "VsFriend", "Channel", "ParkAtTheYellowZone", "ChangeGearToP", "RequestingForRematch",
        "OpponentWantsRematch", "OpponentHasLeftTheGame",
        // reward balloon
        "YouFoundAChanceToCollectGold1", "YouFoundAChanceToCollectGold2",
        "YouFoundAChanceToCollectCoins1", "YouFoundAChanceToCollectCoins2",
        "ContinueToViewAnAdAndCollectReward", "YouFoundFreeGold1", "YouFoundFreeGold2",
        "YouFoundFreeCoins1", "YouFoundFreeCoins2",
        // profile pages
        "DriverLevel", "MissionClear", "Win", "Lose", "Accidents", "TravelDistance", "DriftLength",
        "PerfectTurn", "MaxSpeed", "AvgSpeed",
        // dialogs
        "WouldYouLikeToBuyCar", "WouldYouLikeToUpgrade", "WouldYouLikeToBuyCoin", "Price",
        "NotEnoughCoin", "NotEnoughGold", "WouldYouLikeToRentCar", "YouCanNotUpgradeAnymore",
        "NotEnoughDriverLevel", "ToUpgrade",
        // update prompt and channel dialog
        "YouHaveOldVersionPleaseUpdateToTheLatestVersion", "Ok", "Cancel",
        "PleaseInputTheChannelNumber", "PleaseInputNumberBetween"};
    for (const char* key : keys) {
        // A sentinel default tells a missing key from a text equal to its key.
        const std::string text = table.Lookup(key, "\x01missing");
        EXPECT_NE(text, "\x01missing") << key << " has no text";
        EXPECT_FALSE(text.empty()) << key;
        // The check is strictly less than 256, so a text of 255 bytes still fits a 256-byte field
        // with its terminating zero.
        EXPECT_LT(text.size(), 256u) << key << " does not fit the screens' 256-byte fields";
    }
}

TEST(StringKeys, MainTableLoadsFromTheBundle) {
    sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    ASSERT_TRUE(LoadMainStringTable());
    char text[256];
    LocalizedString("Ok", text, sizeof text);
    EXPECT_STREQ(text, "OK");
    // An unknown key is not an error: LocalizedString writes the key itself back into the buffer.
    LocalizedString("NoSuchKey", text, sizeof text);
    EXPECT_STREQ(text, "NoSuchKey");
    // Clears the directory set above so that later tests in the same process do not inherit it.
    sys::SetBundleDirectory(nullptr);
}
