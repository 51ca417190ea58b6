// A fresh program with the screen up and the engine initialised, and
// helpers to read what was drawn (slots.h gives slots known contents).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace firedemo::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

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
