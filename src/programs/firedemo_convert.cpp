// firedemo-convert: makes the demo's data files from everyday pictures and
// models.
#include <cstdint>
#include <cstdio>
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

// The first word of each row is the one TakeOptions, Run and main compare against: "model" in
// TakeOptions, "picture" in the other two. A renamed or added row needs those comparisons changed
// with it.
const options::Subcommand kSubcommands[] = {
    {"picture", options::kConvertPicture, "picture --as ROLE [options] INPUT",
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
     "The mural and the caption keep their proportions and are only ever made\n"
     "smaller; pixels under half opacity become the see-through colour (for the\n"
     "chrome they are laid over black). A picture of no more colours than the\n"
     "role has keeps them exactly; a JPEG is turned as its EXIF orientation says.\n"
     "picture options:\n"},
    {"model", options::kConvertModel, "model [options] INPUT",
     "model: a model in any format assimp reads (OBJ, STL, PLY, glTF, 3DS and more)\n"
     "becomes ball.mdl: all its meshes in one, triangulated, simplified to at most\n"
     "300 triangles keeping the outline, centred, scaled alike along every axis,\n"
     "y up and z towards the viewer as in most formats; each face keeps the file's\n"
     "winding (outward, as the built-in ball's, for most files), though the demo\n"
     "draws both sides and hides the half farther than the model's centre. It\n"
     "prints the triangle counts before and after and the scale used.\n"
     "model options:\n"},
};

// The limits in this text are plain words, not built from kMaxPictureBytes and the other
// constants, so a changed limit has to be changed here too. std::size keeps the subcommand count
// in step with the table.
const options::ProgramInfo kProgram = {"firedemo-convert",
                                       options::kConvert,
                                       "Makes the demo's data files from everyday pictures and models.\n",
                                       "Files are written whole or not at all, the output and the preview both or\n"
                                       "neither, and never over the input. Inputs are read up to 256 MB (a\n"
                                       "picture) and 32 MB (a model), pictures up to 50 million pixels, models up\n"
                                       "to 2 million faces; a model's own files (materials, buffers) only from its\n"
                                       "folder and below. Exit status: 0 when done, 1 when a file cannot be\n"
                                       "written, 2 for a bad command line or an input it cannot use.\n"
                                       "\n"
                                       "firedemo-convert is free software under the GNU GPL, version 3 or later.\n",
                                       kSubcommands,
                                       std::size(kSubcommands)};

// What the converters take, from the command line; false with the reason
// where a value does not suit the role or names the input.
bool TakeOptions(const options::Options& o, PictureOptions& picture, ModelOptions& model, std::string& error) {
  // A model returns from this branch before any role is looked up, so picture.role is not to be
  // relied on in that mode.
  if (o.subcommand == "model") {
    // A size of 0 means the option was not given and leaves the default in ModelOptions. The slot
    // uses a negative value for that instead, since 0 is a slot one can ask for.
    if (o.size != 0) model.size = o.size;
    if (o.slot >= 0) model.slot = o.slot;
    if (!o.up.empty() && !ParseUpAxis(o.up, model.up)) {
      error = "--up: '" + o.up + "' is none of x, y, z, -x, -y, -z";
      return false;
    }
    model.quarterTurns = o.quarterTurns;
    return true;
  }
  // The result may be null here. The two checks that follow return in that case, so everything
  // below them, and main and Run after a true result, can use the role without testing it.
  const Role* role = picture.role = FindRole(o.role);
  // Tested before the null role so that a missing --as gets its own message, not one that quotes
  // an empty name.
  if (o.role.empty()) {
    error = "picture needs --as chrome, --as mural or --as text";
    return false;
  }
  if (role == nullptr) {
    error = "--as: '" + o.role + "' is none of chrome, mural, text";
    return false;
  }
  if (!o.seeThrough.empty() && !ParseSeeThrough(o.seeThrough, picture.seeThrough)) {
    error = "--see-through: '" + o.seeThrough + "' is none of auto, #RRGGBB, white, black";
    return false;
  }
  picture.dither = o.dither;
  picture.squeeze = o.squeeze;
  picture.boxWidth = o.boxWidth;
  picture.boxHeight = o.boxHeight;
  picture.column = o.column;
  picture.row = o.row;
  // A width above 0 marks --max as given, and the height is then checked along with it. With
  // limits of 300 x 196, a box of 300 x 197 is refused for its height alone.
  if (picture.boxWidth > 0 && (picture.boxWidth > role->maxWidth || picture.boxHeight > role->maxHeight ||
                               picture.boxWidth < role->minSide || picture.boxHeight < role->minSide)) {
    error = "--max for the " + std::string(role->name) + " is at most " + std::to_string(role->maxWidth) + "x" +
            std::to_string(role->maxHeight) + (role->minSide > 1 ? " and at least 2x2" : "");
    return false;
  }
  // A column of 0 or more marks --at as given, and a negative column in the role marks one that
  // has no place on the screen. The role's own place is the leftmost and topmost allowed: with
  // column 20, row 4, a request for column 19, row 4 is refused. No right or lower bound is tested
  // here.
  if (picture.column >= 0 && (role->column < 0 || picture.column < role->column || picture.row < role->row)) {
    error = role->column < 0
                ? "--at is for the mural and the caption: the chrome is a texture"
                : "--at for the " + std::string(role->name) + " is at column " + std::to_string(role->column) +
                      ", row " + std::to_string(role->row) + " or right of and below it";
    return false;
  }
  if (picture.seeThrough != kNoSeeThrough && !role->transparent) {
    error = "--see-through is for the mural and the caption: the chrome has no see-through colour";
    return false;
  }
  return true;
}

