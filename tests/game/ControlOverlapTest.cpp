// One tap, one control: on every screen a player can reach, at every screen
// shape, no two live controls answer the same touch, except where the touch
// rules themselves reach past a control's box (named below); and the picture
// of every button lies inside its own box and outside every other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/game/ControlBoxes.h"
#include "engine/world/CarSpecs.h"
#include "tests/support/ControlLayouts.h"
#include "tests/support/GameSetup.h"
#include "tests/support/MenuGame.h"

namespace {

struct ScreenSize {
    int width;
    int height;
};

const ScreenSize kSizes[] = {{1334, 750}, {1024, 768}, {2436, 1125}, {1920, 1080}, {1280, 800}};

using Control = int32_t CGame::*;

// Overlaps the touch rules set out themselves, which a tap there is meant to
// meet: a finger lifted anywhere in a pedal's grown box lets go of it; the
// wheel turns under a finger anywhere within 180 of its middle; the frame
// counter's switch is a hidden area over the settings strip; and the reward
// balloon's strip runs the height of the screen but takes only a tap beside
// the balloon, which is drawn over whatever it passes.
struct Expected {
    Control a;
    Control b;
    const char* why;
};
const Expected kExpected[] = {
    {&CGame::g_spAccelIdx, &CGame::g_spBrakeIdx, "the pedals' grown boxes"},
    {&CGame::g_spAccelIdx, &CGame::g_spGearIdx, "the pedals' grown boxes"},
    {&CGame::g_spWheelIdx, &CGame::g_spGearIdx, "the wheel's 180-unit circle"},
    {&CGame::g_spWheelIdx, &CGame::g_spMirrorLeftIdx, "the wheel's 180-unit circle"},
    {&CGame::g_spWheelIdx, &CGame::g_spMirrorRightIdx, "the wheel's 180-unit circle"},
    {&CGame::g_spFpsIdx, &CGame::g_spScrollButtonIdx, "the hidden frame-counter area"},
    {&CGame::g_spAdBalloonIdx, &CGame::g_spRaceIdx, "the balloon's strip"},
};

const char* ExpectedWhy(const CGame& g, int i, int j) {
    for (const Expected& e : kExpected) {
        if ((g.*e.a == i && g.*e.b == j) || (g.*e.a == j && g.*e.b == i)) {
            return e.why;
        }
    }
    return nullptr;
}

bool Holds(const ControlBox& outer, const ControlBox& inner) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 &&
           inner.y1 <= outer.y1;
}

// Where a touch acts on a live control, by the touch rules: a click or the
// lever in its box; a hold is also let go by a lift anywhere in its box
// grown by 64; the wheel turns under a finger within 180 of its middle, as
// far as its grown box reaches.
struct Reach {
    ControlBox box;
    bool wheel;
    float cx, cy;
};

Reach ReachOf(const SpriteButton& b) {
    const bool grown = b.iType == ButtonType::Hold || b.iType == ButtonType::Wheel;
    const float g = grown ? 64.0f : 0.0f;
    const ControlBox box = TouchBox(b);
    return {
        {box.x0 - g, box.y0 - g, box.x1 + g, box.y1 + g}, b.iType == ButtonType::Wheel, b.fX, b.fY};
}

bool WheelReaches(const Reach& wheel, const ControlBox& box) {
    if (!wheel.box.Meets(box)) {
        return false;
    }
    const float nx = std::clamp(wheel.cx, box.x0, box.x1);
    const float ny = std::clamp(wheel.cy, box.y0, box.y1);
    return std::hypot(nx - wheel.cx, ny - wheel.cy) < 180.0f;
}

bool Overlap(const Reach& a, const Reach& b) {
    if (a.wheel) {
        return WheelReaches(a, b.box);
    }
    if (b.wheel) {
        return WheelReaches(b, a.box);
    }
    return a.box.Meets(b.box);
}

