// Each routine of a frame on the scene as the demo sets it up, after the
// fire has burnt in; one frame of the demo as the loop runs it, without
// the wait for the retrace; and the window's conversion of a frame to a
// 1280 x 960 window, whole and as the window draws it refresh by refresh. Besides the mean, every benchmark reports the
// median time of one call, measured call by call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/video.h"
#include "driver/scene.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "host/headless.h"
#include "present/window_scaler.h"
#include "image/fire.h"
#include "image/image_draw.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo {
namespace {

constexpr int kBurnInFrames = 300;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  if (chdir(FIREDEMO_DATA_DIR) != 0) {
    std::perror(FIREDEMO_DATA_DIR);
    std::exit(2);
  }
  headless::ResetMachine();
  if (InitVideo() != 0) std::exit(2);
  SetUpScene();
  for (int i = 0; i < kBurnInFrames; ++i) {
    ClearScreen(0);
    DrawSceneFrame();
  }
}

// Runs `body` once per iteration, timing each call, and adds the median.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  SetUpOnce();
  std::vector<double> ns;
  ns.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    if (ns.size() < ns.capacity()) ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  std::nth_element(ns.begin(), ns.begin() + ns.size() / 2, ns.end());
  state.counters["median_us"] = ns[ns.size() / 2] / 1000.0;
  benchmark::ClobberMemory();
}

void BM_UpdateFireA(benchmark::State& state) {
  Measure(state, [] { UpdateFire(0, 4, 0, 100, 1); });
}
void BM_UpdateFireB(benchmark::State& state) {
  Measure(state, [] { UpdateFire(1, 4, 74, 155, -1); });
}
void BM_DrawImageScaledA(benchmark::State& state) {
  Measure(state, [] { DrawImageScaled(0, 10, 20, 2, 0); });
}
void BM_DrawImageScaledB(benchmark::State& state) {
  Measure(state, [] { DrawImageScaled(1, 10, 20, 2, 1); });
}
void BM_MirrorScreen(benchmark::State& state) {
  Measure(state, [] { MirrorScreen(10, 20, 159, 199, 310); });
}
// The model turns as in the demo, so the figure covers all its poses.
void BM_PrepareAndDrawObject(benchmark::State& state) {
  Measure(state, [] {
    RotateObjectX(0, 5);
    RotateObjectY(0, 5);
    RotateObjectZ(0, 5);
    PrepareObject(0, 0);
    DrawObject(0);
  });
}
// The visibility pass alone, to tell its share from the face renderer's.
void BM_PrepareObject(benchmark::State& state) {
  Measure(state, [] {
    RotateObjectX(0, 5);
    RotateObjectY(0, 5);
    RotateObjectZ(0, 5);
    PrepareObject(0, 0);
  });
}
void BM_DrawImageMaskedMural(benchmark::State& state) {
  Measure(state, [] { DrawImageMasked(2, 20, 4, 140); });
}
void BM_DrawImageMaskedText(benchmark::State& state) {
  Measure(state, [] { DrawImageMasked(3, 131, 56, 251); });
}
void BM_DrawSceneFrame(benchmark::State& state) {
  Measure(state, [] { DrawSceneFrame(); });
}
// ClearScreen, DrawSceneFrame and the copy PresentFrame makes once the
// retrace has begun.
void BM_DemoFrame(benchmark::State& state) {
  Measure(state, [] {
    ClearScreen(0);
    DrawSceneFrame();
    std::memcpy(VideoMemory, VirtualScreen, kFrameSize);
  });
}
void DacColours(uint32_t colours[256]) {
  const machine::Dac& dac = machine::DacEntries();
  for (int i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | DacTo8Bit(dac[i][0]) << 16 | DacTo8Bit(dac[i][1]) << 8 | DacTo8Bit(dac[i][2]);
  }
}

// 1280 x 960 pixels of 32 bits on whole pages, as a window's shared image is.
struct Window {
  Window() = default;
  Window(const Window&) = delete;
  ~Window() { std::free(pixels); }
  uint8_t* pixels = static_cast<uint8_t*>(std::aligned_alloc(4096, 1280 * 960 * 4));
};

// A frame through the DAC's colours to 1280 x 960 pixels of 32 bits.
void BM_WindowScalerDraw1280x960(benchmark::State& state) {
  SetUpOnce();
  uint32_t colours[256];
  DacColours(colours);
  WindowScaler scaler;
  scaler.Resize(1280, 960);
  Window window;
  Measure(state, [&] { scaler.Draw(VirtualScreen, colours, window.pixels, 1280 * 4); });
}
// What the window does each refresh: two frames one after the other in
// turn, each drawn over the other, only where it differs.
void BM_WindowScalerChanges1280x960(benchmark::State& state) {
  SetUpOnce();
  uint32_t colours[256];
  DacColours(colours);
  std::vector<uint8_t> frames[2];
  for (auto& frame : frames) {
    ClearScreen(0);
    DrawSceneFrame();
    frame.assign(VirtualScreen, VirtualScreen + kFrameSize);
  }
  WindowScaler scaler;
  scaler.Resize(1280, 960);
  Window window;
  int next = 0;
  Measure(state, [&] {
    scaler.DrawChanges(frames[next].data(), colours, window.pixels, 1280 * 4);
    next ^= 1;
  });
}

BENCHMARK(BM_UpdateFireA);
BENCHMARK(BM_UpdateFireB);
BENCHMARK(BM_DrawImageScaledA);
BENCHMARK(BM_DrawImageScaledB);
BENCHMARK(BM_MirrorScreen);
BENCHMARK(BM_PrepareAndDrawObject);
BENCHMARK(BM_PrepareObject);
BENCHMARK(BM_DrawImageMaskedMural);
BENCHMARK(BM_DrawImageMaskedText);
BENCHMARK(BM_DrawSceneFrame);
BENCHMARK(BM_DemoFrame);
BENCHMARK(BM_WindowScalerDraw1280x960);
BENCHMARK(BM_WindowScalerChanges1280x960);

}  // namespace
}  // namespace firedemo

BENCHMARK_MAIN();
