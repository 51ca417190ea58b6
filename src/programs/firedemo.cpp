// firedemo in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "files/data_folder.h"
#include "files/settings.h"
#include "host/signals.h"
#include "host/window.h"
#include "present/screenshot.h"
#include "programs/options.h"

namespace {

const firedemo::options::ProgramInfo kProgram = {
    "firedemo", firedemo::options::kWindow,
    "Shows the fire demo in a window. Keys j, k, i, m, z, a move the model,\n"
    "Escape ends.\n",
    "keys of the window (never passed to the demo):\n"
    "  F12, PrintScreen      screenshot: firedemo-NNNNNN.png, the 320x200 picture\n"
    "                        number NNNNNN with its palette, and beside it\n"
    "                        firedemo-NNNNNN-4x3.png, the 1600x1200 view\n"
    "                        (never replacing one: then firedemo-NNNNNN-2.png...)\n"
    "  Alt+Enter             full screen and back\n"
    "  Pause, P              pause and go on (the demo's time stands still)\n"
    "  . (period)            one picture further, then paused\n"
    "  - and +               slow motion: 1/2, 1/4, 1/8 speed, and back to 1\n"
    "  L                     the crisp look and the crt look in turn\n"};

// The settings kept from earlier runs, as options before the command line's
// own, which then override them. A file that cannot be used is named and
// passed over.
void ApplyKeptSettings(int argc, char** argv, firedemo::options::Options& options) {
  using namespace firedemo;
  settings::Settings kept;
  std::string error;
  if (!settings::Read(settings::Path(), kept, error)) {
    std::fprintf(stderr, "firedemo: %s; the settings in it are not used\n", error.c_str());
    return;
  }
  std::vector<std::string> args = {argv[0]};
  if (kept.width > 0) args.push_back("--window=" + std::to_string(kept.width) + "x" + std::to_string(kept.height));
  if (kept.fullscreen) args.push_back("--fullscreen");
  if (!kept.look.empty()) args.push_back("--look=" + kept.look);
  if (!kept.sync.empty()) args.push_back("--sync=" + kept.sync);
  args.insert(args.end(), argv + 1, argv + argc);
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  options::Options merged;
  // Settings parsed as the file gives them pass the command line's checks,
  // and the command line alone passed them.
  if (!options::Parse(kProgram, static_cast<int>(pointers.size()), pointers.data(), merged, error)) return;
  merged.placed = kept.placed;
  merged.windowX = kept.x;
  merged.windowY = kept.y;
  // A size asked for is a window of that size, not a maximized one.
  merged.maximized = kept.maximized && options.windowWidth == 0 && options.scale == 0;
  options = merged;
}

void KeepSettings() {
  using namespace firedemo;
  settings::Settings kept;
  std::string error;
  const std::string path = settings::Path();
  if (path.empty() || !window::KeptSettings(kept)) return;
  if (!settings::Write(path, kept, error))
    std::fprintf(stderr, "firedemo: the window's settings were not kept: %s\n", error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace firedemo;
  options::Options options;
  const int status = options::ReadCommandLine(kProgram, argc, argv, options);
  if (status >= 0) return status;
  if (!options.noConfig) ApplyKeptSettings(argc, argv, options);
  options.screenshots = data_folder::Absolute(options.screenshots);
  std::string reason;
  if (!host::CheckScreenshotFolder(options.screenshots, reason)) {
    std::fprintf(stderr, "firedemo: --screenshots %s: cannot write screenshots there (%s)\n",
                 options.screenshots.c_str(), reason.c_str());
    return 2;
  }
  options.record = data_folder::Absolute(options.record);
  options.replay = data_folder::Absolute(options.replay);
  if (!data_folder::EnterForRun(kProgram.name, options.data)) return 2;
  if (const char* data = data_folder::DataFileNamedBy(options.record)) {
    std::fprintf(stderr, "firedemo: --record %s: that is the data file %s the run reads; not replacing it\n",
                 options.record.c_str(), data);
    return 2;
  }
  std::string version = options::VersionText(kProgram);
  version.pop_back();  // its line end
  if (!window::StartReplayAndRecording(options, version)) return 2;
  // Before the display's connection: a signal during it still ends the run
  // with its recording finished.
  host::EndRunOnSignals(kProgram.name);
  if (!window::Start(options)) return host::RunStatus(1);
  const int ended = host::RunStatus(RunDemo());
  if (!options.noConfig && ended == 0) KeepSettings();
  return window::EndStatus(ended);
}
