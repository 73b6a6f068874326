#pragma once
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs `body` in a child process whose file access the files' modes really
// bind. Root ignores them, so a test run as root (as CI does) runs the child
// as "nobody"; any other user runs it as itself. What `body` returns comes
// back in `out`; false when the child could not run or change its user.
inline bool RunAsOtherUser(const std::function<std::string()>& body, std::string* out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        close(pipeFds[0]);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                setresuid(uid, uid, uid) != 0) {
                _exit(3);
            }
        }
        const std::string result = body();
        size_t written = 0;
        while (written < result.size()) {
            const ssize_t n = write(pipeFds[1], result.data() + written, result.size() - written);
            if (n <= 0) {
                _exit(4);
            }
            written += static_cast<size_t>(n);
        }
        // No exit handlers: they belong to the test process.
        _exit(0);
    }
    close(pipeFds[1]);
    out->clear();
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        out->append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
