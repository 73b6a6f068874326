// The screen before every offline round: the car on its stage, the mission
// with its record, the car's condition and the controls to change them.
#include <GLES/gl.h>

#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/RoundScreens.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"
#include "engine/world/RoundInfo.h"

namespace {

// Where a newly chosen car rolls to on the stage.
constexpr float kStageY = 1984.0f;
// The menu's orange, set with glColor4f for the car name.
constexpr float kOrange[3] = {0.914f, 0.316f, 0.055f};

// Clamps the map's mission type into 0..Count-1, so that -1 or a too-large value can still index
// strMission, the mission icons and the records.
int ShownMission(const CMap& map) {
    const int t = map.g_iMissionType;
    return t < 0 ? 0 : (t >= MissionType::Count ? MissionType::Count - 1 : t);
}

}  // namespace

// Condition row at rowOffset above y, repair row at rowOffset below it, and between them a bar
// whose length follows the damage.
void CGame::RenderCarCondition(int y, float rowOffset, float iconX, float iconY) {
    GameResources& res = g_Resources;
    UiFont& font = res.uiFont;
    const int car = roundscreens::SelectedCar(map);
    const int damage = g_Profile.iCarDamage[car];
    const float fy = static_cast<float>(y);

    font.DrawScaled(batcher, "Condition", 301.0f, fy - rowOffset, 0.5f);
    snprintf(scoreString, sizeof scoreString, "%d%%", roundscreens::ConditionPercent(damage));
    font.DrawRightScaled(batcher, scoreString, 480.0f, fy - rowOffset, 0.5f);
    int bar = 10;
    // Only damage above 1000 shows a cost and the other bar frame; lower damage reads as needing
    // no repair.
    if (damage >= 1001) {
        font.DrawScaled(batcher, "Repair Cost", 301.0f, fy + rowOffset, 0.5f);
        snprintf(scoreString, sizeof scoreString, "%dCoin", roundscreens::RepairCost(car));
        font.DrawRightScaled(batcher, scoreString, 480.0f, fy + rowOffset, 0.5f);
        bar = 11;
    } else {
        font.DrawScaled(batcher, "No need to repair", 301.0f, fy + rowOffset, 0.5f);
    }
    batcher.DrawLeftScaled(res.uiFrames[9], 299.0f, fy, 91.0f, 3.0f);
    // The bar is 0.009 units per point left of 10000: damage 0 gives 90 inside the 91-wide
    // backing, and damage 5000 gives 45.
    batcher.DrawLeftScaled(res.uiFrames[bar], 300.0f, fy, (10000 - damage) * 0.009f, 2.0f);
    batcher.Draw(res.uiFrames[7], iconX, iconY);
}

// Refuses an undamaged car or too few coins; coins equal to the cost are enough. On success it
// clears all damage and marks the profile for backup.
bool CGame::RepairSelectedCar() {
    const int car = roundscreens::SelectedCar(map);
    const int cost = roundscreens::RepairCost(car);
    if (g_Profile.iCarDamage[car] < 1 || g_Profile.iCoin < cost) {
        return false;
    }
    g_Profile.iCoin -= cost;
    g_Profile.iCarDamage[car] = 0;
    g_bNeedBackUp = true;
    return true;
}

void CGame::RenderMissionSelect() {
    GameResources& res = g_Resources;
    UiFont& font = res.uiFont;
    // The 3D car stage is drawn first, with the mode time slowed to a tenth; the 2D overlay
    // follows after Setup2D.
    renderer.DrawCarSelect(map, 0.1f * g_fModeTime);

    Setup2D();
    batcher.Begin(res.texUi);
    batcher.DrawScaled(res.uiFrames[19], g_fCW, g_fSH - 35.0f, g_fCW, 35.0f);
    // Called inside this open batch, since RenderMoneyCountersUi neither begins nor ends one.
    RenderMoneyCountersUi();

    const int type = ShownMission(map);
    batcher.Draw(res.hudFrames[21 + type], 306.0f, g_fSH - 35.0f);
    font.DrawScaled(batcher, strMission[type], 348.0f, g_fSH - 45.0f, 0.875f);
    // A record below 1 counts as none yet, the same rule MissionResult::Set uses.
    if (g_Profile.iRecord[type] >= 1) {
        snprintf(scoreString, sizeof scoreString, "RECORD %d", g_Profile.iRecord[type]);
    } else {
        snprintf(scoreString, sizeof scoreString, "RECORD N/A");
    }
    font.DrawScaled(batcher, scoreString, 348.0f, g_fSH - 21.0f, 0.6f);

    // The condition block lies on the Repair control's touch area; its icon
    // follows the control's pressed offset.
    const SpriteButton& repair = g_SpriteButtons.buttons[g_spRepairIdx];
    // Rows sit 9 units above and below 70% of the screen height.
    RenderCarCondition(static_cast<int>(g_fSH * 0.7f), 9.0f, repair.fDrawX + 96.0f, repair.fDrawY);

    const int car = roundscreens::SelectedCar(map);
    batcher.Draw(res.uiFrames[6], g_fCW, g_fSH * 0.25f);
    // The class name comes from car % 4.
    font.DrawCenteredScaled(batcher, strClassName[car % 4], g_fCW, g_fSH * 0.25f - 24.0f, 0.5f);
    // The batch is ended before the colour changes to orange for the car name and ended again
    // after it; white is then restored for later drawing.
    batcher.End();
    glColor4f(kOrange[0], kOrange[1], kOrange[2], 1.0f);
    font.DrawCentered(batcher, g_CarSpecs[car].name, g_fCW, g_fSH * 0.25f);
    batcher.End();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Eases the car towards kStageY by a fraction of the gap, with dt capped at 0.1: from y 1900 with
// dt 0.05, the step is 4.2. Its wheel turn and grid cells follow the move.
void CGame::UpdateMissionSelect() {
    SCar& car = map.player;
    if (car.m_cy < kStageY) {
        const float k = dt < 0.1f ? dt : 0.1f;
        const float step = (kStageY - car.m_cy) * k;
        car.m_cy += step;
        car.fAngluarDistance += step * car.fAngluarVelocity;
        car.g_iCX = GridCell(car.m_cx);
        car.g_iCY = GridCell(car.m_cy);
    }

    // The else-if chain acts on at most one control per frame, with Back checked first.
    if (g_SpriteButtons.ConsumeClick(g_spBackToMenuIdx)) {
        SetGameMode(GameMode::MainMenu);
    } else if (g_SpriteButtons.ConsumeClick(g_spChangeCarLeftIdx)) {
        map.ChangeCar(-1);
    } else if (g_SpriteButtons.ConsumeClick(g_spChangeCarRightIdx)) {
        map.ChangeCar(1);
    } else if (g_SpriteButtons.ConsumeClick(g_spRepairIdx)) {
        RepairSelectedCar();
    } else if (g_SpriteButtons.ConsumeClick(g_spChangeMissionLeftIdx)) {
        map.ChangeMission(-1);
    } else if (g_SpriteButtons.ConsumeClick(g_spChangeMissionRightIdx)) {
        map.ChangeMission(1);
    } else if (g_SpriteButtons.ConsumeClick(g_spRaceIdx)) {
        // The car is stored for the cargo and the result cleared before the countdown begins.
        cargo.iCar = map.g_iCarMode;
        map.StartRound();
        result.Reset();
        SetGameMode(GameMode::Countdown);
    }
}
