// The routines that hold the demo's vector kernels (the fire, the mirror,
// the face transform in the visibility pass and the face renderer), timed
// on the scene as routines_bench.cpp sets it up, by a plain clock: it
// builds where Google Benchmark does not, for WebAssembly under Node.
// Prints each routine's median time of one call (the median over 5
// repetitions of 20000 calls each), in microseconds.
// Usage: firedemo-kernels-timer DATA_FOLDER
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "display/video.h"
#include "driver/scene.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "host/headless.h"
#include "image/fire.h"
#include "image/image_draw.h"

namespace firedemo {
namespace {

constexpr int kCalls = 20000;
constexpr int kRepetitions = 5;

template <typename Body>
double MedianMicroseconds(Body body) {
  std::vector<double> medians;
  std::vector<double> ns(kCalls);
  for (int r = 0; r < kRepetitions; ++r) {
    for (double& t : ns) {
      const auto start = std::chrono::steady_clock::now();
      body();
      t = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    std::nth_element(ns.begin(), ns.begin() + kCalls / 2, ns.end());
    medians.push_back(ns[kCalls / 2] / 1000.0);
  }
  std::nth_element(medians.begin(), medians.begin() + kRepetitions / 2, medians.end());
  return medians[kRepetitions / 2];
}

void TurnAsTheDemo() {
  RotateObjectX(0, 5);
  RotateObjectY(0, 5);
  RotateObjectZ(0, 5);
}

int Main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: firedemo-kernels-timer DATA_FOLDER (a folder holding the data files)\n");
    return 2;
  }
  headless::ResetMachine();
  if (InitVideo() != 0) return 2;
  SetUpScene();
  for (int i = 0; i < 300; ++i) {  // the fire burnt in, as routines_bench.cpp has it
    ClearScreen(0);
    DrawSceneFrame();
  }
  std::printf("UpdateFire (0, 4, 0, 100, 1)\t%.3f\n", MedianMicroseconds([] { UpdateFire(0, 4, 0, 100, 1); }));
  std::printf("UpdateFire (1, 4, 74, 155, -1)\t%.3f\n", MedianMicroseconds([] { UpdateFire(1, 4, 74, 155, -1); }));
  std::printf("MirrorScreen (10, 20, 159, 199, 310)\t%.3f\n",
              MedianMicroseconds([] { MirrorScreen(10, 20, 159, 199, 310); }));
  std::printf("PrepareObject and DrawObject\t%.3f\n", MedianMicroseconds([] {
                TurnAsTheDemo();
                PrepareObject(0, 0);
                DrawObject(0);
              }));
  std::printf("PrepareObject alone\t%.3f\n", MedianMicroseconds([] {
                TurnAsTheDemo();
                PrepareObject(0, 0);
              }));
  std::printf("DrawSceneFrame\t%.3f\n", MedianMicroseconds([] { DrawSceneFrame(); }));
  return 0;
}

}  // namespace
}  // namespace firedemo

int main(int argc, char** argv) { return firedemo::Main(argc, argv); }
