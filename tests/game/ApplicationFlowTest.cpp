#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/world/CarSpecs.h"
#include "services/Overlay.h"
#include "storage/KeyValueStore.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/ControlsDriver.h"

namespace {

void SeedStore(const std::string& path, int coins) {
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    store.setInteger(coins, "iCoin");
    store.setInteger(100, "iDriverExp");
}

// The cheapest car sold for coins, other than the free one.
int CheapestCoinCar() {
    g_CarSpecs.Init();
    int best = -1;
    for (int c = 1; c < kFirstRentalCar; ++c) {
        const int price = g_CarSpecs.specs[c].price;
        if (price < 0 && (best < 0 || -price < -g_CarSpecs.specs[best].price)) {
            best = c;
        }
    }
    return best;
}

bool HasDisplay() {
    return getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr;
}

// A 960x640 window on the data directory.
Settings InAWindow(const std::string& dataDir) {
    Settings settings;
    settings.width = 960;
    settings.height = 640;
    settings.dataDir = dataDir;
    return settings;
}

}  // namespace

// A player's whole session, then the next start on the same data directory:
// main menu, garage, buy a car, mission select, a round driven to success,
// back to the menu, quit; the car and the coins are there when the game
// starts again.
TEST(ApplicationFlow, ABoughtCarAndTheRoundsCoinsAreThereAfterARestart) {
    TempDataDir data;
    SeedStore(data.Store(), 5000);
    const int car = CheapestCoinCar();
    ASSERT_GT(car, 0);
    int coinsAtQuit = 0;
    {
        AppRun run;
        // A small screen: the round is long and every frame is drawn.
        ASSERT_TRUE(run.Start(data.path, 640, 384));
        CGame& game = run.Game();
        EXPECT_EQ(5000, g_Profile.iCoin);
        ASSERT_TRUE(run.WaitForMode(GameMode::MainMenu));

        run.Tap(game.g_spCargoIdx);
        ASSERT_TRUE(run.WaitForMode(GameMode::Cargo));
        for (int i = 0; i < kFirstRentalCar && game.cargo.iCar != car; ++i) {
            run.Tap(game.g_spProfileRightIdx);
        }
        ASSERT_EQ(car, game.cargo.iCar);
        run.Tap(game.g_spBuyCarIdx);
        ASSERT_TRUE(run.WaitForMode(GameMode::Dialog));
        run.Tap(game.g_spDialogOkIdx);
        run.Frames(30);  // the poll saves within 0.3 s
        ASSERT_TRUE(g_Profile.bHasCar[car]);
        const int afterPurchase = g_Profile.iCoin;
        EXPECT_EQ(5000 + g_CarSpecs.specs[car].price, afterPurchase);

        // From the garage the shown car, now owned, goes to mission select.
        run.Tap(game.g_spStageStartIdx);
        ASSERT_TRUE(run.WaitForMode(GameMode::MissionSelect));
        EXPECT_EQ(car, game.map.g_iCarMode);
        for (int i = 0; i < MissionType::Count && game.map.g_iMissionType != MissionType::Parking;
             ++i) {
            run.Tap(game.g_spChangeMissionRightIdx);
        }
        ASSERT_EQ(MissionType::Parking, game.map.g_iMissionType);
        run.Tap(game.g_spRaceIdx);
        ASSERT_TRUE(run.WaitForMode(GameMode::Driving));

        ControlsDriver driver(game, ScriptedDriver::Plan::FollowRoute);
        for (int frame = 0; frame < 200 * 60 && game.g_iGameMode == GameMode::Driving; ++frame) {
            driver.Act();
            run.Frames(1);
        }
        driver.LetGo();
        ASSERT_EQ(GameMode::MissionSuccess, game.g_iGameMode);
        EXPECT_GT(g_Profile.iCoin, afterPurchase);

        run.Frames(240);  // the result's count-up
        run.Tap(game.g_spBackToMenuIdx);
        // The request goes through the poll.
        ASSERT_TRUE(run.WaitForMode(GameMode::MainMenu, 60));
        coinsAtQuit = g_Profile.iCoin;
        EXPECT_EQ(0, run.Finish());
    }
    g_Profile = PlayerProfile();
    AppRun again;
    ASSERT_TRUE(again.Start(data.path));
    EXPECT_TRUE(g_Profile.bHasCar[car]);
    EXPECT_EQ(coinsAtQuit, g_Profile.iCoin);
    EXPECT_EQ(1, g_Profile.iMissionClear[MissionType::Parking]);
    EXPECT_EQ(0, again.Finish());
}

