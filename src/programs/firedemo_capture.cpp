// firedemo-capture: runs the demo on the headless host and writes every
// refresh the display showed.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "files/data_folder.h"
#include "files/output_file.h"
#include "files/recording.h"
#include "frame.h"
#include "host/headless.h"
#include "host/headless_run.h"
#include "host/signals.h"
#include "pc/machine.h"
#include "programs/options.h"
#if FIREDEMO_IMAGE_WRITERS
#include "files/png_writer.h"
#include "gif_writer.h"
#endif
#if FIREDEMO_VIDEO
#include "video_writer.h"
#endif

namespace firedemo::capture {
namespace {

using options::Options;

// Plays the demo without a window and hands the refreshes it shows to Record, which adds each to
// the outputs asked for. Run checks the options, opens the outputs, registers Record and calls
// RunDemo; Finish then puts the files in place. These steps share one Outputs object through the
// pointer outputs, which Run must set first. The first failure is kept in failed: later pictures
// are then skipped, no further output is committed, and the status is 1.
const options::ProgramInfo kProgram = {"firedemo-capture", options::kCapture,
                                       "Runs the demo on a virtual clock and writes what the display showed,\n"
                                       "one picture per refresh (70.086 a second), starting with the cleared\n"
                                       "frame of start-up: a run of N frames shows N + 1.\n",
                                       "FILE may be - for standard output (for one of --raw and --rgb); the\n"
                                       "demo's own messages then go to standard error.\n"
                                       "\n"
                                       "Each file is written as FILE.partial and renamed to FILE once whole\n"
                                       "(each PNG as it is finished). A run that fails, say on a full disk,\n"
                                       "replaces no FILE: what it wrote is kept as FILE.partial, and it exits\n"
                                       "with status 1. SIGINT, SIGTERM or SIGHUP end the run as Escape does,\n"
                                       "with the outputs finished, and status 128 + the signal (130, 143, 129);\n"
                                       "a second SIGINT or SIGTERM ends it at once, leaving FILE.partial.\n"};

// Everything written during a run; the refresh sink writes into it.
struct Outputs {
  host::OutputFile raw;
  host::OutputFile rgb;
#if FIREDEMO_IMAGE_WRITERS
  // Empty while --png is not in use; Record and Finish test it for that.
  std::string pngDir;
  GifWriter gif;
  bool hasGif = false;
#endif
#if FIREDEMO_VIDEO
  VideoWriter video;
  bool hasVideo = false;
#endif
  // Refreshes handled so far, and so the number of the next PNG: the first picture is
  // frame-00000.png.
  int64_t shown = 0;
  // DrawProgress divides by this, so Run sets it before the first refresh.
  int64_t expected = 0;
  bool progress = false;
  // Starts at -1 so that the first refresh draws the bar even at 0%.
  int drawnPercent = -1;
  std::string failed;  // the option whose output failed, empty while none has
};

// Record is registered without a context argument, so it finds its state through this pointer.
Outputs* outputs = nullptr;

void Complain(const std::string& message) { std::fprintf(stderr, "firedemo-capture: %s\n", message.c_str()); }

// A failed write ends the run after the frame on the screen.
void Fail(const char* option, const std::string& message) {
  // Only the first failure is reported; those that follow from it would hide the cause.
  if (!outputs->failed.empty()) return;
  outputs->failed = option;
  // The bar leaves the cursor on its own line, so that line is ended before the message. With
  // progress off, Finish does not end it a second time.
  if (outputs->progress) std::fprintf(stderr, "\n");
  outputs->progress = false;
  Complain(std::string("writing ") + option + " " + message);
  // The demo ends by its usual way out, so RunDemo returns and Finish still runs; refreshes shown
  // until then are dropped by Record.
  machine::PushEscapeFirst();
}

void Put(host::OutputFile& file, const void* bytes, size_t size, const char* option) {
  if (!file.Write(bytes, size)) Fail(option, file.FailureMessage());
}

void DrawProgress() {
  // Held to 100 in case more refreshes are shown than were expected.
  const int percent = static_cast<int>(std::min<int64_t>(100, outputs->shown * 100 / outputs->expected));
  if (percent == outputs->drawnPercent) return;
  outputs->drawnPercent = percent;
  constexpr int kBar = 40;
  char bar[kBar + 1];
  // At 37%, 37 * 40 / 100 = 14 of the 40 places are filled.
  for (int i = 0; i < kBar; ++i) bar[i] = i < percent * kBar / 100 ? '#' : '.';
  bar[kBar] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%% %lld/%lld", bar, percent, static_cast<long long>(outputs->shown),
               static_cast<long long>(outputs->expected));
}

#if FIREDEMO_IMAGE_WRITERS
// Five digits at least, never cut: 7 gives frame-00007.png and 123456 gives frame-123456.png. Even
// 19 digits make 29 characters, which fit the buffer.
std::string PngName(int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(frame));
  return name;
}

