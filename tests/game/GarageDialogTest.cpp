/*
 * Plays the garage through MenuGame. Taps on buttons and on the ability strip open dialogs,
 * answers to those dialogs buy, rent or upgrade cars against the profile's coins and gold, and
 * frames advance the dialog timers. A buy, rent or upgrade question changes nothing until OK, and
 * OK checks the money again. A shortfall raises a question whose OK goes to the store instead, and
 * level or maximum notices offer only a confirm button. As the tests check, an accepted payment
 * sets g_bNeedBackUp and a refused one leaves it clear. BuyCar, RentCar, UpgradeCar and
 * ExchangeGold are also called directly with input they must refuse.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/support/MenuGame.h"

namespace {

class GarageDialogTest : public ::testing::Test {
protected:
    MenuGame m;
    // Members are built in declaration order, so m already exists when this reference to its game
    // is bound.
    CGame& g = m.game;

    void ShowCar(int car) {
        // The model is set before entering Cargo so that the buy and rent buttons are laid out for
        // it.
        g.cargo.iCar = car;
        m.Enter(GameMode::Cargo);
    }
    // Taps the ability panel k of the garage strip: the strip is laid so
    // that the panel is on screen.
    void TapAbility(int k) {
        // Panels lie 210 apart on the strip, so the tap x is 210 * k minus the scroll. Panel 2
        // with scroll -340 is tapped at 760, panel 5 with scroll 360 at 690, and panel 0 at 340.
        g.tabCargo.fScroll = k <= 2 ? -340.0f : 360.0f;
        m.Tap(210.0f * k - g.tabCargo.fScroll, m.StripY());
    }
    bool Shown(int index) const { return g_SpriteButtons.buttons[index].bShown; }
    // The upgrade price comes with the round-end rules; without it no
    // upgrade can be asked or charged.
};

// Car 1 costs 2000 coins, as the one-short case with 1999 confirms. OK spends all of it, makes car
// 1 owned and selected, and removes the buy button.
TEST_F(GarageDialogTest, BuyingACoinCarWithExactlyItsPriceLeavesNoCoins) {
    g_Profile.iCoin = 2000;
    ShowCar(1);
    ASSERT_TRUE(Shown(g.g_spBuyCarIdx));
    m.TapButton(g.g_spBuyCarIdx);
    ASSERT_EQ(g.g_iGameMode, GameMode::Dialog);
    EXPECT_TRUE(g.dialog.bQuestion);
    EXPECT_EQ(g.dialog.iActionType, DialogQuestion::BuyCar);
    EXPECT_EQ(g.dialog.iInfo1, 1);
    EXPECT_STREQ(g.dialog.str1, "Would you like to buy this car?");
    // Opening the question alone leaves nothing to save.
    EXPECT_FALSE(g.g_bNeedBackUp);

    m.Answer(g.g_spDialogOkIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
    EXPECT_EQ(g_Profile.iCoin, 0);
    EXPECT_TRUE(g_Profile.bHasCar[1]);
    EXPECT_EQ(g.map.g_iCarMode, 1);
    EXPECT_EQ(g.cargo.iCar, 1);
    EXPECT_TRUE(g.g_bNeedBackUp);
    EXPECT_FALSE(Shown(g.g_spBuyCarIdx));
}

TEST_F(GarageDialogTest, BuyingAGoldCarTakesGold) {
    g_Profile.iGold = 150;
    g_Profile.iCoin = 5000;
    ShowCar(7);  // 100 gold
    m.TapButton(g.g_spBuyCarIdx);
    m.Answer(g.g_spDialogOkIdx);
    EXPECT_TRUE(g_Profile.bHasCar[7]);
    EXPECT_EQ(g_Profile.iGold, 50);
    EXPECT_EQ(g_Profile.iCoin, 5000);
    EXPECT_TRUE(g.g_bNeedBackUp);
}

// Cancel returns to Cargo with the profile unchanged and the buy button still shown.
TEST_F(GarageDialogTest, CancellingTheBuyQuestionChangesNothing) {
    g_Profile.iCoin = 9000;
    ShowCar(5);
    m.TapButton(g.g_spBuyCarIdx);
    m.Answer(g.g_spDialogCancelIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
    EXPECT_EQ(g_Profile.iCoin, 9000);
    EXPECT_FALSE(g_Profile.bHasCar[5]);
    EXPECT_FALSE(g.g_bNeedBackUp);
    EXPECT_TRUE(Shown(g.g_spBuyCarIdx));
}

// A balance one short of the price asks whether to go to the store.
struct ShortCase {
    const char* name;
    int car;
    int coins, gold;
    bool rent;
    int question;
    const char* line1;
    const char* line2;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class MoneyShortTest : public GarageDialogTest, public ::testing::WithParamInterface<ShortCase> {};

// Both answers are tried, each on a fresh garage entry. Cancel returns to Cargo and OK goes to the
// store, and neither touches coins, gold, ownership or rent.
TEST_P(MoneyShortTest, AsksForTheStoreAndConfirmingGoesThere) {
    const ShortCase& c = GetParam();
    for (bool confirm : {false, true}) {
        g_Profile.iCoin = c.coins;
        g_Profile.iGold = c.gold;
        ShowCar(c.car);
        m.TapButton(c.rent ? g.g_spRentCarIdx : g.g_spBuyCarIdx);
        ASSERT_EQ(g.g_iGameMode, GameMode::Dialog);
        EXPECT_EQ(g.dialog.iActionType, c.question);
        EXPECT_STREQ(g.dialog.str1, c.line1);
        EXPECT_STREQ(g.dialog.str2, c.line2);
        m.Answer(confirm ? g.g_spDialogOkIdx : g.g_spDialogCancelIdx);
        EXPECT_EQ(g.g_iGameMode, confirm ? GameMode::Store : GameMode::Cargo);
        EXPECT_EQ(g_Profile.iCoin, c.coins);
        EXPECT_EQ(g_Profile.iGold, c.gold);
        EXPECT_FALSE(g_Profile.bHasCar[c.car]);
        EXPECT_EQ(g_Profile.iCarRent[c.car], 0);
        EXPECT_FALSE(g.g_bNeedBackUp);
    }
}

// The gold car has an empty second line, and a rental short of gold raises the same GoldShort
// question as a gold car. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyShortTest,
    ::testing::Values(ShortCase{"CoinCar", 1, 1999, 500, false, DialogQuestion::CoinsShort,
                                "You don't have enough coins.", "Would you like to buy coins?"},
                      ShortCase{"GoldCar", 7, 99999, 99, false, DialogQuestion::GoldShort,
                                "You don't have enough gold.", ""},
                      ShortCase{"RentedCar", 27, 99999, 79, true, DialogQuestion::GoldShort,
                                "You don't have enough gold.", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Car 16 is a rental at 10 gold. Renting it sets 30000 left, the 30 km of the test's name, clears
// the 4000 damage and selects the car.
TEST_F(GarageDialogTest, RentingStartsA30KilometreRentAndRepairsTheCar) {
    g_Profile.iGold = 10;
    g_Profile.iCarDamage[16] = 4000;
    ShowCar(16);  // 10 gold
    EXPECT_TRUE(Shown(g.g_spRentCarIdx));
    EXPECT_FALSE(Shown(g.g_spBuyCarIdx));
    m.TapButton(g.g_spRentCarIdx);
    ASSERT_EQ(g.dialog.iActionType, DialogQuestion::RentCar);
    m.Answer(g.g_spDialogOkIdx);
    EXPECT_EQ(g_Profile.iCarRent[16], 30000);
    EXPECT_EQ(g_Profile.iCarDamage[16], 0);
    EXPECT_EQ(g_Profile.iGold, 0);
    EXPECT_EQ(g.map.g_iCarMode, 16);
    EXPECT_TRUE(g.g_bNeedBackUp);
    EXPECT_FALSE(Shown(g.g_spRentCarIdx));

    // A running rent cannot be bought again; one that ran out can.
    g.g_bNeedBackUp = false;
    g_Profile.iGold = 100;
    // Called directly while 30000 is left, RentCar takes no gold and raises no save.
    g.RentCar(16);
    EXPECT_EQ(g_Profile.iGold, 100);
    EXPECT_FALSE(g.g_bNeedBackUp);
    g_Profile.iCarRent[16] = 0;
    g_Profile.iCarDamage[16] = 900;
    ShowCar(16);
    m.TapButton(g.g_spRentCarIdx);
    m.Answer(g.g_spDialogOkIdx);
    EXPECT_EQ(g_Profile.iCarRent[16], 30000);
    EXPECT_EQ(g_Profile.iCarDamage[16], 0);
    EXPECT_EQ(g_Profile.iGold, 90);
}

// The price is read before each tap, so the running total follows whatever GetUpgradePrice gives
// at that level. Each upgrade also clears the car's damage.
TEST_F(GarageDialogTest, UpgradingUpToTheTopThenNoMore) {
    g_Profile.iCoin = 100000;
    g_Profile.iDriverLevel = 9;
    g_Profile.iCarDamage[0] = 3000;
    ShowCar(0);
    int paid = 0;
    for (int level = 0; level < 10; ++level) {
        const int price = g.GetUpgradePrice(0, 2);
        TapAbility(2);
        ASSERT_EQ(g.g_iGameMode, GameMode::Dialog) << level;
        ASSERT_TRUE(g.dialog.bQuestion);
        EXPECT_EQ(g.dialog.iActionType, DialogQuestion::UpgradeCar);
        EXPECT_EQ(g.dialog.iInfo1, 0);
        EXPECT_EQ(g.dialog.iInfo2, 2);
        g.g_bNeedBackUp = false;
        m.Answer(g.g_spDialogOkIdx);
        paid += price;
        EXPECT_EQ(g_Profile.iUpgrade[0][2], level + 1);
        EXPECT_EQ(g_Profile.iCoin, 100000 - paid);
        EXPECT_EQ(g_Profile.iCarDamage[0], 0);
        EXPECT_TRUE(g.g_bNeedBackUp);
    }
    // Base 10: 50, 100, 150 ... 500 coins.
    EXPECT_EQ(paid, 2750);
    // At level 10 the tap gives a notice instead of a question, and a direct UpgradeCar changes
    // neither the level nor the coins.
    TapAbility(2);
    EXPECT_FALSE(g.dialog.bQuestion);
    EXPECT_EQ(g.dialog.iActionType, DialogNotice::UpgradeMax);
    g.g_bNeedBackUp = false;
    g.UpgradeCar(0, 2);
    EXPECT_EQ(g_Profile.iUpgrade[0][2], 10);
    EXPECT_EQ(g_Profile.iCoin, 100000 - paid);
    EXPECT_FALSE(g.g_bNeedBackUp);
}

// At driver level 0, upgrading ability 0 past level 1 gives LevelTooLow, and ability 5 at level 10
// gives the max notice. One coin short of the brake price raises CoinsShort, whose OK goes to the
// store without upgrading.
TEST_F(GarageDialogTest, UpgradeNeedsTheDriverLevelAndEnoughCoins) {
    g_Profile.iDriverLevel = 0;
    g_Profile.iUpgrade[0][0] = 1;
    g_Profile.iUpgrade[0][5] = 10;
    ShowCar(0);
    TapAbility(0);
    ASSERT_EQ(g.g_iGameMode, GameMode::Dialog);
    EXPECT_FALSE(g.dialog.bQuestion);
    EXPECT_EQ(g.dialog.iActionType, DialogNotice::LevelTooLow);
    EXPECT_STREQ(g.dialog.str2, "to upgrade this.");
    m.Answer(g.g_spDialogConfirmIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);

    TapAbility(5);
    EXPECT_EQ(g.dialog.iActionType, DialogNotice::UpgradeMax);
    m.Answer(g.g_spDialogConfirmIdx);

    g_Profile.iCoin = 49;  // Brake of car 0 costs 50
    TapAbility(1);
    EXPECT_TRUE(g.dialog.bQuestion);
    EXPECT_EQ(g.dialog.iActionType, DialogQuestion::CoinsShort);
    m.Answer(g.g_spDialogOkIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Store);
    EXPECT_EQ(g_Profile.iUpgrade[0][1], 0);
    EXPECT_EQ(g_Profile.iCoin, 49);
    EXPECT_FALSE(g.g_bNeedBackUp);
}

// Tapping a panel of car 3 (not owned) or car 20 (no rent) opens no dialog and takes no coins.
TEST_F(GarageDialogTest, AbilitiesOfACarNeitherOwnedNorRentedAreNotOffered) {
    g_Profile.iCoin = 100000;
    ShowCar(3);
    TapAbility(0);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
    ShowCar(20);
    TapAbility(1);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
    EXPECT_EQ(g_Profile.iCoin, 100000);
}

// The 0.3 s wait lets the dialog's controls wake. Of the three taps on OK only one is acted on, so
// 4000 coins become 2000 and no less.
TEST_F(GarageDialogTest, ADoubleTapOnOkBuysOnce) {
    g_Profile.iCoin = 4000;
    ShowCar(1);
    m.TapButton(g.g_spBuyCarIdx);
    m.Frames(0.3f);
    const SpriteButton& ok = g_SpriteButtons.buttons[g.g_spDialogOkIdx];
    // Two taps before the next frame, then a third right after it.
    g_SpriteButtons.TouchBegan(ok.fX, ok.fY);
    g_SpriteButtons.TouchEnded(ok.fX, ok.fY);
    g_SpriteButtons.TouchBegan(ok.fX, ok.fY);
    g_SpriteButtons.TouchEnded(ok.fX, ok.fY);
    m.Frame();
    m.Tap(ok.fX, ok.fY);
    m.Frames(0.5f);
    EXPECT_EQ(g_Profile.iCoin, 2000);
    EXPECT_TRUE(g_Profile.bHasCar[1]);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
}

// One tap before the frame and one after still upgrade only once: level 1 for 50 coins.
TEST_F(GarageDialogTest, ADoubleTapOnOkUpgradesOnce) {
    g_Profile.iCoin = 1000;
    g_Profile.iDriverLevel = 5;
    ShowCar(0);
    TapAbility(0);
    m.Frames(0.3f);
    const SpriteButton& ok = g_SpriteButtons.buttons[g.g_spDialogOkIdx];
    g_SpriteButtons.TouchBegan(ok.fX, ok.fY);
    g_SpriteButtons.TouchEnded(ok.fX, ok.fY);
    m.Frame();
    m.Tap(ok.fX, ok.fY);
    EXPECT_EQ(g_Profile.iUpgrade[0][0], 1);
    EXPECT_EQ(g_Profile.iCoin, 950);
}

// Dialog buttons wake only after 0.2 s, so OK tapped at once is ignored. A question stays open for
// 5 s, while a max notice closes by itself between 2.9 and 3.1 s, its confirm live until then.
TEST_F(GarageDialogTest, DialogControlsWakeAfterAFifthOfASecondAndNoticesCloseAfterThree) {
    g_Profile.iCoin = 2000;
    ShowCar(1);
    m.TapButton(g.g_spBuyCarIdx);
    m.TapButton(g.g_spDialogOkIdx);  // too early: not active yet
    EXPECT_EQ(g.g_iGameMode, GameMode::Dialog);
    EXPECT_FALSE(g_Profile.bHasCar[1]);
    m.Frames(5.0f);  // a question waits
    EXPECT_EQ(g.g_iGameMode, GameMode::Dialog);
    m.TapButton(g.g_spDialogCancelIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);

    g_Profile.iUpgrade[0][0] = 10;
    ShowCar(0);
    TapAbility(0);
    ASSERT_EQ(g.g_iGameMode, GameMode::Dialog);
    m.Frames(2.9f);
    EXPECT_EQ(g.g_iGameMode, GameMode::Dialog);
    EXPECT_TRUE(g_SpriteButtons.buttons[g.g_spDialogConfirmIdx].bActive);
    m.Frames(0.2f);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
}

// OK compares the price with the balance at that moment, not when the question opened. 1500 is
// short of 2000, so nothing is bought and the mode returns to Cargo.
TEST_F(GarageDialogTest, OkChecksTheMoneyAgain) {
    g_Profile.iCoin = 2000;
    ShowCar(1);
    m.TapButton(g.g_spBuyCarIdx);
    g_Profile.iCoin = 1500;  // spent elsewhere while the question was open
    m.Answer(g.g_spDialogOkIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
    EXPECT_EQ(g_Profile.iCoin, 1500);
    EXPECT_FALSE(g_Profile.bHasCar[1]);
    EXPECT_FALSE(g.g_bNeedBackUp);
}

// Actions asked for with arguments out of their range, or without the
// money, take nothing and raise no save.
TEST_F(GarageDialogTest, ActionsRefuseWhatTheyCannotGive) {
    g_Profile.iCoin = 100000;
    g_Profile.iGold = 1000;
    g_Profile.bHasCar[2] = true;
    // After each call the whole profile is compared byte for byte with this copy, so a change to
    // any field, not just coins and gold, fails the case.
    const PlayerProfile before = g_Profile;
    struct Call {
        const char* what;
        void (*run)(CGame&);
    };
    // Car 0 is the free car and 2 is owned here, 16 and 17 are rentals with no rent, 5 is for
    // sale, and 28 and 29 lie outside the models the arrows reach. Abilities run from 0 to 5.
    const Call calls[] = {
        {"buy the free car", [](CGame& c) { c.BuyCar(0); }},
        {"buy an owned car", [](CGame& c) { c.BuyCar(2); }},
        {"buy a rental", [](CGame& c) { c.BuyCar(16); }},
        {"buy the truck", [](CGame& c) { c.BuyCar(29); }},
        {"buy model -1", [](CGame& c) { c.BuyCar(-1); }},
        {"rent a buyable car", [](CGame& c) { c.RentCar(5); }},
        {"rent the traffic car", [](CGame& c) { c.RentCar(28); }},
        {"upgrade the traffic car", [](CGame& c) { c.UpgradeCar(28, 0); }},
        {"upgrade ability 6", [](CGame& c) { c.UpgradeCar(0, 6); }},
        {"upgrade ability -1", [](CGame& c) { c.UpgradeCar(0, -1); }},
        {"upgrade a car not owned", [](CGame& c) { c.UpgradeCar(3, 0); }},
        {"upgrade an expired rental", [](CGame& c) { c.UpgradeCar(17, 0); }},
        {"exchange no coins", [](CGame& c) { c.ExchangeGold(0, 2); }},
        {"exchange no gold", [](CGame& c) { c.ExchangeGold(200, 0); }},
        {"exchange more gold than held", [](CGame& c) { c.ExchangeGold(200, 1001); }},
    };
    for (const Call& call : calls) {
        call.run(g);
        EXPECT_EQ(std::memcmp(&g_Profile, &before, sizeof before), 0) << call.what;
        EXPECT_FALSE(g.g_bNeedBackUp) << call.what;
    }
    // Coins that could not be counted are not paid for.
    g_Profile.iCoin = INT_MAX - 100;
    // Adding 200 coins to INT_MAX - 100 would overflow int, so the exchange is refused and the 2
    // gold are kept.
    g.ExchangeGold(200, 2);
    EXPECT_EQ(g_Profile.iCoin, INT_MAX - 100);
    EXPECT_EQ(g_Profile.iGold, 1000);
    EXPECT_FALSE(g.g_bNeedBackUp);
}

TEST_F(GarageDialogTest, ArrowsBrowseThePlayersModelsAndWrap) {
    // The left arrow from model 0 wraps to 27, a rental, and the right arrow wraps back. Model 0
    // shows neither buy nor rent, and model 1 shows buy.
    ShowCar(0);
    m.TapButton(g.g_spProfileLeftIdx);
    EXPECT_EQ(g.cargo.iCar, 27);
    EXPECT_TRUE(Shown(g.g_spRentCarIdx));
    EXPECT_FALSE(Shown(g.g_spBuyCarIdx));
    m.TapButton(g.g_spProfileRightIdx);
    EXPECT_EQ(g.cargo.iCar, 0);
    EXPECT_FALSE(Shown(g.g_spRentCarIdx));
    EXPECT_FALSE(Shown(g.g_spBuyCarIdx));
    m.TapButton(g.g_spProfileRightIdx);
    EXPECT_EQ(g.cargo.iCar, 1);
    EXPECT_TRUE(Shown(g.g_spBuyCarIdx));

    // The truck raced last is not shown: the garage falls back to a car of the player's.
    g.cargo.iCar = kTruckCar;
    // A single frame is enough for the garage to replace the truck with a model from 0 to 27.
    m.Frame();
    EXPECT_GE(g.cargo.iCar, 0);
    EXPECT_LE(g.cargo.iCar, 27);
}

// After 2 s of frames, the displayed bars have eased to within 0.1 of car 0's specs. The upgrade
// bars have eased to the profile's levels: 4 for ability 3 and 0 for ability 0.
TEST_F(GarageDialogTest, AbilityBarsEaseToTheShownCar) {
    g_Profile.iUpgrade[0][3] = 4;
    ShowCar(0);
    m.Frames(2.0f);
    for (int k = 0; k < kAbilityCount; ++k) {
        EXPECT_NEAR(g.cargo.fAbility[k], g_CarSpecs[0].abilities[k], 0.1f) << k;
    }
    EXPECT_NEAR(g.cargo.fUpgrade[3], 4.0f, 0.05f);
    EXPECT_NEAR(g.cargo.fUpgrade[0], 0.0f, 0.05f);
}

}  // namespace
