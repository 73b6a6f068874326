// The modal dialog over the garage or the store: a question with OK and
// Cancel, or a notice with Confirm that also closes by itself.
#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/MenuFrame.h"
#include "engine/graphics/GameResources.h"
#include "engine/system/StringTable.h"

namespace {

// Dialog controls come alive after the box has grown; a notice closes after 3 s.
constexpr float kControlsDelay = 0.2f;
// Compared against g_fModeTime, which OpenDialog resets, so both delays count from the moment the
// dialog opens.
constexpr float kNoticeTimeout = 3.0f;

// The string-table keys of the dialog's two lines; OpenDialog writes no text for a line whose key
// is null.
struct DialogLines {
    const char* first;
    const char* second;  // null: one line
};

// Questions and notices are looked up in separate switches, so each kind is read against its own
// set; an unknown kind yields two nulls.
DialogLines LinesFor(bool question, int kind) {
    if (question) {
        switch (kind) {
            case DialogQuestion::BuyCar:
                return {"WouldYouLikeToBuyCar", nullptr};
            case DialogQuestion::UpgradeCar:
                return {"WouldYouLikeToUpgrade", nullptr};
            case DialogQuestion::BuyCoins:
                return {"WouldYouLikeToBuyCoin", nullptr};
            case DialogQuestion::CoinsShort:
                return {"NotEnoughCoin", "WouldYouLikeToBuyCoin"};
            case DialogQuestion::GoldShort:
                return {"NotEnoughGold", nullptr};
            case DialogQuestion::RentCar:
                return {"WouldYouLikeToRentCar", nullptr};
            default:
                return {nullptr, nullptr};
        }
    }
    switch (kind) {
        case DialogNotice::GoldShort:
            return {"NotEnoughGold", nullptr};
        case DialogNotice::UpgradeMax:
            return {"YouCanNotUpgradeAnymore", nullptr};
        case DialogNotice::LevelTooLow:
            return {"NotEnoughDriverLevel", "ToUpgrade"};
        default:
            return {nullptr, nullptr};
    }
}

}  // namespace

// Stores the kind and both infos through dialog.Set, fills the lines from the string table, then
// switches the mode to Dialog by hand.
void CGame::OpenDialog(bool question, int kind, int info1, int info2) {
    dialog.Set(question, kind, info1, info2);
    const DialogLines lines = LinesFor(question, kind);
    if (lines.first != nullptr) {
        LocalizedString(lines.first, dialog.str1, sizeof dialog.str1);
    }
    if (lines.second != nullptr) {
        LocalizedString(lines.second, dialog.str2, sizeof dialog.str2);
    }
    // For a coin purchase the second line is overwritten with the price: info2 is the gold asked,
    // and UpdateDialog later passes info1 as coins and info2 as gold to ExchangeGold.
    if (question && kind == DialogQuestion::BuyCoins) {
        char price[256];
        LocalizedString("Price", price, sizeof price);
        // Formatted in a larger buffer, then cut on a whole character.
        char line[sizeof price + 32];
        // The line buffer is 288 bytes; snprintf cuts anything longer there, and CopyUtf8 then
        // fits the result into str2.
        snprintf(line, sizeof line, "%s : %d Gold", price, info2);
        CopyUtf8(line, dialog.str2, sizeof dialog.str2);
    }

    // Entered directly rather than through SetGameMode: the screen beneath
    // stays drawn, with every control dead. A dialog opened over a dialog
    // keeps returning to the screen below both.
    g_fFling = 0.0f;
    g_fModeTime = 0.0f;
    if (g_iGameMode != GameMode::Dialog) {
        g_iLastGameMode = g_iGameMode;
    }
    g_iGameMode = GameMode::Dialog;
    // Every control stays dead until UpdateDialog activates the dialog's own buttons once
    // kControlsDelay has passed.
    g_SpriteButtons.DeactivateAll();
}

// OK is handled first: a question runs its action with the stored infos and then returns to the
// mode beneath; notices never activate OK.
void CGame::UpdateDialog() {
    if (g_SpriteButtons.ConsumeClick(g_spDialogOkIdx)) {
        if (dialog.bQuestion) {
            switch (dialog.iActionType) {
                case DialogQuestion::BuyCar:
                    BuyCar(dialog.iInfo1);
                    break;
                case DialogQuestion::UpgradeCar:
                    UpgradeCar(dialog.iInfo1, dialog.iInfo2);
                    break;
                case DialogQuestion::BuyCoins:
                    ExchangeGold(dialog.iInfo1, dialog.iInfo2);
                    break;
                case DialogQuestion::RentCar:
                    RentCar(dialog.iInfo1);
                    break;
                // A shortfall question sends OK to the store instead of back to the screen
                // beneath.
                case DialogQuestion::CoinsShort:
                case DialogQuestion::GoldShort:
                    SetGameMode(GameMode::Store);
                    return;
                default:
                    break;
            }
        }
        SetGameMode(g_iLastGameMode);
        return;
    }
    // The short-circuit leaves a Confirm click unconsumed when Cancel was clicked in the same
    // frame; either one simply returns.
    if (g_SpriteButtons.ConsumeClick(g_spDialogCancelIdx) ||
        g_SpriteButtons.ConsumeClick(g_spDialogConfirmIdx)) {
        SetGameMode(g_iLastGameMode);
        return;
    }
    if (g_fModeTime <= kControlsDelay) {
        return;
    }
    if (dialog.bQuestion) {
        g_SpriteButtons.Activate(g_spDialogOkIdx);
        g_SpriteButtons.Activate(g_spDialogCancelIdx);
    } else if (g_fModeTime > kNoticeTimeout) {
        SetGameMode(g_iLastGameMode);
    } else {
        g_SpriteButtons.Activate(g_spDialogConfirmIdx);
    }
}

void CGame::RenderDialog() {
    // Only the store and the garage are redrawn beneath the dialog; any other earlier mode leaves
    // just the buttons and the box.
    if (g_iLastGameMode == GameMode::Store) {
        RenderStore();
    } else if (g_iLastGameMode == GameMode::Cargo) {
        RenderCargo();
    }
    DrawButtons(true);

    const SpriteFrame& swatch = g_Resources.hudFrames[8];
    batcher.Begin(g_Resources.texUi);
    glColor4f(1.0f, 1.0f, 1.0f, 0.4f);
    batcher.DrawScaled(swatch, g_fCW, g_fCH, g_fCW, g_fCH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The box grows from 0.6 at opening to full size when g_fModeTime reaches 0.2 s (0.6 + 2 × 0.2
    // = 1.0), the same moment the controls come alive.
    const float s = std::clamp(0.6f + 2.0f * g_fModeTime, 0.6f, 1.0f);
    batcher.DrawScaled(swatch, g_fCW, g_fCH, 400.0f * s, 72.0f * s);
    batcher.End();

    // The text waits until the box has finished growing.
    if (g_fModeTime > kControlsDelay) {
        DrawMenuText(glText, dialog.str1, 0, g_fCW, g_fCH - 50.0f, 27.0f, 380.0f);
        DrawMenuText(glText, dialog.str2, 0, g_fCW, g_fCH - 10.0f, 27.0f, 380.0f);
    }
}
