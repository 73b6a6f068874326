#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "controller/PlatformServices.h"
#include "db/Database.h"
#include "online/MatchMessage.h"
#include "online/MatchSender.h"
#include "online/Rooms.h"

class velkuranoViewController;

// The online 1-vs-1 match: rooms and matchmaking in the realtime database,
// the messages between the two players and the match state. It works on the
// controller's match fields and its game; everything runs on the main thread,
// and every database answer arrives later through the main queue.
class OnlineMatch final : public OnlineMatchService {
public:
    // administratorId: the one player id whose channel dialog may clear rooms
    // ("" for none).
    OnlineMatch(velkuranoViewController& controller, std::string administratorId);
    ~OnlineMatch() override;
    OnlineMatch(const OnlineMatch&) = delete;
    OnlineMatch& operator=(const OnlineMatch&) = delete;

    // What the controller calls.
    void setGameState(int state) override;
    void leaveRoom() override;
    void startQuickOnlineGame(int channel) override;
    void dialogChannel() override;
    void sendMove() override;
    void sendPing() override;
    void onDisconnected() override;
    void sendGameOver(bool finished) override;
    void sendRequestRematch() override;

    // Rooms and matchmaking.
    void searchRoom();
    void FirebaseJoinRoom(const std::string& waitKey, const std::string& roomKey);
    void FirebaseCreateRoom();
    void ChannelDialogOkHandler(const std::string& text);
    void removeGamings(int n);
    void startOnlineGame();
    void tryStartGame();

    // Messages.
    void sendMessage(const std::string& text);
    // The joiner's "S", written before it enters the room, is its claim on
    // it: a room takes one joiner, so a running match that an offer names
    // again refuses it (RoomEntryCompletion).
    void sendStart(uint64_t search, const std::string& roomKey);
    void sendRandomNumber();
    void sendMyProfile();
    void sendGameBegin();
    // An inbox value as it arrived: a text, or anything a peer wrote there.
    void onRealTimeMessageReceived(const db::DbValue& value);
    void onOpponentLeft();

    // Seconds before a lost claim searches again.
    static constexpr double kRetryDelay = 3.0;
    // Seconds a room's handshake may take, from the first sign of the other
    // player (its "S", or the offer taken) to the round start: as long as a
    // silent opponent is waited for.
    static constexpr double kHandshakeLimit = 12.0;
    // Offers one search tries to claim before it creates a room of its own.
    static constexpr size_t kMaxClaimsPerSearch = 4;
    // Seconds one search reads on through the list of offers before it
    // creates a room of its own.
    static constexpr double kMaxOfferReadSeconds = 10.0;

private:
    // Why the engine ends an online round: 0 and 4 are wins.
    static constexpr int kRoundLost = 2;
    static constexpr int kRoundLostToFinisher = 3;
    static constexpr int kRoundWon = 4;

    // Null without a database.
    const db::DatabaseReference* Root() const;
    // Answers to an earlier search are stale once the player left it.
    bool IsCurrent(uint64_t search) const { return search == m_search; }
    // Reads the next page of the list of offers.
    void ReadOffers();
    void RoomSearchCompletion(uint64_t search, const db::MaybeError& error,
                              const db::DbSnapshot& snapshot,
                              const std::optional<std::string>& next);
    void RoomJoinCompletion(uint64_t search, const std::string& waitKey, const std::string& roomKey,
                            const db::MaybeError& error, bool committed,
                            const db::DbSnapshot& snapshot);
    void RoomEntryCompletion(uint64_t search, const std::string& roomKey,
                             const db::MaybeError& error);
    void RoomCreateCompletion(uint64_t search, const std::string& roomKey,
                              const db::MaybeError& error);
    void WaitingWriteCompletion(uint64_t search, const db::DatabaseReference& offer,
                                const db::MaybeError& error);
    // Enters a room: counters, last room, observers.
    void EnterRoom(const std::string& roomKey, bool creator);
    void LiveObserver(const db::DbSnapshot& snapshot);
    // This device's own connection to the database went down or came back.
    void ConnectionObserver(bool connected);
    // The room vanished while this device was offline: nobody can tell who
    // won, so the round counts for nothing here.
    void onRoomLostOffline();
    // This device did not keep its own connection through the race: the
    // race is lost, and the player is told why rather than that the
    // opponent left.
    void onOwnConnectionLost();
    // An event that reaches a device whose polls stood still past the
    // silence limit settles its race as its next poll would, before the
    // event is looked at. True when it did.
    bool SettleHeldUpRace();
    void InboxObserver(const db::DbSnapshot& snapshot);
    // The creator's own offer: once taken or gone, a joiner should come.
    void WatchOffer();
    void OfferObserver(const db::DbSnapshot& snapshot);
    // Starts the handshake's time limit, unless it runs already.
    void WatchHandshake();
    void CancelHandshakeWatch();
    // In a room whose round has not started yet, while matchmaking.
    bool HandshakeOpen() const;
    // Leaves a room whose other player never completed the handshake, says
    // why, and searches again on the same channel; the matchmaking limit
    // counts on from the first start.
    void LeaveUnfinishedRoom();
    void RemoveLastRoom();
    // Claims the next offer found by the search, reads on, or creates a room.
    void ClaimNextOffer();
    // The administrator's command: up to `left` rooms in key order from the
    // page after `after` on.
    void RemoveRooms(const std::string& after, int left, int pages);
    static constexpr int kMaxRoomPages = 64;
    void CancelRetry();
    // Why this sender may not send this message, or null.
    const char* Misfit(const online::MatchMessage& message) const;
    void ReceiveMove(const online::MatchMessage& message);
    void ReceiveGameOver(const online::MatchMessage& message);
    void ReceiveRematch(const online::MatchMessage& message);
    void ReceiveProfile(const online::MatchMessage& message);
    void ReceiveVersion(const online::MatchMessage& message);

    velkuranoViewController& c;
    std::string m_administratorId;
    // Callbacks hold a weak copy and do nothing once this object is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Counts searches; leaveRoom starts a new count, so answers to an older
    // search are recognised.
    uint64_t m_search = 0;
    int m_retryTimer = 0;
    int m_handshakeTimer = 0;
    online::InboxOrder m_inbox;
    // The current search's place in the list of offers.
    online::OfferWalk m_walk;
    bool m_bObservingConnection = false;
    // The last news of this device's own connection was that it is down.
    bool m_bOffline = false;
    // The connection dropped while in the room, and the room has not been
    // seen since it came back.
    bool m_bRoomUnconfirmed = false;
};
