// Drawing objects face by face, far to near, with the faces' own images.
#include <gtest/gtest.h>

#include <vector>

#include "display/video.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/rasteriser.h"
#include "engine3d/visibility.h"
#include "engine_fixture.h"
#include "image/image_table.h"
#include "slots.h"

namespace firedemo {
namespace {

using test::CountDrawn;
using test::GiveSlot;
using test::Screen;

// Expected screens come from DrawTexturedTriangle with corners worked out by hand, so a mismatch
// points at the turn, projection, order or slot choice.
class FaceRendererTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (int16_t slot = 0; slot < 4; ++slot) {
      // Slots 0 to 3 get separate colour ranges: 1 to 40, 51 to 90, 101 to 140 and 151 to 190.
      // None contains 0, the colour of the cleared screen.
      GiveSlot(slot, 80, 100, [slot](int x, int y) { return static_cast<uint8_t>(1 + slot * 50 + (x + y) % 40); });
    }
    ObjectTable[0] = Object3D{0, 0, 0, 0, 0, 0, 0, 0};
  }

  // What DrawTexturedTriangle alone puts on a cleared screen.
  static std::vector<uint8_t> Triangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                                       int16_t slot) {
    // This wipes the shared screen, so a caller must copy its own drawing out first.
    ClearScreen(0);
    DrawTexturedTriangle(x1, y1, x2, y2, x3, y3, slot);
    return Screen();
  }

  // Fills the list by hand instead of through PrepareObject, so the test alone decides which faces
  // are drawn and in what order.
  static void List(std::vector<int16_t> faces) {
    visibleCount = static_cast<int16_t>(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) VisibleList[i] = faces[i];
  }
};

TEST_F(FaceRendererTest, WorkedExampleDrawsTheProjectedTriangle) {
  FaceTable[0] = Face{10, 0, 0, 0, 10, 0, 0, 0, 10, 2};
  FaceVertices v;
  LoadFaceVertices(FaceTable[0], &v);
  int16_t sx[3];
  int16_t sy[3];
  ProjectFace(v, sx, sy);
  // At depth 0 the scale is 256 / 256.5, so 160 + 9.98 is cut to 169 and 100 + 9.98 to 109. The
  // third corner lies on the z axis and lands on the centre.
  EXPECT_EQ((std::vector<int16_t>{sx[0], sy[0], sx[1], sy[1], sx[2], sy[2]}),
            (std::vector<int16_t>{169, 100, 160, 109, 160, 100}));

  List({0});
  DrawObject(0);
  const std::vector<uint8_t> drawn = Screen();
  EXPECT_GT(CountDrawn(), 0);
  EXPECT_EQ(drawn, Triangle(169, 100, 160, 109, 160, 100, 2));
}

TEST_F(FaceRendererTest, FacesAreTurnedAndMovedBeforeProjection) {
  // angleZ 90 turns (10, 20, 0) and (-10, 20, 0) to (20, -9, 0) and (19, 10, 0).
  FaceTable[0] = Face{10, 20, 0, -10, 20, 0, 0, 0, 0, 1};
  ObjectTable[0].angleZ = 90;
  ObjectTable[0].offsetX = 30;
  List({0});
  DrawObject(0);
  const std::vector<uint8_t> drawn = Screen();
  // The offset is added after the turn: the corner at the origin moves to 160 + 29.94, cut to 189,
  // and stays on row 100.
  EXPECT_EQ(drawn, Triangle(209, 91, 208, 109, 189, 100, 1));
}

TEST_F(FaceRendererTest, LaterFacesCoverEarlierOnes) {
  FaceTable[0] = Face{-60, -50, 0, 60, -50, 0, 0, 60, 0, 0};
  FaceTable[1] = FaceTable[0];
  FaceTable[1].imageSlot = 3;
  List({0, 1});
  DrawObject(0);
  const std::vector<uint8_t> nearLast = Screen();
  EXPECT_EQ(nearLast, Triangle(100, 50, 219, 50, 160, 159, 3));
  ClearScreen(0);
  List({1, 0});
  DrawObject(0);
  EXPECT_EQ(Screen(), Triangle(100, 50, 219, 50, 160, 159, 0));
}

TEST_F(FaceRendererTest, DrawsNothingWithoutListedFacesOrAValidObject) {
  FaceTable[0] = Face{-60, -50, 0, 60, -50, 0, 0, 60, 0, 0};
  VisibleList[0] = 0;
  visibleCount = 0;
  DrawObject(0);
  EXPECT_EQ(CountDrawn(), 0);
  // With a usable entry now listed, only the object index can stop the drawing.
  visibleCount = 1;
  for (int16_t object : {-1, 2, -32768}) DrawObject(object);
  EXPECT_EQ(CountDrawn(), 0);
}

TEST_F(FaceRendererTest, FaceWithoutAnImageDrawsNothing) {
  // Slot 4 has no buffer; -1 and 5 are no slots at all.
  for (int8_t slot : {4, -1, 5, 127, -128}) {
    FaceTable[0] = Face{-60, -50, 0, 60, -50, 0, 0, 60, 0, slot};
    List({0});
    DrawObject(0);
    EXPECT_EQ(CountDrawn(), 0) << int{slot};
  }
}

}  // namespace
}  // namespace firedemo