// The output and the preview: two files, neither of them the input.
bool CheckWritten(const std::string& input, const std::string& output, const std::string& preview, std::string& error) {
  if (!preview.empty() && SameFile(output, preview)) {
    error = "-o and --preview name the same file, " + preview;
    return false;
  }
  // The loop goes over pointers so that the message can tell which option is at fault by comparing
  // addresses. An empty preview means none was asked for and is skipped.
  for (const std::string* written : {&output, &preview}) {
    if (!written->empty() && SameFile(*written, input)) {
      error = std::string(written == &output ? "-o " : "--preview ") + *written + " names the input, " + input +
              ": it would be replaced";
      return false;
    }
  }
  return true;
}

// What Run works from, filled by main out of the parsed command line. Run checks neither the role
// nor the paths against each other again; it counts on TakeOptions and CheckWritten having passed.
struct Options {
  std::string mode;
  std::string input;
  std::string output;
  std::string preview;
  std::string data;
  PictureOptions picture;
  ModelOptions model;
};

// Returns the exit status: 2 while the input or the data folder is at fault, 1 once the conversion
// has worked and the preview or the writing fails, 0 when done.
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
  // The overload with an error code returns false where the other would throw, so a folder that
  // cannot be examined gets the same message as one that is absent.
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
    // Swapping with an empty temporary gives the input's memory back before the encoding and the
    // preview; clear() would usually keep the capacity.
    std::string().swap(bytes);
    output = EncodeUta(converted);
    // The role's own file name, whatever -o says, because RenderPreview is given the new bytes
    // together with this name.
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
  // Write is not tried when Open fails. Open puts its reason in error, while Write takes no error
  // argument, so its reason is fetched from the file.
  if (!file.Open(o.output, error) || !file.Write(output.data(), output.size())) {
    if (file.Failed()) error = file.FailureMessage();
    file.Discard();
    std::fprintf(stderr, "firedemo-convert: %s\n", error.c_str());
    return 1;
  }
  // The output's bytes are already written but not committed, so a preview that fails can still
  // take them back through Discard.
  if (!o.preview.empty() && !WriteIndexedPng(o.preview, shown.data(), dac, error)) {
    file.Discard();
    std::fprintf(stderr, "firedemo-convert: --preview %s\n", error.c_str());
    return 1;
  }
  // The commit comes last, so if it fails the preview is already on the disk and is removed to
  // keep the pair together.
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
  using namespace firedemo;
  using namespace firedemo::convert;
  options::Options given;
  const int status = options::ReadCommandLine(kProgram, argc, argv, given);
  // A negative status means carry on; any other is the exit status of a run that ends at the
  // command line.
  if (status >= 0) return status;
  Options o;
  o.mode = given.subcommand;
  o.input = given.input;
  o.preview = given.preview;
  o.data = given.data;
  std::string error;
  if (!TakeOptions(given, o.picture, o.model, error)) return options::Refuse(kProgram, error);
  // This has to follow TakeOptions, which guarantees a role for a picture. It also has to precede
  // CheckWritten, so that a default name is compared with the input as well: a model read from
  // ball.mdl in the current folder without -o is refused.
  o.output = !given.output.empty() ? given.output : o.mode == "picture" ? o.picture.role->fileName : "ball.mdl";
  if (!CheckWritten(o.input, o.output, o.preview, error)) return options::Refuse(kProgram, error);
  return Run(o);
}
