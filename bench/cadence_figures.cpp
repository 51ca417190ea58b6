// The cadence on simulated displays: for each refresh rate and mode, ten
// seconds of refreshes on exact times through present::ShownAt, and what a
// viewer sees of the demo's pictures. Prints a Markdown table for RESULTS.md.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "pc/machine.h"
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
  return 0;
}
