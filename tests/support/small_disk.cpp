// A tiny tmpfs for tests that fill a disk.
#include "small_disk.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace firedemo::test {

// Makes a fresh folder and mounts a size-limited tmpfs on it. Either failure fills why_, which
// mounted() reads, so the destructor knows whether to unmount.
SmallDisk::SmallDisk(const char* size) {
  std::string pattern = (std::filesystem::temp_directory_path() / "firedemo-disk-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    why_ = std::string("cannot make a folder: ") + std::strerror(errno);
    return;
  }
  path_ = pattern;
  const std::string options = std::string("size=") + size;
  if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("mounting a small tmpfs needs root: ") + std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  if (path_.empty()) return;
  // MNT_DETACH works even with files still open; rmdir then finds the plain empty folder.
  if (mounted()) umount2(path_.c_str(), MNT_DETACH);
  rmdir(path_.c_str());
}

}  // namespace firedemo::test
