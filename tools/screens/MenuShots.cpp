// Draws every menu screen and every dialog over its screen, headless, and
// writes each as a PNG for review; also the main menu of a new player, which
// scripts/test.sh compares with the first screen of the README's run command,
// and every panel the program shows over the game (the banner, alerts,
// lists, the full-screen ads).
//
//   menu_shots [output-dir] [WxH ...]   (default: menus 1334x750 1024x768 2436x1125)
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/MenuGame.h"
#include "tools/screens/OverlayShots.h"
#include "tools/shots/ShotOptions.h"

namespace {

// A profile with something on every page, money on both counters, car 0
// and car 2 owned, car 16 rented and a few upgrades.
void ShowcaseProfile() {
    PlayerProfile& p = g_Profile;
    p = PlayerProfile();
    p.bHasCar[0] = true;
    p.bHasCar[2] = true;
    p.iCarRent[16] = 30000;
    p.iCoin = 12450;
    p.iGold = 37;
    p.iDriverLevel = 4;
    p.iRating = 1230;
    p.iMissionsClearCount = 57;
    p.iWin = 12;
    p.iLose = 9;
    p.iAccidentNo = 14;
    p.iTravelDistance = 48213;
    p.iDriftDistance = 3120;
    p.iPerfectTurn = 88;
    p.iMaxSpeed = 41700;
    p.iTravelSecond = 2400;
    p.iUpgrade[0][0] = 3;
    p.iUpgrade[0][1] = 10;
    p.iUpgrade[0][3] = 1;
}

struct Shooter {
    std::string dir;
    MenuGame& s;
    int failures = 0;

    void Save(const char* name) {
        const std::string file = ShotFile(dir, name, {s.width, s.height});
        if (!s.Save(file.c_str())) {
            fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failures;
            return;
        }
        printf("%s\n", file.c_str());
    }
    // Enters a screen and lets its entry settle: counters, bars, the strip.
    void Screen(int mode, float seconds = 1.5f) {
        s.Enter(mode);
        s.Frames(seconds);
    }
    void Dialog(int screen, bool question, int kind, int info1, int info2, const char* name) {
        Screen(screen, 0.2f);
        s.game.OpenDialog(question, kind, info1, info2);
        s.Frames(0.5f);
        Save(name);
    }
};

int ShootAll(const std::string& dir, ShotSize size) {
    MenuGame s(size.w, size.h);
    if (!s.open) {
        fprintf(stderr, "no headless GL ES 1 context\n");
        return 1;
    }
    Shooter shot{dir, s};
    CGame& g = s.game;
    // The main menu as a new player first sees it: a fresh profile, 30 frames
    // (half a second) after the start, as `velkurano --headless --frames 30`
    // draws it on an empty data directory.
    s.Frames(0.5f);
    shot.Save("mainmenu-new-player");
    ShowcaseProfile();

    for (int page = 0; page < 3; ++page) {
        g.tabProfile.iSubMenu = page;
        shot.Screen(GameMode::MainMenu);
        char name[32];
        snprintf(name, sizeof name, "mainmenu-page%d", page);
        shot.Save(name);
    }
    g.tabProfile.iSubMenu = 0;
    shot.Screen(GameMode::MainMenu, 0.1f);
    g_SpriteButtons.Activate(g.g_spDrivingAdIdx);
    s.Frames(1.5f);
    shot.Save("mainmenu-promotion");

    struct Car {
        int car;
        const char* name;
    };
    for (const Car c :
         {Car{0, "garage-owned"}, Car{3, "garage-buyable"}, Car{9, "garage-buyable-gold"},
          Car{20, "garage-rentable"}, Car{16, "garage-rented"}}) {
        g.cargo.iCar = c.car;
        shot.Screen(GameMode::Cargo);
        shot.Save(c.name);
    }
    // The truck raced last is not shown.
    g.cargo.iCar = kTruckCar;
    shot.Screen(GameMode::Cargo);
    shot.Save("garage-after-truck");
    // The strip dragged to its far end: the last abilities.
    g.cargo.iCar = 0;
    g.tabCargo.fScroll = 360.0f;
    shot.Screen(GameMode::Cargo);
    shot.Save("garage-strip-end");
    g.tabCargo.fScroll = -340.0f;

    shot.Screen(GameMode::Store);
    shot.Save("store");
    shot.Screen(GameMode::Options);
    shot.Save("options");
    g.tabOption.fScroll = 360.0f;
    g_Profile.bShowYard = true;
    g_Profile.bRightDriver = true;
    g_Profile.bAccelDisabled = true;
    g_Profile.bLeftWheel = true;
    shot.Screen(GameMode::Options);
    shot.Save("options-strip-end");
    ShowcaseProfile();
    g.tabOption.fScroll = -130.0f;

    g.cargo.iCar = 3;
    shot.Dialog(GameMode::Cargo, true, DialogQuestion::BuyCar, 3, -1, "dialog-buy");
    g.cargo.iCar = 0;
    shot.Dialog(GameMode::Cargo, true, DialogQuestion::UpgradeCar, 0, 2, "dialog-upgrade");
    shot.Dialog(GameMode::Store, true, DialogQuestion::BuyCoins, 1500, 10, "dialog-exchange");
    g.cargo.iCar = 5;
    shot.Dialog(GameMode::Cargo, true, DialogQuestion::CoinsShort, -1, -1, "dialog-coins-short");
    g.cargo.iCar = 13;
    shot.Dialog(GameMode::Cargo, true, DialogQuestion::GoldShort, -1, -1, "dialog-gold-short");
    g.cargo.iCar = 22;
    shot.Dialog(GameMode::Cargo, true, DialogQuestion::RentCar, 22, -1, "dialog-rent");
    shot.Dialog(GameMode::Store, false, DialogNotice::GoldShort, -1, -1, "notice-gold-short");
    g.cargo.iCar = 0;
    shot.Dialog(GameMode::Cargo, false, DialogNotice::UpgradeMax, -1, -1, "notice-upgrade-max");
    shot.Dialog(GameMode::Cargo, false, DialogNotice::LevelTooLow, -1, -1, "notice-level-too-low");
    // The tallest model, shrunk below the strip wherever it does not fit as
    // the showroom camera sees it.
    g.cargo.iCar = 22;
    shot.Screen(GameMode::Cargo);
    shot.Save("garage-tallest");
    return shot.failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ShotOptions options;
    int status = options.Read(
        argc, argv, "menu_shots",
        "Runs the game headless and writes a PNG of every menu screen, dialog and panel\n"
        "into OUTPUT-DIR (default menus) at each size (default 1334x750 1024x768\n"
        "2436x1125).",
        "menus", {{1334, 750}, {1024, 768}, {2436, 1125}});
    if (status >= 0) {
        return status;
    }
    status = 0;
    for (const ShotSize& sz : options.sizes) {
        status |= ShootAll(options.dir, sz);
        status |= ShootOverlays(options.dir, sz) == 0 ? 0 : 1;
    }
    return status;
}
