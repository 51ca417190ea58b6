// A fresh system with the screen up and the engine initialised, and helpers
// to give image slots known contents and to read what was drawn.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace firedemo::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Gives the slot a fresh width x height image whose pixel (x, y) is colour(x, y).
void MakeImage(int16_t slot, uint16_t width, uint16_t height, const std::function<uint8_t(int, int)>& colour);
// A copy of the whole VirtualScreen.
std::vector<uint8_t> Screen();
int CountDrawn();  // nonzero pixels on the screen

// The first and last nonzero columns of a row, or {-1, -1} when it has none.
struct Span {
  int first;
  int last;
  bool operator==(const Span& other) const { return first == other.first && last == other.last; }
  bool operator!=(const Span& other) const { return !(*this == other); }
};
Span RowSpan(int y);
std::ostream& operator<<(std::ostream& out, const Span& span);

}  // namespace firedemo::test
