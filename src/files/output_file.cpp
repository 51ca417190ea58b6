// Output files written whole or not at all: what every platform shares
// (output_file_posix.cpp and output_file_windows.cpp open and commit them).
#include "files/output_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace firedemo::host {

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

bool OutputFile::Write(const void* bytes, size_t size) {
  if (stream_ == nullptr || error_ != 0) return false;
  if (std::fwrite(bytes, 1, size, stream_) != size) return Fail(errno);
  return true;
}

bool OutputFile::Print(const char* format, ...) {
  if (stream_ == nullptr || error_ != 0) return false;
  va_list args;
  va_start(args, format);
  const int written = std::vfprintf(stream_, format, args);
  va_end(args);
  return written >= 0 || Fail(errno);
}

std::FILE* OutputFile::Stream() { return stream_; }

bool OutputFile::Flush() {
  if (stream_ == nullptr || error_ != 0) return false;
  return std::fflush(stream_) == 0 || Fail(errno);
}

std::string OutputFile::LeftBehind() const { return partial_.empty() ? "" : "what was written is kept as " + partial_; }

std::string OutputFile::Abandon() {
  if (stream_ == nullptr) return "";
  std::fclose(stream_);
  stream_ = nullptr;
  return LeftBehind();
}

std::string OutputFile::FailureReason() const {
  return (name_ == "-" ? "standard output" : name_) + ": " + std::strerror(error_ != 0 ? error_ : EIO);
}

std::string OutputFile::FailureMessage() const {
  std::string message = FailureReason();
  const std::string left = LeftBehind();
  if (!left.empty()) message += "; " + left;
  return message;
}

}  // namespace firedemo::host
