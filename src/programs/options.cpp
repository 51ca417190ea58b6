// The command line of every program: one parser, each program naming the options it takes.
#include "programs/options.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#ifndef FIREDEMO_VERSION
#error "FIREDEMO_VERSION comes from the project's version in CMake"
#endif

namespace firedemo::options {

namespace {

// Masks over the Program bits, so one table row can serve several programs. kDemo is 1 + 2 + 4 =
// 7, and kEvery adds the two converter bits, 8 and 16, to make 31.
constexpr unsigned kDemo = kWindow | kCapture | kCaptureNode;  // the programs that run the demo
constexpr unsigned kEvery = kDemo | kConvert;
constexpr unsigned kCaptures = kCapture | kCaptureNode;
// Pixels per side: the largest screens (8K, 7680 x 4320) fit, and a window
// of this size still takes only 256 MB.
constexpr int kLargestWindow = 8192;
// Integer division drops the remainder: 8192 / 320 gives 25, and 25 x 320 = 8000 pixels across
// stays within kLargestWindow.
constexpr int kLargestScale = kLargestWindow / 320;

// The one reader of integers for the takers below: decimal digits and nothing else, from 0 to top.
// n may already hold a number above top when the answer is false, so a caller must not use it
// then.
bool WholeNumber(const std::string& text, int64_t top, int64_t& n) {
  // from_chars would accept a leading minus, hence the test of the first character. 19 digits are
  // as many as the largest int64_t has; leading zeros count towards them, which is why TakeFrames
  // strips them first.
  if (text.empty() || text.size() > 19 || text[0] < '0' || text[0] > '9') return false;  // no sign
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, n);
  // A 19-digit number can still overflow, which from_chars reports in failed. The stop == end test
  // refuses trailing characters, as in "12a", where the conversion succeeds but ends early.
  return failed == std::errc() && stop == end && n <= top;
}

// Each taker stores one option's value; false with the reason, which the
// parser puts after the option's name.
using Taker = bool (*)(const std::string& value, Options& options, std::string& error);

// Shared by the options that take a file, folder or name. An empty string in Options stands for
// "not given", so an explicit empty value is refused here rather than silently read as the
// default. On refusal target keeps what it had.
bool NonEmpty(const std::string& value, std::string& target, std::string& error) {
  if (value.empty()) {
    error = "needs a non-empty value";
    return false;
  }
  target = value;
  return true;
}

// Splits at the first x; a second one, as in "640x480x2", ends up in the height, where WholeNumber
// refuses it. Both numbers are read into locals first, so a refused size changes no option.
bool TakeWindow(const std::string& value, Options& o, std::string& error) {
  const size_t x = value.find('x');
  int64_t w = 0, h = 0;
  // The npos test has to come first: x + 1 would wrap to 0 and the height would be read from the
  // whole text.
  if (x == std::string::npos || !WholeNumber(value.substr(0, x), kLargestWindow, w) ||
      !WholeNumber(value.substr(x + 1), kLargestWindow, h) || w < 320 || h < 200) {
    error = "'" + value + "' is not a size WIDTHxHEIGHT from 320x200 to " + std::to_string(kLargestWindow) + "x" +
            std::to_string(kLargestWindow);
    return false;
  }
  o.windowWidth = static_cast<int>(w);
  o.windowHeight = static_cast<int>(h);
  // A size and a scale exclude each other and the later one on the command line wins: --scale 3
  // --window 800x600 leaves 800x600 with scale 0, which means not given.
  o.scale = 0;
  return true;
}

// The window's --scale; the capture tool's row of that name goes to TakeVideoScale, which has
// another range.
bool TakeScale(const std::string& value, Options& o, std::string& error) {
  int64_t n = 0;
  if (!WholeNumber(value, kLargestScale, n) || n < 1) {
    error = "'" + value + "' is not a whole number from 1 to " + std::to_string(kLargestScale);
    return false;
  }
  o.scale = static_cast<int>(n);
  // The counterpart of the reset in TakeWindow: zeros hand the size back to the scale when
  // --window came earlier.
  o.windowWidth = o.windowHeight = 0;
  return true;
}

// The words are compared whole and with their case. A word that is not known leaves the field at
// its earlier value, as in the other takers of fixed words.
bool TakeAspect(const std::string& value, Options& o, std::string& error) {
  if (value == "4:3") {
    o.aspect = Aspect::k4x3;
  } else if (value == "square") {
    o.aspect = Aspect::kSquare;
  } else {
    error = "'" + value + "' is neither 4:3 nor square";
    return false;
  }
  return true;
}

bool TakeGpu(const std::string& value, Options& o, std::string& error) {
  if (value == "auto") {
    o.gpu = Gpu::kAuto;
  } else if (value == "yes") {
    o.gpu = Gpu::kYes;
  } else if (value == "no") {
    o.gpu = Gpu::kNo;
  } else {
    error = "'" + value + "' is none of auto, yes, no";
    return false;
  }
  return true;
}

bool TakeSync(const std::string& value, Options& o, std::string& error) {
  // The assignment is also the return value, true. syncGiven keeps an explicit "auto" apart from
  // the default of the same value, which CheckTogether needs to tell whether --sync was on the
  // command line.
  if (present::ParseSync(value, o.sync)) return o.syncGiven = true;
  error = "'" + value + "' is none of auto, exact, every, blend";
  return false;
}

bool TakeRefresh(const std::string& value, Options& o, std::string& error) {
  constexpr double kHighest = 1000;
  char* end = nullptr;
  // strtod would also take leading spaces, signs and words such as "inf" or "nan", so the first
  // character must be a digit. Otherwise strtod is not called, and end stays null as the mark of a
  // refusal.
  const double hz = value.empty() || value[0] < '0' || value[0] > '9' ? 0 : std::strtod(value.c_str(), &end);
  // The null test guards the read of *end, and a character left at *end means trailing text, as in
  // "60Hz". The range is written as a negated "inside", so that a value that compares false with
  // everything would be refused too.
  if (end == nullptr || *end != '\0' || !(hz >= 1 && hz <= kHighest)) {
    error = "'" + value + "' is not a rate in Hz from 1 to 1000";
    return false;
  }
  o.refreshHz = hz;
  return true;
}

bool TakeLook(const std::string& value, Options& o, std::string& error) {
  if (value == "crisp") {
    o.look = Look::kCrisp;
  } else if (value == "crt") {
    o.look = Look::kCrt;
  } else {
    error = "'" + value + "' is neither crisp nor crt";
    return false;
  }
  return true;
}

// Tells two failures apart for the message: digits that make too large a number, and text that is
// no count at all. Zero falls under the second, since the count starts at 1.
bool TakeFrames(const std::string& value, Options& o, std::string& error) {
  // N + 1 refreshes are counted, so N itself stays one below the top.
  constexpr int64_t kMaxFrames = std::numeric_limits<int64_t>::max() - 1;
  const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
  const size_t first = value.find_first_not_of('0');  // leading zeros change nothing
  int64_t n = 0;
  // Stripping the leading zeros keeps them from using up WholeNumber's 19 digits. For "000" there
  // is nothing after the zeros, first is npos, and n stays 0 for the next test to refuse.
  if (digits && first != std::string::npos && !WholeNumber(value.substr(first), kMaxFrames, n)) {
    error = "'" + value + "' is too large (at most " + std::to_string(kMaxFrames) + ")";
    return false;
  }
  if (!digits || n < 1) {
    error = "'" + value + "' is not a whole number of at least 1";
    return false;
  }
  o.frames = n;
  // The value alone cannot show that it was asked for, since --frames 144 equals the default; a
  // replay runs to its own end unless this flag is set.
  o.framesGiven = true;
  return true;
}

// A rate as N, N.DDD or N/M pictures a second, from 1 to 240; 70.086
// stands for the demo's own rate, the exact 125875/1796.
bool TakeFps(const std::string& value, Options& o, std::string& error) {
  // Set before anything is checked, so each refusal below can simply return false. On success the
  // text is left in error, which does no harm because Parse reads the reason only after a false.
  error = "'" + value + "' is not a rate from 1 to 240 (N, N.DDD or N/M)";
  // Compared as text, before the general reading, which would turn it into 70086/1000 = 35043/500,
  // close to the demo's rate but not equal to it.
  if (value == "70.086") {
    o.fpsNum = 125875;
    o.fpsDen = 1796;
    return true;
  }
  int64_t num = 0, den = 1;
  // A slash is looked for first. In "1.5/2" the point then lands in the numerator, where
  // WholeNumber refuses it, so the two forms cannot be mixed.
  const size_t slash = value.find('/'), point = value.find('.');
  if (slash != std::string::npos) {
    // Fractions keep rates exact that have no short decimal form, such as 30000/1001. The limit of
    // a million on both sides keeps the product 240 * den far inside int64_t.
    if (!WholeNumber(value.substr(0, slash), 1000000, num) || !WholeNumber(value.substr(slash + 1), 1000000, den)) {
      return false;
    }
  } else if (point != std::string::npos) {
    const std::string fraction = value.substr(point + 1);
    // The point is dropped and the digits are joined: "59.94" becomes 5994, and two decimals make
    // den 100. Six decimals at most keep den at or below a million, and the top of 1000000000
    // leaves room for 240.000000.
    if (fraction.size() > 6 || !WholeNumber(value.substr(0, point) + fraction, 1000000000, num)) return false;
    for (size_t i = 0; i < fraction.size(); ++i) den *= 10;
  } else if (!WholeNumber(value, 1000, num)) {
    return false;
  }
  // The rate is compared without division: num < den is below 1 a second, num > 240 * den above
  // 240. The zero test is needed on its own, because 0/0 would pass both comparisons and then make
  // the common divisor 0, a division by zero below.
  if (den == 0 || num < den || num > 240 * den) return false;
  // Euclid's algorithm: exchange puts b into a and the remainder into b until the remainder is 0.
  // For 5994 and 100 it ends at 2.
  const auto gcd = [](int64_t a, int64_t b) {
    while (b != 0) a = std::exchange(b, a % b);
    return a;
  };
  // Stored in lowest terms, so equal rates look alike: 59.94 and 2997/50 both give 2997 over 50.
  // fpsNum is at least 1 here, which lets CheckTogether read 0 as --fps not given.
  const int64_t common = gcd(num, den);
  o.fpsNum = num / common;
  o.fpsDen = den / common;
  return true;
}

// Writes the same scale field as the window's --scale. The two cannot meet in one run, because
// their rows in the table carry different program bits.
bool TakeVideoScale(const std::string& value, Options& o, std::string& error) {
  int64_t n = 0;
  if (!WholeNumber(value, 12, n) || n < 1) {
    error = "'" + value + "' is not a whole number from 1 to 12";
    return false;
  }
  o.scale = static_cast<int>(n);
  return true;
}

// A whole number from lo to hi, into n.
bool NumberIn(const std::string& text, int lo, int hi, int& n) {
  // Read wide and narrowed only once it is known to lie in lo..hi, so the cast cannot lose
  // anything. On refusal n is untouched, and the callers' defaults, such as -1 for a place or
  // slot, survive.
  int64_t wide = 0;
  if (!WholeNumber(text, hi, wide) || wide < lo) return false;
  n = static_cast<int>(wide);
  return true;
}

bool TakeBox(const std::string& value, Options& o, std::string& error) {
  const size_t x = value.find('x');
  // The width is stored before the height is read, so a refused value can leave half a box behind.
  // Parse stops at the first refusal, and the options are not meant to be used after it.
  if (x == std::string::npos || !NumberIn(value.substr(0, x), 1, 9999, o.boxWidth) ||
      !NumberIn(value.substr(x + 1), 1, 9999, o.boxHeight)) {
    error = "'" + value + "' is not a size WIDTHxHEIGHT, such as 160x40";
    return false;
  }
  return true;
}

// Counts from 0, so the last column is 319 and the last row 199 on the 320x200 screen. The -1
// defaults lie outside these ranges and keep meaning that no place was given.
bool TakePlace(const std::string& value, Options& o, std::string& error) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos || !NumberIn(value.substr(0, comma), 0, 319, o.column) ||
      !NumberIn(value.substr(comma + 1), 0, 199, o.row)) {
    error = "'" + value + "' is not COLUMN,ROW of the screen, such as 160,124";
    return false;
  }
  return true;
}