// The controls by their index fields, for the messages.
std::string Name(const CGame& g, int index) {
    struct Named {
        Control field;
        const char* name;
    };
    static const Named kNames[] = {
        {&CGame::g_spWheelIdx, "Wheel"},
        {&CGame::g_spAccelIdx, "Accel"},
        {&CGame::g_spBrakeIdx, "Brake"},
        {&CGame::g_spGearIdx, "Gear"},
        {&CGame::g_spCameraIdx, "Camera"},
        {&CGame::g_spMenuIdx, "Menu"},
        {&CGame::g_spBlinkerLeftIdx, "BlinkerLeft"},
        {&CGame::g_spBlinkerRightIdx, "BlinkerRight"},
        {&CGame::g_spEmergencyIdx, "Emergency"},
        {&CGame::g_spStageStartIdx, "StageStart"},
        {&CGame::g_spMenuMainIdx, "MenuMain"},
        {&CGame::g_spCargoIdx, "Cargo"},
        {&CGame::g_spStoreIdx, "Store"},
        {&CGame::g_spOptionsIdx, "Options"},
        {&CGame::g_spProfileLeftIdx, "ProfileLeft"},
        {&CGame::g_spProfileRightIdx, "ProfileRight"},
        {&CGame::g_spChangeMissionLeftIdx, "ChangeMissionLeft"},
        {&CGame::g_spChangeMissionRightIdx, "ChangeMissionRight"},
        {&CGame::g_spOnlineIdx, "Online"},
        {&CGame::g_spOnlineFriendIdx, "OnlineFriend"},
        {&CGame::g_spOnlineChannelIdx, "OnlineChannel"},
        {&CGame::g_spCancelSearchIdx, "CancelSearch"},
        {&CGame::g_spChangeCarLeftIdx, "ChangeCarLeft"},
        {&CGame::g_spChangeCarRightIdx, "ChangeCarRight"},
        {&CGame::g_spMultiCarLeftIdx, "MultiCarLeft"},
        {&CGame::g_spMultiCarRightIdx, "MultiCarRight"},
        {&CGame::g_spScrollButtonIdx, "ScrollButton"},
        {&CGame::g_spBuyCarIdx, "BuyCar"},
        {&CGame::g_spRentCarIdx, "RentCar"},
        {&CGame::g_spLeaderboardsIdx, "Leaderboards"},
        {&CGame::g_spAchievementsIdx, "Achievements"},
        {&CGame::g_spFpsIdx, "Fps"},
        {&CGame::g_spBackToMenuIdx, "BackToMenu"},
        {&CGame::g_spRepairIdx, "Repair"},
        {&CGame::g_spRaceIdx, "Race"},
        {&CGame::g_spDrivingAdIdx, "DrivingAd"},
        {&CGame::g_spDialogOkIdx, "DialogOk"},
        {&CGame::g_spDialogCancelIdx, "DialogCancel"},
        {&CGame::g_spDialogConfirmIdx, "DialogConfirm"},
        {&CGame::g_spMirrorBackIdx, "MirrorBack"},
        {&CGame::g_spMirrorLeftIdx, "MirrorLeft"},
        {&CGame::g_spMirrorRightIdx, "MirrorRight"},
        {&CGame::g_spAdBalloonIdx, "AdBalloon"},
    };
    for (const Named& n : kNames) {
        if (g.*n.field == index) {
            return n.name;
        }
    }
    return "control " + std::to_string(index);
}

std::vector<int> Live() {
    int live[kSpriteButtonCount];
    return std::vector<int>(live, live + LiveControls(g_SpriteButtons, live));
}

