// The batch transform against the face-by-face one it stands for: the same
// turned, translated and projected coordinates for every lane, including
// the lanes near a whole number that are formed again face by face, and the
// odd lanes a batch ends with; with AVX2's lanes where the processor has
// them, and with the others.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine3d/engine.h"
#include "engine3d/face_batch.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "engine_fixture.h"

namespace firedemo {
namespace {

class FaceBatchTest : public test::EngineTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    faceBatchAvx2 = GetParam();
  }
  void TearDown() override {
    faceBatchAvx2 = true;
    EngineTest::TearDown();
  }

  // 63 faces (an odd number of vertices): the axis points and extremes that
  // turn onto whole numbers at right angles, then random model points.
  static std::vector<Face> Faces() {
    std::vector<Face> faces = {{10, 0, 0, 0, 10, 0, 0, 0, 10, 0},
                               {20, 20, 0, -10, 20, 0, 100, 0, 0, 0},
                               {127, 127, 127, -128, -128, -128, 0, 0, 0, 0},
                               {127, -128, 0, -128, 127, 0, 0, 127, -128, 0},
                               {1, 1, 1, -1, -1, -1, 1, -1, 1, 0}};
    std::mt19937 random(18);
    while (faces.size() < kBatchFaces - 1) {
      Face face;
      int8_t* c = &face.x1;
      for (int k = 0; k < 9; ++k) c[k] = static_cast<int8_t>(random());
      face.imageSlot = 0;
      faces.push_back(face);
    }
    return faces;
  }
};

TEST_P(FaceBatchTest, TurnsAndTranslationMatchFaceByFaceForEveryAngleOfEachAxisAndMixedAngles) {
  const std::vector<Face> faces = Faces();
  std::vector<Object3D> objects;
  for (int16_t a = 0; a < 360; ++a) {
    objects.push_back(Object3D{0, 0, 0, 0, 0, a, 0, 0});
    objects.push_back(Object3D{0, 0, 0, 0, 0, 0, a, 0});
    objects.push_back(Object3D{0, 0, 0, 0, 0, 0, 0, a});
    objects.push_back(Object3D{0, 0, -30000, 32767, 500, a, static_cast<int16_t>((a * 7) % 360),
                               static_cast<int16_t>((a * 13 + 90) % 360)});
  }
  for (int16_t a : {90, 180, 270}) {
    for (int16_t b : {0, 90, 180, 270})
      objects.push_back(Object3D{0, 0, 5, -5, 0, a, b, static_cast<int16_t>(360 - a)});
  }
  int mismatches = 0;
  for (const Object3D& object : objects) {
    FaceBatch batch;
    batch.faces = 0;
    for (const Face& face : faces) AddFaceToBatch(face, &batch);
    RotateBatch(&batch, object);
    TranslateBatch(&batch, object);
    for (size_t f = 0; f < faces.size(); ++f) {
      FaceVertices v;
      LoadFaceVertices(faces[f], &v);
      RotateFace(&v, object);
      TranslateFace(&v, object);
      for (int k = 0; k < 3; ++k) {
        const size_t i = 3 * f + k;
        if ((batch.x[i] != v.x[k] || batch.y[i] != v.y[k] || batch.z[i] != v.z[k]) && ++mismatches <= 5) {
          ADD_FAILURE() << "angles " << object.angleX << " " << object.angleY << " " << object.angleZ << ", face " << f
                        << " vertex " << k << ": (" << batch.x[i] << ", " << batch.y[i] << ", " << batch.z[i]
                        << ") for (" << v.x[k] << ", " << v.y[k] << ", " << v.z[k] << ")";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_P(FaceBatchTest, ProjectionMatchesFaceByFaceAtEveryDepth) {
  // Every depth, the eye's plane and behind it included, with coordinates
  // that project onto whole numbers (0, the scale's multiples), extremes
  // that wrap in 16 bits and ordinary ones.
  const int16_t coordinates[] = {0, 1, -1, 100, -100, 171, -40, 40, 513, 32767, -32768, 12345};
  int mismatches = 0;
  for (int32_t z = -32768; z <= 32767;) {
    FaceBatch batch;
    batch.faces = 0;
    while (batch.faces < kBatchFaces - 1 && z <= 32767) {
      for (int k = 0; k < 3; ++k) {
        const int v = 3 * batch.faces + k;
        batch.x[v] = coordinates[(z + k) % 12 < 0 ? (z + k) % 12 + 12 : (z + k) % 12];
        batch.y[v] = coordinates[(z * 5 + k) % 12 < 0 ? (z * 5 + k) % 12 + 12 : (z * 5 + k) % 12];
        batch.z[v] = static_cast<int16_t>(z);
      }
      ++batch.faces;
      ++z;
    }
    int16_t sx[kBatchVertices];
    int16_t sy[kBatchVertices];
    ProjectBatch(batch, sx, sy);
    for (int f = 0; f < batch.faces; ++f) {
      FaceVertices v;
      for (int k = 0; k < 3; ++k) {
        v.x[k] = static_cast<int16_t>(batch.x[3 * f + k]);
        v.y[k] = static_cast<int16_t>(batch.y[3 * f + k]);
        v.z[k] = static_cast<int16_t>(batch.z[3 * f + k]);
      }
      int16_t fx[3], fy[3];
      ProjectFace(v, fx, fy);
      for (int k = 0; k < 3; ++k) {
        if ((sx[3 * f + k] != fx[k] || sy[3 * f + k] != fy[k]) && ++mismatches <= 5) {
          ADD_FAILURE() << "(" << v.x[k] << ", " << v.y[k] << ", " << v.z[k] << "): (" << sx[3 * f + k] << ", "
                        << sy[3 * f + k] << ") for (" << fx[k] << ", " << fy[k] << ")";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Lanes, FaceBatchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Others"; });

}  // namespace
}  // namespace firedemo