bool TakeModelSize(const std::string& value, Options& o, std::string& error) {
  if (NumberIn(value, 1, 127, o.size)) return true;  // a face's coordinates are signed bytes
  error = "'" + value + "' is not a whole number from 1 to 127";
  return false;
}

bool TakeSlot(const std::string& value, Options& o, std::string& error) {
  if (NumberIn(value, 0, 4, o.slot)) return true;
  error = "'" + value + "' is not an image slot from 0 to 4";
  return false;
}

bool TakeTurn(const std::string& value, Options& o, std::string& error) {
  int degrees = 0;
  // The range test alone would let 45 through; the remainder keeps the four right-angle turns. 360
  // is refused rather than taken as 0.
  if (!NumberIn(value, 0, 270, degrees) || degrees % 90 != 0) {
    error = "'" + value + "' is not 0, 90, 180 or 270 degrees";
    return false;
  }
  // Kept as a count of quarter turns from 0 to 3: 270 / 90 = 3.
  o.quarterTurns = degrees / 90;
  return true;
}

// One row of the table. Parse uses it to find and read an option, OptionLines to print its help. A
// name may have several rows, such as --scale for the window and for the capture tool, provided
// their program bits do not overlap; otherwise one program would match two rows.
struct Entry {
  const char* name;
  // Also decides the parsing: with a text here Parse demands a value, with nullptr it refuses one.
  const char* value;  // what the value is, in the help; nullptr for a switch
  // Any shared bit lets a program take the option. For the converter the bits also say which
  // subcommand it belongs to; a row with both bits suits either.
  unsigned programs;
  const char* help;  // lines after the first are indented under it
  Taker take;        // nullptr for --help and --version
};

