// The command line of every firedemo program: one table of options, one
// parser, one --help and --version. Each program names the options it takes
// by the bits of Program; a new option is a row in the table (options.cpp)
// and a field here. A program with subcommands (firedemo-convert picture,
// firedemo-convert model) gives each its own bit: its options are those of
// the subcommand named first among the operands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "present/cadence.h"

namespace firedemo::options {

// Which program is reading its command line. Options list the programs
// that take them.
enum Program : unsigned {
  kWindow = 1u << 0,          // firedemo
  kCapture = 1u << 1,         // firedemo-capture
  kCaptureNode = 1u << 2,     // firedemo-capture-node (the WebAssembly capture)
  kConvertPicture = 1u << 3,  // firedemo-convert picture
  kConvertModel = 1u << 4,    // firedemo-convert model
  kConvert = kConvertPicture | kConvertModel,
};

enum class Aspect { k4x3, kSquare };
enum class Look { kCrisp, kCrt };
enum class Gpu { kAuto, kYes, kNo };

struct Options {
  bool help = false;
  bool version = false;

  // Every program. Empty: the current folder when it holds a data file,
  // otherwise the installed data folder (data_folder.h).
  std::string data;

  // The window.
  bool fullscreen = false;
  int windowWidth = 0, windowHeight = 0;  // --window; 0: chosen by the program
  int scale = 0;                          // --scale; 0: not given
  bool placed = false;                    // where the settings file put it (its frame's corner)
  int windowX = 0, windowY = 0;
  bool maximized = false;  // the settings file's, unless the command line gives a size
  bool noConfig = false;   // --no-config: the settings file neither read nor written
  bool integer = false;    // whole scale factors only
  Aspect aspect = Aspect::k4x3;
  // The window and the capture tool's video: --sync, which picture each
  // refresh of the display (or picture of the video) shows.
  present::Sync sync = present::Sync::kAuto;
  bool syncGiven = false;
  double refreshHz = 0;           // --refresh; 0: as the system reports it
  Look look = Look::kCrisp;       // --look: the crisp pixels or the crt look (present/crt_look.h)
  Gpu gpu = Gpu::kAuto;           // --gpu: draw through OpenGL on a GPU, also on a software rasteriser, or never
  std::string screenshots = ".";  // folder for F12's pictures
  std::string record;             // --record FILE: the session's keys, by picture

  // Every program: a recording whose keys the demo reads.
  std::string replay;

  // The capture tools.
  int64_t frames = 144;      // loop frames before Escape is delivered
  bool framesGiven = false;  // --frames was given (a replay otherwise runs to its end)
  std::string keys;          // typed before start-up, escapes decoded
  std::string raw;           // file, "-" for standard output, empty for none
  std::string png;           // folder
  std::string gif;           // file
  std::string rgb;           // file, "-" for standard output

  // The capture tool's video.
  std::string video;               // file; its name's ending chooses the container
  bool lossless = false;           // every picture exactly, at the demo's own rate
  std::string codec;               // empty: the container's own
  int64_t fpsNum = 0, fpsDen = 1;  // --fps; 0: the preset's

  // firedemo-convert: the subcommand and its input, the operands.
  std::string subcommand;
  std::string input;
  std::string output;   // -o; empty: the demo's name for the file
  std::string preview;  // a PNG of the demo with the new file in place
  // picture: the values of --as, --see-through as given (the converter knows them).
  std::string role, seeThrough;
  bool dither = false;
  bool squeeze = true;              // --no-squeeze: false
  int boxWidth = 0, boxHeight = 0;  // --max; 0: the role's own
  int column = -1, row = -1;        // --at; -1: the scene's
  // model: 0 and -1 stand for the converter's defaults; --up as given.
  int size = 0, slot = -1;
  std::string up;
  int quarterTurns = 0;
};

// A subcommand: the first operand, with the options of its Program bit.
struct Subcommand {
  const char* name;     // "picture"
  Program program;      // the options it takes, with those of every subcommand
  const char* usage;    // its usage line after the program's name
  const char* summary;  // what it does, lines of text before its options
};

struct ProgramInfo {
  const char* name;      // as in messages: "firedemo"
  Program program;       // the options it takes
  const char* summary;   // what it does, lines of text after the usage line
  const char* footnote;  // after the options (keys, notes); may be empty
  // With subcommands, the operands are one of them and an input file.
  const Subcommand* subcommands = nullptr;
  size_t subcommandCount = 0;
};

// Reads argv into options (defaults first). False with a one-line message
// naming the option or value it does not accept.
bool Parse(const ProgramInfo& program, int argc, const char* const* argv, Options& options, std::string& error);

// What --help prints for the program: usage, its options, its footnote.
std::string HelpText(const ProgramInfo& program);
// "firedemo 1.0.0\n", then the licence.
std::string VersionText(const ProgramInfo& program);
const char* LicenceText();  // the lines of the licence --version shows
const char* Version();      // the project's version, "1.0.0"

// Parse, then the usual answers: --help and --version print to standard
// output (status 0), a refused command line prints the message and
// "Try 'NAME --help'." to standard error (status 2). Returns -1 when the
// program should go on to run.
int ReadCommandLine(const ProgramInfo& program, int argc, const char* const* argv, Options& options);
// A command line refused after Parse, by the program's own checks: the
// message and "Try 'NAME --help'." to standard error; returns 2.
int Refuse(const ProgramInfo& program, const std::string& error);

// C-style escapes: \e (Escape), \0, \xHH (two hex digits), \\.
bool DecodeKeys(const std::string& text, std::string& keys, std::string& error);

}  // namespace firedemo::options
