// The garage: one player model in 3D, browsed with the arrows, bought or
// rented with the button below it, its six abilities upgraded from a strip
// of panels that is dragged and flung.
#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/DialogPayment.h"
#include "engine/game/MenuFrame.h"
#include "engine/game/MenuFrameStrip.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Bounds of tabCargo.fScroll for coasting and release, in screen units.
constexpr float kScrollMin = -340.0f;
constexpr float kScrollMax = 360.0f;
// Models 0..27 are the player's; the traffic-only model and the truck are
// never shown here.
constexpr int kGarageModels = kLastRentalCar + 1;

// A slot counts as buyable only up to kLastBuyableCar and as a rental only from kFirstRentalCar. A
// rental counts while at least 1 of distance is left.
bool OwnedOrRunning(int car) {
    return (car <= kLastBuyableCar && g_Profile.bHasCar[car]) ||
           (car >= kFirstRentalCar && g_Profile.iCarRent[car] >= 1);
}

// BuyCar for a car that can be bought, RentCar for one that can be rented.
void ShowBuyOrRent(const CGame& game, int car) {
    SpriteButtonList& b = g_SpriteButtons;
    // For a car neither owned nor running, the slot's range alone picks which button shows.
    if (OwnedOrRunning(car)) {
        b.Hide(game.g_spBuyCarIdx);
        b.Hide(game.g_spRentCarIdx);
    } else if (car <= kLastBuyableCar) {
        b.Show(game.g_spBuyCarIdx);
        b.Hide(game.g_spRentCarIdx);
    } else {
        b.Show(game.g_spRentCarIdx);
        b.Hide(game.g_spBuyCarIdx);
    }
}

// The raced car is copied into the garage, and the truck mission races the
// truck: the garage then shows the last car the player may drive instead.
// Under a dialog the controls stay as the dialog left them.
void KeepPlayerModel(CGame& game) {
    // An index outside 0 to kGarageModels - 1 is replaced, and the buttons are refreshed only when
    // the garage is the current mode.
    if (game.cargo.iCar < 0 || game.cargo.iCar >= kGarageModels) {
        game.cargo.iCar = game.FindLastAvailableCar();
        if (game.g_iGameMode == GameMode::Cargo) {
            ShowBuyOrRent(game, game.cargo.iCar);
        }
    }
}

// The question to open when the player asks for a car at this price.
void AskToPay(CGame& game, int question, int car) {
    // A negative price is a cost in coins of its magnitude and a positive one a cost in gold, as
    // RenderCargo shows. If payment::Covers fails, the shortfall dialog matches that currency and
    // carries no car.
    const int32_t price = g_CarSpecs[car].price;
    if (payment::Covers(price)) {
        game.OpenDialog(true, question, car, -1);
    } else {
        game.OpenDialog(true, price < 0 ? DialogQuestion::CoinsShort : DialogQuestion::GoldShort,
                        -1, -1);
    }
}

// The upgrade level of a stored profile as drawn: 0..10.
int ShownLevel(int car, int ability) {
    // A stored level above the top draws as the top, and a negative one as 0.
    return std::clamp(g_Profile.iUpgrade[car][ability], 0, kTopUpgradeLevel);
}

}  // namespace