// clang-format off
const Entry kEntries[] = {
  {"--data", "DIR", kDemo,
   "folder with ball.mdl, chrome.uta, mural.uta and\n"
   "text.uta (default: the current folder when it holds\n"
   "any of them, otherwise the installed data folder)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.data, e); }},
  {"--fullscreen", nullptr, kWindow, "start full screen (Alt+Enter switches)",
   [](const std::string&, Options& o, std::string&) { return o.fullscreen = true; }},
  {"--windowed", nullptr, kWindow, "start in a window, also when the last run ended full\nscreen",
   [](const std::string&, Options& o, std::string&) { return !(o.fullscreen = false); }},
  {"--window", "WxH", kWindow,
   "window size in pixels, at least 320x200 (default:\n"
   "1280x960, or the largest multiple of 320x240 the\n"
   "screen has room for; of 320x200 with --aspect square)",
   TakeWindow},
  {"--scale", "N", kWindow, "window size N x 320x240 (N x 320x200 with\n--aspect square), N from 1 to 25 (the\nscreen's room permitting)", TakeScale},
  {"--integer", nullptr, kWindow,
   "only whole-number scale factors, black borders around;\n"
   "at 4:3 factors across and down nearest 5 x 6 (--scale 5\n"
   "is exact; 1 to 3 give 1x1 to 3x3, 4 gives 3x4)",
   [](const std::string&, Options& o, std::string&) { return o.integer = true; }},
  {"--aspect", "4:3|square", kWindow,
   "4:3 (default) shows the picture as a 4:3 monitor did;\n"
   "square shows each of the 320x200 pixels square",
   TakeAspect},
  {"--look", "crisp|crt", kWindow,
   "crisp (default): sharp pixels; crt: as a VGA monitor\n"
   "showed them, two lines a row, glow and mask (L switches)",
   TakeLook},
  {"--sync", "MODE", kWindow,
   "which picture each refresh of the display shows:\n"
   "exact (the one current then), every (each picture\n"
   "alike; the demo at the display's pace), blend (the\n"
   "two around it mixed), auto (default: exact on 70,\n"
   "140, 210 Hz and variable refresh, every at 59.94 to\n"
   "about 80, 120 and 144 Hz, exact elsewhere)",
   TakeSync},
  {"--refresh", "HZ", kWindow, "the display's refresh rate, when the system's is\nmissing or wrong",
   TakeRefresh},
  {"--gpu", "auto|yes|no", kWindow,
   "draw through OpenGL: auto (default) on a GPU only,\n"
   "yes also on a software rasteriser (llvmpipe), no\n"
   "never (the window's own surface, scaled in software)",
   TakeGpu},
  {"--look", "crisp|crt", kCapture, "--video's look: crisp (default) or crt, as a VGA\nmonitor showed the pictures (not --lossless)",
   TakeLook},
  {"--no-config", nullptr, kWindow,
   "neither read nor write the settings kept between runs\n"
   "(the window's size, place, maximized, full screen,\n"
   "look and sync, in $XDG_CONFIG_HOME/firedemo/settings,\n"
   "on Windows in %APPDATA%\\firedemo\\settings)",
   [](const std::string&, Options& o, std::string&) { return o.noConfig = true; }},
  {"--screenshots", "DIR", kWindow, "folder for screenshots (default: the current folder)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.screenshots, e); }},
  {"--record", "FILE", kWindow,
   "record the session: the keys the demo reads, by\n"
   "picture, written whole when the demo ends",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.record, e); }},
  {"--replay", "FILE", kWindow,
   "play a recording in real time; your keys count\n"
   "again after its last key (Escape ends it early)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.replay, e); }},
  {"--frames", "N", kCaptures,
   "end after the N-th frame, N >= 1 (default 144; with\n"
   "--replay, where the recording's Escape is read)",
   TakeFrames},
  {"--replay", "FILE", kCaptures, "keys from a recording, at the pictures it gives",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.replay, e); }},
  {"--keys", "TEXT", kCaptures,
   "keys waiting before start-up, one read per frame;\n"
   "escapes \\e (Escape), \\0, \\xHH, \\\\",
   [](const std::string& v, Options& o, std::string& e) { return DecodeKeys(v, o.keys, e); }},
  {"--raw", "FILE", kCaptures,
   "per refresh 64000 bytes of video memory, then the\n"
   "colour table as 256 x red, green, blue (0..63)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.raw, e); }},
  {"--png", "DIR", kCapture,
   "DIR/frame-00000.png and on, indexed 320x200; the\n"
   "frames of an earlier run in DIR are removed first",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.png, e); }},
  {"--gif", "FILE", kCapture,
   "animated GIF at the demo's speed (frames at every\n"
   "1/50 s, repeats merged)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.gif, e); }},
  {"--rgb", "FILE", kCapture, "raw 320x200 24-bit frames for a video encoder",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.rgb, e); }},
  {"--video", "FILE", kCapture,
   "a video, the container from the name: FILE.mp4\n"
   "(H.264), FILE.mkv (H.264) or FILE.webm (VP9); by\n"
   "default 1600x1200 (each pixel 5 x 6) at 60 a second",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.video, e); }},
  {"--lossless", nullptr, kCapture,
   "--video keeps every picture exactly: 320x200 with\n"
   "pixels 6:5 tall, at the demo's own 70.086 a second;\n"
   "H.264 RGB in .mp4, FFV1 in .mkv, VP9 in .webm",
   [](const std::string&, Options& o, std::string&) { return o.lossless = true; }},
  {"--scale", "N", kCapture,
   "--video N x 320x240, N from 1 to 12 (default 5);\n"
   "with --lossless N x 320x200",
   TakeVideoScale},
  {"--fps", "RATE", kCapture,
   "--video pictures a second, N, N.DDD or N/M from 1 to\n"
   "240 (default 60; 70.086 is the demo's own rate)",
   TakeFps},
  {"--sync", "MODE", kCapture,
   "which refresh each --video picture shows: exact (the\n"
   "one on the screen then), every (each once, the demo\n"
   "slowed or sped up to the rate), blend (the two around\n"
   "it mixed by time), auto (default: as the window picks\n"
   "for a display of that rate; every at 60)",
   TakeSync},
  {"--codec", "NAME", kCapture,
   "--video codec: h264 (.mp4, .mkv), vp9 (all three)\n"
   "or ffv1 (.mkv, lossless)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.codec, e); }},
  {"--as", "ROLE", kConvertPicture, "the file to make: mural, text or chrome (above)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.role, e); }},
  {"--see-through", "COLOUR", kConvertPicture,
   "make the pixels of COLOUR (#RRGGBB, white or black,\n"
   "within 24 of it on each of red, green, blue)\n"
   "see-through, for a picture on a plain background;\n"
   "auto: the colour of the picture's border, when the\n"
   "border is all one colour",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.seeThrough, e); }},
  {"--dither", nullptr, kConvertPicture, "dither the colours (default: each pixel its nearest\ncolour)",
   [](const std::string&, Options& o, std::string&) { return o.dither = true; }},
  {"--max", "WxH", kConvertPicture, "a smaller box than the role's (the chrome: its size)", TakeBox},
  {"--at", "X,Y", kConvertPicture,
   "put the mural or the caption with its top left corner\n"
   "at column X, row Y of the screen, at or right of and\n"
   "below the scene's place for it (see-through pixels\n"
   "fill the gap; the box then ends at the screen's edges)",
   TakePlace},
  {"--no-squeeze", nullptr, kConvertPicture,
   "keep the rows as they are: by default the height is\n"
   "made 5/6, as the demo is shown at 4:3 with pixels 1.2\n"
   "times as tall as wide",
   [](const std::string&, Options& o, std::string&) { return !(o.squeeze = false); }},
  {"--size", "N", kConvertModel, "half the longest side in the demo's units, 1 to 127\n(default 59, the built-in ball's)",
   TakeModelSize},
  {"--slot", "N", kConvertModel, "the image slot that textures every face, 0 to 4\n(default 4, chrome.uta)",
   TakeSlot},
  {"--up", "AXIS", kConvertModel,
   "the model's axis that points up: x, y, z, -x, -y or -z\n"
   "(default y; z for most STL files, which then face the\n"
   "viewer with their -y side)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.up, e); }},
  {"--turn", "DEGREES", kConvertModel,
   "turn it about the up axis, anticlockwise seen from\n"
   "above: 0, 90, 180 or 270",
   TakeTurn},
  {"--output", "FILE", kConvert,
   "where to write (default: the demo's name for the file\n"
   "in the current folder; - for standard output)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.output, e); }},
  {"--preview", "FILE.png", kConvert,
   "also write the demo's picture at loop frame 18 with\n"
   "the new file in place",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.preview, e); }},
  {"--data", "DIR", kConvert,
   "where the preview takes the other data files from\n"
   "(default: where the demo would: the current folder\n"
   "when it holds any of them, else the demo's own)",
   [](const std::string& v, Options& o, std::string& e) { return NonEmpty(v, o.data, e); }},
  {"--help", nullptr, kEvery, "this text, then end", nullptr},
  {"--version", nullptr, kEvery, "the program's name and version, then end", nullptr},
};
// clang-format on

