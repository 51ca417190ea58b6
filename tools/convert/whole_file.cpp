/*
 * Content goes to a sibling file ending in .partial, is synced to disk and then renamed over the
 * target, so a failure before the rename leaves the old file as it was.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace firedemo::convert {

namespace {

bool Flushed(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY);
  // Syncing before the rename keeps the new name from reaching the disk ahead of its data.
  const bool ok = fd >= 0 && fsync(fd) == 0;
  if (!ok) error = path + ": " + std::strerror(errno);
  if (fd >= 0) close(fd);
  return ok;
}

}  // namespace

bool WriteWholeWith(const std::string& path, const std::function<bool(const std::string&, std::string&)>& write,
                    std::string& error) {
  const std::string temporary = path + ".partial";
  // The callback must have closed its stream by the time it returns, as bytes still buffered there
  // would miss the sync.
  if (write(temporary, error) && Flushed(temporary, error)) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    error = path + ": " + std::strerror(errno);
  }
  std::remove(temporary.c_str());
  return false;
}

bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error) {
  return WriteWholeWith(
      path,
      [&bytes, &path](const std::string& temporary, std::string& why) {
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (f == nullptr) {
          why = path + ": " + std::strerror(errno);
          return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Kept because fclose may overwrite errno.
        const int saved = errno;
        // Buffered bytes may be written only here, so a full disk can first show up in fclose.
        if (std::fclose(f) != 0 || !written) {
          why = path + ": " + std::strerror(written ? errno : saved);
          return false;
        }
        return true;
      },
      error);
}

}  // namespace firedemo::convert
