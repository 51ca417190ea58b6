// firedemo-convert: makes the demo's data files from everyday pictures and
// models.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "files/data_folder.h"
#include "files/output_file.h"
#include "files/png_writer.h"
#include "input_file.h"
#include "model_converter.h"
#include "picture_converter.h"
#include "preview.h"
#include "programs/options.h"

namespace firedemo::convert {
namespace {

const char* const kUsage =
    "Usage: firedemo-convert picture --as ROLE [OPTION]... INPUT\n"
    "       firedemo-convert model [OPTION]... INPUT\n"
    "Makes the demo's data files from everyday pictures and models.\n"
    "\n"
    "picture: a PNG, JPEG, TGA or BMP picture becomes the file of ROLE:\n"
    "  --as mural     the mural, mural.uta, drawn at column 20, row 4: 78 colours\n"
    "                 and see-through colour 0, at most 300 x 196; colours 1 to 15\n"
    "                 carry on the fire's magenta (the fire's hottest pixels use\n"
    "                 them) and the picture may use them too\n"
    "  --as text      the caption, text.uta, drawn at column 131, row 56: 2 colours\n"
    "                 and see-through colour 0, at most 189 x 144\n"
    "  --as chrome    the ball's texture, chrome.uta: 20 colours, stretched to\n"
    "                 80 x 200 (at most 320 x 200). It is laid on the screen, not\n"
    "                 turned with the ball: each screen row shows the same texture\n"
    "                 row (the ball starts on rows 43 to 111) and each face reads\n"
    "                 along it from its left end\n"
    "  The mural and the caption keep their proportions and are only ever made\n"
    "  smaller; pixels under half opacity become the see-through colour (for the\n"
    "  chrome they are laid over black). A picture of no more colours than the\n"
    "  role has keeps them exactly; a JPEG is turned as its EXIF orientation says.\n"
    "  --see-through COLOUR  make the pixels of COLOUR (#RRGGBB, white or black,\n"
    "                 within 24 of it on each of red, green, blue) see-through,\n"
    "                 for a picture on a plain background; auto: the colour of\n"
    "                 the picture's border, when the border is all one colour\n"
    "  --dither       dither the colours (default: each pixel its nearest colour)\n"
    "  --max WxH      a smaller box than the role's (the chrome: its size)\n"
    "  --at X,Y       put the mural or the caption with its top left corner at\n"
    "                 column X, row Y of the screen, at or right of and below the\n"
    "                 scene's place for it (see-through pixels fill the gap; the\n"
    "                 box then ends at the screen's edges)\n"
    "  --no-squeeze   keep the rows as they are: by default the height is made 5/6,\n"
    "                 as the demo is shown at 4:3 with pixels 1.2 times as tall as\n"
    "                 wide\n"
    "\n"
    "model: a model in any format assimp reads (OBJ, STL, PLY, glTF, 3DS and more)\n"
    "becomes ball.mdl: all its meshes in one, triangulated, simplified to at most\n"
    "300 triangles keeping the outline, centred, scaled alike along every axis,\n"
    "y up and z towards the viewer as in most formats; each face keeps the file's\n"
    "winding (outward, as the built-in ball's, for most files), though the demo\n"
    "draws both sides and hides the half farther than the model's centre. It\n"
    "prints the triangle counts before and after and the scale used.\n"
    "  --size N       half the longest side in the demo's units, 1 to 127\n"
    "                 (default 59, the built-in ball's)\n"
    "  --slot N       the image slot that textures every face, 0 to 4\n"
    "                 (default 4, chrome.uta)\n"
    "  --up AXIS      the model's axis that points up: x, y, z, -x, -y or -z\n"
    "                 (default y; z for most STL files, which then face the\n"
    "                 viewer with their -y side)\n"
    "  --turn DEGREES turn it about the up axis, anticlockwise seen from above:\n"
    "                 0, 90, 180 or 270\n"
    "\n"
    "Both:\n"
    "  -o, --output FILE  where to write (default: the demo's name for the file in\n"
    "                     the current folder; - for standard output)\n"
    "  --preview FILE.png also write the demo's picture at loop frame 18 with the\n"
    "                     new file in place\n"
    "  --data DIR         where the preview takes the other data files from\n"
    "                     (default: where the demo would: the current folder when\n"
    "                     it holds any of them, else the demo's own)\n"
    "  --help             show this and exit\n"
    "  --version          show the version and exit\n"
    "  --                 what follows is the input, even if it begins with -\n"
    "\n"
    "Files are written whole or not at all, the output and the preview both or\n"
    "neither, and never over the input. Inputs are read up to 256 MB (a\n"
    "picture) and 32 MB (a model), pictures up to 50 million pixels, models up\n"
    "to 2 million faces; a model's own files (materials, buffers) only from its\n"
    "folder and below. Exit status: 0 when done, 1 when a file cannot be\n"
    "written, 2 for a bad command line or an input it cannot use.\n"
    "\n"
    "firedemo-convert is free software under the GNU GPL, version 3 or later.\n";

struct Options {
  std::string mode;
  std::string input;
  std::string output;
  std::string preview;
  std::string data;
  PictureOptions picture;
  ModelOptions model;
  bool help = false;
  bool version = false;
};

bool WholeNumber(const std::string& text, int lo, int hi, int& value) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(text);
  return value >= lo && value <= hi;
}

bool Box(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  return x != std::string::npos && WholeNumber(text.substr(0, x), 1, 9999, width) &&
         WholeNumber(text.substr(x + 1), 1, 9999, height);
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> operands;
  std::vector<std::string> named;  // the options, for which mode they belong to
  bool onlyOperands = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (onlyOperands) {
      operands.push_back(a);
      continue;
    }
    if (a.size() > 1 && a[0] == '-') named.push_back(a);
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--") {
      onlyOperands = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "-o" || a == "--output") {
      if (!value(o.output)) return false;
    } else if (a == "--preview") {
      if (!value(o.preview)) return false;
    } else if (a == "--data") {
      if (!value(o.data)) return false;
    } else if (a == "--as") {
      if (!value(v)) return false;
      if ((o.picture.role = FindRole(v)) == nullptr) {
        error = "--as takes chrome, mural or text, not '" + v + "'";
        return false;
      }
    } else if (a == "--dither") {
      o.picture.dither = true;
    } else if (a == "--no-squeeze") {
      o.picture.squeeze = false;
    } else if (a == "--max") {
      if (!value(v)) return false;
      if (!Box(v, o.picture.boxWidth, o.picture.boxHeight)) {
        error = "--max takes WIDTHxHEIGHT, such as 160x40, not '" + v + "'";
        return false;
      }
    } else if (a == "--at") {
      if (!value(v)) return false;
      const size_t comma = v.find(',');
      if (comma == std::string::npos || !WholeNumber(v.substr(0, comma), 0, 319, o.picture.column) ||
          !WholeNumber(v.substr(comma + 1), 0, 199, o.picture.row)) {
        error = "--at takes COLUMN,ROW of the screen, such as 160,124, not '" + v + "'";
        return false;
      }
    } else if (a == "--size") {
      if (!value(v)) return false;
      if (!WholeNumber(v, 1, kMaxSize, o.model.size)) {
        error = "--size takes a whole number from 1 to " + std::to_string(kMaxSize) + ", not '" + v + "'";
        return false;
      }
    } else if (a == "--slot") {
      if (!value(v)) return false;
      if (!WholeNumber(v, 0, 4, o.model.slot)) {
        error = "--slot takes an image slot from 0 to 4, not '" + v + "'";
        return false;
      }
    } else if (a == "--see-through") {
      if (!value(v)) return false;
      if (!ParseSeeThrough(v, o.picture.seeThrough)) {
        error = "--see-through takes auto, #RRGGBB, white or black, not '" + v + "'";
        return false;
      }
    } else if (a == "--up") {
      if (!value(v)) return false;
      if (!ParseUpAxis(v, o.model.up)) {
        error = "--up takes x, y, z, -x, -y or -z, not '" + v + "'";
        return false;
      }
    } else if (a == "--turn") {
      if (!value(v)) return false;
      int degrees = 0;
      if (!WholeNumber(v, 0, 270, degrees) || degrees % 90 != 0) {
        error = "--turn takes 0, 90, 180 or 270 degrees, not '" + v + "'";
        return false;
      }
      o.model.quarterTurns = degrees / 90;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      operands.push_back(a);
    }
  }
  if (o.help || o.version) return true;
  if (operands.empty() || (operands[0] != "picture" && operands[0] != "model")) {
    error = operands.empty() ? "say picture or model" : "'" + operands[0] + "' is neither picture nor model";
    return false;
  }
  o.mode = operands[0];
  if (operands.size() != 2) {
    error = operands.size() < 2 ? "no input file given" : "one input file at a time";
    return false;
  }
  o.input = operands[1];
  const bool picture = o.mode == "picture";
  if (picture && o.picture.role == nullptr) {
    error = "picture needs --as chrome, --as mural or --as text";
    return false;
  }
  const char* const forModels[] = {"--size", "--slot", "--up", "--turn"};
  for (const char* option :
       {"--as", "--dither", "--no-squeeze", "--max", "--at", "--see-through", "--size", "--slot", "--up", "--turn"}) {
    const bool forPictures = std::none_of(std::begin(forModels), std::end(forModels),
                                          [&](const char* m) { return std::strcmp(option, m) == 0; });
    for (const std::string& a : named) {
      if (a == option && forPictures != picture) {
        error = std::string(option) + " is for " + (forPictures ? "pictures" : "models");
        return false;
      }
    }
  }
  const Role* role = o.picture.role;
  const bool given = o.picture.boxWidth > 0;
  if (picture && given &&
      (o.picture.boxWidth > role->maxWidth || o.picture.boxHeight > role->maxHeight ||
       o.picture.boxWidth < role->minSide || o.picture.boxHeight < role->minSide)) {
    error = "--max for the " + std::string(role->name) + " is at most " + std::to_string(role->maxWidth) + "x" +
            std::to_string(role->maxHeight) + (role->minSide > 1 ? " and at least 2x2" : "");
    return false;
  }
  if (picture && o.picture.column >= 0 &&
      (role->column < 0 || o.picture.column < role->column || o.picture.row < role->row)) {
    error = role->column < 0
                ? "--at is for the mural and the caption: the chrome is a texture"
                : "--at for the " + std::string(role->name) + " is at column " + std::to_string(role->column) +
                      ", row " + std::to_string(role->row) + " or right of and below it";
    return false;
  }
  if (picture && o.picture.seeThrough != kNoSeeThrough && !role->transparent) {
    error = "--see-through is for the mural and the caption: the chrome has no see-through colour";
    return false;
  }
  if (o.output.empty()) o.output = picture ? o.picture.role->fileName : "ball.mdl";
  if (!o.preview.empty() && SameFile(o.output, o.preview)) {
    error = "-o and --preview name the same file, " + o.preview;
    return false;
  }
  for (const std::string* written : {&o.output, &o.preview}) {
    if (!written->empty() && SameFile(*written, o.input)) {
      error = std::string(written == &o.output ? "-o " : "--preview ") + *written + " names the input, " + o.input +
              ": it would be replaced";
      return false;
    }
  }
  return true;
}

