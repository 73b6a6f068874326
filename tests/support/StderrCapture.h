#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

// Collects what is written to the process's stderr (fd 2) while in scope:
// the lines libraries write there themselves, past the platform log.
struct StderrCapture {
    StderrCapture() {
        fflush(stderr);
        file = tmpfile();
        saved = dup(2);
        if (file != nullptr) {
            dup2(fileno(file), 2);
        }
    }
    ~StderrCapture() {
        Restore();
        if (file != nullptr) {
            fclose(file);
        }
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far; stderr goes back to where it was.
    std::string Text() {
        Restore();
        std::string text;
        if (file != nullptr) {
            rewind(file);
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
                text.append(buffer, n);
            }
        }
        return text;
    }

private:
    FILE* file = nullptr;
    int saved = -1;

    void Restore() {
        if (saved >= 0) {
            fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
        }
    }
};
