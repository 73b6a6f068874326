#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What the game network keeps of one player's reports: the best score per
// leaderboard and the highest percentage per achievement.
struct PlayerReports {
    std::map<std::string, int64_t> scores;
    std::map<std::string, double> achievements;
    // The player's place on each leaderboard of scores, 1 for the best, among
    // every player the store knows; a board missing here has no known place.
    std::map<std::string, int64_t> ranks;
};

// Report and player identifiers: letters, digits and :._-, at most 64
// bytes. Anything else is refused where it enters.
bool UsableReportId(const std::string& id);

// Whether a store can take the player's reports, as sign-in finds it.
enum class ReportAccess {
    Local,            // kept on this machine
    Server,           // the server answered and took the password
    PasswordRefused,  // the server refused the password given
    PasswordMissing,  // the server wants a password and none is set
    Unreachable,      // no answer from the server
};

// Where reports are kept. Reads answer through the callback later, on the
// main thread.
class ReportStore {
public:
    virtual ~ReportStore() = default;
    // Answers through the callback later, on the main thread.
    virtual void CheckAccess(std::function<void(ReportAccess)> done) = 0;
    virtual void ReportScore(const std::string& playerId, const std::string& leaderboard,
                             int64_t value) = 0;
    virtual void ReportAchievement(const std::string& playerId, const std::string& achievement,
                                   double percent) = 0;
    virtual void Load(const std::string& playerId, std::function<void(PlayerReports)> done) = 0;
};
