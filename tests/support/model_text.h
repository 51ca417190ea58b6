// Model files as text for tests: their lines and each line's ten numbers.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace firedemo::test {

// Three vertices (x, y, z each) and the image slot, as a line gives them.
using ModelFace = std::array<long, 10>;

std::vector<std::string> TextLines(const std::string& text);
// One face a line. A line that is not exactly ten integers sets *problem
// (when given) to a message naming it.
std::vector<ModelFace> ParseModel(const std::string& text, std::string* problem = nullptr);
// Lines of fields joined by single spaces, each ending in a new line.
std::string ModelText(const std::vector<std::vector<std::string>>& lines);

}  // namespace firedemo::test
