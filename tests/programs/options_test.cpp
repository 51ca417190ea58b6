// The command line shared by the programs: what each accepts, the message
// for what it does not, and the help that lists each program's own options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/options.h"

namespace firedemo::options {
namespace {

// Runs made-up command lines through the option parser and compares the filled Options, the error
// text or the generated help with what is expected. Three invented programs stand in for real
// ones, so the expected usage lines and notes are known to the letter. Most tests go through a
// local Parse helper that turns a list of strings into argc and argv for the parser proper.
// Refused command lines sit in tables, each row pairing arguments with a piece of text the message
// must contain. No state is shared between tests beyond these constants, so they can run in any
// order.
const ProgramInfo kCaptureTool = {"firedemo-capture", kCapture, "Captures.\n", ""};
const ProgramInfo kWindowProgram = {"firedemo", kWindow, "Shows.\n", "keys: F12\n"};

// Each entry gives the name typed, the option group it accepts, its usage line and its help
// paragraph. The order matters: the refusal "say picture or model" and the help text both follow
// it.
const Subcommand kConvertCommands[] = {{"picture", kConvertPicture, "picture INPUT", "Pictures.\n"},
                                       {"model", kConvertModel, "model INPUT", "Models.\n"}};
// The closing 2 is the length of kConvertCommands and has to change with it, as the array arrives
// as a bare pointer.
const ProgramInfo kConverter = {"firedemo-convert", kConvert, "Converts.\n", "", kConvertCommands, 2};

// Puts the program's name in argv[0], as a real command line has it, then calls the five-argument
// Parse. This helper hides that one from ordinary lookup inside the unnamed namespace, so the call
// is found through the namespace of its argument types. The pointers in argv borrow from args,
// which lives until the return, so nothing left in options may point into argv. There is no
// closing null pointer: argc alone gives the length.
bool Parse(const ProgramInfo& program, std::vector<std::string> args, Options& options, std::string& error) {
  std::vector<const char*> argv = {program.name};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return Parse(program, static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(OptionsTest, DefaultsLookUpTheDataAnd144FramesWithNoOutput) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse(kCaptureTool, {}, o, error));
  EXPECT_EQ(o.data, "");
  EXPECT_EQ(o.frames, 144);
  EXPECT_EQ(o.keys, "");
  EXPECT_TRUE(o.raw.empty() && o.png.empty() && o.gif.empty() && o.rgb.empty());
  EXPECT_FALSE(o.help || o.version);
  ASSERT_TRUE(Parse(kWindowProgram, {}, o, error));
  EXPECT_FALSE(o.fullscreen || o.integer);
  // Zero stands for "not given" in both windowWidth and scale, since neither option accepts 0 as a
  // value.
  EXPECT_EQ(o.windowWidth, 0);
  EXPECT_EQ(o.scale, 0);
  EXPECT_EQ(o.aspect, Aspect::k4x3);
  EXPECT_EQ(o.look, Look::kCrisp);
  EXPECT_EQ(o.screenshots, ".");
}

TEST(OptionsTest, CaptureTakesEveryOptionWithSeparateOrAttachedValues) {
  Options o;
  std::string error;
  // The C++ text "jk\\e" is the four characters j, k, backslash, e, so the parser sees an escape
  // and turns it into the single byte 0x1b. The lone "-" after --raw has to count as a value and
  // not as an option. --help and --version come last here, and neither stops the other from being
  // recorded.
  ASSERT_TRUE(Parse(kCaptureTool,
                    {"--data", "d", "--frames=7", "--keys", "jk\\e", "--raw", "-", "--png=p", "--gif", "g.gif", "--rgb",
                     "v.rgb", "--help", "--version"},
                    o, error))
      << error;
  EXPECT_EQ(o.data, "d");
  EXPECT_EQ(o.frames, 7);
  EXPECT_EQ(o.keys, "jk\x1b");
  EXPECT_EQ(o.raw, "-");
  EXPECT_EQ(o.png, "p");
  EXPECT_EQ(o.gif, "g.gif");
  EXPECT_EQ(o.rgb, "v.rgb");
  EXPECT_TRUE(o.help && o.version);
  EXPECT_TRUE(o.framesGiven);
  ASSERT_TRUE(Parse(kCaptureTool, {"--replay", "s.fdr"}, o, error)) << error;
  EXPECT_EQ(o.replay, "s.fdr");
  // The same Options went through the parse above with --frames=7, so a false here shows that the
  // flag describes the latest command line only.
  EXPECT_FALSE(o.framesGiven);
}

TEST(OptionsTest, WindowTakesEveryOption) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse(
      kWindowProgram,
      {"--data=d", "--fullscreen", "--window", "640x400", "--integer", "--aspect", "square", "--look", "crt", "--sync",
       "blend", "--refresh=59.94", "--gpu", "yes", "--screenshots", "shots", "--record", "r.fdr", "--replay=p.fdr"},
      o, error))
      << error;
  EXPECT_EQ(o.record, "r.fdr");
  EXPECT_EQ(o.replay, "p.fdr");
  EXPECT_EQ(o.data, "d");
  EXPECT_TRUE(o.fullscreen && o.integer);
  EXPECT_EQ(o.windowWidth, 640);
  EXPECT_EQ(o.windowHeight, 400);
  EXPECT_EQ(o.aspect, Aspect::kSquare);
  EXPECT_EQ(o.look, Look::kCrt);
  EXPECT_EQ(o.sync, present::Sync::kBlend);
  EXPECT_DOUBLE_EQ(o.refreshHz, 59.94);
  EXPECT_EQ(o.gpu, Gpu::kYes);
  EXPECT_EQ(o.screenshots, "shots");
  // --window and --scale both say the size: the last one holds.
  ASSERT_TRUE(Parse(kWindowProgram, {"--window", "640x400", "--scale", "3", "--aspect=4:3"}, o, error));
  // Taking --scale has to clear the width set by the --window before it, or both sizes would seem
  // to be asked for. The parse below checks the opposite order, with 8192x200 at the widest width
  // and lowest height allowed.
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.windowWidth, 0);
  EXPECT_EQ(o.aspect, Aspect::k4x3);
  ASSERT_TRUE(Parse(kWindowProgram, {"--scale", "3", "--window", "8192x200"}, o, error));
  EXPECT_EQ(o.scale, 0);
  EXPECT_EQ(o.windowWidth, 8192);
}

