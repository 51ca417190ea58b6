// The window's settings file: what it takes, what it refuses, and a round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "files/settings.h"
#include "temp_dir.h"

namespace firedemo::settings {
namespace {

using test::TempDir;

// Parse must accept the whole text although it mixes CRLF and LF endings, padding around a key and
// its value, a blank line, a key it doesn't know and a bare word with no value.
TEST(Settings, ReadsEveryKeyAndPassesOverUnknownLinesBlanksAndComments) {
  Settings s;
  std::string error;
  ASSERT_TRUE(
      Parse("# kept\r\n  window   640x480  \n\nplace -20,30\nmaximized yes\nfullscreen yes\nlook crt\nsync every\n"
            "colour blue\nlater\n",
            s, error))
      << error;
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);
  EXPECT_TRUE(s.placed);
  EXPECT_EQ(s.x, -20);
  EXPECT_EQ(s.y, 30);
  EXPECT_TRUE(s.maximized);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.look, "crt");
  EXPECT_EQ(s.sync, "every");
  // Parsing starts from defaults instead of merging into what s held: the 640 and the place read
  // above are gone after an empty text, which is itself valid.
  ASSERT_TRUE(Parse("", s, error));
  EXPECT_EQ(s.width, 0);
  EXPECT_FALSE(s.placed);
}

// Each error is matched as a fragment, so most rows leave out the line number or the ending. 319
// and 8193 sit one outside the limits of 320 and 8192, and the second row also ends without a
// newline.
TEST(Settings, RefusesAKnownKeyWithAValueItCannotTakeNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"window 319x200\n", "line 1: window '319x200' is not a size WIDTHxHEIGHT from 320x200 to 8192x8192"},
      {"look crt\nwindow 8193x200", "line 2: window '8193x200'"},
      {"window 640x\n", "window '640x'"},
      {"window +640x480\n", "window '+640x480'"},
      {"window 99999999999x480\n", "window '99999999999x480'"},
      {"window\n", "window ''"},
      {"place 10\n", "place '10' is not a place X,Y"},
      {"place 10,y\n", "place '10,y'"},
      {"fullscreen maybe\n", "fullscreen 'maybe' is neither yes nor no"},
      {"maximized 1\n", "maximized '1' is neither yes nor no"},
      {"look CRT\n", "look 'CRT' is neither crisp nor crt"},
      {"sync fast\n", "sync 'fast' is none of auto, exact, every, blend"},
  };
  for (const auto& c : cases) {
    Settings s;
    // 1234 is neither the default 0 nor a width in the table, so both a reset and a half-applied
    // parse would show.
    s.width = 1234;
    std::string error;
    EXPECT_FALSE(Parse(c.text, s, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    EXPECT_EQ(s.width, 1234) << "a refused file changes nothing: " << c.text;
  }
}

TEST(Settings, WritesWholeIntoAFolderItMakesAndReadsBack) {
  TempDir dir;
  const std::string path = dir.File("config/firedemo/settings");
  Settings s;
  s.width = 960, s.height = 720, s.placed = true, s.x = 5, s.y = -7, s.maximized = true, s.look = "crisp",
  s.sync = "blend";
  std::string error;
  ASSERT_TRUE(Write(path, s, error)) << error;
  Settings back;
  ASSERT_TRUE(Read(path, back, error)) << error;
  // Comparing the formatted texts covers every setting written; the literal below catches a field
  // that Format itself would drop from both sides.
  EXPECT_EQ(Format(back), Format(s));
  EXPECT_EQ(Format(s), "window 960x720\nplace 5,-7\nmaximized yes\nfullscreen no\nlook crisp\nsync blend\n");
  struct stat st;
  // A non-zero stat means the path doesn't exist: a successful Write leaves no partial file beside
  // the settings.
  EXPECT_NE(stat((path + ".partial").c_str(), &st), 0);
}

TEST(Settings, AMissingFileIsNoneAndAnUnreadableOrHugeOneIsNamed) {
  TempDir dir;
  Settings s;
  std::string error;
  EXPECT_TRUE(Read(dir.File("none"), s, error));
  EXPECT_FALSE(Read(dir.path(), s, error));  // a folder
  // rfind from position 0 can match only at the start, so this is a prefix test; the reason after
  // the path is left open.
  EXPECT_EQ(error.rfind(dir.path() + ": ", 0), 0u) << error;
  // 131072 newlines are just blank lines, which Parse passes over, so only the size can cause the
  // refusal.
  const std::string huge = dir.Write("huge", std::string(1 << 17, '\n'));
  EXPECT_FALSE(Read(huge, s, error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  EXPECT_FALSE(Read(dir.Write("bad", "look blue\n"), s, error));
  EXPECT_EQ(error, dir.File("bad") + ": line 1: look 'blue' is neither crisp nor crt");
}

// The environment belongs to the whole process, so both variables are put back at the end. The
// checks are EXPECT, not ASSERT, because a failure must still reach that restoring.
TEST(Settings, PathFollowsXdgConfigHomeThenHome) {
  const auto restore = [](const char* name, const char* old) {
    if (old)
      setenv(name, old, 1);
    else
      unsetenv(name);
  };
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned; the old pointers
  // then serve only to tell unset from empty.
  const std::string config = oldConfig ? oldConfig : "", home = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", "/c", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(Path(), "/c/firedemo/settings");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: passed over, as the XDG rules say
  EXPECT_EQ(Path(), "/h/.config/firedemo/settings");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(Path(), "");
  restore("XDG_CONFIG_HOME", oldConfig ? config.c_str() : nullptr);
  restore("HOME", oldHome ? home.c_str() : nullptr);
}

}  // namespace
}  // namespace firedemo::settings