constexpr size_t kHelpColumn = 24;

// One-letter spellings of options.
const char* const kShortNames[][2] = {{"-h", "--help"}, {"-o", "--output"}};

// Looks up the one-letter spelling by the long name, so the table needs no column for it. nullptr
// is the usual answer, and callers test for it before comparing or printing.
const char* ShortName(const char* name) {
  for (const auto& pair : kShortNames) {
    if (std::strcmp(pair[1], name) == 0) return pair[0];
  }
  return nullptr;
}

// The subcommand of this name, or nullptr.
const Subcommand* FindSubcommand(const ProgramInfo& program, const std::string& name) {
  // A program without subcommands has a count of 0, so its null array is not touched.
  for (size_t i = 0; i < program.subcommandCount; ++i) {
    if (name == program.subcommands[i].name) return &program.subcommands[i];
  }
  return nullptr;
}

// "picture or model", for messages.
std::string SubcommandNames(const ProgramInfo& program) {
  std::string names;
  for (size_t i = 0; i < program.subcommandCount; ++i) {
    // The separator goes before each name: none before the first, " or " before the last, a comma
    // between. Three names a, b, c would give "a, b or c".
    names += (i == 0                             ? ""
              : i + 1 == program.subcommandCount ? " or "
                                                 : ", ") +
             std::string(program.subcommands[i].name);
  }
  return names;
}

