// A long run with a random stream of keys: memory stays flat, the model's
// angles keep their 72-frame cycle, its tracker stays within bounds, and
// the run ends cleanly on the final Escape. FIREDEMO_SOAK_FRAMES sets the
// length (scripts/reliability.sh soaks a million frames).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "display/video.h"
#include "driver/demo.h"
#include "driver/scene.h"
#include "engine3d/model.h"
#include "files.h"
#include "host/headless.h"
#include "image/image_table.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "system_reset.h"

namespace firedemo {
namespace {

constexpr int64_t kWarmUpFrames = 1000;  // memory is measured from here on
constexpr long kMemorySlackKb = 2048;

long PeakRssKb() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long CurrentRssKb() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// About one key every other frame, so the keyboard buffer stays short:
// movement keys, their capitals, extended keys (0, then a scan code) and
// other characters. Never Escape: only the final one ends the run.
int64_t TypeRandomKey(std::mt19937& random) {
  static const char kMovement[] = "jkimza";
  static const char kCapitals[] = "JKIMZA";
  static const char kOthers[] = " /0123456789qwe\r\n\t\b";
  static const uint8_t kScanCodes[] = {72, 75, 77, 80, 71, 79, 73, 81, 82, 83, 59, 60, 68, 133, 134};
  auto pick = [&](auto& table, size_t size) { return table[random() % size]; };
  const uint32_t roll = random() % 20;
  if (roll >= 10) return 0;
  if (roll < 5) {
    machine::PushKey(static_cast<uint8_t>(pick(kMovement, sizeof kMovement - 1)));
  } else if (roll < 7) {
    machine::PushKey(static_cast<uint8_t>(pick(kCapitals, sizeof kCapitals - 1)));
  } else if (roll < 9) {
    machine::PushExtendedKey(pick(kScanCodes, sizeof kScanCodes));
    return 2;
  } else {
    machine::PushKey(static_cast<uint8_t>(pick(kOthers, sizeof kOthers - 1)));
  }
  return 1;
}

int64_t SoakFrames() {
  const char* frames = std::getenv("FIREDEMO_SOAK_FRAMES");
  return frames != nullptr ? std::atoll(frames) : 20000;
}

TEST(SoakTest, RandomKeysForManyFramesKeepEverythingSteady) {
  const int64_t frames = SoakFrames();
  ASSERT_GT(frames, kWarmUpFrames);
  test::ResetSystemToProgramStart();
  ASSERT_EQ(chdir(test::kSceneDataDir), 0);
  std::mt19937 random(1994);
  int64_t refreshes = 0, characters = 0, cycles = 0, longestQueue = 0;
  long peakAtStart = 0, currentAtStart = 0;
  int16_t lastAngle = 0;
  std::string fault;
  headless::OnRefresh([&](const uint8_t*, const machine::Dac&) {
    // Each refresh comes one frame after the last: the model has turned 5
    // degrees about each axis, except at the end, where the final frame is
    // shown once more as the program leaves graphics mode.
    const Object3D& model = ObjectTable[0];
    const bool turned = model.angleX == (lastAngle + 5) % 360;
    if (fault.empty() &&
        (!(turned || refreshes == frames) || model.angleY != model.angleX || model.angleZ != model.angleX)) {
      fault = "angles " + std::to_string(model.angleX) + ", " + std::to_string(model.angleY) + ", " +
              std::to_string(model.angleZ) + " at refresh " + std::to_string(refreshes);
    }
    if (turned && model.angleX == 0) ++cycles;
    lastAngle = model.angleX;
    const SceneTrackerRecord& t = SceneTracker;
    if (fault.empty() && (t.x != model.offsetX || t.y != model.offsetY || t.z != model.offsetZ || t.x < -320 ||
                          t.x > 320 || t.y < -200 || t.y > 200 || t.z < -3000 || t.z > 3000)) {
      fault = "tracker off the model or out of bounds at refresh " + std::to_string(refreshes);
    }
    if (refreshes == kWarmUpFrames) {
      peakAtStart = PeakRssKb();
      currentAtStart = CurrentRssKb();
    }
    characters += TypeRandomKey(random);
    longestQueue = std::max(longestQueue, machine::KeysWaiting());
    ++refreshes;
  });
  headless::EndAfterRetraceStarts(frames + 1);  // the cleared frame, then the loop's
  EXPECT_EQ(RunDemo(), 0);
  const long peakAtEnd = PeakRssKb(), currentAtEnd = CurrentRssKb();

  EXPECT_EQ(fault, "");
  EXPECT_EQ(refreshes, frames + 1);
  EXPECT_EQ(cycles, frames / 72);
  EXPECT_EQ(ObjectTable[0].angleX, frames * 5 % 360);
  EXPECT_LT(longestQueue, 64);
  EXPECT_LE(peakAtEnd, peakAtStart + kMemorySlackKb);
  EXPECT_LE(currentAtEnd, currentAtStart + kMemorySlackKb);
  EXPECT_EQ(VirtualScreen, nullptr);
  EXPECT_EQ(machine::Mode(), kModeText);
  for (const Image& image : ImageTable) EXPECT_EQ(image.pixels, nullptr);
  std::printf(
      "soak: %lld frames, %lld characters typed; peak RSS %ld kB after %lld frames, %ld kB at the end "
      "(resident %ld kB, then %ld kB)\n",
      static_cast<long long>(frames), static_cast<long long>(characters), peakAtStart,
      static_cast<long long>(kWarmUpFrames), peakAtEnd, currentAtStart, currentAtEnd);
}

}  // namespace
}  // namespace firedemo
