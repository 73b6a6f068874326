#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The rules of the two inboxes of a room: how far a sender may run ahead of
// a peer that has stopped reading, and which inbox keys a receiver handles.
namespace online {

// Messages received before the flow check starts, and how far the sender may
// then run ahead of what it has read.
constexpr int32_t kFlowCheckAfterReads = 6;
constexpr int32_t kFlowAheadLimit = 300;

bool MaySend(int32_t readCount, int32_t sendCount);

// The inbox key of a message: the sender's count in decimal.
std::string InboxKey(int32_t sendCount);

// Inbox keys come from the peer. Only decimal counters are handled, each at
// most once and never one below a counter already handled; a counter that
// jumps implausibly far ahead is refused too, so one forged key cannot shut
// the inbox.
class InboxOrder {
public:
    static constexpr int64_t kMaxJump = 1000;

    void Reset() { m_next = 0; }
    // True when the message under key is to be handled now.
    bool Accept(std::string_view key);

private:
    int64_t m_next = 0;
};

}  // namespace online
