// Where the demo's data files come from. The demo opens them by their plain
// names, so a program enters the data folder (makes it the current folder)
// before the run, after making its own paths absolute.
#pragma once
#include <string>

#include "driver/scene_layout.h"

namespace firedemo::data_folder {

// The scene's data files (driver/scene_layout.h).
constexpr int kFileCount = scene::kDataFileCount;
inline constexpr const auto& kFileNames = scene::kDataFiles;

// The folder to read from: `given` (--data) when not empty; otherwise the
// current folder when it holds any data file, otherwise the installed data
// folder found from the program's own place (next to it in a build folder,
// ../share/firedemo from an installed bin/). `searched` tells the folders
// looked at, for messages.
std::string Choose(const std::string& given, std::string* searched);

// Makes folder the current folder. False with a message when it cannot, or
// when a data file there is not a regular file (a FIFO or device would block
// or feed the loaders; such a file is refused before the run). Files that
// are missing are named in `missing` ("" when all are there): the demo then
// runs as it does without them.
bool Enter(const std::string& folder, std::string& error, std::string& missing);

// Choose and Enter for a program about to run, with its messages on
// standard error ("NAME: ..."). False when the run must not start.
bool EnterForRun(const char* programName, const std::string& given);

// Warns on standard error of each data file in the current folder that the
// demo would drop (unreadable, empty, cut short, not its format), saying
// what is wrong. It reads the files, so a window calls it once it answers
// its close button and signals: a slow mount then holds nothing up.
void WarnOfUnusableFiles(const char* programName);

// path made absolute against the current folder ("" and "-" stay as they are).
std::string Absolute(const std::string& path);

// True when writing a and writing b would write one file: they are one file
// (through links or another spelling of the path), or, not there yet, one
// name in one folder.
bool NameOneFile(const std::string& a, const std::string& b);
// For a program in its data folder: the data file that writing output would
// replace, or nullptr.
const char* DataFileNamedBy(const std::string& output);

}  // namespace firedemo::data_folder