void CGame::UpdateCargo() {
    KeepPlayerModel(*this);
    const int c = cargo.iCar;
    SpriteButtonList& b = g_SpriteButtons;
    SpriteButton& strip = b.buttons[g_spScrollButtonIdx];

    // Each frame the bars move a tenth of the remaining way to their targets, so a bar going from
    // 0 to 50 reads 5, 9.5 and 13.55 over three frames. The easing is per frame, not per second.
    g_fFling = menustrip::DecayFling(g_fFling);
    for (int k = 0; k < kAbilityCount; ++k) {
        cargo.fAbility[k] +=
            0.1f * (static_cast<float>(g_CarSpecs[c].abilities[k]) - cargo.fAbility[k]);
        cargo.fUpgrade[k] += 0.1f * (static_cast<float>(ShownLevel(c, k)) - cargo.fUpgrade[k]);
    }
    // While pressed, the strip follows the finger; once released, it coasts within the scroll
    // bounds.
    if (strip.bPressed) {
        menustrip::Follow(g_fFling, tabCargo.fDrag, menustrip::DragDistance(strip));
    } else {
        menustrip::Coast(tabCargo.fScroll, tabCargo.fDrag, g_fFling, kScrollMin, kScrollMax);
    }

    int position = 0;
    if (menustrip::TakeRelease(strip, tabCargo.fScroll, kScrollMin, kScrollMax, &position)) {
        // Only ability panels 0 to 5 act on release; the car panel and empty panels do nothing.
        const int k = menustrip::PanelAt(position);
        if (k >= 0 && k < kAbilityCount) {
            const int level = g_Profile.iUpgrade[c][k];
            // The checks run in order: maximum level, driver level, unknown price (silently),
            // coins, and then the confirmation. Each returns, so at most one dialog opens per
            // frame. A level equal to the driver level passes.
            if (level >= kTopUpgradeLevel) {
                OpenDialog(false, DialogNotice::UpgradeMax, -1, -1);
                return;
            }
            if (level > g_Profile.iDriverLevel) {
                OpenDialog(false, DialogNotice::LevelTooLow, -1, -1);
                return;
            }
            const int price = GetUpgradePrice(c, k);
            if (price < 0) {
                return;
            }
            if (price > g_Profile.iCoin) {
                OpenDialog(true, DialogQuestion::CoinsShort, -1, -1);
                return;
            }
            OpenDialog(true, DialogQuestion::UpgradeCar, c, k);
            return;
        }
    }

    // The click is consumed before the test, so a buy tap on an owned buyable car is dropped
    // without a dialog.
    if (b.ConsumeClick(g_spBuyCarIdx) && !(c <= kLastBuyableCar && g_Profile.bHasCar[c])) {
        AskToPay(*this, DialogQuestion::BuyCar, c);
        return;
    }
    // Rent is offered only for a rental slot with no distance left.
    if (b.ConsumeClick(g_spRentCarIdx) && c >= kFirstRentalCar && g_Profile.iCarRent[c] <= 0) {
        AskToPay(*this, DialogQuestion::RentCar, c);
        return;
    }
    if (b.ConsumeClick(g_spProfileLeftIdx)) {
        // The arrows wrap: left from 0 goes to the last model, and right from the last goes to 0.
        cargo.iCar = c == 0 ? kGarageModels - 1 : c - 1;
        ShowBuyOrRent(*this, cargo.iCar);
    } else if (b.ConsumeClick(g_spProfileRightIdx)) {
        cargo.iCar = c == kGarageModels - 1 ? 0 : c + 1;
        ShowBuyOrRent(*this, cargo.iCar);
    }
}

