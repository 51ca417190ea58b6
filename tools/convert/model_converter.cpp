// Converting models into ball.mdl: read, merged, simplified, centred and scaled.
#include "model_converter.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>

#include "input_file.h"

namespace firedemo::convert {

namespace {

// Beyond this a model is taken as broken: a shape so large has nothing in
// it that whole units from -127 to 127 could show.
constexpr double kHugeCoordinate = 1e20;

const char* const kNoMesh[] = {"contains no faces", "contains no vertices", "No meshes remaining"};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Corners of one triangle in the demo's units: y down, z away.
std::array<int, 9> Corners(const Mesh& mesh, const std::array<unsigned, 3>& t, const std::array<double, 3>& centre,
                           double scale) {
  std::array<int, 9> v;
  for (int k = 0; k < 3; ++k) {
    const std::array<double, 3>& p = mesh.positions[t[k]];
    v[3 * k] = static_cast<int>(std::lround((p[0] - centre[0]) * scale));
    v[3 * k + 1] = static_cast<int>(std::lround(-(p[1] - centre[1]) * scale));
    v[3 * k + 2] = static_cast<int>(std::lround(-(p[2] - centre[2]) * scale));
  }
  return v;
}

bool HasArea(const std::array<int, 9>& v) {
  const long ux = v[3] - v[0], uy = v[4] - v[1], uz = v[5] - v[2];
  const long wx = v[6] - v[0], wy = v[7] - v[1], wz = v[8] - v[2];
  return uy * wz - uz * wy != 0 || uz * wx - ux * wz != 0 || ux * wy - uy * wx != 0;
}

// A file read whole, served to assimp from memory.
struct HeldBytes {
  std::string bytes;
};
class HeldFile : private HeldBytes, public Assimp::MemoryIOStream {
 public:
  explicit HeldFile(std::string&& bytes)
      : HeldBytes{std::move(bytes)},
        MemoryIOStream(reinterpret_cast<const uint8_t*>(HeldBytes::bytes.data()), HeldBytes::bytes.size()) {}
};

// The files assimp asks for: the model itself, and what it names only
// within the model's folder, plain, and within what may be read in all.
class ModelFolder : public Assimp::DefaultIOSystem {
 public:
  explicit ModelFolder(const std::string& model) {
    std::error_code ignored;
    model_ = std::filesystem::weakly_canonical(model, ignored);
    folder_ = model_.parent_path();
  }
  bool Exists(const char* file) const override {
    std::string ignored;
    return Allowed(file, ignored);
  }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    std::string bytes, reason;
    if (std::string(mode).find_first_of("wa+") != std::string::npos || !Allowed(file, reason) ||
        !ReadPlainFile(file, std::min(kMaxModelBytes, 2 * kMaxModelBytes - read_), bytes, reason)) {
      if (refused_.empty() && !reason.empty()) refused_ = std::string(file) + ": " + reason;
      return nullptr;
    }
    read_ += bytes.size();
    return new HeldFile(std::move(bytes));
  }
  void Close(Assimp::IOStream* file) override { delete file; }
  // The first file refused, with the reason, for a model that then fails.
  const std::string& Refused() const { return refused_; }

 private:
  bool Allowed(const char* file, std::string& reason) const {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error) return false;  // not there: assimp tries other names
    if (real != model_) {
      const auto [end, rest] = std::mismatch(folder_.begin(), folder_.end(), real.begin(), real.end());
      if (end != folder_.end()) {
        reason = "outside the model's folder, " + folder_.string() + " (files a model names are read only from there)";
        return false;
      }
    }
    if (!fs::is_regular_file(real, error)) {
      reason = "not a plain file";
      return false;
    }
    return true;
  }
  std::filesystem::path model_, folder_;
  size_t read_ = 0;
  std::string refused_;
};

}  // namespace

bool ParseUpAxis(const std::string& text, UpAxis& up) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string name = negative ? text.substr(1) : text;
  if (name != "x" && name != "y" && name != "z") return false;
  up = {name[0] - 'x', negative};
  return true;
}

