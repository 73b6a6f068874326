/*
 * Tests reading files that lie outside the bundle. ReadOutsideFile and CheckOutsideFile run
 * against one temporary directory that holds each kind of file system entry. The two must agree on
 * status and message, and only the read returns text. A second test gives BadLineLog several
 * counts of bad lines and checks how many lines reach the log.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileRead.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// The limit passed to both calls. The expected messages say "larger than 100 bytes", so they must
// change with it.
constexpr size_t kCap = 100;

// Only a regular file of at most its cap is read, a link followed to it;
// anything else says what it is, and nothing waits: a FIFO without a
// writer, an endless device and a sparse file far over the cap answer at
// once.
TEST(OutsideFile, OnlyARegularFileWithinItsCapIsRead) {
    TempDir dir("velkurano-read");
    const std::string d = dir.path;
    // Exactly at the cap here, and one byte over it in "over".
    std::ofstream(d + "/cap") << std::string(kCap, 'a');
    std::ofstream(d + "/over") << std::string(kCap + 1, 'a');
    std::ofstream(d + "/huge").put('a');
    // One byte is written, then the file is resized to 100 MiB, making it sparse. Its size alone
    // must give TooLarge.
    std::filesystem::resize_file(d + "/huge", 100 << 20);
    std::filesystem::create_symlink(d + "/cap", d + "/link");
    // Both devices are reached through links, so the status comes from the link's target.
    std::filesystem::create_symlink("/dev/zero", d + "/zero");
    std::filesystem::create_symlink("/dev/full", d + "/full");
    // The link points at "none", which is never created, so both report Missing with the same
    // message.
    std::filesystem::create_symlink(d + "/none", d + "/dangling");
    std::filesystem::create_directory(d + "/dir");
    ASSERT_EQ(0, mkfifo((d + "/fifo").c_str(), 0600));
    // Binding the Unix socket creates its entry at the "sock" path. The socket is closed after the
    // cases.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, (d + "/sock").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
    using Status = OutsideFile::Status;
    const struct {
        const char* name;
        Status status;
        const char* problem;
        size_t bytes;
    } cases[] = {
        {"cap", Status::Read, "", kCap},
        {"link", Status::Read, "", kCap},
        {"over", Status::TooLarge, "is larger than 100 bytes", 0},
        {"huge", Status::TooLarge, "is larger than 100 bytes", 0},
        {"zero", Status::NotRegular, "is not a regular file (a character device)", 0},
        {"full", Status::NotRegular, "is not a regular file (a character device)", 0},
        {"dir", Status::NotRegular, "is not a regular file (a directory)", 0},
        {"fifo", Status::NotRegular, "is not a regular file (a FIFO)", 0},
        {"sock", Status::NotRegular, "is not a regular file (a socket)", 0},
        {"none", Status::Missing, "cannot be read (No such file or directory)", 0},
        {"dangling", Status::Missing, "cannot be read (No such file or directory)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutsideFile read = ReadOutsideFile(d + "/" + c.name, kCap);
        EXPECT_EQ(c.status, read.status);
        EXPECT_EQ(c.problem, read.problem);
        EXPECT_EQ(c.bytes, read.text.size());
        // The check returns the same status and message but never any text, even for a file within
        // the cap.
        const OutsideFile checked = CheckOutsideFile(d + "/" + c.name, kCap);
        EXPECT_EQ(c.status, checked.status);
        EXPECT_EQ(c.problem, checked.problem);
        EXPECT_TRUE(checked.text.empty());
    }
    close(sock);
}

// The first few bad lines of a file are logged, then one line counts the
// rest.
TEST(OutsideFile, AFileOfBadLinesIsLoggedInAFewLines) {
    // Counts around the limit: none, exactly kShown, one over it, and far over it.
    for (const int bad : {0, BadLineLog::kShown, BadLineLog::kShown + 1, 100000}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        BadLineLog lines;
        int logged = 0;
        for (int i = 0; i < bad; ++i) {
            // Note counts every bad line but returns true only for the first kShown, so only those
            // are logged here.
            if (lines.Note()) {
                sys::Log("line %d", i + 1);
                ++logged;
            }
        }
        // A summary line is added only when some lines went unshown. For example, kShown + 1 bad
        // lines log kShown lines, then "the file: 1 more bad lines skipped".
        lines.Finish("the file");
        EXPECT_EQ(bad, lines.Count());
        EXPECT_EQ(std::min(bad, BadLineLog::kShown), logged);
        const int rest = bad - logged;
        ASSERT_EQ(static_cast<size_t>(logged + (rest > 0 ? 1 : 0)), log.lines.size());
        if (rest > 0) {
            EXPECT_EQ("the file: " + std::to_string(rest) + " more bad lines skipped",
                      log.lines.back());
        }
    }
}

}  // namespace
