#include "online/OnlineMatch.h"

#include "controller/velkuranoViewController.h"
#include "engine/game/Progression.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"
#include "online/OnlineState.h"
#include "online/Rooms.h"

namespace {

// A stored rating from which a silent opponent sometimes does not count as gone.
constexpr int32_t kSilenceRatingThreshold = 3000;

bool Racing(const CGame& game) {
    return (game.g_iGameMode == GameMode::Countdown || game.g_iGameMode == GameMode::Driving) &&
           game.map.g_bOnlineMode;
}

AlertRequest MakeConnectionLostAlert(const char* message) {
    AlertRequest alert;
    alert.title = "Connection lost";
    alert.message = message;
    alert.actions.push_back({"OK", AlertAction::Default, [](const std::string&) {}});
    return alert;
}

// What the player reads when a round could not be settled.
AlertRequest MakeRoomLostAlert() {
    return MakeConnectionLostAlert(
        "The race ended while you were offline, so it has no result: "
        "your rating, gold and wins are unchanged.");
}

// What the player reads when the round was lost on this device's own side.
AlertRequest MakeRaceLostOfflineAlert() {
    return MakeConnectionLostAlert(
        "Your game lost its connection to the race, so the race counts as lost.");
}

}  // namespace

OnlineMatch::OnlineMatch(velkuranoViewController& controller, std::string administratorId)
    : c(controller), m_administratorId(std::move(administratorId)) {}

OnlineMatch::~OnlineMatch() {
    CancelRetry();
    CancelHandshakeWatch();
}

const db::DatabaseReference* OnlineMatch::Root() const {
    return c._ref && c._ref->database() != nullptr ? c._ref.get() : nullptr;
}

void OnlineMatch::setGameState(int state) {
    c.mygame.gameState = state;
}

void OnlineMatch::CancelRetry() {
    if (m_retryTimer != 0) {
        c.runLoop->RemoveTimer(m_retryTimer);
        m_retryTimer = 0;
    }
}

void OnlineMatch::RemoveLastRoom() {
    const db::DatabaseReference* root = Root();
    const std::string path = online::RoomPath(c.strLastGamingRoom);
    if (root != nullptr && !path.empty()) {
        root->Child(path).RemoveValue();
    }
}

void OnlineMatch::leaveRoom() {
    CGame& game = c.mygame;
    if (Racing(game)) {
        sendGameOver(false);
        game.map.driver.bVisible = false;
        game.FinishOnlineRound(kRoundLost);
    }
    c.mMultiPlayer = false;
    if (c._roomWait) {
        c._roomWait->RemoveAllObservers();
        c._roomWait->RemoveValue();
        c._roomWait.reset();
    }
    if (c._room) {
        c._room->Child(online::kLiveKey).RemoveAllObservers();
        c._room->Child(c.bCreator ? online::kToCreatorKey : online::kToJoinerKey)
            .RemoveAllObservers();
        c._room->RemoveValue();
        c._room.reset();
    }
    RemoveLastRoom();
    // Whatever of the search is still on its way is of no use now.
    ++m_search;
    m_walk = {};
    CancelRetry();
    CancelHandshakeWatch();
    game.g_bAutoMatching = false;
    setGameState(OnlineState::Idle);
}

void OnlineMatch::onDisconnected() {
    CGame& game = c.mygame;
    if (!Racing(game)) {
        if (HandshakeOpen()) {
            LeaveUnfinishedRoom();
        } else {
            leaveRoom();
        }
        return;
    }
    if (c.bDisconnectedOnGame) {
        onOwnConnectionLost();
        return;
    }
    if (g_Profile.iRating >= kSilenceRatingThreshold && sys::arc4random_uniform(10) == 0) {
        leaveRoom();
        return;
    }
    sys::Log("online: the opponent has been silent for more than 12 s; the race is won");
    // The silent side may only be stopped or asleep. A finisher's end waits
    // in its inbox, written before the room goes, so on waking it reads its
    // loss before it finds the room gone.
    sendGameOver(true);
    onOpponentLeft();
}

void OnlineMatch::onOwnConnectionLost() {
    sys::Log("online: this player's own connection was lost in the race; the race is lost");
    CGame& game = c.mygame;
    const bool settles = Racing(game);
    leaveRoom();
    if (settles && m_bOffline && !game.bFriendlyMatch) {
        // Still out of reach of the server after the whole silence: the
        // opponent could not reach it either and lost its race the same way.
        // Its rating is what its own game made of it, not what a win gives.
        game.map.opponent.iRating = game.result.iLastOppRating;
        AddSaturated(game.map.opponent.iRating,
                     -RatingStake(game.result.iLastOppRating, game.result.iLastRating));
    }
    game.result.bConnectionLost = true;
    if (c.services.alerts) {
        c.services.alerts->presentAlert(MakeRaceLostOfflineAlert());
    }
}

bool OnlineMatch::SettleHeldUpRace() {
    if (!c._room || !Racing(c.mygame) || !c.pollsHeldUp()) {
        return false;
    }
    c.bDisconnectedOnGame = true;
    onDisconnected();
    return true;
}

void OnlineMatch::onOpponentLeft() {
    CGame& game = c.mygame;
    if (Racing(game)) {
        game.map.driver.bVisible = false;
        game.FinishOnlineRound(kRoundWon);
    }
    const bool wasMatching = game.g_bAutoMatching;
    leaveRoom();
    if (wasMatching && c.iChannel == 0) {
        startQuickOnlineGame(0);
    }
}

void OnlineMatch::onRoomLostOffline() {
    CGame& game = c.mygame;
    if (!Racing(game)) {
        onOpponentLeft();
        return;
    }
    sys::Log("online: the room vanished while this device was offline; no result");
    game.DropOnlineRound();
    leaveRoom();
    if (c.services.alerts) {
        c.services.alerts->presentAlert(MakeRoomLostAlert());
    }
}

void OnlineMatch::startOnlineGame() {
    if (c.services.ads) {
        c.services.ads->loadRewardedVideoAd();
    }
    c.bDisconnectedOnGame = false;
    c.iRetryCount = 0;
    CancelHandshakeWatch();
    setGameState(OnlineState::Racing);
    c.mygame.RequestOnlineRacing();
}

void OnlineMatch::tryStartGame() {
    if (!c.bCreator || c.mygame.gameState != OnlineState::Ready) {
        return;
    }
    CMap& map = c.mygame.map;
    map.infoOnline.GenerateNext(map.g_iMissionType);
    sendGameBegin();
    startOnlineGame();
}
