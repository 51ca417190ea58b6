// Reading and writing model files as text for tests.
#include "model_text.h"

#include <sstream>

namespace firedemo::test {

// Splits text into lines and lines into ten numbers, or joins fields back into lines. A last line
// without a newline still counts.
std::vector<std::string> TextLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<ModelFace> ParseModel(const std::string& text, std::string* problem) {
  std::vector<ModelFace> faces;
  for (const std::string& line : TextLines(text)) {
    std::istringstream in(line);
    ModelFace face{};
    for (long& n : face) in >> n;
    std::string rest;
    // Too few or non-numeric fields fail the stream, and one more word read catches an eleventh.
    // With several bad lines, the last is named.
    if ((!in || (in >> rest)) && problem != nullptr) *problem = "not ten integers: " + line;
    faces.push_back(face);
  }
  return faces;
}

std::string ModelText(const std::vector<std::vector<std::string>>& lines) {
  std::string text;
  for (const auto& fields : lines) {
    for (size_t i = 0; i < fields.size(); ++i) text += (i ? " " : "") + fields[i];
    text += "\n";
  }
  return text;
}

}  // namespace firedemo::test
