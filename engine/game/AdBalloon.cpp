// The reward balloon over the online result screen: it sinks down the right
// edge, a tap opens its offer, and the offer pays once, at once for a free
// gift or when the platform reports the accepted video as watched.
#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/Progression.h"
#include "engine/graphics/GameResources.h"
#include "engine/system/StringTable.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Half height of the balloon's tap zone around its centre.
constexpr float kTapReach = 50.0f;
// The panel's buttons and texts wait until it has opened fully.
constexpr float kPanelOpenTime = 0.2f;

struct OfferKeys {
    const char* first;
    const char* second;
};

// By video (1) or free (0), then gold (1) or coins (0).
constexpr OfferKeys kOfferKeys[2][2] = {
    {{"YouFoundFreeCoins1", "YouFoundFreeCoins2"}, {"YouFoundFreeGold1", "YouFoundFreeGold2"}},
    {{"YouFoundAChanceToCollectCoins1", "YouFoundAChanceToCollectCoins2"},
     {"YouFoundAChanceToCollectGold1", "YouFoundAChanceToCollectGold2"}},
};

void PlayEffect(SystemSoundID id) {
    if (!g_Profile.soundDisabled) {
        PlaySystemSound(id);
    }
}

}  // namespace

void AdBalloon::Clear() {
    bLive = false;
    bRewardMode = false;
    bCashItem = false;
    bMessaging = false;
    bWatched = false;
    bRewardPending = false;
    iAmount = 0;
    fTime = 0.0f;
    fY = 0.0f;
}

void AdBalloon::Update(float dt) {
    if (bLive) {
        fY += 0.08f * dt;
    }
    if (bMessaging) {
        fTime += dt;
    }
}

void CGame::PayAdBalloon() {
    if (adBalloon.bCashItem) {
        AddSaturated(g_Profile.iGold, adBalloon.iAmount);
    } else {
        AddSaturated(g_Profile.iCoin, adBalloon.iAmount);
    }
    PlayEffect(g_Resources.sndSubmission);
    g_bNeedBackUp = true;
}

void CGame::UpdateAdBalloon() {
    AdBalloon& b = adBalloon;
    b.Update(dt);

    if (b.bMessaging && b.fTime > kPanelOpenTime) {
        if (b.bRewardMode) {
            g_SpriteButtons.Activate(g_spDialogOkIdx);
            g_SpriteButtons.Activate(g_spDialogCancelIdx);
        } else {
            g_SpriteButtons.Activate(g_spDialogConfirmIdx);
        }
    }

    SpriteButton& strip = g_SpriteButtons.buttons[g_spAdBalloonIdx];
    if (strip.bClicked) {
        strip.bClicked = false;
        const float y = g_fCH + static_cast<float>(strip.iOffsetY);
        const float centre = b.fY * g_fSH;
        if (b.bLive && y > centre - kTapReach && y < centre + kTapReach) {
            PlayEffect(g_Resources.sndClick);
            b.bLive = false;
            g_SpriteButtons.HideAll();
            const OfferKeys& keys = kOfferKeys[b.bRewardMode ? 1 : 0][b.bCashItem ? 1 : 0];
            char first[256];
            char second[256];
            LocalizedString(keys.first, first, sizeof first);
            LocalizedString(keys.second, second, sizeof second);
            // Long translations are cut to the panel line, at a character boundary.
            char line[sizeof first + sizeof second + 16];
            snprintf(line, sizeof line, "%s %d%s", first, b.iAmount, second);
            CopyUtf8(line, b.str1, sizeof b.str1);
            if (b.bRewardMode) {
                LocalizedString("ContinueToViewAnAdAndCollectReward", b.str2, sizeof b.str2);
            } else {
                b.str2[0] = '\0';
            }
            b.fTime = 0.0f;
            b.bMessaging = true;
        }
    }

    // Each offer pays at most once: the buttons act only on the open panel
    // of their own kind, and a video pays only the reward it was accepted for.
    if (g_SpriteButtons.ConsumeClick(g_spDialogConfirmIdx) && b.bMessaging && !b.bRewardMode) {
        b.bMessaging = false;
        g_SpriteButtons.HideAll();
        PayAdBalloon();
    }
    if (g_SpriteButtons.ConsumeClick(g_spDialogOkIdx) && b.bMessaging && b.bRewardMode) {
        b.bMessaging = false;
        g_SpriteButtons.HideAll();
        b.bRewardPending = true;
        g_bShowVideo = true;
    }
    if (g_SpriteButtons.ConsumeClick(g_spDialogCancelIdx) && b.bMessaging) {
        b.bMessaging = false;
        g_SpriteButtons.HideAll();
    }
    if (b.bWatched) {
        b.bWatched = false;
        if (b.bRewardPending) {
            b.bRewardPending = false;
            PayAdBalloon();
        }
    }
}

void CGame::RenderAdBalloon() {
    GameResources& res = g_Resources;
    const AdBalloon& b = adBalloon;
    batcher.Begin(res.texUi);
    if (b.bLive) {
        batcher.Draw(res.hudFrames[55], g_SpriteButtons.buttons[g_spAdBalloonIdx].fX, b.fY * g_fSH);
    }
    if (b.bMessaging) {
        float a = 0.6f + 2.0f * b.fTime;
        a = a < 0.6f ? 0.6f : (a > 1.0f ? 1.0f : a);
        batcher.DrawScaled(res.hudFrames[8], g_fCW, g_fCH, 400.0f * a, 80.0f * a);
    }
    batcher.End();
    if (b.bMessaging && b.fTime > kPanelOpenTime) {
        glText.DrawString(b.str1, 0, g_fCW, g_fCH - 50.0f, 27.0f, 380.0f);
        glText.DrawString(b.str2, 0, g_fCW, g_fCH - 10.0f, 27.0f, 380.0f);
    }
}
