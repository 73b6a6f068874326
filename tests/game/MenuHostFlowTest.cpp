// Buying, renting, upgrading and exchanging as a player does it: scripted
// touches through the headless game host, from the main menu on.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/GameSetup.h"

namespace {

// Touches at controls and strip panels, written as a host script in pixels.
class MenuScript {
public:
    // Scripts are written in a logical width of 800. Scale converts to host pixels, for example
    // 1334 / 800 ≈ 1.67.
    explicit MenuScript(const CGame& game) : game(game), scale(game.g_iSW / 800.0) {}

    MenuScript& Tap(float x, float y) {
        Line("touch began", x, y);
        // The touch is held 0.05 s. The following 0.3 s gap lets a freshly opened dialog's buttons
        // take touches.
        t += 0.05;
        Line("touch ended", x, y);
        t += 0.3;  // past the dialog's first 0.2 s
        return *this;
    }
    // Taps the centre of a control's touch area, read from its current fX and fY.
    MenuScript& Control(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        return Tap(b.fX, b.fY);
    }
    // The panel of the strip at rest: garage abilities 0..2 at x 340, 550,
    // 760; store offers 0..2 at 130, 340, 550.
    MenuScript& Panel(float x) { return Tap(x, game.g_fSH * 0.35f); }
    MenuScript& Wait(double seconds) {
        t += seconds;
        return *this;
    }

    // Parse errors fail the test and print the whole script text. The script is still returned so
    // the caller can go on.
    InputScript Build() const {
        InputScript script;
        EXPECT_EQ(script.Parse(text, "menu flow"), 0) << text;
        return script;
    }

private:
    void Line(const char* what, float x, float y) {
        char line[96];
        // Every line has the form "time action x y" in pixels, for example "0.100 touch began
        // 250.1 420.0".
        snprintf(line, sizeof line, "%.3f %s %.1f %.1f\n", t, what, x * scale, y * scale);
        text += line;
    }

