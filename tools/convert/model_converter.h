// Models for ball.mdl: read through assimp, merged into one mesh,
// simplified to the face table's size, centred and scaled to whole units.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "driver/scene_layout.h"
#include "engine3d/model.h"

namespace firedemo::convert {

constexpr int kMaxModelFaces = kMaxFaces;  // the face table's size
constexpr int kBallSize = 59;              // the built-in ball's half width
constexpr int kMaxSize = 127;              // a face's coordinates are signed bytes
constexpr int kChromeSlot = scene::kChromeSlot;

// Triangles over shared positions, each wound as in the file.
struct Mesh {
  std::vector<std::array<double, 3>> positions;
  std::vector<std::array<unsigned, 3>> triangles;
};

struct Face {
  std::array<int, 9> v;  // x1 y1 z1 x2 y2 z2 x3 y3 z3, the demo's axes
};

// Beyond this many triangles a model is refused once read: it would take
// longer to simplify than is worth waiting for, and much memory.
constexpr size_t kMaxModelTriangles = 2000000;

// Which of the model's axes points up: 0, 1, 2 for x, y, z.
struct UpAxis {
  int axis = 1;
  bool negative = false;
};
// --up's value: x, y, z, -x, -y or -z.
bool ParseUpAxis(const std::string& text, UpAxis& up);

struct ModelOptions {
  int size = kBallSize;  // coordinates within -size..size
  int slot = kChromeSlot;
  int maxFaces = kMaxModelFaces;
  UpAxis up;
  int quarterTurns = 0;  // about the up axis, anticlockwise seen from above
};

struct ModelReport {
  size_t trianglesIn = 0;
  size_t trianglesOut = 0;
  double scale = 0;  // demo units per model unit
};

// False with the reason (the caller names the file). The files the model
// names (materials, buffers) are read only from its folder and below, and
// only when they are plain files; every file within kMaxModelBytes.
bool LoadMesh(const std::string& path, Mesh& mesh, std::string& error);
// Turned so that up is y, as the demo has it, towards the viewer what was
// towards the viewer in that system (z for y up, -y for z up); then the
// quarter turns about y. Every turn is a rotation: the winding is kept.
void StandUp(Mesh& mesh, const UpAxis& up, int quarterTurns);
// Same positions made one vertex, so the simplifier sees the surface whole.
void WeldMesh(Mesh& mesh);
// At most maxFaces triangles, keeping the outline where the shape allows.
void SimplifyMesh(Mesh& mesh, int maxFaces);
// Centred on its bounding box, the longest half side made `size` units,
// y and z turned to point down and away (a half turn about x, which keeps
// the winding); faces that round to nothing are left out.
bool FitMesh(const Mesh& mesh, int size, std::vector<Face>& faces, double& scale, std::string& error);
// The model file's text: one line a face, its nine coordinates and the slot.
std::string EncodeModel(const std::vector<Face>& faces, int slot);

// "1368 triangles, 287 after simplifying; scale 14.8 (demo units per model unit)".
std::string ModelSummary(const ModelReport& report);

// The whole conversion of the file at path (load, weld, simplify, fit,
// encode); false with the reason.
bool ConvertModel(const std::string& path, const ModelOptions& options, std::string& text, ModelReport& report,
                  std::string& error);

}  // namespace firedemo::convert
