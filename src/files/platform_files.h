// What the data folder needs of the file system, one implementation per
// platform (platform_files_posix.cpp, platform_files_windows.cpp). Paths are
// UTF-8.
#pragma once
#include <string>

namespace firedemo::host {

enum class FileKind { kMissing, kRegular, kFolder, kFifo, kDevice, kSocket, kOther };

// What path is; a link counts as what it names (kMissing when that is gone)
// unless followLinks is false, when a link is kOther.
FileKind KindOf(const std::string& path, bool followLinks = true);
// The folder holding the running program, "" when it cannot be told.
std::string ProgramFolder();
// The current folder, "" when it cannot be told.
std::string CurrentFolder();
// True for a path that does not depend on the current folder.
bool IsAbsolutePath(const std::string& path);
// Makes folder the current folder; false with errno set.
bool EnterFolder(const std::string& folder);
// True when both paths are there and are one file (links followed).
bool SameFile(const std::string& a, const std::string& b);
// The path of name ("firedemo/settings") in the user's folder for settings:
// $XDG_CONFIG_HOME, else ~/.config, where these are absolute (POSIX);
// %APPDATA% with Windows' separators (Windows). "" when there is none.
std::string ConfigPath(const std::string& name);

}  // namespace firedemo::host