void CGame::RenderCargo() {
    // The garage can be drawn in the frame the tab bar switches to it, before any UpdateCargo has
    // run, so the index is checked here too.
    KeepPlayerModel(*this);
    const int c = cargo.iCar;
    const CarSpec& spec = g_CarSpecs[c];
    // Panel positions use the settled scroll plus the current drag.
    const float o = tabCargo.fScroll + tabCargo.fDrag;
    const float cy = g_SpriteButtons.buttons[g_spScrollButtonIdx].fY;
    const SpriteFrame* frames = g_Resources.buttonFrames;
    MenuFont& font = g_Resources.menuFont;

    RenderMenuFrame(g_iGameMode);
    // The 3D car is drawn before Setup2D switches to the screen projection for the panels.
    renderer.DrawGarageCar(c);
    Setup2D();

    batcher.Begin(g_Resources.texMenu);
    // Panel -1 shows the car, 0..5 its abilities; the others stay empty.
    menustrip::ForEachShownPanel(-4, 9, o, [&](int i, float x) {
        menustrip::DrawPanel(batcher, x, cy);
        if (i < -1 || i >= kAbilityCount) {
            return;
        }
        menustrip::DrawCaptionPlate(batcher, x, cy);
        if (i == -1) {
            // Class names repeat every four models.
            font.DrawCenteredScaled(batcher, strClassName[c % 4], x, cy - 26.0f, 0.5f);
            batcher.Draw(frames[40], x, cy);
            if (c <= kLastBuyableCar && g_Profile.bHasCar[c]) {
                snprintf(scoreString, sizeof scoreString, "Owned");
            } else if (c >= kFirstRentalCar && g_Profile.iCarRent[c] >= 1) {
                const int left = g_Profile.iCarRent[c];
                // Distances above 999 are shown in whole kilometres, truncated: 1500 shows as 1km
                // and 999 as 999m.
                if (left > 999) {
                    snprintf(scoreString, sizeof scoreString, "%dkm left", left / 1000);
                } else {
                    snprintf(scoreString, sizeof scoreString, "%dm left", left);
                }
            } else if (spec.price < 0) {
                // The price is negated as long long, so even the most negative int32 prints as a
                // positive amount.
                snprintf(scoreString, sizeof scoreString, "%lld Coin",
                         -static_cast<long long>(spec.price));
            } else {
                snprintf(scoreString, sizeof scoreString, "%d Gold", spec.price);
            }
            font.DrawCenteredScaled(batcher, scoreString, x - 18.0f, cy + 58.0f, 0.75f);
            SetMenuOrange();
            font.DrawCenteredScaled(batcher, spec.name, x, cy, 1.0f);
            SetMenuWhite();
            return;
        }
        const int k = i;
        const int level = ShownLevel(c, k);
        const int price = GetUpgradePrice(c, k);
        // An upgrade with a negative price draws no price line.
        if (price >= 0) {
            if (level >= kTopUpgradeLevel) {
                snprintf(scoreString, sizeof scoreString, "MAX");
            } else {
                snprintf(scoreString, sizeof scoreString, "%d Coin", price);
            }
            font.DrawCenteredScaled(batcher, scoreString, x - 18.0f, cy + 58.0f, 0.75f);
        }
        snprintf(scoreString, sizeof scoreString, "%d", spec.abilities[k]);
        font.DrawRightScaled(batcher, scoreString, x + 69.0f, cy - 62.0f, 0.625f);
        batcher.Draw(frames[47 + k], x, cy);
        const float left = x - 92.0f;
        batcher.DrawLeftScaled(frames[9], left, cy - 50.0f, 80.5f, 2.0f);
        batcher.DrawLeftScaled(frames[60], left, cy - 50.0f, cargo.fAbility[k], 2.0f);
        // The upgrade bar starts 2 × fAbility + 1 to the right of the bar's left edge, for example
        // 61 units for an ability of 30, so it follows on from the ability bar.
        batcher.DrawLeftScaled(frames[10], left + 2.0f * cargo.fAbility[k] + 1.0f, cy - 50.0f,
                               cargo.fUpgrade[k], 2.0f);
        SetMenuOrange();
        snprintf(scoreString, sizeof scoreString, "+%d", level);
        font.DrawRightScaled(batcher, scoreString, x + 80.0f, cy + 30.0f, 1.1f);
        SetMenuWhite();
    });
    menustrip::DrawStripLines(batcher, g_fCW, cy);
    batcher.End();

    // The ability names use glText, so they are drawn after the batch ends and only for panels 0
    // to 5.
    menustrip::ForEachShownPanel(0, kAbilityCount - 1, o, [&](int k, float x) {
        // Left edge at x - 92, at most 64 units either side of its middle.
        DrawMenuText(glText, abilityString[k], -1, x - 92.0f, cy - 62.0f, 18.0f, 64.0f);
    });
}