// What the shell itself keeps across a restart, with the screens it needs
// today: a change the game asks to save right before quitting is on disk.
TEST(ApplicationFlow, AChangeMadeJustBeforeQuittingIsThereAfterARestart) {
    TempDataDir data;
    SeedStore(data.Store(), 1200);
    {
        AppRun run;
        ASSERT_TRUE(run.Start(data.path));
        EXPECT_EQ(1200, g_Profile.iCoin);
        EXPECT_EQ(GameMode::MainMenu, run.Game().g_iGameMode);
        run.Frames(3);
        g_Profile.iCoin = 1350;
        g_Profile.bHasCar[4] = true;
        run.Game().g_bNeedBackUp = true;
        run.Frames(1);  // well inside the 0.3 s before the next poll
        EXPECT_EQ(0, run.Finish());
    }
    g_Profile = PlayerProfile();
    AppRun again;
    ASSERT_TRUE(again.Start(data.path));
    EXPECT_EQ(1350, g_Profile.iCoin);
    EXPECT_TRUE(g_Profile.bHasCar[4]);
    EXPECT_EQ(222, again.Game().map.player.iCountry);
    EXPECT_EQ(0, again.Finish());
}

// The keyboard holds the driving controls of a real round as fingers would.
TEST(ApplicationFlow, KeysDriveTheRoundsControls) {
    TempDataDir data;
    AppRun run;
    ASSERT_TRUE(run.Start(data.path));
    CGame& game = run.Game();
    game.map.g_iMissionType = MissionType::Speed;
    game.map.StartRound();
    game.result.Reset();
    game.SetGameMode(GameMode::Countdown);
    ASSERT_TRUE(run.WaitForMode(GameMode::Driving));
    GameHost& host = run.app->Host();
    const SpriteButton& accel = g_SpriteButtons.buttons[game.g_spAccelIdx];
    const SpriteButton& wheel = g_SpriteButtons.buttons[game.g_spWheelIdx];

    host.Key("Up", true);
    run.Frames(30);
    EXPECT_TRUE(accel.bPressed);
    EXPECT_GT(game.map.g_fSpeed, 1.0f);
    host.Key("Right", true);
    run.Frames(10);
    EXPECT_TRUE(wheel.bPressed);
    EXPECT_GT(wheel.fRotation, 20.0f);
    host.Key("Right", false);
    host.Key("Up", false);
    run.Frames(2);
    EXPECT_FALSE(accel.bPressed);
    EXPECT_FALSE(wheel.bPressed);

    // A tap pressed and let go between two frames still reaches the game.
    const int camera = game.g_iCameraMode;
    host.Key("C", true);
    host.Key("C", false);
    run.Frames(2);
    EXPECT_NE(camera, game.g_iCameraMode);

    host.Key("P", true);
    host.Key("P", false);
    run.Frames(2);
    EXPECT_EQ(GameMode::Paused, game.g_iGameMode);
    EXPECT_EQ(0, run.Finish());
}

// Vs Friend and Channel played from a script as from the keyboard: the
// channel number typed into the dialog's field (a letter is not taken on the
// number field) and Return start the search on that channel.
TEST(ApplicationFlow, AScriptTypesTheChannelNumberAndStartsItsSearch) {
    const struct {
        const char* name;
        int x;  // the button's centre, pixels at 1334x750
    } buttons[] = {{"Vs Friend", 800}, {"Channel", 1150}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        TempDataDir data;
        AppRun run;
        ASSERT_TRUE(run.Start(data.path));
        std::filesystem::create_directories(VELKURANO_TEST_OUTPUT_DIR);
        const std::string shot = std::string(VELKURANO_TEST_OUTPUT_DIR) + "/channel-typed-" +
                                 std::to_string(b.x) + ".png";
        InputScript script;
        ASSERT_EQ(0, script.Parse("0.50 touch began " + std::to_string(b.x) +
                                      " 262\n"
                                      "0.60 touch ended " +
                                      std::to_string(b.x) +
                                      " 262\n"
                                      "1.50 text 1a2\n"
                                      "1.60 text 3\n"
                                      "1.70 shot " +
                                      shot +
                                      "\n"
                                      "2.00 key down Return\n"
                                      "2.10 key up Return\n",
                                  "channel.script"));
        GameHost& host = run.app->Host();
        host.PlayScript(&script);
        const Overlay& overlay = *run.app->Controller().services.overlay;
        while (host.Time() < 1.8) {
            run.Frames(1);
        }
        ASSERT_NE(nullptr, overlay.Current());
        EXPECT_TRUE(overlay.Current()->hasTextField);
        EXPECT_EQ("123", overlay.FieldText());
        while (host.Time() < 2.5) {
            run.Frames(1);
        }
        EXPECT_FALSE(overlay.IsOpen());
        EXPECT_TRUE(run.Game().g_bAutoMatching);
        EXPECT_TRUE(run.Game().bFriendlyMatch);
        EXPECT_EQ(123, run.app->Controller().iChannel);
        EXPECT_EQ(0, run.Finish());
    }
}

