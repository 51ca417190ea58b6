// What the data files' check says of pictures and models the demo cannot
// read as meant, and that it says nothing of good ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/data_check.h"

namespace firedemo::data_check {
namespace {

using Bytes = std::vector<unsigned char>;

// A colour-mapped TGA header: type, depth, colours, width x height, then
// the colour map and the pixels (cut to `size` bytes when given).
Bytes Texture(int type, int depth, int colours, int width, int height) {
  // The header is 18 bytes with two-byte numbers low byte first, so a width of 300 is stored as
  // 44, 1. Byte 1 says there is a colour map, and 24 is the bits of one map entry.
  Bytes file = {0,
                1,
                static_cast<unsigned char>(type),
                0,
                0,
                static_cast<unsigned char>(colours),
                static_cast<unsigned char>(colours >> 8),
                24,
                0,
                0,
                0,
                0,
                static_cast<unsigned char>(width),
                static_cast<unsigned char>(width >> 8),
                static_cast<unsigned char>(height),
                static_cast<unsigned char>(height >> 8),
                static_cast<unsigned char>(depth),
                0x20};
  // Three bytes a colour and one a pixel, whatever depth the header gives: 3 colours and 10 x 10
  // pixels make 18 + 9 + 100 = 127 bytes, the size the cut-short case below counts on.
  file.resize(file.size() + 3 * colours + width * height, 1);
  return file;
}

// Both overloads pass the length along with the pointer, so a zero byte inside the data does not
// end it early.
std::string Of(const std::string& name, const Bytes& bytes) { return Problem(name, bytes.data(), bytes.size()); }
std::string Of(const std::string& name, const std::string& text) {
  return Problem(name, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

TEST(DataCheckTest, PicturesTheDemoCannotReadAreNamedWithWhatTheyAre) {
  Bytes cut = Texture(1, 8, 3, 10, 10);
  cut.resize(cut.size() - 1);
  // Only the eight-byte PNG signature matters. The padding to 40 bytes takes the file past the
  // 18-byte header, so that its kind is reported and not its length.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.resize(40, 0);
  // Turned into an uncompressed true-colour file by hand: no colour map, type 2, 24 bits a pixel.
  Bytes trueColour = Texture(1, 8, 0, 4, 4);
  trueColour[1] = 0;
  trueColour[2] = 2;
  trueColour[16] = 24;
  const struct {
    Bytes file;
    const char* problem;  // the start of what is said
  } cases[] = {
      {Texture(1, 8, 3, 10, 10), ""},
      {Bytes{0, 1, 1}, "cut short: 3 bytes, less than a picture's 18-byte header"},
      {png, "this is a PNG picture: the demo reads uncompressed colour-mapped TGA"},
      {trueColour, "this is a true-colour TGA"},
      {Texture(9, 8, 3, 4, 4), "this is a run-length encoded TGA"},
      {Texture(1, 16, 3, 4, 4), "this is a TGA of 16 bits a pixel"},
      {Texture(1, 8, 3, 0, 10), "the picture is 0 x 10, with no pixels"},
      {Texture(1, 8, 3, 300, 300), "the picture is 300 x 300, more than the 65,535 pixels"},
      {cut, "cut short: its header promises 127 bytes, and it has 126"},
  };
  for (const auto& c : cases) {
    // Pictures go in under a .uta name and models, in the next test, under a .mdl name. Besides
    // the bytes, the name is all Problem is given to tell the two apart.
    const std::string said = Of("mural.uta", c.file);
    // Only the start is compared, so the wording after it may change freely. An empty expectation
    // would match any text this way, which is why the next line also requires that nothing was
    // said.
    EXPECT_EQ(said.substr(0, std::string(c.problem).size()), c.problem) << said;
    EXPECT_EQ(said.empty(), *c.problem == '\0') << said;
  }
}

TEST(DataCheckTest, ModelsNotOfTenNumbersALineAreNamedByTheirFirstWrongLine) {
  // One good line: nine coordinates and, as the tenth number, the slot.
  const std::string face = "0 0 0 10 0 0 0 10 0 4\n";
  std::string many;
  // One line more than the 300 the demo reads.
  for (int i = 0; i < 301; ++i) many += face;
  // The file is a std::string so that the case with a zero byte keeps all its 6 bytes; positions
  // in that message count from 0. In the case with '1O' the last character is a letter, so three
  // numbers are read before the bad text.
  const struct {
    std::string file;
    const char* problem;
  } cases[] = {
      {face + face, ""},
      {face + "-128 127 +5 1 2 3 4 5 6 200", ""},  // the last line without its end; the slot is not a coordinate
      {face + "\r\n", "line 2 holds 0 numbers, not 10"},
      {"0 0 0 10 0 0 0 10 0\n" + face + "1 2\n", "line 1 holds 9 numbers, not 10 (and 1 more lines"},
      {"0 0 0 10 0 0 0 10 0 4 7\n", "line 1 holds 11 numbers, not 10"},
      {"0 0 0 1O 0 0 0 10 0 4\n", "line 1 has text that is not a number after 3 of its 10 numbers"},
      {"0 0 0 200 0 0 0 10 0 4\n", "line 1 has 200, outside -128..127"},
      {std::string(1023, ' ') + face, "line 1 is longer than 1022 characters"},
      {"v 0 0 0\nf 1 2 3\n", "line 1 has text that is not a number after 0"},
      {std::string("0 0\0 0", 6), "this is no text (byte 3 is 0)"},
      {"", ""},  // no triangles, no ball: as meant
      {many, "301 lines, and the demo reads the first 300"},
  };
  for (const auto& c : cases) {
    const std::string said = Of("ball.mdl", c.file);
    EXPECT_EQ(said.substr(0, std::string(c.problem).size()), c.problem) << said;
    EXPECT_EQ(said.empty(), *c.problem == '\0') << said;
  }
}

TEST(DataCheckTest, AFileIsReadUpToItsLimitAndAMissingOneIsNotAProblem) {
  // A file that cannot be found gives the empty answer, the same as a good one, so callers must
  // learn of missing files some other way.
  EXPECT_EQ(ProblemOfFile("ball.mdl", "/nonexistent/ball.mdl"), "");
  // /dev/null opens but holds no bytes, which is less than a picture's header. An empty model
  // would pass, as the test above shows.
  EXPECT_NE(ProblemOfFile("mural.uta", "/dev/null"), "");
}

}  // namespace
}  // namespace firedemo::data_check
