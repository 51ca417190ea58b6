// A few frames of the whole demo on the headless host, over an arbitrary
// set of data files and typed keys (layout in bundle.h). Every run must end
// through the normal shut-down.
#include <cstdint>

#include "bundle.h"
#include "display/video.h"
#include "driver/demo.h"
#include "host/headless.h"
#include "image/image_table.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "require.h"
#include "system_reset.h"

namespace {

using namespace firedemo;
using fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Bundle bundle = fuzz::SplitBundle(data, size);
  Require(fuzz::WriteBundleFiles(bundle), "cannot write the data files");
  test::ResetSystemToProgramStart();
  headless::TypeKeys(bundle.keys);
  headless::EndAfterRetraceStarts(bundle.frames + 1);  // the cleared frame, then the loop's
  Require(RunDemo() == 0, "the run did not end with status 0");
  // A typed Escape ends the run early, after at least one frame of the loop.
  const int64_t shown = headless::RefreshesShown();
  Require(shown >= 2 && shown <= bundle.frames + 1, "not the frames the run should show");
  Require(VirtualScreen == nullptr && machine::Mode() == kModeText, "the display was not released");
  for (const Image& image : ImageTable) Require(image.pixels == nullptr, "an image was not freed");
  return 0;
}
