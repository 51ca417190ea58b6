// The end requests that signals, console events and closed windows make,
// shared by every platform's way of taking them (signals_posix.cpp,
// signals_windows.cpp).
#include "host/signals.h"

#include <atomic>

namespace firedemo::host {

namespace {

// Lock-free, so a signal handler and other threads may touch them.
std::atomic<int> endSignal{0};
std::atomic<int> requests{0};
std::atomic<int> taken{0};

}  // namespace

void ResetEndRequests() {
  endSignal.store(0);
  requests.store(0);
  taken.store(0);
}

bool NoteEndSignal(int number) {
  int none = 0;
  if (!endSignal.compare_exchange_strong(none, number)) return false;
  requests.fetch_add(1);
  WakeEndRequestWaiter();
  return true;
}

void RequestEnd() {
  requests.fetch_add(1);
  WakeEndRequestWaiter();
}

bool TakeEndRequest() {
  const int asked = requests.load();
  if (asked == taken.load()) return false;
  taken.store(asked);
  return true;
}

bool EndRequestWaiting() { return requests.load() != taken.load(); }

int EndSignal() { return endSignal.load(); }

int RunStatus(int demoStatus) {
  const int number = endSignal.load();
  return number != 0 ? 128 + number : demoStatus;
}

}  // namespace firedemo::host
