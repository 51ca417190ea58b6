// The window's settings kept between runs: a few "key value" lines in
// $XDG_CONFIG_HOME/firedemo/settings (~/.config/firedemo/settings), on
// Windows %APPDATA%\firedemo\settings.
//
//   window 1280x960     its size, without the frame (maximized: the size it
//                       comes back to)
//   place 100,80        where it was, on the desktop
//   maximized no        yes or no
//   fullscreen no       yes or no
//   look crisp          crisp or crt
//   sync auto           auto, exact, every or blend
//
// A line with a key not known here is passed over, so a later version's
// file still reads; a known key with a value it cannot take makes the whole
// file unusable, and the caller says so.
#pragma once
#include <string>

namespace firedemo::settings {

struct Settings {
  int width = 0, height = 0;  // 0: none kept
  bool placed = false;
  int x = 0, y = 0;
  bool maximized = false;
  bool fullscreen = false;
  std::string look;  // "crisp", "crt" or empty
  std::string sync;  // "auto", "exact", "every", "blend" or empty
};

// The file's path (host::ConfigPath); empty when there is no folder for it.
std::string Path();

// The file's text into settings; false with "line N: what is wrong".
bool Parse(const std::string& text, Settings& settings, std::string& error);
// The text Parse reads back as the same settings.
std::string Format(const Settings& settings);

// Reads the file at path: true with nothing set when there is none; false
// with "PATH: what is wrong" when it cannot be read or parsed.
bool Read(const std::string& path, Settings& settings, std::string& error);
// Writes the whole file (its folder made when missing), appearing only when
// whole; false with "PATH: what is wrong".
bool Write(const std::string& path, const Settings& settings, std::string& error);

}  // namespace firedemo::settings
