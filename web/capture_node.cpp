// firedemo-capture-node: the capture tool's --raw output from the WebAssembly
// build, run under Node on the same virtual clock, so its frames can be held
// byte for byte against the native ones. The image writers (PNG, GIF) stay
// native-only.
#include <cstdio>
#include <string>
#include <type_traits>

#include "driver/demo.h"
#include "engine3d/engine.h"
#include "frame.h"
#include "host/data_folder.h"
#include "host/headless.h"
#include "host/headless_run.h"
#include "host/options.h"
#include "host/output_file.h"
#include "pc/machine.h"

namespace {

using namespace firedemo;

// WebAssembly's long double is a software 128-bit type; the engine must
// take double there, as the page does.
static_assert(std::is_same_v<EngineFloat, double>, "the WebAssembly engine computes in double precision");

// Whole under its name at the end, as the native tool's, or left as
// FILE.partial.
host::OutputFile raw;
bool failed = false;

void Fail(const std::string& message) {
  std::fprintf(stderr, "firedemo-capture-node: writing --raw %s\n", message.c_str());
  failed = true;
}

void Record(const uint8_t* videoMemory, const machine::Dac& dac) {
  if (failed) return;
  if (!raw.Write(videoMemory, capture::kPixels) || !raw.Write(dac, capture::kDacBytes)) {
    Fail(raw.FailureMessage());
    machine::PushEscapeFirst();  // ends the run after the frame on the screen
  }
}

}  // namespace

const options::ProgramInfo kProgram = {"firedemo-capture-node", options::kCaptureNode,
                                       "As firedemo-capture, under Node: --raw (a file, not standard output)\n"
                                       "is its one output; the image writers are native-only. Without --raw\n"
                                       "the run writes nothing, for timing it against the native tool.\n",
                                       ""};

int main(int argc, char** argv) {
  options::Options options;
  const int status = options::ReadCommandLine(kProgram, argc, argv, options);
  if (status >= 0) return status;
  if (options.raw == "-") {
    std::fprintf(stderr, "firedemo-capture-node: --raw takes a file here\nTry 'firedemo-capture-node --help'.\n");
    return 2;
  }
  headless::Run run;
  std::string error;
  if (!headless::PrepareRun(options, &run, &error)) {
    std::fprintf(stderr, "firedemo-capture-node: %s\n", error.c_str());
    return 2;
  }
  const bool writing = !options.raw.empty();
  if (writing && !raw.Open(data_folder::Absolute(options.raw), error)) {
    std::fprintf(stderr, "firedemo-capture-node: --raw %s\n", error.c_str());
    return 2;
  }
  if (!data_folder::EnterForRun(kProgram.name, options.data)) {
    if (writing) raw.Discard();
    return 2;
  }
  if (writing) headless::OnRefresh(Record);
  headless::StartRun(options, run, kProgram.name);
  const int demoStatus = RunDemo();
  if (writing && !failed && !raw.Commit(error)) Fail(error);
  return failed ? 1 : demoStatus;
}
