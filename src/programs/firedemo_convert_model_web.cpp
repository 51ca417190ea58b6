// The page's model converter: firedemo-convert's model code, called from
// the page's script (web/convert_model.mjs) with the path of a model it
// wrote into the module's file system.
#include <emscripten/emscripten.h>

#include <string>

#include "model_converter.h"

namespace {

std::string result;  // ball.mdl's text from the last conversion that worked
std::string said;    // its summary, or why it failed

}  // namespace

extern "C" {

// Converts the model at path as `firedemo-convert model` does. 0 when done,
// 2 when the model cannot be used (fd_model_said says why).
EMSCRIPTEN_KEEPALIVE int fd_convert_model(const char* path) {
  using namespace firedemo::convert;
  ModelReport report;
  std::string error;
  result.clear();
  if (!ConvertModel(path, ModelOptions{}, result, report, error)) {
    said = error;
    return 2;
  }
  said = ModelSummary(report);
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* fd_model_result() { return result.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* fd_model_said() { return said.c_str(); }

}  // extern "C"
