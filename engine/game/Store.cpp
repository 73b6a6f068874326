// The store: three offers of coins for gold in a strip dragged like the
// garage's. The exchange itself is done when its question is confirmed.
#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/MenuFrame.h"
#include "engine/game/MenuFrameStrip.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/PlayerProfile.h"

namespace {

// The strip's scroll limits; TabInfoStore starts fScroll at the lower one.
constexpr float kScrollMin = -130.0f;
constexpr float kScrollMax = 360.0f;

// gold is the price, coins is what is received, and icon is the index of the picture in
// buttonFrames.
struct Offer {
    int32_t gold;
    int32_t coins;
    int32_t icon;
    const char* caption;
    const char* price;
};

constexpr Offer kOffers[] = {
    {2, 200, 54, "200 Coin", "2 Gold"},
    {5, 600, 56, "600 Coin", "5 Gold"},
    {10, 1500, 58, "1500 Coin", "10 Gold"},
};
// Must equal the number of entries in kOffers; the bounds checks below rely on it.
constexpr int kOfferCount = 3;

}  // namespace

void CGame::UpdateStore() {
    SpriteButton& strip = g_SpriteButtons.buttons[g_spScrollButtonIdx];
    // The fling decays once per update, whether or not the strip is held.
    g_fFling = menustrip::DecayFling(g_fFling);

    int position = 0;
    // When the strip reports a release, position says where it was let go; PanelAt turns that into
    // a panel index.
    if (menustrip::TakeRelease(strip, tabStore.fScroll, kScrollMin, kScrollMax, &position)) {
        const int n = menustrip::PanelAt(position);
        // Releases on panels without an offer do nothing.
        if (n >= 0 && n < kOfferCount) {
            const Offer& offer = kOffers[n];
            if (g_Profile.iGold >= offer.gold) {
                // The question carries the coins as its first number and the gold as its second.
                OpenDialog(true, DialogQuestion::BuyCoins, offer.coins, offer.gold);
            } else {
                OpenDialog(false, DialogNotice::GoldShort, -1, -1);
            }
        }
    }

    // While held, the strip follows the drag; once released, it coasts within the scroll limits.
    if (strip.bPressed) {
        menustrip::Follow(g_fFling, tabStore.fDrag, menustrip::DragDistance(strip));
    } else {
        menustrip::Coast(tabStore.fScroll, tabStore.fDrag, g_fFling, kScrollMin, kScrollMax);
    }
}

void CGame::RenderStore() {
    // The drawn offset is the settled scroll plus the current drag.
    const float o = tabStore.fScroll + tabStore.fDrag;
    const float cy = g_SpriteButtons.buttons[g_spScrollButtonIdx].fY;
    const SpriteFrame* frames = g_Resources.buttonFrames;
    MenuFont& font = g_Resources.menuFont;

    RenderMenuFrame(g_iGameMode);

    batcher.Begin(g_Resources.texMenu);
    // Panels -4..5 are drawn so that the strip looks full, but only 0..2 get offer content.
    menustrip::ForEachShownPanel(-4, 5, o, [&](int i, float x) {
        menustrip::DrawPanel(batcher, x, cy);
        if (i < 0 || i >= kOfferCount) {
            return;
        }
        menustrip::DrawCaptionPlate(batcher, x, cy);
        batcher.Draw(frames[11], x - 6.0f, cy - 47.0f);
        batcher.Draw(frames[kOffers[i].icon], x, cy);
        font.DrawCenteredScaled(batcher, kOffers[i].caption, x - 6.0f, cy - 59.0f, 0.7f);
    });
    menustrip::DrawStripLines(batcher, g_fCW, cy);
    batcher.End();

    // Prices are drawn in a second pass through glText, after the batch has ended.
    menustrip::ForEachShownPanel(0, kOfferCount - 1, o, [&](int n, float x) {
        DrawMenuText(glText, kOffers[n].price, 0, x - 14.0f, cy + 58.0f, 21.0f, 100.0f);
    });
}
