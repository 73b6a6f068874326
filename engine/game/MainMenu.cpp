// The main menu: rating badge, the profile panel with its three pages, the
// online strip, the game-network buttons and the occasional promotion.

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/MainMenuStorePage.h"
#include "engine/game/MenuFrame.h"
#include "engine/game/MenuFrameStrip.h"
#include "engine/game/RoundScreens.h"
#include "engine/graphics/GameResources.h"
#include "engine/system/StringTable.h"
#include "engine/world/PlayerProfile.h"

namespace {

// The promotion rises in during its first second, waits, and sinks from 3.5 s.
constexpr float kPromotionShown = 4.0f;

// Truncated toward zero; stored statistics can be large enough that the
// scaled value leaves the int range, which is then held at its end.
int Truncate(float v) {
    if (!(v > -2147483648.0f)) {
        return INT32_MIN;
    }
    if (v >= 2147483648.0f) {
        return INT32_MAX;
    }
    return static_cast<int>(v);
}

// Metres, or yards up to 9999 and miles beyond.
void DistanceText(int32_t metres, bool imperial, char* out, size_t size) {
    if (!imperial) {
        if (metres <= 9999) {
            snprintf(out, size, "%dm", metres);
        } else {
            snprintf(out, size, "%dkm", Truncate(static_cast<float>(metres) * 0.001f));
        }
        return;
    }
    const int yards = Truncate(static_cast<float>(metres) * 1.093613f);
    if (yards <= 9999) {
        snprintf(out, size, "%dYard", yards);
    } else {
        snprintf(out, size, "%dMile", Truncate(static_cast<float>(yards) * 0.000568f));
    }
}

// The promotion tile's frame is 227 x 108 and rises to 52 above the bottom
// edge; the values of the profile rows stand 12 either side of their row.
constexpr float kPromotionHalfHeight = 54.0f;
constexpr float kPromotionRisesTo = 52.0f;
constexpr float kProfileValueHalfHeight = 12.0f;
// Space kept between the last value and the tile's top.
constexpr float kPromotionClearance = 4.0f;

// Spacing of the three profile rows about the middle one.
float ProfileRowSpacing(float ch) {
    return std::clamp(ch * 0.1f + 15.0f, 25.0f, 50.0f);
}

void SpeedText(float kmh, float mph, bool imperial, char* out, size_t size) {
    if (imperial) {
        snprintf(out, size, "%dmph", Truncate(mph));
    } else {
        snprintf(out, size, "%dkm/h", Truncate(kmh));
    }
}

}  // namespace

void TabInfoProfile::Step(int delta) {
    iSubMenu += delta;
    if (iSubMenu < 0) {
        iSubMenu = 2;
    } else if (iSubMenu > 2) {
        iSubMenu = 0;
    }
}