TEST(OptionsTest, KeyEscapesDecode) {
  // The third row needs the explicit length 3, because a string built from the bare literal would
  // stop at the zero byte and lose the K. The fourth mixes upper and lower case hex digits. In the
  // fifth, an escaped backslash is used up as a pair, so the e after it stays a plain letter and
  // does not become 0x1b.
  const struct {
    std::string text, keys;
  } cases[] = {
      {"jkim", "jkim"}, {"\\e", "\x1b"}, {"a\\0K", std::string("a\0K", 3)}, {"\\x41\\x1b\\xfF", "A\x1b\xff"},
      {"\\\\e", "\\e"}, {"", ""},
  };
  for (const auto& c : cases) {
    std::string keys, error;
    EXPECT_TRUE(DecodeKeys(c.text, keys, error)) << c.text << ": " << error;
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

TEST(OptionsTest, BadOptionsAndValuesAreRefusedWithAMessageNamingThem) {
  // The text in named may be a whole message or just the option's name, where the wording is left
  // free. Several rows sit right beside a limit: 9223372036854775807 is one more than the largest
  // frame count, and 319x200 and 320x199 each miss the smallest window by one. A malformed number
  // is reported as malformed even when its digits are also too many, as 99999999999999999999x
  // shows. The "6O" rate ends in the letter O, not a zero.
  const struct {
    const ProgramInfo& program;
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {kCaptureTool, {"--frames", "0"}, "'0' is not a whole number of at least 1"},
      {kWindowProgram, {"--sync", "vsync"}, "--sync: 'vsync' is none of auto, exact, every, blend"},
      {kWindowProgram, {"--refresh", "0.5"}, "--refresh: '0.5' is not a rate in Hz from 1 to 1000"},
      {kWindowProgram, {"--refresh", "nan"}, "--refresh"},
      {kWindowProgram, {"--refresh", "-60"}, "--refresh"},
      {kWindowProgram, {"--refresh", "60Hz"}, "--refresh"},
      {kWindowProgram, {"--refresh", "1e9"}, "--refresh"},
      {kCaptureTool, {"--frames", "000"}, "'000' is not a whole number of at least 1"},
      {kCaptureTool, {"--frames", "-3"}, "--frames"},
      {kCaptureTool, {"--frames", "12x"}, "--frames"},
      {kCaptureTool, {"--frames", ""}, "--frames"},
      {kCaptureTool,
       {"--frames", "99999999999999999999"},
       "--frames: '99999999999999999999' is too large (at most 9223372036854775806)"},
      {kCaptureTool, {"--frames", "9223372036854775807"}, "is too large"},
      {kCaptureTool, {"--frames", "99999999999999999999x"}, "not a whole number"},
      {kCaptureTool, {"--frames"}, "--frames"},
      {kCaptureTool, {"--raw"}, "--raw"},
      {kCaptureTool, {"--png="}, "--png"},
      {kCaptureTool, {"--keys", "\\z"}, "--keys"},
      {kCaptureTool, {"--keys", "ab\\"}, "--keys"},
      {kCaptureTool, {"--keys", "\\x4"}, "--keys"},
      {kCaptureTool, {"--keys", "\\xg0"}, "--keys"},
      {kCaptureTool, {"--fps", "50"}, "--fps"},
      {kCaptureTool, {"-f"}, "-f"},
      {kCaptureTool, {"frames"}, "frames"},
      {kCaptureTool, {"--raw", "-", "--rgb", "-"}, "standard output"},
      {kCaptureTool, {"--gif", "-"}, "--gif"},
      {kCaptureTool, {"--help=yes"}, "--help"},
      {kCaptureTool, {"--replay", ""}, "--replay"},
      {kCaptureTool, {"--replay", "s.fdr", "--keys", "j"}, "--keys and --replay"},
      {kCaptureTool, {"--record", "s.fdr"}, "--record"},
      {kWindowProgram, {"--record="}, "--record"},
      // Windows far larger than any screen.
      {kWindowProgram, {"--scale", "51"}, "--scale: '51' is not a whole number from 1 to 25"},
      {kWindowProgram, {"--scale", "26"}, "--scale"},
      {kWindowProgram,
       {"--window", "16320x12240"},
       "--window: '16320x12240' is not a size WIDTHxHEIGHT from 320x200 to 8192x8192"},
      // Each program takes only its own options.
      {kCaptureTool, {"--fullscreen"}, "--fullscreen"},
      {kCaptureTool, {"--video", "-"}, "--video write files"},
      {kCaptureTool, {"--lossless"}, "--lossless sets up --video, which is not given"},
      {kCaptureTool, {"--scale", "2"}, "--scale sets up --video"},
      {kCaptureTool, {"--video", "v.mp4", "--scale", "13"}, "--scale"},
      {kCaptureTool, {"--video", "v.mp4", "--fps", "0"}, "--fps: '0' is not a rate"},
      {kCaptureTool, {"--video", "v.mp4", "--fps", "240.5"}, "--fps"},
      {kCaptureTool, {"--video", "v.mp4", "--fps", "60/0"}, "--fps"},
      {kCaptureTool, {"--video", "v.mp4", "--fps", "1.2345678"}, "--fps"},
      {kCaptureTool, {"--video", "v.mp4", "--fps", "6O"}, "--fps"},
      {kWindowProgram, {"--frames", "3"}, "--frames"},
      {kWindowProgram, {"--window", "319x200"}, "--window"},
      {kWindowProgram, {"--window", "320x199"}, "--window"},
      {kWindowProgram, {"--window", "16385x200"}, "--window"},
      {kWindowProgram, {"--window", "640"}, "--window"},
      {kWindowProgram, {"--window", "640x"}, "--window"},
      {kWindowProgram, {"--window", "x480"}, "--window"},
      {kWindowProgram, {"--window", "640X480"}, "--window"},
      {kWindowProgram, {"--window", "+640x480"}, "--window"},
      {kWindowProgram, {"--scale", "0"}, "--scale"},
      {kWindowProgram, {"--scale", "52"}, "--scale"},
      {kWindowProgram, {"--scale", "2.5"}, "--scale"},
      {kWindowProgram, {"--aspect", "16:9"}, "--aspect"},
      {kWindowProgram, {"--aspect"}, "--aspect"},
      {kWindowProgram, {"--look", "CRT"}, "--look"},
      {kWindowProgram, {"--gpu", "on"}, "--gpu"},
      {kWindowProgram, {"--fullscreen=1"}, "--fullscreen"},
      {kWindowProgram, {"--screenshots="}, "--screenshots"},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so a message left by one refusal cannot satisfy the next.
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.program, c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.named), std::string::npos) << c.args[0] << ": " << error;
    // The message must hold no line break at all, not even a closing one; ending the line is left
    // to the caller.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

TEST(OptionsTest, VideoRatesAreExactFractions) {
  // Decimals become fractions in lowest terms: 59.94 is 5994/100, which reduces to 2997/50. The
  // exception is 70.086, whose plain reduction would be 35043/500; the parser must give
  // 125875/1796 instead, about 70.0863. The 240/1 row is the highest rate accepted, as 240.5 is
  // refused above.
  const struct {
    const char* fps;
    int64_t num, den;
  } cases[] = {
      {"60", 60, 1}, {"70.086", 125875, 1796}, {"59.94", 2997, 50}, {"30000/1001", 30000, 1001}, {"240/1", 240, 1},
      {"1", 1, 1},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    // --video has to be there, because --scale is refused by this program without it. The scale of
    // 12 is the largest that passes here, 13 being refused.
    ASSERT_TRUE(Parse(kCaptureTool, {"--video", "v.webm", "--fps", c.fps, "--sync=blend", "--scale", "12"}, o, error))
        << c.fps << ": " << error;
    EXPECT_EQ(o.fpsNum, c.num) << c.fps;
    EXPECT_EQ(o.fpsDen, c.den) << c.fps;
    EXPECT_EQ(o.sync, present::Sync::kBlend);
    EXPECT_EQ(o.scale, 12);
  }
}

TEST(OptionsTest, TheLastOfARepeatedOptionHolds) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse(kCaptureTool, {"--frames", "3", "--frames", "9"}, o, error));
  EXPECT_EQ(o.frames, 9);
}

