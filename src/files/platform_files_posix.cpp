// The data folder's file system calls on Linux, the other POSIX systems and
// Emscripten.
#include <sys/stat.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "files/platform_files.h"

#ifdef __EMSCRIPTEN__
// Under Node the program is the script Node runs, not Node itself; a page
// has none. The folder's length in bytes, written into folder when it fits.
// clang-format off
EM_JS(int, ScriptFolder, (char* folder, int size), {
  if (typeof process !== 'object' || typeof require !== 'function' || !process.argv[1]) return 0;
  try {
    // Links in the script's path are resolved first, so a script started through a link is still
    // found in its real folder.
    const path = require('path').dirname(require('fs').realpathSync(process.argv[1]));
    stringToUTF8(path, folder, size);
    // stringToUTF8 cuts the text to fit size, terminator included, so the full length is returned
    // for the caller to notice a cut.
    return lengthBytesUTF8(path);
  } catch (e) {
    return 0;
  }
});
// clang-format on
#endif

namespace firedemo::host {

FileKind KindOf(const std::string& path, bool followLinks) {
  struct stat info;
  // Any failure of the call counts as missing, including a folder on the way that may not be
  // searched. Callers that need the difference have to try opening the file.
  if ((followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) return FileKind::kMissing;
  if (S_ISREG(info.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
  if (S_ISFIFO(info.st_mode)) return FileKind::kFifo;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileKind::kDevice;
  if (S_ISSOCK(info.st_mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

std::string ProgramFolder() {
  char path[4096];
#ifdef __EMSCRIPTEN__
  const int n = ScriptFolder(path, sizeof path);
  // The length leaves out the terminator, so at most 4095 bytes fit in the 4096. Zero means the
  // folder is unknown.
  return n > 0 && n < static_cast<int>(sizeof path) ? path : "";
#else
  // readlink adds no terminator, so one byte is held back for it. Where /proc is not there the
  // call fails and the folder is unknown.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  // Cutting at the last slash turns /usr/bin/demo into /usr/bin.
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return "";
  *slash = '\0';
  return path;
#endif
}

std::string CurrentFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) == nullptr ? "" : cwd;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool EnterFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  // Inode numbers are unique only within one file system, so the device has to match as well.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string ConfigPath(const std::string& name) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value is passed over as if it were unset, and HOME is tried next. The
  // path is only put together here; no folder is made.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/" + name;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/" + name;
  return "";
}

}  // namespace firedemo::host
