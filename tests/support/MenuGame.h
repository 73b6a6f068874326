#pragma once
#include <cstring>
#include <memory>

#include "engine/game/CGame.h"
#include "engine/system/ResourcePath.h"
#include "engine/system/StringTable.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/WorldSetup.h"

// A game on the menu screens, driven frame by frame with touches on the
// control table, without the platform: screen metrics, the bundle's string
// table, the car table, a profile owning car 0 and the menu controls at
// their places.
struct MenuGame {
    ScopedWorldState worldState;
    std::unique_ptr<CGame> owned = std::make_unique<CGame>();
    CGame& game = *owned;
    float dt = 1.0f / 60.0f;
    // Called after each frame's update when set: the frame's render.
    void (*render)(MenuGame&) = nullptr;

    explicit MenuGame(int width = 1334, int height = 750) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        LoadMainStringTable();
        g_CarSpecs.Init();
        g_Profile = PlayerProfile();
        g_Profile.bHasCar[0] = true;
        ResetControls();
        SetUpGame(width, height);
    }
    ~MenuGame() {
        ResetControls();
        sys::SetBundleDirectory(nullptr);
    }
    MenuGame(const MenuGame&) = delete;
    MenuGame& operator=(const MenuGame&) = delete;

    static void ResetControls() {
        std::memset(&g_SpriteButtons, 0, sizeof g_SpriteButtons);
        for (SpriteButton& b : g_SpriteButtons.buttons) {
            b.iFrame = -1;
        }
    }

    void SetUpGame(int width, int height) {
        CGame& g = game;
        g.g_iSW = width;
        g.g_iSH = height;
        g.g_fSW = 800.0f;
        g.g_fSH = static_cast<float>(height) * 800.0f / static_cast<float>(width);
        g.g_fCW = 400.0f;
        g.g_fCH = g.g_fSH * 0.5f;
        g.g_fModeTime = 0.0f;
        g.g_fAppTime = 0.0f;
        g.g_fFling = 0.0f;
        g.dt = dt;
        g.g_iGameMode = GameMode::None;
        g.g_iLastGameMode = GameMode::None;
        g.g_bNeedBackUp = g.g_bShowLeaderboards = g.g_bShowAchievements = false;
        g.g_bMultiPlayStart = g.g_bInviteFriend = g.g_bMultiChannel = false;
        g.g_bShowFPS = g.g_bAutoMatching = false;
        g.g_fRenderCoin = g_Profile.iCoin;
        g.g_fRenderGold = g_Profile.iGold;
        g.map.g_iCarMode = 0;
        const float sh = g.g_fSH, ch = g.g_fCH;
        SpriteButtonList& b = g_SpriteButtons;
        auto add = [&](int frame, float x, float y, int hw, int hh) {
            return b.Add(3, frame, static_cast<int>(x), static_cast<int>(y), hw, hh, "");
        };
        g.g_spLeaderboardsIdx = add(15, sh < 400 ? 56 : 40, sh * 0.35f + 50, 32, 35);
        g.g_spAchievementsIdx = add(14, 112, sh * 0.35f + 50, 32, 35);
        g.g_spMenuMainIdx = add(4, 50, sh - 24, 48, 48);
        g.g_spCargoIdx = add(5, 150, sh - 24, 48, 48);
        g.g_spStoreIdx = add(6, 250, sh - 24, 48, 48);
        g.g_spOptionsIdx = add(7, 350, sh - 24, 48, 48);
        g.g_spStageStartIdx = add(8, 720, sh - 35, 80, 40);
        g.g_spProfileLeftIdx = add(18, 120, sh * 0.7f + 2, 60, 50);
        g.g_spProfileRightIdx = add(19, 680, sh * 0.7f + 2, 60, 50);
        g.g_spScrollButtonIdx = add(-1, 400, sh * 0.35f, 400, 100);
        g.g_spOnlineIdx = add(-1, 270, sh * 0.35f, 100, 85);
        g.g_spOnlineFriendIdx = add(-1, 480, sh * 0.35f, 100, 85);
        g.g_spOnlineChannelIdx = add(-1, 690, sh * 0.35f, 100, 85);
        g.g_spBuyCarIdx = add(45, 400, sh * 0.7f + 2, 100, 35);
        g.g_spRentCarIdx = add(46, 400, sh * 0.7f + 2, 100, 35);
        g.g_spDialogOkIdx = add(28, 550, ch + 40, 100, 35);
        g.g_spDialogCancelIdx = add(27, 250, ch + 40, 100, 35);
        g.g_spDialogConfirmIdx = add(28, 400, ch + 40, 100, 35);
        g.g_spFpsIdx = add(-1, 800 - 40, 60, 40, 60);
        g.g_spDrivingAdIdx = add(-1, 510, sh - 52, 100, 53);
    }

    // What entering a menu mode does to the controls.
    void SetUpControls(int mode) {
        CGame& g = game;
        SpriteButtonList& b = g_SpriteButtons;
        if (mode == GameMode::Dialog) {
            return;
        }
        b.HideAll();
        switch (mode) {
            case GameMode::MainMenu:
                g.FillProfileTexts();
                for (int i : {g.g_spProfileLeftIdx, g.g_spProfileRightIdx, g.g_spOnlineIdx,
                              g.g_spOnlineFriendIdx, g.g_spOnlineChannelIdx, g.g_spLeaderboardsIdx,
                              g.g_spAchievementsIdx, g.g_spCargoIdx, g.g_spStoreIdx, g.g_spOptionsIdx}) {
                    b.Activate(i);
                }
                break;
            case GameMode::Cargo: {
                for (int i : {g.g_spScrollButtonIdx, g.g_spProfileLeftIdx, g.g_spProfileRightIdx}) {
                    b.Activate(i);
                }
                const int c = g.cargo.iCar;
                if (c >= 0 && c <= 15) {
                    b.Hide(g.g_spRentCarIdx);
                    if (g_Profile.bHasCar[c]) {
                        b.Hide(g.g_spBuyCarIdx);
                    } else {
                        b.Show(g.g_spBuyCarIdx);
                    }
                } else if (c >= 16 && c < 30) {
                    if (g_Profile.iCarRent[c] >= 1) {
                        b.Hide(g.g_spBuyCarIdx);
                        b.Hide(g.g_spRentCarIdx);
                    } else {
                        b.Show(g.g_spRentCarIdx);
                    }
                }
                for (int i : {g.g_spMenuMainIdx, g.g_spStoreIdx, g.g_spOptionsIdx}) {
                    b.Activate(i);
                }
                break;
            }
            case GameMode::Store:
                for (int i : {g.g_spScrollButtonIdx, g.g_spMenuMainIdx, g.g_spCargoIdx, g.g_spOptionsIdx}) {
                    b.Activate(i);
                }
                break;
            case GameMode::Options:
                for (int i : {g.g_spScrollButtonIdx, g.g_spFpsIdx, g.g_spMenuMainIdx, g.g_spCargoIdx,
                              g.g_spStoreIdx}) {
                    b.Activate(i);
                }
                break;
            default: break;
        }
        b.Activate(g.g_spStageStartIdx);
    }

    void Enter(int mode) {
        CGame& g = game;
        g.g_fFling = 0.0f;
        g.g_fModeTime = 0.0f;
        g.g_iLastGameMode = g.g_iGameMode;
        g.g_iGameMode = mode;
        SetUpControls(mode);
    }

    // One frame's update of the current menu mode, then the clocks.
    void Frame() {
        CGame& g = game;
        const int mode = g.g_iGameMode;
        g.dt = dt;
        switch (mode) {
            case GameMode::MainMenu: g.UpdateMainMenu(); break;
            case GameMode::Cargo: g.UpdateCargo(); break;
            case GameMode::Store: g.UpdateStore(); break;
            case GameMode::Options: g.UpdateOptions(); break;
            case GameMode::Dialog: g.UpdateDialog(); break;
            default: break;
        }
        // A screen left through SetGameMode sets up the controls of the next.
        if (g.g_iGameMode != mode && g.g_iGameMode != GameMode::Dialog) {
            g.g_fModeTime = 0.0f;
            SetUpControls(g.g_iGameMode);
        }
        g.g_fModeTime += dt;
        g.g_fAppTime += dt;
        if (render != nullptr) {
            render(*this);
        }
    }

    void Frames(float seconds) {
        for (float t = 0; t < seconds; t += dt) {
            Frame();
        }
    }

    // A finger down and up at one point between two frames.
    void Tap(float x, float y) {
        g_SpriteButtons.TouchBegan(x, y);
        g_SpriteButtons.TouchEnded(x, y);
        Frame();
    }
    void TapButton(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        Tap(b.fX, b.fY);
    }

    // A finger put down at (x, y), moved `dx` to the side in `steps` frames,
    // then lifted.
    void Drag(float x, float y, float dx, int steps) {
        g_SpriteButtons.TouchBegan(x, y);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            g_SpriteButtons.TouchMoved(x + dx * static_cast<float>(i) / static_cast<float>(steps), y);
            Frame();
        }
        g_SpriteButtons.TouchEnded(x + dx, y);
        Frame();
    }

    // Waits until the open dialog's controls react, then taps one.
    void Answer(int index) {
        Frames(0.3f);
        TapButton(index);
    }

    float StripY() const { return g_SpriteButtons.buttons[game.g_spScrollButtonIdx].fY; }
};