void StandUp(Mesh& mesh, const UpAxis& up, int quarterTurns) {
  for (auto& p : mesh.positions) {
    const double x = p[0], y = p[1], z = p[2];
    // Rotations that bring the up axis to +y.
    switch (up.axis * 2 + up.negative) {
      case 0:  // x up: a quarter turn about z
        p = {-y, x, z};
        break;
      case 1: p = {y, -x, z}; break;
      case 3:  // -y up: a half turn about x
        p = {x, -y, -z};
        break;
      case 4:  // z up, -y towards the viewer: a quarter turn about x
        p = {x, z, -y};
        break;
      case 5: p = {x, -z, y}; break;
      default: break;
    }
    for (int t = 0; t < (quarterTurns % 4 + 4) % 4; ++t) p = {p[2], p[1], -p[0]};
  }
}

bool LoadMesh(const std::string& path, Mesh& mesh, std::string& error) {
  Assimp::Importer importer;
  auto* folder = new ModelFolder(path);
  importer.SetIOHandler(folder);  // the importer owns it
  // Points and lines are dropped; what remains is triangles in world space.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType |
                                                     aiProcess_PreTransformVertices | aiProcess_ValidateDataStructure);
  if (scene == nullptr) {
    error = importer.GetErrorString();
    // What is left once points and lines are dropped is checked as a mesh:
    // these are assimp's words for a file with nothing of it left.
    const bool empty = std::any_of(std::begin(kNoMesh), std::end(kNoMesh),
                                   [&](const char* words) { return error.find(words) != std::string::npos; });
    if (empty) {
      error = "the file has no triangles";
    } else if (!folder->Refused().empty()) {
      error = "it names " + folder->Refused();
    } else if (error.empty()) {
      error = "not a model file assimp can read";
    }
    return false;
  }
  size_t triangles = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) triangles += scene->mMeshes[m]->mNumFaces;
  if (triangles > kMaxModelTriangles) {
    error = "the model has " + std::to_string(triangles) + " faces, more than the " +
            std::to_string(kMaxModelTriangles) + " firedemo-convert takes: simplify it first";
    return false;
  }
  mesh = Mesh{};
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& in = *scene->mMeshes[m];
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
      const aiFace& face = in.mFaces[f];
      if (face.mNumIndices != 3) continue;
      std::array<unsigned, 3> t;
      for (int k = 0; k < 3; ++k) {
        const aiVector3D& p = in.mVertices[face.mIndices[k]];
        for (float c : {p.x, p.y, p.z}) {
          if (std::isnan(c) || std::isinf(c)) {
            error = std::string("a coordinate is ") + (std::isnan(c) ? "not a number (NaN)" : "infinite");
            return false;
          }
          if (!(std::fabs(c) < kHugeCoordinate)) {
            error = "a coordinate is " + Number(c) + ", beyond the " + Number(kHugeCoordinate) + " a model may reach";
            return false;
          }
        }
        t[k] = static_cast<unsigned>(mesh.positions.size());
        mesh.positions.push_back({p.x, p.y, p.z});
      }
      mesh.triangles.push_back(t);
    }
  }
  if (mesh.triangles.empty()) {
    error = "the file has no triangles";
    return false;
  }
  return true;
}

void WeldMesh(Mesh& mesh) {
  // Positions are compared byte for byte: adding 0 makes -0 the same as 0.
  std::vector<float> points;
  for (const auto& p : mesh.positions) {
    for (double c : p) points.push_back(static_cast<float>(c) + 0.0f);
  }
  std::vector<unsigned> remap(mesh.positions.size());
  const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, remap.size(), points.data(),
                                                    mesh.positions.size(), 3 * sizeof(float));
  std::vector<std::array<double, 3>> positions(unique);
  for (size_t i = 0; i < remap.size(); ++i) positions[remap[i]] = mesh.positions[i];
  for (auto& t : mesh.triangles) {
    for (unsigned& k : t) k = remap[k];
  }
  mesh.positions = std::move(positions);
}

