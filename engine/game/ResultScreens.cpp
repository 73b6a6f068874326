// The three round-end screens over the driving view: mission success,
// mission failed and the online result. Their buttons only raise requests;
// the platform's poll changes the mode after an interstitial.
#include <GLES/gl.h>

#include <cstdio>
#include <cstring>

#include "engine/game/CGame.h"
#include "engine/game/RoundScreens.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Seconds into each screen before its parts appear; the success screen shows only the money
// counters until its delay is over.
constexpr float kSuccessControlsDelay = 2.5f;
constexpr float kFailedTitleDelay = 1.2f;
constexpr float kFailedControlsDelay = 1.5f;
// Stored ratings are shown with this added, so a stored 0 reads 10000.
constexpr float kRatingShown = 10000.0f;

// Online states of the match (set by the online code).
constexpr int kStateOver = 5;
constexpr int kStateRematchAsked = 6;
constexpr int kStateRematchOffered = 7;

// The label starts at x 280 and the value ends at x 520, both at 0.75 scale.
void RowText(UiFont& font, SpriteBatcher& batcher, const char* label, const char* value, float y) {
    font.DrawScaled(batcher, label, 280.0f, y, 0.75f);
    font.DrawRightScaled(batcher, value, 520.0f, y, 0.75f);
}

// Bought cars below kFirstRentalCar count when owned, rental cars while their rent count is
// positive; any other index is not drivable.
bool MayDriveCar(int c) {
    if (c >= 0 && c < kFirstRentalCar) {
        return g_Profile.bHasCar[c];
    }
    return c >= kFirstRentalCar && c <= kLastRentalCar && g_Profile.iCarRent[c] > 0;
}

int DrivableCars() {
    int n = 0;
    for (int c = 0; c <= kLastRentalCar; ++c) {
        n += MayDriveCar(c) ? 1 : 0;
    }
    return n;
}

}  // namespace

// ---- Mission success ----

void CGame::RenderMissionSuccess() {
    GameResources& res = g_Resources;
    UiFont& font = res.uiFont;
    batcher.Begin(res.texUi);
    RenderMoneyCountersUi();
    // The early return still ends the batch opened above.
    if (g_fModeTime <= kSuccessControlsDelay) {
        batcher.End();
        return;
    }
    // The four rows stand 30 apart from a, each over one of the plates drawn below.
    const float a = roundscreens::SuccessRowsTop(g_fSH);
    const char* title = result.bNewRecord ? "New Record!" : "Mission Success";
    batcher.Draw(res.uiFrames[20], roundscreens::SuccessPictureX(font, title), g_fSH - 150.0f);
    for (int row = 0; row < 4; ++row) {
        batcher.Draw(res.uiFrames[5], 400.0f, a + 30.0f * row);
    }
    batcher.DrawScaled(res.uiFrames[19], g_fCW, g_fSH - 35.0f, g_fCW, 35.0f);
    font.DrawCenteredScaled(batcher, title, g_fCW, g_fSH - 35.0f, roundscreens::kSuccessTitleScale);

    // scoreString is refilled just before each row that shows it.
    snprintf(scoreString, sizeof scoreString, "%d", result.iLastRecord);
    RowText(font, batcher, "Last Record", scoreString, a);
    snprintf(scoreString, sizeof scoreString, "%d", result.iRecord);
    RowText(font, batcher, "Mission Score", scoreString, a + 30.0f);
    snprintf(scoreString, sizeof scoreString, "%dCoin", result.iReward);
    RowText(font, batcher, "Mission Reward", scoreString, a + 60.0f);

    // The experience counts up from the old value to the new between 3 and 5 s.
    const float from = static_cast<float>(result.iLastExp);
    const float to = static_cast<float>(g_Profile.iDriverExp);
    // The factor 0.5 spans the 2 s: from 1000 to 4000, t = 4 gives 1000 + 1 × 0.5 × 3000 = 2500;
    // the clamp holds the old value before 3 s and the new one after 5 s, and also works when
    // experience fell.
    float e = from + (g_fModeTime - 3.0f) * 0.5f * (to - from);
    const float lo = from < to ? from : to;
    const float hi = from < to ? to : from;
    e = e < lo ? lo : (e > hi ? hi : e);
    char label[64];
    // Levels are shown from 1, so level 0 reads Driver Level 1.
    snprintf(label, sizeof label, "Driver Level %d", roundscreens::DriverLevel(e) + 1);
    roundscreens::FormatLevelPercent(e, scoreString, sizeof scoreString);
    RowText(font, batcher, label, scoreString, a + 90.0f);
    batcher.End();
}

