// The pause overlay over a halted offline round, and the matchmaking
// hourglass over the menu screens.
#include <GLES/gl.h>

#include "engine/game/CGame.h"
#include "engine/graphics/GameResources.h"

void CGame::RenderPause() {
    GameResources& res = g_Resources;
    batcher.Begin(res.texUi);
    const float veil = g_fModeTime < 0.3f ? g_fModeTime : 0.3f;
    glColor4f(1.0f, 1.0f, 1.0f, veil);
    batcher.DrawScaled(res.hudFrames[8], g_fCW, g_fCH, g_fCW, g_fCH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    batcher.DrawScaled(res.hudFrames[8], g_fCW, g_fSH - 35.0f, g_fCW, 35.0f);
    RenderMoneyCountersUi();
    // Blinks: hidden for the first half second, then on 1 s, off 0.5 s.
    if (static_cast<int>(2.0f * g_fModeTime) % 3 != 0) {
        res.uiFont.DrawCentered(batcher, "Game Paused", g_fCW, g_fSH - 35.0f);
    }
    batcher.End();
}

void CGame::UpdatePause() {
    if (g_SpriteButtons.ConsumeClick(g_spRaceIdx)) {
        SetGameMode(g_iLastGameMode);
    } else if (g_SpriteButtons.ConsumeClick(g_spBackToMenuIdx)) {
        // The round is dropped: nothing of it reaches the profile.
        map.PickNextMission();
        SetGameMode(GameMode::MissionSelect);
    }
}

bool CGame::SearchHourglassShown() const {
    return g_bAutoMatching && g_fSandWatchTime >= kHourglassDelay &&
           g_iGameMode >= GameMode::MainMenu && g_iGameMode <= GameMode::Dialog;
}

void CGame::RenderSearchHourglass() {
    if (!SearchHourglassShown()) {
        return;
    }
    GameResources& res = g_Resources;
    const SpriteButton& cancel = g_SpriteButtons.buttons[g_spCancelSearchIdx];
    batcher.Begin(res.texMenu);
    batcher.DrawRotated(res.buttonFrames[62], cancel.fX, cancel.fY, 180.0f * g_fSandWatchTime);
    batcher.End();
}
