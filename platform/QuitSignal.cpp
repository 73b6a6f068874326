#include "platform/QuitSignal.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int) {
    g_quitSignal = 1;
}

}  // namespace

void InstallQuitSignalHandlers() {
    // A closed terminal (SIGHUP) quits as the player would, saving the last
    // change. A signal ignored when the program started stays ignored, as
    // whoever started it asked: nohup ignores SIGHUP, a shell's background
    // job SIGINT.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction quit {};
        quit.sa_handler = OnQuitSignal;
        sigemptyset(&quit.sa_mask);
        // As signal() did: a read or wait the signal lands in goes on.
        quit.sa_flags = SA_RESTART;
        sigaction(signal, &quit, nullptr);
    }
}

bool QuitRequested() {
    return g_quitSignal != 0;
}