// Only names this tool gives, finished or left partial: nothing else in
// the folder is touched.
bool IsFrameName(const std::string& name) {
  const std::string suffix = ".png";
  std::string stem = name;
  if (stem.size() > 8 && stem.compare(stem.size() - 8, 8, ".partial") == 0) stem.resize(stem.size() - 8);
  // 15 is the shortest name: 6 for the prefix, 5 digits and 4 for the suffix. The length is tested
  // first, so the compares and the substr below stay inside the string.
  if (stem.size() < 15 || stem.compare(0, 6, "frame-") != 0 ||
      stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string digits = stem.substr(6, stem.size() - 6 - suffix.size());
  // At most 18 digits always fit a long long, so stoll cannot throw.
  if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // Made again from its number, the name must come out the same: frame-000007.png gives 7, then
  // frame-00007.png, and so is not taken for one of this tool's.
  return PngName(std::stoll(digits)) == stem;
}

// A new run's frames never mix with an earlier run's.
bool RemoveEarlierFrames(const std::string& dir, std::string& error) {
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) {
    error = dir + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (!IsFrameName(name)) continue;
    const std::string path = dir + "/" + name;
    // A file that is already gone counts as removed. Any other error stops the loop, and the
    // frames not yet reached stay.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
      error = path + ": " + std::strerror(errno);
      ok = false;
      break;
    }
  }
  closedir(folder);
  return ok;
}
#endif

// Called for each refresh. A failure in one output does not return at once: the others still get
// this picture, and the next call stops at the test of failed.
void Record(const uint8_t* videoMemory, const machine::Dac& dac) {
  Outputs& o = *outputs;
  if (!o.failed.empty()) return;
  if (o.raw.IsOpen()) {
    // A record is the picture's palette indices followed by its palette, with no header, so record
    // n starts at n * (kPixels + kDacBytes).
    Put(o.raw, videoMemory, kPixels, "--raw");
    Put(o.raw, dac, kDacBytes, "--raw");
  }
  if (o.rgb.IsOpen()) {
    // Static to keep this large buffer off the stack; it is filled anew in full for each picture.
    static uint8_t rgb[kPixels * 3];
    for (int i = 0; i < kPixels; ++i) {
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = DacTo8Bit(dac[videoMemory[i]][c]);
    }
    Put(o.rgb, rgb, sizeof rgb, "--rgb");
  }
#if FIREDEMO_IMAGE_WRITERS
  std::string error;
  // One sync for all the frames at the end: one per frame would take far
  // longer than making them.
  if (!o.pngDir.empty() &&
      !WriteIndexedPng(o.pngDir + "/" + PngName(o.shown), videoMemory, dac, error, host::Sync::kByCaller)) {
    Fail("--png", error);
  }
  if (o.hasGif && !o.gif.AddRefresh(videoMemory, dac, error)) Fail("--gif", error);
#endif
#if FIREDEMO_VIDEO
  std::string videoError;
  if (o.hasVideo && !o.video.AddRefresh(videoMemory, dac, videoError)) Fail("--video", videoError);
#endif
  // Counted after the PNG is named, so numbering starts at 0.
  ++o.shown;
  if (o.progress) DrawProgress();
}

// Says what an output that cannot be finished leaves.
void Unfinished(const char* option, const std::string& left) {
  // An empty text means nothing was left behind. The option in failed has already had its message
  // from Fail.
  if (!left.empty() && outputs->failed != option) Complain(std::string(option) + " not finished: " + left);
}

// A file that is not open was not asked for and is passed over.
void Commit(host::OutputFile& file, const char* option) {
  std::string error;
  if (file.IsOpen() && !file.Commit(error)) Fail(option, error);
}

// Once the demo has returned: every output is put in place, or after a
// failure none is and each says what it leaves.
void Finish() {
  Outputs& o = *outputs;
  if (o.progress) std::fprintf(stderr, "\n");
  o.progress = false;
  // Each step tests failed again, because the step before it may just have set it.
  if (o.failed.empty()) Commit(o.raw, "--raw");
  if (o.failed.empty()) Commit(o.rgb, "--rgb");
#if FIREDEMO_IMAGE_WRITERS
  std::string error;
  if (o.failed.empty() && o.hasGif && !o.gif.Close(error)) Fail("--gif", error);
  if (o.hasGif) Unfinished("--gif", o.gif.Abandon());
  // The one sync that Record put off by passing kByCaller for its frames.
  if (o.failed.empty() && !o.pngDir.empty() && !host::SyncFolder(o.pngDir, error)) Fail("--png", error);
#endif
#if FIREDEMO_VIDEO
  std::string videoError;
  if (o.failed.empty() && o.hasVideo && !o.video.Close(videoError)) Fail("--video", videoError);
  if (o.hasVideo) Unfinished("--video", o.video.Abandon());
#endif
  Unfinished("--raw", o.raw.Abandon());
  Unfinished("--rgb", o.rgb.Abandon());
}

struct NamedOutput {
  const char* option;
  std::string path;  // absolute; empty when not asked for
};

