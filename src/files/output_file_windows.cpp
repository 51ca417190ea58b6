// Output files on Windows: NAME.partial opened through the wide functions,
// so any folder name works, shared for reading only (a second writer is
// refused), and moved over NAME with MoveFileEx once complete.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "files/output_file.h"
#include "files/windows_text.h"

namespace firedemo::host {

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// A stream over a handle; the handle is closed when the stream cannot be made.
std::FILE* StreamOf(HANDLE handle) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) _close(fd);
  return stream;
}

}  // namespace

// Standard output for the file alone, in binary (Windows' text mode would
// turn every 10 into 13 10); the program's other output goes to standard
// error.
std::FILE* OutputFile::TakeStandardOutput() {
  std::fflush(stdout);
  const int data = _dup(_fileno(stdout));
  if (data < 0) return nullptr;
  _dup2(_fileno(stderr), _fileno(stdout));
  _setmode(data, _O_BINARY);
  return _fdopen(data, "wb");
}

bool OutputFile::OpenNamed(const std::string& path, std::string& error) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) {
    error = path + ": " + std::strerror(EINVAL);
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = path + ": " + std::strerror(EISDIR);
    return false;
  }
  // A device or pipe (NUL, \\.\pipe\NAME) is written as it goes.
  HANDLE existing = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      stream_ = StreamOf(existing);
      if (stream_ == nullptr) error = path + ": " + std::strerror(errno);
      return stream_ != nullptr;
    }
    CloseHandle(existing);
  }
  const std::string partial = path + ".partial";
  // Shared for reading only: another run writing the same name is refused
  // rather than mixing its bytes with ours.
  HANDLE handle = CreateFileW(Wide(partial).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD reason = GetLastError();
    error = path + ": " +
            (reason == ERROR_SHARING_VIOLATION ? std::string("another program is writing it")
                                               : std::strerror(ErrnoOf(reason)));
    return false;
  }
  stream_ = StreamOf(handle);
  if (stream_ == nullptr) {
    error = path + ": " + std::strerror(errno);
    DeleteFileW(Wide(partial).c_str());
    return false;
  }
  target_ = path;
  partial_ = partial;
  return true;
}

// Windows offers no way to put a folder's files on the disk at once short
// of the whole volume (for administrators only); each committed file's move
// is written through, and NTFS keeps its journal of them.
bool SyncFolder(const std::string&, std::string&) { return true; }

bool MakeFolder(const std::string& folder, std::string& reason) {
  const std::wstring wide = Wide(folder);
  if (wide.empty()) {
    reason = std::strerror(EINVAL);
    return false;
  }
  // A share's \\server\name is never made: its parts start after it.
  size_t start = 0;
  if (wide.size() > 2 && IsSeparator(wide[0]) && IsSeparator(wide[1])) {
    int separators = 0;
    for (start = 2; start < wide.size() && separators < 2; ++start) separators += IsSeparator(wide[start]);
  }
  for (size_t end = start; end <= wide.size(); ++end) {
    if (end < wide.size() && !IsSeparator(wide[end])) continue;
    const std::wstring part = wide.substr(0, end);
    if (part.empty() || (part.size() == 2 && part[1] == L':') || IsSeparator(part.back())) continue;
    if (!CreateDirectoryW(part.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(part.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = std::strerror(error == ERROR_ALREADY_EXISTS ? ENOTDIR : ErrnoOf(error));
        return false;
      }
    }
  }
  return true;
}

int OutputFile::SyncBytes() {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_)))) ? 0 : ErrnoOf(GetLastError());
}

int OutputFile::Replace(Sync) {
  return MoveFileExW(Wide(partial_).c_str(), Wide(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : ErrnoOf(GetLastError());
}

void OutputFile::RemovePartial() { DeleteFileW(Wide(partial_).c_str()); }

}  // namespace firedemo::host
