// The frame shared by the four menu screens: background, tab bar with the
// current screen's tab raised, and the coin and gold counters.
#include "engine/game/MenuFrame.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/game/CGame.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/PlayerProfile.h"

void SetMenuGreen() {
    glColor4f(0.57f, 0.816f, 0.098f, 1.0f);
}
void SetMenuOrange() {
    glColor4f(0.914f, 0.316f, 0.055f, 1.0f);
}
void SetMenuWhite() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawMenuText(Font& font, const char* text, int align, float x, float y, float size,
                  float maxHalfWidth) {
    // Main thread only; every menu text fits the reserved 256 bytes.
    static std::string scratch = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    scratch.assign(text);
    font.DrawString(scratch, align, x, y, size, maxHalfWidth);
}

double EaseShownMoney(double shown, int32_t balance, float dt) {
    // dt never exceeds 0.05 in a frame; the cap keeps any longer step from
    // overshooting the balance.
    const double step = std::clamp(2.0 * static_cast<double>(dt), 0.0, 1.0);
    return shown + (static_cast<double>(balance) - shown) * step;
}

int32_t ShownMoney(double shown) {
    // Rounded down from half a unit above, so that a balance below zero is
    // shown as itself as well.
    const double rounded = std::floor(shown + 0.5);
    if (!(rounded > -2147483648.0)) {
        return INT32_MIN;
    }
    if (rounded >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(rounded);
}

void CGame::RenderMenuFrame(int mode) {
    Setup2D();
    batcher.Begin(g_Resources.texBackground);
    batcher.Draw(g_Resources.backgroundFrame, g_fCW, g_fSH - 320.0f);
    // The signboard means something only where the credits stand on it.
    if (mode == GameMode::Options) {
        const AtlasRect& board = atlas::creditsBoardFrame;
        batcher.Draw(g_Resources.creditsBoardFrame,
                     g_fCW - 400.0f + static_cast<float>(atlas::kCreditsBoardLeft + board.w / 2),
                     g_fSH - 640.0f + static_cast<float>(atlas::kCreditsBoardTop + board.h / 2));
    }
    batcher.End();

    batcher.Begin(g_Resources.texMenu);
    batcher.Draw(g_Resources.buttonFrames[3], 262.0f, g_fSH - 12.0f);
    int tab = -1;
    switch (mode) {
        case GameMode::MainMenu:
            tab = 0;
            break;
        case GameMode::Cargo:
            tab = 1;
            break;
        case GameMode::Store:
            tab = 2;
            break;
        case GameMode::Options:
            tab = 3;
            break;
        default:
            break;
    }
    if (tab >= 0) {
        batcher.DrawScaled(g_Resources.buttonFrames[4 + tab], 50.0f + 100.0f * tab, g_fSH - 29.0f,
                           1.25f, 1.25f);
    }
    batcher.End();

    RenderMoneyCounters();
}

void CGame::RenderMoneyCounters() {
    g_fRenderCoin = EaseShownMoney(g_fRenderCoin, g_Profile.iCoin, dt);
    g_fRenderGold = EaseShownMoney(g_fRenderGold, g_Profile.iGold, dt);

    const float y = g_fSH * 0.35f - 96.0f;
    MenuFont& font = g_Resources.menuFont;
    batcher.Begin(g_Resources.texMenu);
    batcher.Draw(g_Resources.buttonFrames[25], 726.0f, y);
    batcher.Draw(g_Resources.buttonFrames[26], 74.0f, y);
    SetMenuGreen();
    snprintf(scoreString, sizeof scoreString, "%d", ShownMoney(g_fRenderCoin));
    font.DrawRightScaled(batcher, scoreString, 790.0f, y, 0.75f);
    SetMenuOrange();
    snprintf(scoreString, sizeof scoreString, "%d", ShownMoney(g_fRenderGold));
    font.DrawRightScaled(batcher, scoreString, 138.0f, y, 0.75f);
    SetMenuWhite();
    batcher.End();
}

void CGame::RenderMoneyCountersUi() {
    g_fRenderCoin = EaseShownMoney(g_fRenderCoin, g_Profile.iCoin, dt);
    g_fRenderGold = EaseShownMoney(g_fRenderGold, g_Profile.iGold, dt);

    UiFont& font = g_Resources.uiFont;
    batcher.Draw(g_Resources.uiFrames[3], 726.0f, 33.0f);
    batcher.Draw(g_Resources.uiFrames[4], 74.0f, 33.0f);
    SetMenuGreen();
    snprintf(scoreString, sizeof scoreString, "%d", ShownMoney(g_fRenderCoin));
    font.DrawRightScaled(batcher, scoreString, 790.0f, 33.0f, 0.75f);
    SetMenuOrange();
    snprintf(scoreString, sizeof scoreString, "%d", ShownMoney(g_fRenderGold));
    font.DrawRightScaled(batcher, scoreString, 138.0f, 33.0f, 0.75f);
    SetMenuWhite();
}
