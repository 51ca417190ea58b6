// SIGINT, SIGTERM and SIGHUP ending a run through the demo's own Escape (Linux and
// the other POSIX systems).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "host/signals.h"

namespace firedemo::host {

namespace {

// Written by the handler, so made in advance.
char atOnceMessage[160];
char unansweredMessage[160];

void Say(const char* message) {
  const ssize_t ignored = write(STDERR_FILENO, message, std::strlen(message));
  (void)ignored;
}

// The watcher's wake-up: a byte down a pipe, which a signal handler may
// write; both ends never block.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

// Made by the watcher's first wait, so a program that never waits has no
// pipe taking the number of a closed standard stream; a request made before
// it finds no pipe, so the pipe starts with a byte in it and the watcher
// looks once more.
void MakeWakePipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    int ends[2];
    if (pipe(ends) != 0) return;
    for (const int end : ends) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    wakeRead.store(ends[0]);
    wakeWrite.store(ends[1]);
    WakeEndRequestWaiter();
  });
}

void OnEndSignal(int number) {
  if (NoteEndSignal(number)) return;
  // A closed terminal sends SIGHUP twice (the shell passes its own on, the
  // kernel sends one as the shell exits): it only ever asks for the end.
  if (number == SIGHUP) return;
  Say(atOnceMessage);
  _exit(128 + number);
}

}  // namespace

void EndRunOnSignals(const char* program) {
  ResetEndRequests();
  std::snprintf(atOnceMessage, sizeof atOnceMessage,
                "%s: ended at once by a second signal; files being written are left as NAME.partial\n", program);
  std::snprintf(unansweredMessage, sizeof unansweredMessage,
                "%s: did not answer within a second; ended at once, files being written are left as "
                "NAME.partial\n",
                program);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on through a signal: a data file must not fail
  // to load because of one.
  action.sa_flags = SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    // One ignored from the start stays so, as asked: nohup's SIGHUP, a
    // shell's SIGINT for a job in the background.
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

void WakeEndRequestWaiter() {
  const int end = wakeWrite.load();
  if (end < 0) return;
  const ssize_t ignored = write(end, "", 1);  // a full pipe already wakes the watcher
  (void)ignored;
}

void WaitForEndRequest(int timeoutMs) {
  MakeWakePipe();
  const int end = wakeRead.load();
  // Without a pipe (no descriptors left) the watcher looks now and then.
  constexpr int kLookEveryMs = 50;
  if (end < 0) {
    poll(nullptr, 0, timeoutMs < 0 ? kLookEveryMs : std::min(timeoutMs, kLookEveryMs));
    return;
  }
  pollfd wake = {end, POLLIN, 0};
  if (poll(&wake, 1, timeoutMs) <= 0) return;
  char bytes[64];
  while (read(end, bytes, sizeof bytes) > 0) {
  }
}

const char* EndSignalName() { return strsignal(EndSignal()); }

void EndUnanswered() {
  Say(unansweredMessage);
  _exit(RunStatus(1));
}

}  // namespace firedemo::host