// The operands of a program with subcommands: which one, and its input;
// and every option given belongs to it.
bool CheckOperands(const ProgramInfo& program, const std::vector<std::string>& operands,
                   const std::vector<std::pair<std::string, unsigned>>& given, Options& o, std::string& error) {
  // Runs after all arguments are read, since options may come before the subcommand that decides
  // whether they fit.
  if (operands.empty()) {
    error = "say " + SubcommandNames(program);
    return false;
  }
  const Subcommand* chosen = FindSubcommand(program, operands[0]);
  if (chosen == nullptr) {
    error = "'" + operands[0] + "' is not " + SubcommandNames(program);
    return false;
  }
  // Exactly two operands: the subcommand, already found, and one input file.
  if (operands.size() != 2) {
    error = operands.size() < 2 ? "no input file given" : "one input file at a time";
    return false;
  }
  for (const auto& [name, programs] : given) {
    // An option of every subcommand shares a bit with whichever was chosen and passes. With
    // picture (8) chosen, --output (8 + 16) is fine, while --size (16) is not.
    if ((programs & chosen->program) != 0) continue;
    // Finds a subcommand that does take the option, to name it in the message: "--size is for
    // model, not picture".
    for (size_t i = 0; i < program.subcommandCount; ++i) {
      if ((programs & program.subcommands[i].program) != 0) {
        error = name + " is for " + program.subcommands[i].name + ", not " + chosen->name;
        return false;
      }
    }
  }
  o.subcommand = operands[0];
  o.input = operands[1];
  return true;
}

