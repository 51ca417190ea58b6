// Where the scene puts everything: its data files, image slots, colour
// ranges, the fire band, the model's start and bounds, the pictures'
// places. The scene, the data generator (tools/assets) and the tests all
// read these, so a change here reaches every one of them.
#pragma once
#include <cstdint>

namespace firedemo::scene {

// The data files, read from the working folder at set-up.
inline constexpr const char* kModelFile = "ball.mdl";
inline constexpr const char* kChromeFile = "chrome.uta";
inline constexpr const char* kMuralFile = "mural.uta";
inline constexpr const char* kTextFile = "text.uta";
constexpr int kDataFileCount = 4;
inline constexpr const char* kDataFiles[kDataFileCount] = {kModelFile, kChromeFile, kMuralFile, kTextFile};

// Image slots.
constexpr int16_t kFireSlotA = 0;  // drawn on the band's even rows
constexpr int16_t kFireSlotB = 1;  // drawn on the odd rows
constexpr int16_t kMuralSlot = 2;
constexpr int16_t kTextSlot = 3;
constexpr int16_t kChromeSlot = 4;  // the texture the model's faces name
// The fire images are the fresh 80 x 100 slots; A starts all 0, B all 74.
constexpr int16_t kFireWidth = 80;
constexpr int16_t kFireHeight = 100;

// Colour ranges. Two 64-entry ramps; each picture's colour map goes from
// its base on, at most its colour count entries, and its colour-map index 0
// (stored as the base) is the transparent colour.
constexpr int16_t kRampLength = 64;
constexpr int16_t kGreyRampBase = 0;      // entry i is (i, i, i)
constexpr int16_t kMagentaRampBase = 74;  // entry 74 + i is (i, 0, i)
constexpr int16_t kMuralPaletteBase = 140;
constexpr int16_t kMuralColourCount = 79;
constexpr int16_t kChromePaletteBase = 219;
constexpr int16_t kChromeColourCount = 20;
constexpr int16_t kTextPaletteBase = 251;
constexpr int16_t kTextColourCount = 3;

// The fire: one new bottom pixel in about kFireChance is hot; A spans
// cold 0 to hot 100 drifting right, B 74 to 155 drifting left.
constexpr int16_t kFireChance = 4;
constexpr int16_t kFireColdA = kGreyRampBase;
constexpr int16_t kFireHotA = 100;
constexpr int16_t kFireDriftA = 1;
constexpr int16_t kFireColdB = kMagentaRampBase;
constexpr int16_t kFireHotB = 155;
constexpr int16_t kFireDriftB = -1;
// Both images enlarged twice from column 20 (x counts in units of the
// scale), A from row 20, B one row lower, interlaced.
constexpr int16_t kFireX = 10;
constexpr int16_t kFireY = 20;
constexpr int16_t kFireScale = 2;
// Rows 20 to 198 of columns 10 to 158 mirrored about column 155.
constexpr int16_t kMirrorXStart = 10;
constexpr int16_t kMirrorYStart = 20;
constexpr int16_t kMirrorXEnd = 159;
constexpr int16_t kMirrorYEnd = 199;
constexpr int16_t kMirrorAxis = 310;  // column c goes to 310 - c

// The model: object 0, turned 5 degrees about each axis every frame,
// starting at this offset; each key moves it kBallStep within the bounds.
constexpr int16_t kModelObject = 0;
constexpr int16_t kBallTurn = 5;
constexpr int16_t kBallStartX = 100;
constexpr int16_t kBallStartY = -40;
constexpr int16_t kBallStartZ = 200;
constexpr int16_t kBallStep = 10;
constexpr int16_t kBallBoundX = 320;
constexpr int16_t kBallBoundY = 200;
constexpr int16_t kBallBoundZ = 3000;

// The pictures' top left corners.
constexpr int16_t kMuralX = 20;
constexpr int16_t kMuralY = 4;
constexpr int16_t kTextX = 131;
constexpr int16_t kTextY = 56;

}  // namespace firedemo::scene
