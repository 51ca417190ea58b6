// What the programs say of data files the demo would drop without a word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/data_check.h"
#include "temp_dir.h"

namespace firedemo::data_check {
namespace {

using test::TempDir;

// A colour-mapped 8-bit TGA header: width x height, `entries` colours.
std::string Header(int width, int height, int entries, int type = 1) {
  const char h[18] = {0,
                      1,
                      static_cast<char>(type),
                      0,
                      0,
                      static_cast<char>(entries),
                      static_cast<char>(entries >> 8),
                      24,
                      0,
                      0,
                      0,
                      0,
                      static_cast<char>(width),
                      static_cast<char>(width >> 8),
                      static_cast<char>(height),
                      static_cast<char>(height >> 8),
                      8,
                      0x20};
  return std::string(h, sizeof h);
}

class DataCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(start_, sizeof start_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(start_), 0); }
  TempDir dir_;
  char start_[4096];
};

TEST_F(DataCheckTest, NamesWhatIsWrongWithEachKindOfBadFile) {
  const std::string whole = Header(4, 2, 2) + std::string(6 + 8, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::string said;  // "" when the file is fine
  } cases[] = {
      {"mural.uta", whole, ""},
      {"mural.uta", Header(4, 2, 2) + std::string(10, 'x'),
       "ends after 28 bytes, where its header promises 32; the demo shows a black block"},
      {"text.uta", Header(4000, 4000, 0).substr(0, 18) + std::string(10, 'x'),
       "is 4000 x 4000 pixels, where the demo takes 1 to 65535"},
      {"text.uta", "", "is empty; the demo shows a black block"},
      {"text.uta", whole.substr(0, 9), "ends after 9 bytes, inside its 18-byte header"},
      {"chrome.uta", Header(4, 2, 2, 2) + std::string(14, 'x'),
       "is not a colour-mapped 8-bit TGA picture (colour map type 1, image type 2, 8 bits a pixel); the demo draws "
       "the ball black"},
      {"chrome.uta", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), "is not a colour-mapped 8-bit TGA picture"},
      {"ball.mdl", "1 2 3 4 5 6 7 8 9 4\n-1 +2 3 4 5 6 7 8 9 4", ""},
      {"ball.mdl", "1 2 3 4 5 6 7 8 9 4\n1 2 3 x\n", "line 2 holds 3 of the ten numbers a triangle needs"},
      {"ball.mdl",
       "\x7f"
       "ELF\x02\x01",
       "line 1 holds 0 of the ten numbers"},
      {"ball.mdl", "", "is empty; the demo shows no ball"},
  };
  for (const auto& c : cases) {
    dir_.Write(c.name, c.bytes);
    const std::string problem = Problem(c.name);
    if (c.said.empty()) {
      EXPECT_EQ(problem, "") << c.name;
    } else {
      EXPECT_EQ(problem.rfind(c.said, 0), 0u) << c.name << ": " << problem;
    }
    ASSERT_EQ(unlink(c.name), 0);
  }
}

TEST_F(DataCheckTest, AMissingFileIsLeftToTheMissingListAndALinkLoopIsUnreadable) {
  EXPECT_EQ(Problem("ball.mdl"), "");
  ASSERT_EQ(symlink("mural.uta", "text.uta"), 0);
  ASSERT_EQ(symlink("text.uta", "mural.uta"), 0);
  EXPECT_EQ(Problem("mural.uta").rfind("cannot be read: Too many levels of symbolic links", 0), 0u);
}

}  // namespace
}  // namespace firedemo::data_check
