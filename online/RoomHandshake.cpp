#include "controller/velkuranoViewController.h"
#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"

// A room is only as good as its handshake. Anyone may write a first "S" into
// a fresh room, mark it as joined, take or remove its offer, or stop right
// after joining; the room then shuts its real joiner out, or no joiner can
// find it. Such a room is left once the handshake has had its time, and the
// search goes on.

void OnlineMatch::WatchOffer() {
    std::weak_ptr<int> alive = m_alive;
    c._roomWait->ObserveValue([this, alive](const db::DbSnapshot& snapshot) {
        if (!alive.expired()) {
            OfferObserver(snapshot);
        }
    });
}

void OnlineMatch::OfferObserver(const db::DbSnapshot& snapshot) {
    if (!c._room || !c.bCreator) {
        return;
    }
    const db::DbValue& status = snapshot.value.At("status");
    if (!snapshot.Exists() || !status.IsInteger() || status.AsInteger() != 0) {
        WatchHandshake();
    }
}

void OnlineMatch::WatchHandshake() {
    if (m_handshakeTimer != 0) {
        return;
    }
    const uint64_t search = m_search;
    m_handshakeTimer =
        c.runLoop->AddRepeatingTimer(kHandshakeLimit, sys::MonotonicTime(), [this, search] {
            CancelHandshakeWatch();
            if (IsCurrent(search) && HandshakeOpen()) {
                LeaveUnfinishedRoom();
            }
        });
}

void OnlineMatch::CancelHandshakeWatch() {
    if (m_handshakeTimer != 0) {
        c.runLoop->RemoveTimer(m_handshakeTimer);
        m_handshakeTimer = 0;
    }
}

bool OnlineMatch::HandshakeOpen() const {
    const CGame& game = c.mygame;
    return c._room && game.g_bAutoMatching &&
           (game.gameState == OnlineState::Searching || game.gameState == OnlineState::Ready);
}

void OnlineMatch::LeaveUnfinishedRoom() {
    const char* why = !c.bCreator      ? "its creator never completed the handshake"
                      : c.mMultiPlayer ? "its joiner never completed the handshake"
                                       : "its offer went but no joiner came in";
    sys::Log("online: left the room: %s within %.0f s; searching again", why, kHandshakeLimit);
    const int channel = c.iChannel;
    leaveRoom();
    startQuickOnlineGame(channel);
}
