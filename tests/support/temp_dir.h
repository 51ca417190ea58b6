// A fresh folder for one test, removed with everything in it afterwards.
#pragma once
#include <string>
#include <vector>

namespace firedemo::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes (or text) to a file in the folder and returns its path.
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

}  // namespace firedemo::test
