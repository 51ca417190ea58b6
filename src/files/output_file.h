// A file a program writes that appears under its name only when whole.
//
// The bytes go to NAME.partial in NAME's folder; Commit flushes them to the
// disk and renames NAME.partial to NAME. A file that is not committed (a
// failed write, a failed run, a crash, a kill) stays NAME.partial, so NAME
// itself is always either whole or what it was before the run. "-" streams
// to standard output, and so does a NAME that is a device, pipe or socket,
// since those cannot be renamed over; nothing is then held back.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace firedemo::host {

// When a committed file's bytes must be on the disk: before its rename, or,
// for many small files, once at the end through SyncFolder.
enum class Sync { kNow, kByCaller };

// Puts every file committed in the folder on the disk; false with a message.
bool SyncFolder(const std::string& folder, std::string& error);

// Makes folder, and the folders above it, when missing; an existing folder
// will do. False with the reason alone (the caller names the folder).
bool MakeFolder(const std::string& folder, std::string& reason);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // without Commit, the file is left as NAME.partial
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file; false with "NAME: reason" when it cannot. For "-",
  // standard output from then on carries this file alone: anything else
  // the program prints there goes to standard error.
  bool Open(const std::string& path, std::string& error);
  bool Write(const void* bytes, size_t size);                                 // false once any write failed
  bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));  // as fprintf
  std::FILE* Stream();  // for a library that writes a FILE*; Commit checks it
  bool Flush();         // lets a streaming writer's lines reach the file now
  // Makes the file whole under its name and closes it; false with a message
  // that also says what was left. Call it only when everything is written.
  bool Commit(std::string& error, Sync sync = Sync::kNow);
  // Closes without committing; returns what that leaves, for a message:
  // "what was written is kept as NAME.partial", or "" for standard output
  // and devices.
  std::string Abandon();
  // Closes and removes what was written: for a run that never began.
  void Discard();

  bool IsOpen() const { return stream_ != nullptr; }  // opened, not yet committed or closed
  bool Failed() const { return error_ != 0; }         // a write or the commit failed
  // "NAME: reason" for the first failed write, and what it leaves.
  std::string FailureMessage() const;
  std::string FailureReason() const;                 // "NAME: reason" alone
  const std::string& Name() const { return name_; }  // as the caller gave it
  // Where the bytes go while it is written: NAME.partial, or NAME when streaming.
  const std::string& WritingPath() const { return partial_.empty() ? name_ : partial_; }

 private:
  bool Fail(int error);
  std::string LeftBehind() const;
  // Each platform's part (output_file_posix.cpp, output_file_windows.cpp).
  static std::FILE* TakeStandardOutput();  // nullptr with errno set
  // A named file: NAME.partial with partial_ and target_ set, or a device
  // written as it goes.
  bool OpenNamed(const std::string& path, std::string& error);
  int SyncBytes();         // the open partial file's bytes on the disk; 0, or errno
  int Replace(Sync sync);  // partial_ moved over target_; 0, or errno
  void RemovePartial();

  std::FILE* stream_ = nullptr;
  std::string name_;     // as given, for messages
  std::string target_;   // the file renamed into place; empty when streaming
  std::string partial_;  // target_ + ".partial"
  int error_ = 0;        // errno of the first failure
};

}  // namespace firedemo::host
