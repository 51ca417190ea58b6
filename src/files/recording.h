// Recordings: the keys a session's key checks read, by picture number, as
// a small text file that replays the session exactly (docs/RECORDING.md).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "pc/machine.h"

namespace firedemo::recording {

constexpr const char* kFirstLine = "firedemo-recording 1";
constexpr size_t kLongestLine = 1024;           // characters, without the line end
constexpr size_t kLargestFile = 64 << 20;       // bytes
constexpr int64_t kLastPicture = 999999999999;  // 450 years of pictures
// Pictures in a day at 70.086 a second, each 449 lines of 32000000 / 1007 ns.
constexpr int64_t kPicturesPerDay =
    86400LL * 1000000000 * machine::kLineNsDenominator / (machine::kLinesPerFrame * machine::kLineNsNumerator);

struct DataFile {
  std::string name;
  std::string sha256;  // 64 lower-case hex digits, or "missing"
};

struct Recording {
  std::string program;         // "firedemo 1.0.0", empty when not given
  std::vector<DataFile> data;  // the data files it was made with
  std::vector<machine::PictureKey> keys;
};

// Reads the text of a recording; on a malformed one, false with
// "NAME:LINE: what is wrong" in error.
bool Parse(const std::string& text, const std::string& name, Recording& recording, std::string& error);
// Reads a file ("-" for standard input) and parses it; false with a message.
bool Load(const std::string& path, Recording& recording, std::string& error);

// The data files the demo reads from the current folder, with their hashes.
std::vector<DataFile> DataFilesInUse();
// "" when the recording was made with these data files (or names none),
// else one line saying which differ.
std::string DataMismatch(const Recording& recording, const std::vector<DataFile>& inUse);

// For a program that has entered its data folder: warns once on standard
// error ("PROGRAM: warning: NAME: ...") when the recording was made with
// other data files, and queues its keys for the key checks. With
// endAfterLastKey, a recording that holds no Escape gets one after its last
// key, so the run ends there.
void StartReplay(const Recording& recording, const std::string& name, const char* program, bool endAfterLastKey);
// What --record writes: the program ("firedemo 1.0.0"), the data files in
// the current folder and every key read so far.
Recording SessionSoFar(const std::string& program);

// The whole file: header, one line per key, then `# ` and the ending (where
// and how the run ended).
std::string Format(const Recording& recording, const std::string& ending);
// Writes the file whole (host/output_file.h); "-" writes to standard
// output. False with a message that says what was left.
bool Save(const std::string& path, const std::string& text, std::string& error);

// A session's recording written as it goes: the header at Start, the keys
// read so far at each Update (flushed, so that NAME.partial holds them all
// if the process is ended at once), the ending at Finish, which makes the
// file whole under its name. Only whole files appear under NAME.
class Recorder {
 public:
  bool Start(const std::string& path, const std::string& program, std::string& error);
  // True the first time it finds that a write failed (the header's too):
  // the message says why and what is left.
  bool Update(std::string& error);
  // ending: where and how the run ended, for the last line's comment.
  bool Finish(const std::string& ending, std::string& error);
  // For a session that never began: removes NAME.partial, replaces nothing.
  void Discard() { file_.Discard(); }
  bool Active() const { return file_.IsOpen(); }

 private:
  host::OutputFile file_;
  size_t written_ = 0;
  bool failureSaid_ = false;
};

}  // namespace firedemo::recording
