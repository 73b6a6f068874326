/*
 * Keeps every player's best scores and highest achievement percentages in memory. The constructor
 * loads them once from a text file, and Write rewrites the file whole after each report that
 * improves a record. Read parses one report per line, drops and logs bad lines, and decides
 * whether the file may be written at all. ReportScore and ReportAchievement update the map and
 * call Write, while Load and CheckAccess answer through the main queue rather than directly.
 */
#include "services/FileReportStore.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/system/Log.h"
#include "platform/DataDirectory.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/MainQueue.h"

// Length is counted in bytes, and an empty id is refused, so a line with a missing field can never
// pass as an id.
bool UsableReportId(const std::string& id) {
    return !id.empty() && id.size() <= 64 &&
           id.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
               "0123456789:._-") == std::string::npos;
}

namespace {

// Some hundred players' boards and achievements; far above what one
// machine's players report.
constexpr size_t kMaxFileBytes = 1 << 20;

}  // namespace

FileReportStore::FileReportStore(std::string path, MainQueue& queue)
    : m_path(std::move(path)), m_queue(queue) {
    Read();
}

void FileReportStore::Read() {
    const OutsideFile file = ReadOutsideFile(m_path, kMaxFileBytes);
    // A missing file is treated as a first run: the store stays writable and starts empty.
    if (!file.Read()) {
        if (file.status != OutsideFile::Status::Missing) {
            // Written over, it would lose what it may hold.
            m_bWritable = false;
            sys::Log(
                "game network: %s %s; the game plays without its reports and leaves it as it "
                "is, so this session's reports are not kept",
                m_path.c_str(), file.problem.c_str());
        }
        return;
    }
    std::istringstream lines(file.text);
    std::string line;
    int number = 0;
    BadLineLog dropped;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream fields(line);
        std::string kind;
        std::string player;
        std::string id;
        double value = 0.0;
        // Fields are split on whitespace and any text after the value is ignored; a failed
        // extraction leaves the stream failed, which the check below catches.
        fields >> kind >> player >> id >> value;
        const bool known = kind == "score" || kind == "achievement";
        if (!fields || !known || !UsableReportId(player) || !UsableReportId(id) ||
            !std::isfinite(value)) {
            if (dropped.Note()) {
                sys::Log("game network: %s:%d is not a report; dropped", m_path.c_str(), number);
            }
            continue;
        }
        // 9.0e15 is below 2^53, so a score within it is an exact integer in the double and the
        // cast to int64_t cannot overflow.
        if (kind == "score" && std::fabs(value) > 9.0e15) {
            if (dropped.Note()) {
                sys::Log("game network: %s:%d score out of range; dropped", m_path.c_str(), number);
            }
            continue;
        }
        // A later line for the same player and id overwrites an earlier one, and achievements read
        // back are clamped into 0–100.
        PlayerReports& reports = m_players[player];
        if (kind == "score") {
            reports.scores[id] = static_cast<int64_t>(value);
        } else {
            reports.achievements[id] = std::min(100.0, std::max(0.0, value));
        }
    }
    dropped.Finish("game network: " + m_path);
}

void FileReportStore::Write() {
    if (!m_bWritable) {
        return;
    }
    std::ostringstream out;
    // Maps iterate in key order, so the file is sorted by player, with scores before achievements
    // and each sorted by id.
    for (const auto& [player, reports] : m_players) {
        for (const auto& [id, value] : reports.scores) {
            out << "score " << player << " " << id << " " << value << "\n";
        }
        for (const auto& [id, percent] : reports.achievements) {
            out << "achievement " << player << " " << id << " " << percent << "\n";
        }
    }
    std::string error;
    // The parent directory is created first; if either step fails, the reports stay in memory and
    // the next improving report tries the write again.
    if (!MakeDataDirectory(std::filesystem::path(m_path).parent_path().string(), &error) ||
        !ReplaceFile(m_path, out.str(), 0600, &error)) {
        sys::Log("game network: cannot write %s: %s; reports of this run are not kept",
                 m_path.c_str(), error.c_str());
    }
}

void FileReportStore::ReportScore(const std::string& playerId, const std::string& leaderboard,
                                  int64_t value) {
    PlayerReports& reports = m_players[playerId];
    auto found = reports.scores.find(leaderboard);
    // An equal or lower score changes nothing and writes nothing. The lookup above has already
    // added an empty entry for an unknown player, which produces no lines.
    if (found != reports.scores.end() && found->second >= value) {
        return;
    }
    reports.scores[leaderboard] = value;
    Write();
}

void FileReportStore::ReportAchievement(const std::string& playerId, const std::string& achievement,
                                        double percent) {
    PlayerReports& reports = m_players[playerId];
    auto found = reports.achievements.find(achievement);
    if (found != reports.achievements.end() && found->second >= percent) {
        return;
    }
    reports.achievements[achievement] = percent;
    Write();
}

void FileReportStore::CheckAccess(std::function<void(ReportAccess)> done) {
    // Always Local, and posted instead of called directly, so done runs later on the main queue
    // like any other answer.
    m_queue.Post([done = std::move(done)] { done(ReportAccess::Local); });
}

void FileReportStore::Load(const std::string& playerId, std::function<void(PlayerReports)> done) {
    auto found = m_players.find(playerId);
    // This is a copy; an unknown player gets empty reports and no ranks.
    PlayerReports reports = found != m_players.end() ? found->second : PlayerReports{};
    for (const auto& [board, value] : reports.scores) {
        // A rank is one plus the number of players with a strictly higher score, so ties share a
        // place: scores 70, 70 and 50 rank 1, 1 and 3. The player's own entry is scanned too but
        // never counts, since it is not higher than itself.
        int64_t ahead = 0;
        for (const auto& [player, other] : m_players) {
            auto score = other.scores.find(board);
            ahead += score != other.scores.end() && score->second > value ? 1 : 0;
        }
        reports.ranks[board] = ahead + 1;
    }
    m_queue.Post([done = std::move(done), reports = std::move(reports)]() mutable {
        done(std::move(reports));
    });
}
