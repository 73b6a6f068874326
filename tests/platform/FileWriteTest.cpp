#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/FileWrite.h"
#include "tests/support/TempDir.h"

namespace {

// A FIFO in a written file's place that no program reads fails the write at
// once, where waiting for a reader would hold the game; one that a program
// reads gets the whole of it, however slowly it reads.
TEST(FileWrite, AFifoNoProgramReadsFailsTheWriteAtOnce) {
    using Write = std::function<bool(const std::string&, const std::string&, std::string*)>;
    const struct {
        const char* name;
        Write write;
    } writes[] = {
        {"whole file",
         [](const std::string& path, const std::string& text, std::string* error) {
             return WriteWholeFile(path, text.data(), text.size(), error);
         }},
        {"append", [](const std::string& path, const std::string& text,
                      std::string* error) { return AppendToFile(path, text, 0600, error); }},
    };
    // More than a pipe holds: the writer waits for the reader.
    const std::string text(1 << 20, 'v');
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        TempDir dir("velkurano-write");
        const std::string fifo = dir.path + "/fifo";
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        std::string error;
        EXPECT_FALSE(w.write(fifo, text, &error));
        EXPECT_EQ("a FIFO that no program reads", error);

        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // Held open so that the reader sees no end before the write.
        const int keep = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(keep, 0);
        ASSERT_EQ(0, fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK));
        std::string got;
        std::thread drain([&] {
            char buffer[4096];
            ssize_t n = 0;
            while (got.size() < text.size() && (n = read(reader, buffer, sizeof buffer)) > 0) {
                got.append(buffer, static_cast<size_t>(n));
            }
        });
        EXPECT_TRUE(w.write(fifo, text, &error)) << error;
        drain.join();
        EXPECT_TRUE(got == text);
        close(keep);
        close(reader);
    }
}

}  // namespace
