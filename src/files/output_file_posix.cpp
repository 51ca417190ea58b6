// Output files on Linux and the other POSIX systems: opened as NAME.partial under a lock, renamed into place
// once complete.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/output_file.h"

namespace firedemo::host {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file never takes the place of a closed standard stream, where the
// program's own messages would be written into it.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int reason = errno;
  close(fd);
  errno = reason;
  return moved;
}

}  // namespace

// Standard output for the file alone; the rest of the program's output goes
// to standard error (nowhere when that is closed), so it cannot mix with the
// data.
std::FILE* OutputFile::TakeStandardOutput() {
  std::fflush(stdout);
  const int data = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (data < 0) return nullptr;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(nowhere, STDOUT_FILENO);
    close(nowhere);
  }
  return fdopen(data, "wb");
}

bool OutputFile::OpenNamed(const std::string& path, std::string& error) {
  // A link is followed: the file it names is the one replaced.
  std::string target = path;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    error = path + ": " + std::strerror(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // A pipe to an encoder, /dev/null, a terminal: written as it goes.
    const int fd = AboveStandardStreams(open(target.c_str(), O_WRONLY | O_CLOEXEC));
    stream_ = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (stream_ == nullptr) {
      error = path + ": " + std::strerror(errno);
      if (fd >= 0) close(fd);
    }
    return stream_ != nullptr;
  }
  const std::string partial = target + ".partial";
  const int fd = AboveStandardStreams(open(partial.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // Another run writing the same name would mix its bytes with ours.
  struct stat own;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || ftruncate(fd, 0) != 0) {
    const int reason = errno;
    error =
        path + ": " + (reason == EWOULDBLOCK ? std::string("another program is writing it") : std::strerror(reason));
    close(fd);
    return false;
  }
  if (exists) fchmod(fd, info.st_mode & 07777);  // a replaced file keeps its permissions
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error = path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  target_ = target;
  partial_ = partial;
  return true;
}

bool SyncFolder(const std::string& folder, std::string& error) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef __EMSCRIPTEN__
  sync();  // its C library has no syncfs
  if (fd < 0) {
#else
  if (fd < 0 || syncfs(fd) != 0) {
#endif
    error = folder + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  return true;
}

bool MakeFolder(const std::string& folder, std::string& reason) {
  size_t slash = 0;
  do {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0) {
      const int error = errno;
      struct stat info;
      if (stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = std::strerror(error == EEXIST ? ENOTDIR : error);
        return false;
      }
    }
  } while (slash != std::string::npos);
  return true;
}

int OutputFile::SyncBytes() { return fsync(fileno(stream_)) != 0 && errno != EINVAL ? errno : 0; }

int OutputFile::Replace(Sync sync) {
  if (rename(partial_.c_str(), target_.c_str()) != 0) return errno;
  if (sync == Sync::kNow) {
    const int folder = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);  // the rename itself; some file systems cannot, which loses nothing
      close(folder);
    }
  }
  return 0;
}

void OutputFile::RemovePartial() { unlink(partial_.c_str()); }

}  // namespace firedemo::host
