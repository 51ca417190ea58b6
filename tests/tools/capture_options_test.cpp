// The capture tool's command line: what it accepts, and the message for
// what it does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace firedemo::capture {
namespace {

// Puts a program name in front of the given arguments, as a real argv has, and passes them to
// ParseOptions. Accepted input is then checked field by field, refused input by a piece of its
// error message. The argv pointers refer to this function's own copy of the strings, which lives
// until the call has returned. DecodeKeys is also tested directly, without a command line around
// it.
bool Parse(std::vector<std::string> args, Options& options, std::string& error) {
  std::vector<const char*> argv = {"firedemo-capture"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CaptureOptionsTest, DefaultsAreTheCurrentFolderAnd144FramesWithNoOutput) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({}, o, error));
  EXPECT_EQ(o.data, ".");
  EXPECT_EQ(o.frames, 144);
  EXPECT_EQ(o.keys, "");
  EXPECT_TRUE(o.raw.empty() && o.png.empty() && o.gif.empty() && o.rgb.empty());
  EXPECT_FALSE(o.help);
}

TEST(CaptureOptionsTest, TakesEveryOptionWithSeparateOrAttachedValues) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--data", "d", "--frames=7", "--keys", "jk\\e", "--raw", "-", "--png=p", "--gif", "g.gif",
                     "--rgb", "v.rgb", "--help"},
                    o, error))
      << error;
  EXPECT_EQ(o.data, "d");
  EXPECT_EQ(o.frames, 7);
  // The argument reaches the parser as j, k, backslash, e; the last two decode to the single byte
  // 0x1b.
  EXPECT_EQ(o.keys, "jk\x1b");
  EXPECT_EQ(o.raw, "-");
  EXPECT_EQ(o.png, "p");
  EXPECT_EQ(o.gif, "g.gif");
  EXPECT_EQ(o.rgb, "v.rgb");
  EXPECT_TRUE(o.help);
}

TEST(CaptureOptionsTest, KeyEscapesDecode) {
  // The string with a zero byte is built with its length, 3, because a plain literal would end at
  // the zero and lose the K.
  const struct {
    std::string text, keys;
  } cases[] = {
      {"jkim", "jkim"},
      {"\\e", "\x1b"},
      {"a\\0K", std::string("a\0K", 3)},
      {"\\x41\\x1b\\xfF", "A\x1b\xff"},
      {"\\\\e", "\\e"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string keys, error;
    EXPECT_TRUE(DecodeKeys(c.text, keys, error)) << c.text << ": " << error;
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

TEST(CaptureOptionsTest, BadKeyEscapesAreRefusedWithAMessage) {
  // These end too early (a lone backslash, one hex digit), hold a non-hex digit, or use a letter
  // with no escape.
  for (const std::string text : {"\\q", "ab\\", "\\x4", "\\xg0", "\\n"}) {
    std::string keys, error;
    EXPECT_FALSE(DecodeKeys(text, keys, error)) << text;
    EXPECT_NE(error.find("--keys"), std::string::npos) << text << ": " << error;
  }
}

TEST(CaptureOptionsTest, BadOptionsAndValuesAreRefusedWithAMessageNamingThem) {
  // The largest accepted count is one below the signed 64-bit maximum, so 9223372036854775807 is
  // already too large. Twenty nines followed by x must be called malformed and not too large, so
  // the digits alone may not decide the message.
  const struct {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{"--frames", "0"}, "not a whole number of at least 1"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--frames", ""}, "--frames"},
      {{"--frames", "99999999999999999999"}, "'99999999999999999999' is too large (at most 9223372036854775806)"},
      {{"--frames", "9223372036854775807"}, "is too large"},
      {{"--frames", "99999999999999999999x"}, "not a whole number"},
      {{"--frames"}, "--frames"},
      {{"--raw"}, "--raw"},
      {{"--png="}, "--png"},
      {{"--keys", "\\z"}, "--keys"},
      {{"--fps", "50"}, "--fps"},
      {{"-f"}, "-f"},
      {{"frames"}, "frames"},
      {{"--raw", "-", "--rgb", "-"}, "standard output"},
      {{"--gif", "-"}, "--gif"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.named), std::string::npos) << c.args[0] << ": " << error;
  }
}

TEST(CaptureOptionsTest, TheLastOfARepeatedOptionHolds) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--frames", "3", "--frames", "9"}, o, error));
  EXPECT_EQ(o.frames, 9);
}

TEST(CaptureOptionsTest, FramesTakesTheLargestCountThatFitsAndLeadingZeros) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--frames", "9223372036854775806"}, o, error)) << error;
  EXPECT_EQ(o.frames, 9223372036854775806);
  // Has more digits than the largest count yet means 12, so a length check alone cannot detect
  // overflow.
  ASSERT_TRUE(Parse({"--frames", "0000000000000000000000012"}, o, error)) << error;
  EXPECT_EQ(o.frames, 12);
}

}  // namespace
}  // namespace firedemo::capture
