// Model files into the tables, and objects moved and turned.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine3d/engine.h"
#include "engine3d/model.h"
#include "engine_fixture.h"
#include "temp_dir.h"

namespace firedemo {
namespace {

// Each test gets its own fixture, so its object and face numbers start at 0 and its temporary
// files are its own. Tests that load twice rely on the second model following the first in the
// shared tables.
class ModelTest : public test::EngineTest {
 protected:
  // Loads the text as a model file.
  int16_t Load(const std::string& text) { return LoadModel(dir.Write("m" + std::to_string(files++), text).c_str()); }

  test::TempDir dir;
  // Numbers the files m0, m1 and so on, so a second Load in one test never overwrites the first
  // one's text.
  int files = 0;
};

// endFace is one past the object's last face, so an object without faces has the two equal.
int16_t FaceCountOf(int16_t object) { return ObjectTable[object].endFace - ObjectTable[object].firstFace; }

// Views a face as ten consecutive int8_t values, x1 to z3 and then imageSlot at index 9. The
// comparisons below depend on that layout.
const int8_t* Fields(const Face& face) { return &face.x1; }

TEST_F(ModelTest, ThreeLinesMakeThreeFacesWithOrWithoutAFinalLineEnd) {
  const std::string lines = "0 0 0 10 0 0 0 10 0 4\n1 2 3 4 5 6 7 8 9 1\n-1 -2 -3 -4 -5 -6 -7 -8 -9 2";
  EXPECT_EQ(Load(lines), 0);
  EXPECT_EQ(Load(lines + "\n"), 1);
  EXPECT_EQ(faceCount, 6);
  EXPECT_EQ(ObjectTable[0].firstFace, 0);
  EXPECT_EQ(FaceCountOf(0), 3);
  EXPECT_EQ(FaceCountOf(1), 3);
  EXPECT_EQ(ObjectTable[1].firstFace, ObjectTable[0].endFace);
  const Face& first = FaceTable[0];
  const int8_t expected[10] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 4};
  EXPECT_EQ(std::memcmp(Fields(first), expected, 10), 0);
  // Face 5 is the last line of the second load: 3 faces from the first model, then index 2 of its
  // own.
  EXPECT_EQ(FaceTable[5].z3, -9);
  EXPECT_EQ(FaceTable[5].imageSlot, 2);
}

TEST_F(ModelTest, NewObjectStartsAtRest) {
  // Stale values go in first, so the test shows that loading clears the whole entry. The empty
  // text still makes an object, with the face range 0 to 0.
  ObjectTable[0] = Object3D{9, 9, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Load(""), 0);
  EXPECT_EQ(lastObject, 0);
  const Object3D empty{};
  EXPECT_EQ(std::memcmp(&ObjectTable[0], &empty, sizeof empty), 0);
}

TEST_F(ModelTest, NumbersAreStoredAsTheirLow8Bits) {
  Load("200 -1 130 255 70000 -70000 +7 123456789012345678901234567890 -123456789012345678901234567890 -128\n");
  // The value is reduced modulo 256 and read as signed: 200 - 256 = -56, and 70000 - 273 * 256 =
  // 112. Very long numbers are reduced the same way, not clamped.
  const int8_t expected[10] = {-56, -1, -126, -1, 112, -112, 7, -46, 46, -128};
  EXPECT_EQ(std::memcmp(Fields(FaceTable[0]), expected, 10), 0);
  // Either side of 2^64, and numbers of 21 digits and more.
  Load("18446744073709551615 18446744073709551616 -18446744073709551617 00000000000000000000000000000300 "
       "99999999999999999999 100000000000000000000 -100000000000000000001 1 2 3\n");
  // 2^64 - 1 gives -1, 2^64 gives 0 and 300 - 256 gives 44. 10^20 is a multiple of 256, so it
  // gives 0 and the number just below it -1.
  const int8_t edges[10] = {-1, 0, -1, 44, -1, 0, -1, 1, 2, 3};
  EXPECT_EQ(std::memcmp(Fields(FaceTable[1]), edges, 10), 0);
}

TEST_F(ModelTest, ScanningStopsAtTheFirstTextThatIsNotANumber) {
  struct Case {
    const char* line;
    int scanned;  // fields taken from the line; the rest keep their old value
    int8_t firstTwo[2];
  };
  const Case cases[] = {
      {"1 2 3 4 5 6 7 8 9", 9, {1, 2}},  // no image slot
      {"", 0, {}},                       // an empty line still makes a face
      {"1 2 x 4 5 6 7 8 9 9", 2, {1, 2}},
      {"5-3 1", 3, {5, -3}},  // a sign starts the next number
      {"1,2 3", 1, {1}},
      {"4 - 5", 1, {4}},  // a lone sign is not a number
      {"\t 6\v\f7 8 9 10 11 12 13 14 15 16 17", 10, {6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetObjects();
    // 33 appears in none of the lines, so a field that still holds it was not written by the scan.
    // The fill has to come before the load.
    std::memset(&FaceTable[0], 33, sizeof FaceTable[0]);
    Load(std::string(c.line) + "\n");
    ASSERT_EQ(faceCount, 1);
    const int8_t* fields = Fields(FaceTable[0]);
    for (int f = c.scanned; f < 10; ++f) EXPECT_EQ(fields[f], 33) << f;
    for (int f = 0; f < c.scanned && f < 2; ++f) EXPECT_EQ(fields[f], c.firstTwo[f]) << f;
  }
}

TEST_F(ModelTest, NineNumbersLeaveTheImageSlotOfAFreshTableAtZero) {
  Load("1 2 3 4 5 6 7 8 9\n");
  EXPECT_EQ(FaceTable[0].z3, 9);
  EXPECT_EQ(FaceTable[0].imageSlot, 0);
}

TEST_F(ModelTest, CrLfLinesReadLikeOthers) {
  EXPECT_EQ(Load("1 2 3 4 5 6 7 8 9 4\r\n\r\n-1 -2 -3 -4 -5 -6 -7 -8 -9 3\r\n"), 0);
  // The middle line holds only a line end and still counts as a face.
  EXPECT_EQ(FaceCountOf(0), 3);
  EXPECT_EQ(FaceTable[0].imageSlot, 4);
  EXPECT_EQ(FaceTable[1].imageSlot, 0);
  EXPECT_EQ(FaceTable[2].x1, -1);
  EXPECT_EQ(FaceTable[2].imageSlot, 3);
}

TEST_F(ModelTest, LongLineIsReadInPiecesOf1023Characters) {
  // The first piece ends inside "12345": "12" goes to the first face, "345"
  // starts the second.
  std::string line = std::string(1021, ' ') + "12345 6 7 8 9 10 11 12 13 14";
  line += std::string(1500 - line.size(), ' ');
  Load(line + "\n");
  EXPECT_EQ(FaceCountOf(0), 2);
  EXPECT_EQ(FaceTable[0].x1, 12);
  EXPECT_EQ(FaceTable[0].y1, 0);
  const int8_t second[10] = {345 - 256, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(std::memcmp(Fields(FaceTable[1]), second, 10), 0);
}

TEST_F(ModelTest, FaceTableStopsAt300Faces) {
  std::string lines;
  for (int i = 0; i < 320; ++i) lines += std::to_string(i % 100) + " 0 0 0 0 0 0 0 0 1\n";
  EXPECT_EQ(Load(lines), 0);
  EXPECT_EQ(faceCount, 300);
  EXPECT_EQ(ObjectTable[0].endFace, 300);
  EXPECT_EQ(FaceTable[299].x1, 99);
  // The object is still created, with the empty range 300 to 300; a full face table is not a
  // failure.
  EXPECT_EQ(Load("1 2 3 4 5 6 7 8 9 1\n"), 1);  // a later model gets no faces
  EXPECT_EQ(ObjectTable[1].firstFace, 300);
  EXPECT_EQ(ObjectTable[1].endFace, 300);
}

TEST_F(ModelTest, SecondModelIsCutWhereTheTableIsFull) {
  std::string lines;
  for (int i = 0; i < 250; ++i) lines += "1 1 1 1 1 1 1 1 1 1\n";
  Load(lines);
  Load(lines);
  EXPECT_EQ(ObjectTable[1].firstFace, 250);
  // Only 50 of the second model's 250 faces fit after the first 250.
  EXPECT_EQ(ObjectTable[1].endFace, 300);
}

TEST_F(ModelTest, MissingFileOrFolderPrintsAndChangesNothing) {
  const std::string missing = dir.File("ball.mdl");
  const std::string folder = dir.File("folder.mdl");
  // On Linux fopen can open a folder for reading and only the read fails, so this case needs more
  // than a check of the open.
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  for (const std::string& name : {missing, folder}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadModel(name.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open model " + name + ".\n");
    EXPECT_EQ(lastObject, -1);
    EXPECT_EQ(faceCount, 0);
  }
}

TEST_F(ModelTest, ThirdObjectIsRefusedWithoutOpeningTheFile) {
  Load("1 1 1 1 1 1 1 1 1 1\n");
  Load("2 2 2 2 2 2 2 2 2 2\n");
  const std::string missing = dir.File("none.mdl");
  testing::internal::CaptureStdout();
  EXPECT_EQ(Load("3 3 3 3 3 3 3 3 3 3\n"), -1);
  // A missing file would normally print a message. The empty output shows that the full object
  // table is noticed first.
  EXPECT_EQ(LoadModel(missing.c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(lastObject, 1);
  EXPECT_EQ(faceCount, 2);
  // The refused text exists and starts with 3, so a 0 here shows that none of it reached the
  // table.
  EXPECT_EQ(FaceTable[2].x1, 0);
}

TEST_F(ModelTest, MovesWrapIn16Bits) {
  ObjectTable[0].offsetZ = 32767;
  MoveObjectZ(0, 1);
  EXPECT_EQ(ObjectTable[0].offsetZ, -32768);
  MoveObjectX(1, -10);
  MoveObjectY(1, 25);
  EXPECT_EQ(ObjectTable[1].offsetX, -10);
  EXPECT_EQ(ObjectTable[1].offsetY, 25);
}

TEST_F(ModelTest, RotationsStayWithin0To359) {
  struct Case {
    int16_t from;
    int16_t delta;
    int16_t to;
  };
  // For example, 10 - 1000 = -990, and adding 3 * 360 gives 90. 359 + 32767 = 33126 leaves 6 after
  // 92 turns, while a sum wrapped to 16 bits would give 350.
  const Case cases[] = {
      {355, 5, 0}, {0, -5, 355},    {0, 360, 0},     {359, -360, 359}, {10, 5, 15},
      {0, 725, 5}, {10, -1000, 90}, {359, 32767, 6}, {0, -32768, 352},  // the exact sum, not a wrapped one
  };
  for (const Case& c : cases) {
    ObjectTable[1].angleX = ObjectTable[1].angleY = ObjectTable[1].angleZ = c.from;
    RotateObjectX(1, c.delta);
    RotateObjectY(1, c.delta);
    RotateObjectZ(1, c.delta);
    EXPECT_EQ(ObjectTable[1].angleX, c.to) << c.from << " + " << c.delta;
    EXPECT_EQ(ObjectTable[1].angleY, c.to) << c.from << " + " << c.delta;
    EXPECT_EQ(ObjectTable[1].angleZ, c.to) << c.from << " + " << c.delta;
  }
}

TEST_F(ModelTest, ObjectIndexOutsideTheTableChangesNothing) {
  Object3D before[kMaxObjects];
  std::memcpy(before, ObjectTable, sizeof before);
  // Index 2 is the first past the two objects; the others are just below the table and the int16_t
  // extremes.
  for (int16_t object : {-1, 2, 32767, -32768}) {
    MoveObjectX(object, 5);
    MoveObjectY(object, 5);
    MoveObjectZ(object, 5);
    RotateObjectX(object, 5);
    RotateObjectY(object, 5);
    RotateObjectZ(object, 5);
  }
  EXPECT_EQ(std::memcmp(before, ObjectTable, sizeof before), 0);
}

}  // namespace
}  // namespace firedemo
