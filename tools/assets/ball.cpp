// The ball: an icosahedron whose faces are cut into 9 triangles each and
// pushed out onto a sphere, 180 faces of nearly equal size.
#include <algorithm>
#include <array>
#include <cmath>

#include "assets.h"

namespace firedemo::assets {

namespace {

constexpr double kRadius = 60.0;
constexpr int kCuts = 3;  // triangles along each edge of the icosahedron

struct Point {
  double x, y, z;
};

std::array<Point, 12> IcosahedronCorners() {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  std::array<Point, 12> p;
  int n = 0;
  for (double a : {-1.0, 1.0}) {
    for (double b : {-phi, phi}) {
      p[n++] = {0, a, b};
      p[n++] = {a, b, 0};
      p[n++] = {b, 0, a};
    }
  }
  return p;
}

double Distance2(const Point& a, const Point& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

// A point of an icosahedron face given by whole weights (summing to kCuts)
// on its corners, on the sphere. The corners are summed in the order of
// their numbers, so an edge point comes out the same from both its faces.
Vertex OnSphere(const std::array<Point, 12>& corners, std::array<int, 3> index, std::array<int, 3> weight) {
  std::array<int, 3> order = {0, 1, 2};
  std::sort(order.begin(), order.end(), [&](int a, int b) { return index[a] < index[b]; });
  Point s = {0, 0, 0};
  for (int k : order) {
    s.x += weight[k] * corners[index[k]].x;
    s.y += weight[k] * corners[index[k]].y;
    s.z += weight[k] * corners[index[k]].z;
  }
  const double scale = kRadius / std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  return {static_cast<int>(std::lround(s.x * scale)), static_cast<int>(std::lround(s.y * scale)),
          static_cast<int>(std::lround(s.z * scale))};
}

// Every face wound the same way as seen from outside the ball.
Triangle Outward(Vertex a, Vertex b, Vertex c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  if (nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z) > 0) return {{a, b, c}};
  return {{a, c, b}};
}

}  // namespace

std::vector<Triangle> MakeBall() {
  const std::array<Point, 12> corners = IcosahedronCorners();
  std::vector<Triangle> faces;
  for (int i = 0; i < 12; ++i) {
    for (int j = i + 1; j < 12; ++j) {
      for (int k = j + 1; k < 12; ++k) {
        // Neighbouring corners are 2 apart; three mutual neighbours make a face.
        auto edge = [&](int a, int b) { return std::fabs(Distance2(corners[a], corners[b]) - 4.0) < 1e-9; };
        if (!edge(i, j) || !edge(j, k) || !edge(i, k)) continue;
        const std::array<int, 3> index = {i, j, k};
        auto at = [&](int b, int c) { return OnSphere(corners, index, {kCuts - b - c, b, c}); };
        for (int b = 0; b < kCuts; ++b) {
          for (int c = 0; b + c < kCuts; ++c) {
            faces.push_back(Outward(at(b, c), at(b + 1, c), at(b, c + 1)));
            if (b + c < kCuts - 1) faces.push_back(Outward(at(b + 1, c), at(b + 1, c + 1), at(b, c + 1)));
          }
        }
      }
    }
  }
  return faces;
}

}  // namespace firedemo::assets
