#pragma once
#include <string>

#include "services/GameNetworkReports.h"

class MainQueue;

// Reports kept in one text file in the data directory, rewritten whole (a
// temporary file renamed over it) on every change that improves a record.
// Lines: "score <player> <id> <value>" and "achievement <player> <id> <percent>".
// Lines that cannot be read are dropped, the first few logged. A file that
// cannot be read (not a regular file, larger than 1 MiB) is logged and left
// as it is: the session's reports are then kept in memory only.
class FileReportStore final : public ReportStore {
public:
    FileReportStore(std::string path, MainQueue& queue);

    void CheckAccess(std::function<void(ReportAccess)> done) override;
    void ReportScore(const std::string& playerId, const std::string& leaderboard,
                     int64_t value) override;
    void ReportAchievement(const std::string& playerId, const std::string& achievement,
                           double percent) override;
    void Load(const std::string& playerId, std::function<void(PlayerReports)> done) override;

private:
    void Read();
    void Write();

    std::string m_path;
    MainQueue& m_queue;
    std::map<std::string, PlayerReports> m_players;
    bool m_bWritable = true;
};
