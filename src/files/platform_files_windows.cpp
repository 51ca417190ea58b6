// The data folder's file system calls on Windows, through the wide functions
// so that any folder name works.
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "files/platform_files.h"
#include "files/windows_text.h"

namespace firedemo::host {

// Answers questions about paths on Windows: what a path names, whether two paths name one file,
// and which folders the program, the process and its configuration use. Narrow strings go through
// Wide before a system call, and wide results come back through Utf8; an empty wide string counts
// as a failure. The functions keep no state of their own, but EnterFolder changes the process's
// current folder, which CurrentFolder then reports and relative paths start from.
FileKind KindOf(const std::string& path, bool followLinks) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return FileKind::kMissing;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::kMissing;
  // Tested before the folder bit, because a junction or a link to a folder carries both
  // attributes.
  if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return FileKind::kOther;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kFolder;
  // A device (NUL, CON, COM1) answers to any name in any folder.
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // The attributes were readable, so the path exists; one that cannot be opened still counts as a
  // file, not as missing.
  if (handle == INVALID_HANDLE_VALUE) return FileKind::kRegular;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (type == FILE_TYPE_CHAR) return FileKind::kDevice;
  if (type == FILE_TYPE_PIPE) return FileKind::kFifo;
  return FileKind::kRegular;
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    // A cut-off path returns the full buffer size, so only a smaller n is complete. Otherwise the
    // buffer doubles, 260 to 520 and so on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "" : Utf8(path.substr(0, slash));
}

std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring path(size, L'\0');
  const DWORD n = GetCurrentDirectoryW(size, path.data());
  // The first call counts the terminator, the second does not. A result of size or more means the
  // folder changed to a longer one in between.
  if (n == 0 || n >= size) return "";
  path.resize(n);
  return Utf8(path);
}

// Not relative to the current folder: C:\folder, \\server\share, and \folder
// (the current drive's).
bool IsAbsolutePath(const std::string& path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  // "C:folder" fails the third test: it depends on drive C's own current folder.
  return (!path.empty() && separator(path[0])) || (path.size() >= 3 && path[1] == ':' && separator(path[2]));
}

bool EnterFolder(const std::string& folder) {
  const std::wstring wide = Wide(folder);
  if (!wide.empty() && SetCurrentDirectoryW(wide.c_str())) return true;
  errno = wide.empty() ? EINVAL : ErrnoOf(GetLastError());
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const std::wstring wide = Wide(*paths[i]);
    if (wide.empty()) return false;
    // Asking for no access rights is enough to read the identity, and the backup flag lets folders
    // be opened too.
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const BOOL got = GetFileInformationByHandle(handle, &info[i]);
    CloseHandle(handle);
    if (!got) return false;
  }
  // Volume and file index together identify a file, so hard links and different spellings of one
  // path compare equal.
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

std::string ConfigPath(const std::string& name) {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData == nullptr || !IsAbsolutePath(Utf8(appData))) return "";
  std::string path = Utf8(appData) + "\\" + name;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

}  // namespace firedemo::host
