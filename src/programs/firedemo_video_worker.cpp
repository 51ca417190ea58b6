// The page's video export: the demo replays a recording on the headless
// host inside a web worker, and each frame of a video at the rate asked for
// goes to the worker's script (which encodes it with WebCodecs) as 320x200
// RGB, chosen by the same cadence as the capture tool's --video.
//   callMain([DATA_DIR, RECORDING, RATE_NUM, RATE_DEN])
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/demo.h"
#include "files/data_folder.h"
#include "frame.h"
#include "host/headless.h"
#include "host/headless_run.h"
#include "programs/options.h"
#include "video_frames.h"

namespace {

using namespace firedemo;

// The script's onFrame(rgb) and onRefreshes(count) on the module; the run
// waits for onFrame's promise, so the encoder's queue stays short.
EM_ASYNC_JS(void, PutFrame, (const uint8_t* rgb, int size),
            { await Module.onFrame(HEAPU8.subarray(rgb, rgb + size)); });
EM_JS(void, PutRefreshesExpected, (double count), { Module.onRefreshes(count); });

capture::VideoFrames frames;

void Record(const uint8_t* videoMemory, const machine::Dac& dac) {
  capture::RgbOfRefresh(videoMemory, dac, frames.NextPicture());
  frames.Completed([](const uint8_t* picture) {
    PutFrame(picture, capture::kPixels * 3);
    return true;
  });
}

const options::ProgramInfo kProgram = {"firedemo-video", options::kCaptureNode, "", ""};

int Export(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "firedemo-video: DATA_DIR RECORDING RATE_NUM RATE_DEN\n");
    return 2;
  }
  options::Options options;
  options.data = argv[1];
  options.replay = argv[2];
  const int64_t rateNum = std::atoll(argv[3]), rateDen = std::atoll(argv[4]);
  if (rateNum <= 0 || rateDen <= 0) return 2;
  headless::Run run;
  std::string error;
  if (!headless::PrepareRun(options, &run, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!data_folder::EnterForRun(kProgram.name, options.data)) return 2;
  frames.Start(
      rateNum, rateDen,
      present::ChooseCadence(present::Sync::kAuto, static_cast<double>(rateNum) / static_cast<double>(rateDen)),
      capture::kPixels * 3);
  PutRefreshesExpected(static_cast<double>(run.loopFrames + 1));
  headless::OnRefresh(Record);
  headless::StartRun(options, run, kProgram.name);
  return RunDemo();
}

}  // namespace

// Once the run has yielded, main's return is lost; exit still gives the
// status, to the script's onExit.
int main(int argc, char** argv) { std::exit(Export(argc, argv)); }
