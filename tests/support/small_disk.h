// A tmpfs of a few kilobytes on a fresh folder, for filling up in a test.
// Mounting needs root; without it the disk is not mounted and why() says so.
#pragma once
#include <string>

namespace firedemo::test {

class SmallDisk {
 public:
  explicit SmallDisk(const char* size);  // as tmpfs's size=, e.g. "64k"
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string why_;
};

}  // namespace firedemo::test
