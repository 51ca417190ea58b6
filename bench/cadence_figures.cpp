// The cadence on simulated displays: for each refresh rate and mode, ten
// seconds of refreshes on exact times through present::ShownAt, and what a
// viewer sees of the demo's pictures; then the delay from a key to the first
// refresh that shows what it did. Prints Markdown tables for RESULTS.md.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/player.h"
#include "present/cadence.h"

namespace {

using namespace firedemo::present;

constexpr double kSeconds = 10;
const double kVgaNs = 1e9 / kVgaHz;

void Row(const char* display, double hz, Sync mode) {
  const Cadence cadence = ChooseCadence(mode, hz);
  std::map<long long, int> refreshesOf;  // pictures and the refreshes that showed them
  double worstError = 0;
  const int refreshes = static_cast<int>(cadence.refreshHz * kSeconds);
  for (int j = 0; j < refreshes; ++j) {
    // A display's phase is its own: a third of a refresh in.
    const double real = (j + 0.37) * 1e9 / cadence.refreshHz;
    const double emulated = real * cadence.speed;
    const Shown shown = ShownAt(cadence, static_cast<long long>(std::llround(emulated)));
    ++refreshesOf[shown.picture];
    if (shown.next != shown.picture) ++refreshesOf[shown.next];
    // How far the moment shown lies from the refresh's own, on the demo's clock.
    const double moment = (shown.picture + shown.weight) * kVgaNs;
    worstError = std::max(worstError, std::fabs(emulated - moment));
  }
  const long long first = refreshesOf.begin()->first, last = refreshesOf.rbegin()->first;
  int never = 0, fewest = 1 << 30, most = 0;
  for (long long p = first + 1; p < last; ++p) {  // the ends are cut by the simulation
    const auto it = refreshesOf.find(p);
    const int n = it == refreshesOf.end() ? 0 : it->second;
    never += n == 0;
    fewest = std::min(fewest, n);
    most = std::max(most, n);
  }
  const double refreshMs = 1000 / cadence.refreshHz;
  std::printf("| %s | %s%s | %.1f | %.1f to %.1f ms | %.1f ms | %.1f%% |\n", display, SyncName(mode),
              mode == Sync::kAuto ? (std::string(" (") + SyncName(cadence.mode) + ")").c_str() : "", never / kSeconds,
              fewest * refreshMs, most * refreshMs, worstError / 1e6, cadence.speed * 100);
}

// The demo reads a key right after presenting a picture, at the retrace
// that begins on line 412 of the VGA refresh before the picture's own; a key
// read after picture N first changes picture N + 1 (docs/RECORDING.md).
constexpr double kKeyCheckInFrame = 412.0 / 449.0;
// The window draws a refresh's picture this long before the display takes it.
constexpr int64_t kDrawAheadNs = 2000000;

struct Refresh {
  int64_t real = 0;  // when the display takes it
  Shown shown;
};

// One display refresh's worth of the emulated clock: from `real`, the clock
// at `emulated` runs at `rate` and stands still at `holdAt`.
struct Stretch {
  int64_t real = 0, emulated = 0, holdAt = 0;
  double rate = 1;
};

// The delay from keys pressed at random moments to the first refresh showing
// their effect, the window's way: each refresh draws the picture current
// kDrawAheadNs before it, every with its phase locked.
void DelayRow(const char* display, double hz, Sync mode) {
  const Cadence cadence = ChooseCadence(mode, hz);
  const int64_t refreshNs = static_cast<int64_t>(1e9 / cadence.refreshHz);
  firedemo::TimeControl time;
  time.SetRate(cadence.speed, 0);
  std::vector<Refresh> refreshes;
  std::vector<Stretch> stretches;
  for (int64_t j = 1; j <= static_cast<int64_t>(cadence.refreshHz * kSeconds); ++j) {
    Refresh r;
    // Any rate: the window shows each VGA refresh as it begins.
    const bool anyRate = !(hz > 0);
    r.real = anyRate ? static_cast<int64_t>(std::ceil(static_cast<double>(j) * 1e9 / kVgaHz))
                     : j * refreshNs + refreshNs * 37 / 100;
    const int64_t drawn = anyRate ? r.real : r.real - kDrawAheadNs;
    const int64_t emulated = time.Now(drawn);
    r.shown = ShownAt(cadence, emulated);
    if (cadence.mode == Sync::kEvery && !anyRate) {
      const Lock lock = LockAfterRefresh(cadence, 0, emulated, r.shown.picture);
      time.Lock(cadence.speed * lock.pace, lock.holdAt, drawn);
      stretches.push_back({drawn, emulated, lock.holdAt, cadence.speed * lock.pace});
    } else {
      stretches.push_back({drawn, emulated, INT64_MAX, cadence.speed});
    }
    refreshes.push_back(r);
  }
  const auto emulatedAt = [&](int64_t real) {
    auto it = std::upper_bound(stretches.begin(), stretches.end(), real,
                               [](int64_t t, const Stretch& s) { return t < s.real; });
    const Stretch& s = *std::prev(it);
    return std::min(s.holdAt, s.emulated + static_cast<int64_t>(static_cast<double>(real - s.real) * s.rate));
  };
  const double frameNs = 1e9 / kVgaHz;
  uint32_t seed = 2027;
  double total = 0, worst = 0, worstShown = 0;
  int keys = 0;
  const int64_t first = refreshes[cadence.refreshHz > 100 ? 200 : 100].real, last = refreshes.end()[-100].real;
  for (int k = 0; k < 20000; ++k) {
    seed = seed * 1664525 + 1013904223;
    const int64_t pressed = first + static_cast<int64_t>(static_cast<double>(seed >> 8) / (1 << 24) * (last - first));
    const double at = static_cast<double>(emulatedAt(pressed)) / frameNs;
    // The key check that reads it follows picture N, at line 412 of VGA refresh N - 1.
    const int64_t changed = static_cast<int64_t>(std::ceil(at + 1 - kKeyCheckInFrame)) + 1;
    // The first refresh at or after the key that shows that picture (blend: mixes it in).
    auto it = std::lower_bound(refreshes.begin(), refreshes.end(), pressed,
                               [](const Refresh& r, int64_t t) { return r.real < t; });
    while (it->shown.picture < changed && !(it->shown.next >= changed && it->shown.weight > 0)) ++it;
    const double delay = static_cast<double>(it->real - pressed) / 1e6;
    // Of which the display's part: from the VGA refresh that first shows it.
    int64_t vga = pressed;
    while (emulatedAt(vga) < static_cast<int64_t>(std::ceil(static_cast<double>(changed) * frameNs))) vga += 100000;
    total += delay;
    worst = std::max(worst, delay);
    worstShown = std::max(worstShown, static_cast<double>(it->real - vga) / 1e6);
    ++keys;
  }
  const double goal = frameNs / 1e6 + 1000 / cadence.refreshHz;
  std::printf("| %s | %s%s | %.1f ms | %.1f ms | %.1f ms | %.1f ms |\n", display, SyncName(mode),
              mode == Sync::kAuto ? (std::string(" (") + SyncName(cadence.mode) + ")").c_str() : "", total / keys,
              worst, worstShown, goal);
}

}  // namespace

int main() {
  std::printf(
      "| display | mode | pictures never shown a second | time on screen per picture | largest time error "
      "| speed |\n|---|---|---|---|---|---|\n");
  const struct {
    const char* name;
    double hz;
  } displays[] = {{"50 Hz", 50},   {"59.94 Hz", 59.94}, {"60 Hz", 60},   {"75 Hz", 75},   {"100 Hz", 100},
                  {"120 Hz", 120}, {"144 Hz", 144},     {"165 Hz", 165}, {"240 Hz", 240}, {"variable", 0}};
  for (const auto& d : displays) {
    for (const Sync mode : {Sync::kExact, Sync::kEvery, Sync::kBlend, Sync::kAuto}) Row(d.name, d.hz, mode);
  }
  std::printf(
      "\n| display | mode | key to the refresh showing it, mean | worst | of which the display's, worst "
      "| one picture plus one refresh |\n|---|---|---|---|---|---|\n");
  for (const auto& d : displays) {
    for (const Sync mode : {Sync::kExact, Sync::kEvery, Sync::kBlend}) DelayRow(d.name, d.hz, mode);
  }
  return 0;
}