// Every pair of live controls on the screen as it stands: a list of the
// ones that meet and are not expected to, and of the pictures that another
// control's box covers or their own box does not hold.
std::vector<std::string> Faults(const CGame& g) {
    std::vector<std::string> faults;
    const std::vector<int> live = Live();
    const SpriteButton* b = g_SpriteButtons.buttons;
    for (size_t p = 0; p < live.size(); ++p) {
        for (size_t q = p + 1; q < live.size(); ++q) {
            const int i = live[p];
            const int j = live[q];
            if (Overlap(ReachOf(b[i]), ReachOf(b[j])) && ExpectedWhy(g, i, j) == nullptr) {
                faults.push_back(Name(g, i) + " and " + Name(g, j) + " meet");
            }
        }
    }
    for (const int i : live) {
        ControlBox picture;
        if (b[i].iType != ButtonType::Click || !FramePicture(b[i], &picture)) {
            continue;
        }
        // Only what is on screen can be tapped.
        picture.y1 = std::min(picture.y1, g.g_fSH);
        if (!Holds(TouchBox(b[i]), picture)) {
            faults.push_back(Name(g, i) + "'s box leaves out its picture");
        }
        for (const int j : live) {
            if (j != i && b[j].iType == ButtonType::Click && TouchBox(b[j]).Meets(picture) &&
                ExpectedWhy(g, i, j) == nullptr) {
                faults.push_back(Name(g, j) + "'s box covers " + Name(g, i) + "'s picture");
            }
        }
    }
    return faults;
}

// A profile with two cars to drive, money, and nothing running.
void Player(CGame& g) {
    g_Profile = PlayerProfile();
    g_Profile.bHasCar[0] = true;
    g_Profile.bHasCar[2] = true;
    g_Profile.iCarRent[16] = 30000;
    g_Profile.iCoin = 12450;
    g_Profile.iGold = 37;
    g_Profile.soundDisabled = true;
    g_Profile.musicDisabled = true;
    g.g_bAutoMatching = false;
    g.g_fSandWatchTime = 0.0f;
    g.map.g_bOnlineMode = false;
    g.gameState = 0;
    g.adBalloon.Clear();
}

struct Screen {
    std::string name;
    std::function<void(MenuGame&)> enter;
};

void Garage(MenuGame& m, int car) {
    m.game.cargo.iCar = car;
    m.Enter(GameMode::Cargo);
}

// A dialog over `screen` once its buttons have come alive.
void Dialog(MenuGame& m, int screen, bool question, int kind) {
    m.Enter(screen);
    m.game.OpenDialog(question, kind, 0, 0);
    m.game.g_fModeTime = 0.5f;
    m.game.UpdateDialog();
}

// A matchmaking search under way for a while: the hourglass is drawn and
// takes taps.
void Searching(MenuGame& m) {
    m.game.g_bAutoMatching = true;
    m.game.g_fSandWatchTime = 1.0f;
    m.Frame();
}

void Round(MenuGame& m, int mode, const ControlLayout& layout) {
    layout.Use();
    m.game.SetGameMode(GameMode::Countdown);
    if (mode != GameMode::Countdown) {
        m.game.SetGameMode(GameMode::Driving);
    }
    if (mode == GameMode::Paused) {
        m.game.SetGameMode(GameMode::Paused);
    }
}

// The online result once both results are in, with the reward balloon
// afloat; `offer` taps the balloon and lets its panel open.
void OnlineResult(MenuGame& m, bool offer, bool reward) {
    CGame& g = m.game;
    g.map.g_bOnlineMode = true;
    g.gameState = 5;
    g.result.bWon = true;
    g.adBalloon.bLive = true;
    g.adBalloon.bRewardMode = reward;
    g.adBalloon.fY = 0.5f;
    g.SetGameMode(GameMode::OnlineResult);
    g.g_fModeTime = 2.5f;
    g.UpdateOnlineResult();
    if (offer) {
        const SpriteButton& strip = g_SpriteButtons.buttons[g.g_spAdBalloonIdx];
        g_SpriteButtons.TouchBegan(strip.fX, g.g_fCH);
        g_SpriteButtons.TouchEnded(strip.fX, g.g_fCH);
        g.UpdateOnlineResult();
        g.adBalloon.fTime = 0.5f;
        g.UpdateOnlineResult();
    }
}

