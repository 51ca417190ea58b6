// Reading a plain file whole, with the reason when it cannot be read.
#include "input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace firedemo::convert {

bool ReadPlainFile(const std::string& path, std::string& bytes, std::string& error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a plain file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot be read: " + std::string(std::strerror(errno));
    return false;
  }
  bytes = s.str();
  return true;
}

}  // namespace firedemo::convert