// The value of one hex digit in either case, so 'F' gives 15; -1 for anything else, which
// DecodeKeys tests as a negative number.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Checks between options, once all are read.
bool CheckTogether(const Options& o, bool capture, std::string& error) {
  // Both are binary streams, and in one output their bytes would be mixed with nothing to tell
  // them apart.
  if (o.raw == "-" && o.rgb == "-") {
    error = "--raw and --rgb cannot both write to standard output";
    return false;
  }
  if (!o.replay.empty() && !o.keys.empty()) {
    error = "--keys and --replay cannot be used together (a replay gives every key)";
    return false;
  }
  if (o.gif == "-" || o.png == "-" || o.video == "-") {
    error = "--gif, --png and --video write files, not standard output";
    return false;
  }
  // The capture tool's --scale and --look size and draw its video.
  const char* videoOption = o.lossless                          ? "--lossless"
                            : !o.codec.empty()                  ? "--codec"
                            : o.fpsNum != 0                     ? "--fps"
                            : capture && o.syncGiven            ? "--sync"
                            : capture && o.scale != 0           ? "--scale"
                            : capture && o.look != Look::kCrisp ? "--look"
                                                                : nullptr;
  // The chain above picks the first option that has no use without a video, to name it in the
  // message. --sync, --scale and --look count only for the capture tool, because the window has
  // options of the same names that need no video. A value equal to the default, such as --look
  // crisp, goes unnoticed for --look.
  if (o.video.empty() && videoOption != nullptr) {
    error = std::string(videoOption) + " sets up --video, which is not given";
    return false;
  }
  return true;
}

}  // namespace