// The desktop's window events as the application's lifecycle: hiding the
// window makes it inactive (an offline round pauses, the profile is saved),
// showing it again active; losing the focus changes nothing; Ctrl+Q quits.
TEST(ApplicationFlow, WindowEventsAreTheLifecycle) {
    TempDataDir data;
    GameTestEnvironment env;
    Application app(InAWindow(data.path));
    if (!app.Start()) {
        ASSERT_FALSE(HasDisplay()) << "a display but no window";
        GTEST_SKIP() << "no display (scripts/test.sh runs this under Xvfb)";
    }
    velkuranoViewController& c = app.Controller();
    CGame& game = c.mygame;
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        SDL_PushEvent(&e);
    };
    game.map.g_iMissionType = MissionType::Speed;
    game.map.StartRound();
    game.result.Reset();
    game.SetGameMode(GameMode::Driving);
    app.Step();
    ASSERT_TRUE(c.isAnimating());

    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    app.Step();
    EXPECT_TRUE(c.isAnimating());
    EXPECT_EQ(GameMode::Driving, game.g_iGameMode);

    g_Profile.iCoin = 4040;
    game.g_bNeedBackUp = true;
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    app.Step();
    EXPECT_FALSE(c.isAnimating());
    EXPECT_EQ(GameMode::Paused, game.g_iGameMode);
    EXPECT_FALSE(game.g_bNeedBackUp);

    windowEvent(SDL_WINDOWEVENT_RESTORED);
    app.Step();
    EXPECT_TRUE(c.isAnimating());
    EXPECT_EQ(GameMode::Paused, game.g_iGameMode);

    SDL_Event quit{};
    quit.type = SDL_KEYDOWN;
    quit.key.keysym.sym = SDLK_q;
    quit.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&quit);
    app.Step();
    EXPECT_FALSE(app.Running());
    EXPECT_EQ(0, app.Finish());

    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(data.Store()));
    EXPECT_EQ(4040, store.integerForKey("iCoin"));
}

// A touch screen's finger taps a control; the mouse events SDL makes from
// the same finger are not a second finger.
TEST(ApplicationFlow, ATouchScreenFingerTapsAControl) {
    TempDataDir data;
    GameTestEnvironment env;
    Application app(InAWindow(data.path));
    if (!app.Start()) {
        ASSERT_FALSE(HasDisplay()) << "a display but no window";
        GTEST_SKIP() << "no display (scripts/test.sh runs this under Xvfb)";
    }
    CGame& game = app.Controller().mygame;
    for (int i = 0; i < 600 && game.g_iGameMode != GameMode::MainMenu; ++i) {
        app.Step();
    }
    for (int i = 0; i < 60; ++i) {
        app.Step();
    }
    ASSERT_EQ(GameMode::MainMenu, game.g_iGameMode);
    SDL_Window* window = app.Delegate().window;
    ASSERT_NE(nullptr, window);
    const SpriteButton& cargo = g_SpriteButtons.buttons[game.g_spCargoIdx];
    const float x = cargo.fX / 800.0f;
    const float y = cargo.fY * (960.0f / 800.0f) / 640.0f;
    const int mx = static_cast<int>(x * 960);
    const int my = static_cast<int>(y * 640);
    auto finger = [&](uint32_t type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = SDL_GetWindowID(window);
        e.tfinger.fingerId = 1;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    auto mouseFromFinger = [&](uint32_t type) {
        SDL_Event m{};
        m.type = type;
        m.button.which = SDL_TOUCH_MOUSEID;
        m.button.button = SDL_BUTTON_LEFT;
        m.button.x = mx;
        m.button.y = my;
        SDL_PushEvent(&m);
    };
    mouseFromFinger(SDL_MOUSEBUTTONDOWN);
    app.Step();
    EXPECT_FALSE(g_SpriteButtons.buttons[game.g_spCargoIdx].bPressed);
    mouseFromFinger(SDL_MOUSEBUTTONUP);
    app.Step();

    finger(SDL_FINGERDOWN);
    app.Step();
    EXPECT_TRUE(g_SpriteButtons.buttons[game.g_spCargoIdx].bPressed);
    finger(SDL_FINGERUP);
    for (int i = 0; i < 10 && game.g_iGameMode != GameMode::Cargo; ++i) {
        app.Step();
    }
    EXPECT_EQ(GameMode::Cargo, game.g_iGameMode);
    EXPECT_EQ(0, app.Finish());
}
