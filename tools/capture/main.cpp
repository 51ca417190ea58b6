// firedemo-capture: runs the demo on the headless host and writes every
// refresh the display showed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/demo.h"
#include "frame.h"
#include "host/data_folder.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/recording.h"
#include "host/signals.h"
#include "pc/machine.h"
#if FIREDEMO_IMAGE_WRITERS
#include "gif_writer.h"
#include "host/png_writer.h"
#endif

namespace firedemo::capture {
namespace {

using options::Options;

// Run opens the requested outputs, registers Record as the callback for refreshes and calls
// RunDemo; Finish then closes what was opened. Record and its helpers get no context argument, so
// they reach the files and counters through the global `outputs`, which Run sets first. A failed
// write sets `failed`, which makes Record skip later refreshes and the exit status 1, while errors
// found during setup return 2 before the demo starts.
const options::ProgramInfo kProgram = {
    "firedemo-capture", options::kCapture,
    "Runs the demo on a virtual clock and writes what the display showed,\n"
    "one picture per refresh (70.086 a second), starting with the cleared\n"
    "frame of start-up: a run of N frames shows N + 1.\n",
    "FILE may be - for standard output (for one of --raw and --rgb); the\n"
    "demo's own messages then go to standard error.\n"};

// Everything written during a run; the refresh sink writes into it.
struct Outputs {
  std::FILE* raw = nullptr;
  std::FILE* rgb = nullptr;
#if FIREDEMO_IMAGE_WRITERS
  std::string pngDir;
  GifWriter gif;
  bool hasGif = false;
#endif
  int64_t shown = 0;
  int64_t expected = 0;
  bool progress = false;
  int drawnPercent = -1;
  bool failed = false;
};

Outputs* outputs = nullptr;

void Complain(const std::string& message) { std::fprintf(stderr, "firedemo-capture: %s\n", message.c_str()); }

// A failed write ends the run after the frame on the screen.
void Fail(const std::string& message) {
  // Later failures, such as a close that fails after a write did, add no second message or Escape.
  if (outputs->failed) return;
  outputs->failed = true;
  Complain(message);
  machine::PushEscapeFirst();
}

void Put(std::FILE* f, const void* bytes, size_t size, const char* what) {
  if (std::fwrite(bytes, 1, size, f) != size) Fail(std::string("writing ") + what + ": " + std::strerror(errno));
}

void DrawProgress() {
  // With 72 of 145 refreshes shown, 7200 / 145 gives 49%, and 49 * 40 / 100 fills 19 of the 40
  // cells.
  const int percent = static_cast<int>(std::min<int64_t>(100, outputs->shown * 100 / outputs->expected));
  if (percent == outputs->drawnPercent) return;
  outputs->drawnPercent = percent;
  constexpr int kBar = 40;
  char bar[kBar + 1];
  for (int i = 0; i < kBar; ++i) bar[i] = i < percent * kBar / 100 ? '#' : '.';
  bar[kBar] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%% %lld/%lld", bar, percent, static_cast<long long>(outputs->shown),
               static_cast<long long>(outputs->expected));
}

void Record(const uint8_t* videoMemory, const machine::Dac& dac) {
  Outputs& o = *outputs;
  if (o.failed) return;
  if (o.raw != nullptr) {
    Put(o.raw, videoMemory, kPixels, "--raw");
    // The palette directly follows its pixels, with no header, so each refresh takes kPixels +
    // kDacBytes bytes.
    Put(o.raw, dac, kDacBytes, "--raw");
  }
  if (o.rgb != nullptr) {
    static uint8_t rgb[kPixels * 3];
    for (int i = 0; i < kPixels; ++i) {
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = DacTo8Bit(dac[videoMemory[i]][c]);
    }
    Put(o.rgb, rgb, sizeof rgb, "--rgb");
  }
#if FIREDEMO_IMAGE_WRITERS
  std::string error;
  if (!o.pngDir.empty()) {
    char name[32];
    // Numbering starts at 00000, as `shown` rises only at the end of Record. Five digits is a
    // minimum: refresh 100000 gets six.
    std::snprintf(name, sizeof name, "/frame-%05lld.png", static_cast<long long>(o.shown));
    if (!WriteIndexedPng(o.pngDir + name, videoMemory, dac, error)) Fail(error);
  }
  if (o.hasGif && !o.gif.AddRefresh(videoMemory, dac, error)) Fail(error);
#endif
  ++o.shown;
  if (o.progress) DrawProgress();
}

void CloseStream(std::FILE*& f, const char* what) {
  if (f == nullptr) return;
  // fclose writes out what stdio still holds, so a full disk may show up only here.
  if (std::fclose(f) != 0) Fail(std::string("writing ") + what + ": " + std::strerror(errno));
  f = nullptr;
}

// Closes every output once the demo has returned.
void Finish() {
  CloseStream(outputs->raw, "--raw");
  CloseStream(outputs->rgb, "--rgb");
#if FIREDEMO_IMAGE_WRITERS
  std::string error;
  if (outputs->hasGif && !outputs->gif.Close(error)) Fail(error);
#endif
  if (outputs->progress) std::fprintf(stderr, "\n");
}

// A file, or standard output for "-"; standard output itself then carries
// the demo's messages to standard error, so they cannot mix with the data.
std::FILE* OpenStream(const std::string& path) {
  if (path != "-") return std::fopen(path.c_str(), "wb");
  const int data = dup(STDOUT_FILENO);
  if (data < 0) return nullptr;
  std::fflush(stdout);
  // The copy in `data` must exist before this call, which points descriptor 1 at standard error;
  // otherwise the original output would be lost.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  return fdopen(data, "wb");
}

int Run(const Options& options) {
  // Static, so `outputs` still points at a live object after Run returns.
  static Outputs state;
  outputs = &state;
#if !FIREDEMO_IMAGE_WRITERS
  if (!options.png.empty() || !options.gif.empty()) {
    Complain(std::string(options.png.empty() ? "--gif" : "--png") +
             ": this firedemo-capture was built without image writers (FIREDEMO_IMAGE_WRITERS=OFF); "
             "it writes --raw and --rgb only");
    return 2;
  }
#endif
  using data_folder::Absolute;
  // Resolved ahead of EnterForRun, so relative names cannot change meaning if the working folder
  // does.
  const std::string raw = Absolute(options.raw), rgb = Absolute(options.rgb), png = Absolute(options.png),
                    gif = Absolute(options.gif);
  // A recording is read before the run, so a bad one costs nothing.
  recording::Recording replay;
  std::string replayError;
  if (!options.replay.empty() && !recording::Load(options.replay, replay, replayError)) {
    Complain(replayError);
    return 2;
  }
  if (!data_folder::EnterForRun(kProgram.name, options.data)) return 2;
  if (!options.raw.empty() && (state.raw = OpenStream(raw)) == nullptr) {
    Complain("--raw " + options.raw + ": " + std::strerror(errno));
    return 2;
  }
  if (!options.rgb.empty() && (state.rgb = OpenStream(rgb)) == nullptr) {
    Complain("--rgb " + options.rgb + ": " + std::strerror(errno));
    return 2;
  }
#if FIREDEMO_IMAGE_WRITERS
  if (!options.png.empty()) {
    state.pngDir = png;
    struct stat info;
    // An existing folder is accepted. Only the last part of the path is created, so a missing
    // parent is an error.
    if (mkdir(state.pngDir.c_str(), 0777) != 0 &&
        !(errno == EEXIST && stat(state.pngDir.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
      // mkdir gives EEXIST for a plain file of that name too; ENOTDIR says what is wrong with it.
      Complain("--png " + options.png + ": " + std::strerror(errno == EEXIST ? ENOTDIR : errno));
      return 2;
    }
  }
  std::string error;
  if (!options.gif.empty()) {
    if (!state.gif.Open(gif, error)) {
      Complain("--gif " + error);
      return 2;
    }
    state.hasGif = true;
  }
#endif
  // A replay runs to its end (its Escape, or its last key) unless --frames says otherwise.
  const bool toReplayEnd = !options.replay.empty() && !options.framesGiven;
  const int64_t replayEnd = replay.keys.empty() ? 1 : replay.keys.back().picture + 1;
  // Feeds only the progress bar. A replay whose last key is at picture 200 has replayEnd 201 and
  // expects 202 refreshes; 144 plain frames expect 145.
  state.expected = (toReplayEnd ? replayEnd : options.frames) + 1;
  state.progress = isatty(STDERR_FILENO) == 1;

  headless::OnRefresh(Record);
  headless::TypeKeys(options.keys);
  if (!options.replay.empty()) recording::StartReplay(replay, options.replay, kProgram.name, toReplayEnd);
  headless::EndAfterRetraceStarts(toReplayEnd ? 0 : options.frames + 1);
  host::EndRunOnSignals("firedemo-capture");
  const int status = RunDemo();
  Finish();
  // `failed` is read after Finish because a failing close can still set it, and it outranks the
  // demo's own status.
  return state.failed ? 1 : host::RunStatus(status);
}

}  // namespace
}  // namespace firedemo::capture

int main(int argc, char** argv) {
  using namespace firedemo::capture;
  Options options;
  const int status = firedemo::options::ReadCommandLine(kProgram, argc, argv, options);
  // A negative status means carry on; zero or more is the exit code.
  return status >= 0 ? status : Run(options);
}