void CGame::UpdateMissionSuccess() {
    // Activate leaves an already active button untouched, so calling it every frame keeps a press
    // in progress.
    if (g_fModeTime > kSuccessControlsDelay) {
        g_SpriteButtons.Activate(g_spRaceIdx);
        g_SpriteButtons.Activate(g_spBackToMenuIdx);
    }
    // Back is looked at only in a frame where Race was not clicked.
    if (g_SpriteButtons.ConsumeClick(g_spRaceIdx)) {
        map.PickNextMission();
        g_bRequestCarSelect = true;
    } else if (g_SpriteButtons.ConsumeClick(g_spBackToMenuIdx)) {
        g_bRequestMainMenu = true;
    }
}

// ---- Mission failed ----

void CGame::RenderMissionFailed() {
    GameResources& res = g_Resources;
    batcher.Begin(res.texUi);
    const float alpha = roundscreens::FailedVeilAlpha(g_fModeTime, map.driver.bVisible);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    batcher.DrawScaled(res.hudFrames[8], g_fCW, g_fCH, g_fCW, g_fCH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    batcher.DrawScaled(res.uiFrames[19], g_fCW, g_fSH - 35.0f, g_fCW, 35.0f);
    RenderMoneyCountersUi();
    if (g_fModeTime > kFailedTitleDelay) {
        res.uiFont.DrawCenteredScaled(batcher, "Mission Failed", g_fCW, g_fSH - 35.0f, 1.2f);
    }
    batcher.End();
}

void CGame::UpdateMissionFailed() {
    if (g_fModeTime > kFailedControlsDelay) {
        g_SpriteButtons.Activate(g_spRaceIdx);
        g_SpriteButtons.Activate(g_spBackToMenuIdx);
    }
    // The same mission is offered again.
    if (g_SpriteButtons.ConsumeClick(g_spRaceIdx)) {
        g_bRequestCarSelect = true;
    } else if (g_SpriteButtons.ConsumeClick(g_spBackToMenuIdx)) {
        g_bRequestMainMenu = true;
    }
}

// ---- Online result ----

void CGame::RenderOnlineResult() {
    GameResources& res = g_Resources;
    UiFont& font = res.uiFont;
    const float t = g_fModeTime;
    // Names and flags hang from y1, at 38 % of the screen height; ratings and badges sit 24 below
    // on y2.
    const float y1 = 0.38f * g_fSH;
    const float y2 = y1 + 24.0f;

    batcher.Begin(res.texUi);
    batcher.DrawScaled(res.uiFrames[19], g_fCW, g_fSH - 35.0f, g_fCW, 35.0f);
    RenderMoneyCountersUi();

    // Ratings count from the old values to the new between 1.5 and 2.5 s.
    int r = result.iLastRating;
    int q = result.iLastOppRating;
    // Stored 1000 becoming 1182 shows 1000 + 0.5 × 182 = 1091 at t = 2; before 1.5 s the old
    // values stand, from 2.5 s the new ones.
    if (t >= 2.5f) {
        r = g_Profile.iRating;
        q = map.opponent.iRating;
    } else if (t >= 1.5f) {
        r += static_cast<int>((t - 1.5f) *
                              static_cast<float>(g_Profile.iRating - result.iLastRating));
        q += static_cast<int>((t - 1.5f) *
                              static_cast<float>(map.opponent.iRating - result.iLastOppRating));
    }
    if (t > 1.0f) {
        font.DrawCentered(batcher, result.bWon ? "YOU WON!" : "YOU LOST!", g_fCW, g_fSH - 35.0f);
        // The opponent's values go on the left, around x 104 to 162, the player's on the right,
        // around 604 to 662.
        snprintf(scoreString, sizeof scoreString, "%d", q + static_cast<int>(kRatingShown));
        font.DrawCentered(batcher, scoreString, 162.0f, y2);
        snprintf(scoreString, sizeof scoreString, "%d", r + static_cast<int>(kRatingShown));
        font.DrawCentered(batcher, scoreString, 662.0f, y2);
    }
    if (t > 2.0f) {
        const int y = static_cast<int>(g_fSH * 0.7f);
        RenderCarCondition(y, 10.0f, 496.0f, static_cast<float>(y));
    }
    // Each batch draws with one texture, so the UI, menu and world pictures go in three batches
    // one after another.
    batcher.End();

    if (t > 1.0f) {
        batcher.Begin(res.texMenu);
        // Badges follow the counting values q and r, without the added 10000.
        batcher.DrawScaled(res.badgeFrames[roundscreens::RatingBadge(q)], 104.0f, y2, 0.25f, 0.25f);
        batcher.DrawScaled(res.badgeFrames[roundscreens::RatingBadge(r)], 604.0f, y2, 0.25f, 0.25f);
        batcher.End();
        batcher.Begin(res.texWorld);
        batcher.Draw(res.flagFrames[roundscreens::FlagIndex(map.opponent.iCountry)], 150.0f,
                     y1 - 34.0f);
        batcher.Draw(res.flagFrames[roundscreens::FlagIndex(map.player.iCountry)], 650.0f,
                     y1 - 34.0f);
        batcher.End();
        // NameText copes with a missing terminator; an opponent name shorter than 2 characters is
        // replaced, the player's never is.
        std::string opponent =
            roundscreens::NameText(map.opponent.cName, sizeof map.opponent.cName);
        if (opponent.size() < 2) {
            opponent = "Opponent";
        }
        glText.DrawString(opponent, 0, 150.0f, y1 - 2.0f, 24.0f, 130.0f);
        glText.DrawString(roundscreens::NameText(map.player.cName, sizeof map.player.cName), 0,
                          650.0f, y1 - 2.0f, 24.0f, 130.0f);
    }

    // After 2 s the message blinks: on while the fraction of the second is below 0.7, off for the
    // rest.
    if (t > 2.0f && t - static_cast<float>(static_cast<int>(t)) < 0.7f) {
        const char* message = nullptr;
        if (gameState == kStateRematchAsked) {
            message = strMessage[6];
        } else if (gameState == kStateRematchOffered) {
            message = strMessage[7];
        } else if ((gameState < 3 || gameState > kStateOver) && !result.bConnectionLost) {
            message = strMessage[8];
        }
        if (message != nullptr) {
            glText.DrawString(message, 0, g_fCW, 0.2f * g_fSH, 27.0f, 380.0f);
        }
    }

    // The balloon is drawn last, over the whole screen.
    RenderAdBalloon();
}

void CGame::UpdateOnlineResult() {
    // The balloon updates first so its messaging flag is current for the buttons below.
    UpdateAdBalloon();

    if (g_fModeTime > 2.0f && !adBalloon.bMessaging) {
        if (DrivableCars() >= 2) {
            g_SpriteButtons.Activate(g_spMultiCarLeftIdx);
            g_SpriteButtons.Activate(g_spMultiCarRightIdx);
        }
        if (map.g_bOnlineMode) {
            g_SpriteButtons.Activate(g_spRaceIdx);
        }
        g_SpriteButtons.Activate(g_spBackToMenuIdx);
        g_SpriteButtons.Activate(g_spRepairIdx);
    }
    // Car change and rematch only once both results are in, or when the
    // opponent asks for a rematch.
    if (gameState != kStateOver && gameState != kStateRematchOffered) {
        // This runs every frame after the activation above, so outside those two states the three
        // buttons stay hidden and any click on them is dropped, as Hide clears bClicked.
        g_SpriteButtons.Hide(g_spMultiCarLeftIdx);
        g_SpriteButtons.Hide(g_spMultiCarRightIdx);
        g_SpriteButtons.Hide(g_spRaceIdx);
    }

    if (g_SpriteButtons.ConsumeClick(g_spRaceIdx)) {
        // Offline, the click is used up and nothing else happens this frame.
        if (!map.g_bOnlineMode) {
            return;
        }
        g_SpriteButtons.Hide(g_spMultiCarLeftIdx);
        g_SpriteButtons.Hide(g_spMultiCarRightIdx);
        g_SpriteButtons.Hide(g_spRaceIdx);
        const int c = map.g_iCarMode;
        // A rental car with no rent left cannot start the rematch, so the last available car is
        // taken and set on the player.
        if (c >= kFirstRentalCar && c < kProfileCarSlots && g_Profile.iCarRent[c] <= 0) {
            map.g_iCarMode = FindLastAvailableCar();
            map.player.SetType(map.g_iCarMode);
        }
        g_iInfoToSend = 3;
    } else if (g_SpriteButtons.ConsumeClick(g_spBackToMenuIdx)) {
        // Leaving only clears online mode and raises g_bWantToExit; no mode is set here.
        map.g_bOnlineMode = false;
        g_bWantToExit = true;
        // An accepted video whose reward has not come yet dies with the screen.
        adBalloon.bRewardPending = false;
    } else if (g_SpriteButtons.ConsumeClick(g_spMultiCarLeftIdx)) {
        // The arrows step the selected car back or forward by one.
        map.ChangeCar(-1);
    } else if (g_SpriteButtons.ConsumeClick(g_spMultiCarRightIdx)) {
        map.ChangeCar(1);
    } else if (g_SpriteButtons.ConsumeClick(g_spRepairIdx)) {
        RepairSelectedCar();
    }
}