TEST(OptionsTest, FramesTakesTheLargestCountThatFitsAndLeadingZeros) {
  Options o;
  std::string error;
  // This is 2^63 - 2, one below the largest int64_t, which the table of refusals turns away.
  ASSERT_TRUE(Parse(kCaptureTool, {"--frames", "9223372036854775806"}, o, error)) << error;
  EXPECT_EQ(o.frames, 9223372036854775806);
  // Has more digits than the largest count, so the size check has to go by the value and not by
  // the length of the text.
  ASSERT_TRUE(Parse(kCaptureTool, {"--frames", "0000000000000000000000012"}, o, error)) << error;
  EXPECT_EQ(o.frames, 12);
}

TEST(OptionsTest, HelpListsTheProgramsOwnOptionsAndItsNote) {
  const std::string window = HelpText(kWindowProgram), capture = HelpText(kCaptureTool);
  // rfind with position 0 can match only at the very start, which makes this a "starts with"
  // check.
  EXPECT_EQ(window.rfind("usage: firedemo [options]\nShows.\n", 0), 0u) << window;
  // Each option here must be in the window program's help. In the capture tool's help it must
  // appear exactly when it is one of the shared five: --data, --help, --version, --scale and
  // --sync. An option added to both programs has to join that condition.
  for (const char* option : {"--data DIR", "--fullscreen", "--window WxH", "--scale N", "--integer",
                             "--aspect 4:3|square", "--sync MODE", "--screenshots DIR", "--help", "--version"}) {
    EXPECT_NE(window.find(option), std::string::npos) << option;
    // The capture tool's own --scale sizes its video.
    EXPECT_EQ(capture.find(option) != std::string::npos,
              std::string(option).rfind("--data", 0) == 0 || std::string(option).rfind("--help", 0) == 0 ||
                  std::string(option).rfind("--version", 0) == 0 || std::string(option) == "--scale N" ||
                  std::string(option) == "--sync MODE")
        << option;
  }
  for (const char* option : {"--frames N", "--keys TEXT", "--raw FILE", "--png DIR", "--gif FILE", "--rgb FILE",
                             "--video FILE", "--lossless", "--fps RATE", "--codec NAME"}) {
    EXPECT_NE(capture.find(option), std::string::npos) << option;
    EXPECT_EQ(window.find(option), std::string::npos) << option;
  }
  // The note is 10 characters long with its new line, so this checks that it closes the help text.
  EXPECT_EQ(window.substr(window.size() - 10), "keys: F12\n");
  // The version macro is a string literal, joined to its neighbours before the + is applied.
  EXPECT_EQ(VersionText(kWindowProgram), "firedemo " FIREDEMO_PROJECT_VERSION "\n" + std::string(LicenceText()));
  EXPECT_EQ(VersionText(kCaptureTool), "firedemo-capture " FIREDEMO_PROJECT_VERSION "\n" + std::string(LicenceText()));
  EXPECT_NE(std::string(LicenceText()).find("GPL-3.0-or-later"), std::string::npos);
}

