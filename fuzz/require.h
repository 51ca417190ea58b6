// What every fuzz target does when the code breaks a promise, and how the
// file-reading targets hand their input to the loaders.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace firedemo::fuzz {

// Says what went wrong, named after the target, and aborts, so libFuzzer
// keeps the input that did it.
inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::abort();
}

// The input as the file `name` in the current folder, for a loader to open.
inline void WriteInputFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  Require(f != nullptr && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0, "cannot write the input");
}

}  // namespace firedemo::fuzz
