// Output files written whole or not at all: what every platform shares
// (output_file_posix.cpp and output_file_windows.cpp open and commit them).
#include "files/output_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace firedemo::host {

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string& error) {
  // A file still open from an earlier Open is closed uncommitted, so one object can serve several
  // files in turn. The fields are then reset so that its error and paths do not carry over.
  Abandon();
  name_ = path;
  error_ = 0;
  target_.clear();
  partial_.clear();
  if (path != "-") return OpenNamed(path, error);
  stream_ = TakeStandardOutput();
  if (stream_ == nullptr) error = "standard output: " + std::string(std::strerror(errno));
  return stream_ != nullptr;
}

bool OutputFile::Fail(int error) {
  // The first failure is kept, as later ones often only follow from it. A zero errno becomes EIO
  // because error_ being nonzero is what marks the file as failed.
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

bool OutputFile::Commit(std::string& error, Sync sync) {
  if (stream_ == nullptr) {
    error = name_ + ": not open";
    return false;
  }
  // ferror also catches failed writes a library made through Stream(), which Write and Print never
  // saw. The flush must precede SyncBytes, which reaches only bytes that have left the stream's
  // buffer.
  if (error_ == 0 && (std::fflush(stream_) != 0 || std::ferror(stream_))) Fail(errno);
  // The bytes reach the disk before the name does, so a crash cannot
  // leave the name on a file that is not whole.
  if (error_ == 0 && !partial_.empty() && sync == Sync::kNow) {
    if (const int reason = SyncBytes()) Fail(reason);
  }
  // The stream is closed even after a failure, and closing can itself report a late write error,
  // so it is checked before the rename.
  if (std::fclose(stream_) != 0) Fail(errno);
  stream_ = nullptr;
  // A failed file is never renamed. When streaming, partial_ is empty and there is nothing to
  // move.
  if (error_ == 0 && !partial_.empty()) {
    if (const int reason = Replace(sync)) Fail(reason);
  }
  if (error_ != 0) {
    error = FailureMessage();
    return false;
  }
  return true;
}

void OutputFile::Discard() {
  if (stream_ == nullptr) return;
  // Closed before removal, because Windows does not delete a file held open without delete
  // sharing.
  std::fclose(stream_);
  stream_ = nullptr;
  if (!partial_.empty()) RemovePartial();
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