void CGame::FillProfileTexts() {
    TabInfoProfile& t = tabProfile;
    const PlayerProfile& p = g_Profile;
    const bool imperial = p.bShowYard;
    switch (t.iSubMenu) {
        case 1:
            LocalizedString("Accidents", t.sName1, sizeof t.sName1);
            snprintf(t.sData1, sizeof t.sData1, "%d", p.iAccidentNo);
            LocalizedString("TravelDistance", t.sName2, sizeof t.sName2);
            DistanceText(p.iTravelDistance, imperial, t.sData2, sizeof t.sData2);
            LocalizedString("DriftLength", t.sName3, sizeof t.sName3);
            DistanceText(p.iDriftDistance, imperial, t.sData3, sizeof t.sData3);
            break;
        case 2: {
            LocalizedString("PerfectTurn", t.sName1, sizeof t.sName1);
            snprintf(t.sData1, sizeof t.sData1, "%d", p.iPerfectTurn);
            LocalizedString("MaxSpeed", t.sName2, sizeof t.sName2);
            // Stored in metres per second × 1000.
            const float top = static_cast<float>(p.iMaxSpeed);
            SpeedText(top * 0.0036f, top * 0.002236936f, imperial, t.sData2, sizeof t.sData2);
            LocalizedString("AvgSpeed", t.sName3, sizeof t.sName3);
            float kmh = 0.0f;
            float mph = 0.0f;
            if (p.iTravelSecond >= 1) {
                const float d = static_cast<float>(p.iTravelDistance);
                const float s = static_cast<float>(p.iTravelSecond);
                kmh = d * 3.6f / s;
                mph = d * 2.236936f / s;
            }
            SpeedText(kmh, mph, imperial, t.sData3, sizeof t.sData3);
            break;
        }
        default: {
            LocalizedString("DriverLevel", t.sName1, sizeof t.sName1);
            snprintf(t.sData1, sizeof t.sData1, "%lld", p.iDriverLevel + 1LL);
            LocalizedString("MissionClear", t.sName2, sizeof t.sName2);
            snprintf(t.sData2, sizeof t.sData2, "%d", p.iMissionsClearCount);
            char win[256];
            char lose[256];
            LocalizedString("Win", win, sizeof win);
            LocalizedString("Lose", lose, sizeof lose);
            // Joined in a buffer wide enough for both, then cut on a whole character.
            char joined[sizeof win + sizeof lose + 1];
            snprintf(joined, sizeof joined, "%s/%s", win, lose);
            CopyUtf8(joined, t.sName3, sizeof t.sName3);
            snprintf(t.sData3, sizeof t.sData3, "%d / %d", p.iWin, p.iLose);
            break;
        }
    }
}

void CGame::UpdateMainMenu() {
    SpriteButtonList& b = g_SpriteButtons;
    if (b.ConsumeClick(g_spOnlineIdx)) {
        g_bMultiPlayStart = true;
    }
    if (b.ConsumeClick(g_spOnlineFriendIdx)) {
        g_bInviteFriend = true;
    }
    if (b.ConsumeClick(g_spOnlineChannelIdx)) {
        g_bMultiChannel = true;
    }
    if (b.ConsumeClick(g_spProfileLeftIdx)) {
        tabProfile.Step(-1);
        FillProfileTexts();
    }
    if (b.ConsumeClick(g_spProfileRightIdx)) {
        tabProfile.Step(1);
        FillProfileTexts();
    }
    if (b.ConsumeClick(g_spAchievementsIdx)) {
        g_bShowAchievements = true;
        return;
    }
    if (b.ConsumeClick(g_spLeaderboardsIdx)) {
        g_bShowLeaderboards = true;
        return;
    }
    if (b.ConsumeClick(g_spDrivingAdIdx)) {
        OpenStorePage();
        b.Deactivate(g_spDrivingAdIdx);
    } else if ((g_fModeTime > kPromotionShown || g_bAutoMatching) &&
               b.buttons[g_spDrivingAdIdx].bActive) {
        // A search's hourglass turns where the promotion stands; as one is
        // never offered during a search, a search that starts ends it.
        b.Deactivate(g_spDrivingAdIdx);
    }
}

