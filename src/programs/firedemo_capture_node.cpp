// firedemo-capture-node: the capture tool's --raw output from the WebAssembly
// build, run under Node on the same virtual clock, so its frames can be held
// byte for byte against the native ones. The image writers (PNG, GIF) stay
// native-only.
#include <emscripten.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "driver/demo.h"
#include "engine3d/engine.h"
#include "frame.h"
#include "files/data_folder.h"
#include "host/headless.h"
#include "host/headless_run.h"
#include "programs/options.h"
#include "files/output_file.h"
#include "host/signals.h"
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

// Node takes signals on its event loop, which the run reaches only when it
// yields; they wait there in order and are raised to the handler the native
// tools use, so the rule is the same.
EM_JS(void, ListenFor, (const char* name, int number), {
  Module.signalsWaiting = Module.signalsWaiting || [];
  process.on(
      UTF8ToString(name), function() { Module.signalsWaiting.push(number); });
});
EM_JS(int, NextSignalWaiting, (), { return Module.signalsWaiting.shift() || 0; });

// Lets the event loop run at most every 50 ms of real time: a signal is
// answered within that, and the run stays nearly as fast.
void LetSignalsIn() {
  static double last = 0;
  const double now = emscripten_get_now();
  if (now - last < 50) return;
  last = now;
  emscripten_sleep(0);
  while (const int number = NextSignalWaiting()) raise(number);
}

void Record(const uint8_t* videoMemory, const machine::Dac& dac) {
  LetSignalsIn();
  if (failed || !raw.IsOpen()) return;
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
                                       "SIGINT, SIGTERM or SIGHUP end the run as Escape does, with FILE\n"
                                       "finished, and status 128 + the signal (130, 143, 129); a second\n"
                                       "SIGINT or SIGTERM ends it at once, leaving FILE.partial.\n"};

namespace {

int Capture(int argc, char** argv) {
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
  // From the file on, a signal ends the run with it finished.
  host::EndRunOnSignals(kProgram.name);
  ListenFor("SIGINT", SIGINT);
  ListenFor("SIGTERM", SIGTERM);
  ListenFor("SIGHUP", SIGHUP);
  const bool writing = !options.raw.empty();
  if (writing && !raw.Open(data_folder::Absolute(options.raw), error)) {
    std::fprintf(stderr, "firedemo-capture-node: --raw %s\n", error.c_str());
    return 2;
  }
  if (!data_folder::EnterForRun(kProgram.name, options.data)) {
    if (writing) raw.Discard();
    return 2;
  }
  data_folder::WarnOfUnusableFiles(kProgram.name);
  headless::OnRefresh(Record);
  headless::StartRun(options, run, kProgram.name);
  const int demoStatus = RunDemo();
  if (writing && !failed && !raw.Commit(error)) Fail(error);
  return failed ? 1 : host::RunStatus(demoStatus);
}

}  // namespace

// Once the run has yielded, main's return is lost (the runtime took the
// return of its first yield); exit still gives the status.
int main(int argc, char** argv) { std::exit(Capture(argc, argv)); }
