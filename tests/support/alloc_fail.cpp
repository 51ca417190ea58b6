// calloc wrapped at link time, failing on demand.
#include "alloc_fail.h"

#include <cstddef>

extern "C" void* __real_calloc(size_t count, size_t size);

namespace {
int countdown = 0;  // 0: never fail
bool failLater = false;
}  // namespace

extern "C" void* __wrap_calloc(size_t count, size_t size) {
  if (countdown > 0 && --countdown == 0) {
    if (failLater) countdown = 1;
    return nullptr;
  }
  return __real_calloc(count, size);
}

namespace firedemo::test {

void FailCallocFrom(int n) {
  countdown = n;
  failLater = true;
}

void FailCallocOnce(int n) {
  countdown = n;
  failLater = false;
}

void StopFailingCalloc() { countdown = 0; }

}  // namespace firedemo::test