std::vector<Screen> Screens() {
    std::vector<Screen> s;
    s.push_back({"main menu", [](MenuGame& m) { m.Enter(GameMode::MainMenu); }});
    s.push_back({"main menu with the promotion", [](MenuGame& m) {
                     m.Enter(GameMode::MainMenu);
                     g_SpriteButtons.Activate(m.game.g_spDrivingAdIdx);
                 }});
    s.push_back({"main menu with the promotion as a search starts", [](MenuGame& m) {
                     m.Enter(GameMode::MainMenu);
                     g_SpriteButtons.Activate(m.game.g_spDrivingAdIdx);
                     Searching(m);
                 }});
    for (const int car : {0, 3, 9, 16, 20, kTruckCar}) {
        s.push_back({"garage, car " + std::to_string(car), [car](MenuGame& m) { Garage(m, car); }});
        s.push_back({"garage, car " + std::to_string(car) + ", searching", [car](MenuGame& m) {
                         Garage(m, car);
                         Searching(m);
                     }});
    }
    for (const int mode : {GameMode::MainMenu, GameMode::Store, GameMode::Options}) {
        s.push_back({"menu " + std::to_string(mode) + ", searching", [mode](MenuGame& m) {
                         m.Enter(mode);
                         Searching(m);
                     }});
    }
    s.push_back({"store", [](MenuGame& m) { m.Enter(GameMode::Store); }});
    s.push_back({"options", [](MenuGame& m) { m.Enter(GameMode::Options); }});
    struct DialogCase {
        int screen;
        bool question;
        int kind;
    };
    for (const DialogCase d : {DialogCase{GameMode::Cargo, true, DialogQuestion::BuyCar},
                               DialogCase{GameMode::Cargo, true, DialogQuestion::UpgradeCar},
                               DialogCase{GameMode::Store, true, DialogQuestion::BuyCoins},
                               DialogCase{GameMode::Cargo, true, DialogQuestion::CoinsShort},
                               DialogCase{GameMode::Cargo, true, DialogQuestion::GoldShort},
                               DialogCase{GameMode::Cargo, true, DialogQuestion::RentCar},
                               DialogCase{GameMode::Store, false, DialogNotice::GoldShort},
                               DialogCase{GameMode::Cargo, false, DialogNotice::UpgradeMax},
                               DialogCase{GameMode::Cargo, false, DialogNotice::LevelTooLow}}) {
        const std::string name = std::string(d.question ? "question " : "notice ") +
                                 std::to_string(d.kind) + " over " + std::to_string(d.screen);
        s.push_back({name, [d](MenuGame& m) { Dialog(m, d.screen, d.question, d.kind); }});
        s.push_back({name + ", searching", [d](MenuGame& m) {
                         Dialog(m, d.screen, d.question, d.kind);
                         Searching(m);
                     }});
    }
    s.push_back(
        {"mission select", [](MenuGame& m) { m.game.SetGameMode(GameMode::MissionSelect); }});
    for (const ControlLayout& l : kControlLayouts) {
        for (const int mode : {GameMode::Countdown, GameMode::Driving, GameMode::Paused}) {
            s.push_back({std::string(l.name) + ", mode " + std::to_string(mode),
                         [l, mode](MenuGame& m) { Round(m, mode, l); }});
        }
    }
    s.push_back({"success", [](MenuGame& m) {
                     m.game.SetGameMode(GameMode::MissionSuccess);
                     m.game.g_fModeTime = 10.0f;
                     m.game.UpdateMissionSuccess();
                 }});
    s.push_back({"failed", [](MenuGame& m) {
                     m.game.SetGameMode(GameMode::MissionFailed);
                     m.game.g_fModeTime = 10.0f;
                     m.game.UpdateMissionFailed();
                 }});
    s.push_back({"online result", [](MenuGame& m) { OnlineResult(m, false, true); }});
    s.push_back({"online result, video offer", [](MenuGame& m) { OnlineResult(m, true, true); }});
    s.push_back({"online result, gift", [](MenuGame& m) { OnlineResult(m, true, false); }});
    return s;
}

