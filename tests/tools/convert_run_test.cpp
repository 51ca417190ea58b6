// firedemo-convert run as a user runs it, on ImageMagick's pictures and the
// models of Debian's assimp-testmodels, each result loaded by the demo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "decoders.h"
#include "driver/scene_layout.h"
#include "engine3d/model.h"
#include "image/image_table.h"
#include "image/texture_loader.h"
#include "pc/pc.h"
#include "picture_converter.h"
#include "system_reset.h"
#include "temp_dir.h"
#include "tga.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

// Ends in a slash because the tests append their relative paths to it directly.
const std::string kModels = "/usr/share/assimp/models/";

// Column and row are screen pixels. The base is added to a picture's own colour indices to get the
// values seen on the screen.
struct Placement {
  int column, row, base;  // where the scene draws the picture, its first palette entry
};
// Any role but mural and text gets the chrome base. Its column and row of 0 are placeholders: the
// caller reads them only for roles with see-through pixels, which it compares place by place.
Placement PlacementOf(const std::string& role) {
  if (role == "mural") return {scene::kMuralX, scene::kMuralY, scene::kMuralPaletteBase};
  if (role == "text") return {scene::kTextX, scene::kTextY, scene::kTextPaletteBase};
  return {0, 0, scene::kChromePaletteBase};
}