void SimplifyMesh(Mesh& mesh, int maxFaces) {
  const size_t target = static_cast<size_t>(maxFaces) * 3;
  if (mesh.triangles.size() * 3 <= target) return;
  // The simplifier works in floats: on the shape brought to -1..1 first, so
  // that any size of model is alike to it.
  double lo[3], hi[3];
  for (int c = 0; c < 3; ++c) {
    lo[c] = hi[c] = mesh.positions[0][c];
    for (const auto& p : mesh.positions) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
  }
  const double half = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-300}) / 2;
  std::vector<float> points;
  for (const auto& p : mesh.positions) {
    for (int c = 0; c < 3; ++c) points.push_back(static_cast<float>((p[c] - (lo[c] + hi[c]) / 2) / half));
  }
  std::vector<unsigned> indices;
  for (const auto& t : mesh.triangles) indices.insert(indices.end(), t.begin(), t.end());
  std::vector<unsigned> out(indices.size());
  // Edge collapses that keep the surface's shape and its open borders. When
  // the topology stops them short (many separate parts, say), clustering
  // that looks only at positions takes the rest of the way: the largest
  // result within the target, found by halving, since its count moves in
  // steps with the goal.
  size_t count = meshopt_simplify(out.data(), indices.data(), indices.size(), points.data(), mesh.positions.size(),
                                  3 * sizeof(float), target, 1.0f, 0, nullptr);
  if (count > target) {
    indices.assign(out.begin(), out.begin() + static_cast<long>(count));
    std::vector<unsigned> best;
    size_t low = 3, high = indices.size();
    while (low <= high) {
      const size_t goal = (low + high) / 2;
      count = meshopt_simplifySloppy(out.data(), indices.data(), indices.size(), points.data(), mesh.positions.size(),
                                     3 * sizeof(float), goal, 1.0f, nullptr);
      if (count <= target) {
        if (count > best.size()) best.assign(out.begin(), out.begin() + static_cast<long>(count));
        low = goal + 1;
      } else {
        high = goal - 1;
      }
    }
    out = best;
    count = best.size();
  }
  mesh.triangles.clear();
  for (size_t i = 0; i + 2 < count && mesh.triangles.size() < static_cast<size_t>(maxFaces); i += 3) {
    mesh.triangles.push_back({out[i], out[i + 1], out[i + 2]});
  }
}

bool FitMesh(const Mesh& mesh, int size, std::vector<Face>& faces, double& scale, std::string& error) {
  std::array<double, 3> lo = mesh.positions[mesh.triangles[0][0]], hi = lo;
  for (const auto& t : mesh.triangles) {
    for (unsigned k : t) {
      for (int c = 0; c < 3; ++c)
        lo[c] = std::min(lo[c], mesh.positions[k][c]), hi[c] = std::max(hi[c], mesh.positions[k][c]);
    }
  }
  const double half = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) / 2;
  if (!(half > 0)) {
    error = "every point of the model is at the same place";
    return false;
  }
  const std::array<double, 3> centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  scale = size / half;
  faces.clear();
  for (const auto& t : mesh.triangles) {
    const std::array<int, 9> v = Corners(mesh, t, centre, scale);
    if (HasArea(v)) faces.push_back({v});
  }
  if (faces.empty()) {
    error = "no face is left at size " + std::to_string(size) + ": every one is thinner than a unit";
    return false;
  }
  return true;
}

std::string EncodeModel(const std::vector<Face>& faces, int slot) {
  std::string text;
  for (const Face& f : faces) {
    for (int c : f.v) text += std::to_string(c) + " ";
    text += std::to_string(slot) + "\n";
  }
  return text;
}

std::string ModelSummary(const ModelReport& report) {
  char scale[32];
  std::snprintf(scale, sizeof scale, "%.6g", report.scale);
  return std::to_string(report.trianglesIn) + (report.trianglesIn == 1 ? " triangle, " : " triangles, ") +
         std::to_string(report.trianglesOut) + " after simplifying; scale " + scale + " (demo units per model unit)";
}

bool ConvertModel(const std::string& path, const ModelOptions& options, std::string& text, ModelReport& report,
                  std::string& error) {
  Mesh mesh;
  if (!LoadMesh(path, mesh, error)) return false;
  report.trianglesIn = mesh.triangles.size();
  StandUp(mesh, options.up, options.quarterTurns);
  WeldMesh(mesh);
  SimplifyMesh(mesh, options.maxFaces);
  std::vector<Face> faces;
  if (!FitMesh(mesh, options.size, faces, report.scale, error)) return false;
  report.trianglesOut = faces.size();
  text = EncodeModel(faces, options.slot);
  return true;
}

}  // namespace firedemo::convert