// Two click controls whose boxes meet give way on the axis they share
// least, each about its own centre, to a line in the middle of the gap
// between their pictures, or of the band the boxes share where the pictures
// meet; boxes that do not meet keep their size.
TEST(ControlOverlap, KeepApartSplitsBetweenThePictures) {
    struct Placed {
        float x, y, hw, hh;
        ControlBox picture;
    };
    // The half sizes each ends with.
    struct Halves {
        float aw, ah, bw, bh;
    };
    struct Case {
        const char* name;
        Placed a, b;
        Halves after;
    };
    const Case cases[] = {
        // Boxes 259..329 and 297..393, pictures end at 320 and begin at 321.
        {"one above the other",
         {400, 294, 100, 35, {320, 268, 480, 320}},
         {350, 345, 48, 48, {320, 321, 380, 369}},
         {100, 26, 48, 24}},
        // Boxes 24..88 and 80..144, pictures 38..74 and 99..125.
        {"side by side",
         {56, 179, 32, 35, {38, 165, 74, 193}},
         {112, 179, 32, 35, {99, 160, 125, 198}},
         {30, 35, 25, 35}},
        // The pictures meet too: the band 210..229 is split at its middle.
        {"pictures that meet",
         {400, 129, 400, 100, {0, 29, 800, 229}},
         {680, 260, 60, 50, {660, 227, 700, 293}},
         {400, 90, 60, 40}},
        {"apart",
         {100, 100, 40, 40, {80, 80, 120, 120}},
         {200, 100, 40, 40, {180, 80, 220, 120}},
         {40, 40, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteButtonList list{};
        ControlBox pictures[kSpriteButtonCount]{};
        int controls[2];
        for (int k = 0; k < 2; ++k) {
            const Placed& p = k == 0 ? c.a : c.b;
            controls[k] = k;
            SpriteButton& b = list.buttons[k];
            b.iType = ButtonType::Click;
            b.fX = b.fDrawX = p.x;
            b.fY = b.fDrawY = p.y;
            b.fHalfWidth = p.hw;
            b.fHalfHeight = p.hh;
            pictures[k] = p.picture;
        }
        KeepApart(list, controls, 2, pictures);
        const SpriteButton& a = list.buttons[0];
        const SpriteButton& b = list.buttons[1];
        EXPECT_EQ(a.fX, c.a.x);
        EXPECT_EQ(a.fY, c.a.y);
        EXPECT_FLOAT_EQ(a.fHalfWidth, c.after.aw);
        EXPECT_FLOAT_EQ(a.fHalfHeight, c.after.ah);
        EXPECT_FLOAT_EQ(b.fHalfWidth, c.after.bw);
        EXPECT_FLOAT_EQ(b.fHalfHeight, c.after.bh);
        EXPECT_FALSE(TouchBox(a).Meets(TouchBox(b)));
    }
}

TEST(ControlOverlap, OneTapReachesOneControlOnEveryScreenAtEveryShape) {
    std::string all;
    for (const ScreenSize& size : kSizes) {
        MenuGame m(size.width, size.height);
        ASSERT_TRUE(m.open);
        const std::string shape = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const Screen& screen : Screens()) {
            Player(m.game);
            screen.enter(m);
            EXPECT_FALSE(Live().empty()) << shape << ", " << screen.name << ": nothing live";
            for (const std::string& fault : Faults(m.game)) {
                all += shape + ", " + screen.name + ": " + fault + "\n";
            }
        }
    }
    EXPECT_EQ(all, "");
}

// Taps through the game host on the widest screen, at pixels, where two
// controls' boxes met: each does the one thing its picture says.
struct Tap {
    const char* name;
    int mode;
    int car;
    int x, y;
    std::function<void(const CGame&)> check;
};

// Logical units are 3.045 pixels here; the profile has car 0 and 100 coins.
const Tap kTaps[] = {
    {"OptionsTabOverACarForSale", GameMode::Cargo, 3, 1066, 991,
     [](const CGame& g) { EXPECT_EQ(g.g_iGameMode, GameMode::Options); }},
    {"BuyButtonAsDrawn", GameMode::Cargo, 3, 1218, 895,
     [](const CGame& g) {
         EXPECT_EQ(g.g_iGameMode, GameMode::Dialog);
         EXPECT_EQ(g.dialog.iActionType, DialogQuestion::CoinsShort);
     }},
    {"RightArrowAsDrawn", GameMode::Cargo, 0, 2071, 792,
     [](const CGame& g) {
         EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
         EXPECT_EQ(g.cargo.iCar, 1);
     }},
    {"RightArrowsTopEdge", GameMode::Cargo, 0, 2071, 694,
     [](const CGame& g) {
         EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
         EXPECT_EQ(g.cargo.iCar, 1);
     }},
    {"BetweenTheStripAndTheRightArrow", GameMode::Cargo, 0, 2071, 668,
     [](const CGame& g) { EXPECT_EQ(g.g_iGameMode, GameMode::Cargo) << "an upgrade asked for"; }},
    {"HomeTabBelowTheLeftArrow", GameMode::Cargo, 0, 244, 941,
     [](const CGame& g) {
         EXPECT_EQ(g.g_iGameMode, GameMode::MainMenu);
         EXPECT_EQ(g.cargo.iCar, 0);
     }},
    {"StageStartBelowTheRightArrow", GameMode::Cargo, 0, 2132, 914,
     [](const CGame& g) {
         EXPECT_EQ(g.g_iGameMode, GameMode::MissionSelect);
         EXPECT_EQ(g.cargo.iCar, 0);
     }},
    {"ChannelTileAboveTheRightArrow", GameMode::MainMenu, 0, 2101, 646,
     [](const CGame& g) {
         EXPECT_TRUE(g.g_bMultiChannel);
         EXPECT_EQ(g.tabProfile.iSubMenu, 0);
     }},
    {"OnlineTileAboveTheLeftArrow", GameMode::MainMenu, 0, 533, 646,
     [](const CGame& g) {
         EXPECT_TRUE(g.g_bMultiPlayStart);
         EXPECT_EQ(g.tabProfile.iSubMenu, 0);
     }},
    {"LeaderboardsBesideAchievements", GameMode::MainMenu, 0, 256, 545,
     [](const CGame& g) {
         EXPECT_TRUE(g.g_bShowLeaderboards);
         EXPECT_FALSE(g.g_bShowAchievements);
     }},
    {"AchievementsAboveTheLeftArrow", GameMode::MainMenu, 0, 341, 643,
     [](const CGame& g) {
         EXPECT_TRUE(g.g_bShowAchievements);
         EXPECT_FALSE(g.g_bShowLeaderboards);
         EXPECT_EQ(g.tabProfile.iSubMenu, 0);
     }},
};

TEST(ControlOverlap, ScriptedTapsOnTheWidestScreenDoOneThingEach) {
    HostedGame g;
    ASSERT_TRUE(g.Open(2436, 1125));
    CGame& game = g.Game();
    for (const Tap& tap : kTaps) {
        SCOPED_TRACE(tap.name);
        g_Profile.iCoin = 100;
        g_Profile.iGold = 0;
        game.g_bMultiChannel = game.g_bMultiPlayStart = false;
        game.g_bShowLeaderboards = game.g_bShowAchievements = false;
        game.tabProfile.iSubMenu = 0;
        game.cargo.iCar = tap.car;
        game.SetGameMode(tap.mode);
        char text[128];
        const double t = g.host.Time();
        snprintf(text, sizeof text, "%.3f touch began %d %d\n%.3f touch ended %d %d\n", t + 0.01,
                 tap.x, tap.y, t + 0.02, tap.x, tap.y);
        InputScript script;
        ASSERT_EQ(script.Parse(text, "tap"), 0);
        g.Play(script);
        // A click left latched would be taken in the frame that follows.
        g.Frames(1);
        tap.check(game);
    }
}

}  // namespace