    const CGame& game;
    double scale;
    // The first touch comes 0.1 s into the script.
    double t = 0.1;
    std::string text;
};

struct Flow {
    const char* name;
    // Profile and garage before the player starts.
    std::function<void(CGame&)> setUp;
    std::function<void(MenuScript&, const CGame&)> touches;
    int endMode;
    // Whether the flow should leave g_bNeedBackUp set, that is, whether the profile was changed.
    bool saved;
    std::function<void(const CGame&)> check;
};

// Test lists show a flow by its name.
void PrintTo(const Flow& flow, std::ostream* os) {
    *os << flow.name;
}

class MenuHostFlowTest : public ::testing::TestWithParam<Flow> {};

TEST_P(MenuHostFlowTest, RunsToItsEndAndLeavesTheProfileRight) {
    const Flow& flow = GetParam();
    HostedGame g;
    ASSERT_TRUE(g.Open(1334, 750));
    CGame& game = g.Game();
    g_Profile.iCoin = 0;
    g_Profile.iGold = 0;
    flow.setUp(game);
    // Cleared after setUp, so the check sees only what the touches cause.
    game.g_bNeedBackUp = false;
    MenuScript script(game);
    flow.touches(script, game);
    // All touches are built before the game runs and are then played in one go.
    g.Play(script.Build());
    EXPECT_EQ(game.g_iGameMode, flow.endMode);
    EXPECT_EQ(game.g_bNeedBackUp, flow.saved);
    flow.check(game);
}

void GoToGarage(MenuScript& s, const CGame& g) {
    s.Control(g.g_spCargoIdx);
}
void GoToStore(MenuScript& s, const CGame& g) {
    s.Control(g.g_spStoreIdx);
}

const Flow kFlows[] = {
    {"BuyWithEnoughCoins",
     [](CGame& g) {
         g_Profile.iCoin = 2500;
         g.cargo.iCar = 0;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         // The right arrow moves from car 0 to car 1 before BUY.
         s.Control(g.g_spProfileRightIdx).Control(g.g_spBuyCarIdx).Control(g.g_spDialogOkIdx);
     },
     GameMode::Cargo, true,
     [](const CGame& g) {
         EXPECT_TRUE(g_Profile.bHasCar[1]);
         // 2500 − 500 means car 1 costs 2000 coins. The bought car is selected, and its BUY button
         // is hidden.
         EXPECT_EQ(g_Profile.iCoin, 500);
         EXPECT_EQ(g.map.g_iCarMode, 1);
         EXPECT_FALSE(g_SpriteButtons.buttons[g.g_spBuyCarIdx].bShown);
     }},
    {"BuyCancelled",
     [](CGame& g) {
         g_Profile.iCoin = 2500;
         g.cargo.iCar = 1;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Control(g.g_spBuyCarIdx).Control(g.g_spDialogCancelIdx);
     },
     GameMode::Cargo, false,
     [](const CGame&) {
         EXPECT_FALSE(g_Profile.bHasCar[1]);
         EXPECT_EQ(g_Profile.iCoin, 2500);
     }},
    {"BuyTooFewCoinsGoesToTheStore",
     [](CGame& g) {
         // One coin short of car 1's 2000. OK on the coins-short question leads to the store
         // without buying.
         g_Profile.iCoin = 1999;
         g.cargo.iCar = 1;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Control(g.g_spBuyCarIdx).Control(g.g_spDialogOkIdx);
     },
     GameMode::Store, false,
     [](const CGame& g) {
         EXPECT_EQ(g.dialog.iActionType, DialogQuestion::CoinsShort);
         EXPECT_FALSE(g_Profile.bHasCar[1]);
         EXPECT_EQ(g_Profile.iCoin, 1999);
     }},
    {"BuyTooFewCoinsCancelledStaysInTheGarage",
     [](CGame& g) {
         g_Profile.iCoin = 10;
         g.cargo.iCar = 3;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Control(g.g_spBuyCarIdx).Control(g.g_spDialogCancelIdx);
     },
     GameMode::Cargo, false, [](const CGame&) { EXPECT_EQ(g_Profile.iCoin, 10); }},
    {"BuyTooLittleGold",
     [](CGame& g) {
         g_Profile.iGold = 99;
         // 99 gold is not enough for car 7, so the gold-short question comes up.
         g.cargo.iCar = 7;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Control(g.g_spBuyCarIdx).Control(g.g_spDialogOkIdx);
     },
     GameMode::Store, false,
     [](const CGame& g) {
         EXPECT_EQ(g.dialog.iActionType, DialogQuestion::GoldShort);
         EXPECT_EQ(g_Profile.iGold, 99);
     }},
    {"UpgradeAboveTheDriverLevel",
     [](CGame& g) {
         g_Profile.iCoin = 5000;
         g_Profile.iDriverLevel = 0;
         // Upgrade level 1 is above driver level 0, so a notice comes up instead of a question.
         // Confirm closes it.
         g_Profile.iUpgrade[0][0] = 1;
         g.cargo.iCar = 0;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Panel(340).Control(g.g_spDialogConfirmIdx);
     },
     GameMode::Cargo, false,
     [](const CGame& g) {
         EXPECT_EQ(g.dialog.iActionType, DialogNotice::LevelTooLow);
         EXPECT_EQ(g_Profile.iUpgrade[0][0], 1);
         EXPECT_EQ(g_Profile.iCoin, 5000);
     }},
    {"UpgradeConfirmed",
     [](CGame& g) {
         g_Profile.iCoin = 120;
         g_Profile.iCarDamage[0] = 2000;
         g.cargo.iCar = 0;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         // Ability 2 is at x 760. 120 − 50 leaves 70.
         s.Panel(760).Control(g.g_spDialogOkIdx);  // Tire, base 10: 50 coins
     },
     GameMode::Cargo, true,
     [](const CGame&) {
         EXPECT_EQ(g_Profile.iUpgrade[0][2], 1);
         EXPECT_EQ(g_Profile.iCoin, 70);
         // The upgrade also clears the 2000 damage on that car.
         EXPECT_EQ(g_Profile.iCarDamage[0], 0);
     }},
    {"UpgradeCancelled",
     [](CGame& g) {
         g_Profile.iCoin = 120;
         g.cargo.iCar = 0;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Panel(760).Control(g.g_spDialogCancelIdx);
     },
     GameMode::Cargo, false,
     [](const CGame&) {
         EXPECT_EQ(g_Profile.iUpgrade[0][2], 0);
         EXPECT_EQ(g_Profile.iCoin, 120);
     }},
    {"RentWithEnoughGold",
     [](CGame& g) {
         g_Profile.iGold = 25;
         g_Profile.iCarDamage[17] = 800;
         // 25 − 20 leaves 5 gold. Renting stores 30000 in iCarRent, clears the car's damage and
         // selects the car.
         g.cargo.iCar = 17;  // 20 gold
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Control(g.g_spRentCarIdx).Control(g.g_spDialogOkIdx);
     },
     GameMode::Cargo, true,
     [](const CGame& g) {
         EXPECT_EQ(g_Profile.iCarRent[17], 30000);
         EXPECT_EQ(g_Profile.iCarDamage[17], 0);
         EXPECT_EQ(g_Profile.iGold, 5);
         EXPECT_EQ(g.map.g_iCarMode, 17);
     }},
    {"RentCancelled",
     [](CGame& g) {
         g_Profile.iGold = 25;
         g.cargo.iCar = 17;
     },
     [](MenuScript& s, const CGame& g) {
         GoToGarage(s, g);
         s.Control(g.g_spRentCarIdx).Control(g.g_spDialogCancelIdx);
     },
     GameMode::Cargo, false,
     [](const CGame&) {
         EXPECT_EQ(g_Profile.iCarRent[17], 0);
         EXPECT_EQ(g_Profile.iGold, 25);
     }},
    {"ExchangeWithEnoughGold", [](CGame&) { g_Profile.iGold = 5; },
     [](MenuScript& s, const CGame& g) {
         GoToStore(s, g);
         // Store offer 1 at x 340 turns 5 gold into 600 coins.
         s.Panel(340).Control(g.g_spDialogOkIdx);
     },
     GameMode::Store, true,
     [](const CGame&) {
         EXPECT_EQ(g_Profile.iGold, 0);
         EXPECT_EQ(g_Profile.iCoin, 600);
     }},
    {"ExchangeCancelled", [](CGame&) { g_Profile.iGold = 5; },
     [](MenuScript& s, const CGame& g) {
         GoToStore(s, g);
         s.Panel(340).Control(g.g_spDialogCancelIdx);
     },
     GameMode::Store, false,
     [](const CGame&) {
         EXPECT_EQ(g_Profile.iGold, 5);
         EXPECT_EQ(g_Profile.iCoin, 0);
     }},
    {"ExchangeTooLittleGold", [](CGame&) { g_Profile.iGold = 9; },
     [](MenuScript& s, const CGame& g) {
         GoToStore(s, g);
         // 9 gold is not enough for offer 2 at x 550, so a gold-short notice comes up.
         s.Panel(550).Control(g.g_spDialogConfirmIdx);
     },
     GameMode::Store, false,
     [](const CGame& g) {
         EXPECT_EQ(g.dialog.iActionType, DialogNotice::GoldShort);
         EXPECT_EQ(g_Profile.iGold, 9);
         EXPECT_EQ(g_Profile.iCoin, 0);
     }},
    {"ExchangeTooLittleGoldLeftAlone", [](CGame&) { g_Profile.iGold = 1; },
     [](MenuScript& s, const CGame& g) {
         GoToStore(s, g);
         // A touch on nothing once the notice has had its three seconds.
         s.Panel(130).Wait(3.0).Tap(400, 5);
     },
     GameMode::Store, false,
     [](const CGame& g) {
         EXPECT_FALSE(g.dialog.bQuestion);
         EXPECT_EQ(g_Profile.iGold, 1);
     }},
};

// Each test is named after its flow.
INSTANTIATE_TEST_SUITE_P(Flows, MenuHostFlowTest, ::testing::ValuesIn(kFlows),
                         [](const auto& p) { return std::string(p.param.name); });

// Upgrading one ability to its top through ten questions, each answered OK;
// the eleventh tap only tells that it is done.
TEST(MenuHostFlow, UpgradeToTheTop) {
    HostedGame g;
    ASSERT_TRUE(g.Open(1334, 750));
    CGame& game = g.Game();
    g_Profile.iCoin = 3000;
    // Driver level 9 keeps the level notice from appearing before the top level.
    g_Profile.iDriverLevel = 9;
    game.cargo.iCar = 0;
    MenuScript s(game);
    s.Control(game.g_spCargoIdx);
    for (int i = 0; i < 10; ++i) {
        // Ability 1 at x 550, ten upgrades each confirmed with OK.
        s.Panel(550).Control(game.g_spDialogOkIdx);
    }
    s.Panel(550);
    g.Play(s.Build());
    EXPECT_EQ(g_Profile.iUpgrade[0][1], 10);
    // The ten upgrades cost 2750 in total.
    EXPECT_EQ(g_Profile.iCoin, 3000 - 2750);
    EXPECT_TRUE(game.g_bNeedBackUp);
    // The eleventh tap leaves the game in Dialog mode, showing the upgrade-max notice.
    EXPECT_EQ(game.g_iGameMode, GameMode::Dialog);
    EXPECT_EQ(game.dialog.iActionType, DialogNotice::UpgradeMax);
}

}  // namespace