// Walks the text once, copying plain characters and replacing each escape by one byte. keys is
// emptied first, and after a failure holds what was decoded before the bad escape.
bool DecodeKeys(const std::string& text, std::string& keys, std::string& error) {
  keys.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      keys += text[i];
      continue;
    }
    // Steps from the backslash to the character that names the escape; the bound is tested in the
    // same breath, before the switch reads it.
    if (++i == text.size()) {
      error = "a backslash ends the text (write \\\\ for one)";
      return false;
    }
    switch (text[i]) {
      case 'e': keys += '\x1b'; break;
      // Added as a single character, so the zero byte becomes part of the string and counts in its
      // size. Code that uses keys as a C string would stop at it.
      case '0': keys += '\0'; break;
      case '\\': keys += '\\'; break;
      case 'x': {
        // Each position is checked against the end before it is read, and a missing digit becomes
        // -1 like a wrong one, so "\x4" and "\x4g" get the same message.
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
          error = "\\x needs two hex digits";
          return false;
        }
        // For \x1b this is 1 * 16 + 11 = 27, the same byte as \e.
        keys += static_cast<char>(high * 16 + low);
        // i stands on the x; this moves it to the second digit, and the loop's own step goes past
        // it.
        i += 2;
        break;
      }
      default: error = std::string("unknown escape \\") + text[i] + " (known: \\e \\0 \\xHH \\\\)"; return false;
    }
  }
  return true;
}

// One pass over argv: sort out operands, split off an attached value, find the row for this
// program, fetch the value, and let the row's taker store it. Checks that need the whole line
// follow the loop. A repeated option is simply taken again, so the last one counts. After a false,
// options may be partly filled.
bool Parse(const ProgramInfo& program, int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  const bool subcommands = program.subcommandCount > 0;
  std::vector<std::string> operands;
  // The name is kept as typed, with the program bits of its row, for CheckOperands.
  std::vector<std::pair<std::string, unsigned>> given;  // the options, for which subcommand they belong to
  bool onlyOperands = false;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    // Too short to be an option, a lone "-" counts as an operand, and so does an empty argument.
    // Programs without subcommands take no operands; there such arguments go on to the search
    // below and are refused.
    if (subcommands && (onlyOperands || name.size() < 2 || name[0] != '-')) {
      operands.push_back(name);
      continue;
    }
    // Reached just for the first "--"; after it the test above takes everything, a second "--"
    // included, as an operand.
    if (subcommands && name == "--") {
      onlyOperands = true;
      continue;
    }
    std::string value;
    bool attached = false;
    const size_t equals = name.find('=');
    // Long options alone may carry the value after an equals sign. The split is at the first one,
    // so --output=a=b has the value "a=b".
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      // Cuts the name only after the value has been copied out of the same string.
      name.resize(equals);
      attached = true;
    }
    const Entry* entry = nullptr;
    for (const Entry& e : kEntries) {
      const char* shortName = ShortName(e.name);
      // Both the name and the program must match. Two rows called --sync exist, and the program
      // bit picks the one with the right help and meaning; an option of another program is
      // reported as unknown.
      if ((name == e.name || (shortName != nullptr && name == shortName)) && (e.programs & program.program) != 0) {
        entry = &e;
      }
    }
    if (entry == nullptr) {
      error = (name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + name;
      return false;
    }
    if (entry->value == nullptr) {
      if (attached) {
        error = name + " takes no value";
        return false;
      }
    } else if (!attached) {
      // The value is the next argument whatever it looks like, so "-o -" works and a value may
      // begin with a dash. Only the end of the line counts as missing.
      if (i + 1 == argc) {
        error = name + " needs a value (" + entry->value + ")";
        return false;
      }
      value = argv[++i];
    }
    // Noted without ending the loop, so a mistake later on the line is still refused. These two
    // also stay out of given, as they belong to no subcommand.
    if (entry->take == nullptr) {
      (std::strcmp(entry->name, "--help") == 0 ? options.help : options.version) = true;
      continue;
    }
    given.emplace_back(name, entry->programs);
    std::string reason;
    // The taker gives just the reason; the option's name as typed is put in front here, once for
    // all takers.
    if (!entry->take(value, options, reason)) {
      error = name + ": " + reason;
      return false;
    }
  }
  // Help and version must work without a subcommand and an input file, so the operand check is
  // passed over for them.
  if (subcommands && (options.help || options.version)) return true;
  if (subcommands && !CheckOperands(program, operands, given, options, error)) return false;
  return CheckTogether(options, program.program == kCapture, error);
}