void CGame::RenderMainMenu() {
    const SpriteButton* buttons = g_SpriteButtons.buttons;
    const SpriteButton& online = buttons[g_spOnlineIdx];
    const SpriteButton& channel = buttons[g_spOnlineChannelIdx];
    const SpriteButton* strip[3] = {&online, &buttons[g_spOnlineFriendIdx], &channel};
    const SpriteFrame* frames = g_Resources.buttonFrames;
    MenuFont& font = g_Resources.menuFont;

    const float cw = g_fCW;
    const float r = g_fSH * 0.35f;
    const float y2 = buttons[g_spProfileLeftIdx].fY;
    const float e = ProfileRowSpacing(g_fCH);
    const float rows[3] = {y2 - e, y2, y2 + e};
    const float xr = g_fSH < 400.0f ? 84.0f : 76.0f;

    RenderMenuFrame(g_iGameMode);

    batcher.Begin(g_Resources.texMenu);
    menustrip::DrawStripLines(batcher, cw, r);
    for (float y : rows) {
        batcher.Draw(frames[39], cw, y);
    }
    batcher.Draw(frames[2], online.fX - 220.0f, online.fY);
    for (int i = 0; i < 3; ++i) {
        batcher.Draw(frames[42 + i], strip[i]->fDrawX - 10.0f, strip[i]->fDrawY);
        batcher.Draw(frames[41], strip[i]->fDrawX - 16.0f, strip[i]->fY + 58.0f);
    }
    batcher.Draw(frames[2], channel.fX + 200.0f, channel.fY);

    batcher.DrawScaled(g_Resources.badgeFrames[roundscreens::RatingBadge(g_Profile.iRating)], xr,
                       r - 44.0f, 0.5f, 0.5f);
    const char* values[3] = {tabProfile.sData1, tabProfile.sData2, tabProfile.sData3};
    for (int i = 0; i < 3; ++i) {
        font.DrawCenteredScaled(batcher, values[i], cw + 82.0f, rows[i], 0.8f);
    }

    const SpriteButton& promotion = buttons[g_spDrivingAdIdx];
    if (promotion.bActive) {
        const float t = g_fModeTime;
        const float sink =
            t < 1.0f ? 200.0f - 200.0f * t : (t <= 3.5f ? 0.0f : 200.0f * (t - 3.5f));
        const float scale = PromotionTileScale();
        if (scale < 1.0f) {
            batcher.DrawScaled(frames[68], promotion.fDrawX, promotion.fDrawY + sink, scale, scale);
        } else {
            batcher.Draw(frames[68], promotion.fDrawX, promotion.fDrawY + sink);
        }
    }

    SetMenuOrange();
    snprintf(scoreString, sizeof scoreString, "%lld", g_Profile.iRating + 10000LL);
    font.DrawCenteredScaled(batcher, scoreString, xr, r + 2.0f, 1.25f);
    batcher.End();

    SetMenuGreen();
    const char* names[3] = {tabProfile.sName1, tabProfile.sName2, tabProfile.sName3};
    for (int i = 0; i < 3; ++i) {
        DrawMenuText(glText, names[i], 0, cw - 82.0f, rows[i], 21.0f, 100.0f);
    }
    SetMenuWhite();
    for (int i = 0; i < 3; ++i) {
        DrawMenuText(glText, strMessage[1 + i], 0, strip[i]->fDrawX - 15.0f,
                     strip[i]->fDrawY + 58.0f, 21.0f, 100.0f);
    }
}

float CGame::PromotionTileScale() const {
    // Where the tile would cover the last profile value (a short screen),
    // it keeps its bottom edge and shrinks until its top clears that value,
    // to no less than a quarter.
    const float lastValue = g_SpriteButtons.buttons[g_spProfileLeftIdx].fY +
                            ProfileRowSpacing(g_fCH) + kProfileValueHalfHeight +
                            kPromotionClearance;
    const float bottom = g_fSH - kPromotionRisesTo + kPromotionHalfHeight;
    if (g_fSH - kPromotionRisesTo - kPromotionHalfHeight >= lastValue) {
        return 1.0f;
    }
    return std::clamp((bottom - lastValue) / (2.0f * kPromotionHalfHeight), 0.25f, 1.0f);
}

void CGame::FitPromotionTile() {
    const float scale = PromotionTileScale();
    if (scale >= 1.0f) {
        return;
    }
    SpriteButton& tile = g_SpriteButtons.buttons[g_spDrivingAdIdx];
    tile.fY = g_fSH - kPromotionRisesTo + kPromotionHalfHeight * (1.0f - scale);
    tile.fDrawY = tile.fY;
    tile.fHalfWidth *= scale;
    tile.fHalfHeight *= scale;
}
