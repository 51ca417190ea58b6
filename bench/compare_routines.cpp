// The engine's batch routines against the face-by-face ones over a long
// scripted run of the real scene: every frame, the visibility list and the
// drawn object must come out the same both ways. The ball turns as in the
// demo while a script moves it across the screen, far away, into the eye's
// plane and behind it. Prints the frames compared and the time of each way;
// exits 1 at the first difference.
// Usage: firedemo-compare [frames, default 200000]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/video.h"
#include "driver/scene.h"
#include "engine3d/engine.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/rasteriser.h"
#include "engine3d/visibility.h"
#include "host/headless.h"

namespace firedemo {
namespace {

// The visibility pass face by face, as PrepareObject defines it.
int16_t PlainPrepare(const Object3D& record, uint8_t keepBackHalf, int16_t list[kMaxFaces]) {
  int16_t keys[kMaxFaces];
  int16_t n = 0;
  for (int16_t i = record.firstFace; i < record.endFace; ++i) {
    FaceVertices v;
    LoadFaceVertices(FaceTable[i], &v);
    RotateFace(&v, record);
    if (keepBackHalf == 0 && v.z[0] > 0 && v.z[1] > 0 && v.z[2] > 0) continue;
    TranslateFace(&v, record);
    int16_t sx[3], sy[3];
    ProjectFace(v, sx, sy);
    const int16_t depthSum = static_cast<int16_t>(v.z[0] + v.z[1] + v.z[2]);
    const int16_t average = static_cast<int16_t>(depthSum / 3);
    if (static_cast<EngineFloat>(viewerZ) / 1.3 > average) continue;
    if (average > static_cast<EngineFloat>(viewerZ) + farLimit) continue;
    auto all = [](const int16_t c[3], auto test) { return test(c[0]) && test(c[1]) && test(c[2]); };
    if (all(sx, [](int16_t c) { return c > clipMaxX; }) || all(sx, [](int16_t c) { return c < 0; }) ||
        all(sy, [](int16_t c) { return c > clipMaxY; }) || all(sy, [](int16_t c) { return c < 0; })) {
      continue;
    }
    list[n] = i;
    keys[n] = depthSum;
    ++n;
  }
  // The bubble sort of exchanging neighbours, largest key first.
  for (bool exchanged = n > 1; exchanged;) {
    exchanged = false;
    for (int16_t j = 1; j < n; ++j) {
      if (keys[j] > keys[j - 1]) {
        std::swap(keys[j], keys[j - 1]);
        std::swap(list[j], list[j - 1]);
        exchanged = true;
      }
    }
  }
  return n;
}

void PlainDraw(const Object3D& record) {
  for (int16_t i = 0; i < visibleCount; ++i) {
    const Face& face = FaceTable[VisibleList[i]];
    FaceVertices v;
    LoadFaceVertices(face, &v);
    RotateFace(&v, record);
    TranslateFace(&v, record);
    int16_t sx[3], sy[3];
    ProjectFace(v, sx, sy);
    DrawTexturedTriangle(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], face.imageSlot);
  }
}

// The script, a key step every frame: back and forth across the screen's
// left and right edges, then its top and bottom, then in past the eye's
// plane (offset z -256) and back, then out beyond the far limit and back.
void Script(int64_t frame) {
  const int64_t phase = frame % 1200;
  const int16_t outAndBack = phase % 80 < 20 || phase % 80 >= 60 ? 10 : -10;
  if (phase < 400) {
    MoveObjectX(0, outAndBack);
  } else if (phase < 800) {
    MoveObjectY(0, outAndBack);
  } else if (phase < 1000) {
    MoveObjectZ(0, phase < 900 ? -6 : 6);
  } else {
    MoveObjectZ(0, phase < 1100 ? 10 : -10);
  }
}

}  // namespace
}  // namespace firedemo

int main(int argc, char** argv) {
  using namespace firedemo;
  using Clock = std::chrono::steady_clock;
  const long frames = argc > 1 ? std::atol(argv[1]) : 200000;
  if (chdir(FIREDEMO_DATA_DIR) != 0) {
    std::perror(FIREDEMO_DATA_DIR);
    return 2;
  }
  headless::ResetMachine();
  if (InitVideo() != 0) return 2;
  SetUpScene();
  static uint8_t batchScreen[kFrameSize];
  int16_t list[kMaxFaces];
  double batchNs = 0, plainNs = 0;
  long faces = 0;
  for (long frame = 0; frame < frames; ++frame) {
    Object3D& ball = ObjectTable[0];
    RotateObjectX(0, 5);
    RotateObjectY(0, 5);
    RotateObjectZ(0, 5);
    Script(frame);
    const uint8_t keepBackHalf = frame % 7 == 0 ? 1 : 0;
    ClearScreen(0);
    const auto t0 = Clock::now();
    PrepareObject(0, keepBackHalf);
    DrawObject(0);
    const auto t1 = Clock::now();
    std::memcpy(batchScreen, VirtualScreen, kFrameSize);
    const int16_t n = PlainPrepare(ball, keepBackHalf, list);
    const bool sameList = n == visibleCount && std::equal(list, list + n, VisibleList);
    ClearScreen(0);
    PlainDraw(ball);
    const auto t2 = Clock::now();
    batchNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    faces += n;
    if (!sameList || std::memcmp(batchScreen, VirtualScreen, kFrameSize) != 0) {
      std::printf("frame %ld: the batch routines differ (%s; angles %d %d %d, offsets %d %d %d)\n", frame,
                  sameList ? "same list, other pixels" : "other list", ball.angleX, ball.angleY, ball.angleZ,
                  ball.offsetX, ball.offsetY, ball.offsetZ);
      return 1;
    }
  }
  std::printf("%ld frames, %ld faces drawn: the same lists and pixels; batch %.2f us, face by face %.2f us a frame\n",
              frames, faces, batchNs / frames / 1000, plainNs / frames / 1000);
  return 0;
}