namespace {

// The help's lines of the options whose programs, of those in mask, are
// exactly wanted.
std::string OptionLines(unsigned mask, unsigned wanted) {
  // Builds the help from the same rows Parse reads, so the two cannot disagree on which options a
  // program takes.
  std::string text;
  for (const Entry& e : kEntries) {
    // For the converter the mask is 8 + 16 = 24. --as has 8 and appears when 8 is wanted, --output
    // has 24 and appears when 24 is wanted, so each is listed once. Without subcommands mask and
    // wanted are the same bit.
    if ((e.programs & mask) != wanted) continue;
    const char* shortName = ShortName(e.name);
    std::string head = "  ";
    if (shortName != nullptr && std::strcmp(e.name, "--help") != 0) head += std::string(shortName) + ", ";
    head += e.name;
    if (e.value != nullptr) head += std::string(" ") + e.value;
    // Pads to column 24 while at least two spaces remain. "  --fullscreen" is 14 long and gets 10;
    // a head of more than 22 characters puts its help on the next line.
    head += head.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                          : std::string(kHelpColumn - head.size(), ' ');
    text += head;
    for (const char* c = e.help; *c != '\0'; ++c) {
      text += *c;
      // Line breaks inside a help text are followed by the same indent, so the table holds its
      // texts without leading spaces.
      if (*c == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace

// Has two layouts: one usage line and one list for a plain program, or a usage line and a list for
// each subcommand, followed by the options they share.
std::string HelpText(const ProgramInfo& program) {
  std::string text;
  if (program.subcommandCount == 0) {
    text = std::string("usage: ") + program.name + " [options]\n" + program.summary + "\noptions:\n" +
           OptionLines(program.program, program.program);
  } else {
    // Each subcommand's own options, then those they all take.
    for (size_t i = 0; i < program.subcommandCount; ++i) {
      // The later lines begin with seven spaces, the width of "usage: ", so the program names line
      // up.
      text += std::string(i == 0 ? "usage: " : "       ") + program.name + " " + program.subcommands[i].usage + "\n";
    }
    text += program.summary;
    for (size_t i = 0; i < program.subcommandCount; ++i) {
      text += std::string("\n") + program.subcommands[i].summary +
              OptionLines(program.program, program.subcommands[i].program);
    }
    text += "\noptions of every subcommand:\n" + OptionLines(program.program, program.program);
    // "--" is handled in Parse and has no row in the table, so its help is written here. Its head
    // is 4 characters wide, hence the 4 taken off the column.
    text += "  --" + std::string(kHelpColumn - 4, ' ') + "what follows are the operands, even those that\n" +
            std::string(kHelpColumn, ' ') + "begin with -\n";
  }
  // The footnote is read through the pointer, so it may be empty but not null.
  if (*program.footnote != '\0') text += std::string("\n") + program.footnote;
  return text;
}

const char* Version() { return FIREDEMO_VERSION; }

const char* LicenceText() {
  return "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string VersionText(const ProgramInfo& program) {
  // The version is joined to its neighbours at compile time, which needs FIREDEMO_VERSION to be a
  // string literal.
  return std::string(program.name) + " " FIREDEMO_VERSION "\n" + LicenceText();
}

// Returns the status so that a caller can print and leave in one statement.
int Refuse(const ProgramInfo& program, const std::string& error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.name, error.c_str(), program.name);
  return 2;
}

int ReadCommandLine(const ProgramInfo& program, int argc, const char* const* argv, Options& options) {
  std::string error;
  if (!Parse(program, argc, argv, options, error)) return Refuse(program, error);
  if (options.help || options.version) {
    // Cleared so that the message below reports an error of this output and not one left from
    // earlier calls.
    errno = 0;
    // With both given, help is printed. fputs may only fill the buffer, so success here does not
    // yet mean the text has arrived; the flush below finds out.
    const bool written = std::fputs((options.help ? HelpText(program) : VersionText(program)).c_str(), stdout) >= 0;
    // A write that failed before the last bytes leaves only the error flag.
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    // A full disk or a closed standard output: say so rather than end mute.
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program.name,
                 std::strerror(errno != 0 ? errno : EIO));
    // A failed write has its own status, 1, apart from the 2 of a refused command line.
    return 1;
  }
  // Negative, so it cannot be mistaken for one of the exit statuses 0, 1 and 2 returned above.
  return -1;
}

}  // namespace firedemo::options
