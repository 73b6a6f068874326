/*
 * Takes each value written to the room inbox, parses it as a match message, drops it if malformed,
 * of unknown kind or sent by the wrong side (Misfit), and hands it to a handler by kind. The
 * handlers update the opponent car, the match state and the round result. The joiner's Start marks
 * the peer present and starts the handshake limit. A Version equal to kProtocolVersion moves to
 * Ready and sends this player's profile. A Profile or Rematch then calls tryStartGame, which only
 * acts on the creator, and the creator's GameBegin starts the round on the other side.
 */
#include <cstring>

#include "controller/velkuranoViewController.h"
#include "engine/system/Log.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"
#include "online/MatchAnalytics.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"

using namespace online;

namespace {

// The countdown's length: a peer already driving ends it at once.
constexpr float kCountdownEnd = 2.4f;

// Fields, letter included, that a message needs before it is acted on.
constexpr int kMoveFieldsCountdown = 3;
// The letter plus the seven move values read below (move[0] to move[6]) make 8.
constexpr int kMoveFieldsDriving = 8;
constexpr int kProfileFields = 5;
constexpr int kRematchFields = 3;
constexpr int kVersionFields = 2;
constexpr int kGameOverFields = 2;

}  // namespace

// Start is accepted only by the creator, since only the joiner sends it; Other and Ping pass
// whoever sent them. Every other kind needs mMultiPlayer, which receiving Start sets on the
// creator's side.
const char* OnlineMatch::Misfit(const MatchMessage& message) const {
    // Only who may send a letter is checked here; each letter's action
    // decides itself what it does in the current state and screen.
    switch (message.kind) {
        case MessageKind::Start:
            return c.bCreator ? nullptr : "only the joiner starts a room";
        case MessageKind::Other:
        case MessageKind::Ping:
            return nullptr;
        default:
            break;
    }
    // Nothing but the joiner's start comes before a peer is there.
    if (!c.mMultiPlayer) {
        return "no peer has started the room";
    }
    // A creator receiving GameBegin means the peer claims the creator's role too.
    if (message.kind == MessageKind::GameBegin && c.bCreator) {
        return "only the creator sends the round";
    }
    return nullptr;
}

void OnlineMatch::onRealTimeMessageReceived(const db::DbValue& value) {
    // Any value, even one dropped below, counts as a sign of life and refreshes the time the
    // silence limit is measured from.
    c.lastPingReceivedTime = c.curSpanTime;
    c.iReadCount += 1;
    if (!value.IsString()) {
        return;
    }
    MatchMessage message;
    // ParseMatchMessage fills this with the reason when it fails.
    const char* why = "";
    if (!ParseMatchMessage(value.AsString(), &message, &why)) {
        // "%.1s" logs only the first character, the message's letter, not the whole text.
        sys::Log("online: dropped a \"%.1s\" message: %s", value.AsString().c_str(), why);
        return;
    }
    if (message.kind == MessageKind::Other) {
        sys::Log("online: dropped a message of unknown kind");
        return;
    }
    if (const char* misfit = Misfit(message)) {
        sys::Log("online: dropped a \"%.1s\" message: %s", value.AsString().c_str(), misfit);
        return;
    }
    CGame& game = c.mygame;
    switch (message.kind) {
        case MessageKind::Move:
            ReceiveMove(message);
            break;
        case MessageKind::Start:
            // The creator learns here that a joiner is in the room. It resets the opponent's
            // travel time, starts the handshake time limit unless it already runs, and answers
            // with its random number.
            c.mMultiPlayer = true;
            game.map.opponent.fTravelTime = 0.0f;
            WatchHandshake();
            sendRandomNumber();
            break;
        case MessageKind::GameBegin:
            if (message.fieldCount >= kGameBeginFields) {
                game.map.infoOnline = message.info;
                startOnlineGame();
            }
            break;
        case MessageKind::GameOver:
            ReceiveGameOver(message);
            break;
        case MessageKind::Rematch:
            ReceiveRematch(message);
            break;
        case MessageKind::Profile:
            ReceiveProfile(message);
            break;
        case MessageKind::Version:
            ReceiveVersion(message);
            break;
        default:
            break;
    }
}

