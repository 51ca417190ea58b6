// The face transform and the visibility pass: what is kept, and in what order.
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/engine.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "engine_fixture.h"

namespace firedemo {
namespace {

struct Vertex {
  int16_t x, y, z;
  bool operator==(const Vertex& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::ostream& operator<<(std::ostream& out, const Vertex& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

class VisibilityTest : public test::EngineTest {
 protected:
  // Puts a face of three vertices at index i of the face table.
  static void SetFace(int16_t i, Vertex a, Vertex b, Vertex c) {
    FaceTable[i] = Face{static_cast<int8_t>(a.x), static_cast<int8_t>(a.y),
                        static_cast<int8_t>(a.z), static_cast<int8_t>(b.x),
                        static_cast<int8_t>(b.y), static_cast<int8_t>(b.z),
                        static_cast<int8_t>(c.x), static_cast<int8_t>(c.y),
                        static_cast<int8_t>(c.z), 0};
  }
  // A face on the z axis (it projects to the screen centre) at depth z.
  static void SetFlatFace(int16_t i, int16_t z1, int16_t z2, int16_t z3) {
    SetFace(i, {0, 0, z1}, {0, 0, z2}, {0, 0, z3});
  }
  static std::vector<int16_t> Visible() { return std::vector<int16_t>(VisibleList, VisibleList + visibleCount); }
};

TEST_F(VisibilityTest, RotateFaceTruncatesEveryTurn) {
  struct Case {
    int16_t angleX, angleY, angleZ;
    Vertex in;
    Vertex out;
  };
  const Case cases[] = {
      {0, 0, 0, {127, -128, 5}, {127, -128, 5}}, {0, 0, 90, {10, 0, 0}, {0, -9, 0}},
      {0, 0, 5, {100, 0, 0}, {99, -8, 0}},       {0, 90, 0, {10, 0, 0}, {0, 0, 9}},
      {90, 0, 0, {0, 10, 0}, {0, 0, -9}},        {0, 0, 90, {10, 20, 0}, {20, -9, 0}},
      {0, 0, 90, {-10, 20, 0}, {19, 10, 0}},     {90, 0, 90, {10, 0, 0}, {0, 0, 8}},  // z is turned first, then x
      {0, 90, 90, {10, 0, 0}, {0, -9, 0}},
  };
  for (const Case& c : cases) {
    const Object3D object{0, 0, 0, 0, 0, c.angleX, c.angleY, c.angleZ};
    FaceVertices v{{c.in.x, 0, 0}, {c.in.y, 0, 0}, {c.in.z, 0, 0}};
    RotateFace(&v, object);
    EXPECT_EQ((Vertex{v.x[0], v.y[0], v.z[0]}), c.out) << c.angleX << " " << c.angleY << " " << c.angleZ << " " << c.in;
  }
}

TEST_F(VisibilityTest, TranslationWrapsAndProjectionTruncatesTo16Bits) {
  const Object3D object{0, 0, 32767, -256, -256, 0, 0, 0};
  FaceVertices v{{1, 100, 0}, {0, 0, 0}, {0, 0, 10}};
  TranslateFace(&v, object);
  EXPECT_EQ(v.x[0], -32768);
  EXPECT_EQ(v.y[0], -256);
  EXPECT_EQ(v.z[2], -246);
  v = FaceVertices{{100, 0, 10}, {0, 0, 0}, {-256, -256, 0}};
  int16_t sx[3];
  int16_t sy[3];
  ProjectFace(v, sx, sy);
  EXPECT_EQ(sx[0], -14176);  // 51360 in the eye's plane
  EXPECT_EQ(sx[1], 160);
  EXPECT_EQ(sx[2], 169);
  EXPECT_EQ(sy[2], 100);
}

TEST_F(VisibilityTest, BackHalfTestUsesTheTurnedDepthBeforeTranslation) {
  ObjectTable[0] = Object3D{0, 3, 0, 0, -100, 0, 0, 0};
  SetFlatFace(0, 1, 1, 1);  // wholly in the far half
  SetFlatFace(1, 0, 5, 5);  // touches the middle plane
  SetFlatFace(2, -1, -1, -1);
  PrepareObject(0, 0);
  EXPECT_EQ(Visible(), (std::vector<int16_t>{1, 2}));
  PrepareObject(0, 1);
  EXPECT_EQ(Visible(), (std::vector<int16_t>{1, 0, 2}));
}

TEST_F(VisibilityTest, NearAndFarBounds) {
  struct Case {
    int16_t offsetZ;
    int8_t lastZ;  // with the offset, the depth sum is 3 * offsetZ + lastZ
    bool kept;
  };
  const Case cases[] = {
      {-197, 0, false},  // sum -591, average -197
      {-197, 1, true},   // sum -590, average -196
      {445, 0, false},   // sum 1335, average 445
      {445, -1, true},   // sum 1334, average 444
  };
  for (const Case& c : cases) {
    ObjectTable[0] = Object3D{0, 1, 0, 0, c.offsetZ, 0, 0, 0};
    SetFlatFace(0, 0, 0, c.lastZ);
    PrepareObject(0, 0);
    EXPECT_EQ(visibleCount, c.kept ? 1 : 0) << 3 * c.offsetZ + c.lastZ;
  }
}

TEST_F(VisibilityTest, FacesWhollyOffOneSideAreDropped) {
  // At depth 0 the projection scales by 256 / 256.5: the translated
  // coordinates below land on the screen columns and rows in the comments.
  struct Case {
    int16_t offsetX, offsetY;
    Vertex a, b, c;
    bool kept;
  };
  const Case cases[] = {
      {150, 0, {11, 0, 0}, {50, 0, 0}, {100, 0, 0}, false},      // x 320, 359, 409
      {150, 0, {10, 0, 0}, {50, 0, 0}, {100, 0, 0}, true},       // x 319, ...
      {-150, 0, {-12, 0, 0}, {-50, 0, 0}, {-100, 0, 0}, false},  // x -1, -39, -89
      {-150, 0, {-11, 0, 0}, {-50, 0, 0}, {-100, 0, 0}, true},   // x -0.68 truncates to 0
      {0, -100, {0, -2, 0}, {0, -6, 0}, {0, -11, 0}, false},     // y -1, -5, -10
      {0, -100, {0, -1, 0}, {0, -6, 0}, {0, -11, 0}, true},      // y 0, -5, -10
      {0, 100, {0, 1, 0}, {0, 50, 0}, {0, 100, 0}, false},       // y 200, ...
      {0, 100, {0, 0, 0}, {0, 50, 0}, {0, 100, 0}, true},        // y 199, ...
      {150, 100, {11, 0, 0}, {-100, 0, 0}, {0, 1, 0}, true},     // off two sides, not wholly off one
  };
  for (const Case& c : cases) {
    ObjectTable[0] = Object3D{0, 1, c.offsetX, c.offsetY, 0, 0, 0, 0};
    SetFace(0, c.a, c.b, c.c);
    PrepareObject(0, 0);
    EXPECT_EQ(visibleCount, c.kept ? 1 : 0) << c.offsetX << " " << c.offsetY << " " << c.a << c.b << c.c;
  }
}

TEST_F(VisibilityTest, ListRunsFromFarToNear) {
  ObjectTable[0] = Object3D{7, 10, 0, 0, 0, 0, 0, 0};
  SetFlatFace(7, 10, 10, 10);  // key 30
  SetFlatFace(8, 30, 30, 30);  // key 90
  SetFlatFace(9, 20, 20, 20);  // key 60
  PrepareObject(0, 1);
  EXPECT_EQ(Visible(), (std::vector<int16_t>{8, 9, 7}));
}

TEST_F(VisibilityTest, EqualKeysKeepFaceOrder) {
  ObjectTable[0] = Object3D{0, 6, 0, 0, 0, 0, 0, 0};
  const int8_t depths[6] = {10, 10, 40, 10, 40, -5};
  for (int16_t i = 0; i < 6; ++i) SetFlatFace(i, depths[i], depths[i], depths[i]);
  PrepareObject(0, 1);
  EXPECT_EQ(Visible(), (std::vector<int16_t>{2, 4, 0, 1, 3, 5}));
}

TEST_F(VisibilityTest, SortReversesAFullNearToFarList) {
  ObjectTable[0] = Object3D{0, kMaxFaces, 0, 0, 0, 0, 0, 0};
  for (int16_t i = 0; i < kMaxFaces; ++i) SetFlatFace(i, -100, 0, static_cast<int16_t>(i / 3));
  PrepareObject(0, 1);
  ASSERT_EQ(visibleCount, kMaxFaces);
  for (int16_t n = 0; n < kMaxFaces; ++n) {
    // Groups of three equal keys keep increasing face order.
    const int16_t expected = static_cast<int16_t>((kMaxFaces / 3 - 1 - n / 3) * 3 + n % 3);
    ASSERT_EQ(VisibleList[n], expected) << n;
  }
}

TEST_F(VisibilityTest, ListHoldsFaceTableIndicesOfTheObject) {
  ObjectTable[1] = Object3D{100, 103, 0, 0, 0, 0, 0, 0};
  for (int16_t i = 99; i <= 103; ++i) SetFlatFace(i, 0, 0, 0);
  PrepareObject(1, 0);
  EXPECT_EQ(Visible(), (std::vector<int16_t>{100, 101, 102}));
}

TEST_F(VisibilityTest, NothingToListGivesACountOfZero) {
  SetFlatFace(0, 0, 0, 0);
  visibleCount = 5;
  PrepareObject(0, 0);  // no faces: firstFace = endFace = 0
  EXPECT_EQ(visibleCount, 0);
  ObjectTable[1] = Object3D{0, 1, 0, 0, 0, 0, 0, 0};
  for (int16_t object : {-1, 2, 32767}) {
    visibleCount = 5;
    PrepareObject(object, 0);
    EXPECT_EQ(visibleCount, 0) << object;
  }
}

}  // namespace
}  // namespace firedemo
