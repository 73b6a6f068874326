#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "storage/SqliteKeyValueStore.h"

// Saves each coin balance as the game saves (one commit each) in a process
// that then ends without closing the store, as a killed game does: the saves
// stay in the file's log, with the log's index beside it.
inline void SaveCoinsAndDie(const std::string& path, std::initializer_list<int> coins) {
    const pid_t child = fork();
    if (child == 0) {
        SqliteKeyValueStore store;
        store.Open(path);
        for (const int c : coins) {
            store.BeginWrites();
            store.setInteger(c, "iCoin");
            store.CommitWrites();
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}
