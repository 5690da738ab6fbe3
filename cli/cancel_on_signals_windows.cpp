// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancel_on_signals.h"

#include <windows.h>

namespace quenvale {

namespace {

// The numbers these events have as signals elsewhere, so that the exit status is the same:
// 130 for an interrupt key, 129 for a console that went away.
constexpr int INTERRUPT = 2;
constexpr int HANG_UP = 1;

HANDLE MAIN_THREAD = nullptr;

// The main thread may start its next wait just after a cancel: a few more close that gap.
constexpr int CANCEL_REPEATS = 50;
constexpr DWORD CANCEL_PAUSE_MS = 20;

void cancel_waits() {
    for (int repeat = 0; repeat < CANCEL_REPEATS; ++repeat) {
        CancelSynchronousIo(MAIN_THREAD);
        Sleep(CANCEL_PAUSE_MS);
    }
}

// Runs on a thread of its own that Windows starts for each event.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        request_stop(INTERRUPT);
        cancel_waits();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        request_stop(HANG_UP);
        cancel_waits();
        // Windows ends the process as soon as this returns: waiting here leaves the main thread
        // the few seconds Windows allows to remove its temporary file and exit by itself.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void cancel_on_signals() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &MAIN_THREAD, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // A process started with Ctrl-C ignored (start /b) is never sent it: it stays ignored.
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

} // namespace quenvale
