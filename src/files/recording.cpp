// Recordings of sessions: their text format read and written.
#include "files/recording.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "files/data_folder.h"
#include "files/output_file.h"
#include "files/sha256.h"
#include "pc/keys.h"

namespace firedemo::recording {

namespace {

// Reads and writes session recordings as lines of text, and connects them to the machine's replay
// queue and key log. Load gathers the bytes for Parse, which splits each line into words and hands
// them to ReadHeader or ReadKey; the first key line ends the header. Header and KeyLine produce
// the same format for both Format and Recorder. A Recorder must be started before Update or Finish
// has an effect, and its written_ counts the logged keys already in the file.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A carriage return separates words too, so that a stray one at a line's
// end cannot end up inside a word that is written back without it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    // Trailing spaces would otherwise add an empty word. Parse relies on words never being empty
    // when it looks at words[0][0].
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A decimal number of digits only, at most `largest`.
bool ReadNumber(const std::string& word, int64_t largest, int64_t& value) {
  if (word.empty() || !IsDigit(word[0])) return false;  // from_chars would take a minus
  const char* end = word.data() + word.size();
  const auto [stop, failed] = std::from_chars(word.data(), end, value);
  // Reaching the end refuses "12a", and a number too big for 64 bits fails in from_chars, so it is
  // refused like one above `largest`.
  return failed == std::errc() && stop == end && value <= largest;
}

// A word of the file as a message shows it: control bytes made visible, a
// long word cut short.
std::string Shown(const std::string& word) {
  constexpr size_t kLongest = 40;
  std::string shown;
  for (size_t i = 0; i < word.size() && i < kLongest; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    // Bytes from 128 up pass unchanged, so UTF-8 text stays readable in the message.
    shown += c < 32 || c == 127 ? '?' : word[i];
  }
  return word.size() > kLongest ? shown + "..." : shown;
}

bool AllDigits(const std::string& word) {
  for (char c : word) {
    if (!IsDigit(c)) return false;
  }
  return !word.empty();
}

bool IsHash(const std::string& word) {
  if (word == "missing") return true;
  // Upper-case digits are refused because DataMismatch compares hashes as plain strings.
  if (word.size() != 64) return false;
  for (char c : word) {
    if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

// One header line of ours; "" when it is well formed, else what is wrong.
std::string ReadHeader(const std::vector<std::string>& words, Recording& recording) {
  if (words[0] == "data") {
    if (words.size() != 3 || !IsHash(words[2])) return "'data' needs a file name and its SHA-256 (or 'missing')";
    recording.data.push_back({words[1], words[2]});
  } else if (words[0] == "program") {
    if (words.size() < 2) return "'program' needs the program's name and version";
    // A second program line replaces the first, whereas data lines add up. The words are joined by
    // single spaces, however they were spaced in the file.
    recording.program.clear();
    for (size_t i = 1; i < words.size(); ++i) recording.program += (i > 1 ? " " : "") + words[i];
  }
  return "";  // other header lines are another writer's own, and kept out of the way
}

std::string ReadKey(const std::vector<std::string>& words, Recording& recording) {
  if (words.size() != 2) return "a key line is 'FRAME CODE', two numbers";
  int64_t frame = 0, code = 0;
  // Checked apart from ReadNumber so that the two messages differ: "12x" is not a number, while
  // 1000000000000 is one but too large.
  if (!AllDigits(words[0])) return "FRAME '" + Shown(words[0]) + "' is not a number";
  if (!ReadNumber(words[0], kLastPicture, frame))
    return "FRAME " + Shown(words[0]) + " is larger than " + std::to_string(kLastPicture);
  if (!AllDigits(words[1])) return "CODE '" + Shown(words[1]) + "' is not a number";
  if (!ReadNumber(words[1], 255, code)) return "CODE " + Shown(words[1]) + " is not in 0..255";
  // Equal frames are allowed, since several keys can be read during one picture. The rising order
  // is what lets StartReplay take keys.back() as the latest key.
  if (!recording.keys.empty() && frame < recording.keys.back().picture) {
    return "FRAME " + Shown(words[0]) + " is before the previous line's " +
           std::to_string(recording.keys.back().picture);
  }
  recording.keys.push_back({frame, static_cast<uint8_t>(code)});
  return "";
}

}  // namespace

bool Parse(const std::string& text, const std::string& name, Recording& recording, std::string& error) {
  // Nothing of an earlier recording survives. After a failure the object holds whatever was read
  // before the bad line.
  recording = Recording{};
  size_t lineNumber = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  // A byte-order mark, as some Windows editors write at the start of UTF-8 text.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  if (pos == text.size()) {
    lineNumber = 1;
    return fail(std::string("empty file; a recording begins with '") + kFirstLine + "'");
  }
  while (pos < text.size()) {
    ++lineNumber;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // Refuses an overlong line before copying it. The extra one leaves room for a carriage return:
    // 1025 bytes pass here, and pass the second check only if the last was that return.
    if (end - pos > kLongestLine + 1) return fail("line longer than " + std::to_string(kLongestLine) + " characters");
    std::string line = text.substr(pos, end - pos);
    // Without a final newline this lands one past the end, which still stops the loop.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // written on Windows
    if (line.size() > kLongestLine) return fail("line longer than " + std::to_string(kLongestLine) + " characters");
    if (line.find('\0') != std::string::npos) return fail("a NUL byte; a recording is text");
    if (lineNumber == 1) {
      // Compared exactly, so even a trailing space makes the file no recording.
      if (line != kFirstLine) {
        return fail(std::string("not a recording: the first line must be '") + kFirstLine + "'");
      }
      continue;
    }
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    std::string wrong;
    const char first = words[0][0];
    // A signed number goes to ReadKey to be refused. Treated as a header, "-5 30" before the first
    // key would be passed over silently as another writer's line.
    if (IsDigit(first) || ((first == '-' || first == '+') && words[0].size() > 1 && IsDigit(words[0][1]))) {
      wrong = ReadKey(words, recording);
    } else if (!recording.keys.empty()) {
      wrong = "'" + Shown(words[0]) + "' is not a number (header lines come before the keys)";
    } else {
      wrong = ReadHeader(words, recording);
    }
    if (!wrong.empty()) return fail(wrong);
  }
  return true;
}

bool Load(const std::string& path, Recording& recording, std::string& error) {
  const bool standardInput = path == "-";
  std::FILE* f = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[1 << 14];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= kLargestFile) text.append(buffer, n);
  // Taken before fclose, which may change errno. Standard input is left open, as it was not opened
  // here.
  const int readError = std::ferror(f) ? errno : 0;
  if (!standardInput) std::fclose(f);
  if (readError != 0) {
    error = path + ": " + std::strerror(readError);
    return false;
  }
  // The loop stops reading into the text once it passes the limit, so an endless input costs at
  // most 64 MiB and one 16 KiB buffer.
  if (text.size() > kLargestFile) {
    error = path + ": larger than " + std::to_string(kLargestFile >> 20) + " MiB; not a recording";
    return false;
  }
  return Parse(text, path, recording, error);
}

std::vector<DataFile> DataFilesInUse() {
  std::vector<DataFile> files;
  for (const char* name : data_folder::kFileNames) {
    std::string hash;
    // A file that cannot be hashed is recorded by this word, so a recording made without it
    // matches a replay without it.
    if (!HashFile(name, hash)) hash = "missing";
    files.push_back({name, hash});
  }
  return files;
}

std::string DataMismatch(const Recording& recording, const std::vector<DataFile>& inUse) {
  std::string differing;
  for (const DataFile& recorded : recording.data) {
    for (const DataFile& used : inUse) {
      // Only names on both sides are compared; a file listed on one side alone raises no warning.
      if (used.name == recorded.name && used.sha256 != recorded.sha256) {
        differing += (differing.empty() ? "" : ", ") + used.name;
      }
    }
  }
  if (differing.empty()) return "";
  return "the recording was made with other data files (" + differing + "); its pictures may differ";
}

std::string Header(const Recording& recording) {
  std::string text = std::string(kFirstLine) + "\n";
  // Left out when empty, because ReadHeader refuses a program line with nothing after the word.
  if (!recording.program.empty()) text += "program " + recording.program + "\n";
  for (const DataFile& file : recording.data) text += "data " + file.name + " " + file.sha256 + "\n";
  return text;
}

std::string KeyLine(const machine::PictureKey& key) {
  return std::to_string(key.picture) + " " + std::to_string(key.code) + "\n";
}

std::string Format(const Recording& recording, const std::string& ending) {
  std::string text = Header(recording);
  for (const machine::PictureKey& key : recording.keys) text += KeyLine(key);
  // The leading # makes the ending a comment that Parse skips.
  if (!ending.empty()) text += "# " + ending + "\n";
  return text;
}

void StartReplay(const Recording& recording, const std::string& name, const char* program, bool endAfterLastKey) {
  const std::string mismatch = DataMismatch(recording, DataFilesInUse());
  if (!mismatch.empty()) std::fprintf(stderr, "%s: warning: %s: %s\n", program, name.c_str(), mismatch.c_str());
  // A last key absurdly far on would keep a real-time replay going for years.
  const int64_t last = recording.keys.empty() ? 0 : recording.keys.back().picture;
  // A day is about 6.06 million pictures, so a last key at 12.11 million is reported as 2.0 days.
  // This only warns; the keys are queued all the same.
  if (last > kPicturesPerDay) {
    std::fprintf(stderr,
                 "%s: warning: %s: its last key comes after picture %lld, %.1f days of pictures from the start\n",
                 program, name.c_str(), static_cast<long long>(last), static_cast<double>(last) / kPicturesPerDay);
  }
  bool escape = false;
  for (const machine::PictureKey& key : recording.keys) {
    machine::QueueReplayKey(key);
    escape = escape || key.code == kKeyEscape;
  }
  if (endAfterLastKey && !escape) {
    // The added Escape shares the last key's picture and is queued after it, so the rising order
    // holds. A recording without keys gets it at picture 0.
    machine::QueueReplayKey({recording.keys.empty() ? 0 : recording.keys.back().picture, kKeyEscape});
  }
}

Recording SessionSoFar(const std::string& program) {
  Recording session;
  session.program = program;
  session.data = DataFilesInUse();
  session.keys = machine::KeysRead();
  return session;
}

bool Save(const std::string& path, const std::string& text, std::string& error) {
  host::OutputFile file;
  if (!file.Open(path, error)) return false;
  file.Write(text.data(), text.size());
  return file.Commit(error);
}

bool Recorder::Start(const std::string& path, const std::string& program, std::string& error) {
  // Opened before logging is switched on, so a failed start leaves the key log's setting alone.
  if (!file_.Open(path, error)) return false;
  machine::LogKeysRead(true);
  // Header leaves the session's keys out. With written_ at 0, the first Update writes those
  // already logged, so they appear once.
  const std::string header = Header(SessionSoFar(program));
  file_.Write(header.data(), header.size());
  written_ = 0;
  file_.Flush();  // a failure is said at the first Update
  return true;
}

bool Recorder::Update(std::string& error) {
  if (!file_.IsOpen()) return false;
  const std::vector<machine::PictureKey>& keys = machine::KeysRead();
  // Only new keys cause a write and a flush. With written_ at 3 and five keys logged, the lines
  // for indices 3 and 4 are added.
  if (written_ != keys.size()) {
    for (; written_ < keys.size(); ++written_) {
      const std::string line = KeyLine(keys[written_]);
      file_.Write(line.data(), line.size());
    }
    file_.Flush();
  }
  // Reached even without new keys, so a failed header is noticed too. False means nothing new to
  // report, not that the writes worked.
  if (!file_.Failed() || failureSaid_) return false;
  failureSaid_ = true;
  error = file_.FailureMessage();
  return true;
}

bool Recorder::Finish(const std::string& ending, std::string& error) {
  // Finishing a recorder that is not open counts as success.
  if (!file_.IsOpen()) return true;
  std::string failed;  // Commit says it
  // Writes the keys read since the last Update, so that the ending stays the last line.
  Update(failed);
  const std::string line = "# " + ending + "\n";
  file_.Write(line.data(), line.size());
  return file_.Commit(error);
}

}  // namespace firedemo::recording