void OnlineMatch::ReceiveMove(const MatchMessage& m) {
    CGame& game = c.mygame;
    SCar& opponent = game.map.opponent;
    // An offline round driven while searching is none of the peer's business.
    if (!game.map.g_bOnlineMode) {
        return;
    }
    if (game.g_iGameMode == GameMode::Countdown && m.fieldCount >= kMoveFieldsCountdown) {
        opponent.fTravelTime = m.move[0];
        opponent.fMissionDistance = m.move[1];
        // A positive travel time means the peer already left the countdown. Jumping the clock to
        // its end starts this side too: a clock at 1.0 s becomes 2.4 s.
        if (m.move[0] > 0.0f && game.g_fModeTime < kCountdownEnd) {
            game.g_fModeTime = kCountdownEnd;
        }
    } else if (game.g_iGameMode == GameMode::Driving && m.fieldCount >= kMoveFieldsDriving) {
        opponent.fTravelTime = m.move[0];
        opponent.fMissionDistance = m.move[1];
        opponent.m_cx = m.move[2];
        opponent.m_cy = m.move[3];
        opponent.v.x = m.move[4];
        opponent.v.y = m.move[5];
        opponent.m_CarAngle = m.move[6];
    }
}

void OnlineMatch::ReceiveGameOver(const MatchMessage& m) {
    CGame& game = c.mygame;
    if (!game.map.g_bOnlineMode || m.fieldCount < kGameOverFields) {
        return;
    }
    // A peer that finished (or won on this side's silence) while this side
    // still counts down has won: ignoring it would give both a win.
    const bool settles = game.g_iGameMode == GameMode::Driving ||
                         (game.g_iGameMode == GameMode::Countdown && m.finished);
    if (!settles) {
        return;
    }
    setGameState(OnlineState::Over);
    // A finished peer crossed the line first, so this side loses to a finisher (3); otherwise the
    // peer gave up the race and this side wins (4).
    if (m.finished) {
        game.map.driver.bVisible = false;
        game.FinishOnlineRound(kRoundLostToFinisher);
    } else {
        game.FinishOnlineRound(kRoundWon);
    }
}

void OnlineMatch::ReceiveRematch(const MatchMessage& m) {
    if (m.fieldCount < kRematchFields) {
        return;
    }
    CGame& game = c.mygame;
    game.map.opponent.SetType(m.carType);
    game.map.opponent.iRating = m.rating;
    // Both sides asked, so the round can start: only the creator generates and sends it in
    // tryStartGame. Otherwise the offer waits for this player's answer.
    if (game.gameState == OnlineState::RematchAsked) {
        setGameState(OnlineState::Ready);
        tryStartGame();
    } else {
        setGameState(OnlineState::RematchOffered);
    }
}

void OnlineMatch::ReceiveProfile(const MatchMessage& m) {
    if (m.fieldCount < kProfileFields) {
        return;
    }
    SCar& opponent = c.mygame.map.opponent;
    opponent.iRating = m.rating;
    opponent.SetType(m.carType);
    opponent.iCountry = m.country;
    // The names are copied as raw buffers of equal size, so the copy never runs past either one.
    static_assert(sizeof opponent.cName == sizeof m.name);
    memcpy(opponent.cName, m.name, sizeof opponent.cName);
    tryStartGame();
}

void OnlineMatch::ReceiveVersion(const MatchMessage& m) {
    if (m.fieldCount < kVersionFields) {
        return;
    }
    // An equal version goes on with the handshake, and a newer peer makes this side leave and ask
    // for an update. An older peer changes nothing here, so the state stays short of Ready.
    if (m.version == kProtocolVersion) {
        setGameState(OnlineState::Ready);
        sendMyProfile();
        if (c.services.hosted) {
            const CGame& game = c.mygame;
            c.services.hosted->logEvent(
                kSelectContentEvent, kContentTypeKey,
                SelectContentText(g_Profile.iRating, g_Profile.bRightDriver), kValueKey,
                SelectContentValue(game.g_fSandWatchTime));
        }
    } else if (m.version > kProtocolVersion) {
        leaveRoom();
        if (c.services.hosted) {
            c.services.hosted->dialogUpdate();
        }
    }
}
