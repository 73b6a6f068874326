// The frame shared by the four menu screens: background, tab bar with the
// current screen's tab raised, and the coin and gold counters.
#include "engine/game/MenuFrame.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/game/CGame.h"
#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/GameResources.h"
#include "engine/system/Device.h"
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

namespace {

// The board in the background's rows and columns (its frame's top-left
// corner is at kCreditsBoardLeft, kCreditsBoardTop): the face spans rows
// 1..146 and columns 1..181 of the frame, the posts, 6 wide, stand under it
// down to row 196 with their middles at columns 31 and 151.
constexpr int kFaceFirstRow = 1;
constexpr int kFaceEndRow = 147;
constexpr int kFaceFirstColumn = 1;
constexpr int kFaceEndColumn = 181;
constexpr int kPostsEndRow = 197;
constexpr int kPostMiddles[2] = {31, 151};
constexpr int kPostWidth = 6;
// Rows at the face's top and bottom that hold its rounded corners and frame
// lines; only the plain rows between them are stretched.
constexpr int kFaceEdgeRows = 14;
// Half the height of a name at scale 0.75, and the room from the face's edge
// to the name: the border and its frame line, and a little air.
constexpr float kNameHalfHeight = 0.75f * 15.0f;
constexpr float kNameToEdge = 14.0f;
// The strip's line is a unit high, centred on its y.
constexpr float kStripToBoard = 0.5f;

}  // namespace

float MoneyCountersUiY(bool pad, int mode) {
    // A pad's banner is 90 of its 1024 points high, 70.3 of the 800 units;
    // the plates (38 high) then start 4 below it.
    constexpr float kPadBannerBottom = 90.0f * 800.0f / 1024.0f;
    const bool banner = mode == GameMode::MissionSelect || mode == GameMode::Paused ||
                        mode == GameMode::MissionFailed;
    return pad && banner ? kPadBannerBottom + 4.0f + 19.0f : 33.0f;
}

float CreditsFirstRowY(float sh) {
    return sh * 0.68f - 14.0f;
}

float CreditsSecondRowY(float sh) {
    return sh * 0.72f + 14.0f;
}

BoardFace CreditsBoardFace(float sh, float stripBottom) {
    const float above = sh - 640.0f + static_cast<float>(atlas::kCreditsBoardTop);
    BoardFace f{above + kFaceFirstRow, above + kFaceEndRow - 1};
    f.top = std::min(f.top, CreditsFirstRowY(sh) - kNameHalfHeight - kNameToEdge);
    f.top = std::max(f.top, stripBottom + kStripToBoard);
    f.bottom = std::max(f.bottom, CreditsSecondRowY(sh) + kNameHalfHeight + kNameToEdge);
    return f;
}

void CGame::DrawCreditsBoard() {
    const me_STexture& tex = g_Resources.texBackground;
    const AtlasRect& board = atlas::creditsBoardFrame;
    const float left = g_fCW - 400.0f + static_cast<float>(atlas::kCreditsBoardLeft);
    const float top = g_fSH - 640.0f + static_cast<float>(atlas::kCreditsBoardTop);
    const float stripBottom = g_SpriteButtons.buttons[g_spScrollButtonIdx].fY + 72.0f;
    const BoardFace face = CreditsBoardFace(g_fSH, stripBottom);
    if (face.top == top + kFaceFirstRow && face.bottom == top + kFaceEndRow - 1) {
        batcher.Draw(g_Resources.creditsBoardFrame, left + static_cast<float>(board.w / 2),
                     top + static_cast<float>(board.h / 2));
        return;
    }
    // Rows first..end of the frame drawn between y0 and y1, columns c0..c1.
    auto piece = [&](int c0, int c1, int first, int end, float y0, float y1) {
        SpriteFrame f;
        f.Set(tex, board.x + c0, board.y + first, c1 - c0, end - first);
        batcher.DrawScaled(f, left + 0.5f * static_cast<float>(c0 + c1), 0.5f * (y0 + y1), 1.0f,
                           (y1 - y0) / static_cast<float>(end - first));
    };
    const float edge = static_cast<float>(kFaceEdgeRows);
    piece(kFaceFirstColumn, kFaceEndColumn, kFaceFirstRow, kFaceFirstRow + kFaceEdgeRows, face.top,
          face.top + edge);
    piece(kFaceFirstColumn, kFaceEndColumn, kFaceFirstRow + kFaceEdgeRows,
          kFaceEndRow - kFaceEdgeRows, face.top + edge, face.bottom + 1.0f - edge);
    piece(kFaceFirstColumn, kFaceEndColumn, kFaceEndRow - kFaceEdgeRows, kFaceEndRow,
          face.bottom + 1.0f - edge, face.bottom + 1.0f);
    // The posts, of one colour, reach from the face down to where they
    // stand, however long that now is.
    for (const int middle : kPostMiddles) {
        piece(middle - kPostWidth / 2, middle + kPostWidth / 2, kFaceEndRow + 4, kPostsEndRow,
              face.bottom + 1.0f, top + static_cast<float>(kPostsEndRow));
    }
}

void CGame::RenderMenuFrame(int mode) {
    Setup2D();
    batcher.Begin(g_Resources.texBackground);
    batcher.Draw(g_Resources.backgroundFrame, g_fCW, g_fSH - 320.0f);
    // The signboard means something only where the credits stand on it.
    if (mode == GameMode::Options) {
        DrawCreditsBoard();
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
    const float y = MoneyCountersUiY(sys::DeviceIsPad(), g_iGameMode);
    batcher.Draw(g_Resources.uiFrames[3], 726.0f, y);
    batcher.Draw(g_Resources.uiFrames[4], 74.0f, y);
    SetMenuGreen();
    snprintf(scoreString, sizeof scoreString, "%d", ShownMoney(g_fRenderCoin));
    font.DrawRightScaled(batcher, scoreString, 790.0f, y, 0.75f);
    SetMenuOrange();
    snprintf(scoreString, sizeof scoreString, "%d", ShownMoney(g_fRenderGold));
    font.DrawRightScaled(batcher, scoreString, 138.0f, y, 0.75f);
    SetMenuWhite();
}
