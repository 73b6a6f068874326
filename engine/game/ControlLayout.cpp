// The click controls each screen shows at once, kept from answering one tap
// together on any screen shape.
#include "engine/game/CGame.h"
#include "engine/game/ControlBoxes.h"
#include "engine/game/MenuFrameStrip.h"

namespace {

using Control = int32_t CGame::*;

constexpr int kMostOnOneScreen = 12;

// The click controls that can take touches at the same time, screen by
// screen; the hourglass of a running search takes taps over every menu
// screen and dialog. Left out are the areas laid over other controls on
// purpose: the frame counter's switch over the settings strip, and the
// reward balloon's strip, which takes a tap only beside the balloon.
struct Screen {
    // The places left unused at the end stay null.
    Control controls[kMostOnOneScreen];
};

constexpr Screen kScreens[] = {
    // Main menu; the promotion is gone once a search runs.
    {{&CGame::g_spProfileLeftIdx, &CGame::g_spProfileRightIdx, &CGame::g_spOnlineIdx,
      &CGame::g_spOnlineFriendIdx, &CGame::g_spOnlineChannelIdx, &CGame::g_spLeaderboardsIdx,
      &CGame::g_spAchievementsIdx, &CGame::g_spCargoIdx, &CGame::g_spStoreIdx,
      &CGame::g_spOptionsIdx, &CGame::g_spStageStartIdx, &CGame::g_spDrivingAdIdx}},
    {{&CGame::g_spProfileLeftIdx, &CGame::g_spProfileRightIdx, &CGame::g_spOnlineIdx,
      &CGame::g_spOnlineFriendIdx, &CGame::g_spOnlineChannelIdx, &CGame::g_spLeaderboardsIdx,
      &CGame::g_spAchievementsIdx, &CGame::g_spCargoIdx, &CGame::g_spStoreIdx,
      &CGame::g_spOptionsIdx, &CGame::g_spStageStartIdx, &CGame::g_spCancelSearchIdx}},
    // Garage, with a car to buy or to rent.
    {{&CGame::g_spScrollButtonIdx, &CGame::g_spProfileLeftIdx, &CGame::g_spProfileRightIdx,
      &CGame::g_spBuyCarIdx, &CGame::g_spMenuMainIdx, &CGame::g_spStoreIdx, &CGame::g_spOptionsIdx,
      &CGame::g_spStageStartIdx, &CGame::g_spCancelSearchIdx}},
    {{&CGame::g_spScrollButtonIdx, &CGame::g_spProfileLeftIdx, &CGame::g_spProfileRightIdx,
      &CGame::g_spRentCarIdx, &CGame::g_spMenuMainIdx, &CGame::g_spStoreIdx, &CGame::g_spOptionsIdx,
      &CGame::g_spStageStartIdx, &CGame::g_spCancelSearchIdx}},
    // Store and options.
    {{&CGame::g_spScrollButtonIdx, &CGame::g_spMenuMainIdx, &CGame::g_spCargoIdx,
      &CGame::g_spOptionsIdx, &CGame::g_spStageStartIdx, &CGame::g_spCancelSearchIdx}},
    {{&CGame::g_spScrollButtonIdx, &CGame::g_spMenuMainIdx, &CGame::g_spCargoIdx,
      &CGame::g_spStoreIdx, &CGame::g_spStageStartIdx, &CGame::g_spCancelSearchIdx}},
    // A question, a notice.
    {{&CGame::g_spDialogOkIdx, &CGame::g_spDialogCancelIdx, &CGame::g_spCancelSearchIdx}},
    {{&CGame::g_spDialogConfirmIdx, &CGame::g_spCancelSearchIdx}},
    // Mission select.
    {{&CGame::g_spRepairIdx, &CGame::g_spChangeMissionLeftIdx, &CGame::g_spChangeMissionRightIdx,
      &CGame::g_spChangeCarLeftIdx, &CGame::g_spChangeCarRightIdx, &CGame::g_spRaceIdx,
      &CGame::g_spBackToMenuIdx}},
    // Driving, then paused.
    {{&CGame::g_spCameraIdx, &CGame::g_spMirrorBackIdx, &CGame::g_spMirrorLeftIdx,
      &CGame::g_spMirrorRightIdx, &CGame::g_spBlinkerLeftIdx, &CGame::g_spBlinkerRightIdx,
      &CGame::g_spEmergencyIdx, &CGame::g_spMenuIdx}},
    {{&CGame::g_spRaceIdx, &CGame::g_spBackToMenuIdx, &CGame::g_spMirrorBackIdx,
      &CGame::g_spMirrorLeftIdx, &CGame::g_spMirrorRightIdx}},
    // The online result (the balloon's offer has the dialogs' buttons).
    {{&CGame::g_spMultiCarLeftIdx, &CGame::g_spMultiCarRightIdx, &CGame::g_spRaceIdx,
      &CGame::g_spBackToMenuIdx, &CGame::g_spRepairIdx}},
};

}  // namespace

void CGame::KeepControlsApart() {
    SpriteButtonList& sb = g_SpriteButtons;
    // What the player sees of each control: its frame, or the strips' cards
    // between their lines; any other control its screen draws counts as its
    // whole box.
    ControlBox pictures[kSpriteButtonCount];
    for (int i = 0; i < kSpriteButtonCount; ++i) {
        if (!FramePicture(sb.buttons[i], &pictures[i])) {
            pictures[i] = TouchBox(sb.buttons[i]);
        }
    }
    const float stripY = sb.buttons[g_spScrollButtonIdx].fY;
    pictures[g_spScrollButtonIdx] = {0.0f, stripY - menustrip::kLineOffset, g_fSW,
                                     stripY + menustrip::kLineOffset};

    for (const Screen& screen : kScreens) {
        int controls[kMostOnOneScreen];
        int count = 0;
        while (count < kMostOnOneScreen && screen.controls[count] != nullptr) {
            controls[count] = this->*screen.controls[count];
            ++count;
        }
        KeepApart(sb, controls, count, pictures);
    }
}
