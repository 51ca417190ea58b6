// Pictures for the demo's three picture files: decoded, scaled to what the
// scene shows, quantised to the role's colours and written as .uta.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace firedemo::convert {

// What the scene does with a picture file.
struct Role {
  const char* name;      // as given to --as
  const char* fileName;  // the file the demo reads
  int colours;           // colour-map entries the demo programs
  bool transparent;      // colour-map entry 0 is not drawn
  bool fill;             // stretched to fill its box, else fitted into it
  int width, height;     // the box unless told otherwise
  int maxWidth, maxHeight;
  int minSide;      // the texture is sampled two pixels in from its edges
  int fireEntries;  // entries from 1 on kept for the fire's hottest steps
  int column, row;  // where the scene draws it (-1: it is a texture)
};

// nullptr for an unknown name.
const Role* FindRole(const std::string& name);
extern const Role kRoles[3];

// 8-bit red, green, blue, alpha per pixel, top row first.
struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

struct Colour6 {
  uint8_t r, g, b;  // 0 to 63, as the colour table holds them
};

// One colour-map index per pixel, top row first.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<Colour6> colours;
  std::vector<uint8_t> pixels;
};

constexpr int kNoSeeThrough = -1;
constexpr int kSeeThroughBorder = -2;
constexpr int kSeeThroughReach = 24;

// --see-through's value: auto, #RRGGBB, RRGGBB, white or black; false
// when it is none of them.
bool ParseSeeThrough(const std::string& text, int& seeThrough);

struct PictureOptions {
  const Role* role = nullptr;
  bool dither = false;
  bool squeeze = true;              // rows times 5/6 for the 4:3 display
  int boxWidth = 0, boxHeight = 0;  // 0: the role's own
  // An overlay's place on the screen, at or right of and below the scene's:
  // the picture is moved there by see-through pixels above and left of it.
  int column = -1, row = -1;  // -1: the scene's
  // Pixels of this colour (0xRRGGBB, within kSeeThroughReach on each of
  // red, green and blue) become see-through; kSeeThroughBorder: the colour
  // of the picture's border, when the border is all one colour.
  int seeThrough = kNoSeeThrough;
};

// What the conversion did, for its summary.
struct PictureReport {
  int shownColours = 0;      // colours the picture shows, see-through not counted
  bool keptColours = false;  // its own few colours kept exactly
  bool madeSmallerByAt = false;
  double ballCover = 0;  // share of the ball's starting place that an overlay hides
};

// False with the reason (the caller names the file). A JPEG comes turned
// as its EXIF orientation says it is to be shown.
bool DecodePicture(const std::string& bytes, RgbaPicture& picture, std::string& error);
// The picture as shown for an EXIF orientation (1 to 8; 1: as stored).
RgbaPicture Oriented(const RgbaPicture& in, int orientation);
// The see-through colour of options applied; false with the reason when
// the border is asked for and is not one colour.
bool ApplySeeThrough(RgbaPicture& picture, const PictureOptions& options, std::string& error);
// The size the picture is given: the box for a role that fills it, else
// within the box, aspect kept, never enlarged.
void FitSize(int width, int height, const PictureOptions& options, int& outWidth, int& outHeight);
// Resampled to width x height (sRGB-aware, weighted by alpha); the same
// picture when the size is its own.
RgbaPicture ScalePicture(const RgbaPicture& in, int width, int height);
// At most the role's colours, dithered when asked: the see-through colour
// first, then the fire's steps where the role keeps them; false with the
// reason.
bool QuantisePicture(const RgbaPicture& in, const PictureOptions& options, IndexedPicture& out, std::string& error);
// The .uta bytes: colour-mapped TGA, 8 bits a pixel, top row first, each
// colour the 8-bit value whose top six bits are the colour table's.
std::string EncodeUta(const IndexedPicture& picture);
// The picture with `left` columns and `top` rows of colour 0 before it.
IndexedPicture Padded(const IndexedPicture& picture, int left, int top);

// A picture of no more opaque colours than the role has room for keeps
// them exactly (scaling's blends go to the nearest of them): the
// see-through colour and the fire's steps first, then its colours in the
// order they first appear. False when it has more.
bool KeepOwnColours(const RgbaPicture& original, const RgbaPicture& scaled, const PictureOptions& options,
                    IndexedPicture& out);
// The share of the ball's place at start (the built-in ball's size) that
// the overlay, as the scene draws it, hides.
double BallCover(const IndexedPicture& overlay, const Role& role);

// What the picture came to, and what the user may want to know of it:
// "300 x 188, 78 colours; it hides 100% of the ball's place ...".
std::string PictureSummary(const IndexedPicture& picture, const PictureReport& report, const PictureOptions& options);

// The whole conversion of one file's bytes.
bool ConvertPicture(const std::string& bytes, const PictureOptions& options, IndexedPicture& out, std::string& error,
                    PictureReport* report = nullptr);

}  // namespace firedemo::convert