TEST(OptionsTest, SubcommandsTakeTheirOwnOptionsAndOneInput) {
  Options o;
  std::string error;
  // --dither stands before the subcommand it belongs to, so whether it fits can be judged only
  // once the subcommand is known. After "--" everything is an operand, which lets a file name
  // begin with a dash.
  ASSERT_TRUE(Parse(kConverter, {"--dither", "picture", "-o", "out.uta", "--max=160x40", "--", "-in.png"}, o, error))
      << error;
  EXPECT_EQ(o.subcommand, "picture");
  EXPECT_EQ(o.input, "-in.png");
  EXPECT_EQ(o.output, "out.uta");
  EXPECT_TRUE(o.dither);
  // Checks both sides of the box at once: 160 * 1000 + 40 = 160040.
  EXPECT_EQ(o.boxWidth * 1000 + o.boxHeight, 160040);
  ASSERT_TRUE(Parse(kConverter, {"model", "-", "--turn", "270", "--slot", "0"}, o, error)) << error;
  EXPECT_EQ(o.input, "-");
  // 270 degrees is stored as 3 quarter turns, and slot 0 is a valid choice: 3 * 10 + 0 = 30.
  EXPECT_EQ(o.quarterTurns * 10 + o.slot, 30);
  EXPECT_TRUE(Parse(kConverter, {"--help"}, o, error) && o.help) << "no subcommand needed";

  // An option of the other subcommand is refused with the name of the one it is for, while one the
  // converter lacks altogether, such as --frames, is simply unknown. The limits show in 128, one
  // past the largest size, and in a box of width 0.
  const struct {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{}, "say picture or model"},
      {{"painting", "a.png"}, "'painting' is not picture or model"},
      {{"picture"}, "no input file given"},
      {{"picture", "a.png", "b.png"}, "one input file at a time"},
      {{"picture", "--size", "20", "a.png"}, "--size is for model, not picture"},
      {{"model", "--at", "1,1", "a.obj"}, "--at is for picture, not model"},
      {{"model", "--size", "128", "a.obj"}, "--size: '128' is not a whole number from 1 to 127"},
      {{"model", "--turn", "45", "a.obj"}, "--turn"},
      {{"picture", "--at", "320,0", "a.png"}, "--at"},
      {{"picture", "--max", "0x10", "a.png"}, "--max"},
      {{"model", "a.obj", "-o"}, "-o needs a value (FILE)"},
      {{"model", "a.obj", "--frames", "3"}, "unknown option --frames"},
  };
  for (const auto& c : cases) {
    // Joins all the arguments for the failure message, since the first row has none and c.args[0]
    // would not exist.
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_FALSE(Parse(kConverter, c.args, o, error)) << shown;
    EXPECT_NE(error.find(c.named), std::string::npos) << shown << ": " << error;
  }
  // The other programs take no operands and no --.
  EXPECT_FALSE(Parse(kCaptureTool, {"--", "x"}, o, error));
  EXPECT_FALSE(Parse(kWindowProgram, {"picture"}, o, error));

  const std::string help = HelpText(kConverter);
  // Each subcommand gets its own usage line, the second indented by 7 spaces, the width of "usage:
  // ".
  EXPECT_EQ(help.rfind("usage: firedemo-convert picture INPUT\n       firedemo-convert model INPUT\nConverts.\n", 0),
            0u)
      << help;
  // The positions prove the grouping: picture's options come before the model paragraph, model's
  // after it, and the shared ones last under their own heading.
  const size_t models = help.find("Models."), both = help.find("options of every subcommand");
  EXPECT_LT(help.find("--max WxH"), models);
  EXPECT_LT(models, help.find("--turn DEGREES"));
  EXPECT_LT(help.find("--turn DEGREES"), both);
  EXPECT_LT(both, help.find("-o, --output FILE"));
  EXPECT_EQ(help.find("--frames"), std::string::npos);
}

}  // namespace
}  // namespace firedemo::options
