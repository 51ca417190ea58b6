// firedemo in a window.
#include <cstdio>
#include <string>

#include "driver/demo.h"
#include "files/data_folder.h"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace firedemo;
  options::Options options;
  const int status = options::ReadCommandLine(kProgram, argc, argv, options);
  if (status >= 0) return status;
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
  return window::EndStatus(host::RunStatus(RunDemo()));
}
