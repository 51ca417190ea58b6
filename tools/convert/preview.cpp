// Previews of a converted file: the demo run headless a few frames with it in place.
#include "preview.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "driver/demo.h"
#include "driver/scene_layout.h"
#include "host/headless.h"
#include "input_file.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo::convert {

bool RenderPreview(const std::string& dataDir, const std::string& fileName, const std::string& bytes, int frames,
                   std::vector<uint8_t>& picture, machine::Dac& dac, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code noTemp;
  const fs::path temp = fs::temp_directory_path(noTemp);  // TMPDIR may name a folder that is not there
  std::string folderName = (temp / "firedemo-preview-XXXXXX").string();
  if (noTemp || mkdtemp(folderName.data()) == nullptr) {
    error = "--preview: cannot make a folder to run the demo in: " +
            (noTemp ? "no folder for temporary files (TMPDIR): " + noTemp.message() : std::strerror(errno));
    return false;
  }
  std::error_code ignored;  // a folder left in the temporary folder harms nothing
  const fs::path folder = folderName;
  bool ok = true;
  std::string unread;
  for (const char* name : scene::kDataFiles) {
    std::string content = bytes;
    // The demo goes on without a file it cannot read; so does its preview.
    if (name != fileName && !ReadPlainFile(dataDir + "/" + name, kMaxPictureBytes, content, unread)) continue;
    std::ofstream out(folder / name, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ok = ok && out.good();
  }
  char cwd[4096];
  if (!ok || getcwd(cwd, sizeof cwd) == nullptr || chdir(folder.c_str()) != 0) {
    error = "--preview: cannot lay out the data files: " + std::string(std::strerror(errno));
    fs::remove_all(folder, ignored);
    return false;
  }

  picture.assign(kVideoMemorySize, 0);
  int64_t shown = 0;
  headless::ResetMachine();
  headless::OnRefresh([&](const uint8_t* videoMemory, const machine::Dac& colours) {
    // Refresh 0 is the cleared start-up frame; refresh n shows loop frame n.
    if (shown++ == frames) {
      std::memcpy(picture.data(), videoMemory, picture.size());
      std::memcpy(dac, colours, sizeof dac);
    }
  });
  headless::EndAfterRetraceStarts(frames + 1);
  RunDemo();
  headless::OnRefresh(nullptr);
  const bool back = chdir(cwd) == 0;
  fs::remove_all(folder, ignored);
  if (!back) {
    error = "--preview: cannot return to " + std::string(cwd);
    return false;
  }
  return true;
}

}  // namespace firedemo::convert
