/*
 * Finds or opens an online match through the realtime database. A search reads pages of open
 * offers, claims one by transaction and writes "S" into that room's inbox. If none is taken, it
 * creates a room and publishes an offer for it. EnterRoom then watches the room's live key, the
 * connection and this side's inbox. Each asynchronous callback holds a weak reference to m_alive
 * and the search number taken at the call, so a completion after the object is gone does nothing,
 * and one from an abandoned search only removes what it made.
 */
#include <cstring>

#include "controller/velkuranoViewController.h"
#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "online/ChannelDialog.h"
#include "online/OnlineMatch.h"
#include "online/OnlineState.h"
#include "online/Rooms.h"

using namespace online;

// Nothing happens while signed out, while already in a room, or while already searching.
void OnlineMatch::startQuickOnlineGame(int channel) {
    CGame& game = c.mygame;
    if (!c.isSignedIn() || c._room || game.g_bAutoMatching) {
        return;
    }
    // A peer has reported a newer protocol, so the player is asked to update instead of searching.
    if (c.iFBAppVersion > kProtocolVersion) {
        if (c.services.hosted) {
            c.services.hosted->dialogUpdate();
        }
        return;
    }
    if (Root() == nullptr) {
        sys::Log("online: no database; cannot search for an opponent");
        return;
    }
    RemoveLastRoom();
    game.g_bAutoMatching = true;
    game.bFriendlyMatch = false;
    // The quick-match channel from rating and driver side is set first; a valid typed channel
    // replaces it and also marks the match friendly.
    c.iChannel = QuickMatchChannel(g_Profile.iRating, g_Profile.bRightDriver);
    setGameState(OnlineState::Searching);
    if (IsTypedChannel(channel)) {
        game.bFriendlyMatch = true;
        c.iChannel = channel;
    }
    searchRoom();
}

void OnlineMatch::searchRoom() {
    if (Root() == nullptr) {
        return;
    }
    // next is set to an empty string rather than left empty, which means reading from the first
    // page; startedAt bounds how long pages are read.
    m_walk = {};
    m_walk.next = "";
    m_walk.startedAt = sys::MonotonicTime();
    ReadOffers();
}

void OnlineMatch::ReadOffers() {
    std::weak_ptr<int> alive = m_alive;
    const uint64_t search = m_search;
    Root()
        ->Child(kWaitingPath)
        .ReadPage(m_walk.next.value_or(""), db::kMaxListPage,
                  [this, alive, search](const db::MaybeError& error, const db::DbSnapshot& snapshot,
                                        const std::optional<std::string>& next) {
                      if (!alive.expired()) {
                          RoomSearchCompletion(search, error, snapshot, next);
                      }
                  });
}

void OnlineMatch::RoomSearchCompletion(uint64_t search, const db::MaybeError& error,
                                       const db::DbSnapshot& snapshot,
                                       const std::optional<std::string>& next) {
    if (!IsCurrent(search)) {
        return;
    }
    if (error) {
        sys::Log("online: reading the open offers failed: %s", error->message.c_str());
        leaveRoom();
        return;
    }
    // The scan may take no more offers than the claims this search has left. The open offers
    // replace the previous page's, and next is empty after the last page.
    OfferScan scan = ScanOffers(snapshot, c.iChannel, kMaxClaimsPerSearch - m_walk.claims);
    m_walk.unusable += scan.unusable;
    m_walk.offers.assign(scan.open.begin(), scan.open.end());
    m_walk.next = next;
    ClaimNextOffer();
}

void OnlineMatch::ClaimNextOffer() {
    const bool mayClaim = m_walk.claims < kMaxClaimsPerSearch;
    const bool claim = mayClaim && !m_walk.offers.empty();
    const bool moreToRead = mayClaim && m_walk.next.has_value();
    // Another page is read only while there is nothing at hand to claim, claims remain, a page
    // follows and the read time has not run out. E.g. an empty page with a next page one second in
    // reads on, while an empty last page opens a room.
    if (!claim && moreToRead && sys::MonotonicTime() - m_walk.startedAt < kMaxOfferReadSeconds) {
        ReadOffers();
        return;
    }
    if (m_walk.unusable > 0) {
        // One line for a page or more, however many there are.
        sys::Log("online: passed over %d offers that cannot be claimed", m_walk.unusable);
        m_walk.unusable = 0;
    }
    if (!claim) {
        if (moreToRead) {
            sys::Log("online: stopped reading the offers after %.0f s; opening a room",
                     kMaxOfferReadSeconds);
        }
        FirebaseCreateRoom();
        return;
    }
    // Offers are taken from the front in scan order, each using up one of the search's claims.
    const OpenOffer offer = std::move(m_walk.offers.front());
    m_walk.offers.pop_front();
    m_walk.claims += 1;
    FirebaseJoinRoom(offer.waitKey, offer.roomKey);
}

