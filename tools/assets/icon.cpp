// The program's icon: the demo's chrome ball, its reflection texture
// wrapped on a disc, on a see-through background.
#include <cmath>

#include "assets.h"

namespace firedemo::assets {

Picture MakeIcon(int size) {
  const Picture chrome = MakeChrome();
  Picture icon(size, size);
  icon.colours = chrome.colours;
  const uint8_t clear = static_cast<uint8_t>(icon.colours.size());
  icon.colours.push_back({0, 0, 0});
  // The texture's rows are laid out for the ball as the screen shows it:
  // its centre on row 77, 34 rows to the top and bottom.
  constexpr double kCentreRow = 77, kRadiusRows = 34;
  const double centre = (size - 1) / 2.0, radius = size / 2.0 - 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = (x - centre) / radius, dy = (y - centre) / radius;
      if (dx * dx + dy * dy > 1.0) {
        icon.At(x, y) = clear;
        continue;
      }
      const int row = static_cast<int>(std::lround(kCentreRow + dy * kRadiusRows));
      // Across, the facets bend round the sphere as they would on the ball.
      const double across = std::asin(dx / std::sqrt(1.0 - dy * dy + 1e-9)) / M_PI + 0.5;
      const int column = static_cast<int>(std::lround(across * (chrome.width - 1)));
      icon.At(x, y) = chrome.pixels[static_cast<size_t>(row) * chrome.width + column];
    }
  }
  return icon;
}

}  // namespace firedemo::assets
