// SIGINT, SIGTERM and SIGHUP ending a run through the demo's own Escape (Linux and
// the other POSIX systems).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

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

const char* EndSignalName() { return strsignal(EndSignal()); }

void EndUnanswered() {
  Say(unansweredMessage);
  _exit(RunStatus(1));
}

}  // namespace firedemo::host
