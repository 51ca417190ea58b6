// Temporary folders for tests.
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace firedemo::test {

// Makes a uniquely named folder, writes files into it and deletes the tree at the end. The text
// form of Write goes through the byte form.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "firedemo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal is reported there instead of thrown out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
  std::ofstream out(File(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return File(name);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
  return Write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace firedemo::test
