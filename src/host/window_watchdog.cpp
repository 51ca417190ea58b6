// The window program's watchdog thread: an end unanswered ends the process.
#include "host/window_watchdog.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "host/signals.h"

namespace firedemo::window_watchdog {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(50);
// A request unanswered this long ends the process: the end comes within a
// second of the signal.
constexpr auto kAnswer = std::chrono::milliseconds(800);

// Made once and never destroyed, so the thread may look at it until the
// very end of the process.
std::atomic<bool>& running = *new std::atomic<bool>(false);

void Watch() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point waitingSince{};
  bool waiting = false;
  while (running.load()) {
    std::this_thread::sleep_for(kLookEvery);
    const Clock::time_point now = Clock::now();
    if (!host::EndRequestWaiting()) {
      waiting = false;
    } else if (!waiting) {
      waiting = true;
      waitingSince = now;
    } else if (now - waitingSince >= kAnswer && running.load()) {
      host::EndUnanswered();
    }
  }
}

}  // namespace

void Start() {
  if (running.exchange(true)) return;
  std::thread(Watch).detach();
}

void Stop() { running.store(false); }

}  // namespace firedemo::window_watchdog
