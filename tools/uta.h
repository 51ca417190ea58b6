// The picture files the demo reads (.uta): colour-mapped TGA, 8 bits a
// pixel, top row first. Written by the data-file generator and the converter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace firedemo::uta {

// colourMap holds blue, green, red per entry; pixels are width x height
// entry numbers, top row first.
inline std::string Encode(int width, int height, const std::vector<uint8_t>& colourMap,
                          const std::vector<uint8_t>& pixels) {
  std::string b;
  auto word = [&](int v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  b.push_back(0);  // no id field
  b.push_back(1);  // colour map present
  b.push_back(1);  // uncompressed, colour-mapped
  word(0);         // first colour-map entry
  word(static_cast<int>(colourMap.size() / 3));
  b.push_back(24);  // bits per colour-map entry
  word(0);          // x origin
  word(0);          // y origin
  word(width);
  word(height);
  b.push_back(8);     // bits per pixel
  b.push_back(0x20);  // top row first
  b.append(colourMap.begin(), colourMap.end());
  b.append(pixels.begin(), pixels.end());
  return b;
}

}  // namespace firedemo::uta
