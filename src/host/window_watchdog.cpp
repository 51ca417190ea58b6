// The window program's watchdog thread: the close button answered while the program is held up.
#include "host/window_watchdog.h"

#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/signals.h"

namespace firedemo::window_watchdog {

namespace {

constexpr int64_t kLookEveryNs = 50000000;
// Out of SDL this long, the program is held up: the watchdog takes the
// window's events in its place.
constexpr int64_t kAwayNs = 100000000;
// A request unanswered this long ends the process; with the two above, the
// end comes within a second of the click or the signal.
constexpr int64_t kAnswerNs = 800000000;

int64_t Monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Made once and never destroyed, so the thread may look at it until the
// very end of the process.
struct Shared {
  std::mutex sdl;
  std::atomic<bool> running{false};
  std::atomic<int64_t> lastInSdl{0};  // when the program last left SDL
};

Shared& shared = *new Shared;

void Watch() {
  int64_t waitingSince = 0;
  while (shared.running.load()) {
    timespec pause = {0, static_cast<long>(kLookEveryNs)};
    nanosleep(&pause, nullptr);
    const int64_t now = Monotonic();
    if (now - shared.lastInSdl.load() > kAwayNs) {
      std::unique_lock<std::mutex> hold(shared.sdl, std::try_to_lock);
      if (hold.owns_lock() && shared.running.load()) {
        // The events stay queued for the program; only a close is acted on.
        SDL_PumpEvents();
        if (SDL_HasEvent(SDL_QUIT) && !host::EndRequestWaiting()) host::RequestEnd();
      }
    }
    if (!host::EndRequestWaiting()) {
      waitingSince = 0;
    } else if (waitingSince == 0) {
      waitingSince = now;
    } else if (now - waitingSince >= kAnswerNs && shared.running.load()) {
      host::EndUnanswered();
    }
  }
}

}  // namespace

void Start() {
  if (shared.running.exchange(true)) return;
  shared.lastInSdl.store(Monotonic());
  std::thread(Watch).detach();
}

void Stop() { shared.running.store(false); }

InSdl::InSdl() { shared.sdl.lock(); }

InSdl::~InSdl() {
  shared.lastInSdl.store(Monotonic());
  shared.sdl.unlock();
}

}  // namespace firedemo::window_watchdog
