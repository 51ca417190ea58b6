// Reading a plain file whole, with the reason when it cannot be read.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace firedemo::convert {

namespace {

std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", bytes / (1 << 20));
  return text;
}

// The open file, or -1 with the reason.
int OpenPlainFile(const std::string& path, size_t limit, size_t& size, std::string& error) {
  // The checks below use fstat on this descriptor, not on the path, so they describe the very file
  // that is later read. O_NOCTTY keeps a terminal named as input from becoming the controlling
  // one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    // Taken before close, which may change errno.
    error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a plain file";
    close(fd);
    return -1;
  }
  // A file of exactly limit bytes passes. The widest unsigned type keeps a huge size from being
  // cut before the comparison.
  if (static_cast<uintmax_t>(info.st_size) > limit) {
    error = "larger (" + Megabytes(static_cast<double>(info.st_size)) + ") than the " +
            Megabytes(static_cast<double>(limit)) + " firedemo-convert reads";
    close(fd);
    return -1;
  }
  size = static_cast<size_t>(info.st_size);
  return fd;
}

}  // namespace

bool PlainFileThere(const std::string& path, size_t limit, std::string& error) {
  size_t size = 0;
  const int fd = OpenPlainFile(path, limit, size, error);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

bool ReadPlainFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  size_t size = 0;
  const int fd = OpenPlainFile(path, limit, size, error);
  if (fd < 0) return false;
  // The size is fixed here: bytes added to the file later are not read, and an empty file skips
  // the loop and succeeds.
  bytes.assign(size, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    // A read may give less than asked: with 4 of 10 bytes got, the next asks for 6 at offset 4.
    const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero here means the end came before the expected size. On this failure bytes keeps its full
    // length, zero-filled past got.
    if (n <= 0) {
      error = "cannot be read: " + std::string(n < 0 ? std::strerror(errno) : "it became shorter while being read");
      close(fd);
      return false;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return a == b;
  struct stat first, second;
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    // Inode numbers are unique only within one device, so both must match.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  // One not there yet: the same place once links and "." are resolved.
  std::error_code error;
  const std::filesystem::path one = std::filesystem::weakly_canonical(a, error);
  // The first error is tested before the second call overwrites it.
  return !error && one == std::filesystem::weakly_canonical(b, error) && !error;
}

}  // namespace firedemo::convert
