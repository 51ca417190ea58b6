// SHA-256 (FIPS 180-4), for naming the data files a recording was made with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace firedemo {

class Sha256 {
 public:
  Sha256();
  void Add(const void* bytes, size_t size);
  std::string HexDigest();  // 64 lower-case hex digits; ends the hashing

 private:
  void Block(const uint8_t* block);
  uint32_t state_[8];
  uint8_t pending_[64];
  size_t pendingSize_ = 0;
  uint64_t totalBytes_ = 0;
};

// The hash of a whole file; false when it cannot be read.
bool HashFile(const std::string& path, std::string& hexDigest);

}  // namespace firedemo