int Run(const Options& o) {
  std::string bytes, error, summary, output;
  const bool picture = o.mode == "picture";
  // A model is read by assimp, through the same checks.
  if (picture ? !ReadPlainFile(o.input, kMaxPictureBytes, bytes, error)
              : !PlainFileThere(o.input, kMaxModelBytes, error)) {
    std::fprintf(stderr, "firedemo-convert: %s: %s\n", o.input.c_str(), error.c_str());
    return 2;
  }
  std::error_code ignored;
  if (!o.data.empty() && !std::filesystem::is_directory(o.data, ignored)) {
    std::fprintf(stderr, "firedemo-convert: --data %s: not a folder\n", o.data.c_str());
    return 2;
  }
  const char* fileName = nullptr;
  if (picture) {
    IndexedPicture converted;
    PictureReport report;
    if (!ConvertPicture(bytes, o.picture, converted, error, &report)) {
      std::fprintf(stderr, "firedemo-convert: %s: %s\n", o.input.c_str(), error.c_str());
      return 2;
    }
    std::string().swap(bytes);
    output = EncodeUta(converted);
    fileName = o.picture.role->fileName;
    summary = o.input + ": " + PictureSummary(converted, report, o.picture);
  } else {
    ModelReport report;
    if (!ConvertModel(o.input, o.model, output, report, error)) {
      std::fprintf(stderr, "firedemo-convert: %s: %s\n", o.input.c_str(), error.c_str());
      return 2;
    }
    fileName = "ball.mdl";
    summary = o.input + ": " + ModelSummary(report);
  }
  // The preview is made before anything is written, and the output is
  // committed only once the preview is on the disk: both or neither.
  std::vector<uint8_t> shown;
  machine::Dac dac = {};
  if (!o.preview.empty() &&
      !RenderPreview(data_folder::Choose(o.data, nullptr), fileName, output, kPreviewFrames, shown, dac, error)) {
    std::fprintf(stderr, "firedemo-convert: %s\n", error.c_str());
    return 1;
  }
  host::OutputFile file;
  if (!file.Open(o.output, error) || !file.Write(output.data(), output.size())) {
    if (file.Failed()) error = file.FailureMessage();
    file.Discard();
    std::fprintf(stderr, "firedemo-convert: %s\n", error.c_str());
    return 1;
  }
  if (!o.preview.empty() && !WriteIndexedPng(o.preview, shown.data(), dac, error)) {
    file.Discard();
    std::fprintf(stderr, "firedemo-convert: --preview %s\n", error.c_str());
    return 1;
  }
  if (!file.Commit(error)) {
    if (!o.preview.empty()) std::remove(o.preview.c_str());
    std::fprintf(stderr, "firedemo-convert: %s\n", error.c_str());
    return 1;
  }
  // With the file on standard output, this line goes to standard error.
  std::printf("%s; wrote %s%s\n", summary.c_str(), o.output == "-" ? "standard output" : o.output.c_str(),
              o.preview.empty() ? "" : (" and " + o.preview).c_str());
  return 0;
}

}  // namespace
}  // namespace firedemo::convert

int main(int argc, char** argv) {
  using namespace firedemo::convert;
  Options options;
  std::string error;
  if (!Parse(argc, argv, options, error)) {
    std::fprintf(stderr, "firedemo-convert: %s\nTry 'firedemo-convert --help'.\n", error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    const std::string version =
        "firedemo-convert " FIREDEMO_VERSION "\n" + std::string(firedemo::options::LicenceText());
    const bool written = std::fputs(options.help ? kUsage : version.c_str(), stdout) >= 0;
    // A full disk or a closed pipe is a failed write, even when it came
    // before the last bytes.
    return written && std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  return Run(options);
}
