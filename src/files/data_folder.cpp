// Finding the data folder and checking what it holds.
#include "files/data_folder.h"

#include <sys/stat.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/data_check.h"

#ifndef FIREDEMO_DATA_FROM_BIN
#error "FIREDEMO_DATA_FROM_BIN: the installed data folder relative to the installed programs"
#endif

#ifdef __EMSCRIPTEN__
// Under Node the program is the script Node runs, not Node itself; a page
// has none. The folder's length in bytes, written into folder when it fits.
// clang-format off
EM_JS(int, ScriptFolder, (char* folder, int size), {
  if (typeof process !== 'object' || typeof require !== 'function' || !process.argv[1]) return 0;
  try {
    const path = require('path').dirname(require('fs').realpathSync(process.argv[1]));
    stringToUTF8(path, folder, size);
    return lengthBytesUTF8(path);
  } catch (e) {
    return 0;
  }
});
// clang-format on
#endif

namespace firedemo::data_folder {

namespace {

bool HoldsAny(const std::string& folder) {
  for (const char* name : kFileNames) {
    struct stat info;
    if (lstat((folder + "/" + name).c_str(), &info) == 0) return true;
  }
  return false;
}

std::string ProgramFolder() {
  char path[4096];
#ifdef __EMSCRIPTEN__
  const int n = ScriptFolder(path, sizeof path);
  return n > 0 && n < static_cast<int>(sizeof path) ? path : "";
#else
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return "";
  *slash = '\0';
  return path;
#endif
}

const char* Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string Absolute(const std::string& path) {
  if (path.empty() || path == "-" || path[0] == '/') return path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  // Printed paths read better without "/./".
  size_t start = 0;
  while (path.compare(start, 2, "./") == 0) start += 2;
  const std::string rest = path.substr(start);
  return rest.empty() || rest == "." ? std::string(cwd) : std::string(cwd) + "/" + rest;
}

std::string Choose(const std::string& given, std::string* searched) {
  if (!given.empty()) {
    if (searched != nullptr) *searched = given;
    return given;
  }
  std::string tried = "the current folder";
  if (HoldsAny(".")) {
    if (searched != nullptr) *searched = tried;
    return ".";
  }
  const std::string program = ProgramFolder();
  std::string chosen = ".";
  if (!program.empty()) {
    const std::string installed = program + "/" FIREDEMO_DATA_FROM_BIN;
    for (const std::string& folder : {installed, program}) {
      tried += ", " + folder;
      if (HoldsAny(folder)) {
        chosen = folder;
        break;
      }
    }
  }
  if (searched != nullptr) *searched = tried;
  return chosen;
}

bool Enter(const std::string& folder, std::string& error, std::string& missing) {
  missing.clear();
  if (chdir(folder.c_str()) != 0) {
    error = "data folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  for (const char* name : kFileNames) {
    struct stat info;
    if (stat(name, &info) != 0) {
      // A link that leads nowhere is missing; one that loops, or a file that
      // cannot be reached, is there but unreadable (data_check says so).
      if (errno == ENOENT || errno == ENOTDIR) missing += (missing.empty() ? "" : ", ") + std::string(name);
    } else if (!S_ISREG(info.st_mode)) {
      error = Absolute(name) + " is " + Kind(info.st_mode) + ", not a data file: not reading it";
      return false;
    }
  }
  return true;
}

bool EnterForRun(const char* programName, const std::string& given) {
  std::string searched, error, missing;
  const std::string folder = Choose(given, &searched);
  if (!Enter(folder, error, missing)) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return false;
  }
  if (missing.empty()) return true;
  if (given.empty() && !HoldsAny(".")) {
    std::fprintf(stderr, "%s: no data files (%s) in %s; give their folder with --data DIR\n", programName,
                 missing.c_str(), searched.c_str());
  } else {
    std::fprintf(stderr, "%s: missing from the data folder %s: %s\n", programName, Absolute(".").c_str(),
                 missing.c_str());
  }
  return true;
}

void WarnOfUnusableFiles(const char* programName) {
  for (const char* name : kFileNames) {
    const std::string problem = data_check::Problem(name);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: warning: %s: %s\n", programName, Absolute(name).c_str(), problem.c_str());
    }
  }
}

}  // namespace firedemo::data_folder
