// Files for tests: reading them whole, and folders of the demo's data files
// made from the fixed copy in tests/driver/scene_data.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace firedemo::test {

// The fixed copy of the data files the demo's own frames are checked with
// (the generator's output at one time, kept so the hashes do not move).
extern const char* const kSceneDataDir;
std::string SceneDataFile(const std::string& name);

std::string ReadFile(const std::string& path);  // empty when unreadable
std::vector<unsigned char> ReadBytes(const std::string& path);

// Files of a data folder that differ from the fixed copy: new contents, or
// nullopt for a file left out.
using ReplacedFiles = std::vector<std::pair<std::string, std::optional<std::vector<unsigned char>>>>;
// Fills the folder with the scene's data files from the fixed copy, then
// replaces or removes those named.
void MakeDataFolder(const TempDir& folder, const ReplacedFiles& replaced = {});

}  // namespace firedemo::test
