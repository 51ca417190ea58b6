// The headless host: time is virtual and only sleeps move it.
#include <algorithm>

#include "host/headless.h"
#include "host/signals.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace firedemo {

namespace {

struct HeadlessState {
  int64_t now = 0;
  int64_t lateness = 0;
  int64_t endAfter = 0;
  bool endDelivered = false;
  int64_t refreshes = 0;
  int modeSwitches = 0;
  headless::RefreshSink sink;
};

HeadlessState state;

}  // namespace

namespace host {

int64_t Now() { return state.now; }

// With now 100 and lateness 5, a deadline of 120 wakes at 125 and one of 98 at 103; a deadline of
// 80 leaves the clock at 100, as it never runs back.
void SleepUntil(int64_t deadline) { state.now = std::max(state.now, deadline + state.lateness); }

void EnterMode(uint8_t) { ++state.modeSwitches; }

// Both ends count, so 3 to 5 gives the sink the same picture three times; first above last shows
// nothing.
void ShowRefreshes(int64_t first, int64_t last, const uint8_t* videoMemory, const machine::Dac& dac) {
  for (int64_t n = first; n <= last; ++n) {
    ++state.refreshes;
    if (state.sink) state.sink(videoMemory, dac);
  }
}

void PollInput(bool waitingForKey) {
  if (TakeEndRequest()) machine::PushEscapeFirst();
  const bool ending = state.endAfter > 0 && machine::RetraceStartsSeen() >= state.endAfter;
  // A program waiting for a key that will never come is ended too.
  if (!state.endDelivered && (ending || (waitingForKey && machine::KeysWaiting() == 0))) {
    // Set once per run, so later polls add no second Escape of this kind; an end request above is
    // not held back by it.
    state.endDelivered = true;
    machine::PushEscapeFirst();
  }
}

}  // namespace host

namespace headless {

// The sink, lateness and end count are dropped too, so they must be set after this call.
void ResetMachine() {
  state = HeadlessState{};
  machine::Reset();
}

void TypeKeys(const std::string& characters) {
  for (char c : characters) machine::PushKey(static_cast<uint8_t>(c));
}

void EndAfterRetraceStarts(int64_t count) { state.endAfter = count; }
void OnRefresh(RefreshSink sink) { state.sink = std::move(sink); }
int64_t RefreshesShown() { return state.refreshes; }
int ModeSwitches() { return state.modeSwitches; }
int64_t Now() { return state.now; }
void AdvanceTo(int64_t time) { state.now = std::max(state.now, time); }
void WakeLateBy(int64_t nanoseconds) { state.lateness = nanoseconds; }

}  // namespace headless
}  // namespace firedemo
