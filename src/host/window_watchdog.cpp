// The window program's watchdog thread: an end unanswered ends the process.
#include "host/window_watchdog.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "host/signals.h"

namespace firedemo::window_watchdog {

namespace {

// A request unanswered this long ends the process: the end comes within a
// second of the signal.
constexpr auto kAnswer = std::chrono::milliseconds(800);

// Made once and never destroyed, so the thread may look at them until the
// very end of the process. The thread, once started, lives as long: it
// sleeps until a request comes, whether or not it is watching then.
std::atomic<bool>& started = *new std::atomic<bool>(false);
std::atomic<bool>& watching = *new std::atomic<bool>(false);

void Watch() {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    if (!watching.load() || !host::EndRequestWaiting()) {
      host::WaitForEndRequest(-1);
      continue;
    }
    const Clock::time_point until = Clock::now() + kAnswer;
    for (Clock::time_point now = Clock::now(); now < until && host::EndRequestWaiting(); now = Clock::now()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
      host::WaitForEndRequest(static_cast<int>(left));
    }
    if (host::EndRequestWaiting() && watching.load()) host::EndUnanswered();
  }
}

}  // namespace

void Start() {
  if (watching.exchange(true)) return;
  if (!started.exchange(true)) {
    std::thread(Watch).detach();
  } else {
    host::WakeEndRequestWaiter();  // a request already waiting is watched from now
  }
}

void Stop() { watching.store(false); }

}  // namespace firedemo::window_watchdog
