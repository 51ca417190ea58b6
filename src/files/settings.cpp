// The window's settings file: its lines read and written.
#include "files/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "files/output_file.h"
#include "files/platform_files.h"

namespace firedemo::settings {

namespace {

// The window's sizes the command line takes (--window).
constexpr int kSmallestWidth = 320, kSmallestHeight = 200, kLargest = 8192;
// A file larger than this is no settings file.
constexpr long kLargestFile = 1 << 16;

// Two whole numbers joined by separator, each within lo..hi; no signs but
// a leading '-' where lo is negative.
bool Pair(const std::string& text, char separator, int lo, int hi, int& a, int& b) {
  // Splits at the first separator. In "1x2x3" the second part is "2x3", which fails because the
  // number stops before the end.
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  const auto number = [lo, hi](const std::string& part, int& n) {
    if (part.empty() || part[0] == '+') return false;
    const char* end = part.data() + part.size();
    const auto [stop, failed] = std::from_chars(part.data(), end, n);
    // A number outside lo..hi has already been stored in n, so a refused pair can leave a or b
    // changed. Parse copes by filling a local copy.
    return failed == std::errc() && stop == end && n >= lo && n <= hi;
  };
  return number(text.substr(0, at), a) && number(text.substr(at + 1), b);
}

bool OneOf(const std::string& value, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (value == word) return true;
  return false;
}

// One known key's value into s; false with what is wrong, or true with
// known false for a key passed over.
bool Take(const std::string& key, const std::string& value, Settings& s, bool& known, std::string& error) {
  known = true;
  if (key == "window") {
    // Pair has one range for both numbers, so the differing minimums are checked afterwards:
    // 320x199 passes Pair and fails here.
    if (Pair(value, 'x', 1, kLargest, s.width, s.height) && s.width >= kSmallestWidth && s.height >= kSmallestHeight)
      return true;
    error = "'" + value + "' is not a size WIDTHxHEIGHT from 320x200 to 8192x8192";
  } else if (key == "place") {
    // The range is -32768 to 32768; negative places occur on a desktop with a screen left of or
    // above the main one. The assignment also yields the true that is returned.
    if (Pair(value, ',', -kLargest * 4, kLargest * 4, s.x, s.y)) return s.placed = true;
    error = "'" + value + "' is not a place X,Y";
  } else if (key == "fullscreen" || key == "maximized") {
    if (value == "yes" || value == "no") {
      (key == "fullscreen" ? s.fullscreen : s.maximized) = value == "yes";
      return true;
    }
    error = "'" + value + "' is neither yes nor no";
  } else if (key == "look") {
    if (OneOf(value, {"crisp", "crt"})) {
      s.look = value;
      return true;
    }
    error = "'" + value + "' is neither crisp nor crt";
  } else if (key == "sync") {
    if (OneOf(value, {"auto", "exact", "every", "blend"})) {
      s.sync = value;
      return true;
    }
    error = "'" + value + "' is none of auto, exact, every, blend";
  } else {
    known = false;
    return true;
  }
  // The branches above set only the complaint about the value; the key is put in front here, as in
  // "look 'x' is neither crisp nor crt".
  error = key + " " + error;
  return false;
}

}  // namespace

std::string Path() { return host::ConfigPath("firedemo/settings"); }

bool Parse(const std::string& text, Settings& settings, std::string& error) {
  // Lines fill this copy, which starts from the defaults. The caller's settings are replaced as a
  // whole at the end, so a bad line leaves them untouched.
  Settings s;
  size_t start = 0;
  // Counted in the loop header so that blank and comment lines, which continue early, still count
  // towards the number in the message.
  for (int line = 1; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string content = text.substr(start, end - start);
    start = end + 1;
    if (!content.empty() && content.back() == '\r') content.pop_back();
    const size_t first = content.find_first_not_of(" \t");
    if (first == std::string::npos || content[first] == '#') continue;
    const size_t keyEnd = content.find_first_of(" \t", first);
    const std::string key = content.substr(first, keyEnd == std::string::npos ? std::string::npos : keyEnd - first);
    const size_t valueStart =
        keyEnd == std::string::npos ? std::string::npos : content.find_first_not_of(" \t", keyEnd);
    // A key standing alone gets an empty value, which Take refuses for the keys it knows. "window
    // 1280x960 " gives "window" and, once trimmed below, "1280x960".
    std::string value = valueStart == std::string::npos ? "" : content.substr(valueStart);
    // For an empty value the search returns npos, and adding one wraps to 0, so the erase is
    // harmless.
    value.erase(value.find_last_not_of(" \t") + 1);
    bool known = false;
    std::string reason;
    if (!Take(key, value, s, known, reason)) {
      error = "line " + std::to_string(line) + ": " + reason;
      return false;
    }
  }
  settings = s;
  return true;
}

std::string Format(const Settings& s) {
  std::string text;
  // Width 0 means no size is kept. Written out, "window 0x0" would be refused by Parse and make
  // the whole file unusable.
  if (s.width > 0) text += "window " + std::to_string(s.width) + "x" + std::to_string(s.height) + "\n";
  if (s.placed) text += "place " + std::to_string(s.x) + "," + std::to_string(s.y) + "\n";
  // The two yes-or-no lines are written in every case, so the text is never empty.
  text += std::string("maximized ") + (s.maximized ? "yes" : "no") + "\n";
  text += std::string("fullscreen ") + (s.fullscreen ? "yes" : "no") + "\n";
  if (!s.look.empty()) text += "look " + s.look + "\n";
  if (!s.sync.empty()) text += "sync " + s.sync + "\n";
  return text;
}

bool Read(const std::string& path, Settings& settings, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // No file yet is the normal first run: the settings stay as the caller passed them.
    if (errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kLargestFile) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose can change errno; it is used only when the stream reported an error.
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    error = path + ": " + std::strerror(readError);
    return false;
  }
  // Reading stops soon after 65536 bytes, so the text holds at most one 4096-byte buffer beyond
  // the limit.
  if (text.size() > kLargestFile) {
    error = path + ": larger than a settings file can be (" + std::to_string(kLargestFile) + " bytes)";
    return false;
  }
  if (!Parse(text, settings, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Write(const std::string& path, const Settings& settings, std::string& error) {
  std::string reason;
  // Both separators are searched for, since ConfigPath returns backslashes on Windows. The folder
  // must exist before the file is opened in it.
  const std::string folder = path.substr(0, path.find_last_of("/\\"));
  if (!host::MakeFolder(folder, reason)) {
    error = folder + ": " + reason;
    return false;
  }
  host::OutputFile file;
  const std::string text = Format(settings);
  if (!file.Open(path, error)) return false;
  // After a failed write the new text is discarded instead of committed, so settings already saved
  // under the name are not replaced by part of a file.
  if (!file.Write(text.data(), text.size())) {
    error = file.FailureMessage();
    file.Discard();
    return false;
  }
  return file.Commit(error);
}

}  // namespace firedemo::settings