// The source pictures are made once and shared by the whole suite, so tests must only read them.
// What a test writes goes to its own folder, since GoogleTest builds a new fixture object for each
// test.
class ConvertRunTest : public GeneratedDataTest {
 protected:
  // GoogleTest calls only the most derived SetUpTestSuite, so the base class's has to be called by
  // hand, or Convert would have no data folder set up for it. The same holds for the teardown
  // below.
  static void SetUpTestSuite() {
    GeneratedDataTest::SetUpTestSuite();
    inputs = new TempDir;
    // ImageMagick's own pictures; the logo with a see-through background;
    // the rose stored bottom row first, as many programs write TGA.
    const std::vector<std::vector<std::string>> made = {
        {"logo:", "logo.png"},
        {"rose:", "rose.jpg"},
        {"rose:", "rose.png"},
        {"logo:", "-transparent", "white", "logo-alpha.png"},
        {"rose:", "-flip", "-orient", "BottomLeft", "rose-bottom-up.tga"}};
    // Taken by value because the last argument, a bare file name, is replaced with its full path
    // in the shared folder before ImageMagick runs.
    for (std::vector<std::string> args : made) {
      args.back() = inputs->File(args.back());
      const ToolResult r = RunTool("/usr/bin/convert", args);
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static void TearDownTestSuite() {
    GeneratedDataTest::TearDownTestSuite();
    delete inputs;
    inputs = nullptr;
  }

  // Runs the converter with the generated data folder. The option goes at the very end, so this
  // does not suit a command line that ends in an option lacking its value or that uses --. Tests
  // of those call RunTool themselves.
  ToolResult Convert(std::vector<std::string> args) {
    args.insert(args.end(), {"--data", data->path()});
    return RunTool(FIREDEMO_CONVERT, args);
  }

  // Static because the suite-wide setup runs before any fixture object exists. It is set there and
  // deleted in the teardown.
  static TempDir* inputs;
  TempDir out;
};

TempDir* ConvertRunTest::inputs = nullptr;

// Follows each picture the whole way: the converter writes it, ParseTga checks the file's form,
// the demo's own loader takes it, and the preview is compared with the file's colours and pixels.
TEST_F(ConvertRunTest, PicturesOfEveryRoleLoadWithinTheirLimitsAndShowWhereTheSceneDrawsThem) {
  struct Case {
    const char* input;
    const char* role;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {"logo.png", "mural", {}},
      {"logo-alpha.png", "mural", {"--dither"}},
      {"rose.jpg", "text", {}},
      {"logo-alpha.png", "text", {"--no-squeeze"}},
      {"rose.jpg", "text", {"--at", "250,150"}},
      {"rose.jpg", "chrome", {"--dither"}},
      {"logo-alpha.png", "chrome", {"--max", "320x200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " as " + c.role);
    const convert::Role& role = *convert::FindRole(c.role);
    const std::string uta = out.File(role.fileName), preview = out.File("preview.png");
    std::vector<std::string> args = {"picture", "--as", c.role, inputs->File(c.input), "-o", uta, "--preview", preview};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolResult r = Convert(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wrote " + uta), std::string::npos) << r.out;

    TgaPicture file;
    ASSERT_TRUE(ParseTga(ReadBytes(uta), &file));
    EXPECT_TRUE(file.trailer.empty());
    // Compared whole, not by the one bit: 0x20 says the top row comes first, and the descriptor's
    // other bits must be clear.
    EXPECT_EQ(file.descriptor, 0x20) << "top row first";
    EXPECT_LE(file.width, role.maxWidth);
    EXPECT_LE(file.height, role.maxHeight);
    // A colour map entry takes three bytes, so a map of 9 bytes holds 3 colours.
    const size_t colours = file.colourMap.size() / 3;
    EXPECT_LE(colours, static_cast<size_t>(role.colours));
    // An index at or past the map's end would show a colour the file does not define. ASSERT stops
    // at the first one instead of reporting thousands of pixels.
    for (uint8_t p : file.pixels) ASSERT_LT(p, colours);
    if (role.transparent) {
      // Index 0 is the see-through colour. It must turn up for the logo with its white made
      // transparent and for the rose moved with --at, and must be absent otherwise, so an opaque
      // picture may not get holes.
      EXPECT_EQ(std::count(file.pixels.begin(), file.pixels.end(), 0) > 0,
                std::string(c.input) == "logo-alpha.png" || (!c.extra.empty() && c.extra[0] == "--at"));
    }

    const Placement at = PlacementOf(c.role);
    // The cases share one process and load into the same image slot, so each begins by resetting
    // what the one before it left.
    ResetSystemToProgramStart();
    AllocateImages();
    // Loads into slot 4 with the role's colour limit and palette base, the same base the preview
    // is checked against below. Success is the slot number coming back.
    ASSERT_EQ(LoadTexture(uta.c_str(), 1, static_cast<int16_t>(role.colours), static_cast<int16_t>(at.base), 4), 4);
    EXPECT_EQ(ImageTable[4].width, file.width);

    Png png;
    ASSERT_TRUE(ReadPng(preview, png));
    // The colours shown are the file's, to the bit.
    for (size_t i = 0; i < file.colourMap.size(); ++i) {
      // TGA stores a colour as blue, green, red and the PNG palette as red, green, blue, so the
      // index swaps the outer bytes of each triple: i = 0, 1, 2 reads 2, 1, 0, and i = 3 reads 5.
      EXPECT_EQ(png.palette[at.base * 3 + i], file.colourMap[i / 3 * 3 + 2 - i % 3]) << "colour byte " << i;
    }
    if (role.transparent) {
      // Every pixel of the picture on the screen, bar those under the
      // caption (drawn after the mural) and the see-through ones.
      for (int y = 0; y < file.height && at.row + y < kGraphicsHeight; ++y) {
        // Both loops also stop at the screen's edge, since a picture may reach past it and
        // png.pixels has nothing there to compare.
        for (int x = 0; x < file.width && at.column + x < kGraphicsWidth; ++x) {
          const int shown = png.pixels[(at.row + y) * kGraphicsWidth + at.column + x];
          const int index = file.pixels[y * file.width + x];
          // A value from the text base up is the caption's and tells nothing of the picture
          // beneath it. The test on fireEntries matters: a text picture's own values start at that
          // base, so skipping them there would leave nothing to check.
          if (role.fireEntries > 0 && shown >= scene::kTextPaletteBase) continue;
          if (index == 0) {
            // A see-through pixel must let the scene show. Had the picture's entry 0 been drawn,
            // the screen would hold exactly the base.
            ASSERT_NE(shown, at.base) << x << "," << y;
          } else {
            ASSERT_EQ(shown, at.base + index) << x << "," << y;
          }
        }
      }
    } else {
      // The chrome is seen on the ball and not as a flat picture, so pixels cannot be matched one
      // by one. Counting those within the chrome's palette range shows that the ball was drawn
      // with it.
      const long onBall = std::count_if(png.pixels.begin(), png.pixels.end(), [](uint8_t p) {
        return p >= scene::kChromePaletteBase && p < scene::kChromePaletteBase + scene::kChromeColourCount;
      });
      EXPECT_GT(onBall, 2500) << "the ball in the new chrome";
    }
  }
}

// PNG and uncompressed TGA both keep the rose's pixels exactly, so the two results can differ only
// through the order of the rows.
TEST_F(ConvertRunTest, ABottomUpTgaGivesTheSameFileAsThePngOfTheSamePicture) {
  // Byte 17 of a TGA header is the descriptor, and a clear 0x20 bit means bottom row first. Were
  // the input stored top row first, the comparison below would prove nothing.
  ASSERT_EQ(ReadFile(inputs->File("rose-bottom-up.tga"))[17] & 0x20, 0);
  for (const char* role : {"mural", "chrome"}) {
    ASSERT_EQ(Convert({"picture", "--as", role, inputs->File("rose-bottom-up.tga"), "-o", out.File("tga.uta")}).status,
              0);
    ASSERT_EQ(Convert({"picture", "--as", role, inputs->File("rose.png"), "-o", out.File("png.uta")}).status, 0);
    EXPECT_EQ(ReadFile(out.File("tga.uta")), ReadFile(out.File("png.uta"))) << role;
  }
}

// Dithering and simplifying a model are both covered, as steps where an unstable order or a random
// choice would change the bytes.
TEST_F(ConvertRunTest, TheSameInputGivesTheSameBytes) {
  const std::vector<std::vector<std::string>> runs = {
      {"picture", "--as", "mural", "--dither", inputs->File("logo-alpha.png")},
      {"model", kModels + "OBJ/WusonOBJ.obj"}};
  for (std::vector<std::string> args : runs) {
    std::vector<std::string> second = args;
    args.insert(args.end(), {"-o", out.File("first")});
    second.insert(second.end(), {"-o", out.File("second")});
    ASSERT_EQ(Convert(args).status, 0);
    ASSERT_EQ(Convert(second).status, 0);
    EXPECT_FALSE(ReadFile(out.File("first")).empty());
    EXPECT_EQ(ReadFile(out.File("first")), ReadFile(out.File("second"))) << args[0];
  }
}

// Checks the model file as text first, then through the demo's loader, then by the space the model
// takes up in the preview.
TEST_F(ConvertRunTest, ModelsOfEveryFormatBecomeABallSizedModelTheDemoDraws) {
  struct Case {
    const char* path;
    size_t trianglesIn;
    long shownAtLeast;  // pixels of the chrome's colours in the preview, of the ball's 3600 or so
  };
  const Case cases[] = {
      {"OBJ/WusonOBJ.obj", 3732, 700},
      {"STL/Spider_binary.stl", 1368, 400},  // thin legs cover little
      {"PLY/Wuson.ply", 3732, 700},
      {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 12, 4000},
      {"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 121496, 400},
      {"3DS/fels.3ds", 768, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string mdl = out.File("ball.mdl"), preview = out.File("ball.png");
    const ToolResult r = Convert({"model", kModels + c.path, "-o", mdl, "--preview", preview});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(ReadFile(mdl));
    std::string line;
    size_t count = 0;
    int reach = 0;
    while (std::getline(lines, line)) {
      std::istringstream numbers(line);
      std::vector<int> v;
      for (int n; numbers >> n;) v.push_back(n);
      // A line is one triangle: nine whole numbers for its three corners, then the slot.
      ASSERT_EQ(v.size(), 10u) << line;
      // Finds the largest coordinate, sign ignored, over the whole model. It is compared for
      // equality below, so a model scaled too small fails just as one too large does.
      for (int k = 0; k < 9; ++k) reach = std::max(reach, std::abs(v[k]));
      EXPECT_EQ(v[9], 4);
      ++count;
    }
    EXPECT_LE(count, 300u);
    // A small model must not lose triangles: the box's 12 must all remain, as min(12, 200) is 12.
    // The engine's 121496 must end between 200 and 300, so simplifying may not go much further
    // than needed.
    EXPECT_GE(count, std::min<size_t>(c.trianglesIn, 200));
    EXPECT_EQ(reach, 59);
    // The summary must give the number of lines really written, for the box "12 triangles, 12
    // after simplifying; scale ".
    EXPECT_NE(r.out.find(std::to_string(c.trianglesIn) + " triangles, " + std::to_string(count) +
                         " after simplifying; scale "),
              std::string::npos)
        << r.out;

    ResetSystemToProgramStart();
    ASSERT_EQ(LoadModel(mdl.c_str()), 0);
    EXPECT_EQ(static_cast<size_t>(faceCount), count);

    Png png;
    ASSERT_TRUE(ReadPng(preview, png));
    const long shown = std::count_if(png.pixels.begin(), png.pixels.end(), [](uint8_t p) {
      return p >= scene::kChromePaletteBase && p < scene::kChromePaletteBase + scene::kChromeColourCount;
    });
    // The lower bound differs by model because shapes fill the ball's place unevenly. The upper
    // one is shared and catches a model drawn far too large.
    EXPECT_GE(shown, c.shownAtLeast);
    EXPECT_LT(shown, 20000) << "the model outgrew the ball's place";
  }
}

// 127 is the largest size accepted; 128 is among the refused command lines further down.
TEST_F(ConvertRunTest, SizeAndSlotAreTheModelsOwn) {
  const std::string mdl = out.File("big.mdl");
  ASSERT_EQ(Convert({"model", kModels + "PLY/cube.ply", "--size", "127", "--slot", "2", "-o", mdl}).status, 0);
  std::istringstream numbers(ReadFile(mdl));
  int reach = 0, n = 0, k = 0;
  while (numbers >> n) {
    // Reads the file as one run of numbers, ten to a triangle: k = 0 to 8 are coordinates, k = 9
    // is the slot, k = 10 starts the next triangle. An empty file leaves reach at 0 and fails the
    // last check.
    if (k++ % 10 == 9) {
      EXPECT_EQ(n, 2);
    } else {
      reach = std::max(reach, std::abs(n));
    }
  }
  EXPECT_EQ(reach, 127);
}

TEST_F(ConvertRunTest, BadInputsAreNamedWithTheReasonAndLeaveTheOutputAlone) {
  const std::string logo = ReadFile(inputs->File("logo.png"));
  struct Case {
    std::string mode;
    std::string input;
    std::string reason;
  };
  // Building the table also writes the bad files, so they all exist before the first run. zero.tga
  // is a bare header whose width and height are 0; its length of 18 is passed because a literal
  // with zero bytes would otherwise end at the first.
  const Case cases[] = {
      {"picture", out.File("missing.png"), "No such file or directory"},
      {"picture", out.path(), "a folder, not a file"},
      {"picture", out.Write("empty.png", std::string()), "the file is empty"},
      {"picture", out.Write("words.jpg", std::string("not a picture")), "not a PNG, JPEG, TGA or BMP picture"},
      {"picture", out.Write("cut.png", logo.substr(0, logo.size() / 2)), "a cut PNG"},
      {"picture", out.Write("zero.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\x18\x20", 18)),
       "the picture has no pixels (0 x 0)"},
      {"model", out.File("missing.obj"), "No such file or directory"},
      {"model", out.Write("words.obj", std::string("no model here")), "OBJ-file is too small"},
      {"model", out.Write("words.xyz", std::string("no model here")), "No suitable reader found"},
      {"model", kModels + "OBJ/point_cloud.obj", "the file has no triangles"},
      {"model", out.Write("empty.stl", std::string("solid none\nendsolid none\n")), "the file has no triangles"},
      {"model", out.Write("nan.obj", std::string("v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")), "not a number (NaN)"},
      {"model", out.Write("huge.obj", std::string("v 1e30 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")), "beyond the 1e+20"},
      {"model", kModels + "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "a coordinate is infinite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Written anew for each case, so that damage done by one run cannot be mistaken for that of
    // the next.
    const std::string target = out.Write("kept", std::string("as it was"));
    std::vector<std::string> args = {c.mode, c.input, "-o", target, "--preview", out.File("p.png")};
    // A picture needs a role. It goes right after the mode, giving picture --as mural and then the
    // input; a model refuses --as.
    if (c.mode == "picture") args.insert(args.begin() + 1, {"--as", "mural"});
    const ToolResult r = Convert(args);
    // Status 2 means that the input or the command line was refused. A failure to write gives 1,
    // as the next test checks.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("firedemo-convert: " + c.input + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(target), "as it was");
    EXPECT_FALSE(std::filesystem::exists(out.File("p.png")));
    EXPECT_FALSE(std::filesystem::exists(target + ".partial"));
  }
}

TEST_F(ConvertRunTest, AnOutputThatCannotBeWrittenFailsWithStatus1) {
  const ToolResult r =
      Convert({"picture", "--as", "text", inputs->File("rose.jpg"), "-o", out.File("no/such/folder/text.uta")});
  EXPECT_EQ(r.status, 1);
  // The whole error output is compared, so a second message or a stray line fails too.
  EXPECT_EQ(r.err, "firedemo-convert: " + out.File("no/such/folder/text.uta") + ": No such file or directory\n");
  // A device keeps what reached it, so nothing is said to be left behind.
  const ToolResult full = Convert(
      {"picture", "--as", "text", inputs->File("rose.jpg"), "-o", out.File("text.uta"), "--preview", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "firedemo-convert: --preview /dev/full: No space left on device\n");
  // The output and the preview are written both or neither.
  EXPECT_FALSE(std::filesystem::exists(out.File("text.uta")));
  EXPECT_FALSE(std::filesystem::exists(out.File("text.uta.partial")));
  // No folder for temporary files to run the preview in.
  const ToolResult noTemp = RunTool(
      "/bin/sh", {"-c", "TMPDIR=\"$0\" exec \"$@\"", out.File("gone"), FIREDEMO_CONVERT, "picture", "--as", "text",
                  inputs->File("rose.jpg"), "-o", out.File("text.uta"), "--preview", out.File("p.png")});
  EXPECT_EQ(noTemp.status, 1);
  EXPECT_NE(noTemp.err.find("firedemo-convert: --preview: "), std::string::npos) << noTemp.err;
  EXPECT_NE(noTemp.err.find("No such file or directory"), std::string::npos) << noTemp.err;
  EXPECT_FALSE(std::filesystem::exists(out.File("p.png")));
  EXPECT_FALSE(std::filesystem::exists(out.File("text.uta")));
}

TEST_F(ConvertRunTest, SummariesSayWhatTheDemoWillShow) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string rose = inputs->File("rose.jpg"), logo = inputs->File("logo.png");
  // The two logo murals differ only in --see-through auto, which brings the hidden part of the
  // ball's place from 100% down to 57%. The rose, 70 x 46 in its file, is reported as 70 x 38
  // because it is squeezed by default.
  const Case cases[] = {
      // The see-through colour is not counted, as --help counts.
      {{"picture", "--as", "mural", "--dither", rose}, "70 x 38, 78 colours"},
      {{"picture", "--as", "text", rose}, "70 x 38, 2 colours"},
      {{"picture", "--as", "mural", logo}, "it hides 100% of the ball's place (--see-through"},
      {{"picture", "--as", "mural", "--see-through", "auto", logo}, "it hides 57% of the ball's place; wrote"},
      {{"picture", "--as", "mural", "--at", "319,199", rose},
       "made smaller to fit between --at and the screen's edges"},
      {{"model", out.Write("one.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"))},
       "one.obj: 1 triangle, 1 after simplifying"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out.File("made")});
    const ToolResult r = Convert(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  }
  // After --, a name that begins with - is the input.
  out.Write("-rose.jpg", ReadFile(rose));
  // The shell first enters the folder ($0), since only a relative name can begin with a dash. The
  // data folder ($2) is named before the --, after which an option would be taken for an input;
  // Convert would add it too late.
  const ToolResult r =
      RunTool("/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" picture --as text --data \"$2\" -o made -- -rose.jpg",
                          out.path(), FIREDEMO_CONVERT, data->path()});
  EXPECT_EQ(r.status, 0) << r.err;
  // A header of 18 bytes, a colour map of 3 entries at 3 bytes (the see-through one and the 2
  // colours the summary counts) and one byte per pixel: 18 + 9 + 2660 = 2687. The size also shows
  // that the model left under this name by the loop was replaced.
  EXPECT_EQ(ReadFile(out.File("made")).size(), 18u + 9u + 70u * 38u);
}

TEST_F(ConvertRunTest, WhiteTextOnBlackStaysWhiteOnBlack) {
  const std::string caption = out.File("caption.png");
  ASSERT_EQ(RunTool("/usr/bin/convert", {"-size", "180x60", "xc:black", "-fill", "white", "-pointsize", "40",
                                         "-annotate", "+8+45", "Hello", caption})
                .status,
            0);
  ASSERT_EQ(Convert({"picture", "--as", "text", caption, "-o", out.File("text.uta")}).status, 0);
  TgaPicture file;
  ASSERT_TRUE(ParseTga(ReadBytes(out.File("text.uta")), &file));
  ASSERT_EQ(file.colourMap.size(), 9u);
  // Skips the first entry, the see-through one. The two left must be pure black and then pure
  // white, in that order; being greys, they read the same in either byte order.
  EXPECT_EQ(std::vector<uint8_t>(file.colourMap.begin() + 3, file.colourMap.end()),
            (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
}

TEST_F(ConvertRunTest, APhonePhotoStandsAsItsExifOrientationSays) {
  // rose.jpg with an EXIF segment saying: turn a quarter clockwise to show.
  const std::string jpeg = ReadFile(inputs->File("rose.jpg"));
  // The length is given because the data holds zero bytes, at which a plain literal would end.
  const std::string tiff("MM\0*\0\0\0\x08\0\1\x01\x12\0\x03\0\0\0\1\0\x06\0\0\0\0\0\0", 26);
  // The segment's length, 0x22 or 34, counts its own 2 bytes, the 6 of the Exif mark and the 26 of
  // tiff, so a change to tiff must change it too. The literal is split because E is a hex digit
  // and would otherwise be read as part of \x22.
  const std::string exif = std::string(
                               "\xff\xe1\0\x22"
                               "Exif\0\0",
                               10) +
                           tiff;
  // The first two bytes of a JPEG mark its start and must stay first, so the segment goes in right
  // behind them.
  const std::string phone = out.Write("phone.jpg", jpeg.substr(0, 2) + exif + jpeg.substr(2));
  const ToolResult r = Convert({"picture", "--as", "mural", "--no-squeeze", phone, "-o", out.File("m.uta")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The rose is 70 x 46, so a quarter turn swaps its sides. With --no-squeeze the height stays as
  // it is and the numbers can be compared directly.
  EXPECT_NE(r.out.find("46 x 70"), std::string::npos) << r.out;
}

TEST_F(ConvertRunTest, AModelWithZUpStandsWithUpAndTurn) {
  const std::string stl = kModels + "STL/Spider_ascii.stl";
  std::vector<std::string> files;
  // All runs write the same file, so each result is read into files before the next replaces it.
  // The indices below follow this order: no options, z up, z up and turned, the defaults spelled
  // out.
  for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
           {}, {"--up", "z"}, {"--up", "z", "--turn", "90"}, {"--up", "y", "--turn", "0"}}) {
    std::vector<std::string> args = {"model", stl, "-o", out.File("ball.mdl")};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(Convert(args).status, 0);
    files.push_back(ReadFile(out.File("ball.mdl")));
  }
  EXPECT_NE(files[1], files[0]);
  EXPECT_NE(files[2], files[1]);
  EXPECT_EQ(files[3], files[0]) << "y up and no turn are the default";
}

TEST_F(ConvertRunTest, BadCommandLinesExitWith2AndPointToTheHelp) {
  const std::string rose = inputs->File("rose.jpg");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"painting", rose},
      {"picture", rose},
      {"picture", "--as", "sky", rose},
      {"picture", "--as", "text"},
      {"picture", "--as", "text", rose, rose},
      {"picture", "--as", "text", "--max", "190x10", rose},
      {"picture", "--as", "chrome", "--max", "1x100", rose},
      {"picture", "--as", "text", "--max", "wide", rose},
      {"picture", "--as", "text", "--size", "20", rose},
      {"picture", "--as", "text", "--at", "130,60", rose},
      {"picture", "--as", "chrome", "--at", "130,60", rose},
      {"picture", "--as", "mural", "--at", "20", rose},
      {"model", "--as", "text", rose},
      {"model", "--size", "128", rose},
      {"model", "--size", "0", rose},
      {"model", "--slot", "5", rose},
      {"model", rose, "--output"},
      {"model", rose, "--frobnicate"},
      {"picture", "--as", "chrome", "--see-through", "white", rose},
      {"picture", "--as", "mural", "--see-through", "pink", rose},
      {"model", "--see-through", "auto", rose},
      {"picture", "--as", "mural", "--up", "z", rose},
      {"model", "--up", "w", rose},
      {"model", "--turn", "45", rose},
      {"model", "--turn", "360", rose},
      // The preview would replace the file just made, or mix with it.
      {"picture", "--as", "text", rose, "-o", "-", "--preview", "-"},
      {"picture", "--as", "text", rose, "-o", out.File("t.uta"), "--preview", out.path() + "/./t.uta"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    // Run without Convert, whose added --data would change the cases: the bare --output would take
    // it as its value, and the empty command line would no longer be empty.
    const ToolResult r = RunTool(FIREDEMO_CONVERT, args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("Try 'firedemo-convert --help'."), std::string::npos) << shown << r.err;
  }
  const ToolResult help = RunTool(FIREDEMO_CONVERT, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* said : {"--as chrome", "--as mural", "--as text", "--dither", "--max", "--no-squeeze", "--size",
                           "--slot", "--at", "--output", "--preview", "--data", "300 x 196", "189 x 144", "320 x 200",
                           "--see-through", "--up", "--turn", "GPL"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  }
  for (const char* option : {"--help", "--version"}) {
    // Output to a file is usually buffered, so the lack of space may show only when it is flushed
    // at the end. The converter must still notice and not exit with 0.
    const ToolResult full = RunTool("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", FIREDEMO_CONVERT, option});
    EXPECT_EQ(full.status, 1) << option;
  }
}

}  // namespace
}  // namespace firedemo::test
