// Finding the data folder and checking what it holds.
#include "files/data_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "files/data_check.h"
#include "files/platform_files.h"

#ifndef FIREDEMO_DATA_FROM_BIN
#error "FIREDEMO_DATA_FROM_BIN: the installed data folder relative to the installed programs"
#endif

namespace firedemo::data_folder {

namespace {

using host::FileKind;

// One entry under a data file's name is enough, whatever its kind. Links are not followed, so a
// link whose target is gone counts as kOther and still marks the folder as the one meant.
bool HoldsAny(const std::string& folder) {
  for (const char* name : kFileNames) {
    if (host::KindOf(folder + "/" + name, false) != FileKind::kMissing) return true;
  }
  return false;
}

const char* Kind(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder: return "a folder";
    case FileKind::kFifo: return "a FIFO";
    case FileKind::kDevice: return "a device";
    case FileKind::kSocket: return "a socket";
    default: return "not a regular file";
  }
}

// "cannot be read: REASON" for a data file that is there but cannot be
// opened (no permission, a link that loops); "" when it opens or is missing.
std::string Unreadable(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (f != nullptr) {
    std::fclose(f);
    return "";
  }
  // errno is still the one fopen set, since nothing runs between. ENOENT also covers a link whose
  // target is gone, which therefore counts as missing, while a looping link (ELOOP) or a refused
  // permission gives a message.
  return errno == ENOENT || errno == ENOTDIR ? "" : std::string("cannot be read: ") + std::strerror(errno);
}

}  // namespace

std::string Absolute(const std::string& path) {
  if (path.empty() || path == "-" || host::IsAbsolutePath(path)) return path;
  const std::string cwd = host::CurrentFolder();
  if (cwd.empty()) return path;
  // Printed paths read better without "/./".
  size_t start = 0;
  while (path.compare(start, 2, "./") == 0) start += 2;
  // With /tmp as the current folder, "././a.tga" skips four characters and gives /tmp/a.tga, while
  // "." and "./" both give /tmp. A ".." is kept as it stands.
  const std::string rest = path.substr(start);
  return rest.empty() || rest == "." ? cwd : cwd + "/" + rest;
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
  const std::string program = host::ProgramFolder();
  // When no place holds a data file the current folder stays the choice, so the caller gets a
  // folder it can enter and then reports what is missing.
  std::string chosen = ".";
  if (!program.empty()) {
    // The macro must expand to a string literal, because it is joined to the "/" before it at
    // compile time.
    const std::string installed = program + "/" FIREDEMO_DATA_FROM_BIN;
    // The installed folder is tried before the program's own. Each is added to the list before it
    // is looked at, so the list ends with the folder that was chosen.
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
  // The folder is entered first because the names below are relative to it. A refusal further down
  // returns false with the current folder already changed.
  if (!host::EnterFolder(folder)) {
    error = "data folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  for (const char* name : kFileNames) {
    // The kind is asked before anything is opened, since opening a FIFO for reading would wait for
    // a writer. Links are followed here, so a link to a regular file passes.
    const FileKind kind = host::KindOf(name);
    if (kind == FileKind::kMissing) {
      // A link that loops is there but cannot be read: WarnOfUnusableFiles
      // says so, rather than calling it missing.
      if (Unreadable(name).empty()) missing += (missing.empty() ? "" : ", ") + std::string(name);
    } else if (kind != FileKind::kRegular) {
      error = Absolute(name) + " is " + Kind(kind) + ", not a data file: not reading it";
      return false;
    }
  }
  return true;
}

bool EnterForRun(const char* programName, const std::string& given) {
  std::string searched, error, missing;
  // The choice has to come before Enter: a search from the current folder would mean another place
  // afterwards.
  const std::string folder = Choose(given, &searched);
  if (!Enter(folder, error, missing)) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return false;
  }
  if (missing.empty()) return true;
  // After Enter "." is the chosen folder. If it holds nothing and none was given, the whole search
  // failed and the message lists every place tried; otherwise only the absent files of that one
  // folder are named.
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
    // Opening is tried first because ProblemOfFile says nothing of a file it cannot read. A
    // missing file gets "" from both and so no warning here.
    std::string problem = Unreadable(name);
    if (problem.empty()) problem = data_check::ProblemOfFile(name, name);
#ifdef __EMSCRIPTEN__
    const std::string shown = name;  // the page's files are known by their names
#else
    const std::string shown = Absolute(name);
#endif
    if (!problem.empty()) std::fprintf(stderr, "%s: warning: %s: %s\n", programName, shown.c_str(), problem.c_str());
  }
}

namespace {
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return {".", path};
  // "out/a.tga" gives "out" and "a.tga". For "/a.tga" the slash itself is kept as the folder,
  // since an empty folder would not name the root.
  return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}
}  // namespace

bool NameOneFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  if (a == b || host::SameFile(a, b)) return true;
  // If either path exists and they were not found to be the same file, they are different files.
  // Only when both are missing are the folders compared.
  if (host::KindOf(a) != host::FileKind::kMissing || host::KindOf(b) != host::FileKind::kMissing) return false;
  const auto [folderA, nameA] = FolderAndName(a);
  const auto [folderB, nameB] = FolderAndName(b);
  // The folders are compared as files rather than as text, so "out/a.tga" and "./out/a.tga" match
  // once out exists. If a folder is missing too, the answer is false.
  return nameA == nameB && host::SameFile(folderA, folderB);
}

const char* DataFileNamedBy(const std::string& output) {
  for (const char* name : kFileNames) {
    if (NameOneFile(output, name)) return name;
  }
  return nullptr;
}

}  // namespace firedemo::data_folder