void OnlineMatch::FirebaseJoinRoom(const std::string& waitKey, const std::string& roomKey) {
    const db::DatabaseReference* root = Root();
    // Both keys come from the database and are checked before they become paths.
    if (root == nullptr || !IsRoomKey(waitKey) || !IsRoomKey(roomKey)) {
        leaveRoom();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    const uint64_t search = m_search;
    root->Child(kWaitingPath)
        .Child(waitKey)
        .Child("status")
        .RunTransaction(&ClaimOffer, [this, alive, search, waitKey, roomKey](
                                         const db::MaybeError& error, bool committed,
                                         const db::DbSnapshot& snapshot) {
            if (!alive.expired()) {
                RoomJoinCompletion(search, waitKey, roomKey, error, committed, snapshot);
            }
        });
}

void OnlineMatch::RoomJoinCompletion(uint64_t search, const std::string& waitKey,
                                     const std::string& roomKey, const db::MaybeError& error,
                                     bool committed, const db::DbSnapshot& snapshot) {
    // Counts as taken only when the transaction committed without error and left the integer 1 in
    // the status.
    const bool claimed =
        !error && committed && snapshot.value.IsInteger() && snapshot.value.AsInteger() == 1;
    const db::DatabaseReference* root = Root();
    if (!IsCurrent(search)) {
        // The player left while the claim was on its way: give the offer and
        // its room up, as joining and leaving at once would; the room only
        // if it takes us, since it may be a match already running.
        if (claimed && root != nullptr) {
            root->Child(kWaitingPath).Child(waitKey).RemoveValue();
            sendStart(search, roomKey);
        }
        return;
    }
    if (error || !snapshot.Exists()) {
        // This offer failed (the claim refused or cut off, the offer gone
        // or damaged): the next one, or a room of our own.
        sys::Log("online: claiming an offer failed (%s); passed over",
                 error ? error->message.c_str() : "it is gone");
        ClaimNextOffer();
        return;
    }
    if (claimed) {
        root->Child(kWaitingPath).Child(waitKey).RemoveValue();
        sendStart(search, roomKey);
        return;
    }
    if (!snapshot.value.IsInteger()) {
        // Not another claimer's 1 but a status no claim can take: the next
        // offer of this search, or a room of our own.
        sys::Log("online: an offer's status cannot be claimed; passed over");
        ClaimNextOffer();
        return;
    }
    // The status is an integer this claim did not take. If a retry was already counted, the search
    // ends; otherwise one fresh search is scheduled after kRetryDelay.
    if (c.iRetryCount > 0) {
        leaveRoom();
        return;
    }
    c.iRetryCount += 1;
    // Any earlier retry timer is cancelled so only one can fire, and the timer cancels itself on
    // its first tick, so the repeating timer fires once.
    CancelRetry();
    m_retryTimer = c.runLoop->AddRepeatingTimer(kRetryDelay, sys::MonotonicTime(), [this, search] {
        CancelRetry();
        // A retry after the player left matchmaking has nothing to search for.
        if (IsCurrent(search) && c.mygame.g_bAutoMatching && !c._room) {
            searchRoom();
        }
    });
}

void OnlineMatch::sendStart(uint64_t search, const std::string& roomKey) {
    std::weak_ptr<int> alive = m_alive;
    // "S" goes into the creator's inbox under key "0", the joiner's first send count.
    Root()
        ->Child(RoomPath(roomKey))
        .Child(kToCreatorKey)
        .Child(InboxKey(0))
        .SetValue(db::DbValue::String(FormatStart()),
                  [this, alive, search, roomKey](const db::MaybeError& error) {
                      if (!alive.expired()) {
                          RoomEntryCompletion(search, roomKey, error);
                      }
                  });
}

void OnlineMatch::RoomEntryCompletion(uint64_t search, const std::string& roomKey,
                                      const db::MaybeError& error) {
    const db::DatabaseReference* root = Root();
    if (!IsCurrent(search)) {
        // The write reached a room this search no longer wants, so the whole room is removed; a
        // failed write changed nothing.
        if (!error && root != nullptr) {
            root->Child(RoomPath(roomKey)).RemoveValue();
        }
        return;
    }
    if (error || root == nullptr) {
        // Another game's match, offered again, or a room gone meanwhile: not
        // ours to touch. The search goes on as if the offer had not been.
        sys::Log("online: the offered room did not take us (%s); passed over",
                 error ? error->message.c_str() : "no database");
        ClaimNextOffer();
        return;
    }
    // EnterRoom zeroes the counters, so the send count must be set after it.
    EnterRoom(roomKey, false);
    // The "S" just written was this side's first message.
    c.iSendCount = 1;
    sendRandomNumber();
}

void OnlineMatch::FirebaseCreateRoom() {
    const db::DatabaseReference* root = Root();
    if (root == nullptr) {
        leaveRoom();
        return;
    }
    const db::DatabaseReference room = root->Child(kGamingPath).ChildByAutoId();
    const std::string roomKey = room.key();
    // The live stamp takes Unix seconds, made from the system's absolute time plus its epoch
    // offset.
    const int64_t unixSeconds =
        static_cast<int64_t>(sys::AbsoluteTime() + sys::kAbsoluteTimeEpochOffset);
    std::weak_ptr<int> alive = m_alive;
    const uint64_t search = m_search;
    // The room starts with only its live key; an offer pointing at it is published only after this
    // write succeeds.
    room.SetValue(
        db::DbValue::Node({{std::string(kLiveKey), db::DbValue::String(LiveStamp(unixSeconds))}}),
        [this, alive, search, roomKey](const db::MaybeError& error) {
            if (!alive.expired()) {
                RoomCreateCompletion(search, roomKey, error);
            }
        });
}

void OnlineMatch::RoomCreateCompletion(uint64_t search, const std::string& roomKey,
                                       const db::MaybeError& error) {
    const db::DatabaseReference* root = Root();
    if (!IsCurrent(search)) {
        if (!error && root != nullptr) {
            root->Child(RoomPath(roomKey)).RemoveValue();
        }
        return;
    }
    if (error || root == nullptr) {
        sys::Log("online: creating a room failed: %s", error ? error->message.c_str() : "");
        leaveRoom();
        return;
    }
    // The room is entered first, so its inbox is already observed by the time a joiner can find
    // the offer.
    EnterRoom(roomKey, true);
    const db::DatabaseReference offer = root->Child(kWaitingPath).ChildByAutoId();
    std::weak_ptr<int> alive = m_alive;
    offer.SetValue(MakeOffer(c.iChannel, roomKey),
                   [this, alive, search, offer](const db::MaybeError& writeError) {
                       if (!alive.expired()) {
                           WaitingWriteCompletion(search, offer, writeError);
                       }
                   });
}

void OnlineMatch::WaitingWriteCompletion(uint64_t search, const db::DatabaseReference& offer,
                                         const db::MaybeError& error) {
    if (!IsCurrent(search)) {
        // Nobody would remove it once the room is gone.
        if (!error) {
            offer.RemoveValue();
        }
        return;
    }
    if (error) {
        sys::Log("online: publishing the offer failed: %s", error->message.c_str());
        leaveRoom();
        return;
    }
    c._roomWait = std::make_shared<db::DatabaseReference>(offer);
    WatchOffer();
}

void OnlineMatch::EnterRoom(const std::string& roomKey, bool creator) {
    c.bCreator = creator;
    c.iReadCount = 0;
    c.iSendCount = 0;
    // Only the joiner starts ping timing, multiplayer and the handshake here, because its entry
    // follows a claimed offer while the creator is still alone.
    if (!creator) {
        c.lastPingReceivedTime = c.curSpanTime;
        c.lastPingSentTime = c.curSpanTime;
        c.mMultiPlayer = true;
        WatchHandshake();
    }
    // Room keys are checked to be short, so the whole key fits.
    strncpy(c.strLastGamingRoom, roomKey.c_str(), sizeof c.strLastGamingRoom - 1);
    c.strLastGamingRoom[sizeof c.strLastGamingRoom - 1] = '\0';
    c._room = std::make_shared<db::DatabaseReference>(Root()->Child(RoomPath(roomKey)));
    // Counters in a new room start again at 0, so the order check is reset with them.
    m_inbox.Reset();
    m_bRoomUnconfirmed = false;
    std::weak_ptr<int> alive = m_alive;
    // The connection observer is registered once per object, however many rooms follow.
    if (!m_bObservingConnection) {
        m_bObservingConnection = true;
        Root()->database()->ObserveValue(std::string(db::kConnectedPath),
                                         [this, alive](const db::DbSnapshot& snapshot) {
                                             if (!alive.expired()) {
                                                 ConnectionObserver(snapshot.value.AsBool());
                                             }
                                         });
    }
    c._room->Child(kLiveKey).ObserveValue([this, alive](const db::DbSnapshot& snapshot) {
        if (!alive.expired()) {
            LiveObserver(snapshot);
        }
    });
    // Each side reads its own inbox: the creator reads the to-creator one, and the joiner the
    // other.
    c._room->Child(creator ? kToCreatorKey : kToJoinerKey)
        .ObserveChildAdded([this, alive](const db::DbSnapshot& snapshot) {
            if (!alive.expired()) {
                InboxObserver(snapshot);
            }
        });
}

void OnlineMatch::LiveObserver(const db::DbSnapshot& snapshot) {
    // A present live key confirms the room. If the key goes missing while in a room, the opponent
    // has left, or the room was lost offline if the connection dropped meanwhile, unless
    // SettleHeldUpRace takes the event.
    if (snapshot.Exists()) {
        m_bRoomUnconfirmed = false;
    } else if (c._room && !SettleHeldUpRace()) {
        if (m_bRoomUnconfirmed) {
            onRoomLostOffline();
        } else {
            onOpponentLeft();
        }
    }
}

void OnlineMatch::ConnectionObserver(bool connected) {
    // A drop first seen after this device stood still is the stand-still's
    // doing: that race is settled as such before the drop counts.
    if (!connected && SettleHeldUpRace()) {
        m_bOffline = true;
        return;
    }
    m_bOffline = !connected;
    if (!c._room) {
        return;
    }
    if (!connected) {
        // What the silence rule asks: did this device stay connected in the round.
        c.bDisconnectedOnGame = true;
        m_bRoomUnconfirmed = true;
        return;
    }
    if (!m_bRoomUnconfirmed) {
        return;
    }
    // An unchanged room sends no event when the connection returns: look.
    std::weak_ptr<int> alive = m_alive;
    const uint64_t search = m_search;
    // Only an error-free read for the current search is passed on, and LiveObserver then either
    // confirms the room or reports it lost.
    c._room->Child(kLiveKey).ReadOnce(
        [this, alive, search](const db::MaybeError& error, const db::DbSnapshot& snapshot) {
            if (!alive.expired() && IsCurrent(search) && !error) {
                LiveObserver(snapshot);
            }
        });
}

void OnlineMatch::InboxObserver(const db::DbSnapshot& snapshot) {
    if (!c._room || SettleHeldUpRace()) {
        return;
    }
    // Taken before the message is handled, since handling may clear _room.
    const db::DatabaseReference child =
        c._room->Child(c.bCreator ? kToCreatorKey : kToJoinerKey).Child(snapshot.key);
    // Duplicates, stale keys and implausible jumps are logged and dropped; the log cuts the key to
    // 32 characters.
    if (m_inbox.Accept(snapshot.key)) {
        onRealTimeMessageReceived(snapshot.value);
    } else {
        sys::Log("online: dropped an inbox entry under key \"%.32s\" (not the next counter)",
                 snapshot.key.c_str());
    }
    // Handling may have left the room, which then goes whole.
    if (c._room) {
        // The entry is removed whether or not it was accepted, so handled and refused keys do not
        // pile up.
        child.RemoveValue();
    }
}

void OnlineMatch::dialogChannel() {
    // Any room is left before the dialog appears; without an alert service nothing is shown.
    leaveRoom();
    if (!c.services.alerts) {
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    c.services.alerts->presentAlert(MakeChannelAlert([this, alive](const std::string& text) {
        if (!alive.expired()) {
            ChannelDialogOkHandler(text);
        }
    }));
}

void OnlineMatch::ChannelDialogOkHandler(const std::string& text) {
    GameNetworkService* network = c.services.gameNetwork.get();
    // The player is the administrator only while signed in to the game network with the configured
    // id.
    const bool administrator = network != nullptr && network->isSignedIn() &&
                               IsAdministratorId(network->playerID(), m_administratorId);
    const ChannelChoice choice = ReadChannelText(text, administrator);
    if (choice.kind == ChannelChoice::Channel) {
        // The sand watch is reset before the friendly search starts.
        c.mygame.g_fSandWatchTime = 0.0f;
        startQuickOnlineGame(choice.value);
    } else if (choice.kind == ChannelChoice::RemoveRooms) {
        removeGamings(choice.value);
    }
}

void OnlineMatch::removeGamings(int n) {
    RemoveRooms("", n, 0);
}

void OnlineMatch::RemoveRooms(const std::string& after, int left, int pages) {
    const db::DatabaseReference* root = Root();
    // Paging stops when there is no database, nothing is left, kMaxRoomPages pages have been read,
    // a read fails or the last page is reached.
    if (root == nullptr || left <= 0 || pages >= kMaxRoomPages) {
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    root->Child(kGamingPath)
        .ReadPage(
            after, left,
            [this, alive, left, pages](const db::MaybeError& error, const db::DbSnapshot& snapshot,
                                       const std::optional<std::string>& next) {
                if (alive.expired() || error || Root() == nullptr) {
                    return;
                }
                // RoomsRemoveCompletion: offers are left alone.
                const int removed = static_cast<int>(snapshot.value.children().size());
                for (const auto& [key, room] : snapshot.value.children()) {
                    Root()->Child(kGamingPath).Child(key).RemoveValue();
                }
                if (next) {
                    RemoveRooms(*next, left - removed, pages + 1);
                }
            });
}
