/*
 * Turns the capture tool's command line into an Options, or into one error message and false.
 * ParseOptions walks the arguments, takes each value from behind an equals sign or from the next
 * argument, and hands frame counts to ParseFrames and key text to DecodeKeys; other values are
 * stored as given. Checks that involve two outputs, or "-" as a name, come after the loop, once
 * every option is known. On false the results may be partly filled and are not to be used.
 */
#include "options.h"

#include <cstdint>
#include <limits>

namespace firedemo::capture {

const char* const kUsage =
    "usage: firedemo-capture [options]\n"
    "Runs the demo on a virtual clock and writes what the display showed,\n"
    "one picture per refresh (70.086 a second), starting with the cleared\n"
    "frame of start-up: a run of N frames shows N + 1.\n"
    "\n"
    "  --data DIR    folder with ball.mdl, chrome.uta, mural.uta, text.uta\n"
    "                (default: the current folder)\n"
    "  --frames N    end after the N-th frame, N >= 1 (default 144)\n"
    "  --keys TEXT   keys waiting before start-up, one read per frame;\n"
    "                escapes \\e (Escape), \\0, \\xHH, \\\\\n"
    "  --raw FILE    per refresh 64000 bytes of video memory, then the\n"
    "                colour table as 256 x red, green, blue (0..63)\n"
    "  --png DIR     DIR/frame-00000.png and on, indexed 320x200; frames\n"
    "                of an earlier run in DIR are removed first\n"
    "  --gif FILE    animated GIF at the demo's speed (frames at every\n"
    "                1/50 s, repeats merged)\n"
    "  --rgb FILE    raw 320x200 24-bit frames for a video encoder\n"
    "  --help        this text\n"
    "FILE may be - for standard output (for one of --raw and --rgb); the\n"
    "demo's own messages then go to standard error.\n"
    "\n"
    "Each file is written as FILE.partial and renamed to FILE once whole\n"
    "(each PNG as it is finished). A run that fails, say on a full disk,\n"
    "replaces no FILE: what it wrote is kept as FILE.partial, and it exits\n"
    "with status 1. SIGINT, SIGTERM or SIGHUP end the run as Escape does,\n"
    "with the outputs finished, and status 128 + the signal (130, 143, 129);\n"
    "a second signal ends it at once, leaving FILE.partial.\n";

namespace {

// Returns 0 to 15, or -1 for any other character, which DecodeKeys relies on to notice a bad or
// missing digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// N + 1 refreshes are counted, so N itself stays one below the top.
constexpr int64_t kMaxFrames = std::numeric_limits<int64_t>::max() - 1;

bool ParseFrames(const std::string& text, int64_t& frames, std::string& error) {
  bool digits = !text.empty(), tooLarge = false;
  int64_t n = 0;
  for (char c : text) {
    // The digit test goes on after the number has become too large, so a long number with a letter
    // at its end is reported as no number at all. Signs and spaces fail here too.
    if (c < '0' || c > '9') digits = false;
    if (!digits || tooLarge) continue;
    if (n > (kMaxFrames - (c - '0')) / 10) tooLarge = true;
    n = n * 10 + (c - '0');
  }
  // Leading zeros are accepted, so "007" is 7, while "0" and the empty text are refused.
  if (!digits || (n < 1 && !tooLarge)) {
    error = "--frames: '" + text + "' is not a whole number of at least 1";
    return false;
  }
  if (tooLarge) {
    error = "--frames: '" + text + "' is too large (at most " + std::to_string(kMaxFrames) + ")";
    return false;
  }
  frames = n;
  return true;
}

}  // namespace

bool DecodeKeys(const std::string& text, std::string& keys, std::string& error) {
  keys.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      keys += text[i];
      continue;
    }
    // Steps onto the character after the backslash; without the test a lone backslash at the end
    // would be read as an escape with nothing in it.
    if (++i == text.size()) {
      error = "--keys: a backslash ends the text (write \\\\ for one)";
      return false;
    }
    switch (text[i]) {
      case 'e':
        keys += '\x1b';
        break;
      case '0':
        // Adds a real zero byte, so the length of keys must come from size(), not from a C string.
        // Just one digit is taken: \012 is a zero byte, then the keys 1 and 2.
        keys += '\0';
        break;
      case '\\':
        keys += '\\';
        break;
      case 'x': {
        // A digit past the end of the text counts as -1, so "\x4" fails like "\xzz".
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
          error = "--keys: \\x needs two hex digits";
          return false;
        }
        // \x41 gives 4 * 16 + 1 = 65, the letter A.
        keys += static_cast<char>(high * 16 + low);
        // Stops on the second digit; the loop's own step then moves past it. Further hex digits
        // are ordinary keys.
        i += 2;
        break;
      }
      default:
        error = std::string("--keys: unknown escape \\") + text[i] + " (known: \\e \\0 \\xHH \\\\)";
        return false;
    }
  }
  return true;
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      // Parsing goes on, so a wrong option after --help still makes the call fail.
      options.help = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    const size_t equals = name.find('=');
    // Splits at the first equals sign only: --raw=a=b names the file a=b. Words without the
    // leading dashes stay whole for the error message.
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      hasValue = true;
    }
    // Stays null for --frames and --keys, whose values need decoding, and for names that are not
    // known.
    std::string* target = nullptr;
    if (name == "--data") target = &options.data;
    if (name == "--raw") target = &options.raw;
    if (name == "--png") target = &options.png;
    if (name == "--gif") target = &options.gif;
    if (name == "--rgb") target = &options.rgb;
    if (target == nullptr && name != "--frames" && name != "--keys") {
      error = (name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + name;
      return false;
    }
    if (!hasValue) {
      if (i + 1 == argc) {
        error = name + " needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, which is what lets "--raw -" mean standard
      // output.
      value = argv[++i];
    }
    if (name == "--frames") {
      if (!ParseFrames(value, options.frames, error)) return false;
    } else if (name == "--keys") {
      // An empty text is allowed here and means no keys. For files and folders it is refused
      // below, because an empty name stands for an option not given.
      if (!DecodeKeys(value, options.keys, error)) return false;
    } else if (value.empty()) {
      error = name + " needs a non-empty value";
      return false;
    } else {
      *target = value;
    }
  }
  // Both streams would be mixed in one output, with nothing to tell them apart.
  if (options.raw == "-" && options.rgb == "-") {
    error = "--raw and --rgb cannot both write to standard output";
    return false;
  }
  if (options.gif == "-" || options.png == "-") {
    error = "--gif and --png write files, not standard output";
    return false;
  }
  return true;
}

}  // namespace firedemo::capture
