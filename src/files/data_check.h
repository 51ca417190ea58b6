// What is wrong with a data file's contents, in words for whoever gave it:
// a picture that is no TGA the demo reads, one cut short, a model that is
// no text of ten numbers a line (an empty one is no ball, as meant). The demo reads such files all the same (a
// refused picture shows as a black block); this only tells.
#pragma once
#include <cstddef>
#include <string>

namespace firedemo::data_check {

// The most of a data file the demo can read (a texture: its header, an
// identification, 65535 colour-map entries and 65535 pixels; the model: 300
// lines of at most 1023 characters).
constexpr std::size_t kTextureLimit = 18 + 255 + 65535 * 3 + 65535;
constexpr std::size_t kModelLimit = 300 * 1023;

// The problem with the contents of the data file `name` (ball.mdl, or a
// .uta picture), "" when the demo reads it as meant.
std::string Problem(const std::string& name, const unsigned char* bytes, std::size_t size);

// The same for the file at path, read up to its limit; "" when it cannot
// be read (a missing file is told elsewhere).
std::string ProblemOfFile(const std::string& name, const std::string& path);

}  // namespace firedemo::data_check
