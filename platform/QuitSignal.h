#pragma once

// SIGTERM, SIGINT and SIGHUP from here on ask the program to quit as the
// player would, also while it is still starting; one that was ignored when
// the program started (nohup) stays ignored.
void InstallQuitSignalHandlers();

// A quit signal has come. Every wait of the program that could last (for a
// library on a thread of its own) asks this as it waits, and gives up.
bool QuitRequested();
