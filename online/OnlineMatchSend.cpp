/*
 * Sends each kind of match message to the other device: every sender builds its text with a Format
 * helper and hands it to sendMessage, which writes it into the peer's inbox in the room. The
 * creator writes under the joiner's key and the joiner under the creator's. Each message goes into
 * the slot numbered by the running send count. The game-over and rematch senders also move the
 * local match state, whether or not the message went.
 */
#include "controller/velkuranoViewController.h"
#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"
#include "online/Rooms.h"

using namespace online;

void OnlineMatch::sendMessage(const std::string& text) {
    if (!c._room || !c.mMultiPlayer) {
        return;
    }
    if (!MaySend(c.iReadCount, c.iSendCount)) {
        return;
    }
    if (text.size() > kMaxMessageBytes) {
        sys::Log("online: a message of %zu bytes is too long to send", text.size());
        return;
    }
    // Any message, not only a ping, counts as the last ping sent.
    c.lastPingSentTime = c.curSpanTime;
    c._room->Child(c.bCreator ? kToJoinerKey : kToCreatorKey)
        .Child(InboxKey(c.iSendCount))
        .SetValue(db::DbValue::String(text));
    // Moves on to the next inbox slot: with a count of 4, this message went to InboxKey(4) and the
    // next goes to InboxKey(5).
    c.iSendCount += 1;
}

void OnlineMatch::sendRandomNumber() {
    sendMessage(FormatVersion(kProtocolVersion));
}

void OnlineMatch::sendPing() {
    sendMessage(FormatPing());
}

void OnlineMatch::sendMyProfile() {
    const CMap& map = c.mygame.map;
    const std::string alias = c.services.gameNetwork ? c.services.gameNetwork->alias() : "";
    sendMessage(FormatProfile(g_Profile.iRating, map.g_iCarMode, map.player.iCountry, alias));
}

void OnlineMatch::sendGameBegin() {
    sendMessage(FormatGameBegin(c.mygame.map.infoOnline));
}

void OnlineMatch::sendMove() {
    const CMap& map = c.mygame.map;
    const SCar& p = map.player;
    const float values[kMoveValues] = {
        map.g_fTravelTime, p.fMissionDistance, p.m_cx, p.m_cy, p.v.x, p.v.y, p.m_CarAngle};
    sendMessage(FormatMove(values));
}

void OnlineMatch::sendGameOver(bool finished) {
    sendMessage(FormatGameOver(finished));
    setGameState(OnlineState::Over);
}

void OnlineMatch::sendRequestRematch() {
    CGame& game = c.mygame;
    sendMessage(FormatRematch(game.map.player.m_type, g_Profile.iRating));
    // The other side's request came first, so this one completes the rematch and the game may
    // start; otherwise this side waits as the asker.
    if (game.gameState == OnlineState::RematchOffered) {
        setGameState(OnlineState::Ready);
        tryStartGame();
    } else {
        setGameState(OnlineState::RematchAsked);
    }
}
