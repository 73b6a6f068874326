#pragma once
#include <GLES/gl.h>
#include <stdlib.h>

#include <cstdio>

#include "engine/graphics/GameResources.h"
#include "engine/graphics/TextureCache.h"
#include "engine/system/StringTable.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/Screenshot.h"
#include "platform/SoundSystem.h"
#include "tests/support/MenuGame.h"

// The menu screens drawn headless from the generated bundle: a GL ES 1
// context of the chosen size, the resource set, the renderer and the game's
// text tables. Each frame renders as the game's frame does for the menus.
struct MenuScreens : MenuGame {
    HeadlessSurface surface;
    EAGLView view;
    int width;
    int height;
    bool open = false;

    MenuScreens(int w, int h) : MenuGame(w, h), width(w), height(h) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!surface.Create(w, h)) {
            return;
        }
        view.setContext(&surface);
        view.setFramebuffer();
        // Textures cached for an earlier context are not valid in this one.
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
        g_Resources.Load();
        game.renderer.Init(w, h);
        FillTexts();
        render = &MenuScreens::RenderFrame;
        open = view.hasFramebuffer();
    }
    ~MenuScreens() {
        view.setContext(nullptr);
        ShutdownSound();
    }

    // The text tables the screens draw from.
    void FillTexts() {
        CGame& g = game;
        const char* classes[4] = {"A CLASS", "B CLASS", "C CLASS", "S CLASS"};
        const char* abilities[6] = {"Engine", "Brake", "Tire", "Fuel", "Comfort", "Durability"};
        const char* messages[9] = {"Rating",           "OnlineMatch",         "VsFriend",
                                   "Channel",          "ParkAtTheYellowZone", "ChangeGearToP",
                                   "RequestingForRematch", "OpponentWantsRematch",
                                   "OpponentHasLeftTheGame"};
        for (int i = 0; i < 4; ++i) {
            CopyUtf8(classes[i], g.strClassName[i], sizeof g.strClassName[i]);
        }
        for (int i = 0; i < 6; ++i) {
            LocalizedString(abilities[i], g.abilityString[i], sizeof g.abilityString[i]);
        }
        for (int i = 0; i < 9; ++i) {
            LocalizedString(messages[i], g.strMessage[i], sizeof g.strMessage[i]);
        }
    }

    // The frame's render for a menu mode (the mode clock has moved already).
    static void RenderFrame(MenuGame& base) {
        MenuScreens& self = static_cast<MenuScreens&>(base);
        CGame& g = self.game;
        self.view.setFramebuffer();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        switch (g.g_iGameMode) {
            case GameMode::MainMenu: g.RenderMainMenu(); break;
            case GameMode::Cargo: g.RenderCargo(); break;
            case GameMode::Store: g.RenderStore(); break;
            case GameMode::Options: g.RenderOptions(); break;
            case GameMode::Dialog: g.RenderDialog(); break;
            default: break;
        }
        g.DrawButtons(false);
    }

    bool Save(const char* path) {
        glFinish();
        return WriteScreenshot(path, 0, 0, width, height);
    }
};