// No output replaces a data file the run reads, nor writes over another.
bool OutputsApart(const std::vector<NamedOutput>& outputs) {
  // Each output is compared with those after it, so each pair is tested once: four outputs make
  // six pairs.
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedOutput& a = outputs[i];
    if (const char* data = data_folder::DataFileNamedBy(a.path)) {
      Complain(std::string(a.option) + " " + a.path + ": that is the data file " + data +
               " the run reads; not replacing it");
      return false;
    }
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (data_folder::NameOneFile(a.path, outputs[j].path)) {
        Complain(std::string(a.option) + " " + a.path + " and " + outputs[j].option + " " + outputs[j].path +
                 " name one file; give each output a file of its own");
        return false;
      }
    }
  }
  return true;
}

int Run(const Options& options) {
  // Static, so the pointer stays valid after Run returns.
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
#if FIREDEMO_VIDEO
  VideoFormat videoFormat;
  std::string formatError;
  if (!options.video.empty() && !VideoWriter::Choose(options, videoFormat, formatError)) {
    Complain(formatError);
    return 2;
  }
#else
  if (!options.video.empty()) {
    Complain("--video: this firedemo-capture was built without its video writer (FIREDEMO_VIDEO=OFF)");
    return 2;
  }
#endif
  using data_folder::Absolute;
  // Made absolute before EnterForRun, so that relative names keep the meaning they had where the
  // command was given.
  const std::string raw = Absolute(options.raw), rgb = Absolute(options.rgb), png = Absolute(options.png),
                    gif = Absolute(options.gif), video = Absolute(options.video);
  // A recording is read before the run, so a bad one costs nothing.
  headless::Run run;
  std::string replayError;
  if (!headless::PrepareRun(options, &run, &replayError)) {
    Complain(replayError);
    return 2;
  }
  if (!data_folder::EnterForRun(kProgram.name, options.data)) return 2;
  if (!OutputsApart({{"--raw", raw}, {"--rgb", rgb}, {"--gif", gif}, {"--video", video}})) return 2;
  // Only a warning: the demo still runs, and its status is still returned.
  if (raw.empty() && rgb.empty() && png.empty() && gif.empty() && video.empty()) {
    Complain("warning: no output asked for (--raw, --rgb, --png, --gif or --video): the run writes nothing");
  }
  data_folder::WarnOfUnusableFiles(kProgram.name);
  // Nothing is left behind unless every output can be written.
  const auto refuse = [&](const std::string& message) {
    // Discards every writer, opened or not, so the caller need not know how far the opening got.
    Complain(message);
    state.raw.Discard();
    state.rgb.Discard();
#if FIREDEMO_IMAGE_WRITERS
    state.gif.Discard();
#endif
#if FIREDEMO_VIDEO
    state.video.Discard();
#endif
    return 2;
  };
  // From the first file on, a signal ends the run with its outputs finished.
  host::EndRunOnSignals("firedemo-capture");
  std::string error;
  if (!options.raw.empty() && !state.raw.Open(raw, error)) return refuse("--raw " + error);
  if (!options.rgb.empty() && !state.rgb.Open(rgb, error)) return refuse("--rgb " + error);
#if FIREDEMO_IMAGE_WRITERS
  if (!options.gif.empty()) {
    if (!state.gif.Open(gif, error)) return refuse("--gif " + error);
    // Set only once Open has succeeded, so Record and Finish do not use a writer that failed to
    // open.
    state.hasGif = true;
  }
  if (!options.png.empty()) {
    state.pngDir = png;
    if (!host::MakeFolder(state.pngDir, error)) return refuse("--png " + options.png + ": " + error);
    // Comes after --raw, --rgb and --gif have opened, so a refusal by one of those leaves the
    // earlier frames alone.
    if (!RemoveEarlierFrames(state.pngDir, error)) {
      return refuse("--png: cannot remove an earlier run's frame " + error);
    }
  }
#endif
#if FIREDEMO_VIDEO
  if (!options.video.empty()) {
    if (!state.video.Open(video, videoFormat, error)) return refuse("--video " + error);
    state.hasVideo = true;
  }
#endif
  // One more for the cleared start-up picture: 100 frames show 101.
  state.expected = run.loopFrames + 1;
  // The bar redraws itself with carriage returns, so it is shown only when standard error is a
  // terminal, not in a log.
  state.progress = isatty(STDERR_FILENO) == 1;

  // Registered before StartRun and after the outputs are open, so the first picture is not missed
  // and has somewhere to go.
  headless::OnRefresh(Record);
  headless::StartRun(options, run, kProgram.name);
  const int status = RunDemo();
  Finish();
  // A failed output gives 1 even when a signal also ended the run.
  return !state.failed.empty() ? 1 : host::RunStatus(status);
}

}  // namespace
}  // namespace firedemo::capture

int main(int argc, char** argv) {
  using namespace firedemo::capture;
  Options options;
  const int status = firedemo::options::ReadCommandLine(kProgram, argc, argv, options);
  // A status of 0 or more means the command line already settled the outcome; a negative one means
  // go on.
  return status >= 0 ? status : Run(options);
}
