// Ending a run from the Windows console: Ctrl+C, Ctrl+Break and closing the
// console (or logging off, shutting down) end it through the demo's own
// Escape, as SIGINT, SIGTERM and SIGHUP do elsewhere. The statuses are the
// same numbers: Ctrl+C 130 (128 + SIGINT), Ctrl+Break 149 (128 + SIGBREAK,
// 21 in the C runtime), a closed console 129 (128 + SIGHUP). A second
// Ctrl+C or Ctrl+Break ends the process at once.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/signals.h"

namespace firedemo::host {

namespace {

// The numbers the console's events stand for; SIGHUP has no value in the
// Windows C runtime.
constexpr int kHangUp = 1;
#ifdef SIGBREAK
constexpr int kBreak = SIGBREAK;
#else
constexpr int kBreak = 21;
#endif

// Written from the console's handler thread, so made in advance.
char atOnceMessage[160];
char unansweredMessage[160];

// The watcher's wake-up; the console's handlers run on threads of their own.
const HANDLE wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);

void Say(const char* message) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)), &written, nullptr);
}

// Runs on a thread of its own that Windows starts for each event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  int number = 0;
  switch (event) {
    case CTRL_C_EVENT: number = SIGINT; break;
    case CTRL_BREAK_EVENT: number = kBreak; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: number = kHangUp; break;
    default: return FALSE;
  }
  if (!NoteEndSignal(number) && number != kHangUp) {
    Say(atOnceMessage);
    ExitProcess(128 + number);
  }
  // Windows ends the process as soon as the handler of a closing console
  // returns, and in any case a few seconds later: the handler waits there
  // while the program finishes its outputs and exits with its status.
  if (number == kHangUp) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void EndRunOnSignals(const char* program) {
  ResetEndRequests();
  std::snprintf(atOnceMessage, sizeof atOnceMessage,
                "%s: ended at once by a second Ctrl+C or Ctrl+Break; files being written are left as "
                "NAME.partial\n",
                program);
  std::snprintf(unansweredMessage, sizeof unansweredMessage,
                "%s: did not answer within a second; ended at once, files being written are left as "
                "NAME.partial\n",
                program);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WakeEndRequestWaiter() {
  if (wakeEvent != nullptr) SetEvent(wakeEvent);
}

void WaitForEndRequest(int timeoutMs) {
  // Without the event the watcher looks now and then.
  constexpr DWORD kLookEveryMs = 50;
  const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (wakeEvent == nullptr) {
    Sleep(timeout < kLookEveryMs ? timeout : kLookEveryMs);
    return;
  }
  WaitForSingleObject(wakeEvent, timeout);
}

const char* EndSignalName() {
  switch (EndSignal()) {
    case SIGINT: return "Ctrl+C";
    case kBreak: return "Ctrl+Break";
    case kHangUp: return "console closed";
    default: return "none";
  }
}

void EndUnanswered() {
  Say(unansweredMessage);
  ExitProcess(RunStatus(1));
}

}  // namespace firedemo::host
