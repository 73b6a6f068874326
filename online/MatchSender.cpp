/*
 * Flow and ordering checks for the room inboxes. After 6 reads, a send count of 307 exceeds 6 +
 * 300, so MaySend refuses.
 */
#include "online/MatchSender.h"

#include "db/DatabaseValue.h"

namespace online {

bool MaySend(int32_t readCount, int32_t sendCount) {
    return !(readCount >= kFlowCheckAfterReads &&
             static_cast<int64_t>(sendCount) > static_cast<int64_t>(readCount) + kFlowAheadLimit);
}

std::string InboxKey(int32_t sendCount) {
    return std::to_string(sendCount);
}

bool InboxOrder::Accept(std::string_view key) {
    int32_t counter = 0;
    if (!db::IsIntegerLikeKey(key, &counter) || counter < 0) {
        return false;
    }
    // With m_next 5, "3" is a replay and "1006" jumps 1001 ahead, so both are refused; "1005" is
    // taken and m_next becomes 1006.
    if (counter < m_next || counter - m_next > kMaxJump) {
        return false;
    }
    m_next = static_cast<int64_t>(counter) + 1;
    return true;
}

}  // namespace online
