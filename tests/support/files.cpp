// Reading files whole and making data folders for tests.
#include "files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "driver/scene_layout.h"

namespace firedemo::test {

// Fills a test folder by copying the scene's files one by one from a fixed folder in the source
// tree, then overwrites or drops the ones a test names. Contents pass through ReadFile, so an
// absent source file arrives as an empty one.
const char* const kSceneDataDir = FIREDEMO_SOURCE_DIR "/tests/driver/scene_data";

std::string SceneDataFile(const std::string& name) { return std::string(kSceneDataDir) + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

void MakeDataFolder(const TempDir& folder, const ReplacedFiles& replaced) {
  for (const char* name : scene::kDataFiles) folder.Write(name, ReadBytes(SceneDataFile(name)));
  for (const auto& [name, bytes] : replaced) {
    // Goes first for both cases: a nullopt entry ends here with the file gone.
    unlink(folder.File(name).c_str());
    if (bytes) folder.Write(name, *bytes);
  }
}

}  // namespace firedemo::test
