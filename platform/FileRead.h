#pragma once
#include <cstddef>
#include <string>

// Reads of the files that come from outside the game's bundle: the data and
// config directories and the command line. Only a regular file is read (a
// link is followed to it), and at most a cap set for its kind, so that a
// FIFO, a device or a huge file put in its place can neither hold the
// program nor fill its memory.

struct OutsideFile {
    enum class Status {
        Read,
        Missing,
        // A FIFO, a device, a directory or a socket.
        NotRegular,
        TooLarge,
        // No access, an I/O error.
        Failed,
    };
    Status status = Status::Missing;
    // The file's bytes, when read.
    std::string text;
    // What is wrong, worded to follow the file's path in a log line ("is not
    // a regular file (a FIFO)", "is larger than 65536 bytes", "cannot be read
    // (Permission denied)"); empty when read.
    std::string problem;

    bool Read() const { return status == Status::Read; }
};

// Opened without waiting (a FIFO with no writer answers at once); the file
// that was opened is checked, then read whole.
OutsideFile ReadOutsideFile(const std::string& path, size_t maxBytes);

// The same check without reading the bytes, for a file another library
// reads: `text` stays empty.
OutsideFile CheckOutsideFile(const std::string& path, size_t maxBytes);

// The log lines about the bad lines of one file: the first few, as the
// caller words them, then one with the count of the rest, so that a file
// full of junk costs a few lines however long it is.
class BadLineLog {
public:
    static constexpr int kShown = 5;

    // Counts one more bad line; true when it is one to log.
    bool Note() { return ++m_count <= kShown; }
    int Count() const { return m_count; }
    // After the file: "<source>: N more bad lines skipped", when there were.
    void Finish(const std::string& source) const;

private:
    int m_count = 0;
};
